// The synchronisation commands: the progress dialog (2751) and the
// relationship list (2752), both for the current folder.
#include "MainFrame.h"

#include "MainCommandTable.h"
#include "Shared/outline/TreeNode.h"
#include "app/dialogs/SyncConfigureDlg.h"
#include "app/dialogs/SyncProgressDlg.h"

void CMainFrame::OnSyncCommand(UINT nId)
{
    if (!::CommitEditorText(false))
    {
        return;
    }
    CRecordId folderId;
    CTreeNode* pCurrent = GetCurrentItem();
    if (pCurrent != nullptr && pCurrent->IsFolder())
    {
        folderId = pCurrent->GetId();
    }
    if (nId == IDM_SYNC_PROGRESS)
    {
        CSyncProgressDlg dialog(m_pLanguage, folderId);
        dialog.Execute(this, &folderId);
    }
    else
    {
        CSyncConfigureDlg dialog(this, folderId, m_pLanguage);
        dialog.DoModal(true);
    }
}
