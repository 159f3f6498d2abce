// CTreeCtl: renaming the current item in place.
#include "TreeCtl.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/outline/TreeRenameEdit.h"
#include "Shared/themes/UISound.h"

namespace
{
const int kSoundIntervalMs = 170;
// A title space of 10 pixels or less is too narrow to edit, and the rename is not started.
const int kMinTitleWidth = 11;

// Shared by all trees in the process; while it is null, a plain CTreeRenameEdit is created.
CTreeCtl::RenameEditFactory s_pfnRenameEditFactory = nullptr;
} // namespace

// The tree owns what the factory returns and frees it with delete, so it must come from new.
void CTreeCtl::SetRenameEditFactory(RenameEditFactory pfnFactory)
{
    s_pfnRenameEditFactory = pfnFactory;
}

void CTreeCtl::BeginRename()
{
    if (m_pRenameEdit != nullptr)
    {
        // A second call while the field is open commits and closes it.
        EndRename(false, true);
        return;
    }
    CTreeNode* pNode = GetSelectedNode();
    if (pNode == nullptr)
    {
        return;
    }
    ClearMultiSelection();
    m_nRenameRow = m_nCurrentRow;
    EnsureRowVisible(false);
    if (m_pScrollBar->GetSafeHwnd() != nullptr && m_pScrollBar->IsAnimating())
    {
        INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
        m_pScrollBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        // The field gets its position once, from the title rectangle below, so the running scroll
        // is dealt with first.
        m_pScrollBar->SetPos(nPos, 0);
    }
    const RECT title = GetTitleRect(m_nCurrentRow);
    if (title.right - title.left < kMinTitleWidth)
    {
        return;
    }
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    CTreeRenameEdit* pEdit = s_pfnRenameEditFactory != nullptr ? s_pfnRenameEditFactory(*this) : new CTreeRenameEdit();
    const RECT field = {title.left, title.top + 1, title.right, title.bottom - 1};
    // Set before Create, so that anything called back during creation already sees an open rename.
    m_pRenameEdit = pEdit;
    if (!pEdit->Create(this, field, pNode->GetTitle(false)))
    {
        m_pRenameEdit = nullptr;
        delete pEdit;
        return;
    }
    Invalidate();
}

void CTreeCtl::EndRename(bool bKeepOpen, bool bFocusTree)
{
    if (m_pRenameEdit == nullptr)
    {
        return;
    }
    try
    {
        CTreeNode* pNode = GetSelectedNode();
        // Text is written only if it was edited and the renamed row is still current; otherwise it
        // could land on another node.
        if (pNode != nullptr && m_nCurrentRow == m_nRenameRow && m_pRenameEdit->IsModified())
        {
            m_renamingId = pNode->GetId();
            pNode->SetTitle(m_pRenameEdit->GetText(), true);
            m_renamingId = CRecordId();
        }
    }
    catch (...)
    {
        // Cleared on failure too, so the id never outlasts the SetTitle call.
        m_renamingId = CRecordId();
    }
    if (bKeepOpen)
    {
        return;
    }
    // Detached first: destroying the field takes its focus, which reports back here.
    CTreeRenameEdit* pEdit = m_pRenameEdit;
    m_pRenameEdit = nullptr;
    m_nRenameRow = -1;
    pEdit->Destroy();
    delete pEdit;
    PlayUISound(L"Select", 0, kSoundIntervalMs);
    if (m_hWnd != nullptr)
    {
        if (bFocusTree)
        {
            SetFocus();
        }
        Invalidate();
    }
}
