// CTreeCtl: the drop position under the mouse, the drop marker and the
// auto-scroll timers while something is dragged over the tree.
#include "TreeCtl.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Logger.h"
#include "Shared/outline/TreeFolderNode.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/outline/TreeWalk.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
// Turns a mouse point into a folder, a child index and a marker row, and carries out moves to that
// place. HitTestDrop does the calculation without changing anything; UpdateDropMarker stores its
// result while the mouse moves and starts or stops the scroll timers, and OnAutoScrollTimer
// repeats the update with the last point. DropMovedItems calculates the place afresh, opens the
// target, moves the nodes one by one and shows the first. The timer flags, marker fields and last
// point are shared, and HideDropMarker resets the timers and the marker.
const int kSoundIntervalMs = 170;
const short kWheelNotch = 120;

// One hook serves all tree controls. While it is set, it replaces the window timers; an empty hook
// brings them back.
CTreeCtl::TimerHook& TimerHookSlot()
{
    static CTreeCtl::TimerHook s_hook;
    return s_hook;
}
} // namespace

void CTreeCtl::SetTimerHook(TimerHook hook)
{
    TimerHookSlot() = std::move(hook);
}

bool CTreeCtl::IsTimerRunning(UINT_PTR nId) const
{
    return nId == kScrollUpTimer ? m_bScrollUpTimer : nId == kScrollDownTimer && m_bScrollDownTimer;
}

// The flag changes before the hook or window is called, so repeated mouse moves at an edge don't
// restart a running timer. It is also set when there is neither hook nor window. Any id but
// kScrollUpTimer counts as the down timer.
void CTreeCtl::StartTimer(UINT_PTR nId)
{
    bool& bRunning = nId == kScrollUpTimer ? m_bScrollUpTimer : m_bScrollDownTimer;
    if (bRunning)
    {
        return;
    }
    bRunning = true;
    if (TimerHookSlot())
    {
        TimerHookSlot()(this, nId, true);
    }
    else if (m_hWnd != nullptr)
    {
        SetTimer(nId, kScrollTimerMs, nullptr);
    }
}

void CTreeCtl::StopTimer(UINT_PTR nId)
{
    bool& bRunning = nId == kScrollUpTimer ? m_bScrollUpTimer : m_bScrollDownTimer;
    if (!bRunning)
    {
        return;
    }
    bRunning = false;
    if (TimerHookSlot())
    {
        TimerHookSlot()(this, nId, false);
    }
    else if (m_hWnd != nullptr)
    {
        KillTimer(nId);
    }
}

// The node's number among its parent's children that the mode displays.
int CTreeCtl::DisplayedChildIndex(const CTreeNode* pNode) const
{
    CTreeFolderNode* pParent = pNode->GetParent();
    if (pParent == nullptr)
    {
        return 0;
    }
    CTreeNodeArray& children = pParent->GetChildren();
    int nIndex = 0;
    for (INT_PTR i = 0; i < children.GetSize(); ++i)
    {
        if (children[i] == pNode)
        {
            return nIndex;
        }
        // Filter mode 0 counts all children. In other modes hidden ones are skipped: with A,
        // hidden B and C, the index of C is 1.
        if (m_nFilterMode == 0 || children[i]->IsVisible())
        {
            ++nIndex;
        }
    }
    return nIndex;
}

