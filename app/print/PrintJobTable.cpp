/*
 * Prints one table piece by piece, resuming from CPrintPosition: nTableRow is the row to restart
 * at, and cells holds the progress of the current cell in each table column. PrintTable has
 * ComputeRowHeights measure the text still to print, then draws frames and text row by row,
 * returning false with the state saved when the column is full. On entry nTableRow must be a valid
 * row, not -1, and cells must hold nothing from another table, since a state is matched by its top
 * row alone. Measuring and drawing wrap text to the same inner width, so their line heights agree.
 */
#include "PrintJob.h"

#include "Shared/document/TableStructure.h"
#include "Shared/editor/layout/EditorLayout.h"

#include <algorithm>

namespace
{
const COLORREF kDefaultColor = 0xFEFFFF;
const COLORREF kFrameColor = RGB(0xA0, 0xA0, 0xA0);

bool IsNoColor(COLORREF cr)
{
    return cr == 0xFEFFFF || cr == 0xFFFEFF;
}

void FillSolid(HDC hDC, const RECT& rect, COLORREF cr)
{
    const COLORREF crOld = SetBkColor(hDC, cr);
    ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(hDC, crOld);
}

// A fresh state for the cell whose top row is nRow: its text from the start.
PrintTableCellState StartOfCell(const CTableStructure& table, int nCol, int nRow)
{
    PrintTableCellState state;
    int nCount = 0;
    state.nCellRow = nRow;
    table.GetCellLines(nCol, nRow, &state.nParagraph, &nCount);
    return state;
}

bool IsMergedLeft(const CTableStructure& table, int nCol, int nRow)
{
    bool bMergedLeft = false;
    table.GetMergeFlags(nCol, nRow, &bMergedLeft, nullptr, nullptr, nullptr);
    return bMergedLeft;
}

// One past the cell's last paragraph. With no paragraphs this equals the first one, so the loops
// over the text do not run and the cell counts as finished.
int CellEnd(const CTableStructure& table, int nCol, int nRow)
{
    int nFirst = 0;
    int nCount = 0;
    table.GetCellLines(nCol, nRow, &nFirst, &nCount);
    return nFirst + nCount;
}
} // namespace

// A table piece is the part printed into one column. Rows that fit a column
// move to the next one whole; a taller row splits inside its cells, each
// cell resuming at its own line in the next piece. A cell merged over rows
// is printed through its top row, its frame over all of them.
bool CPrintJob::PrintTable(CEditorLayout& layout, int nTable, CPrintPosition& pos, const RECT& column)
{
    const CTableStructure& table = *layout.GetTables().GetTable(nTable);
    const int nInsetX = MmX(0.5);
    const int nInsetY = MmY(0.5);
    // Keeps the states of a table being continued and adds default ones for a new table.
    pos.cells.resize(static_cast<size_t>(table.GetColumnCount()));
    std::vector<int> heights;
    ComputeRowHeights(layout, table, pos, column, heights);
    const int nFirstRow = pos.nTableRow;
    const int nColumnHeight = column.bottom - column.top;
    int nRowTop = pos.y;
    // nRowTop follows the computed heights, while nLowest is the lowest frame edge actually drawn
    // and becomes pos.y when the piece ends early.
    int nLowest = pos.y;
    for (int nRow = nFirstRow; nRow < table.GetRowCount(); ++nRow)
    {
        const int nHeight = heights[static_cast<size_t>(nRow)];
        // A row moves on if the column is used up, or if it overflows here but would fit a whole
        // column. In a column from 0 to 1000 with the row at 700, a height of 400 moves, while
        // 1200 starts here and splits. A row at the column's top is never moved, so each piece
        // makes progress.
        if (nRowTop != column.top && (nRowTop >= column.bottom ||
                                      (nRowTop + nHeight > column.bottom && nHeight <= nColumnHeight)))
        {
            pos.nTableRow = nRow;
            pos.y = nLowest;
            return false;
        }
        bool bSplit = false;
        for (int nCol = 0; nCol < table.GetColumnCount(); ++nCol)
        {
            int nTopRow = nRow;
            int nLastRow = nRow;
            table.GetMergeExtent(nCol, nRow, nullptr, &nTopRow, nullptr, &nLastRow);
            // The leftmost cell prints for those merged into it. A cell merged from above is
            // skipped too, except in the piece's first row, where it has to continue from the
            // previous column.
            if (IsMergedLeft(table, nCol, nRow) || (nTopRow != nRow && nRow != nFirstRow))
            {
                continue;
            }
            RECT frame = {0, nRowTop, 0, nRowTop};
            GetCellSpan(table, nCol, nTopRow, column, &frame.left, &frame.right);
            // Only rows from this one down are added; those above it in the merge are already on
            // paper in an earlier piece.
            for (int r = nRow; r <= nLastRow && r < table.GetRowCount(); ++r)
            {
                frame.bottom += heights[static_cast<size_t>(r)];
            }
            frame.bottom = std::min(frame.bottom, column.bottom);
            // No width is left after clamping to the column, so the cell is passed over and cannot
            // hold the row back.
            if (frame.right <= frame.left)
            {
                continue;
            }
            DrawCellFrame(table, nCol, nTopRow, frame);
            nLowest = std::max<int>(nLowest, frame.bottom);
            PrintTableCellState& state = pos.cells[static_cast<size_t>(nCol)];
            // The stored state belongs to a cell further up in this table column, so this one
            // starts afresh.
            if (state.nCellRow != nTopRow)
            {
                state = StartOfCell(table, nCol, nTopRow);
            }
            if (!state.bFinished)
            {
                // Text may run to the column's end rather than the frame's, and the inner width is
                // kept to at least one pixel.
                const RECT inner = {frame.left + nInsetX, nRowTop + nInsetY,
                                    std::max<LONG>(frame.left + nInsetX + 1, frame.right - nInsetX), column.bottom};
                state.bFinished = PrintCellText(layout, table, nCol, state, inner, nRowTop == column.top);
                // The remaining cells of the row are still printed after one has split, so all of
                // them use this piece. The row is then repeated in the next piece, where finished
                // cells draw only their frame.
                bSplit = bSplit || !state.bFinished;
            }
        }
        if (bSplit)
        {
            pos.nTableRow = nRow;
            pos.y = nLowest;
            return false;
        }
        nRowTop += nHeight;
    }
    pos.y = std::max(nLowest, nRowTop);
    return true;
}

