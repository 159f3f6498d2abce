/*
 * Translates between points in the document and text positions, and moves positions by unit or by
 * direction. HitTest and GetCaretPoint work in opposite directions and share the recorded
 * paragraph extents, so both refer to the lines as last laid out. MovePositionVisually combines
 * them: it starts at the caret's point and probes onward until HitTest reports another position.
 * Exceptions do not leave these methods; each one returns a fallback or the position it was given.
 */
#include "EditorLayout.h"

#include "Shared/editor/layout/CharMeasure.h"

#include <algorithm>

namespace
{
const int kFallbackCaretHeight = 10;
const int kVerticalProbeStep = 5;
const int kHorizontalProbeStep = 2;
} // namespace

EditPosition CEditorLayout::HitTest(POINT pt, bool bStrict, int nHorizontalOffset)
{
    try
    {
        int nParagraph = 0;
        int nLine = 0;
        LONGLONG nLineTop = 0;
        const bool bHit = ParagraphFromY(pt.x, pt.y, &nParagraph, &nLine, &nLineTop);
        if (!bHit && bStrict)
        {
            // Paragraph 0 is only a filler here; a strict caller has to check for position -1
            // before using the result.
            return EditPosition(0, -1);
        }
        const CEditorParagraph& paragraph = GetParagraph(nParagraph);
        if (!bHit)
        {
            // Below the text: the end of the last line.
            return EditPosition(nParagraph, paragraph.GetLastCaretIndex());
        }
        const RECT extent = GetParagraphRect(nParagraph, true, true);
        // Turns document x into an offset from the paragraph's own left edge. With the view at 10
        // and a cell's text starting at 112, x 130 becomes 130 + 10 - 112 = 28.
        const int x = pt.x + m_viewRect.left - extent.left + nHorizontalOffset;
        return EditPosition(nParagraph, paragraph.PointToCaret(nLine, x, m_nMode, bStrict));
    }
    catch (...)
    {
        return EditPosition(0, 0);
    }
}

POINT CEditorLayout::GetCaretPoint(CDC* pDC, const EditPosition& pos, int* pHeight, LOGFONTW* pFont)
{
    POINT pt = {0, 0};
    int nHeight = kFallbackCaretHeight;
    try
    {
        const CEditorParagraph& paragraph = GetParagraph(pos.paragraph);
        const RECT extent = GetParagraphRect(pos.paragraph, true, true);
        const int nGlyphWidth = m_nMode == FxEditModeRich ? 0 : (m_bMasked ? m_nMaskWidth : m_nBlankWidth);
        const POINT offset =
            paragraph.CaretToPoint(pos.position, m_nLineHeight, nGlyphWidth, extent, m_bMasked, m_nMode);
        const int nLine = paragraph.CaretToLine(pos.position, nullptr);
        int nLineHeight = m_nLineHeight;
        // Rich lines may mix fonts, so caret height and line height are asked for separately; the
        // other modes use one fixed height for both. In rich mode without a DC or measure, pFont
        // is left unwritten.
        if (m_nMode == FxEditModeRich)
        {
            nHeight = (m_pMeasure != nullptr && pDC != nullptr)
                          ? paragraph.GetCaretHeight(pDC, pos.position, *m_pMeasure, pFont)
                          : kFallbackCaretHeight;
            nLineHeight = paragraph.GetLineHeight(nLine);
        }
        else
        {
            nHeight = m_nLineHeight;
            if (pFont != nullptr)
            {
                *pFont = m_editFont;
            }
        }
        // Aligns the caret with the bottom of its line: a 12 pixel caret in a 20 pixel line starts
        // 8 pixels below the line's top.
        pt.y = GetParagraphTop(pos.paragraph) + offset.y + nLineHeight - nHeight;
        if (GetCellAddress(pos.paragraph, false, true).IsInTable())
        {
            pt.y += GetCellInset();
        }
        // The reverse of the conversion in HitTest, from client back to document x.
        pt.x = extent.left - m_viewRect.left + offset.x;
    }
    catch (...)
    {
        pt = POINT{0, 0};
        nHeight = kFallbackCaretHeight;
    }
    if (pHeight != nullptr)
    {
        *pHeight = nHeight;
    }
    return pt;
}

EditPosition CEditorLayout::MovePosition(const EditPosition& pos, int nUnit) const
{
    try
    {
        const CEditorParagraph& paragraph = GetParagraph(pos.paragraph);
        if (nUnit == CaretMoveParagraphEnd)
        {
            // Asked from position 0, the returned distance is itself the end index, so the current
            // position is not added.
            return EditPosition(pos.paragraph, paragraph.GetCaretMove(0, nUnit));
        }
        const int nDelta = paragraph.GetCaretMove(pos.position, nUnit);
        // A zero move to a line start or end means the caret is already there, so it must not run
        // on into the neighbouring paragraph as a character or word move does.
        if (nDelta != 0 || nUnit == CaretMoveLineStart || nUnit == CaretMoveLineEnd)
        {
            return EditPosition(pos.paragraph, pos.position + nDelta);
        }
        const bool bForward = nUnit == CaretMoveNextChar || nUnit == CaretMoveNextWord;
        if (bForward && pos.paragraph + 1 < GetParagraphCount())
        {
            return EditPosition(pos.paragraph + 1, 0);
        }
        // Every unit other than next character and next word counts as backward here. At the first
        // or last paragraph's outer edge the position comes back unchanged.
        if (!bForward && pos.paragraph > 0)
        {
            return EditPosition(pos.paragraph - 1, GetParagraph(pos.paragraph - 1).GetLastCaretIndex());
        }
    }
    catch (...)
    {
    }
    return pos;
}

// The first probe goes nStep away and later ones advance by small fixed steps, because a probe may
// still land on the starting position, as in a tall line. Moving down from y 40 with nStep 8 tries
// 48, 53, 58 and so on.
EditPosition CEditorLayout::MovePositionVisually(CDC* pDC, const EditPosition& from, int nDirection, int nStep)
{
    try
    {
        POINT probe = GetCaretPoint(pDC, from, nullptr, nullptr);
        const int nViewWidth = m_viewRect.right - m_viewRect.left;
        int nMove = nStep;
        for (;;)
        {
            switch (nDirection)
            {
            case VisualMoveUp:
                probe.y -= nMove;
                break;
            case VisualMoveDown:
                probe.y += nMove;
                break;
            case VisualMoveLeft:
                probe.x -= nMove;
                break;
            default:
                probe.x += nMove;
                break;
            }
            // This check ends the loop when no other position lies that way: every further probe
            // moves on, so it finally leaves the document or the view width and the caret stays
            // put.
            if (probe.y < 0 || probe.y > GetDocumentHeight() || probe.x < 0 || probe.x > nViewWidth)
            {
                return from;
            }
            // Not strict, so a probe beside a short line still yields a position in it instead of
            // -1.
            const EditPosition hit = HitTest(probe, false);
            if (hit != from)
            {
                return hit;
            }
            nMove = (nDirection == VisualMoveUp || nDirection == VisualMoveDown) ? kVerticalProbeStep
                                                                                  : kHorizontalProbeStep;
        }
    }
    catch (...)
    {
        return from;
    }
}