// The result stays not ok until the last lines, so each early return refuses the drop. An internal
// drag is also checked against the selection; an external one leaves that list empty and skips
// both checks.
TreeDropPosition CTreeCtl::HitTestDrop(CPoint point, bool bExternal) const
{
    TreeDropPosition pos;
    const int nHovered = RowAtY(point.y, true);
    if (nHovered < 0)
    {
        return pos;
    }
    // The candidate folder: the hovered folder, else its parent; moving left
    // picks the ancestor at the level under the point. Row -1 is the hidden
    // root, which has no row.
    const int nCandidate = m_rows[nHovered].node->IsFolder() ? nHovered : m_rows[nHovered].parent;
    if (nCandidate < 0 && m_bShowRoot)
    {
        return pos;
    }
    int nTargetRow = nCandidate;
    int nDepth = nCandidate >= 0 ? m_rows[nCandidate].depth : 1;
    const int nLevel = LevelAtX(point.x);
    if (nLevel < nDepth)
    {
        // Climb from the candidate until the depth is no greater than the level under the point.
        // Only an exact match replaces the candidate, and the hidden root counts as depth 1. From
        // a folder at depth 4, a point at level 2 picks its ancestor at depth 2.
        int r = nCandidate;
        while (r >= 0 && m_rows[r].depth > nLevel)
        {
            r = m_rows[r].parent;
        }
        const int d = r >= 0 ? m_rows[r].depth : 1;
        if (d == nLevel && (r >= 0 || !m_bShowRoot))
        {
            nTargetRow = r;
            nDepth = d;
        }
    }
    CTreeNode* pTarget = nTargetRow >= 0 ? m_rows[nTargetRow].node : m_pRoot;
    if (pTarget == nullptr || !pTarget->IsFolder())
    {
        return pos;
    }
    CTreeNodeArray selected;
    if (!bExternal)
    {
        GetSelectedNodes(selected);
        // A node cannot go into itself or into its own subtree.
        for (INT_PTR i = 0; i < selected.GetSize(); ++i)
        {
            if (selected[i] == pTarget || pTarget->IsAncestor(selected[i]))
            {
                return pos;
            }
        }
    }
    auto* pFolder = static_cast<CTreeFolderNode*>(pTarget);
    // A collapsed target shows no children to drop between, and hovering the target itself means
    // its top: both insert first, with the marker right below its row.
    if (!pFolder->IsExpanded(m_nFilterMode) || nHovered == nTargetRow)
    {
        pos.index = 0;
        pos.markerRow = nTargetRow + 1;
    }
    else
    {
        // The target's child that holds the hovered row: the items go after it.
        int nChild = nHovered;
        // Example: the target at row 3 has depth 2, its children are rows 4 and 7, and row 6 at
        // depth 4 is hovered. The climb ends at row 4, so the index is 1; the marker skips that
        // child's subtree and lands on row 7.
        while (m_rows[nChild].depth > nDepth + 1)
        {
            nChild = m_rows[nChild].parent;
        }
        pos.index = DisplayedChildIndex(m_rows[nChild].node) + 1;
        int nNext = nChild + 1;
        while (nNext < GetRowCount() && m_rows[nNext].depth > nDepth + 1)
        {
            ++nNext;
        }
        pos.markerRow = nNext;
    }
    // Dropping a child right before or right after itself changes nothing, so no marker is
    // offered. For a child with index 1 these are the positions 1 and 2. One such child in the
    // selection is enough to refuse.
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
    {
        if (selected[i]->GetParent() == pTarget)
        {
            const int nOwn = DisplayedChildIndex(selected[i]);
            if (pos.index == nOwn || pos.index == nOwn + 1)
            {
                return TreeDropPosition();
            }
        }
    }
    pos.ok = true;
    pos.target = pTarget;
    return pos;
}

bool CTreeCtl::UpdateDropMarker(CPoint point, bool bExternal)
{
    const TreeDropPosition pos = HitTestDrop(point, bExternal);
    if (!pos.ok && !m_bDropMarker)
    {
        return false;
    }
    const bool bWasShown = m_bDropMarker;
    // Kept for OnAutoScrollTimer, which has no mouse position of its own.
    m_dropPoint = point;
    m_bDropExternal = bExternal;
    m_bDropMarker = pos.ok;
    RECT client = {};
    if (m_hWnd != nullptr)
    {
        GetClientRect(&client);
    }
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    if (m_pScrollBar->GetSafeHwnd() != nullptr && m_pScrollBar->IsWindowVisible())
    {
        m_pScrollBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    }
    // The highest scroll position: with nMax 99 and a page of 20 it is 80. At either end the
    // matching timer is stopped in the last branch below.
    const INT64 nLast = std::max<INT64>(0, nMax - nPage + 1);
    if (point.y < client.top + m_nRowHeight && nPos > 0)
    {
        StopTimer(kScrollDownTimer);
        StartTimer(kScrollUpTimer);
    }
    else if (point.y >= client.bottom - m_nRowHeight && nPos < nLast)
    {
        StopTimer(kScrollUpTimer);
        StartTimer(kScrollDownTimer);
    }
    else
    {
        StopTimer(kScrollUpTimer);
        StopTimer(kScrollDownTimer);
        // Sound and repaint come only when the place or the marker's visibility changed, not on
        // each mouse move.
        if (pos.index != m_nDropIndex || pos.markerRow != m_nDropRow || bWasShown != m_bDropMarker)
        {
            PlayUISound(L"Hoover", 0, kSoundIntervalMs);
            m_nDropIndex = pos.index;
            m_nDropRow = pos.markerRow;
            if (m_hWnd != nullptr)
            {
                Invalidate();
            }
        }
    }
    return pos.ok;
}

