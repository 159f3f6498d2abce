/*
 * Edits the paragraph at a caret or text index and then resets its layout. Caret indexes are
 * converted first, because that needs the line starts of the old layout. InsertChar and DeleteChar
 * hand back a text index, which Layout turns into a caret index again.
 */
#include "EditorParagraph.h"

#include "Shared/document/RichTextAttachment.h"

void CEditorParagraph::InsertChar(wchar_t ch, int* pCaret)
{
    try
    {
        const int t = CaretToTextIndex(*pCaret);
        InsertText(t, CString(ch));
        ResetLayout();
        *pCaret = t + 1;
        // Typing inside a link extends it; typing at either end of one does not.
        CString strBefore;
        CString strAfter;
        if (t > 0)
        {
            GetFormatAt(t - 1, nullptr, nullptr, nullptr, nullptr, nullptr, &strBefore);
        }
        // The new character now sits at t, so its right neighbour is at t + 1. At the paragraph's
        // end strAfter stays empty and the new character gets no link.
        if (t + 1 < GetLength())
        {
            GetFormatAt(t + 1, nullptr, nullptr, nullptr, nullptr, nullptr, &strAfter);
        }
        if (strBefore.IsEmpty() || strBefore != strAfter)
        {
            const CString strNone;
            SetLink(t, t, &strNone);
        }
    }
    catch (...)
    {
    }
}

void CEditorParagraph::DeleteChar(int* pCaret, bool bForward)
{
    try
    {
        int t = CaretToTextIndex(*pCaret);
        if (bForward)
        {
            if (t < GetLength())
            {
                DeleteText(t, 1);
            }
        }
        else if (t > 0)
        {
            DeleteText(t - 1, 1);
            --t;
        }
        // Runs even when nothing was deleted, as the caller gets a text index either way.
        ResetLayout();
        *pCaret = t;
    }
    catch (...)
    {
    }
}

void CEditorParagraph::InsertAttachment(int nTextIndex, const CRichTextAttachment& object)
{
    try
    {
        CRichTextLine::InsertAttachment(nTextIndex, object);
    }
    catch (...)
    {
    }
    ResetLayout();
}

CRichTextLine CEditorParagraph::SplitTail(int nCaret)
{
    CRichTextLine tail;
    try
    {
        SplitAt(CaretToTextIndex(nCaret), tail);
    }
    catch (...)
    {
        // A failed split hands back an empty tail, not a half-filled one.
        tail = CRichTextLine();
    }
    ResetLayout();
    return tail;
}
