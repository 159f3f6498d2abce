// CTreeCtl: clicks, multi-selection with Ctrl and Shift, hover and arming a drag.
#include "TreeCtl.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/TrackMouseLeave.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/outline/TreeNode.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// A press turns into a drag only when the pointer moves more than this many pixels along x or y: 2
// pixels is still a click, 3 is a drag.
const int kDragThreshold = 2;
// A press in the last four pixels before the right edge of the rows area never arms a drag. With
// the edge at 200, x = 195 arms and 196 does not.
const int kDragEdge = 4;

bool IsKeyDown(int vk)
{
    // GetKeyState sets the high bit of a signed 16-bit result while the key is down, so "down"
    // shows as a negative value.
    return ::GetKeyState(vk) < 0;
}
} // namespace

void CTreeCtl::OnMouseMove(UINT, CPoint point)
{
    if (!m_bHover)
    {
        // Hover feeds LooksActive, so entering repaints in the active colours. The flag keeps this
        // to the first move after OnMouseLeave.
        m_bHover = true;
        TrackMouseLeave(m_hWnd);
        Invalidate();
    }
    const bool bMoved = std::abs(point.x - m_pressPoint.x) > kDragThreshold ||
                        std::abs(point.y - m_pressPoint.y) > kDragThreshold;
    // The physical button is tested as well as m_bButtonDown, because a release that went to
    // another window leaves the flag set.
    if (m_bHover && m_bButtonDown && m_bDragArmed && IsKeyDown(VK_LBUTTON) && ::GetFocus() == m_hWnd &&
        GetSelectedCount() > 0 && bMoved)
    {
        StartDrag();
    }
}

void CTreeCtl::StartDrag()
{
    if (m_pRenameEdit != nullptr)
    {
        // An open rename is committed before the nodes are collected, so the drag starts from the
        // final titles.
        EndRename(false, true);
    }
    // Disarming before OnStartDrag means a move handled while it runs cannot start a second drag
    // from the same press.
    m_bDragArmed = false;
    CTreeNodeArray nodes;
    GetSelectedNodes(nodes);
    OnStartDrag(nodes);
}

void CTreeCtl::OnMouseLeave()
{
    m_bHover = false;
    Invalidate();
}

void CTreeCtl::OnLButtonDown(UINT, CPoint point)
{
    HandleButtonDown(point, true);
}

void CTreeCtl::OnRButtonDown(UINT, CPoint point)
{
    HandleButtonDown(point, false);
}

void CTreeCtl::OnLButtonUp(UINT, CPoint)
{
    m_bDragArmed = false;
    m_bButtonDown = false;
    // A press on a selected row keeps the multi-selection so that it can be dragged as a whole.
    // Only a release without Ctrl or Shift reduces it to the current row.
    if (!m_multiSelection.empty() && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT))
    {
        ClearMultiSelection();
    }
}

void CTreeCtl::OnLButtonDblClk(UINT, CPoint)
{
    ClearMultiSelection();
    if (m_pRenameEdit != nullptr)
    {
        EndRename(false, true);
        return;
    }
    if (m_nCurrentRow >= 0)
    {
        // The row toggled is the current one, which the first click of the pair has normally set,
        // not one looked up from the pointer.
        ActivateRow(true, m_nCurrentRow);
    }
}

// Returns the index of the attribute icon under client x, or -1. nRow must be a displayed row,
// since m_rows is indexed unchecked.
int CTreeCtl::AttributeIconAt(int nRow, int x) const
{
    const int n = std::max(0, m_rows[nRow].node->GetIconCount());
    if (n == 0)
    {
        return -1;
    }
    const int nStart = AttributeStripStart(nRow);
    const int nEnd = TextStart(nRow);
    const int nOffset = IsMirroredLayout(false) ? m_rowsArea.right - 1 - x : x - m_rowsArea.left;
    if (nOffset < nStart || nOffset >= nEnd)
    {
        return -1;
    }
    // Each slot is an icon plus its gap, and the gap counts for the icon before it. With 16-pixel
    // icons, scale 1 and a strip starting at 17, offset 40 gives (40 - 17) / 17 = 1.
    return std::min(n - 1, (nOffset - nStart) / (TreeIconWidth() + Scale()));
}