// Only a collapsed, protected folder has to open before the drop, and the drop goes on only if it
// really did. A plain collapsed folder passes and is expanded later by ShowDroppedItem.
bool CTreeCtl::OpenDropTarget(CTreeFolderNode* pTarget)
{
    if (!pTarget->IsExpanded(m_nFilterMode) && pTarget->IsPasswordProtected(true, false))
    {
        pTarget->Expand(m_nFilterMode, true);
        return pTarget->IsExpanded(m_nFilterMode);
    }
    return true;
}

void CTreeCtl::ShowDroppedItem(CTreeFolderNode* pTarget, CTreeNode* pFirst)
{
    if (pFirst == nullptr)
    {
        return;
    }
    if (!pTarget->IsExpanded(m_nFilterMode))
    {
        pTarget->Expand(m_nFilterMode, false);
    }
    // The rows must be rebuilt before selecting, because the old list was made before the drop.
    RebuildRows(false, true);
    SelectNode(pFirst, true, true);
}

bool CTreeCtl::DropMovedItems(const std::vector<CRecordId>& ids, CPoint point)
{
    const TreeDropPosition pos = HitTestDrop(point, false);
    if (!pos.ok)
    {
        return false;
    }
    auto* pTarget = static_cast<CTreeFolderNode*>(pos.target);
    if (!OpenDropTarget(pTarget))
    {
        return false;
    }
    // Where each moved node was (parent and index among all children), so
    // that a move that cannot be stored puts the earlier ones back.
    struct Moved
    {
        CTreeNode* node;
        CTreeFolderNode* parent;
        int index;
    };
    std::vector<Moved> moved;
    int nIndex = pos.index;
    bool bFailed = false;
    for (const CRecordId& id : ids)
    {
        // The ids are looked up again at drop time; nodes that are gone, the target and its
        // ancestors are skipped without failing the drop.
        CTreeNode* pNode = FindTreeNodeById(m_pRoot, id, false);
        if (pNode == nullptr || pNode == pTarget || pTarget->IsAncestor(pNode))
        {
            continue;
        }
        CTreeFolderNode* pOldParent = pNode->GetParent();
        const int nOld = pOldParent != nullptr ? pOldParent->GetChildIndex(pNode, false) : -1;
        if (pNode->MoveTo(pTarget, nIndex, m_nFilterMode != 0, true, &bFailed))
        {
            moved.push_back({pNode, pOldParent, nOld});
        }
        if (bFailed)
        {
            break;
        }
        // The next one goes after this one: the dragged order stays.
        if (pNode->GetParent() == pTarget)
        {
            nIndex = DisplayedChildIndex(pNode) + 1;
        }
    }
    if (bFailed)
    {
        LogPrintf(L"Error: the dropped items cannot be moved; they are put back");
        // Undo in reverse: each stored index describes the children just before that node's own
        // move, so later moves have to be undone first.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        {
            if (it->parent == nullptr)
            {
                continue;
            }
            // MoveTo counts a later index in the same folder with the node in it.
            int nBack = it->index;
            // Example: a node moved from index 4 to 1 in the same folder goes back with index 5,
            // because it still takes up a place before its old one.
            if (it->node->GetParent() == it->parent && it->parent->GetChildIndex(it->node, false) < nBack)
            {
                ++nBack;
            }
            it->node->MoveTo(it->parent, nBack, false, true);
        }
        RebuildRows(false, true);
        return false;
    }
    ShowDroppedItem(pTarget, moved.empty() ? nullptr : moved.front().node);
    return true;
}

void CTreeCtl::HideDropMarker()
{
    StopTimer(kScrollUpTimer);
    StopTimer(kScrollDownTimer);
    if (m_bDropMarker && m_hWnd != nullptr)
    {
        Invalidate();
    }
    m_bDropMarker = false;
    // With -1 here, the next valid position differs from the stored one and is announced and
    // painted again.
    m_nDropIndex = -1;
    m_nDropRow = -1;
}

void CTreeCtl::OnAutoScrollTimer(UINT_PTR nId)
{
    if (nId != kScrollUpTimer && nId != kScrollDownTimer)
    {
        return;
    }
    if (!m_bDropMarker)
    {
        StopTimer(kScrollUpTimer);
        StopTimer(kScrollDownTimer);
        return;
    }
    if (m_pScrollBar->GetSafeHwnd() != nullptr)
    {
        m_pScrollBar->OnMouseWheel(0, nId == kScrollUpTimer ? kWheelNotch : -kWheelNotch);
    }
    PlayUISound(L"Hoover", 0, kSoundIntervalMs);
    // The rows moved under a resting mouse, so the same point may now mean another place. This
    // call also stops the timer once the end is reached.
    UpdateDropMarker(m_dropPoint, m_bDropExternal);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
