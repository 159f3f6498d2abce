/*
 * Collects the rows and cells of an HTML table while its text is added to a document, then turns
 * them into a CTableStructure over those lines. The calls follow the markup: BeginTable, BeginRow,
 * AddCell, EndCell, EndRow, EndTable. A cell stores no text, only its first line and line count,
 * taken from the document's line count when it ends. At the end BuildTable replaces spans by
 * merged filler cells, pads all rows to one width, and sets column widths, merges and colours. If
 * a limit or check fails, no table is added and the lines stay as ordinary text.
 */
#include "HtmlTableGrid.h"

#include "Shared/convert/CssValues.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{

// A filler stands for a position covered by a merge. It keeps the model's width and colours but
// has no lines, as FillCells demands of merged cells, and spans of 1, so ExpandColumn does not
// expand it again.
CImportTableCell MakeFiller(const CImportTableCell& model, bool bMergedUp, bool bMergedLeft)
{
    CImportTableCell filler = model;
    filler.firstLine = 0;
    filler.lineCount = 0;
    filler.colSpan = 1;
    filler.rowSpan = 1;
    filler.mergedUp = bMergedUp;
    filler.mergedLeft = bMergedLeft;
    return filler;
}
} // namespace

// Depth 0 means that no table is open; BeginRow and AddCell then start one themselves.
CHtmlTableGrid::CHtmlTableGrid()
    : m_nCellIndex(0), m_nNextStart(0), m_nDepth(0), m_bBorder(true), m_crBack(DefaultColor)
{
}

// Depth, border, background and width are left alone, so EndTable can still count the depth down
// after the rows are gone.
void CHtmlTableGrid::Reset()
{
    m_rows.clear();
    m_nCellIndex = 0;
    m_nNextStart = 0;
}

void CHtmlTableGrid::BeginTable(bool bBorder, COLORREF crBack, const CString& strWidth, int nLines)
{
    m_nDepth = 1;
    Reset();
    m_bBorder = bBorder;
    m_crBack = crBack;
    m_strWidth = strWidth;
    // This has to follow Reset, which sets the next start to 0.
    m_nNextStart = nLines;
}

void CHtmlTableGrid::BeginRow(COLORREF crBack, int nLines)
{
    if (m_nDepth == 0)
    {
        BeginTable(true, DefaultColor, CString(), nLines);
    }
    if (m_nDepth != 1)
    {
        return;
    }
    m_nCellIndex = 0;
    // A last row that is still empty is used again with the new background, so repeated row starts
    // leave no blank rows behind.
    if (m_rows.empty() || !m_rows.back().IsEmpty())
    {
        m_rows.emplace_back();
    }
    m_rows.back().background = crBack;
}

void CHtmlTableGrid::AddCell(int nLines, COLORREF crBack, int nColSpan, int nRowSpan, const CString& strWidth,
                             COLORREF crTop, COLORREF crBottom, COLORREF crLeft, COLORREF crRight)
{
    if (m_nDepth == 0)
    {
        BeginTable(true, DefaultColor, CString(), nLines);
        BeginRow(DefaultColor, nLines);
    }
    if (m_nDepth != 1)
    {
        return;
    }
    // A cell that comes before any row of an open table is not recorded; only the start of the
    // next content moves.
    if (m_rows.empty())
    {
        m_nCellIndex = 0;
    }
    else
    {
        CImportTableCell cell;
        cell.background = crBack == NoBorderColor ? DefaultColor : crBack;
        // A span of 0 or less counts as 1 and a huge one is cut to the table limit, which also
        // keeps the later span arithmetic small.
        cell.colSpan = std::min(std::max(nColSpan, 1), CTableStructure::kMaxColumns);
        cell.rowSpan = std::min(std::max(nRowSpan, 1), CTableStructure::kMaxRows);
        cell.width = strWidth;
        cell.borderTop = crTop;
        cell.borderBottom = crBottom;
        cell.borderLeft = crLeft;
        cell.borderRight = crRight;
        m_rows.back().cells.push_back(cell);
        m_nCellIndex = static_cast<int>(m_rows.back().cells.size()) - 1;
    }
    m_nNextStart = nLines;
}

