/*
 * Carries out Enter, Backspace, Delete and the indenting of paragraphs. An edit here copies the
 * paragraph first, changes it, and hands both forms to the undo step, then has the text laid out
 * again; real selections go to DeleteSelection instead. Where paragraphs are added or removed, the
 * table manager is told as well, because it maps paragraph numbers to cells. Enter and the small
 * deletions report through key.bModified, while DeleteSelection and IndentParagraphs send their
 * notifications themselves.
 */
#include "FxEditKeyPress.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/themes/UISound.h"

namespace
{
const int kSoundIntervalMs = 170;

bool IsLeadingBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}
} // namespace

// ---- Enter ----

void CFxEdit::PressEnter(KeyPress& key)
{
    if (m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber)
    {
        if (CWnd* pTarget = GetNotifyWindow())
        {
            // Posted, not sent, so the receiver acts on it after this key has been dealt with.
            pTarget->PostMessage(UWM_EDIT_ENTER, reinterpret_cast<WPARAM>(m_hWnd), 0);
        }
        return;
    }
    if (m_bReadOnly)
    {
        return;
    }
    // Noted before DeleteSelection collapses the selection, as the test for ending a list needs to
    // know how it was.
    const bool bWasEmpty = m_anchor == m_caret;
    if (!bWasEmpty)
    {
        DeleteSelection(false, false, nullptr, false);
    }
    m_anchor = m_caret;
    const int p = m_caret.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    const CRichTextLine before(paragraph);
    const int t = paragraph.CaretToTextIndex(m_caret.position);
    CRichTextLine head(before);
    CRichTextLine tail;
    // The head keeps the text before the caret and the tail receives the rest: "abcdef" split at 2
    // gives "ab" and "cdef".
    head.SplitAt(t, tail);
    const bool bBulleted = before.GetListPrefix(false, nullptr, nullptr) && !before.IsHorizontalLine();
    const bool bNumbered = before.GetNumberingPrefix(nullptr, nullptr);
    // A list ends only if there was no selection, the caret stands at the end of the item and the
    // item still reads exactly as saved. Any typed character makes the texts differ, and Enter
    // then goes on to a new item.
    if ((bBulleted || bNumbered) && bWasEmpty && tail.GetLength() == 0 && !m_strSavedParagraph.IsEmpty() &&
        before.GetText() == m_strSavedParagraph)
    {
        EndListItem(p, before, tail);
    }
    else
    {
        // An item that matches both kinds is treated as numbered, so the bullet prefix is not
        // copied as well.
        InsertNewParagraph(key, before, head, tail, bBulleted && !bNumbered, bNumbered);
    }
    // With "RichTextStampDateTimeForEachNewLine" on: InsertDateTimeStamp()
    // at the caret once the stamps exist.
    key.bModified = true;
}

// Enter on an untouched list item that Enter has just continued: the item
// goes, the line stays empty.
void CFxEdit::EndListItem(int p, const CRichTextLine& before, const CRichTextLine& emptyTail)
{
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_DELETION"));
    // The rest behind the caret is empty here, so it can replace the line, prefix included, and no
    // paragraph is added.
    m_layout.GetParagraph(p).SetLine(emptyTail);
    m_undo.AddChange(p, before, emptyTail);
    m_anchor = EditPosition(p, 0);
    m_caret = m_anchor;
    m_undo.CloseStep();
    Relayout(p, p, false, false);
}

