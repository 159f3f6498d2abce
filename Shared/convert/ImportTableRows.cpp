/*
 * Gathers table rows while a reader appends their paragraphs to the document, then turns them into
 * a table. A row is first described cell by cell through the pending cell, which SetCellRight
 * completes; EndCell then assigns the paragraphs to these cells in the same order. Rows carry edge
 * positions instead of column numbers, so BuildTable makes columns from the distinct edges of all
 * rows and expresses wider cells as merges. The table only refers to line numbers of the document,
 * so nothing else may move those lines before it is built.
 */
#include "ImportTableRows.h"

#include "Shared/core/CIntArray.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <algorithm>

// A row with one cell and no paragraphs is what StartRow creates, so it counts as unused.
bool CImportTableRow::IsEmpty() const
{
    return cells.empty() || (cells.size() == 1 && cells[0].lineCount == 0);
}

CImportTableRows::CImportTableRows() : m_nCellIndex(0), m_nNextStart(0)
{
}

void CImportTableRows::Reset()
{
    m_rows.clear();
    m_nCellIndex = 0;
    m_nNextStart = 0;
}

// An unused last row is taken again instead of adding another. EndRow already opens the next row,
// and a start reported after it must not leave a blank one behind.
void CImportTableRows::StartRow()
{
    m_nCellIndex = 0;
    if (m_rows.empty() || !m_rows.back().IsEmpty())
    {
        m_rows.emplace_back();
        m_rows.back().cells.emplace_back();
    }
}

bool CImportTableRows::HasEndedCell() const
{
    for (const CImportTableRow& row : m_rows)
    {
        for (const CImportTableCell& cell : row.cells)
        {
            if (cell.lineCount > 0)
            {
                return true;
            }
        }
    }
    return false;
}

void CImportTableRows::OnRowLeft()
{
    if (m_rows.empty())
    {
        StartRow();
    }
}

// The cell still being described, which is the last of the last row. Merge flags and background go
// to it, so they must be set before SetCellRight, which puts a new pending cell behind it.
CImportTableCell* CImportTableRows::GetPendingCell()
{
    if (m_rows.empty() || m_rows.back().cells.empty())
    {
        return nullptr;
    }
    return &m_rows.back().cells.back();
}

void CImportTableRows::SetCellRight(int nRight, int nLines)
{
    CImportTableCell* pCell = GetPendingCell();
    if (pCell != nullptr)
    {
        pCell->right = nRight;
        m_rows.back().cells.emplace_back();
    }
    // Descriptions come before contents: the next ended cell is the first of the row and starts at
    // the current end of the document.
    m_nCellIndex = 0;
    m_nNextStart = nLines;
}

void CImportTableRows::MergeCellLeft()
{
    if (CImportTableCell* pCell = GetPendingCell())
    {
        pCell->mergedLeft = true;
    }
}

void CImportTableRows::MergeCellUp()
{
    if (CImportTableCell* pCell = GetPendingCell())
    {
        pCell->mergedUp = true;
    }
}

void CImportTableRows::SetCellBackground(COLORREF cr)
{
    if (CImportTableCell* pCell = GetPendingCell())
    {
        pCell->background = cr;
    }
}

void CImportTableRows::EndCell(int nLines)
{
    if (!m_rows.empty() && m_nCellIndex < static_cast<int>(m_rows.back().cells.size()))
    {
        CImportTableCell& cell = m_rows.back().cells[m_nCellIndex];
        cell.firstLine = m_nNextStart;
        cell.lineCount = nLines - m_nNextStart;
    }
    ++m_nCellIndex;
    m_nNextStart = nLines;
}

void CImportTableRows::EndRow(int nLines)
{
    // Without an ended cell there is no row to finish.
    if (m_nCellIndex > 0)
    {
        m_nCellIndex = 0;
        m_nNextStart = nLines;
        StartRow();
    }
}

void CImportTableRows::OnInTable(int nValue, CRichTextDocument& document)
{
    // The value 1 means the text is still in the table; any other value ends it and builds what
    // was gathered.
    if (nValue != 1 && HasRows())
    {
        AppendRtfRowsAsTable(document, *this);
        Reset();
    }
}