void CHtmlTableGrid::EndCell(CRichTextDocument& document)
{
    // After a cell has ended, the index equals the number of cells, so a second end without a new
    // cell is ignored.
    if (m_nDepth != 1 || m_rows.empty() || m_nCellIndex >= static_cast<int>(m_rows.back().cells.size()))
    {
        return;
    }
    // A cell without text gets an empty line, because FillCells refuses an unmerged cell that has
    // no lines.
    if (document.GetLineCount() <= m_nNextStart)
    {
        document.InsertLine(CRichTextLine(), -1);
    }
    CImportTableCell& cell = m_rows.back().cells[m_nCellIndex];
    cell.firstLine = m_nNextStart;
    cell.lineCount = document.GetLineCount() - m_nNextStart;
    ++m_nCellIndex;
    m_nNextStart = document.GetLineCount();
}

void CHtmlTableGrid::EndRow(int nLines)
{
    // An index of 0, as BeginRow leaves it, makes this do nothing and keeps the next start.
    if (m_nDepth == 1 && m_nCellIndex > 0)
    {
        m_nCellIndex = 0;
        m_nNextStart = nLines;
    }
}

int CHtmlTableGrid::EndTable(CRichTextDocument& document, int nAvailableWidth)
{
    if (!m_rows.empty() && m_nDepth == 1)
    {
        AppendGridAsTable(document, *this, nAvailableWidth);
        Reset();
    }
    // A surplus end leaves the depth at 0 instead of making it negative.
    if (m_nDepth > 0)
    {
        --m_nDepth;
    }
    return m_nDepth;
}

// Expands the spans of the cells standing at one column index; returns how
// many rows had a cell there, -1 when the grid would outgrow the table limits
// (nCells: the grid's cell count, kept up to date).
int CHtmlTableGrid::ExpandColumn(int nCol, int& nCells)
{
    int nFound = 0;
    for (size_t r = 0; r < m_rows.size(); ++r)
    {
        std::vector<CImportTableCell>& cells = m_rows[r].cells;
        if (nCol >= static_cast<int>(cells.size()))
        {
            continue;
        }
        ++nFound;
        // A copy is needed, since the inserts below move the elements of the vector and the spans
        // are set to 1 before the fillers are made.
        const CImportTableCell cell = cells[nCol];
        const int nRowSpan = std::min(std::max(1, cell.rowSpan), CTableStructure::kMaxRows - static_cast<int>(r));
        // A row span never creates rows; it ends at the last row that was read.
        const size_t nLastBelow = std::min(m_rows.size(), r + nRowSpan);
        const int nColSpan = FitColumnSpan(r, nLastBelow, std::max(1, cell.colSpan));
        // The cell's own row gains nColSpan - 1 fillers and each row below gains nColSpan. A cell
        // of 3 columns and 2 rows adds 2 + 3 * 1 = 5.
        const LONGLONG nAdded = (nColSpan - 1) + static_cast<LONGLONG>(nColSpan) * (nLastBelow - r - 1);
        if (nColSpan < 1 || nCells + nAdded > CTableStructure::kMaxCells)
        {
            return -1;
        }
        nCells += static_cast<int>(nAdded);
        cells[nCol].colSpan = 1;
        cells[nCol].rowSpan = 1;
        cells.insert(cells.begin() + nCol + 1, nColSpan - 1, MakeFiller(cell, false, true));
        for (size_t below = r + 1; below < nLastBelow; ++below)
        {
            std::vector<CImportTableCell>& under = m_rows[below].cells;
            // The fillers push the cells of the row below to the right. A row shorter than nCol
            // gets them at its end.
            const size_t nAt = std::min(static_cast<size_t>(nCol), under.size());
            under.insert(under.begin() + nAt, nColSpan - 1, MakeFiller(cell, true, true));
            // Inserted last at the same place, this filler comes to stand first. For 3 columns the
            // row below reads: up, up and left, up and left.
            under.insert(under.begin() + nAt, MakeFiller(cell, true, false));
        }
    }
    return nFound;
}

// A span stops where its row, or a row it reaches down into (up to nLastBelow,
// exclusive), would get more columns than a table may have; below 1 when a
// row below has no room left.
int CHtmlTableGrid::FitColumnSpan(size_t r, size_t nLastBelow, int nColSpan) const
{
    const int nMax = CTableStructure::kMaxColumns;
    // The + 1 is there because the cell itself is already counted. With a limit of 10 and 8 cells
    // in the row, a span of 3 fits, while a row below with 8 cells has room for only 2.
    int nFit = std::min(nColSpan, nMax - static_cast<int>(m_rows[r].cells.size()) + 1);
    for (size_t below = r + 1; below < nLastBelow; ++below)
    {
        nFit = std::min(nFit, nMax - static_cast<int>(m_rows[below].cells.size()));
    }
    return nFit;
}

