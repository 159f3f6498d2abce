/*
 * Lays out controls in a table, using a slot array for positions and the base class's cell list
 * for sizes and alignment. Measure and Arrange both start from MeasureTracks, which takes natural
 * column widths and row heights from the counted cells. Arrange then turns the tracks into start
 * positions, shifts what follows the stretch column or row, and places each cell in its slot.
 * Slots and cells are linked by the control pointer, so SetCell and RemoveControl have to update
 * both.
 */
#include "Shared/controls/UIGridLayout.h"

#include "Shared/framework/CException.h"

#include <algorithm>
#include <numeric>

IMPLEMENT_DYNAMIC(CUIGridLayout, CUILayoutBase)

struct CUIGridLayout::Tracks
{
    std::vector<int> widths;
    std::vector<int> heights;

    int SumWidths() const { return std::accumulate(widths.begin(), widths.end(), 0); }
    int SumHeights() const { return std::accumulate(heights.begin(), heights.end(), 0); }
};

// Negative dimensions become 0, which gives a table without slots in which every SetCell throws.
CUIGridLayout::CUIGridLayout(int nColumns, int nRows)
    : m_slots(static_cast<size_t>(std::max(0, nColumns) * std::max(0, nRows)), nullptr),
      m_nColumns(std::max(0, nColumns)), m_nRows(std::max(0, nRows)), m_nStretchColumn(-1), m_nStretchRow(-1)
{
}

CUIGridLayout::~CUIGridLayout() = default;

// A cell added this way would have no slot, and measuring and arranging reach cells only through
// slots.
void CUIGridLayout::AddCell(const CLayoutCell&)
{
}

void CUIGridLayout::AddSpacer(int)
{
}

void CUIGridLayout::RemoveEmptyCells()
{
}

void CUIGridLayout::RemoveAll()
{
}

void CUIGridLayout::RemoveControl(CObject* pControl)
{
    CUILayoutBase::RemoveControl(pControl);
    if (pControl != nullptr)
    {
        // The cast is needed because std::replace deduces one type for the old and the new value.
        std::replace(m_slots.begin(), m_slots.end(), pControl, static_cast<CObject*>(nullptr));
    }
}

void CUIGridLayout::SetCell(int nColumn, int nRow, const CLayoutCell& cell)
{
    if (nColumn < 0 || nColumn >= m_nColumns || nRow < 0 || nRow >= m_nRows)
    {
        AfxThrowInvalidArgException();
    }
    // Slots are stored row by row: with 3 columns, column 1 of row 2 is slot 1 + 2 * 3 = 7.
    m_slots[static_cast<size_t>(nColumn + nRow * m_nColumns)] = cell.m_pControl;
    // The base version is named explicitly because this class's own AddCell discards the cell.
    CUILayoutBase::AddCell(cell);
}

CObject* CUIGridLayout::GetSlot(int nColumn, int nRow) const
{
    if (nColumn < 0 || nColumn >= m_nColumns || nRow < 0 || nRow >= m_nRows)
    {
        return nullptr;
    }
    return m_slots[static_cast<size_t>(nColumn + nRow * m_nColumns)];
}

// A cell that is not counted is treated like an empty slot, so it adds nothing to its column or
// row.
int CUIGridLayout::SlotCellIndex(int nColumn, int nRow) const
{
    const CObject* pControl = GetSlot(nColumn, nRow);
    const int nIndex = pControl != nullptr ? IndexOf(pControl) : -1;
    return nIndex >= 0 && IsCounted(m_cells[nIndex]) ? nIndex : -1;
}

CUIGridLayout::Tracks CUIGridLayout::MeasureTracks() const
{
    Tracks tracks;
    tracks.widths.assign(static_cast<size_t>(m_nColumns), 0);
    tracks.heights.assign(static_cast<size_t>(m_nRows), 0);
    for (int nRow = 0; nRow < m_nRows; ++nRow)
    {
        for (int nColumn = 0; nColumn < m_nColumns; ++nColumn)
        {
            const int nIndex = SlotCellIndex(nColumn, nRow);
            if (nIndex >= 0)
            {
                const SIZE size = m_cells[nIndex].GetSize(SIZE{0, 0});
                tracks.widths[nColumn] = std::max(tracks.widths[nColumn], static_cast<int>(size.cx));
                tracks.heights[nRow] = std::max(tracks.heights[nRow], static_cast<int>(size.cy));
            }
        }
    }
    return tracks;
}

// Spacing is counted between all columns, even empty ones. Widths 40, 60 and 30 with margins of 5
// and spacing 4 need 10 + 130 + 8 = 148; with a stretch column and 200 available, the result is
// 200.
SIZE CUIGridLayout::Measure(SIZE sizeAvailable)
{
    const Tracks tracks = MeasureTracks();
    SIZE size = {m_nLeftMargin + m_nRightMargin + tracks.SumWidths() + std::max(0, m_nColumns - 1) * m_nSpacing,
                 m_nTopMargin + m_nBottomMargin + tracks.SumHeights() + std::max(0, m_nRows - 1) * m_nSpacing};
    if (m_nStretchColumn >= 0)
    {
        size.cx = std::max(size.cx, sizeAvailable.cx);
    }
    if (m_nStretchRow >= 0)
    {
        size.cy = std::max(size.cy, sizeAvailable.cy);
    }
    return size;
}

