// CTreeCtl: keyboard navigation.
#include "TreeCtl.h"

#include "Shared/core/AppConnector.h"
#include "Shared/outline/TreeFolderNode.h"

#include <algorithm>

namespace
{
// Handles key presses in the tree by working out a new row and then applying it in one place.
// OnKeyDown deals with select all and the space key itself, then asks MoveByKey and after it
// ExpandOrCollapseByKey, which change only a local row number and, for folders, the expanded
// state. A changed row then becomes current, is scrolled into view and updates the
// multi-selection. A false result means that the key was not used.
const int kSelectAllAction = 17;

bool IsKeyDown(int vk)
{
    // GetKeyState sets the high bit while the key is down, which makes the value negative.
    return ::GetKeyState(vk) < 0;
}

int TranslateKey(UINT nVirtKey)
{
    CAppConnector* pConnector = GetAppConnector();
    if (pConnector == nullptr)
    {
        return 0;
    }
    const int nWin = IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN) ? 1 : 0;
    return pConnector->TranslateKey(nVirtKey, IsKeyDown(VK_CONTROL) ? 1 : 0, IsKeyDown(VK_SHIFT) ? 1 : 0,
                                    IsKeyDown(VK_MENU) ? 1 : 0, nWin);
}
} // namespace

bool CTreeCtl::MoveByKey(UINT nVirtKey, int& nRow)
{
    const int nLast = GetRowCount() - 1;
    switch (nVirtKey)
    {
    case VK_PRIOR:
    case VK_NEXT:
    {
        const int p = (m_rowsArea.bottom - m_rowsArea.top) / m_nRowHeight;
        // A page is the number of whole rows that fit: 200 pixels with rows of 20 give 10. Below
        // three rows the current row stays, but the key still counts as used.
        if (p >= 3)
        {
            nRow = nVirtKey == VK_PRIOR ? std::max(0, nRow - p) : std::min(nLast, nRow + p);
        }
        return true;
    }
    case VK_HOME:
        nRow = 0;
        return true;
    case VK_END:
        nRow = nLast;
        return true;
    case VK_UP:
        nRow = std::max(0, nRow - 1);
        return true;
    case VK_DOWN:
        nRow = std::min(nLast, nRow + 1);
        return true;
    default:
        return false;
    }
}

bool CTreeCtl::ExpandOrCollapseByKey(UINT nVirtKey, int& nRow, bool& bRedrawOnly)
{
    // With Alt held, the arrow keys are left unused here.
    if ((nVirtKey != VK_LEFT && nVirtKey != VK_RIGHT) || IsKeyDown(VK_MENU))
    {
        return false;
    }
    CTreeNode* pNode = m_rows[nRow].node;
    CTreeFolderNode* pFolder = pNode->IsFolder() ? static_cast<CTreeFolderNode*>(pNode) : nullptr;
    const bool bOpen = pFolder != nullptr && pFolder->IsExpanded(m_nFilterMode);
    const bool bHasChildren = pFolder != nullptr && pFolder->GetChildCount(false) > 0;
    if (nVirtKey == VK_LEFT)
    {
        // Left closes an open folder first; on anything else it goes to the parent. Collapsing
        // removes only rows below this one, so nRow stays valid after the rebuild.
        if (bOpen && bHasChildren)
        {
            bRedrawOnly = true;
            if (pFolder->Collapse(m_nFilterMode))
            {
                RebuildRows(false, true);
            }
            return true;
        }
        CTreeFolderNode* pParent = pNode->GetParent();
        // A hidden root has no row to go to.
        if (pParent != nullptr && (pParent != m_pRoot || m_bShowRoot))
        {
            const int nParentRow = RowOfNode(pParent);
            if (nParentRow >= 0)
            {
                nRow = nParentRow;
            }
        }
        return true;
    }
    if (pFolder != nullptr && !bOpen)
    {
        bRedrawOnly = true;
        if (pFolder->Expand(m_nFilterMode, true))
        {
            RebuildRows(false, true);
        }
        return true;
    }
    // The next row must be deeper, because a filter can hide all children; the row below would
    // then be no child of this folder.
    if (bOpen && bHasChildren && nRow + 1 < GetRowCount() && m_rows[nRow + 1].depth > m_rows[nRow].depth)
    {
        nRow = nRow + 1;
    }
    return true;
}

bool CTreeCtl::OnKeyDown(UINT nVirtKey)
{
    // While a name is being edited, the keys are not for the tree.
    if (m_pRenameEdit != nullptr)
    {
        return false;
    }
    const int nAction = TranslateKey(nVirtKey);
    if (nAction == kSelectAllAction && m_bMultiSelectEnabled)
    {
        if (GetRowCount() > 0)
        {
            AddRangeToMultiSelection(GetRowCount() - 1, 0, false);
        }
        Invalidate();
        return true;
    }
    const int nOld = m_nCurrentRow;
    int nRow = m_nCurrentRow;
    bool bUsed = false;
    bool bRedrawOnly = false;
    // Without a current row, any key not handled above selects the first row, whatever its usual
    // meaning.
    if (nRow < 0)
    {
        if (GetRowCount() == 0)
        {
            return false;
        }
        ClearMultiSelection();
        nRow = 0;
        bUsed = true;
    }
    else if (nVirtKey == VK_SPACE && !IsKeyDown(VK_MENU))
    {
        ActivateRow(true, nRow);
        return true;
    }
    else
    {
        bUsed = MoveByKey(nVirtKey, nRow) || ExpandOrCollapseByKey(nVirtKey, nRow, bRedrawOnly);
    }
    if (!bUsed)
    {
        return false;
    }
    if (nRow != nOld && nRow >= 0 && nRow < GetRowCount())
    {
        SetCurrent(nRow);
        EnsureRowVisible(false);
        // Shift adds the rows from the old to the new one; without Shift the multi-selection ends.
        if (IsKeyDown(VK_SHIFT) && m_bMultiSelectEnabled && nOld >= 0)
        {
            AddRangeToMultiSelection(nOld, nRow, false);
        }
        else if (!IsKeyDown(VK_SHIFT))
        {
            ClearMultiSelection();
        }
        OnSelectionChanged(true, true);
    }
    Invalidate();
    return true;
}
