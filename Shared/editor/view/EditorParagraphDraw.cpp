/*
 * Paints one laid-out paragraph into a device context. Draw settles the font, the selection range
 * and the rule flag for the call, then walks the lines from top to bottom and hands those touching
 * the clip to DrawLine. DrawLine paints the line's background layers first and then the characters
 * over them, placing both from the widths stored by the layout. DrawState travels along, so the
 * font last selected into the DC is remembered from line to line. Painting also yields results:
 * link areas and the rectangle of a selected picture go back through pointers in args.
 */
#include "Shared/editor/layout/EditorParagraph.h"

#include "Shared/core/Color.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/editor/layout/RightToLeftShaper.h"
#include "Shared/editor/view/ParagraphDrawArgs.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/Skin.h"

#include <algorithm>
#include <cstring>

namespace
{
const wchar_t kTab = L'\t';
const int kRuleInset = 7;

// DefaultColor is a marker for "no colour of its own", so it has to be swapped for a real colour
// before it is used for painting.
COLORREF OrDefault(COLORREF cr, COLORREF crDefault)
{
    return cr == DefaultColor ? crDefault : cr;
}

// Two null pointers count as the same font, one null as different. The byte comparison covers the
// whole structure, including what follows the terminator in the face name, so a leftover byte
// there is enough to make two fonts differ.
bool SameFont(const LOGFONTW* pA, const LOGFONTW* pB)
{
    return pA == pB || (pA != nullptr && pB != nullptr && std::memcmp(pA, pB, sizeof(LOGFONTW)) == 0);
}
} // namespace

// Per call: the selection range as text indexes and what the line walk needs.
struct CEditorParagraph::DrawState
{
    bool bHasSelection = false;
    // The range is half open: nSelFrom is the first selected character, nSelTo the one after the
    // last.
    int nSelFrom = 0;
    int nSelTo = 0;
    bool bRule = false;
    bool bFromBefore = false;
    // DrawLine sets this and bFromBefore anew for each line, before the background is painted.
    bool bRunsOn = false;
    // The font currently selected into the DC. It must change together with each SelectFont call,
    // or later runs would skip a selection they need.
    const LOGFONTW* pFont = nullptr;
    COLORREF crSelectionText = 0;
    std::vector<COLORREF> usedBack; // per character of the current line
    std::vector<INT> advances;      // of the text run being drawn
};

// Left edge of a character: x0 plus the widths from the line start up to it. With a line start of
// 10 and an index of 13, three widths are added; an index before the line start gives x0 itself.
int CEditorParagraph::GlyphX(int x0, int nLineStart, int nIndex) const
{
    return x0 + SumWidths(nLineStart, std::max(0, nIndex - nLineStart));
}

