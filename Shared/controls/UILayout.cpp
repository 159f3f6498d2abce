/*
 * Docks cells one after another into a shrinking free rectangle and works out how much room they
 * need together. Measure runs MeasurePass once, and again from the first result when a counted
 * cell is stretchy; Arrange hands each counted cell to ArrangeCell, which cuts the cell's strip
 * off the free rectangle for the cells after it. Both hold back room for the cells behind a fill
 * cell through SumFollowing, so cell order decides the result. A stacked layout branches off early
 * in both and uses one common rectangle.
 */
#include "Shared/controls/UILayout.h"

#include "Shared/framework/CWnd.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CUILayout, CUILayoutBase)

namespace
{
bool IsVerticalDock(int nAlign)
{
    return nAlign == LayoutAlignTop || nAlign == LayoutAlignBottom;
}

bool IsHorizontalDock(int nAlign)
{
    return nAlign == LayoutAlignLeft || nAlign == LayoutAlignRight;
}

// Swaps left and right only; top, bottom and other values come back unchanged.
int MirroredAlign(int nAlign)
{
    if (nAlign == LayoutAlignLeft)
    {
        return LayoutAlignRight;
    }
    return nAlign == LayoutAlignRight ? LayoutAlignLeft : nAlign;
}
} // namespace

CUILayout::CUILayout(bool bStacked) : m_bStacked(bStacked), m_pDefaultControl(nullptr)
{
}

CUILayout::~CUILayout() = default;

CWnd* CUILayout::GetDefaultControl() const
{
    return m_pDefaultControl;
}

void CUILayout::AddDefaultControl(CWnd* pControl)
{
    AddCell(CLayoutCell(pControl, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    m_pDefaultControl = pControl;
}

void CUILayout::RemoveControl(CObject* pControl)
{
    // The base drops the cells by pointer comparison; the extra pointer kept here has to go as
    // well, or GetDefaultControl would still hand out a control that was removed.
    CUILayoutBase::RemoveControl(pControl);
    if (pControl != nullptr && pControl == m_pDefaultControl)
    {
        m_pDefaultControl = nullptr;
    }
}

SIZE CUILayout::Measure(SIZE sizeAvailable)
{
    SIZE size;
    if (m_bStacked)
    {
        size = MeasureStacked(sizeAvailable);
    }
    else
    {
        // Has one entry per cell, counted or not, so that cell indexes stay valid in it; cells
        // that are not counted keep a zero size.
        std::vector<SIZE> sizes(static_cast<size_t>(m_cells.GetSize()), SIZE{0, 0});
        bool bStretchy = false;
        size = MeasurePass(sizeAvailable, SIZE{0, 0}, sizes, true, bStretchy);
        if (bStretchy)
        {
            size = MeasurePass(sizeAvailable, size, sizes, false, bStretchy);
        }
    }
    size.cx += m_nLeftMargin + m_nRightMargin;
    size.cy += m_nTopMargin + m_nBottomMargin;
    return size;
}

SIZE CUILayout::MeasurePass(SIZE sizeAvailable, SIZE sizePrevious, std::vector<SIZE>& sizes, bool bFirst,
                            bool& bStretchy) const
{
    // The first pass starts from the offered size alone, as sizePrevious is zero; the second
    // starts from at least the size the first one found.
    LONG d = std::max(sizeAvailable.cx, sizePrevious.cx);
    LONG l = std::max(sizeAvailable.cy, sizePrevious.cy);
    SIZE result = {0, 0};
    LONG nUsedWidth = 0;
    LONG nGapX = 0;
    LONG nUsedHeight = 0;
    LONG nGapY = 0;
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        const CLayoutCell& cell = m_cells[n];
        if (!IsCounted(cell))
        {
            continue;
        }
        bStretchy = bStretchy || cell.IsStretchy();
        SIZE offered = {0, 0};
        // A nested layout is offered zero, so its own content sets the size it reports.
        if (cell.GetLayout() == nullptr)
        {
            offered = {d - nUsedWidth, l - nUsedHeight};
            if (!bFirst)
            {
                // A fill cell leaves room for the cells docked after it on
                // the same axis, as arranging does; otherwise it would take
                // the whole width of the first pass and widen the result.
                offered.cx -= cell.m_nWidthMode == LayoutSizeFill ? SumFollowing(n, false, sizes) : 0;
                offered.cy -= cell.m_nHeightMode == LayoutSizeFill ? SumFollowing(n, true, sizes) : 0;
            }
        }
        const SIZE t = cell.GetSize(offered);
        // The gap of the previous cell on an axis counts only once another cell follows. Left
        // cells of 50 and 30 with spacing 5 give 50 first, then 50 + 5 + 30 = 85; a gap after the
        // last cell adds nothing.
        result.cx = std::max(result.cx, nUsedWidth + nGapX + t.cx);
        result.cy = std::max(result.cy, nUsedHeight + nGapY + t.cy);
        const LONG nGap = cell.m_bGapAfter ? m_nSpacing : 0;
        if (IsHorizontalDock(cell.m_nAlign))
        {
            nUsedWidth += nGapX + t.cx;
            nGapX = nGap;
        }
        else if (IsVerticalDock(cell.m_nAlign))
        {
            nUsedHeight += nGapY + t.cy;
            nGapY = nGap;
        }
        if (bFirst)
        {
            // Later cells of the first pass are offered the width found so
            // far and no height.
            sizes[n] = t;
            d = std::max(d, result.cx);
            l = 0;
        }
    }
    return result;
}

SIZE CUILayout::MeasureStacked(SIZE sizeAvailable) const
{
    SIZE result = {0, 0};
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        const CLayoutCell& cell = m_cells[n];
        if (IsCounted(cell))
        {
            const SIZE t = cell.GetSize(cell.GetLayout() != nullptr ? SIZE{0, 0} : sizeAvailable);
            result.cx = std::max(result.cx, t.cx);
            result.cy = std::max(result.cy, t.cy);
        }
    }
    return result;
}

