/*
 * Reads paragraphs out of the layout as plain text, as collected alarms, or as the selection
 * copied into a document of its own. A selection is copied line by line, clipped to the selected
 * characters, and its tables follow only when the lines are in place, since a table finds its
 * cells by line index. Selected text takes the same path with objects left out and is then
 * flattened to a string. The copying code counts on an empty fragment at the start.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/CIntArray.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/tree/AlarmInfoArray.h"

#include <algorithm>

namespace
{
const int kAlarmNumberGrowth = 32;

// Lines [nFirst, nLast] of a cell that lie in [nFrom, nTo]; 0 when none.
int CountOverlap(int nFirst, int nCount, int nFrom, int nTo)
{
    const int nStart = std::max(nFirst, nFrom);
    const int nEnd = std::min(nFirst + nCount - 1, nTo);
    return nEnd >= nStart ? nEnd - nStart + 1 : 0;
}
} // namespace

// ---- text of paragraphs ----

const CString& CFxEdit::GetParagraphsText(int /*nUnused*/, int nLast, CString& strOut) const
{
    strOut.Empty();
    const int nCount = GetParagraphCount();
    nLast = std::min(nLast, nCount - 1);
    int nLength = 0;
    for (int i = 0; i <= nLast; ++i)
    {
        // The length is summed first so that the buffer is reserved once. Only the document's last
        // paragraph goes without CR LF, so a range that stops earlier ends in a break: "ab", "c",
        // "d" with nLast 1 gives 4 + 3 = 7 characters.
        nLength += m_layout.GetParagraph(i).GetLength() + (i < nCount - 1 ? 2 : 0);
    }
    strOut.Preallocate(nLength);
    for (int i = 0; i <= nLast; ++i)
    {
        strOut += m_layout.GetParagraph(i).GetText();
        if (i < nCount - 1)
        {
            strOut += L"\r\n";
        }
    }
    return strOut;
}

void CFxEdit::CollectAlarms(CAlarmInfoArray& alarms) const
{
    for (int i = 0; i < GetParagraphCount(); ++i)
    {
        m_layout.GetParagraph(i).CollectAlarms(alarms);
    }
}

void CFxEdit::CollectAlarmNumbers(CIntArray& numbers) const
{
    numbers.SetSize(0, kAlarmNumberGrowth);
    for (int i = 0; i < GetParagraphCount(); ++i)
    {
        m_layout.GetParagraph(i).CollectAlarmNumbers(numbers);
    }
}

// ---- the selection as a fragment ----

// Characters [nFrom, nTo) of a paragraph (nTo -1: to its end).
void CFxEdit::AppendFragmentLine(CRichTextDocument& fragment, int nParagraph, int nFrom, int nTo, bool bPlain) const
{
    const CRichTextLine& source = m_layout.GetParagraph(nParagraph);
    CRichTextLine line;
    if (bPlain)
    {
        source.CopyWithoutObjects(line);
    }
    else
    {
        line = source;
    }
    const int nLength = line.GetLength();
    nTo = (nTo < 0 || nTo > nLength) ? nLength : nTo;
    nFrom = std::clamp(nFrom, 0, nTo);
    if (nTo < nLength)
    {
        // The end is cut before the start, while nTo still counts from the line's first character.
        // With 10 characters, nFrom 3 and nTo 7, three go from the end, three from the start, and
        // four stay.
        line.DeleteText(nTo, nLength - nTo);
    }
    if (nFrom > 0)
    {
        line.DeleteText(0, nFrom);
    }
    fragment.InsertLine(line);
}