void CFxEdit::InsertNewParagraph(KeyPress& key, const CRichTextLine& before, const CRichTextLine& head,
                                 CRichTextLine& tail, bool bContinueList, bool bNumbered)
{
    const int p = m_caret.paragraph;
    // The head ends at the split, so its length is the caret's text index.
    const int t = head.GetLength();
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_TYPING"));
    int nNew = p + 1;
    CTableManager& tables = m_layout.GetTables();
    const CellAddress cell = GetCellAddress(p, false, true);
    const CTableStructure* pTable = cell.IsInTable() ? tables.GetTable(cell.table) : nullptr;
    if (pTable != nullptr && t == 0 && p == 0 && pTable->GetFirstLine() == 0)
    {
        // Before a table that opens the note: a new empty line above it.
        CRichTextLine empty(before);
        empty.SetText(CString());
        // Inserting after line -1 means at 0, ahead of the table, whose lines all move down by
        // one. The caret follows its cell's paragraph to index 1.
        tables.OnLinesInserted(-1, 1, -1);
        m_layout.InsertParagraph(0, empty);
        m_undo.AddInsertion(0, empty);
        m_caret = EditPosition(1, 0);
        m_anchor = m_caret;
        m_undo.CloseStep();
        Relayout(0, -1, true, false);
        return;
    }
    // True at the very end of a table that also ends the note. If the table covers paragraphs 2 to
    // 7 and the note has 8, the line is announced as following 8 instead of 7. It thus falls
    // outside the last cell, and typing can go on below the table.
    const bool bAfterTable = pTable != nullptr && t == before.GetLength() &&
                             p == pTable->GetFirstLine() + pTable->GetLineCount() - 1 &&
                             p == m_layout.GetParagraphCount() - 1;
    // A line inserted after p belongs to p's cell; outside tables (and after
    // a table that ends the note) it belongs to no table.
    tables.OnLinesInserted(bAfterTable ? p + 1 : p, 1, -1);
    ResetTableColumnLayout();
    CopyTypingFormat(before, t, tail);
    m_layout.GetParagraph(p).SetLine(head);
    m_undo.AddChange(p, before, head);
    int nCaret = 0;
    if (bContinueList && !key.bShift)
    {
        // Done before the tail is inserted and recorded, so the undo step stores the new line
        // complete with its prefix.
        nCaret = ContinueList(before, t == 0, tail);
    }
    if (tail.GetLength() == 0)
    {
        tail.ClearLinks(false);
    }
    m_layout.InsertParagraph(nNew, tail);
    m_undo.AddInsertion(nNew, tail);
    m_caret = EditPosition(nNew, nCaret);
    m_anchor = m_caret;
    m_undo.CloseStep();
    Relayout(p, pTable != nullptr ? -1 : nNew, true, false);
    if (bNumbered && !key.bShift)
    {
        // Renumbers the new item from the one above (nothing without a bar).
        OnFormatCommand(m_pFormatBar, kFormatNumbering);
    }
    if (bContinueList && !key.bShift)
    {
        // The text right after the prefix was added. Enter at the end of "- milk" remembers "- ",
        // the text of an item nobody has typed into.
        key.strRemember = tail.GetText();
    }
}

// An empty new line types on in the format before the caret.
void CFxEdit::CopyTypingFormat(const CRichTextLine& before, int t, CRichTextLine& tail) const
{
    // A tail with text brings its own formats, and an empty line has none to copy. Past this test
    // the caret stood at the end of the line, so for a length of 6 the format is read at character
    // 5.
    if (tail.GetLength() != 0 || before.GetLength() == 0)
    {
        return;
    }
    const int nAt = t > 0 ? t - 1 : 0;
    const LOGFONTW* pFont = before.GetFontAt(nAt);
    COLORREF crText = 0;
    COLORREF crBack = 0;
    before.GetFormatAt(nAt, &crText, &crBack, nullptr, nullptr, nullptr, nullptr);
    if (pFont != nullptr)
    {
        tail.SetFont(0, 0, pFont);
    }
    tail.SetTextColor(0, 0, crText);
    tail.SetBackColor(0, 0, crBack);
}

// The previous line's list prefix on the new line; the caret position after it.
int CFxEdit::ContinueList(const CRichTextLine& before, bool bWholeLine, CRichTextLine& tail)
{
    int nCheckState = 0;
    if (before.GetListPrefix(true, nullptr, &nCheckState))
    {
        // A check box keeps its state only when the whole item moved down.
        const int nRemoved = tail.ApplyListPrefix(nullptr, true, 0);
        // Any prefix the tail already had is taken off first. The caret position is the sum of
        // what both calls return, so it accounts for the removal as well as the new prefix.
        return nRemoved + tail.ApplyListPrefix(&before, false, bWholeLine ? nCheckState : 0);
    }
    CString strPrefix;
    before.GetListPrefix(false, &strPrefix, nullptr);
    int nOwn = 0;
    // Blanks at the split would otherwise follow the prefix: "- one  two" split after "one" leaves
    // "  two", which becomes "- two" with the caret at 2.
    while (nOwn < tail.GetLength() && IsLeadingBlank(tail.GetText()[nOwn]))
    {
        ++nOwn;
    }
    tail.DeleteText(0, nOwn);
    tail.InsertText(0, strPrefix);
    if (!strPrefix.IsEmpty())
    {
        const CString strNone;
        // The end of the range is inclusive, so a prefix of 2 characters is covered by 0 to 1. An
        // empty prefix would give -1, hence the test.
        tail.SetLink(0, strPrefix.GetLength() - 1, &strNone);
    }
    return strPrefix.GetLength();
}

// ---- Backspace and Delete ----

