/*
 * Supplies the default answers to the data model's questions and holds the two replaceable hooks
 * behind them. Callers go through GetModelDialogs, which returns the installed object or else a
 * shared default one. The default forms refuse a password, forward the alarm and cannot-open
 * questions when a connector or runner exists and cancel otherwise, and use the system dialog for
 * files. Both hooks are plain globals without a lock.
 */
#include "ModelDialogs.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CFileDialog.h"
#include "app/core/FileAccess.h"

#include <cwchar>
#include <vector>

namespace
{
const wchar_t kDataFileFilter[] = L"Quillmarsh data file (*.ddb)|*.ddb||";
const wchar_t kDataFileExtension[] = L"ddb";
const int kFileNameBufferChars = 266240;

CModelDialogs* g_pDialogs = nullptr;
CantOpenFileRunner g_pfnCantOpenFile = nullptr;

CModelDialogs& DefaultDialogs()
{
    static CModelDialogs s_dialogs;
    return s_dialogs;
}
} // namespace

int CModelDialogs::RunAuthDialog(int nMode, CDataCenter&, CFolderItem*, CWnd*)
{
    // No password entry exists yet: the protected file or folder stays closed.
    LogPrintf(L"Warning: Password entry (mode %d) is not available; access refused.", nMode);
    return kAuthCancel;
}

int CModelDialogs::RunCantOpenFileDialog(CDataCenter& dataCenter, CWnd* pParent)
{
    return g_pfnCantOpenFile != nullptr ? g_pfnCantOpenFile(dataCenter, pParent) : kCantOpenCancel;
}

void SetCantOpenFileRunner(CantOpenFileRunner pfnRunner)
{
    g_pfnCantOpenFile = pfnRunner;
}

// The host's alarm editor: 1 saved, 2 cancelled, 3 delete.
int CModelDialogs::RunAlarmEditor(CAlarmInfo& alarm, CWnd* pParent)
{
    CAppConnector* pConnector = GetAppConnector();
    const int nResult = pConnector != nullptr ? pConnector->EditAlarm(alarm, pParent) : 2;
    // Any result other than 1 or 3 counts as cancel, as does the 2 used when there is no
    // connector.
    return nResult == 1 ? kAlarmEditSave : (nResult == 3 ? kAlarmEditDelete : kAlarmEditCancel);
}

bool CModelDialogs::RunFileDialog(const FileDialogRequest& request, CWnd* pParent, CString& strPath)
{
    CStringArray paths;
    if (!RunFilesDialog(request, pParent, paths) || paths.GetSize() == 0)
    {
        return false;
    }
    // Only the first path is kept, even if the request allowed several; on cancel strPath stays as
    // it was.
    strPath = paths[0];
    return true;
}

bool CModelDialogs::RunFilesDialog(const FileDialogRequest& request, CWnd* pParent, CStringArray& paths)
{
    DWORD nFlags = OFN_HIDEREADONLY | (request.m_bOpen ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    nFlags |= request.m_bOpen && request.m_bMultiple ? OFN_ALLOWMULTISELECT : 0;
    CString strExtension = request.m_strDefaultExtension.IsEmpty() ? CString(kDataFileExtension)
                                                                    : request.m_strDefaultExtension;
    CString strFilter = request.m_strFilter.IsEmpty() ? CString(kDataFileFilter) : request.m_strFilter;
    CFileDialog dialog(request.m_bOpen, strExtension, request.m_strDefaultName, nFlags, strFilter, pParent);
    // Large enough for a long multiple selection, and on the heap because it takes about half a
    // megabyte. It must outlive DoModal, which writes the result into it.
    std::vector<wchar_t> names(kFileNameBufferChars, 0);
    // One less than the size, so the last element stays zero however long the default name is.
    wcsncpy(names.data(), request.m_strDefaultName, kFileNameBufferChars - 1);
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = kFileNameBufferChars;
    dialog.m_ofn.lpstrTitle = request.m_strTitle;
    dialog.m_ofn.lpstrInitialDir = request.m_strInitialFolder.IsEmpty() ? nullptr : request.m_strInitialFolder.GetString();
    if (dialog.DoModal() != IDOK)
    {
        return false;
    }
    // One path, or the folder followed by the file names, each ended by a zero.
    CString strFirst(names.data());
    // With a single path the character after its zero is another zero. With several, "C:\Notes",
    // "a.ddb" and "b.ddb" follow one another, and the loop below yields C:\Notes\a.ddb and
    // C:\Notes\b.ddb.
    LPCWSTR pszName = names.data() + strFirst.GetLength() + 1;
    if (*pszName == 0)
    {
        paths.Add(strFirst);
        return true;
    }
    for (; *pszName != 0; pszName += wcslen(pszName) + 1)
    {
        paths.Add(strFirst + L"\\" + pszName);
    }
    return true;
}

int CModelDialogs::ShowMessage(const CString& strText, UINT nStyle, const CString& strCaption)
{
    return AppMessageBox(strText, nStyle, strCaption);
}

bool CModelDialogs::IsShiftDown()
{
    // The high bit means held down; the low one is only the toggle state.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool CModelDialogs::GrantFileAccess(const CString& strPath)
{
    // The leading :: reaches the free function; without it the method would call itself. The
    // elevated relaunch is tried only when the direct grant fails.
    return ::GrantFileAccess(strPath) || RelaunchElevatedForPermissions(strPath);
}

CModelDialogs& GetModelDialogs()
{
    return g_pDialogs != nullptr ? *g_pDialogs : DefaultDialogs();
}

void SetModelDialogs(CModelDialogs* pDialogs)
{
    // Just the pointer is kept, so null must be set before the installed object is destroyed.
    g_pDialogs = pDialogs;
}
