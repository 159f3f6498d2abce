#include "ModelDialogs.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Logger.h"
#include "Shared/framework/CFileDialog.h"
#include "app/core/FileAccess.h"

namespace
{
const wchar_t kDataFileFilter[] = L"Quillmarsh data file (*.ddb)|*.ddb||";
const wchar_t kDataFileExtension[] = L"ddb";

CModelDialogs* g_pDialogs = nullptr;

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

int CModelDialogs::RunCantOpenFileDialog(CDataCenter&, CWnd*)
{
    return kCantOpenCancel;
}

int CModelDialogs::RunAlarmEditor(CAlarmInfo&, CWnd*)
{
    return kAlarmEditCancel;
}

bool CModelDialogs::RunFileDialog(const FileDialogRequest& request, CWnd* pParent, CString& strPath)
{
    DWORD nFlags = OFN_HIDEREADONLY | (request.m_bOpen ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(request.m_bOpen, kDataFileExtension, request.m_strDefaultName, nFlags, kDataFileFilter,
                       pParent);
    dialog.m_ofn.lpstrTitle = request.m_strTitle;
    dialog.m_ofn.lpstrInitialDir = request.m_strInitialFolder.IsEmpty() ? nullptr : request.m_strInitialFolder.GetString();
    if (dialog.DoModal() != IDOK)
    {
        return false;
    }
    strPath = dialog.GetPathName();
    return true;
}

int CModelDialogs::ShowMessage(const CString& strText, UINT nStyle, const CString& strCaption)
{
    return AppMessageBox(strText, nStyle, strCaption);
}

bool CModelDialogs::IsShiftDown()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool CModelDialogs::GrantFileAccess(const CString& strPath)
{
    return ::GrantFileAccess(strPath) || RelaunchElevatedForPermissions(strPath);
}

CModelDialogs& GetModelDialogs()
{
    return g_pDialogs != nullptr ? *g_pDialogs : DefaultDialogs();
}

void SetModelDialogs(CModelDialogs* pDialogs)
{
    g_pDialogs = pDialogs;
}