void CFxEdit::PressDeleteKey(KeyPress& key)
{
    const bool bForward = key.nVirtKey == VK_DELETE;
    // Shift+Delete and Alt+Backspace are the classic Windows shortcuts for cut and undo, so they
    // leave without being marked as handled in nResult.
    if ((bForward ? key.bShift : key.bAlt) || key.bWin || m_bReadOnly)
    {
        return;
    }
    key.nResult = 1;
    if (m_anchor != m_caret)
    {
        DeleteSelection(true, true, nullptr, false);
        return;
    }
    // Nothing is left to delete in such a cell, so the key takes its table row away instead. The
    // last argument permits that without a selection.
    if (IsLoneEmptyCellOfOneColumn(m_caret.paragraph))
    {
        DeleteSelection(true, true, nullptr, true);
        return;
    }
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    const bool bInside = bForward ? m_caret.position < paragraph.GetLastCaretIndex() : m_caret.position > 0;
    if (bInside && key.bCtrl)
    {
        // Moving the caret alone turns the word into a selection from the anchor, which is then
        // deleted like any other.
        m_caret.position += paragraph.GetCaretMove(m_caret.position, bForward ? CaretMoveNextWord : CaretMovePrevWord);
        DeleteSelection(true, true, nullptr, false);
        return;
    }
    if (bInside)
    {
        DeleteOneChar(bForward);
        key.bModified = true;
        return;
    }
    // The upper one of the two paragraphs to join. In paragraph 4, Delete at the end gives 4 and
    // Backspace at the start gives 3. Backspace in paragraph 0 gives -1 and does nothing, as does
    // Delete in the last one.
    const int nFirst = bForward ? m_caret.paragraph : m_caret.paragraph - 1;
    if (nFirst >= 0 && nFirst + 1 < m_layout.GetParagraphCount() && JoinParagraphs(nFirst))
    {
        key.bModified = true;
    }
}

bool CFxEdit::IsLoneEmptyCellOfOneColumn(int nParagraph) const
{
    const CellAddress cell = GetCellAddress(nParagraph, false, true);
    const CTableStructure* pTable = cell.IsInTable() ? m_layout.GetTables().GetTable(cell.table) : nullptr;
    return pTable != nullptr && pTable->GetColumnCount() == 1 &&
           pTable->GetCellLineCount(cell.column, cell.row) == 1 && m_layout.GetParagraph(nParagraph).GetLength() == 0;
}

void CFxEdit::DeleteOneChar(bool bForward)
{
    const int p = m_caret.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    const CRichTextLine before(paragraph);
    const int t = paragraph.CaretToTextIndex(m_caret.position);
    // Delete takes the character at the caret, Backspace the one before it: for index 5 that is 5
    // or 4. Its attachment has to be looked at now, before the character is gone.
    const int nGone = bForward ? t : t - 1;
    const CRichTextAttachment* pObject = paragraph.GetAttachmentAt(nGone);
    const bool bAlarm = pObject != nullptr && pObject->GetType() == AttachmentTypeAlarm;
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_DELETION"));
    int nCaret = m_caret.position;
    paragraph.DeleteChar(&nCaret, bForward);
    // A surrogate pair goes as one character.
    if (nGone >= 0 && nGone < before.GetLength())
    {
        // With one half gone, the other sits at the caret after Delete and just before it after
        // Backspace. It is removed too only if both halves fit together, since half a pair is not
        // a valid character. A single change record covers both.
        const int nPair = bForward ? nCaret : nCaret - 1;
        const wchar_t ch = before.GetText()[nGone];
        if (nPair >= 0 && nPair < paragraph.GetLength() &&
            ((bForward && IS_HIGH_SURROGATE(ch) && IS_LOW_SURROGATE(paragraph.GetText()[nPair])) ||
             (!bForward && IS_LOW_SURROGATE(ch) && IS_HIGH_SURROGATE(paragraph.GetText()[nPair]))))
        {
            paragraph.DeleteChar(&nCaret, bForward);
        }
    }
    m_undo.AddChange(p, before, paragraph);
    if (bAlarm)
    {
        m_undo.MarkStructureChanged();
    }
    m_caret = EditPosition(p, nCaret);
    m_anchor = m_caret;
    m_undo.CloseStep();
    Relayout(p, p, false, false);
    if (bAlarm)
    {
        NotifyStructureChanged();
    }
}