// False when the grid has, or its spans would give it, more columns, rows or
// cells than a table may hold.
bool CHtmlTableGrid::ExpandSpans()
{
    if (m_rows.size() > static_cast<size_t>(CTableStructure::kMaxRows))
    {
        return false;
    }
    LONGLONG nTotal = 0;
    for (const CImportTableRow& row : m_rows)
    {
        if (row.cells.size() > static_cast<size_t>(CTableStructure::kMaxColumns))
        {
            return false;
        }
        nTotal += static_cast<LONGLONG>(row.cells.size());
    }
    if (nTotal > CTableStructure::kMaxCells)
    {
        return false;
    }
    int nCells = static_cast<int>(nTotal);
    // Going from left to right, each column meets rows already shifted by the spans before it.
    // FitColumnSpan keeps rows within kMaxColumns, so a column without cells is reached and ends
    // the loop.
    for (int nCol = 0;; ++nCol)
    {
        const int nFound = ExpandColumn(nCol, nCells);
        if (nFound <= 0)
        {
            return nFound == 0;
        }
    }
}

bool CHtmlTableGrid::EvenOutRows(int& nColumns)
{
    // The dropped row's lines stay in the document. A table of a single cell has no rows left
    // after this, so the function returns false.
    if (m_rows.size() > 0 && m_rows.back().cells.size() == 1)
    {
        m_rows.pop_back();
    }
    nColumns = 0;
    for (const CImportTableRow& row : m_rows)
    {
        nColumns = std::max(nColumns, static_cast<int>(row.cells.size()));
    }
    // Padding fills the full rectangle, which can exceed the limit even when the cells counted so
    // far do not.
    if (static_cast<LONGLONG>(nColumns) * static_cast<LONGLONG>(m_rows.size()) > CTableStructure::kMaxCells)
    {
        return false;
    }
    for (size_t r = 0; r < m_rows.size(); ++r)
    {
        std::vector<CImportTableCell>& cells = m_rows[r].cells;
        // A later row must not be empty or end with an unmerged cell that never received lines, as
        // happens when EndCell was not called for it.
        if (r > 0 && (cells.empty() || (cells.back().lineCount == 0 && !cells.back().mergedUp &&
                                        !cells.back().mergedLeft)))
        {
            return false;
        }
        const int nMissing = nColumns - static_cast<int>(cells.size());
        if (nMissing <= 0 || cells.empty())
        {
            continue;
        }
        // The first row widens its first cell, the others their last.
        const size_t nModel = r == 0 ? 0 : cells.size() - 1;
        // With 4 columns, a first row A B becomes A, filler, filler, B, and a later row A B
        // becomes A, B, filler, filler.
        cells.insert(cells.begin() + nModel + 1, nMissing, MakeFiller(cells[nModel], false, true));
    }
    return nColumns > 0 && !m_rows.empty();
}

int CHtmlTableGrid::GetTablePercent(int nAvailableWidth) const
{
    bool bPercent = false;
    const double dWidth = ParseCssLength(m_strWidth, &bPercent);
    if (bPercent)
    {
        return (dWidth >= 1 && dWidth <= 100) ? static_cast<int>(dWidth) : 100;
    }
    if (dWidth > 0 && nAvailableWidth > 0)
    {
        // 300 pixels of 600 available give 50; 900 pixels would give 150 and are cut to 100.
        return static_cast<int>(std::min(100.0, std::max(1.0, dWidth * 100 / nAvailableWidth)));
    }
    return 100;
}