// Drops cells that were never ended and rows left empty; gathers the sorted
// distinct right edges behind the left edge. False for a cell without edge.
bool CImportTableRows::CollectEdges(std::vector<int>& edges, int& nLargest)
{
    // Needs at least one row, which BuildTable checks first. The left edge comes from the first
    // row alone.
    edges.assign(1, m_rows.front().left);
    nLargest = edges[0];
    // Rows and cells are visited backwards, so erasing one does not shift those still to come.
    for (int r = static_cast<int>(m_rows.size()) - 1; r >= 0; --r)
    {
        std::vector<CImportTableCell>& cells = m_rows[r].cells;
        for (int c = static_cast<int>(cells.size()) - 1; c >= 0; --c)
        {
            if (cells[c].lineCount <= 0)
            {
                cells.erase(cells.begin() + c);
                continue;
            }
            if (cells[c].right == 0)
            {
                return false;
            }
            edges.push_back(cells[c].right);
            nLargest = std::max(nLargest, cells[c].right);
        }
        if (cells.empty())
        {
            m_rows.erase(m_rows.begin() + r);
        }
    }
    std::sort(edges.begin(), edges.end());
    // The remaining edges bound the columns. Left edge 0 with right edges 100 and 300 in one row
    // and 200 and 300 in another gives 0, 100, 200, 300, hence three columns.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return true;
}

static bool FitsTableLimits(int nColumns, int nRows)
{
    return nColumns <= CTableStructure::kMaxColumns && nRows <= CTableStructure::kMaxRows &&
           static_cast<LONGLONG>(nColumns) * nRows <= CTableStructure::kMaxCells;
}

static int IndexOfEdge(const std::vector<int>& edges, int nEdge)
{
    auto it = std::lower_bound(edges.begin(), edges.end(), nEdge);
    // Relies on the sorted edges; -1 means that the position is not among them.
    return (it != edges.end() && *it == nEdge) ? static_cast<int>(it - edges.begin()) : -1;
}

bool CImportTableRows::FillCell(CRichTextDocument& document, CTableStructure& table, int nRow,
                                const CImportTableCell& cell, int nFirstCol, int nLastCol)
{
    const bool bMerged = cell.mergedUp || cell.mergedLeft;
    // Only the first column holds the cell's paragraphs and its own left merge; the others are
    // merged to the left with no lines. A cell of columns 1 and 2 with 3 lines gives column 1
    // three lines and column 2 none.
    for (int col = nLastCol; col >= nFirstCol; --col)
    {
        const bool bFirst = col == nFirstCol;
        table.SetMergeBits(col, nRow, cell.mergedUp, bFirst ? cell.mergedLeft : true);
        table.SetCellLineCount(col, nRow, (bFirst && !bMerged) ? cell.lineCount : 0);
        if (bFirst && !bMerged)
        {
            table.SetCellBackColor(col, nRow, cell.background);
        }
    }
    if (!bMerged)
    {
        return true;
    }
    // The paragraphs of a merged cell belong to its master; only empty ones
    // may go. Cells come from the last to the first, so the lines to drop
    // come in descending order and none of them moves another.
    for (int nLine = cell.firstLine + cell.lineCount - 1; nLine >= cell.firstLine; --nLine)
    {
        // A paragraph with text, or a line outside the document, makes the whole table fail rather
        // than lose content.
        if (nLine < 0 || nLine >= document.GetLineCount() || document.GetLine(nLine)->GetLength() > 0)
        {
            return false;
        }
        m_droppedLines.push_back(nLine);
    }
    return true;
}

// In one pass: a table may have a merged cell in every row.
void CImportTableRows::RemoveDroppedLines(CRichTextDocument& document)
{
    CIntArray lines;
    lines.SetSize(0, static_cast<INT_PTR>(m_droppedLines.size()));
    // The lines were gathered in descending order and are handed over in ascending order.
    for (auto it = m_droppedLines.rbegin(); it != m_droppedLines.rend(); ++it)
    {
        lines.Add(*it);
    }
    m_droppedLines.clear();
    document.RemoveLines(lines);
}

