#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <vector>

class CWnd;

// An opaque place in a list (the multi-select result).
typedef struct tagQmPosition* POSITION;

// What the user chose in a file dialog: a folder and the chosen names in it
// (one name may also be a full path with an empty folder). For tests, which
// answer through the seam below.
struct FileDialogAnswer
{
    BOOL bOk = FALSE;
    CString strFolder;
    std::vector<CString> names;
};

// The system's open and save dialogs. The filter uses '|' between its parts
// (as "Text (*.txt)|*.txt||"); DoModal returns IDOK or IDCANCEL. With
// OFN_ALLOWMULTISELECT the result buffer holds 266,240 characters; a choice
// that does not fit is a failure (IDCANCEL, GetError() FNERR_BUFFERTOOSMALL),
// never a shortened list.
class CFileDialog
{
public:
    static const DWORD kMultiSelectBufferChars = 266240;

    CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    // The chosen files one by one as full paths (also for a single choice).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    // The common-dialog error of the last DoModal (0: none or cancelled).
    DWORD GetError() const { return m_dwError; }

    // Replaces the system's dialog in this process: the function sees the
    // prepared structure (filter, folder, title, flags) and gives the answer,
    // which is stored as the system would store it. Empty: the system's dialog.
    typedef std::function<FileDialogAnswer(const OPENFILENAMEW& ofn, BOOL bOpenFileDialog)> Seam;
    static void SetSeam(Seam seam);

    OPENFILENAMEW m_ofn;

    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

private:
    BOOL RunDialog();
    BOOL StoreAnswer(const FileDialogAnswer& answer);

    BOOL m_bOpenFileDialog;
    DWORD m_dwError;
    CString m_strDefExt;
    CString m_strFilter; // '|' replaced by NULs
    CString m_strTitle;
    WCHAR m_szFileName[MAX_PATH * 4];
    WCHAR m_szFileTitle[MAX_PATH];
    std::vector<WCHAR> m_multiBuffer;
};
