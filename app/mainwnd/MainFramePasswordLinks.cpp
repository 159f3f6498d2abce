// The data file's password commands and the insertion of internal links.
#include "MainFrame.h"
#include "MainCommandTable.h"

#include "Shared/core/Logger.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeNode.h"
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/dialogs/PasswordDlg.h"
#include "app/model/DataCenter.h"

void CMainFrame::OnFilePasswordCommand(UINT nId)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded())
    {
        return;
    }
    // Setting a password is the default for any id other than the two tested below.
    int nMode = CPasswordDlg::kSetFilePassword;
    if (nId == IDM_FILE_CHANGE_PASSWORD)
    {
        nMode = CPasswordDlg::kChangeFilePassword;
    }
    else if (nId == IDM_FILE_DISABLE_PASSWORD)
    {
        nMode = CPasswordDlg::kRemoveFilePassword;
    }
    CPasswordDlg dialog(nMode, pDataCenter, nullptr, m_pLanguage);
    // Unless the dialog was accepted, menu and editor stay as they were.
    if (dialog.Execute(this) != CPasswordDlg::kResultAccepted)
    {
        return;
    }
    BuildMenuBar(true);
    if (m_pEditor != nullptr && m_pCurrentItem != nullptr)
    {
        // The protection of the open note is asked again, since a change of the file's password
        // can alter the answer.
        m_pEditor->SetProtectedNote(m_pCurrentItem->IsPasswordProtected(true, true));
    }
}

void CMainFrame::OnInsertInternalLinkCommand(UINT)
{
    // Kept to compare with m_pEditor after the dialog, which lets other messages run while it is
    // open.
    CFxEdit* pEditor = m_pEditor;
    if (pEditor == nullptr || !pEditor->IsWindowVisible())
    {
        return;
    }
    CInsertInternalLinkDlg dialog(this, CInsertInternalLinkDlg::kModeInsertLink, m_pLanguage);
    // A dialog whose window could not be created is not run.
    if (dialog.GetSafeHwnd() == nullptr || dialog.DoModal(true) != IDOK)
    {
        return;
    }
    // The dialog may outlive a file switch: the editor must still be ours.
    if (m_pEditor != pEditor || !pEditor->IsWindowVisible())
    {
        return;
    }
    // An accepted dialog without link text inserts nothing, yet the focus still returns to the
    // editor.
    if (!dialog.GetLinkText().IsEmpty())
    {
        pEditor->InsertText(dialog.GetLinkText(), true, true);
    }
    pEditor->SetFocus();
}