bool CImportTableRows::FillRow(CRichTextDocument& document, CTableStructure& table, int nRow,
                               const std::vector<int>& edges)
{
    const CImportTableRow& row = m_rows[nRow];
    const int nColumns = static_cast<int>(edges.size()) - 1;
    // Starting at the column count lets the last cell fill a row that ends early. With three
    // columns and a last cell ending at the second, the third column continues that cell.
    int nNextFirst = nColumns;
    for (int c = static_cast<int>(row.cells.size()) - 1; c >= 0; --c)
    {
        const CImportTableCell& cell = row.cells[c];
        const int nLeft = c > 0 ? row.cells[c - 1].right : row.left;
        // A left edge that matches no column edge counts as column 0. A first cell that starts at
        // an inner edge is refused below, because the columns before it would belong to no cell.
        const int nFirstCol = std::max(0, IndexOfEdge(edges, nLeft));
        // A cell takes at least one column, even when its right edge does not lie beyond its left
        // one.
        const int nLastCol = std::max(nFirstCol, IndexOfEdge(edges, cell.right) - 1);
        if (c == 0 && nFirstCol != 0)
        {
            return false;
        }
        // Columns up to the next cell's first one continue this cell.
        for (int col = nLastCol + 1; col < nNextFirst && col < nColumns; ++col)
        {
            table.SetMergeBits(col, nRow, cell.mergedUp, true);
            table.SetCellLineCount(col, nRow, 0);
        }
        if (!FillCell(document, table, nRow, cell, nFirstCol, std::min(nLastCol, nColumns - 1)))
        {
            return false;
        }
        nNextFirst = nFirstCol;
    }
    return true;
}

bool CImportTableRows::BuildTable(CRichTextDocument& document, CTableStructure& table)
{
    table.Reset();
    if (m_rows.empty())
    {
        return false;
    }
    std::vector<int> edges;
    int nLargest = 0;
    // Fewer than two distinct edges enclose no column. Rows are checked again because CollectEdges
    // may have removed them all.
    if (!CollectEdges(edges, nLargest) || m_rows.empty() || edges.size() < 2)
    {
        table.Reset();
        return false;
    }
    const int nColumns = static_cast<int>(edges.size()) - 1;
    const int nRows = static_cast<int>(m_rows.size());
    if (!FitsTableLimits(nColumns, nRows))
    {
        return false;
    }
    table.Create(nColumns, nRows, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(m_rows[0].cells[0].firstLine);
    const int nSpan = nLargest - edges[0];
    for (int c = 0; c < nColumns; ++c)
    {
        // Widths are percentages of the whole span: edges 0, 100 and 400 give 25 and 75.
        table.SetColumnWidth(c, nSpan == 0 ? 10.0 : (edges[c + 1] - edges[c]) * 100.0 / nSpan);
    }
    m_droppedLines.clear();
    bool bFilled = true;
    // Runs from the last row to the first, which keeps the dropped lines in descending order
    // across rows.
    for (int r = nRows - 1; r >= 0 && bFilled; --r)
    {
        bFilled = FillRow(document, table, r, edges);
    }
    // The line counts in the table already leave these paragraphs out, so they must go before the
    // table is checked against the document's line count.
    RemoveDroppedLines(document);
    if (!bFilled)
    {
        table.Reset();
        return false;
    }
    table.Normalize();
    table.RemoveMergedOnlyLines();
    table.Normalize();
    if (!table.IsValid(document.GetLineCount()))
    {
        table.Reset();
        return false;
    }
    return true;
}

void AppendRtfRowsAsTable(CRichTextDocument& document, CImportTableRows& rows)
{
    if (rows.HasRows())
    {
        CTableStructure table;
        if (rows.BuildTable(document, table))
        {
            table.Normalize();
            if (table.IsValid(document.GetLineCount()))
            {
                document.GetTables().AddTable(table);
            }
        }
    }
    // The rows are cleared whether or not a table was added. Without one, the text stays in the
    // document as ordinary paragraphs.
    rows.Reset();
}
