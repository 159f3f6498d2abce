/*
 * Finds word limits and caret moves from character classes. Both methods turn the caret into a
 * text index, walk over the characters there and convert the result back, so that the extra caret
 * stop of each wrapped line is counted. The word and line moves are returned as signed steps from
 * the given caret, and an error gives no movement.
 */
#include "EditorParagraph.h"

#include <algorithm>

void CEditorParagraph::GetWordBounds(int nCaret, int* pStart, int* pEnd) const
{
    int nStart = 0;
    int nEnd = 0;
    try
    {
        const int nLength = GetLength();
        const int nText = CaretToTextIndex(nCaret);
        int nLeft = nText;
        // The end of the text counts as being on a word, so the walk left finds the last one. In
        // "ab cd" on one line, carets 3 and 5 both give 3 to 5.
        if (nText >= nLength || GetCharClass(static_cast<wchar_t>(TextAt(nText))) == CharClassWord)
        {
            while (nLeft > 0 && GetCharClass(static_cast<wchar_t>(TextAt(nLeft - 1))) == CharClassWord)
            {
                --nLeft;
            }
        }
        // Takes at least one character if there is one, so a character outside a word still gives
        // a range.
        int nRight = nLeft < nLength ? nLeft + 1 : nLeft;
        while (nRight < nLength && GetCharClass(static_cast<wchar_t>(TextAt(nRight))) == CharClassWord)
        {
            ++nRight;
        }
        nStart = TextIndexToCaret(nLeft);
        nEnd = TextIndexToCaret(nRight);
    }
    catch (...)
    {
        nStart = nEnd = 0;
    }
    if (pStart != nullptr)
    {
        *pStart = nStart;
    }
    if (pEnd != nullptr)
    {
        *pEnd = nEnd;
    }
}

int CEditorParagraph::GetCaretMove(int nCaret, int nUnit) const
{
    try
    {
        const int nLength = GetLength();
        const int nLast = GetLastCaretIndex();
        auto classAt = [this](int i) { return GetCharClass(static_cast<wchar_t>(TextAt(i))); };
        switch (nUnit)
        {
        case CaretMoveNextChar:
            return nCaret < nLast ? 1 : 0;
        case CaretMovePrevChar:
            return nCaret > 0 ? -1 : 0;
        case CaretMoveNextWord:
        {
            int i = CaretToTextIndex(nCaret);
            if (i < nLength)
            {
                // Skips the rest of the current class, then the blanks after it. In "ab cd", caret
                // 0 moves by 3 to the 'c'.
                const int nClass = classAt(i);
                while (i < nLength && classAt(i) == nClass)
                {
                    ++i;
                }
                while (i < nLength && classAt(i) == CharClassSpace)
                {
                    ++i;
                }
            }
            return std::min(TextIndexToCaret(i), nLast) - nCaret;
        }
        case CaretMovePrevWord:
        {
            if (nCaret <= 0)
            {
                return 0;
            }
            int i = CaretToTextIndex(nCaret);
            // Blanks before the caret go first, then one run of a single class. In "ab cd", caret
            // 5 moves by -2 and caret 3 by -3.
            while (i > 0 && classAt(i - 1) == CharClassSpace)
            {
                --i;
            }
            if (i > 0)
            {
                const int nClass = classAt(i - 1);
                while (i > 0 && classAt(i - 1) == nClass)
                {
                    --i;
                }
            }
            return TextIndexToCaret(i) - nCaret;
        }
        case CaretMoveLineStart:
        {
            int nOffset = 0;
            CaretToLine(nCaret, &nOffset);
            return -nOffset;
        }
        case CaretMoveLineEnd:
        {
            int nOffset = 0;
            const int nLine = CaretToLine(nCaret, &nOffset);
            // The line's length is also the offset of its last stop.
            return GetLineLength(nLine) - nOffset;
        }
        case CaretMoveParagraphEnd:
            return nLast;
        default:
            return 0;
        }
    }
    catch (...)
    {
        return 0;
    }
}