// Returns without painting unless there is a DC, a font cache and a finished layout, since the
// line and glyph lookups below depend on the layout.
void CEditorParagraph::Draw(CDC* pDC, const ParagraphDrawArgs& args) const
{
    if (pDC == nullptr || args.pFontCache == nullptr || !IsLaidOut())
    {
        return;
    }
    try
    {
        DrawState state;
        // Mode 0 is rich text, where characters bring their own font, colour and height. The other
        // modes use args.editFont and one fixed line height.
        const bool bRich = args.nMode == 0;
        // An empty paragraph has no character 0 to ask for a font, so it takes the edit font.
        state.pFont = bRich && GetLength() > 0 ? GetFontAt(0) : &args.editFont;
        if (state.pFont == nullptr)
        {
            state.pFont = &args.editFont;
        }
        args.pFontCache->SelectFont(pDC, *state.pFont);
        if (!bRich)
        {
            pDC->SetBkColor(args.crBack);
        }
        state.crSelectionText = CColor::Contrast(args.crSelection);

        const int nLength = GetLength();
        // A start of -1 with an end of 0 describes a selection that comes from above and stops
        // before the first character here, so there is nothing to mark.
        if (args.bSelectionPresent && args.bSelectionInParagraph && !(args.nSelStart == -1 && args.nSelEnd == 0))
        {
            // A negative bound means the selection is open on that side. Start -1 and end 5 give
            // the range from 0 to the text index of caret 5; an end of -1 gives the full length.
            state.nSelFrom = args.nSelStart < 0 ? 0 : CaretToTextIndex(args.nSelStart);
            state.nSelTo = args.nSelEnd < 0 ? nLength : CaretToTextIndex(args.nSelEnd);
            // Equal bounds cancel the selection when the paragraph has text. An empty paragraph
            // keeps the flag, because a selection running across a blank line still has to show
            // there.
            state.bHasSelection = !(nLength > 0 && state.nSelFrom == state.nSelTo);
        }
        // The rule is drawn as a line while neither end of the selection lies in this paragraph.
        // Otherwise its characters are drawn like ordinary text.
        state.bRule = bRich && IsHorizontalLine() && args.selectionStart.paragraph != args.nParagraph &&
                      args.selectionEnd.paragraph != args.nParagraph;

        int nTop = args.origin.y;
        for (int nLine = 0; nLine < GetLineCount(); ++nLine)
        {
            const int nHeight = bRich ? GetLineHeight(nLine) : args.nFixedLineHeight;
            // Lines go downwards, so the first one starting at or below the clip ends the walk.
            if (nTop >= args.clip.bottom)
            {
                break;
            }
            // Lines above the clip are skipped but still add their height below. One that ends
            // exactly at the clip's top is drawn, as its selection colour reaches past its bottom.
            if (nTop + nHeight >= args.clip.top)
            {
                DrawLine(pDC, args, state, nLine, nTop);
            }
            nTop += nHeight;
        }
    }
    catch (...)
    {
        // This paragraph ends here; the paint goes on with the next one.
    }
}

