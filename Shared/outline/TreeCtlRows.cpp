// CTreeCtl: the displayed rows, the current row, the multi-selection and the
// filter mode.
#include "TreeCtl.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeWalk.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const int kSoundIntervalMs = 170;
}

void CTreeCtl::RebuildRows(bool bResetCurrentIfLost, bool bEnsureVisible)
{
    try
    {
        // The old node is only compared by address from here on, never dereferenced.
        CTreeNode* pOldNode = GetSelectedNode();
        const int nOldRow = m_nCurrentRow;
        // Cleared before the work starts, so a request that arrives during the rebuild is kept for
        // the next paint.
        m_bNeedsRebuild = false;
        std::vector<TreeWalkRow> walk;
        walk.reserve(m_rows.size());
        CollectTreeRows(m_pRoot, m_nFilterMode, m_bShowRoot, walk);
        m_rows.clear();
        m_rows.reserve(walk.size());
        std::vector<int> open; // rows whose displayed blocks are not closed yet
        for (const TreeWalkRow& r : walk)
        {
            // Once rows at the same depth or deeper are popped, the top of the stack is the
            // parent. For depths 1, 2, 3, 2 the fourth row pops the third and second, leaving row
            // 0.
            while (!open.empty() && m_rows[open.back()].depth >= r.depth)
            {
                open.pop_back();
            }
            // Parents are row indexes, with -1 for none, and hold only until the next rebuild. The
            // three zeros leave the row without connector codes for now.
            m_rows.push_back(Row{r.node, r.depth, open.empty() ? -1 : open.back(), 0, 0, 0});
            open.push_back(static_cast<int>(m_rows.size()) - 1);
        }
        AssignCodeStorage();
        RecalcLayout();
        const int nRows = GetRowCount();
        m_nCurrentRow = pOldNode != nullptr ? RowOfNode(pOldNode) : -1;
        if (m_nCurrentRow < 0)
        {
            if (bResetCurrentIfLost || nOldRow < 0)
            {
                m_nCurrentRow = nRows > 0 ? 0 : -1;
            }
            else
            {
                // The selection stays near its old place: old row 9 in a list of 6 becomes row 5.
                // An empty list gives -1.
                m_nCurrentRow = std::min(nOldRow, nRows - 1);
            }
            // Two null nodes compare equal, so an empty tree that stays empty sends no
            // notification.
            if (GetSelectedNode() != pOldNode)
            {
                OnSelectionChanged(true, false);
            }
        }
        PruneHistory();
        // OnSelectionChanged does this too, but it is skipped when the old node was found again,
        // although its row may have moved.
        ComputeConnectors();
        if (bEnsureVisible)
        {
            EnsureRowVisible(false);
        }
        if (m_hWnd != nullptr)
        {
            Invalidate();
        }
    }
    catch (...)
    {
    }
}

