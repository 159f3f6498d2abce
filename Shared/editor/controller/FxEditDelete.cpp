/*
 * Removes the current selection, either running text or a rectangle of table cells, as one undo
 * step. DeleteSelection fills a DeletionRange, and the helpers then pass it along: tables inside
 * it are dropped, the paragraphs to go are listed, the list is applied from the back, and the
 * table structure is trimmed last. That order matters, because the list and its offsets hold
 * indexes from before the first removal. The caret ends at the start of the deleted range, and a
 * position of the caller's can be carried through the change.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace
{
const int kSelectSoundIntervalMs = 170;

// The table cell that holds a paragraph. A failed lookup resets all fields, so a half-filled
// address cannot leak out; callers recognise text outside tables by a negative table, by IsInTable
// or by a null GetTable.
CellAddress CellOfLine(const CTableManager& tables, int nLine)
{
    CellAddress cell;
    if (!tables.FindCellOfLine(nLine, &cell.table, &cell.column, &cell.row, false))
    {
        cell = CellAddress();
    }
    return cell;
}
} // namespace

// What one DeleteSelection removes. Offsets are text indexes; s and e are
// the first and last paragraph, ms and me the offsets in them. The cell
// rectangle is set for a selection of whole cells.
struct CFxEdit::DeletionRange
{
    int s = 0;
    int ms = 0;
    int e = 0;
    // Exclusive end: the deleted text runs from ms in paragraph s up to, but not including, me in
    // paragraph e.
    int me = 0;
    bool cells = false;
    // Set when there is no selection and the caret's lone empty cell is to go with its row.
    bool emptyRow = false;
    int table = -1;
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
    // wholeRows means the rectangle spans all columns, wholeColumns that it spans all rows. Both
    // together mean the whole table. With either one set, no paragraph of the rectangle is kept,
    // not even s.
    bool wholeRows = false;
    bool wholeColumns = false;
    // The last paragraph has already lost its head and stays where it is, so it is neither listed
    // for removal nor joined to the start.
    bool endKept = false;
    // Decides whether the layout is redone from paragraph 0 or just for the caret's paragraph.
    bool tablesTouched = false;
    // Paragraphs removed before each index, for the tracked position.
    std::vector<int> removed;
};

// ---- deleting the selection ----

void CFxEdit::DeleteSelection(bool bRedraw, bool bNotify, EditPosition* pTracked, bool bDeleteEmptyRow)
{
    if (m_bReadOnly)
    {
        return;
    }
    bool bOpen = false;
    try
    {
        // Returning here leaves the caller's tracked position as it was and opens no undo step.
        DeletionRange range;
        if (!TakeDeletionRange(bDeleteEmptyRow, range))
        {
            return;
        }
        EditPosition tracked;
        if (pTracked != nullptr)
        {
            tracked = *pTracked;
            // The caret index is turned into a text index while the old paragraph still exists;
            // TrackDeletion converts it back at the end.
            tracked.position = m_layout.GetParagraph(tracked.paragraph).CaretToTextIndex(tracked.position);
        }
        // Both ends are copied now because the steps below trim or remove these paragraphs, while
        // the joined line is built from their original text and offsets.
        const CRichTextLine startCopy = m_layout.GetParagraph(range.s);
        const CRichTextLine endCopy = m_layout.GetParagraph(range.e);
        m_undo.OpenStep(GetStepLabel(L"EDITCTL_CLEAR_SELECTION"));
        bOpen = true;
        DropTablesInsideDeletion(range);
        // Looked up before any text goes: the attachments would be gone afterwards, and
        // KeepEndParagraph shifts the text that range.me refers to.
        const bool bAlarm = HasAlarmInDeletion(range);
        KeepEndParagraph(range);
        std::vector<std::pair<int, bool>> list;
        ListDeletions(range, list);
        ApplyDeletions(range, list);
        if (!range.wholeRows && !range.wholeColumns)
        {
            // The start paragraph keeps its text before ms and takes on what followed me. With
            // s=2, ms=3 in "abcdef" and e=4, me=2 in "uvwxyz", paragraphs 3 and 4 are already gone
            // and paragraph 2 becomes "abcwxyz". For cells ms is 0, so the first cell is just
            // emptied. Index s is still valid because the removals so far all lay behind it.
            CRichTextLine joined(startCopy);
            joined.DeleteText(range.ms, joined.GetLength() - range.ms);
            if (!range.cells && !range.endKept)
            {
                CRichTextLine tail(endCopy);
                tail.DeleteText(0, range.me);
                joined.Join(CRichTextLine(joined), tail);
            }
            m_undo.AddChange(range.s, m_layout.GetParagraph(range.s), joined);
            ReplaceParagraphLine(range.s, joined);
        }
        FinishDeletion(range);
        // Whole rows at the end of the text can take paragraph s itself away. If s was 5 and five
        // paragraphs are left, the caret goes to paragraph 4.
        const int nCaretParagraph = std::min(range.s, m_layout.GetParagraphCount() - 1);
        CEditorParagraph& caretParagraph = m_layout.GetParagraph(nCaretParagraph);
        caretParagraph.ResetLayout();
        m_caret = EditPosition(nCaretParagraph, std::min(range.ms, caretParagraph.GetLength()));
        m_anchor = m_caret;
        if (bAlarm)
        {
            // Must come before CloseStep so that the mark belongs to this step; the notification
            // itself waits until layout and caret are settled.
            m_undo.MarkStructureChanged();
        }
        m_undo.CloseStep();
        bOpen = false;

        if (range.tablesTouched)
        {
            m_layout.InvalidateCaches();
            Relayout(0, -1, true, false);
        }
        else
        {
            Relayout(nCaretParagraph, nCaretParagraph, true, false);
        }
        if (pTracked != nullptr)
        {
            // Runs after Relayout because the way back from text index to caret index needs the
            // new layout. The caller's value is written last, so an exception leaves it unchanged.
            TrackDeletion(range, tracked);
            *pTracked = tracked;
        }
        if (bRedraw)
        {
            RepaintNow();
            UpdateCaret(false, false);
            StartCaretFlash();
        }
        if (bNotify)
        {
            NotifyModified(bRedraw, false);
            PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
        }
        if (bAlarm)
        {
            NotifyStructureChanged();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::DeleteSelection");
        if (bOpen)
        {
            // What was removed so far stays undoable.
            m_undo.CloseStep();
            m_layout.InvalidateCaches();
            RestoreTextSelection(GetTextSelection());
            Relayout(0, -1, true, false);
        }
    }
}

bool CFxEdit::TakeDeletionRange(bool bDeleteEmptyRow, DeletionRange& range)
{
    EditPosition start;
    EditPosition end;
    GetSelectionRange(&start, &end, &range.cells, false);
    if (start == end)
    {
        // Without a selection there is work only if the caller asked for empty rows and the caret
        // stands in such a cell. That cell then goes through the same path as a selected
        // rectangle, and as its table has one column it counts as a whole row.
        if (!bDeleteEmptyRow || !IsEmptyRowCell(m_caret.paragraph))
        {
            return false;
        }
        range.emptyRow = true;
        range.cells = true;
        range.s = range.e = m_caret.paragraph;
        FindSelectedCells(range);
        return true;
    }
    range.s = start.paragraph;
    range.ms = m_layout.GetParagraph(start.paragraph).CaretToTextIndex(start.position);
    range.e = end.paragraph;
    range.me = m_layout.GetParagraph(end.paragraph).CaretToTextIndex(end.position);
    if (range.cells)
    {
        FindSelectedCells(range);
    }
    // Two different caret positions can map to the same text index, in which case there is nothing
    // to delete. If FindSelectedCells cleared the cells flag, the text offsets set above still
    // stand and the selection is treated as running text.
    return range.cells || range.s != range.e || range.ms != range.me;
}

// The rectangle of the anchor's and caret's cells (grown over merges); s
// and e become the first and last paragraph of its cells.
void CFxEdit::FindSelectedCells(DeletionRange& range)
{
    const CTableManager& tables = m_layout.GetTables();
    const CellAddress first = CellOfLine(tables, m_anchor.paragraph);
    const CellAddress last = CellOfLine(tables, m_caret.paragraph);
    const CTableStructure* pTable = tables.GetTable(first.table);
    if (pTable == nullptr || !m_layout.ExpandCellRange(first, last, &range.firstColumn, &range.firstRow,
                                                       &range.lastColumn, &range.lastRow))
    {
        range.cells = false;
        return;
    }
    range.table = first.table;
    int nFirstLine = -1;
    int nLastLine = -1;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
    {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c)
        {
            int nLine = 0;
            int nCount = 0;
            pTable->GetCellLines(c, r, &nLine, &nCount);
            // Cells that report no paragraphs are passed over. A cell starting at paragraph 7 with
            // 3 paragraphs ends at 9, hence the minus one below.
            if (nCount > 0)
            {
                nFirstLine = nFirstLine < 0 ? nLine : std::min(nFirstLine, nLine);
                nLastLine = std::max(nLastLine, nLine + nCount - 1);
            }
        }
    }
    if (nFirstLine < 0)
    {
        range.cells = false;
        return;
    }
    range.s = nFirstLine;
    range.ms = 0;
    range.e = nLastLine;
    range.me = m_layout.GetParagraph(nLastLine).GetLength();
    range.wholeRows = range.firstColumn == 0 && range.lastColumn == pTable->GetColumnCount() - 1;
    range.wholeColumns = range.firstRow == 0 && range.lastRow == pTable->GetRowCount() - 1;
}

// An empty paragraph alone in its cell, in a table of one column.
bool CFxEdit::IsEmptyRowCell(int nParagraph) const
{
    const CTableManager& tables = m_layout.GetTables();
    const CellAddress cell = CellOfLine(tables, nParagraph);
    const CTableStructure* pTable = tables.GetTable(cell.table);
    return pTable != nullptr && pTable->GetColumnCount() == 1 &&
           pTable->GetCellLineCount(cell.column, cell.row) == 1 && m_layout.GetParagraph(nParagraph).GetLength() == 0;
}

// Tables wholly inside a selection over several paragraphs are dropped:
// their paragraphs are deleted as ordinary ones.
void CFxEdit::DropTablesInsideDeletion(DeletionRange& range)
{
    CTableManager& tables = m_layout.GetTables();
    range.tablesTouched = range.emptyRow;
    if (range.s == range.e)
    {
        return;
    }
    // A paragraph that is only partly selected does not count as inside. With s=2, ms=3, e=8 and
    // text left after me, the tables looked for lie within 3 to 7. Two neighbouring paragraphs,
    // both partly selected, give an empty span and no call.
    const int nFirst = range.s + (range.ms > 0 ? 1 : 0);
    const int nLast = range.e - (range.me < m_layout.GetParagraph(range.e).GetLength() ? 1 : 0);
    const bool bRemoved = nFirst <= nLast && tables.RemoveTablesInRange(nFirst, nLast);
    range.tablesTouched = bRemoved || tables.HasTableInRange(range.s, range.e);
    // If the table of the selected cells was itself dropped, the rectangle has lost its meaning
    // and the deletion goes on as one of running text.
    if (bRemoved && range.cells && CellOfLine(tables, range.s).table < 0)
    {
        range.cells = range.wholeRows = range.wholeColumns = false;
        range.table = -1;
    }
}

bool CFxEdit::HasAlarmInDeletion(const DeletionRange& range)
{
    for (int j = range.s; j <= range.e; ++j)
    {
        if (range.cells && !IsInCellRect(range, j, nullptr))
        {
            continue;
        }
        const int nFrom = (j == range.s) ? range.ms : 0;
        // The end passed on is inclusive, so me is reduced by one; -1 leaves it open to the end of
        // the paragraph.
        const int nTo = (j == range.e) ? range.me - 1 : -1;
        if ((nTo < 0 || nTo >= nFrom) &&
            m_layout.GetParagraph(j).HasAttachmentOfType(AttachmentTypeAlarm, nFrom, nTo, nullptr))
        {
            return true;
        }
    }
    return false;
}

// An ordinary selection ending inside another cell loses only the head of
// its last paragraph, which stays in that cell unjoined.
void CFxEdit::KeepEndParagraph(DeletionRange& range)
{
    if (range.cells || range.s == range.e)
    {
        return;
    }
    const CTableManager& tables = m_layout.GetTables();
    const CellAddress endCell = CellOfLine(tables, range.e);
    const int nLength = m_layout.GetParagraph(range.e).GetLength();
    // The end paragraph is kept only if some of its text survives. If it is selected to its end,
    // ListDeletions handles it like the others. Within one cell, or outside tables, the ends are
    // joined as usual.
    if (!endCell.IsInTable() || endCell == CellOfLine(tables, range.s) || range.me >= nLength)
    {
        return;
    }
    range.endKept = true;
    if (range.me > 0)
    {
        const CRichTextLine before = m_layout.GetParagraph(range.e);
        CRichTextLine after(before);
        after.DeleteText(0, range.me);
        m_undo.AddChange(range.e, before, after);
        ReplaceParagraphLine(range.e, after);
    }
}

// (paragraph, remove) for every paragraph after the start that goes or is
// emptied; the start paragraph itself is finished by the caller.
void CFxEdit::ListDeletions(const DeletionRange& range, std::vector<std::pair<int, bool>>& list)
{
    const CTableManager& tables = m_layout.GetTables();
    const int nLast = range.endKept ? range.e - 1 : range.e;
    const bool bWhole = range.wholeRows || range.wholeColumns;
    const CellAddress startCell = CellOfLine(tables, range.s);
    // When both ends lie in the same cell, the start paragraph survives and keeps that cell
    // filled, so the others can all be removed without counting.
    const bool bOneCell = startCell.IsInTable() && startCell == CellOfLine(tables, range.e);
    // Paragraphs left per cell while the list is built. The first count comes from the live table,
    // so the list must be complete before anything is removed.
    std::map<std::tuple<int, int, int>, int> remaining;
    for (int j = range.s; j <= nLast; ++j)
    {
        if (range.cells)
        {
            int nCellLines = 0;
            if (!IsInCellRect(range, j, &nCellLines))
            {
                continue;
            }
            const CellAddress cell = CellOfLine(tables, j);
            int nFirstOfCell = j;
            int nCount = 0;
            tables.GetTable(cell.table)->GetCellLines(cell.column, cell.row, &nFirstOfCell, &nCount);
            // Each cell keeps its first paragraph (emptied) unless whole
            // rows or columns go.
            if (bWhole || j != nFirstOfCell)
            {
                list.emplace_back(j, true);
            }
            else if (j != range.s)
            {
                list.emplace_back(j, false);
            }
            continue;
        }
        if (j == range.s)
        {
            continue;
        }
        const CellAddress cell = CellOfLine(tables, j);
        if (!cell.IsInTable() || bOneCell)
        {
            list.emplace_back(j, true);
            continue;
        }
        const auto key = std::make_tuple(cell.table, cell.column, cell.row);
        auto it = remaining.find(key);
        if (it == remaining.end())
        {
            it = remaining.emplace(key, tables.GetTable(cell.table)->GetCellLineCount(cell.column, cell.row)).first;
        }
        // The last paragraph of a cell is emptied instead of removed. A cell of three selected
        // paragraphs counts 3, 2, 1: the first two are removed and the third is emptied.
        const bool bRemove = it->second >= 2;
        it->second -= bRemove ? 1 : 0;
        list.emplace_back(j, bRemove);
    }
}

void CFxEdit::ApplyDeletions(DeletionRange& range, const std::vector<std::pair<int, bool>>& list)
{
    CTableManager& tables = m_layout.GetTables();
    const bool bWhole = range.wholeRows || range.wholeColumns;
    // Going backwards keeps the smaller indexes in the list valid. Removing 3 first would make the
    // old 4 the new 3.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        const int j = it->first;
        if (it->second)
        {
            tables.OnLineRemoved(j, bWhole ? range.table : -1);
            // The undo record gets only an index, so it has to be made while paragraph j is still
            // there.
            m_undo.AddRemoval(j);
            RemoveParagraphLine(j);
            continue;
        }
        const CRichTextLine before = m_layout.GetParagraph(j);
        CRichTextLine emptied(before);
        emptied.SetText(CString(), true);
        m_undo.AddChange(j, before, emptied);
        ReplaceParagraphLine(j, emptied);
    }
    // Kept in the numbering from before the deletion, which is also the numbering of the tracked
    // position.
    range.removed.clear();
    for (const auto& entry : list)
    {
        if (entry.second)
        {
            range.removed.push_back(entry.first);
        }
    }
}

// Whole rows, columns or the table leave the table structure; the text
// never ends up without a paragraph.
void CFxEdit::FinishDeletion(DeletionRange& range)
{
    CTableManager& tables = m_layout.GetTables();
    CTableStructure* pTable = tables.GetTable(range.table);
    if (pTable != nullptr && range.wholeRows && range.wholeColumns)
    {
        tables.RemoveTable(range.table);
    }
    else if (pTable != nullptr && range.wholeColumns)
    {
        // From the last to the first, so that the numbers of the columns still to be deleted do
        // not shift; rows are treated the same way below.
        for (int c = range.lastColumn; c >= range.firstColumn; --c)
        {
            pTable->DeleteColumn(c);
        }
    }
    else if (pTable != nullptr && range.wholeRows)
    {
        for (int r = range.lastRow; r >= range.firstRow; --r)
        {
            pTable->DeleteRows(r, 1);
        }
    }
    // Happens when a table that made up the whole text was deleted. The new empty paragraph is
    // recorded too, so that undo takes it out again.
    if (m_layout.GetParagraphCount() == 0)
    {
        const CRichTextLine empty;
        InsertParagraphLine(0, empty);
        tables.OnLinesInserted(0, 1, -1);
        m_undo.AddInsertion(0, empty);
    }
}

// tracked holds a text index; it comes back as a caret index of the text
// as it is now laid out.
void CFxEdit::TrackDeletion(const DeletionRange& range, EditPosition& tracked) const
{
    const int p = tracked.paragraph;
    const int nRemovedBefore =
        static_cast<int>(std::count_if(range.removed.begin(), range.removed.end(), [p](int j) { return j < p; }));
    const bool bRemoved = std::find(range.removed.begin(), range.removed.end(), p) != range.removed.end();
    const bool bWhole = range.wholeRows || range.wholeColumns;
    const bool bAfterStart = p > range.s || (p == range.s && tracked.position >= range.ms);
    const bool bBeforeEnd = p < range.e || (p == range.e && tracked.position < range.me);
    // Text behind the end moved into the start paragraph. With ms=3 and me=2, index 5 of the last
    // paragraph becomes 3+5-2=6 of paragraph s. This also covers a deletion within one paragraph.
    if (!range.cells && !bWhole && p == range.e && !range.endKept && tracked.position >= range.me)
    {
        tracked = EditPosition(range.s, range.ms + tracked.position - range.me);
    }
    else if (!range.cells && !bWhole && p == range.e && range.endKept)
    {
        // The end paragraph stayed on its own, so its index drops by the paragraphs removed before
        // it and its offset by the head it lost.
        tracked = EditPosition(p - nRemovedBefore, std::max(0, tracked.position - range.me));
    }
    else if (bRemoved || (!range.cells && !bWhole && bAfterStart && bBeforeEnd))
    {
        // The place itself is gone. The caret is already a valid position after layout, so the
        // conversion below is skipped.
        tracked = m_caret;
        return;
    }
    else
    {
        // With paragraphs 3 and 4 removed, a position in paragraph 6 moves to 4. In a cell that
        // was emptied, the clamp below brings the offset to 0.
        tracked.paragraph = p - nRemovedBefore;
    }
    const int nLast = m_layout.GetParagraphCount() - 1;
    tracked.paragraph = std::max(0, std::min(tracked.paragraph, nLast));
    const CEditorParagraph& paragraph = m_layout.GetParagraph(tracked.paragraph);
    tracked.position = paragraph.TextIndexToCaret(std::max(0, std::min(tracked.position, paragraph.GetLength())));
}

// The count is optional and is written only when the answer is true.
bool CFxEdit::IsInCellRect(const DeletionRange& range, int nParagraph, int* pCellLineCount) const
{
    const CTableManager& tables = m_layout.GetTables();
    const CellAddress cell = CellOfLine(tables, nParagraph);
    const CTableStructure* pTable = tables.GetTable(cell.table);
    if (pTable == nullptr || cell.table != range.table || cell.column < range.firstColumn ||
        cell.column > range.lastColumn || cell.row < range.firstRow || cell.row > range.lastRow)
    {
        return false;
    }
    if (pCellLineCount != nullptr)
    {
        *pCellLineCount = pTable->GetCellLineCount(cell.column, cell.row);
    }
    return true;
}

// Works from the live anchor and caret, so it serves callers without a deletion under way. When
// the two do not span cells of one table it answers true, which means no paragraph is filtered
// out.
bool CFxEdit::IsParagraphInSelectedCells(int nParagraph, int* pCellLineCount)
{
    const CTableManager& tables = m_layout.GetTables();
    const CellAddress first = CellOfLine(tables, m_anchor.paragraph);
    const CellAddress last = CellOfLine(tables, m_caret.paragraph);
    DeletionRange range;
    if (!first.IsInTable() || first.table != last.table ||
        !m_layout.ExpandCellRange(first, last, &range.firstColumn, &range.firstRow, &range.lastColumn,
                                  &range.lastRow))
    {
        return true;
    }
    range.table = first.table;
    return IsInCellRect(range, nParagraph, pCellLineCount);
}