// Paragraph nFirst + 1 joins nFirst; false when a cell border lies between.
bool CFxEdit::JoinParagraphs(int nFirst)
{
    // Two paragraphs outside tables have equal addresses and may join, as may two in the same
    // cell.
    if (GetCellAddress(nFirst, false, true) != GetCellAddress(nFirst + 1, false, true))
    {
        return false;
    }
    const CRichTextLine first(m_layout.GetParagraph(nFirst));
    const CRichTextLine second(m_layout.GetParagraph(nFirst + 1));
    CRichTextLine joined;
    joined.Join(first, second);
    m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_DELETION"));
    // Recorded by index alone, so it must precede the removal. The table manager hears of the
    // removal before the layout is redone.
    m_undo.AddRemoval(nFirst + 1);
    m_layout.RemoveParagraph(nFirst + 1);
    m_layout.GetTables().OnLineRemoved(nFirst + 1, -1);
    ResetTableColumnLayout();
    m_layout.GetParagraph(nFirst).SetLine(joined);
    m_undo.AddChange(nFirst, first, joined);
    // The caret goes to the seam: joining "abc" and "def" puts it at 3.
    m_caret = EditPosition(nFirst, first.GetLength());
    m_anchor = m_caret;
    m_undo.CloseStep();
    Relayout(nFirst, nFirst, true, false);
    return true;
}

// ---- indenting ----

void CFxEdit::Indent()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        IndentParagraphs(false);
    }
}

void CFxEdit::Outdent()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        IndentParagraphs(true);
    }
}

bool CFxEdit::IndentParagraphs(bool bOutdent)
{
    if (m_nMode == FxEditModeNumber || m_bReadOnly || m_layout.GetParagraphCount() == 0)
    {
        return false;
    }
    try
    {
        EditPosition start;
        EditPosition end;
        bool bCells = false;
        GetSelectionRange(&start, &end, &bCells, true);
        // A selection that ends before the first character of a paragraph shows nothing selected
        // there, so that paragraph is left out. An empty last paragraph stays in, as does any in a
        // selection of cells.
        if (!bCells && start.paragraph != end.paragraph && end.position == 0 &&
            m_layout.GetParagraph(end.paragraph).GetLength() > 0)
        {
            --end.paragraph;
        }
        bool bChanged = false;
        for (int p = start.paragraph; p <= end.paragraph; ++p)
        {
            if (bCells && !IsParagraphInSelectedCells(p, nullptr))
            {
                continue;
            }
            // The first paragraph that really changes opens the undo step, and the loop's end
            // closes it. The call stands before "|| bChanged" so that it also runs once something
            // has changed. Outdenting lines without a leading Tab leaves no empty step behind.
            bChanged = IndentParagraph(p, bOutdent, !bChanged, p == start.paragraph, p == end.paragraph) || bChanged;
        }
        if (bChanged)
        {
            m_undo.CloseStep();
        }
        Relayout(start.paragraph, end.paragraph, true, false);
        if (bChanged)
        {
            NotifyModified(true, false);
            RepaintNow();
            PlayUISound(L"Keyboard", 0, kSoundIntervalMs);
        }
        return bChanged;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::IndentParagraphs");
        return false;
    }
}

// One Tab in or out at the start of paragraph p; bOpen opens the undo step.
bool CFxEdit::IndentParagraph(int p, bool bOutdent, bool bOpen, bool bFirst, bool bLast)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    if (bOutdent && (paragraph.GetLength() == 0 || paragraph.GetText()[0] != L'\t'))
    {
        return false;
    }
    const CRichTextLine before(paragraph);
    if (bOpen)
    {
        m_undo.OpenStep(LocalText(L"EDITCTL_UNDO_TYPING"));
    }
    // Null when the position lies in another paragraph, which this Tab does not shift.
    int* pAnchor = m_anchor.paragraph == p ? &m_anchor.position : nullptr;
    int* pCaret = m_caret.paragraph == p ? &m_caret.position : nullptr;
    paragraph.CaretsToTextIndices(pAnchor, pCaret, nullptr);
    int nAt = 0;
    if (bOutdent)
    {
        paragraph.DeleteChar(&nAt, true);
    }
    else
    {
        paragraph.InsertChar(L'\t', &nAt);
    }
    const int nShift = bOutdent ? -1 : 1;
    // A position at 0 lies before the removed Tab and must not become -1. When indenting, a caret
    // at 0 moves behind the new Tab, while an anchor at 0 stays in front of it.
    if (pCaret != nullptr && (!bOutdent || *pCaret > 0))
    {
        *pCaret += nShift;
    }
    if (pAnchor != nullptr && *pAnchor > 0)
    {
        *pAnchor += nShift;
    }
    if (!bOutdent)
    {
        int nFormatAt = 0;
        // The positions have already been shifted past the Tab. An anchor at 3 is now 4, so the
        // format position is 3, the character just before it. Middle paragraphs use position 0.
        if (bFirst && pAnchor != nullptr && *pAnchor > 0)
        {
            nFormatAt = *pAnchor - 1;
        }
        else if (bLast && pCaret != nullptr && *pCaret > 0)
        {
            nFormatAt = *pCaret - 1;
        }
        ApplyPendingFormat(paragraph, p, nFormatAt, 1, true);
    }
    m_undo.AddChange(p, before, paragraph);
    return true;
}
