/*
 * Finds the table cell a paragraph belongs to, measures cells and rows, and widens a range of
 * cells until no merged cell is cut by its border. Cell heights are summed from paragraph heights,
 * so a change in a paragraph's layout makes the row heights above it stale. Row heights are kept
 * per table in m_rowHeights and returned from there until the entry is dropped, and the vertical
 * walk relies on them to place and hit-test table text.
 */
#include "EditorLayout.h"

#include <algorithm>

CellAddress CEditorLayout::GetCellAddress(int nParagraph, bool bToMergeMaster, bool bUseRecorded) const
{
    try
    {
        // A laid-out paragraph already holds its cell, which saves the search through the tables.
        // That address is returned as recorded, so bToMergeMaster has an effect only on the search
        // below.
        if (bUseRecorded && nParagraph >= 0 && nParagraph < GetParagraphCount())
        {
            const CEditorParagraph& paragraph = *m_paragraphs[static_cast<size_t>(nParagraph)];
            if (paragraph.IsLaidOut())
            {
                return paragraph.GetTableCell();
            }
        }
        CellAddress cell;
        if (m_tables.FindCellOfLine(nParagraph, &cell.table, &cell.column, &cell.row, bToMergeMaster))
        {
            return cell;
        }
    }
    catch (...)
    {
    }
    return CellAddress();
}

int CEditorLayout::GetCellContentHeight(int nTable, int nColumn, int nRow) const
{
    // The insets alone are the answer for an unknown table, and also when a call below throws,
    // since nHeight is replaced only once the sum is complete.
    int nHeight = 2 * GetCellInset();
    try
    {
        const CTableStructure* pTable = m_tables.GetTable(nTable);
        if (pTable == nullptr)
        {
            return nHeight;
        }
        int nFirst = 0;
        int nCount = 0;
        pTable->GetCellLines(nColumn, nRow, &nFirst, &nCount);
        nHeight = GetCellLinesHeight(nFirst, nCount);
    }
    catch (...)
    {
    }
    return nHeight;
}

int CEditorLayout::GetCellLinesHeight(int nFirst, int nCount) const
{
    int nHeight = 2 * GetCellInset();
    const int nEnd = std::min(GetParagraphCount(), nFirst + nCount);
    // Both ends are clamped to existing paragraphs: nFirst -1 with nCount 3 sums paragraphs 0 and
    // 1. A cell without lines still gets its two insets.
    for (int p = std::max(nFirst, 0); p < nEnd; ++p)
    {
        nHeight += GetParagraphHeight(p);
    }
    return nHeight;
}

int CEditorLayout::GetRowHeights(int nTable, std::vector<int>& rows)
{
    // A cached entry is returned without any check against the tables, so whoever changes a
    // paragraph inside a table must drop that table's entry first.
    for (const RowHeights& entry : m_rowHeights)
    {
        if (entry.nTable == nTable)
        {
            rows = entry.rows;
            return entry.nTotal;
        }
    }
    rows.clear();
    int nTotal = 0;
    try
    {
        const CTableStructure* pTable = m_tables.GetTable(nTable);
        const int nRows = pTable != nullptr ? pTable->GetRowCount() : 0;
        rows.reserve(static_cast<size_t>(nRows));
        // The plain cells' lines follow each other in row-major order: a
        // running line keeps this linear in the cells.
        int nLine = pTable != nullptr ? pTable->GetFirstLine() : 0;
        for (int r = 0; r < nRows; ++r)
        {
            int nRowHeight = 0;
            for (int c = 0; c < pTable->GetColumnCount(); ++c)
            {
                bool bMergedLeft = false;
                bool bMergedUp = false;
                bool bBelowMergedUp = false;
                pTable->GetMergeFlags(c, r, &bMergedLeft, nullptr, &bMergedUp, &bBelowMergedUp);
                const bool bPlain = pTable->IsPlainCell(c, r);
                const int nCellLines = bPlain ? pTable->GetCellLineCount(c, r) : 0;
                int nCellHeight = 0;
                // A cell merged to the left adds nothing, and one whose merge continues in the row
                // below leaves its height to the merge's last row.
                if (bMergedLeft || bBelowMergedUp)
                {
                    nCellHeight = 0;
                }
                else if (bPlain)
                {
                    nCellHeight = GetCellLinesHeight(nLine, nCellLines);
                }
                else if (bMergedUp)
                {
                    // The last row of a vertical merge takes what the master's
                    // content needs beyond the rows above.
                    int nMasterColumn = c;
                    int nMasterRow = r;
                    pTable->GetMergeMaster(c, r, &nMasterColumn, &nMasterRow, false);
                    if (nMasterColumn == c)
                    {
                        nCellHeight = GetCellContentHeight(nTable, nMasterColumn, nMasterRow);
                        // The rows above are already in the vector because rows are built top
                        // down. With master content of 50 and rows above of 20 and 15, this row
                        // must give 15; a negative rest is dropped by the max below.
                        for (int k = nMasterRow; k < r; ++k)
                        {
                            nCellHeight -= rows[static_cast<size_t>(k)];
                        }
                    }
                }
                nRowHeight = std::max(nRowHeight, nCellHeight);
                // The lines are counted even where the height was taken as 0, otherwise the next
                // plain cell would be measured from the wrong paragraph.
                nLine += nCellLines;
            }
            rows.push_back(nRowHeight);
            nTotal += nRowHeight;
        }
        // Stored only after the last row, so a table whose measuring threw is measured again on
        // the next call instead of keeping a partial result.
        m_rowHeights.push_back(RowHeights{nTable, nTotal, rows});
    }
    catch (...)
    {
    }
    return nTotal;
}

bool CEditorLayout::ExpandCellRange(const CellAddress& start, const CellAddress& end, int* pFirstColumn,
                                    int* pFirstRow, int* pLastColumn, int* pLastRow) const
{
    try
    {
        if (!start.IsInTable() || start.table != end.table)
        {
            return false;
        }
        const CTableStructure* pTable = m_tables.GetTable(start.table);
        if (pTable == nullptr)
        {
            return false;
        }
        int nFirstColumn = std::min(start.column, end.column);
        int nLastColumn = std::max(start.column, end.column);
        int nFirstRow = std::min(start.row, end.row);
        int nLastRow = std::max(start.row, end.row);
        bool bGrew = true;
        // Growing can bring in cells of another merge, so the scan restarts after each change. For
        // columns 0 to 1, a merge over columns 1 to 2 moves the last column to 2, and column 2 is
        // then checked too. The loop ends when a full pass finds nothing outside. The outputs are
        // written only on success.
        while (bGrew)
        {
            bGrew = false;
            for (int r = nFirstRow; r <= nLastRow && !bGrew; ++r)
            {
                for (int c = nFirstColumn; c <= nLastColumn && !bGrew; ++c)
                {
                    int fc = c;
                    int fr = r;
                    int lc = c;
                    int lr = r;
                    pTable->GetMergeExtent(c, r, &fc, &fr, &lc, &lr);
                    if (fc < nFirstColumn || fr < nFirstRow || lc > nLastColumn || lr > nLastRow)
                    {
                        nFirstColumn = std::min(nFirstColumn, fc);
                        nFirstRow = std::min(nFirstRow, fr);
                        nLastColumn = std::max(nLastColumn, lc);
                        nLastRow = std::max(nLastRow, lr);
                        bGrew = true;
                    }
                }
            }
        }
        *pFirstColumn = nFirstColumn;
        *pFirstRow = nFirstRow;
        *pLastColumn = nLastColumn;
        *pLastRow = nLastRow;
        return true;
    }
    catch (...)
    {
        return false;
    }
}
