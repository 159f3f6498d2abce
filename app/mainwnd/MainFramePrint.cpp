#include "MainFrame.h"

#include "MainCommandTable.h"
#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/NotesTreeCtl.h"
#include "app/print/PrintDlg.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeNode.h"

void CMainFrame::OnPrintCommand(UINT nId)
{
    if (nId == IDM_FILE_PRINT && m_nActivePane == PaneFolderView && m_pFolderView != nullptr &&
        (m_pFolderView->GetStyle() & WS_VISIBLE) != 0)
    {
        // The edited text goes into the note first: what prints is current.
        ::CommitEditorText(false);
        CTreeNodeArray items;
        m_pFolderView->GetSelectedNodes(items);
        PrintItems(&items, nullptr, this, false);
        SetFocus();
        return;
    }
    PrintSelection(nId == IDM_FILE_PRINT_PREVIEW);
}

// The editor's selection goes along when the current item is a note shown
// in the editor; the items are the tree's selection.
void CMainFrame::PrintSelection(bool bPreview)
{
    ::CommitEditorText(false);
    CRichTextDocument fragment;
    CTreeNode* pCurrent = m_pTree != nullptr ? m_pTree->GetSelectedNode() : nullptr;
    if (pCurrent != nullptr && pCurrent->IsNote() && m_pEditor != nullptr && (m_pEditor->GetStyle() & WS_VISIBLE) != 0)
    {
        m_pEditor->CopySelectionToFragment(fragment, -1, false);
    }
    CTreeNodeArray items;
    if (m_pTree != nullptr)
    {
        m_pTree->GetSelectedNodes(items);
    }
    PrintItems(&items, &fragment, this, bPreview);
}