void CFxEdit::CopySelectionToFragment(CRichTextDocument& fragment, int nMaxChars, bool bPlain)
{
    try
    {
        EditPosition start;
        EditPosition end;
        bool bCells = false;
        GetSelectionRange(&start, &end, &bCells, true);
        const int nStart = start.paragraph;
        const int nEnd = end.paragraph;
        const int nStartIndex = m_layout.GetParagraph(nStart).CaretToTextIndex(start.position);
        const int nEndIndex = m_layout.GetParagraph(nEnd).CaretToTextIndex(end.position);
        if (nStart == nEnd)
        {
            // Inside one paragraph no table is copied and nMaxChars is not applied.
            AppendFragmentLine(fragment, nStart, nStartIndex, nEndIndex, bPlain);
            return;
        }
        int nTable = -1;
        int nLeft = 0;
        int nTop = 0;
        int nRight = 0;
        int nBottom = 0;
        bCells = bCells && GetSelectedCellRect(&nTable, &nLeft, &nTop, &nRight, &nBottom);
        int nChars = 0;
        for (int i = nStart; i <= nEnd; ++i)
        {
            if (bCells)
            {
                // A cell selection is a rectangle, so paragraphs between its first and last line
                // can belong to columns outside it and are passed over.
                const CellAddress cell = GetCellAddress(i, false, false);
                if (cell.table != nTable || cell.column < nLeft || cell.column > nRight || cell.row < nTop ||
                    cell.row > nBottom)
                {
                    continue;
                }
            }
            AppendFragmentLine(fragment, i, i == nStart ? nStartIndex : 0, i == nEnd ? nEndIndex : -1, bPlain);
            nChars += fragment.GetLine(fragment.GetLineCount() - 1)->GetLength();
            // Checked after a whole line, so the fragment can exceed the limit: with 10, lines of
            // 6 and 7 stop at 13. Stopping here also leaves out the tables; 0 means no limit.
            if (nMaxChars > 0 && nChars >= nMaxChars)
            {
                return;
            }
        }
        if (bCells)
        {
            const CTableStructure* pTable = m_layout.GetTables().GetTable(nTable);
            if (pTable != nullptr)
            {
                CTableStructure copy;
                copy.CopyCellRange(*pTable, nLeft, nTop, nRight, nBottom, nullptr);
                // Only lines of the chosen cells were copied, so the table starts at the
                // fragment's first line.
                copy.SetFirstLine(0);
                fragment.GetTables().AddTable(copy);
            }
            return;
        }
        CopySelectedTables(fragment, nStart, nEnd);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::CopySelectionToFragment");
    }
}

// Every table that paragraphs nStart to nEnd - 1 run into becomes a table of
// the fragment: all its columns, the rows from the first copied line's row
// to the end's row (the table's last row when the end lies below it). A cell
// whose lines are not in the fragment (left of the first line, right of the
// end, or merged into a cell outside the rows) gets one empty filler line.
void CFxEdit::CopySelectedTables(CRichTextDocument& fragment, int nStart, int nEnd)
{
    const CTableManager& tables = m_layout.GetTables();
    int nFillers = 0;
    for (int i = nStart; i < nEnd;)
    {
        const int nTable = tables.GetTableOfLine(i);
        const CTableStructure* pTable = tables.GetTable(nTable);
        if (pTable == nullptr)
        {
            ++i;
            continue;
        }
        const CellAddress first = GetCellAddress(i, false, false);
        const bool bEndInTable = tables.GetTableOfLine(nEnd) == nTable;
        const int nLastRow = bEndInTable ? GetCellAddress(nEnd, false, false).row : pTable->GetRowCount() - 1;
        const int nTableEnd = std::min(nEnd, pTable->GetFirstLine() + pTable->GetLineCount() - 1);
        CTableStructure copy;
        copy.CopyCellRange(*pTable, 0, first.row, pTable->GetColumnCount() - 1, nLastRow, nullptr);
        // Each filler already inserted pushed the later lines down by one, hence nFillers.
        copy.SetFirstLine(i - nStart + nFillers);
        int nOffset = 0;
        for (int nIndex = 0; nIndex < copy.GetCellCount(); ++nIndex)
        {
            const int nCol = nIndex % copy.GetColumnCount();
            const int nRow = nIndex / copy.GetColumnCount();
            if (!copy.IsPlainCell(nCol, nRow))
            {
                continue;
            }
            int nLines = 0;
            // A cell that is plain in the copy but not in the source was merged into one outside
            // the copied rows, so nLines stays 0.
            if (pTable->IsPlainCell(nCol, first.row + nRow))
            {
                int nCellFirst = 0;
                int nCellCount = 0;
                pTable->GetCellLines(nCol, first.row + nRow, &nCellFirst, &nCellCount);
                nLines = CountOverlap(nCellFirst, nCellCount, i, nTableEnd);
            }
            if (nLines == 0)
            {
                fragment.InsertLine(CRichTextLine(), copy.GetFirstLine() + nOffset);
                ++nFillers;
                nLines = 1;
            }
            copy.SetCellLineCount(nCol, nRow, nLines);
            nOffset += nLines;
        }
        copy.RemoveMergedOnlyLines();
        if (copy.IsValid(fragment.GetLineCount()))
        {
            fragment.GetTables().AddTable(copy);
        }
        // Goes on behind the table's last copied line, so the same table is not met again.
        i = nTableEnd + 1;
    }
}

void CFxEdit::GetSelectedText(CString& strOut, int nMaxChars)
{
    CRichTextDocument fragment;
    CopySelectionToFragment(fragment, nMaxChars, true);
    DocumentToPlainText(fragment, strOut);
}