void CTreeCtl::HandleCtrlClick(int nRow)
{
    const CRecordId id = m_rows[nRow].node->GetId();
    const bool bCurrent = nRow == m_nCurrentRow;
    if ((bCurrent || IsMultiSelected(nRow)) && !m_multiSelection.empty())
    {
        // The ordered list and the lookup set hold the same ids, so both must change together.
        m_multiSelection.erase(std::remove(m_multiSelection.begin(), m_multiSelection.end(), id),
                               m_multiSelection.end());
        m_multiSet.erase(id);
        if (bCurrent && m_multiSelection.size() >= 2)
        {
            // The current row left the selection while others remain, so the topmost displayed row
            // still in the set takes over. The loop ends right after notifying, because the
            // receiver may rebuild the rows.
            for (int r = 0; r < GetRowCount(); ++r)
            {
                if (m_multiSet.count(m_rows[r].node->GetId()) != 0)
                {
                    SetCurrent(r);
                    EnsureRowVisible(false);
                    OnSelectionChanged(true, true);
                    break;
                }
            }
        }
    }
    else if (m_multiSet.insert(id).second)
    {
        m_multiSelection.push_back(id);
    }
}

void CTreeCtl::HandleButtonDown(CPoint point, bool bLeft)
{
    try
    {
        if (m_pRenameEdit != nullptr)
        {
            EndRename(false, true);
        }
        SetFocus();
        const int nRow = RowAtY(point.y, false);
        if (nRow >= 0)
        {
            CTreeNode* pNode = m_rows[nRow].node;
            if (pNode->IsFolder())
            {
                // The toggle zone is the folder's own icon. With indent 14, a 16-pixel icon and
                // scale 1 the strip starts at 31, so offsets 14 to 29 toggle.
                const int nIconEnd = std::min(AttributeStripStart(nRow), TextStart(nRow)) - 1;
                const int nOffset = IsMirroredLayout(false) ? m_rowsArea.right - 1 - point.x : point.x - m_rowsArea.left;
                if (nOffset >= GetIndent(nRow) && nOffset < nIconEnd)
                {
                    ActivateRow(false, nRow);
                }
            }
            // A right press does not move the current row while a multi-selection exists, so the
            // selection survives it.
            bool bChanges = nRow != m_nCurrentRow && (bLeft || m_multiSelection.empty());
            if (m_bMultiSelectEnabled && bLeft)
            {
                if (IsKeyDown(VK_CONTROL))
                {
                    HandleCtrlClick(nRow);
                    bChanges = false;
                    Invalidate();
                }
                else if (IsKeyDown(VK_SHIFT))
                {
                    if (m_nCurrentRow >= 0)
                    {
                        // The range replaces the old set and the current row stays put as its
                        // anchor, so a further Shift click extends from the same row.
                        AddRangeToMultiSelection(m_nCurrentRow, nRow, true);
                    }
                    bChanges = false;
                    Invalidate();
                }
                else if (bChanges && IsNodeSelected(pNode))
                {
                    // The current row counts as selected without being in the set. Its id is added
                    // before current moves on: with A current and B in the set, pressing B leaves
                    // both selected.
                    const CRecordId& id = m_rows[m_nCurrentRow].node->GetId();
                    if (m_multiSet.insert(id).second)
                    {
                        m_multiSelection.push_back(id);
                    }
                }
                else if (!IsNodeSelected(pNode))
                {
                    ClearMultiSelection();
                }
            }
            if (bChanges)
            {
                SetCurrent(nRow);
                EnsureRowVisible(false);
                OnSelectionChanged(true, true);
                Invalidate();
            }
            // The row is checked again because the notifications above can rebuild a shorter list.
            const int nIcon = nRow < GetRowCount() ? AttributeIconAt(nRow, point.x) : -1;
            if (nIcon >= 0)
            {
                OnIconClicked(nRow, m_rows[nRow].node->GetIcon(nIcon), point, bLeft);
            }
        }
        if (bLeft && m_bDragEnabled && point.x < m_rowsArea.right - kDragEdge)
        {
            m_bDragArmed = true;
            m_bButtonDown = true;
            m_pressPoint = point;
        }
        if (m_nFilterMode == 1 && m_bBannerEnabled && ::PtInRect(&m_bannerRect, point))
        {
            CWnd* pNotify = GetNotifyWindow();
            if (pNotify != nullptr)
            {
                // Posted, not sent, so the receiver runs after this press has been handled.
                pNotify->PostMessage(UWM_TREE_CLICKED, 0, 0);
            }
        }
    }
    catch (...)
    {
    }
}