void CTreeCtl::ClearRows()
{
    m_rows.clear();
    m_codes.clear();
    // The current row is dropped without a selection notification.
    m_nCurrentRow = -1;
    m_multiSelection.clear();
    m_multiSet.clear();
    // A pending rebuild is cancelled, or the next paint would fill the rows again.
    m_bNeedsRebuild = false;
    if (!m_bDragArmed)
    {
        m_bButtonDown = false;
    }
    RecalcLayout();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

int CTreeCtl::RowOfNode(const CTreeNode* pNode) const
{
    if (pNode == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        if (m_rows[i].node == pNode)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CTreeCtl::RowOfId(const CRecordId& id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        // Returns the first match from the top, as several rows may carry the same id.
        if (m_rows[i].node->GetId() == id)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CTreeNode* CTreeCtl::GetRowNode(int nRow) const
{
    // Row -1 means no row, and the range test turns it into null. GetSelectedNode relies on this
    // when nothing is current.
    return nRow >= 0 && nRow < GetRowCount() ? m_rows[nRow].node : nullptr;
}

int CTreeCtl::GetRowDepth(int nRow) const
{
    return nRow >= 0 && nRow < GetRowCount() ? m_rows[nRow].depth : 0;
}

int CTreeCtl::GetLineCode(int nRow, int nLevel) const
{
    if (nRow < 0 || nRow >= GetRowCount())
    {
        return kNone;
    }
    const Row& row = m_rows[nRow];
    const int k = nLevel - row.low;
    // Codes lie in pairs, line then highlight, for levels low to low + count - 1. With low 1 and
    // codes 10, level 3 has its line at index 14 and its highlight at 15.
    return k >= 0 && k < row.count ? m_codes[row.codes + 2 * k] : static_cast<int>(kNone);
}

int CTreeCtl::GetHighlightCode(int nRow, int nLevel) const
{
    if (nRow < 0 || nRow >= GetRowCount())
    {
        return kNone;
    }
    const Row& row = m_rows[nRow];
    const int k = nLevel - row.low;
    return k >= 0 && k < row.count ? m_codes[row.codes + 2 * k + 1] : static_cast<int>(kNone);
}

CTreeNode* CTreeCtl::GetSelectedNode() const
{
    return GetRowNode(m_nCurrentRow);
}

void CTreeCtl::SetCurrent(int nRow)
{
    // Only stores the index, with anything out of range becoming -1. Callers follow it with
    // OnSelectionChanged for connectors, history and notification.
    m_nCurrentRow = nRow >= 0 && nRow < GetRowCount() ? nRow : -1;
}

bool CTreeCtl::SelectNode(CTreeNode* pNode, bool bNotify, bool bRevealHidden)
{
    if (pNode == nullptr)
    {
        return false;
    }
    // Returns before the multi-selection is touched, so selecting the current node again leaves it
    // as it is.
    if (pNode == GetSelectedNode())
    {
        return true;
    }
    if (bRevealHidden && !pNode->IsShown(m_nFilterMode))
    {
        // Filter mode 0 and the opened path must be in place before the rebuild, because the row
        // lookup below searches displayed rows only.
        m_nFilterMode = 0;
        pNode->EnsureShown(0);
        RebuildRows(false, true);
        OnFilterModeChanged();
    }
    const int nRow = RowOfNode(pNode);
    if (nRow < 0)
    {
        return false;
    }
    const int nOld = m_nCurrentRow;
    SetCurrent(nRow);
    if (m_bMultiSelectEnabled)
    {
        m_multiSelection.clear();
        m_multiSet.clear();
    }
    EnsureRowVisible(true);
    if (m_nCurrentRow != nOld)
    {
        // bNotify decides only whether the history is pushed; the window message is sent either
        // way.
        OnSelectionChanged(bNotify, false);
    }
    return true;
}

bool CTreeCtl::SelectNodeById(const CRecordId& id, bool bNotify, bool bRevealHidden)
{
    CTreeNode* pNode = FindTreeNodeById(m_pRoot, id, m_bShowRoot);
    return pNode != nullptr && SelectNode(pNode, bNotify, bRevealHidden);
}

void CTreeCtl::OnSelectionChanged(bool bPushHistory, bool bPlaySound)
{
    try
    {
        if (m_pRenameEdit != nullptr)
        {
            // The current row has usually moved by now, so the row check in EndRename keeps the
            // edited text off the newly selected node.
            EndRename(false, true);
        }
        ComputeConnectors();
        if (bPushHistory)
        {
            PushHistory();
        }
        if (bPlaySound)
        {
            PlayUISound(L"Select", 0, kSoundIntervalMs);
        }
        CWnd* pNotify = m_hWnd != nullptr ? GetNotifyWindow() : nullptr;
        if (pNotify != nullptr)
        {
            // Sent, so the receiver runs before this returns and may rebuild the rows. Callers
            // must not trust row indexes from before the call.
            pNotify->SendMessage(UWM_SELECTION_CHANGED, reinterpret_cast<WPARAM>(this), 0);
        }
    }
    catch (...)
    {
    }
}

void CTreeCtl::SetFilterMode(int nMode)
{
    // Any nonzero mode is stored as 1.
    m_nFilterMode = nMode != 0 ? 1 : 0;
    OnFilterModeChanged();
    RebuildRows(true, true);
}

bool CTreeCtl::FolderExpandedWithChildren(const CTreeNode* pNode) const
{
    // The static_cast below is valid only for folders, so this test has to come first.
    if (!pNode->IsFolder())
    {
        return false;
    }
    const CTreeFolderNode* pFolder = static_cast<const CTreeFolderNode*>(pNode);
    return pFolder->IsExpanded(m_nFilterMode) && pFolder->GetChildCount(false) > 0;
}

bool CTreeCtl::ActivateRow(bool bRedraw, int nRow)
{
    CTreeNode* pNode = GetRowNode(nRow);
    if (pNode == nullptr || !pNode->IsFolder())
    {
        return false;
    }
    SetCurrent(nRow);
    // Notifies even if the row was already current.
    OnSelectionChanged(true, true);
    // The notification may have rebuilt the rows: find the folder again.
    if (static_cast<CTreeFolderNode*>(pNode)->ToggleExpand(m_nFilterMode, true))
    {
        RebuildRows(false, true);
    }
    EnsureRowVisible(false);
    if (bRedraw)
    {
        Invalidate();
        return false;
    }
    // True is returned only for a folder handled with bRedraw false. Other rows and the redrawing
    // case both give false.
    return true;
}

// ---- multi-selection -----------------------------------------------------------------

bool CTreeCtl::IsMultiSelected(int nRow) const
{
    return m_bMultiSelectEnabled && nRow != m_nCurrentRow && nRow >= 0 && nRow < GetRowCount() &&
           m_multiSet.count(m_rows[nRow].node->GetId()) != 0;
}

void CTreeCtl::GetSelectedNodes(CTreeNodeArray& nodes) const
{
    // Lists nodes in the order their ids were selected, then the current node if it is not among
    // them. With ids 7 and 3 selected and 5 current, the result is 7, 3, 5.
    nodes.RemoveAll();
    CTreeNode* pCurrent = GetSelectedNode();
    bool bCurrentIn = false;
    if (!m_multiSelection.empty())
    {
        // Displayed rows by id, then in the order of the id list.
        std::vector<std::pair<CRecordId, CTreeNode*>> byId;
        byId.reserve(m_rows.size());
        for (const Row& row : m_rows)
        {
            if (m_multiSet.count(row.node->GetId()) != 0)
            {
                byId.emplace_back(row.node->GetId(), row.node);
            }
        }
        // Sorting once allows a binary search per id instead of a scan of all rows.
        std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const CRecordId& id : m_multiSelection)
        {
            auto it = std::lower_bound(byId.begin(), byId.end(), id,
                                       [](const auto& a, const CRecordId& b) { return a.first < b; });
            // Rows that share an id are all added.
            for (; it != byId.end() && it->first == id; ++it)
            {
                nodes.Add(it->second);
                bCurrentIn = bCurrentIn || it->second == pCurrent;
            }
        }
    }
    if (pCurrent != nullptr && !bCurrentIn)
    {
        nodes.Add(pCurrent);
    }
}

int CTreeCtl::GetSelectedCount() const
{
    CTreeNodeArray nodes;
    // Counted from the real list, so ids without a displayed row are left out and the current row
    // is included.
    GetSelectedNodes(nodes);
    return static_cast<int>(nodes.GetSize());
}

bool CTreeCtl::IsNodeSelected(const CTreeNode* pNode) const
{
    if (pNode == nullptr)
    {
        return false;
    }
    if (pNode == GetSelectedNode())
    {
        return true;
    }
    // The set can hold ids whose rows are hidden, so the node must also be displayed.
    return m_multiSet.count(pNode->GetId()) != 0 && RowOfNode(pNode) >= 0;
}

void CTreeCtl::ClearMultiSelection()
{
    if (m_multiSelection.empty())
    {
        return;
    }
    m_multiSelection.clear();
    m_multiSet.clear();
    if (m_hWnd != nullptr)
    {
        Invalidate();
    }
}

void CTreeCtl::AddRangeToMultiSelection(int nFrom, int nTo, bool bReplace)
{
    if (bReplace)
    {
        m_multiSelection.clear();
        m_multiSet.clear();
    }
    const int nStep = nFrom <= nTo ? 1 : -1;
    // Both ends are included and must be valid rows. Ids are added from nFrom towards nTo, so 4 to
    // 2 gives 4, 3, 2. The end test comes after the insert, so equal ends still add one row.
    for (int i = nFrom;; i += nStep)
    {
        const CRecordId& id = m_rows[i].node->GetId();
        if (m_multiSet.insert(id).second)
        {
            m_multiSelection.push_back(id);
        }
        if (i == nTo)
        {
            break;
        }
    }
}