// Heights of the rows from the piece's first row, from what is left to
// print. A merged cell's text counts on its last row, less the rows above.
void CPrintJob::ComputeRowHeights(CEditorLayout& layout, const CTableStructure& table, const CPrintPosition& pos,
                                  const RECT& column, std::vector<int>& heights)
{
    const int nInsetX = MmX(0.5);
    const int nInsetY = MmY(0.5);
    heights.assign(static_cast<size_t>(table.GetRowCount()), 0);
    for (int nRow = pos.nTableRow; nRow < table.GetRowCount(); ++nRow)
    {
        // Even a row without text is one text line high.
        int nHeight = m_nTextHeight;
        for (int nCol = 0; nCol < table.GetColumnCount(); ++nCol)
        {
            int nTopRow = nRow;
            int nLastRow = nRow;
            table.GetMergeExtent(nCol, nRow, nullptr, &nTopRow, nullptr, &nLastRow);
            // A cell merged over rows is measured only at its last row, once the heights above it
            // are known.
            if (IsMergedLeft(table, nCol, nRow) || nLastRow != nRow)
            {
                continue;
            }
            RECT inner = {0, column.top, 0, column.bottom};
            GetCellSpan(table, nCol, nTopRow, column, &inner.left, &inner.right);
            inner.left += nInsetX;
            inner.right = std::max<LONG>(inner.left + 1, inner.right - nInsetX);
            int nContent = RemainingCellHeight(layout, table, nCol, nTopRow, pos.cells[static_cast<size_t>(nCol)],
                                               inner);
            // A cell with nothing left to print adds no padding either.
            nContent += nContent > 0 ? 2 * nInsetY : 0;
            // With 500 left to print and rows of 150 and 150 above, the last row needs 200. Rows
            // before the piece are not subtracted, because the remaining text no longer covers
            // them.
            for (int r = std::max(nTopRow, pos.nTableRow); r < nRow; ++r)
            {
                nContent -= heights[static_cast<size_t>(r)];
            }
            nHeight = std::max(nHeight, nContent);
        }
        heights[static_cast<size_t>(nRow)] = nHeight;
    }
}

// The cell's left and right edges in the column; a table wider than the
// column shrinks to it.
void CPrintJob::GetCellSpan(const CTableStructure& table, int nCol, int nRow, const RECT& column, LONG* pLeft,
                            LONG* pRight)
{
    const RECT area = {column.left, 0, column.right, column.bottom - column.top};
    const int nAvailable = std::max(1L, column.right - column.left);
    const int nTableWidth = std::max(1, table.GetTableWidthPx(area));
    int x = 0;
    int w = 0;
    table.GetCellExtentX(nCol, nRow, area, &x, &w);
    if (nTableWidth > nAvailable)
    {
        // Position and width shrink by the same ratio. With the column at 100, 800 available and a
        // table of 1000, a cell at 600 with width 200 moves to 500 with width 160.
        x = column.left + MulDiv(x - column.left, nAvailable, nTableWidth);
        w = MulDiv(w, nAvailable, nTableWidth);
    }
    *pLeft = std::max<LONG>(x, column.left);
    *pRight = std::min<LONG>(x + w, column.right);
}

