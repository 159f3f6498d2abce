#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

class CAlarmInfo;
class CDataCenter;
class CFolderItem;
class CWnd;

// What a file dialog of the data center asks for.
struct FileDialogRequest
{
    bool m_bOpen = true;           // open (must exist) or save (asks before overwriting)
    CString m_strTitle;            // language text
    CString m_strDefaultName;      // file name shown at first
    CString m_strInitialFolder;
    CString m_strFilter;           // '|' separated; empty: data files
    CString m_strDefaultExtension; // empty: "ddb"
    bool m_bMultiple = false;      // open dialogs only
};

// The dialogs and questions of the data model, behind one seam so that tests
// give the answers and no window opens. The default forms are the least the
// data model needs until the dialogs themselves exist.
class CModelDialogs
{
public:
    // Password dialog results.
    enum AuthResult
    {
        kAuthCancel = 0,
        kAuthAccepted = 1,
        kAuthOpenOther = 4,
        kAuthCreateNew = 5
    };
    // Password dialog modes.
    enum AuthMode
    {
        kAuthEnterFilePassword = 0,
        kAuthSetFilePassword = 1,
        kAuthChangeFilePassword = 2,
        kAuthRemoveFilePassword = 3,
        kAuthEnterFolderPassword = 4
    };
    // Cannot-open-file dialog results.
    enum CantOpenResult
    {
        kCantOpenCancel = 0,
        kCantOpenOther = 1,
        kCantOpenCreateNew = 2
    };
    // Alarm editor results.
    enum AlarmEditResult
    {
        kAlarmEditCancel = 0,
        kAlarmEditSave = 1,
        kAlarmEditDelete = 3
    };

    virtual ~CModelDialogs() = default;

    // The folder is null for the file password.
    virtual int RunAuthDialog(int nMode, CDataCenter& dataCenter, CFolderItem* pFolder, CWnd* pParent);
    virtual int RunCantOpenFileDialog(CDataCenter& dataCenter, CWnd* pParent);
    virtual int RunAlarmEditor(CAlarmInfo& alarm, CWnd* pParent);
    // True with the chosen path; false when cancelled.
    virtual bool RunFileDialog(const FileDialogRequest& request, CWnd* pParent, CString& strPath);
    // An open dialog that may return several paths, in the dialog's order.
    virtual bool RunFilesDialog(const FileDialogRequest& request, CWnd* pParent, CStringArray& paths);
    // AppMessageBox; the answer (IDOK, IDYES, ...).
    virtual int ShowMessage(const CString& strText, UINT nStyle, const CString& strCaption);
    virtual bool IsShiftDown();
    // Gives the program full access to the file before an open is retried.
    virtual bool GrantFileAccess(const CString& strPath);
};

// The cannot-open-file dialog of the layers above (a CantOpenResult); null:
// the default form, which cancels.
typedef int (*CantOpenFileRunner)(CDataCenter& dataCenter, CWnd* pParent);
void SetCantOpenFileRunner(CantOpenFileRunner pfnRunner);

// The dialogs in use; never null. Tests install their own and restore null
// (the default forms) afterwards; the caller keeps ownership.
CModelDialogs& GetModelDialogs();
void SetModelDialogs(CModelDialogs* pDialogs);
