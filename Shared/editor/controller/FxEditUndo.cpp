/*
 * Runs undo and redo for the editor and supplies the paragraph edits and the selection conversion
 * that a history needs to replay its steps. Undo and Redo only pass the request to m_undo; the
 * text changes through the paragraph methods, which work on m_layout. A selection is kept in text
 * offsets, because caret indexes belong to a laid-out paragraph and a replayed step discards that
 * layout. The selection therefore has to be restored after the paragraphs are back in place.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Logger.h"

#include <algorithm>

// ---- undo and redo ----

bool CFxEdit::Undo()
{
    // A read-only editor may still hold a history, so the flag is tested here as well as the
    // stack.
    if (m_bReadOnly || !m_undo.CanUndo(nullptr))
    {
        return false;
    }
    return m_undo.Undo();
}

bool CFxEdit::Redo()
{
    if (m_bReadOnly || !m_undo.CanRedo(nullptr))
    {
        return false;
    }
    return m_undo.Redo();
}

// ---- paragraph edits for the history ----

void CFxEdit::ReplaceParagraphLine(int nIndex, const CRichTextLine& line)
{
    // SetLine acts on the paragraph itself and bypasses the layout object, so the layout's caches
    // have to be dropped by hand.
    m_layout.GetParagraph(nIndex).SetLine(line);
    m_layout.InvalidateCaches();
}

void CFxEdit::InsertParagraphLine(int nIndex, const CRichTextLine& line)
{
    // The layout appends at a bad index; a replayed step must not.
    if (nIndex < 0 || nIndex > m_layout.GetParagraphCount())
    {
        AfxThrowInvalidArgException();
    }
    m_layout.InsertParagraph(nIndex, line);
}

void CFxEdit::RemoveParagraphLine(int nIndex)
{
    m_layout.RemoveParagraph(nIndex);
}

void CFxEdit::SwapParagraphLines(int nIndex, int nOtherIndex)
{
    CEditorParagraph& first = m_layout.GetParagraph(nIndex);
    CEditorParagraph& second = m_layout.GetParagraph(nOtherIndex);
    first.Swap(second);
    // Both paragraphs now hold the other's content, so whatever was laid out for their old places
    // is discarded before the caches go.
    first.ResetLayout();
    second.ResetLayout();
    m_layout.InvalidateCaches();
}

UndoSelection CFxEdit::GetTextSelection() const
{
    // A position outside the paragraphs gives offset 0 instead of an access beyond the list; the
    // paragraph number itself is stored unchanged and is only clamped on restoring.
    auto textIndex = [this](const EditPosition& pos) {
        return (pos.paragraph >= 0 && pos.paragraph < m_layout.GetParagraphCount())
                   ? m_layout.GetParagraph(pos.paragraph).CaretToTextIndex(pos.position)
                   : 0;
    };
    UndoSelection selection;
    selection.anchorParagraph = m_anchor.paragraph;
    selection.anchorIndex = textIndex(m_anchor);
    selection.caretParagraph = m_caret.paragraph;
    selection.caretIndex = textIndex(m_caret);
    return selection;
}

void CFxEdit::RestoreTextSelection(const UndoSelection& selection)
{
    // Needs at least one paragraph, since place always asks for one. Both values are clamped
    // because the text may be shorter than when the selection was saved: with 3 paragraphs, a
    // saved paragraph 7 becomes 2, and offset 12 in a paragraph of length 5 becomes 5.
    const int nLast = m_layout.GetParagraphCount() - 1;
    auto place = [this, nLast](int nParagraph, int nIndex) {
        EditPosition pos;
        pos.paragraph = std::max(0, std::min(nParagraph, nLast));
        CEditorParagraph& paragraph = m_layout.GetParagraph(pos.paragraph);
        pos.position = std::max(0, std::min(nIndex, paragraph.GetLength()));
        // Laid out again later, which turns the text offset into a caret index.
        paragraph.ResetLayout();
        return pos;
    };
    m_anchor = place(selection.anchorParagraph, selection.anchorIndex);
    m_caret = place(selection.caretParagraph, selection.caretIndex);
    m_layout.InvalidateCaches();
}