int CPrintJob::RemainingCellHeight(CEditorLayout& layout, const CTableStructure& table, int nCol, int nRow,
                                   const PrintTableCellState& state, const RECT& inner)
{
    // A state saved for another cell says nothing about this one, which is then measured from its
    // start.
    const PrintTableCellState from = state.nCellRow == nRow ? state : StartOfCell(table, nCol, nRow);
    if (from.bFinished)
    {
        return 0;
    }
    const int nEnd = std::min(CellEnd(table, nCol, nRow), layout.GetParagraphCount());
    int nHeight = 0;
    for (int p = from.nParagraph; p < nEnd; ++p)
    {
        // Line counts and heights depend on the wrapping width, so the paragraph is laid out for
        // this cell before they are read.
        LayoutParagraph(layout, p, inner);
        const CEditorParagraph& paragraph = layout.GetParagraph(p);
        for (int nLine = p == from.nParagraph ? from.nLine : 0; nLine < paragraph.GetLineCount(); ++nLine)
        {
            nHeight += paragraph.GetLineHeight(nLine);
        }
    }
    return nHeight;
}

// Lines go down while they fit above inner.bottom; the first line of a cell
// at the column's top is always placed so that pagination advances.
bool CPrintJob::PrintCellText(CEditorLayout& layout, const CTableStructure& table, int nCol,
                              PrintTableCellState& state, const RECT& inner, bool bAtColumnTop)
{
    const int nEnd = std::min(CellEnd(table, nCol, state.nCellRow), layout.GetParagraphCount());
    int y = inner.top;
    for (; state.nParagraph < nEnd; ++state.nParagraph, state.nLine = 0)
    {
        LayoutParagraph(layout, state.nParagraph, inner);
        const CEditorParagraph& paragraph = layout.GetParagraph(state.nParagraph);
        int nLine = std::min(state.nLine, paragraph.GetLineCount());
        int yEnd = y;
        // Collects the run of lines that fit, so that they are drawn with one call.
        while (nLine < paragraph.GetLineCount())
        {
            const int h = paragraph.GetLineHeight(nLine);
            if (yEnd + h > inner.bottom && !(bAtColumnTop && yEnd == inner.top))
            {
                break;
            }
            yEnd += h;
            ++nLine;
        }
        DrawLines(layout, state.nParagraph, state.nLine, nLine, POINT{inner.left, y}, inner.right);
        y = yEnd;
        if (nLine < paragraph.GetLineCount())
        {
            // The first line that did not fit becomes the resume line; state.nParagraph already
            // names its paragraph.
            state.nLine = nLine;
            return false;
        }
    }
    return true;
}

void CPrintJob::DrawCellFrame(const CTableStructure& table, int nCol, int nRow, const RECT& frame)
{
    const COLORREF crBack = table.GetCellBackColor(nCol, nRow);
    // White is skipped because the paper is white already. The fill goes before the borders, which
    // it would otherwise cover.
    if (!IsNoColor(crBack) && crBack != RGB(255, 255, 255))
    {
        FillSolid(m_hPageDC, frame, crBack);
    }
    COLORREF borders[4] = {kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor};
    table.GetCellBorderColors(nCol, nRow, &borders[0], &borders[1], &borders[2], &borders[3]);
    const COLORREF crTable = table.GetBorderColor();
    // Left, right, top, bottom: the order must match the borders array. The edges lie inside the
    // frame, and a split cell gets all four in each piece.
    const RECT edges[4] = {{frame.left, frame.top, frame.left + m_nLineX, frame.bottom},
                           {frame.right - m_nLineX, frame.top, frame.right, frame.bottom},
                           {frame.left, frame.top, frame.right, frame.top + m_nLineY},
                           {frame.left, frame.bottom - m_nLineY, frame.right, frame.bottom}};
    for (int i = 0; i < 4; ++i)
    {
        // 0xFEFFFF means "not set" and falls back to the table's colour, then to grey. 0xFFFEFF
        // passes both steps unchanged and leaves the edge undrawn.
        COLORREF cr = borders[i] == kDefaultColor ? crTable : borders[i];
        cr = cr == kDefaultColor ? kFrameColor : cr;
        if (!IsNoColor(cr))
        {
            FillSolid(m_hPageDC, edges[i], cr);
        }
    }
}