// Mirrored, the walk goes from the last column to the first, but results stay indexed by column
// number. With widths 40, 60 and 30, spacing 4, left 5, extra 52 and stretch column 1, the starts
// are 5, 49 and 165; mirrored, they are 155, 39 and 5.
std::vector<int> CUIGridLayout::ColumnPositions(const Tracks& tracks, int nLeft, int nExtra, bool bMirrored) const
{
    std::vector<int> positions(static_cast<size_t>(m_nColumns), 0);
    int x = nLeft;
    bool bAfterStretch = false;
    for (int n = 0; n < m_nColumns; ++n)
    {
        const int nColumn = bMirrored ? m_nColumns - 1 - n : n;
        positions[nColumn] = x + (bAfterStretch ? nExtra : 0);
        x += tracks.widths[nColumn] + m_nSpacing;
        bAfterStretch = bAfterStretch || nColumn == m_nStretchColumn;
    }
    return positions;
}

std::vector<int> CUIGridLayout::RowPositions(const Tracks& tracks, int nTop, int nExtra) const
{
    std::vector<int> positions(static_cast<size_t>(m_nRows), 0);
    int y = nTop;
    for (int nRow = 0; nRow < m_nRows; ++nRow)
    {
        // The test for -1 matters: without a stretch row, every row number would be greater and
        // all rows would shift.
        positions[nRow] = y + (m_nStretchRow >= 0 && nRow > m_nStretchRow ? nExtra : 0);
        y += tracks.heights[nRow] + m_nSpacing;
    }
    return positions;
}

void CUIGridLayout::Arrange(const RECT& rect)
{
    m_rect = rect;
    const Tracks tracks = MeasureTracks();
    // Negative when the rectangle is smaller than the content needs; the stretch cell then shrinks
    // by that amount. Without a stretch column the value has no effect.
    const int nExtraX = (rect.right - rect.left) - m_nLeftMargin - m_nRightMargin - tracks.SumWidths() -
                        std::max(0, m_nColumns - 1) * m_nSpacing;
    const int nExtraY = (rect.bottom - rect.top) - m_nTopMargin - m_nBottomMargin - tracks.SumHeights() -
                        std::max(0, m_nRows - 1) * m_nSpacing;
    const bool bMirrored = IsMirrored();
    const std::vector<int> xs = ColumnPositions(tracks, rect.left + m_nLeftMargin, nExtraX, bMirrored);
    const std::vector<int> ys = RowPositions(tracks, rect.top + m_nTopMargin, nExtraY);
    for (int nRow = 0; nRow < m_nRows; ++nRow)
    {
        for (int nColumn = 0; nColumn < m_nColumns; ++nColumn)
        {
            const int nIndex = SlotCellIndex(nColumn, nRow);
            if (nIndex < 0)
            {
                continue;
            }
            const RECT slot = {xs[nColumn], ys[nRow], xs[nColumn] + tracks.widths[nColumn],
                               ys[nRow] + tracks.heights[nRow]};
            // Passed separately from the slot, so alignment works within the natural track size.
            const SIZE extra = {nColumn == m_nStretchColumn ? nExtraX : 0, nRow == m_nStretchRow ? nExtraY : 0};
            PlaceCell(m_cells[nIndex], slot, extra, bMirrored);
        }
    }
}

void CUIGridLayout::PlaceCell(CLayoutCell& cell, const RECT& slot, SIZE extra, bool bMirrored)
{
    const int cw = slot.right - slot.left;
    const int rh = slot.bottom - slot.top;
    const SIZE t = cell.GetSize(SIZE{cw, rh});
    int nAlign = cell.m_nAlign;
    if (bMirrored && (nAlign == LayoutAlignLeft || nAlign == LayoutAlignRight))
    {
        nAlign = nAlign == LayoutAlignLeft ? LayoutAlignRight : LayoutAlignLeft;
    }
    // With 10 pixels for a cell 7 wide, 3 are spare: centring starts it 1 pixel in, or 2 when
    // mirrored.
    int x;
    if (nAlign == LayoutAlignLeft)
    {
        x = slot.left;
    }
    else if (nAlign == LayoutAlignRight)
    {
        x = slot.left + cw - t.cx;
    }
    else
    {
        // Centred; mirrored, the odd pixel goes to the other side.
        x = bMirrored ? slot.left + cw - t.cx - (cw - t.cx) / 2 : slot.left + (cw - t.cx) / 2;
    }
    int y;
    // One value serves both directions, so a cell aligned to the top is centred horizontally and
    // one aligned left is centred vertically.
    if (cell.m_nAlign == LayoutAlignTop)
    {
        y = slot.top;
    }
    else if (cell.m_nAlign == LayoutAlignBottom)
    {
        y = slot.top + rh - t.cy;
    }
    else
    {
        y = slot.top + (rh - t.cy) / 2;
    }
    cell.SetRect(RECT{x, y, x + t.cx + extra.cx, y + t.cy + extra.cy});
}