void CUILayout::Arrange(const RECT& rect)
{
    m_rect = rect;
    RECT free = {rect.left + m_nLeftMargin, rect.top + m_nTopMargin, rect.right - m_nRightMargin,
                 rect.bottom - m_nBottomMargin};
    if (m_bStacked)
    {
        // Excluded cells alone are passed over here, so a hidden cell of a visible-only layout
        // still gets the rectangle, although MeasureStacked leaves it out of the size.
        for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
        {
            if (!m_cells[n].IsExcluded())
            {
                m_cells[n].SetRect(free);
            }
        }
        return;
    }
    // The free rectangle goes by reference from cell to cell, so the loop must run in cell order.
    const bool bMirrored = IsMirrored();
    for (INT_PTR n = 0; n < m_cells.GetSize(); ++n)
    {
        if (IsCounted(m_cells[n]))
        {
            ArrangeCell(m_cells[n], n, free, bMirrored);
        }
    }
}

int CUILayout::SumFollowing(INT_PTR nIndex, bool bVertical, const std::vector<SIZE>& sizes) const
{
    int nSum = 0;
    for (INT_PTR n = nIndex + 1; n < m_cells.GetSize(); ++n)
    {
        const CLayoutCell& cell = m_cells[n];
        const bool bSameAxis = bVertical ? IsVerticalDock(cell.m_nAlign) : IsHorizontalDock(cell.m_nAlign);
        if (bSameAxis && IsCounted(cell))
        {
            nSum += (bVertical ? sizes[n].cy : sizes[n].cx) + (cell.m_bGapAfter ? m_nSpacing : 0);
        }
    }
    return nSum;
}

std::vector<SIZE> CUILayout::FollowingSizes(INT_PTR nIndex, SIZE sizeFree) const
{
    // Entries up to nIndex stay zero; SumFollowing starts reading behind them.
    std::vector<SIZE> sizes(static_cast<size_t>(m_cells.GetSize()), SIZE{0, 0});
    for (INT_PTR n = nIndex + 1; n < m_cells.GetSize(); ++n)
    {
        if (IsCounted(m_cells[n]))
        {
            sizes[n] = m_cells[n].GetSize(sizeFree);
        }
    }
    return sizes;
}

void CUILayout::ArrangeCell(CLayoutCell& cell, INT_PTR nIndex, RECT& free, bool bMirrored)
{
    const SIZE sizeFree = {free.right - free.left, free.bottom - free.top};
    SIZE t = cell.GetSize(sizeFree);
    int nReserveX = 0;
    int nReserveY = 0;
    // Measuring the later cells is needed only when this one fills, because otherwise nothing is
    // held back for them.
    if (cell.m_nWidthMode == LayoutSizeFill || cell.m_nHeightMode == LayoutSizeFill)
    {
        const std::vector<SIZE> sizes = FollowingSizes(nIndex, sizeFree);
        nReserveX = cell.m_nWidthMode == LayoutSizeFill ? SumFollowing(nIndex, false, sizes) : 0;
        nReserveY = cell.m_nHeightMode == LayoutSizeFill ? SumFollowing(nIndex, true, sizes) : 0;
    }
    const int nGap = cell.m_bGapAfter ? m_nSpacing : 0;
    POINT pos;
    switch (bMirrored ? MirroredAlign(cell.m_nAlign) : cell.m_nAlign)
    {
    case LayoutAlignTop:
        pos = {free.left, free.top};
        t.cy -= nReserveY;
        free.top += t.cy + nGap;
        break;
    case LayoutAlignBottom:
        // The reserve comes off before the position is taken, as the cell hangs from the far edge.
        // With free.bottom 100, a height of 20 and a gap of 4, the cell starts at 80 and
        // free.bottom becomes 76.
        t.cy -= nReserveY;
        pos = {free.left, free.bottom - t.cy};
        free.bottom = pos.y - nGap;
        break;
    case LayoutAlignLeft:
        pos = {free.left, free.top};
        t.cx -= nReserveX;
        free.left += t.cx + nGap;
        break;
    case LayoutAlignRight:
        t.cx -= nReserveX;
        pos = {free.right - t.cx, free.top};
        free.right = pos.x - nGap;
        break;
    default:
        // A cell with another alignment gets no rectangle and uses up no space.
        return;
    }
    // Right and bottom are cut at the layout's outer rectangle, margins included, so a cell that
    // needs more than is left does not reach beyond the layout. Left and top are not limited.
    cell.SetRect(RECT{pos.x, pos.y, std::min(m_rect.right, pos.x + t.cx), std::min(m_rect.bottom, pos.y + t.cy)});
}