void CHtmlTableGrid::SetColumnWidths(CTableStructure& table, int nAvailableWidth, int nPercent) const
{
    const int nColumns = table.GetColumnCount();
    std::vector<double> given(nColumns, 0.0);
    std::vector<bool> percent(nColumns, false);
    for (const CImportTableRow& row : m_rows)
    {
        for (int c = 0; c < nColumns && c < static_cast<int>(row.cells.size()); ++c)
        {
            bool bPercent = false;
            const double dWidth = ParseCssLength(row.cells[c].width, &bPercent);
            // Fillers repeat the width of the cell they extend, so taking the smallest value lets
            // a narrower cell in another row decide the column.
            if (dWidth > 0 && (given[c] == 0 || dWidth < given[c]))
            {
                given[c] = dWidth;
                percent[c] = bPercent;
            }
        }
    }
    // Pixel widths become percent of the table; columns without a width
    // share what the others leave over.
    const double dTableWidth = nAvailableWidth / 100.0 * nPercent;
    const double dPerPixel = dTableWidth == 0 ? 100.0 : 100.0 / dTableWidth;
    std::vector<double> widths(nColumns, 0.0);
    int nFree = 0;
    double dGiven = 0;
    for (int c = 0; c < nColumns; ++c)
    {
        widths[c] = percent[c] ? given[c] : dPerPixel * given[c];
        nFree += given[c] == 0 ? 1 : 0;
        dGiven += widths[c];
    }
    // Columns without a width get at least 10 each. With 60 and 40 given and two free columns,
    // nothing is left over, so each gets max(0, 20) / 2 = 10.
    const double dFreeEach = nFree == 0 ? 0 : std::max(100.0 - dGiven, 10.0 * nFree) / nFree;
    double dSum = 0;
    for (int c = 0; c < nColumns; ++c)
    {
        widths[c] = given[c] == 0 ? dFreeEach : widths[c];
        dSum += widths[c];
    }
    // Every column is rescaled, so the given proportions survive normalisation.
    for (int c = 0; c < nColumns; ++c)
    {
        // In that example the sum is 120, so the columns end at 50, 33.3, 8.3 and 8.3 percent.
        table.SetColumnWidth(c, dSum > 0 ? widths[c] * 100 / dSum : 10);
    }
}

bool CHtmlTableGrid::FillCells(CTableStructure& table) const
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
    {
        const CImportTableRow& row = m_rows[r];
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c)
        {
            const CImportTableCell& cell = row.cells[c];
            const bool bMerged = cell.mergedUp || cell.mergedLeft;
            table.SetMergeBits(c, r, cell.mergedUp, cell.mergedLeft);
            if (bMerged)
            {
                // Text in a covered position would belong to no visible cell, so the whole table
                // is refused.
                if (cell.lineCount > 0)
                {
                    return false;
                }
                table.SetCellLineCount(c, r, 0);
                continue;
            }
            if (cell.lineCount < 1)
            {
                return false;
            }
            table.SetCellLineCount(c, r, cell.lineCount);
            // The cell's own background comes first, then the row's, then the table's.
            COLORREF crBack = cell.background != DefaultColor ? cell.background : row.background;
            table.SetCellBackColor(c, r, crBack != DefaultColor ? crBack : m_crBack);
            table.SetCellBorderColors(c, r, &cell.borderLeft, &cell.borderRight, &cell.borderTop, &cell.borderBottom,
                                      false);
        }
    }
    return true;
}

// Works on m_rows in place, expanding, padding and perhaps dropping a row, so a grid serves for
// one build. Each failure resets the table, and the caller never receives a half-filled one.
bool CHtmlTableGrid::BuildTable(int nAvailableWidth, int nDocumentLines, CTableStructure& table)
{
    table.Reset();
    int nColumns = 0;
    if (!ExpandSpans() || !EvenOutRows(nColumns))
    {
        table.Reset();
        return false;
    }
    const int nPercent = GetTablePercent(nAvailableWidth);
    table.Create(nColumns, static_cast<int>(m_rows.size()), nPercent, true, DefaultColor,
                 m_bBorder ? DefaultColor : NoBorderColor);
    // Only the first cell's start line is handed over; for the other cells the table receives line
    // counts alone.
    table.SetFirstLine(m_rows[0].cells[0].firstLine);
    SetColumnWidths(table, nAvailableWidth, nPercent);
    if (!FillCells(table))
    {
        table.Reset();
        return false;
    }
    table.Normalize();
    table.RemoveMergedOnlyLines();
    table.Normalize();
    if (!table.IsValid(nDocumentLines))
    {
        table.Reset();
        return false;
    }
    return true;
}

// The grid is emptied whether or not a table was built, so its rows cannot end up in the next
// table.
void AppendGridAsTable(CRichTextDocument& document, CHtmlTableGrid& grid, int nAvailableWidth)
{
    if (grid.HasRows())
    {
        CTableStructure table;
        if (grid.BuildTable(nAvailableWidth, document.GetLineCount(), table))
        {
            document.GetTables().AddTable(table);
        }
    }
    grid.Reset();
}