// Walks the line from left to right with x as the pen position. Each pass takes one masked
// character, one Tab, one object or a whole text run, and must advance i and x together, or the
// rest of the line would be misplaced.
void CEditorParagraph::DrawLine(CDC* pDC, const ParagraphDrawArgs& args, DrawState& state, int nLine, int nTop) const
{
    const bool bRich = args.nMode == 0;
    const int nHeight = bRich ? GetLineHeight(nLine) : args.nFixedLineHeight;
    int nLength = 0;
    const int nStart = GetLineText(nLine, &nLength);
    const int nEnd = nStart + nLength;
    const int nClipWidth = args.clip.right - args.clip.left;
    int x0 = args.origin.x;
    if (GetAlignment() == LineAlignCenter && bRich)
    {
        x0 += (nClipWidth - GetLineWidth(nLine)) / 2;
    }
    else if (GetAlignment() == LineAlignRight)
    {
        x0 += nClipWidth - GetLineWidth(nLine);
    }
    state.bFromBefore = args.selectionStart.paragraph < args.nParagraph;
    state.bRunsOn = args.nParagraph < args.selectionEnd.paragraph ||
                    (args.nParagraph == args.selectionStart.paragraph && nEnd <= state.nSelFrom);
    // Must come before the characters, which would otherwise be covered by the fills.
    DrawLineBackground(pDC, args, state, nLine, nTop, nHeight, x0);
    if (state.bRule)
    {
        DrawRule(pDC, args, nTop, nHeight);
        return;
    }
    // Glyph data can be shorter than the text, so the walk stops at whichever ends first.
    const int nGlyphs = std::min(nEnd, GetGlyphCount());
    const CString& strText = GetText();
    int x = x0;
    int i = nStart;
    while (i < nGlyphs)
    {
        const wchar_t ch = strText[i];
        const int nWidth = GetGlyphSize(i).cx;
        // The pen moves by the fixed width rather than by the character's own, so the spacing of
        // the asterisks doesn't depend on the hidden text.
        if (args.bMasked)
        {
            const bool bSelected = !bRich && state.bHasSelection && i >= state.nSelFrom && i < state.nSelTo;
            const COLORREF crOld = pDC->SetTextColor(bSelected ? state.crSelectionText : args.crText);
            ::ExtTextOutW(pDC->GetSafeHdc(), x, nTop, ETO_CLIPPED, &args.clip, L"*", 1, nullptr);
            pDC->SetTextColor(crOld);
            x += args.nFixedGlyphWidth;
            ++i;
            continue;
        }
        // A Tab paints nothing and just moves the pen by the width the layout gave it.
        if (ch == kTab && LineHasTab(nLine))
        {
            x += nWidth;
            ++i;
            continue;
        }
        if (ch == ObjectCharacter && bRich)
        {
            CRichTextAttachment* pObject = GetAttachmentAt(i);
            const SIZE size = GetGlyphSize(i);
            if (pObject != nullptr)
            {
                RECT rect = {x, nTop, x + size.cx - 1, 0};
                if (size.cy < nHeight)
                {
                    rect.top = nTop + (nHeight - size.cy - 1);
                }
                rect.bottom = rect.top + size.cy - 1;
                // True when the selection is exactly this one object: both ends in this paragraph
                // and a range from i to i + 1.
                const bool bAlone = args.selectionStart.paragraph == args.nParagraph &&
                                    args.selectionEnd.paragraph == args.nParagraph && state.nSelFrom == i &&
                                    state.nSelTo == i + 1 && state.bHasSelection;
                AttachmentDrawParams params;
                params.pSkin = args.pSkin;
                // Null when pDC is some other kind of DC.
                params.pBufferedDC = dynamic_cast<CBufferedPaintDC*>(pDC);
                pObject->Draw(pDC, rect, bAlone, params);
                const bool bImage = pObject->GetType() == AttachmentTypeImage || pObject->GetImage() != nullptr;
                // Tells the caller where the lone selected picture stands. The rectangle is
                // written only if pImageDrawn was passed as well.
                if (bAlone && bImage && !args.bReadOnly && args.pImageDrawn != nullptr)
                {
                    *args.pImageDrawn = true;
                    if (args.pImageRect != nullptr)
                    {
                        *args.pImageRect = rect;
                    }
                }
            }
            // The pen moves on even without an attachment, which keeps the following characters
            // where the layout put them.
            x += size.cx;
            ++i;
            continue;
        }
        // A text run: same font and colour, no Tab, no object.
        const LOGFONTW* pFont = bRich ? GetFontAt(i) : &args.editFont;
        const COLORREF crRun = bRich ? OrDefault(GetGlyphTextColor(i), args.crText) : args.crText;
        // Starting at i + 1 gives a run at least one character, so the outer loop advances even
        // when the first one is an object character in plain text.
        int j = i + 1;
        int nRunWidth = nWidth;
        // Colours are compared after the default is filled in, so an explicit colour equal to
        // args.crText doesn't split a run.
        while (j < nGlyphs && strText[j] != kTab && strText[j] != ObjectCharacter &&
               (!bRich || (SameFont(GetFontAt(j), pFont) && OrDefault(GetGlyphTextColor(j), args.crText) == crRun)))
        {
            nRunWidth += GetGlyphSize(j).cx;
            ++j;
        }
        // Selects a font only on a change. With no font for the run, the one already in the DC
        // stays in use.
        if (bRich && pFont != nullptr && !SameFont(pFont, state.pFont))
        {
            args.pFontCache->SelectFont(pDC, *pFont);
            state.pFont = pFont;
        }
        const bool bSelected = !bRich && state.bHasSelection && i >= state.nSelFrom && i < state.nSelTo;
        const COLORREF crOld = pDC->SetTextColor(bSelected ? state.crSelectionText : crRun);
        const int nTextHeight = bRich ? GetGlyphSize(i).cy : nHeight;
        // The layout's own advances, so that the ink stands where carets and
        // hit tests put the characters.
        state.advances.resize(static_cast<size_t>(j - i));
        for (int k = i; k < j; ++k)
        {
            state.advances[static_cast<size_t>(k - i)] = GetGlyphSize(k).cx;
        }
        const LPCWSTR pchRun = static_cast<LPCWSTR>(strText) + i;
        // Sets text on the bottom of the line: an 18 pixel run in a 30 pixel line starts 12 below
        // nTop.
        const int yText = nTop + nHeight - nTextHeight;
        // Right-to-left items shaped and drawn whole, in the room the layout
        // measured for them the same way.
        if (!CRightToLeftShaper::NeedsShaping(pchRun, j - i) ||
            !CRightToLeftShaper::Draw(pDC->GetSafeHdc(), x, yText, args.clip, pchRun, j - i, state.advances.data()))
        {
            ::ExtTextOutW(pDC->GetSafeHdc(), x, yText, ETO_CLIPPED, &args.clip, pchRun, static_cast<UINT>(j - i),
                          state.advances.data());
        }
        pDC->SetTextColor(crOld);
        x += nRunWidth;
        i = j;
    }
}

