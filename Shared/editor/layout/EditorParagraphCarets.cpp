/*
 * Converts between caret indexes, text indexes and points. Each line has one more caret stop than
 * it has characters, so the end of a wrapped line and the start of the next are two carets over
 * one text index. CaretToLine and PointToCaret count these stops line by line, while text indexes
 * are looked up in m_lineStarts, which has no entry for the first line. The conversions read the
 * arrays of the last layout, so they must come before a reset.
 */
#include "EditorParagraph.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/layout/CharMeasure.h"

#include <algorithm>

namespace
{
const int kFallbackCaretHeight = 10;
} // namespace

int CEditorParagraph::CaretToLine(int nCaret, int* pOffset) const
{
    int nLine = 0;
    const int nLines = GetLineCount();
    try
    {
        while (nLine + 1 < nLines)
        {
            const int nStops = GetLineLength(nLine) + 1;
            if (nCaret < nStops)
            {
                break;
            }
            nCaret -= nStops;
            ++nLine;
        }
    }
    catch (...)
    {
        nCaret = 0;
    }
    if (pOffset != nullptr)
    {
        *pOffset = nCaret;
    }
    return nLine;
}

int CEditorParagraph::CaretToTextIndex(int nCaret) const
{
    if (nCaret > GetLastCaretIndex())
    {
        return GetLength();
    }
    // Each line above added one stop, so in that example carets 3 and 4 both give text index 3. A
    // negative caret gives 0.
    return std::max(0, nCaret - CaretToLine(nCaret, nullptr));
}

int CEditorParagraph::TextIndexToLine(int nTextIndex) const
{
    // A text index equal to a line start belongs to the line starting there.
    return static_cast<int>(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), nTextIndex) -
                            m_lineStarts.begin());
}

int CEditorParagraph::TextIndexToCaret(int nTextIndex) const
{
    return nTextIndex + TextIndexToLine(nTextIndex);
}

int CEditorParagraph::GetLastCaretIndex() const
{
    return GetLength() + GetLineCount() - 1;
}

void CEditorParagraph::CaretsToTextIndices(int* pFirst, int* pSecond, int* pThird)
{
    // All positions are converted before the reset, since the conversion needs the line starts.
    for (int* p : {pFirst, pSecond, pThird})
    {
        if (p != nullptr)
        {
            *p = CaretToTextIndex(*p);
        }
    }
    ResetLayout();
}

int CEditorParagraph::AlignmentShift(int nLine, int nMode) const
{
    const int nAlignment = GetAlignment();
    const int nFree = m_nLayoutWidth - GetLineWidth(nLine);
    if (nAlignment == LineAlignRight)
    {
        return nFree;
    }
    // Centring counts in rich mode only, right alignment in every mode. CaretToPoint follows the
    // same rule, so that clicks and carets agree.
    if (nAlignment == LineAlignCenter && nMode == FxEditModeRich)
    {
        return nFree / 2;
    }
    return 0;
}

int CEditorParagraph::GetLineTop(int nLine, int nFixedLineHeight, int nMode) const
{
    if (nMode != FxEditModeRich)
    {
        return nFixedLineHeight * nLine;
    }
    int nTop = 0;
    for (int i = 0; i < nLine; ++i)
    {
        nTop += GetLineHeight(i);
    }
    return nTop;
}

POINT CEditorParagraph::CaretToPoint(int nCaret, int nFixedLineHeight, int nFixedGlyphWidth, const RECT& rect,
                                     bool bMasked, int nMode) const
{
    POINT pt = {0, 0};
    try
    {
        int nOffset = 0;
        const int nLine = CaretToLine(nCaret, &nOffset);
        int nLength = 0;
        const int nStart = GetLineText(nLine, &nLength);
        // Keeps a caret beyond the last stop at the end of its line.
        nOffset = std::max(0, std::min(nOffset, nLength));
        pt.x = bMasked ? nFixedGlyphWidth * nOffset : SumWidths(nStart, nOffset);
        pt.y = GetLineTop(nLine, nFixedLineHeight, nMode);
        const int nAlignment = GetAlignment();
        const int nFree = (rect.right - rect.left) - GetLineWidth(nLine);
        if (nAlignment == LineAlignRight)
        {
            pt.x += nFree;
        }
        else if (nAlignment == LineAlignCenter && nMode == FxEditModeRich)
        {
            pt.x += nFree / 2;
        }
    }
    catch (...)
    {
        pt = POINT{0, 0};
    }
    return pt;
}

int CEditorParagraph::PointToCaret(int nLine, int x, int nMode, bool bStrict) const
{
    try
    {
        nLine = std::max(0, std::min(nLine, GetLineCount() - 1));
        x -= AlignmentShift(nLine, nMode);
        if (bStrict && x < 0)
        {
            return -1;
        }
        int nLength = 0;
        const int nStart = GetLineText(nLine, &nLength);
        int nFirstCaret = 0;
        for (int i = 0; i < nLine; ++i)
        {
            nFirstCaret += GetLineLength(i) + 1;
        }
        int nLeft = 0;
        // Stops at the measured glyphs, which can be fewer than the characters.
        const int nMeasured = std::min(nLength, std::max(0, GetGlyphCount() - nStart));
        for (int k = 0; k < nMeasured; ++k)
        {
            const int nWidth = GetGlyphSize(nStart + k).cx;
            if (nLeft + nWidth > x)
            {
                const bool bObject = TextAt(nStart + k) == ObjectCharacter;
                // The right half of a character gives the caret after it, but an object gives the
                // caret before it wherever it is hit. With two characters 10 wide, x = 15 gives
                // offset 1 and x = 16 gives offset 2.
                const bool bAfter = !bObject && x > nLeft + nWidth / 2;
                return nFirstCaret + k + (bAfter ? 1 : 0);
            }
            nLeft += nWidth;
        }
        return bStrict ? -1 : nFirstCaret + nLength;
    }
    catch (...)
    {
        return bStrict ? -1 : 0;
    }
}

int CEditorParagraph::GetCaretHeight(CDC* pDC, int nCaret, CCharMeasure& measure, LOGFONTW* pFont) const
{
    try
    {
        const int nText = CaretToTextIndex(nCaret);
        // The caret takes the height of the character before it, or of the first one at the
        // paragraph's start.
        const LOGFONTW* pAt = GetFontAt(std::max(0, nText - 1));
        if (pFont != nullptr)
        {
            *pFont = *pAt;
        }
        return measure.GetCharSize(L'A', pDC, *pAt).cy;
    }
    catch (...)
    {
        return kFallbackCaretHeight;
    }
}
