/*
 * Sorts the selected paragraphs, or whole table rows when cells are selected, as one undoable
 * step. SortLines fixes the range and hands it to SortParagraphRange or SortTableRows. Both gather
 * their sort keys first, sort a list of indexes, turn that order into pairwise swaps and carry
 * these out through SwapTableParagraphs, which records each one. The row sort also rebuilds the
 * table's grid, which has to match the new paragraph order. An exception inside the step makes
 * RunRecordedStep take the recorded changes back.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/StringCompare.h"
#include "Shared/editor/controller/LineSortOrder.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <vector>

namespace
{
const int kSoundIntervalMs = 170;

// A run of rows that moves as one: vertical merges never cross its border.
struct RowGroup
{
    int nFirstRow;
    int nRowCount;
};
} // namespace

// A cell selection qualifies when its ends lie in different rows or paragraphs, a text selection
// when it spans two paragraphs or more. Read-only is tested here for text only; SortLines tests it
// for both.
bool CFxEdit::CanSort()
{
    EditPosition start;
    EditPosition end;
    bool bCells = false;
    GetSelectionRange(&start, &end, &bCells, false);
    if (bCells)
    {
        return GetTableCellOf(start.paragraph).row != GetTableCellOf(end.paragraph).row ||
               start.paragraph != end.paragraph;
    }
    return !m_bReadOnly && m_anchor.paragraph != m_caret.paragraph;
}

void CFxEdit::SortLines(bool bDescending)
{
    try
    {
        if (m_bReadOnly || !CanSort())
        {
            return;
        }
        EditPosition start;
        EditPosition end;
        bool bCells = false;
        GetSelectionRange(&start, &end, &bCells, false);
        // A selection ending at the start of a paragraph leaves it out.
        if (!bCells && end.paragraph > start.paragraph && end.position == 0)
        {
            // Selecting from paragraph 3 to position 0 of paragraph 6 thus sorts 3 to 5.
            --end.paragraph;
        }
        const int s = start.paragraph;
        const int e = end.paragraph;
        // Asked before the sort because it decides what is laid out afterwards: with a table in
        // the range the caches are dropped and Relayout is not limited to the sorted paragraphs.
        const bool bTables = m_layout.GetTables().HasTableInRange(s, e);
        const CellAddress startCell = GetTableCellOf(s);
        RunRecordedStep(L"EDITCTL_UNDO_REPLACEMENT", [&]() {
            if (bCells)
            {
                const CellAddress endCell = GetTableCellOf(e);
                SortTableRows(startCell.table, std::min(startCell.row, endCell.row),
                              std::max(startCell.row, endCell.row), std::min(startCell.column, endCell.column),
                              bDescending);
            }
            else
            {
                SortParagraphRange(s, e, startCell, bDescending);
            }
            m_anchor = EditPosition(s, 0);
            m_caret = EditPosition(e, m_layout.GetParagraph(e).GetLastCaretIndex());
        });
        if (bTables)
        {
            m_layout.InvalidateCaches();
            Relayout(0, -1, true, false);
        }
        else
        {
            Relayout(s, e, true, false);
        }
        RepaintNow();
        NotifyModified(true, false);
        UpdateCaret(false, false);
        PlayUISound(L"Select", 0, kSoundIntervalMs);
    }
    catch (...)
    {
    }
}

// Paragraphs of tables other than the start's own stay where they are.
void CFxEdit::SortParagraphRange(int nStart, int nEnd, const CellAddress& startCell, bool bDescending)
{
    const int n = nEnd - nStart + 1;
    std::vector<int> order(static_cast<size_t>(n));
    std::vector<bool> fixed(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
    {
        order[static_cast<size_t>(i)] = i;
        const CellAddress cell = GetTableCellOf(nStart + i);
        // With the start in table 2, that table's paragraphs and those outside tables may move,
        // while those of table 3 are fixed. With the start outside tables, every table paragraph
        // is fixed.
        fixed[static_cast<size_t>(i)] = cell.IsInTable() && cell.table != startCell.table;
    }
    // Each key once: a key walks the paragraph's objects.
    std::vector<CString> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        if (!fixed[static_cast<size_t>(i)])
        {
            keys[static_cast<size_t>(i)] = m_layout.GetParagraph(nStart + i).GetSortKey();
        }
    }
    CLineSortOrder::Sort(
        order, fixed,
        [&keys](int a, int b) {
            return CompareStrings(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], true);
        },
        bDescending);
    CLineSortOrder::SwapList swaps;
    if (!CLineSortOrder::CycleSwaps(order, swaps))
    {
        AfxThrowInvalidArgException();
    }
    for (const auto& swap : swaps)
    {
        SwapTableParagraphs(nStart + swap.first, nStart + swap.second);
    }
}

void CFxEdit::SortTableRows(int nTable, int nFirstRow, int nLastRow, int nColumn, bool bDescending)
{
    CTableStructure* pGrid = m_layout.GetTables().GetTable(nTable);
    if (pGrid == nullptr || nFirstRow < 0 || nLastRow >= pGrid->GetRowCount())
    {
        return;
    }
    // Row groups: each row widened over the vertical merges crossing it.
    std::vector<int> tops;
    int nTop = nFirstRow;
    int nBottom = nFirstRow;
    const int nLastColumn = pGrid->GetColumnCount() - 1;
    // r jumps past each widened group instead of counting up. Asked for rows 2 to 4 with cells
    // merged over rows 4 and 5, the groups begin at 2, 3 and 4, and nBottom becomes 5, one row
    // beyond the selection.
    for (int r = nFirstRow; r <= nLastRow;)
    {
        int fc = 0;
        int fr = 0;
        int lc = 0;
        int lr = 0;
        if (!m_layout.ExpandCellRange(CellAddress(nTable, 0, r), CellAddress(nTable, nLastColumn, r), &fc, &fr, &lc,
                                      &lr))
        {
            return;
        }
        tops.push_back(fr);
        nTop = std::min(nTop, fr);
        nBottom = std::max(nBottom, lr);
        r = lr + 1;
    }
    if (nTop == nBottom)
    {
        return;
    }
    std::vector<RowGroup> groups;
    for (size_t g = 0; g < tops.size(); ++g)
    {
        const int nNext = g + 1 < tops.size() ? tops[g + 1] : nBottom + 1;
        groups.push_back(RowGroup{tops[g], nNext - tops[g]});
    }
    const CTableStructure original(*pGrid);
    std::vector<int> order(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
    {
        order[g] = static_cast<int>(g);
    }
    std::vector<CString> keys(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
    {
        int nLine = 0;
        // The key is the first paragraph of the sort column in the group's first row; the group's
        // other rows follow it without being compared.
        original.GetCellLines(nColumn, groups[g].nFirstRow, &nLine, nullptr);
        keys[g] = m_layout.GetParagraph(nLine).GetSortKey();
    }
    CLineSortOrder::Sort(
        order, std::vector<bool>(),
        [&keys](int a, int b) {
            return CompareStrings(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], true);
        },
        bDescending);

    // The grid: the range's rows again, group by group in the new order.
    CTableStructure rebuilt(original);
    // The rows are cut from a copy and put back in sorted order, read from original; the live grid
    // stays as it was until the check below has passed.
    rebuilt.DeleteRows(nTop, nBottom - nTop + 1);
    int nAt = nTop;
    // The paragraphs: the lines of the plain cells in the new row order.
    const int nStartLine = original.GetRowFirstLine(nTop);
    std::vector<int> lines;
    for (int g : order)
    {
        const RowGroup& group = groups[static_cast<size_t>(g)];
        rebuilt.CopyRows(nAt, original, group.nFirstRow, group.nRowCount);
        nAt += group.nRowCount;
        for (int r = group.nFirstRow; r < group.nFirstRow + group.nRowCount; ++r)
        {
            for (int c = 0; c <= nLastColumn; ++c)
            {
                if (!original.IsPlainCell(c, r))
                {
                    continue;
                }
                int nFirst = 0;
                int nCount = 0;
                original.GetCellLines(c, r, &nFirst, &nCount);
                for (int k = 0; k < nCount; ++k)
                {
                    lines.push_back(nFirst + k - nStartLine);
                }
            }
        }
    }
    CLineSortOrder::SwapList swaps;
    // Both checks come before the first change to the live grid or the paragraphs. Swaps keep the
    // number of paragraphs, so a grid with another line count could not fit them.
    if (!CLineSortOrder::CycleSwaps(lines, swaps) || rebuilt.GetLineCount() != original.GetLineCount())
    {
        AfxThrowInvalidArgException();
    }
    *pGrid = rebuilt;
    for (const auto& swap : swaps)
    {
        SwapTableParagraphs(nStartLine + swap.first, nStartLine + swap.second);
    }
}