// Paints across the clip width, regardless of alignment. For a clip from 0 to 200 the one pixel
// line starts at 7 and is 186 wide, half way down the line.
void CEditorParagraph::DrawRule(CDC* pDC, const ParagraphDrawArgs& args, int nTop, int nHeight) const
{
    COLORREF crBack = DefaultColor;
    COLORREF crText = DefaultColor;
    if (GetLength() > 0)
    {
        GetFormatAt(0, &crText, &crBack, nullptr, nullptr, nullptr, nullptr);
    }
    if (crBack != DefaultColor)
    {
        pDC->FillSolidRect(args.clip.left, nTop, args.clip.right - args.clip.left, nHeight, crBack);
    }
    const int y = nTop + nHeight / 2;
    pDC->FillSolidRect(args.clip.left + kRuleInset, y, args.clip.right - args.clip.left - 2 * kRuleInset, 1,
                       OrDefault(crText, args.crText));
}

// Paints four layers, later ones over earlier ones: search marks, selection, character
// backgrounds, link underlines. Changing the order changes what stays visible.
void CEditorParagraph::DrawLineBackground(CDC* pDC, const ParagraphDrawArgs& args, DrawState& state, int nLine,
                                          int nTop, int nHeight, int x0) const
{
    int nLength = 0;
    const int p = GetLineText(nLine, &nLength);
    const int s = p + nLength;
    const int nBottom = nTop + nHeight;
    const int nGlyphs = std::min(s, GetGlyphCount());
    const bool bRich = args.nMode == 0;
    auto clampX = [&args](int x) { return std::max<int>(args.clip.left, std::min<int>(args.clip.right, x)); };
    // Width of a space in the font at nIndex. The index is clamped into the paragraph, so s - 1 on
    // an empty line causes no bad lookup.
    auto blankWidth = [&](int nIndex) {
        const LOGFONTW* pFont = (bRich && GetLength() > 0) ? GetFontAt(std::max(0, std::min(nIndex, GetLength() - 1)))
                                                           : &args.editFont;
        return pFont != nullptr ? args.pFontCache->GetCharSize(L' ', pDC, *pFont).cx : 0;
    };

    // Search-hit marks.
    if (args.bSearchMarks && nGlyphs > p)
    {
        int nRunStart = -1;
        COLORREF crRun = DefaultColor;
        // Goes one step past the last glyph on purpose: that step counts as unmarked and closes a
        // run reaching the end of the line.
        for (int i = p; i <= nGlyphs; ++i)
        {
            COLORREF crMark = DefaultColor;
            if (i < nGlyphs)
            {
                GetFormatAt(i, nullptr, nullptr, &crMark, nullptr, nullptr, nullptr);
            }
            const bool bMarked = crMark != DefaultColor;
            if (bMarked && nRunStart < 0)
            {
                nRunStart = i;
            }
            if (!bMarked && nRunStart >= 0)
            {
                const RECT rect = {clampX(GlyphX(x0, p, nRunStart)), nTop + 1, clampX(GlyphX(x0, p, i)), nBottom};
                FillRectCutCorners(pDC, rect, crRun, true, true);
                nRunStart = -1;
            }
            // Updated after the run test above, so a closing run is still painted in the colour of
            // its last marked character.
            crRun = bMarked ? crMark : crRun;
        }
    }

    // Selection.
    const bool bLineSelected = state.bHasSelection && ((p < state.nSelTo && state.nSelFrom < s) ||
                                                       (state.nSelFrom == s && s == GetLength()));
    // Besides an overlap, a selection starting at the very end of the paragraph counts. That also
    // covers the empty paragraph, where 0 equals 0.
    if (bLineSelected)
    {
        const int nFrom = std::max(p, state.nSelFrom);
        int nLeft = GlyphX(x0, p, nFrom);
        // No character is covered here, so the strip starts one pixel before the line's end to be
        // visible.
        if (state.nSelFrom == s)
        {
            nLeft = GlyphX(x0, p, s) - 1;
        }
        int nRight = state.nSelTo > s ? GlyphX(x0, p, s) + 1 : GlyphX(x0, p, std::min(s, state.nSelTo));
        // A space's width is added on the left when the selection comes from an earlier paragraph,
        // and on the right below when it runs on, so the selected break shows.
        if (state.bFromBefore && state.nSelFrom == p)
        {
            nLeft -= blankWidth(p);
        }
        if (state.bRunsOn && state.nSelTo >= s)
        {
            nRight += blankWidth(s - 1);
        }
        // The bottom reaches one pixel below the line, or two when the selection runs on,
        // overlapping the next line so that no gap appears.
        const RECT rect = {clampX(nLeft), nTop, clampX(nRight), nBottom + 1 + (state.bRunsOn ? 1 : 0)};
        FillRectCutCorners(pDC, rect, args.crSelection, true, true);
    }

    // Character backgrounds.
    state.usedBack.assign(static_cast<size_t>(std::max(0, nGlyphs - p)), DefaultColor);
    for (int i = p; bRich && i < nGlyphs; ++i)
    {
        const COLORREF crBack = GetGlyphBackColor(i);
        if (crBack == DefaultColor)
        {
            continue;
        }
        COLORREF crMark = DefaultColor;
        GetFormatAt(i, nullptr, nullptr, &crMark, nullptr, nullptr, nullptr);
        // This fill covers the mark and the selection painted before, so their colours are mixed
        // in to keep them visible.
        COLORREF cr = crMark != DefaultColor ? static_cast<COLORREF>(CColor::Mix(crBack, crMark, 20)) : crBack;
        if (bLineSelected && i >= state.nSelFrom && i < state.nSelTo)
        {
            cr = CColor::Mix(cr, args.crSelection, 60);
        }
        else if (!bLineSelected && crMark != DefaultColor)
        {
            cr = CColor::Mix(cr, crMark, 60);
        }
        const SIZE size = GetGlyphSize(i);
        const int x = GlyphX(x0, p, i);
        // Corners are cut at the ends of a stretch of equal background. The comparison uses the
        // unmixed colours, so a mark or selection edge inside the stretch doesn't break it.
        const bool bCutLeft = i == p || GetGlyphBackColor(i - 1) != crBack;
        const bool bCutRight =
            i + 1 >= nGlyphs || GetGlyphBackColor(i + 1) != crBack || GetGlyphSize(i + 1).cy != size.cy;
        // After a neighbour of the same colour but another height, the box starts one pixel
        // further left to close the seam.
        const int nShift = (!bCutLeft && GetGlyphSize(i - 1).cy != size.cy) ? 1 : 0;
        const RECT rect = {x - nShift, nBottom - size.cy + 1, x + size.cx, nBottom + 1};
        FillRectCutCorners(pDC, rect, cr, bCutLeft, bCutRight);
        state.usedBack[static_cast<size_t>(i - p)] = cr;
    }

    // Link underlines and their hot rectangles.
    const COLORREF crLink = args.pSkin != nullptr ? args.pSkin->GetColor(SkinColorHyperlinkText) : RGB(0, 0, 255);
    for (int i = p; i < nGlyphs;)
    {
        if (!IsGlyphLink(i))
        {
            ++i;
            continue;
        }
        int j = i;
        // Adjacent link characters form one area. The loop takes at least one step, as character i
        // was just found to be a link.
        while (j < nGlyphs && IsGlyphLink(j))
        {
            ++j;
        }
        const int nLeft = GlyphX(x0, p, i);
        const int nRight = GlyphX(x0, p, j);
        DrawDottedLine(pDC, nLeft, nBottom - 1, nRight, nBottom - 1, crLink);
        if (args.pLinks != nullptr)
        {
            // Paragraph and first character are stored with the rectangle so that a later hit can
            // look up the link. The height is that of the last character.
            args.pLinks->push_back(LinkArea{RECT{nLeft, nBottom - GetGlyphSize(j - 1).cy, nRight, nBottom},
                                            args.nParagraph, i});
        }
        i = j;
    }
}
