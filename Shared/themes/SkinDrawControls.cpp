// Drawing of the skinned controls: scroll bars, push buttons, check boxes,
// menus, splitters, separators, inner borders, grid headers and icons.
#include "Shared/core/MirroredLayout.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/DrawPrimitives.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinReader.h"
#include "Shared/themes/SkinText.h"

#include <algorithm>

namespace
{
// Temporary screen-compatible DC for measuring when the caller has none.
class CMeasureDC
{
public:
    // Borrows the caller's DC when there is one and otherwise creates its own. m_bOwned records
    // which, because the destructor may delete only a DC made here; a borrowed handle stays the
    // caller's and must outlive this object.
    explicit CMeasureDC(CDC* pDC)
        : m_hDC(pDC != nullptr ? pDC->GetSafeHdc() : ::CreateCompatibleDC(nullptr)), m_bOwned(pDC == nullptr)
    {
    }
    ~CMeasureDC()
    {
        if (m_bOwned && m_hDC != nullptr)
        {
            ::DeleteDC(m_hDC);
        }
    }
    // Copying is ruled out because two objects holding the same owned handle would both delete it.
    CMeasureDC(const CMeasureDC&) = delete;
    CMeasureDC& operator=(const CMeasureDC&) = delete;
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
    bool m_bOwned;
};

// Gives the state row for a scroll bar part: 0 normal, 1 pressed, 2 hot, 3 disabled. Disabled wins
// over the rest, and pressed counts only for the part that is also hot. Pressed and hot are
// numbered the other way round in DrawButton, so the two indexes cannot be exchanged.
int PartState(bool bEnabled, int nHotPart, int nPart, bool bPressed)
{
    if (!bEnabled)
    {
        return 3;
    }
    return nHotPart == nPart ? (bPressed ? 1 : 2) : 0;
}
} // namespace

// ---- scroll bars -----------------------------------------------------------------

int CSkin::GetVScrollMinThumb() const
{
    // The top, middle and bottom thumb pieces are drawn unstretched, so their scaled sum is the
    // shortest thumb that can show them whole.
    const int* lengths = m_pData->pieces.scroll.lengths;
    return m_nScale * (lengths[SkinScrollThumbTop] + lengths[SkinScrollThumbMiddle] + lengths[SkinScrollThumbBottom]);
}

// Works in offsets from the start of the bar. With scale 1, arrows of 16 and a minimum thumb of
// 20, a bar of 200 with range 0 to 99, page 10 and position 45 has a track of 168. The
// proportional thumb of 16 is raised to 20, travel is 168 - 20 - 2 = 146, and the thumb starts at
// 73 + 16 + 1 = 90. The 2 taken from travel and the 1 added to the position keep a pixel free at
// both ends of the track.
void CSkin::CalcVScrollThumb(int nLength, int nMin, int nMax, int nPage, int nPos, int* pThumb, int* pTravel,
                             int* pThumbPos) const
{
    const int* lengths = m_pData->pieces.scroll.lengths;
    const int nUp = m_nScale * lengths[SkinScrollUp];
    const int nTrack = nLength - m_nScale * lengths[SkinScrollDown] - nUp;
    const int nMinThumb = GetVScrollMinThumb();
    *pThumb = *pTravel = *pThumbPos = 0;
    // With no room for even the smallest thumb the three outputs stay 0. Drawing and hit testing
    // both read a thumb of 0 as a bar without one.
    if (nMinThumb >= nTrack)
    {
        return;
    }
    // Widened before subtracting, since nMax - nMin + 1 can exceed an int when the limits lie far
    // apart.
    const long long nRange = static_cast<long long>(nMax) - nMin + 1;
    if (nRange != 0)
    {
        *pThumb = std::max(nMinThumb, static_cast<int>(static_cast<double>(nPage) / nRange * nTrack));
    }
    *pTravel = nTrack - *pThumb - 2;
    if (nRange != nPage)
    {
        *pThumbPos = static_cast<int>(static_cast<double>(nPos) / (nRange - nPage) * *pTravel) + nUp + 1;
    }
}

// The same arithmetic serves both directions because the skin keeps one set of part lengths for
// vertical and horizontal bars.
void CSkin::CalcHScrollThumb(int nLength, int nMin, int nMax, int nPage, int nPos, int* pThumb, int* pTravel,
                             int* pThumbPos) const
{
    CalcVScrollThumb(nLength, nMin, nMax, nPage, nPos, pThumb, pTravel, pThumbPos);
}

namespace
{
// Hit test along a bar: at is the point's offset from the bar's start.
int HitTestAlong(int nAt, int nLength, int nUp, int nDown, int nScale, bool bHasThumb, int nThumb, int nThumbPos)
{
    // Returns 0 for the up or left arrow, 1 for the down or right arrow, 2 for the thumb, 3 and 4
    // for the track before and after it, and 5 for no part. DrawScrollBar takes the same numbers
    // as nHotPart. The length limit must stay equal to the one there, or clicks and picture would
    // disagree on short bars: with arrows of 16 at scale 1 it is 30 + 2 = 32.
    if (bHasThumb || nLength >= nScale * (nUp + nDown - 2) + 2)
    {
        // With arrows of 16 at scale 1 in a bar of 200, offsets 0 to 16 hit the first arrow and
        // 186 to 199 the second.
        if (nAt <= nScale * (nUp - 1) + 1)
        {
            return 0;
        }
        if (nAt > nLength - nScale * (nDown - 1))
        {
            return 1;
        }
        if (!bHasThumb)
        {
            return 5;
        }
        if (nAt < nThumbPos)
        {
            return 3;
        }
        return nAt < nThumbPos + nThumb ? 2 : 4;
    }
    // A bar too short for both arrows is split in the middle, as DrawScrollBar squeezes one arrow
    // into each half.
    return nAt < nLength / 2 ? 0 : 1;
}
} // namespace

// The result 5 has two sources: a point outside rect, and the bare track of a bar that has no
// thumb. PtInRect leaves out the right and bottom edges, so the offset passed on is always below
// nLength.
int CSkin::HitTestVScrollBar(const RECT& rect, POINT point, int nMin, int nMax, int nPage, int nPos) const
{
    if (!::PtInRect(&rect, point))
    {
        return 5;
    }
    const int nLength = rect.bottom - rect.top;
    int nThumb = 0;
    int nTravel = 0;
    int nThumbPos = 0;
    // A page of 0 means there is no thumb to compute; nThumb stays 0 and the bar is tested as
    // arrows and track alone.
    if (nPage != 0)
    {
        CalcVScrollThumb(nLength, nMin, nMax, nPage, nPos, &nThumb, &nTravel, &nThumbPos);
    }
    const int* lengths = m_pData->pieces.scroll.lengths;
    return HitTestAlong(point.y - rect.top, nLength, lengths[SkinScrollUp], lengths[SkinScrollDown], m_nScale,
                        nThumb > 0, nThumb, nThumbPos);
}

// Mirrors HitTestVScrollBar with x in place of y. The up and down lengths stand for the left and
// right arrows here.
int CSkin::HitTestHScrollBar(const RECT& rect, POINT point, int nMin, int nMax, int nPage, int nPos) const
{
    if (!::PtInRect(&rect, point))
    {
        return 5;
    }
    const int nLength = rect.right - rect.left;
    int nThumb = 0;
    int nTravel = 0;
    int nThumbPos = 0;
    if (nPage != 0)
    {
        CalcHScrollThumb(nLength, nMin, nMax, nPage, nPos, &nThumb, &nTravel, &nThumbPos);
    }
    const int* lengths = m_pData->pieces.scroll.lengths;
    return HitTestAlong(point.x - rect.left, nLength, lengths[SkinScrollUp], lengths[SkinScrollDown], m_nScale,
                        nThumb > 0, nThumb, nThumbPos);
}

void CSkin::DrawVScrollBar(CDC* pDC, const RECT& rect, bool bEnabled, int nHotPart, bool bPressed, int nMin, int nMax,
                           int nPage, int nPos)
{
    DrawScrollBar(pDC, rect, true, bEnabled, nHotPart, bPressed, nMin, nMax, nPage, nPos);
}

void CSkin::DrawHScrollBar(CDC* pDC, const RECT& rect, bool bEnabled, int nHotPart, bool bPressed, int nMin, int nMax,
                           int nPage, int nPos)
{
    DrawScrollBar(pDC, rect, false, bEnabled, nHotPart, bPressed, nMin, nMax, nPage, nPos);
}

// One part of a scroll bar along the bar from nAt, nLength long (0: its own
// scaled length, drawn unstretched).
void CSkin::DrawScrollPiece(CDC* pDC, bool bVertical, int nState, int nPart, int nAt, int nLength, const RECT& rect)
{
    const SkinScrollPieces& p = m_pData->pieces.scroll;
    // nState is a row number from PartState and nPart one of the SkinScroll constants; the
    // direction picks the table.
    const RECT& piece = (bVertical ? p.vertical : p.horizontal)[nState][nPart];
    if (nLength == 0)
    {
        DrawPiece(pDC, piece, bVertical ? rect.left : rect.left + nAt, bVertical ? rect.top + nAt : rect.top);
        return;
    }
    // Computed fill lengths can drop below zero when the thumb is at its minimum. With top 8,
    // middle 6 and bottom 6 in a thumb of 20, the middle starts at (20 - 6) / 2 = 7, which leaves
    // 7 - 8 = -1 for the first fill.
    if (nLength < 0)
    {
        return;
    }
    // The right and bottom edges of the destination are inclusive, hence the - 1: a part at 16
    // with length 10 covers 16 to 25.
    const RECT dest = bVertical ? RECT{rect.left, rect.top + nAt, rect.right - 1, rect.top + nAt + nLength - 1}
                                : RECT{rect.left + nAt, rect.top, rect.left + nAt + nLength - 1, rect.bottom - 1};
    StretchPiece(pDC, piece, dest);
}

void CSkin::DrawScrollBar(CDC* pDC, const RECT& rect, bool bVertical, bool bEnabled, int nHotPart, bool bPressed,
                          int nMin, int nMax, int nPage, int nPos)
{
    const int s = m_nScale;
    const int* lengths = m_pData->pieces.scroll.lengths;
    const int nLength = bVertical ? rect.bottom - rect.top : rect.right - rect.left;
    const int nUp = s * lengths[SkinScrollUp];
    const int nDown = s * lengths[SkinScrollDown];
    int nThumb = 0;
    int nTravel = 0;
    int nThumbPos = 0;
    if (nPage != 0)
    {
        // The vertical calculation is used for both directions, as it needs just the length along
        // the bar.
        CalcVScrollThumb(nLength, nMin, nMax, nPage, nPos, &nThumb, &nTravel, &nThumbPos);
    }
    const int nUpState = PartState(bEnabled, nHotPart, 0, bPressed);
    const int nDownState = PartState(bEnabled, nHotPart, 1, bPressed);
    // Below this length the arrows are stretched or squeezed to half the bar each. The second
    // takes the remainder, so an odd length of 25 splits into 12 and 13 without a gap.
    if (nThumb == 0 && nLength < s * (lengths[SkinScrollUp] + lengths[SkinScrollDown] - 2) + 2)
    {
        DrawScrollPiece(pDC, bVertical, nUpState, SkinScrollUp, 0, nLength / 2, rect);
        DrawScrollPiece(pDC, bVertical, nDownState, SkinScrollDown, nLength / 2, nLength - nLength / 2, rect);
        return;
    }
    DrawScrollPiece(pDC, bVertical, nUpState, SkinScrollUp, 0, 0, rect);
    DrawScrollPiece(pDC, bVertical, nDownState, SkinScrollDown, nLength - nDown, 0, rect);
    if (nThumb == 0)
    {
        // Without a thumb the track is a single part that never looks hot or pressed, matching the
        // 5 that HitTestAlong returns for it.
        DrawScrollPiece(pDC, bVertical, bEnabled ? 0 : 3, SkinScrollFill, nUp, nLength - nDown - nUp, rect);
        return;
    }
    // The track on either side of the thumb is a part of its own, 3 before and 4 after, so one
    // side can light up while the other stays normal.
    DrawScrollPiece(pDC, bVertical, PartState(bEnabled, nHotPart, 3, bPressed), SkinScrollFill, nUp, nThumbPos - nUp,
                    rect);
    const int nAfter = nThumbPos + nThumb;
    DrawScrollPiece(pDC, bVertical, PartState(bEnabled, nHotPart, 4, bPressed), SkinScrollFill, nAfter,
                    nLength - nDown - nAfter, rect);
    const int nThumbState = PartState(bEnabled, nHotPart, 2, bPressed);
    const int nTop = s * lengths[SkinScrollThumbTop];
    const int nMiddle = s * lengths[SkinScrollThumbMiddle];
    const int nBottom = s * lengths[SkinScrollThumbBottom];
    // The middle piece is centred in the thumb and keeps its size; the two fills around it take up
    // whatever the thumb has beyond its fixed pieces.
    const int nMiddleAt = nThumbPos + (nThumb - nMiddle) / 2;
    DrawScrollPiece(pDC, bVertical, nThumbState, SkinScrollThumbTop, nThumbPos, 0, rect);
    DrawScrollPiece(pDC, bVertical, nThumbState, SkinScrollThumbFill, nThumbPos + nTop, nMiddleAt - nThumbPos - nTop,
                    rect);
    DrawScrollPiece(pDC, bVertical, nThumbState, SkinScrollThumbMiddle, nMiddleAt, 0, rect);
    DrawScrollPiece(pDC, bVertical, nThumbState, SkinScrollThumbFill, nMiddleAt + nMiddle,
                    nAfter - nBottom - nMiddleAt - nMiddle, rect);
    DrawScrollPiece(pDC, bVertical, nThumbState, SkinScrollThumbBottom, nAfter - nBottom, 0, rect);
}

// ---- push buttons -------------------------------------------------------------------

int CSkin::GetButtonWidth(CDC* pDC, const CString& strText, bool bNoPrefix, int nImageIndex, bool bDropDown)
{
    const SkinButtonPieces& b = m_pData->pieces.button;
    const int s = m_nScale;
    // Starts with the two end caps. The drop-down variant has its own right cap, and the choice
    // here must match the one in DrawButton or the measured width will not fit the drawn button.
    int nWidth = s * (b.leftWidth + (bDropDown ? b.dropDownRightWidth : b.rightWidth));
    if (!strText.IsEmpty())
    {
        CMeasureDC dc(pDC);
        UINT nFormat = DT_SINGLELINE | (bNoPrefix ? DT_NOPREFIX : 0);
        // The caption is measured with the reading order it will be drawn in, so that the width
        // holds for mirrored layouts too.
        if (IsMirroredLayout(false))
        {
            nFormat |= DT_RTLREADING;
        }
        nWidth += 10 * s + MeasureSkinText(dc.Get(), GetNormalFont(), strText, nFormat);
    }
    // Only -2 means a button without image space. Another negative index, such as -1, still
    // reserves the width although DrawButton then draws no icon, which keeps captions aligned with
    // buttons that have one.
    if (nImageIndex != -2)
    {
        nWidth += s * (b.imageSize.cx + 1);
    }
    return nWidth;
}

void CSkin::DrawButton(CDC* pDC, const RECT& rect, const CString& strText, int nState, bool bPressed, bool bDisabled,
                       int nImageIndex, int nAlignment, bool bNoPrefix, bool bDropDown, COLORREF crColor)
{
    const SkinButtonPieces& b = m_pData->pieces.button;
    const int s = m_nScale;
    // State index for pieces, icon strips and text colours alike: 0 normal, 1 hot, 2 pressed, 3
    // disabled. Disabled outranks pressed, and pressed outranks hot.
    const int k = bDisabled ? 3 : (bPressed ? 2 : (nState == 1 ? 1 : 0));
    static const int kTextColors[4] = {SkinColorFontBtnNormal, SkinColorFontBtnHighlighted, SkinColorFontBtnPressed,
                                       SkinColorFontBtnDisabled};
    // Within a state, piece 0 is the left cap, 1 the stretched fill, 2 the plain right cap and 3
    // the right cap for a drop-down button.
    const RECT& right = b.pieces[k][bDropDown ? 3 : 2];
    const int nRightX = rect.right - s * PieceWidth(right);
    const int nFillLeft = rect.left + s * b.leftWidth;
    DrawPiece(pDC, b.pieces[k][0], rect.left, rect.top);
    DrawPiece(pDC, right, nRightX, rect.top);
    StretchPiece(pDC, b.pieces[k][1], RECT{nFillLeft, rect.top, nRightX - 1, rect.top + s * b.height - 1});
    if (nImageIndex >= 0)
    {
        const POINT& strip = b.images[k];
        // Icons of one state lie side by side in the skin image, so with icons 16 wide index 3
        // starts 48 pixels into the strip.
        DrawPiece(pDC, MakePiece(strip.x + nImageIndex * b.imageSize.cx, strip.y, b.imageSize.cx, b.imageSize.cy),
                  nFillLeft, rect.top + s * b.imageTop);
    }
    // What follows needs a device handle for text output, so a call without a DC ends after the
    // pieces.
    if (pDC == nullptr)
    {
        return;
    }
    RECT text = {nFillLeft + 2 * s, rect.top + s, nRightX - s, rect.top + s * b.height - s};
    if (nImageIndex != -2)
    {
        text.left += s * b.imageSize.cx;
    }
    // A pressed button shifts its caption by one device pixel whatever the scale; the icon,
    // already drawn, does not move.
    if (bPressed)
    {
        ::OffsetRect(&text, 1, 1);
    }
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | (nAlignment == 1 ? DT_CENTER : 0) | (bNoPrefix ? DT_NOPREFIX : 0);
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RIGHT | DT_RTLREADING;
    }
    DrawSkinText(pDC->GetSafeHdc(), GetNormalFont(), GetColor(kTextColors[k]), strText, text, nFormat);
    // A colour swatch goes only with alignment 0, where the caption sits at one side and leaves
    // free space. The three listed colour values suppress it.
    if (nAlignment == 0 && crColor != 0xFEFFFF && crColor != 0xFFFEFF && crColor != 0xFFFFFE)
    {
        // The swatch fills what the caption leaves: on its right, or on its
        // left when the caption is right-aligned in a mirrored layout.
        const int nTextWidth = MeasureSkinText(pDC->GetSafeHdc(), GetNormalFont(), strText, nFormat);
        const bool bMirrored = (nFormat & DT_RIGHT) != 0;
        // For a text area from 20 to 120 and a caption 60 wide, the swatch spans 80 to 120, or 20
        // to 60 when mirrored. A caption that fills the area leaves an empty rectangle, which the
        // test below drops.
        const RECT swatch = {bMirrored ? text.left : text.left + nTextWidth, text.top + 2 * s,
                             bMirrored ? text.right - nTextWidth : text.right, text.bottom - 2 * s};
        if (swatch.right > swatch.left && swatch.bottom > swatch.top)
        {
            DrawGlassRect(pDC, swatch, crColor, true, true, 100.0);
        }
    }
}

// ---- check boxes, menus ----------------------------------------------------------

void CSkin::DrawCheckBoxGlyph(CDC* pDC, const RECT& rect, bool bRadio, bool bChecked, bool bHot, bool bPressed,
                              bool bDisabled)
{
    const SkinPieces& p = m_pData->pieces;
    // Columns 0 to 3 are checked and 4 to 7 unchecked, each group running normal, hot, pressed,
    // disabled. Pressed counts only together with hot: unchecked, hot and pressed gives 4 + 1 + 1
    // = 6, while pressed without hot gives 4.
    const int nColumn = (bChecked ? 0 : 4) + (bDisabled ? 3 : (bHot ? 1 + (bPressed ? 1 : 0) : 0));
    const int nRow = bRadio ? 0 : 1;
    const SIZE glyph = p.checkGlyphSize;
    const int y = rect.top + (rect.bottom - rect.top - m_nScale * glyph.cy) / 2;
    DrawPiece(pDC,
              MakePiece(p.checkGlyphs.x + nColumn * glyph.cx, p.checkGlyphs.y + nRow * glyph.cy, glyph.cx, glyph.cy),
              rect.left, y);
    if (pDC != nullptr)
    {
        // Paints the bands over and under the centred glyph across the full width of rect. The
        // space to the right of the glyph is not touched, so the caller has to paint it.
        const COLORREF crBack = GetColor(SkinColorWindowBackground);
        const RECT above = {rect.left, rect.top, rect.right, y};
        const RECT below = {rect.left, y + m_nScale * glyph.cy, rect.right, rect.bottom};
        if (above.bottom > above.top)
        {
            pDC->FillSolidRect(&above, crBack);
        }
        if (below.bottom > below.top)
        {
            pDC->FillSolidRect(&below, crBack);
        }
    }
}

// Draws the bar and returns the area between its two end caps. The returned rectangle has the
// usual exclusive right and bottom edges, while the copy passed for stretching is reduced by one
// on both.
RECT CSkin::DrawMenuBarBackground(CDC* pDC, const RECT& rect, bool bActive)
{
    const SkinMenuPieces& m = m_pData->pieces.menu;
    const RECT* strip = bActive ? m.barHighlighted : m.barNormal;
    const int nRightX = rect.right - m_nScale * PieceWidth(strip[2]);
    const RECT fill = {rect.left + m_nScale * PieceWidth(strip[0]), rect.top, nRightX, rect.bottom};
    DrawPiece(pDC, strip[0], rect.left, rect.top);
    DrawPiece(pDC, strip[2], nRightX, rect.top);
    StretchPiece(pDC, strip[1], RECT{fill.left, fill.top, fill.right - 1, fill.bottom - 1});
    return fill;
}

void CSkin::DrawMenuIcon(CDC* pDC, POINT point, int nIndex, bool bHighlighted, bool bDisabled)
{
    const SkinMenuPieces& m = m_pData->pieces.menu;
    // Disabled takes precedence over highlighted when both are set.
    const POINT& strip = bDisabled ? m.iconsDisabled : (bHighlighted ? m.iconsHighlighted : m.icons);
    DrawPiece(pDC, MakePiece(strip.x + nIndex * m.iconSize.cx, strip.y, m.iconSize.cx, m.iconSize.cy), point.x,
              point.y);
}

// ---- splitters and separators --------------------------------------------------

void CSkin::DrawSplitter(CDC* pDC, const RECT& rect, bool bHorizontalPieces, bool bPressed, bool bHot)
{
    const SkinSplitterPieces& p = m_pData->pieces.splitter;
    const int s = m_nScale;
    const int nState = bPressed ? 2 : (bHot ? 1 : 0);
    // The five pieces run start, fill, centre, fill, end. Entries 0, 2 and 4 of the lengths are
    // the fixed ones; the fills stretch.
    const RECT* pieces = bHorizontalPieces ? p.horizontal[nState] : p.vertical[nState];
    const bool bAlongX = bHorizontalPieces;
    const int nStart = bAlongX ? rect.left : rect.top;
    const int nEnd = bAlongX ? rect.right : rect.bottom;
    // For a bar from 0 to 100 at scale 1 with end pieces of 5 and a centre of 20, the centre
    // starts at 40 and the last piece at 95, leaving fills from 5 to 40 and from 60 to 95.
    const int nCentre = nStart + (nEnd - nStart - s * p.lengths[2]) / 2;
    const int nLast = nEnd - s * p.lengths[4];
    auto at = [&](int nAlong) { return bAlongX ? POINT{nAlong, rect.top} : POINT{rect.left, nAlong}; };
    auto span = [&](int nFrom, int nTo) {
        return bAlongX ? RECT{nFrom, rect.top, nTo - 1, rect.bottom - 1}
                       : RECT{rect.left, nFrom, rect.right - 1, nTo - 1};
    };
    const int nFirstEnd = nStart + s * p.lengths[0];
    const int nCentreEnd = nCentre + s * p.lengths[2];
    // Gaps under 2 pixels, including negative ones on a short bar, get no fill. The fixed pieces
    // are drawn after the fills and so end up on top.
    if (nCentre - nFirstEnd >= 2)
    {
        StretchPiece(pDC, pieces[1], span(nFirstEnd, nCentre));
    }
    if (nLast - nCentreEnd >= 2)
    {
        StretchPiece(pDC, pieces[3], span(nCentreEnd, nLast));
    }
    DrawPiece(pDC, pieces[0], at(nStart).x, at(nStart).y);
    DrawPiece(pDC, pieces[2], at(nCentre).x, at(nCentre).y);
    DrawPiece(pDC, pieces[4], at(nLast).x, at(nLast).y);
}

// The minimum along the separator is its three pieces at natural size. The thickness is taken from
// the first piece alone.
SIZE CSkin::GetSeparatorMinSize(bool bHorizontal) const
{
    const SkinPieces& p = m_pData->pieces;
    const RECT* pieces = bHorizontal ? p.separatorHorizontal : p.separatorVertical;
    if (bHorizontal)
    {
        return SIZE{m_nScale * (PieceWidth(pieces[0]) + PieceWidth(pieces[1]) + PieceWidth(pieces[2])),
                    m_nScale * PieceHeight(pieces[0])};
    }
    return SIZE{m_nScale * PieceWidth(pieces[0]),
                m_nScale * (PieceHeight(pieces[0]) + PieceHeight(pieces[1]) + PieceHeight(pieces[2]))};
}

void CSkin::DrawSeparator(CDC* pDC, const RECT& rect, bool bHorizontal)
{
    const SkinPieces& p = m_pData->pieces;
    const int s = m_nScale;
    const RECT* pieces = bHorizontal ? p.separatorHorizontal : p.separatorVertical;
    if (bHorizontal)
    {
        const int nFirstEnd = rect.left + s * PieceWidth(pieces[0]);
        const int nLast = rect.right - s * PieceWidth(pieces[2]);
        DrawPiece(pDC, pieces[0], rect.left, rect.top);
        DrawPiece(pDC, pieces[2], nLast, rect.top);
        // The end pieces keep their size and the middle is stretched between them; a gap of less
        // than 2 pixels, or an overlap of the ends, is left without a middle.
        if (nLast - nFirstEnd >= 2)
        {
            StretchPiece(pDC, pieces[1],
                         RECT{nFirstEnd, rect.top, nLast - 1, rect.top + s * PieceHeight(pieces[1]) - 1});
        }
        return;
    }
    const int nFirstEnd = rect.top + s * PieceHeight(pieces[0]);
    const int nLast = rect.bottom - s * PieceHeight(pieces[2]);
    DrawPiece(pDC, pieces[0], rect.left, rect.top);
    DrawPiece(pDC, pieces[2], rect.left, nLast);
    if (nLast - nFirstEnd >= 2)
    {
        StretchPiece(pDC, pieces[1], RECT{rect.left, nFirstEnd, rect.left + s * PieceWidth(pieces[1]) - 1, nLast - 1});
    }
}

// ---- inner border and grid header ------------------------------------------------

void CSkin::DrawInnerBorder(CDC* pDC, const RECT& rect, bool bFocused, bool bWithGridHeader)
{
    const SkinInnerBorderPieces& b = m_pData->pieces.innerBorder;
    const SkinGridHeaderPieces& g = m_pData->pieces.header;
    const int k = bFocused ? 1 : 0;
    const int s = m_nScale;
    const int w = s * b.width;
    const int h = s * b.height;
    // Height of whatever occupies the top edge. The side borders start below it, so a header,
    // which replaces the top border and both top corners, pushes them down by its own height.
    int nTopHeight = h;
    if (bWithGridHeader)
    {
        nTopHeight = s * g.height;
        const int nRightX = rect.right - s * PieceWidth(g.right[k]);
        DrawPiece(pDC, g.left[k], rect.left, rect.top);
        DrawPiece(pDC, g.right[k], nRightX, rect.top);
        StretchPiece(pDC, g.fill[k],
                     RECT{rect.left + s * PieceWidth(g.left[k]), rect.top, nRightX - 1, rect.top + nTopHeight - 1});
    }
    else
    {
        DrawPiece(pDC, b.topLeft[k], rect.left, rect.top);
        DrawPiece(pDC, b.topRight[k], rect.right - w, rect.top);
        StretchPiece(pDC, b.top[k], RECT{rect.left + w, rect.top, rect.right - w - 1, rect.top + h - 1});
    }
    DrawPiece(pDC, b.bottomLeft[k], rect.left, rect.bottom - h);
    DrawPiece(pDC, b.bottomRight[k], rect.right - w, rect.bottom - h);
    StretchPiece(pDC, b.left[k], RECT{rect.left, rect.top + nTopHeight, rect.left + w - 1, rect.bottom - h - 1});
    StretchPiece(pDC, b.right[k], RECT{rect.right - w, rect.top + nTopHeight, rect.right - 1, rect.bottom - h - 1});
    StretchPiece(pDC, b.bottom[k], RECT{rect.left + w, rect.bottom - h, rect.right - w - 1, rect.bottom - 1});
}

// Besides returning the rectangle inside the border, this draws the border and header, so it
// belongs in the paint path. The insets repeat those used by DrawInnerBorder: a 200 by 100 rect at
// the origin with borders of 2 and a header of 18 gives 2, 18, 198, 98.
RECT CSkin::GetGridClientRect(CDC* pDC, const RECT& rect, bool bFocused)
{
    DrawInnerBorder(pDC, rect, bFocused, true);
    const int s = m_nScale;
    const SkinInnerBorderPieces& b = m_pData->pieces.innerBorder;
    return RECT{rect.left + s * b.width, rect.top + s * m_pData->pieces.header.height, rect.right - s * b.width,
                rect.bottom - s * b.height};
}

void CSkin::DrawGridHeaderSeparator(CDC* pDC, const RECT& rect, int x, bool bFocused)
{
    const int w = m_nScale * m_pData->pieces.innerBorder.width;
    // Keeps separators off the side borders: with a border of 2 and a right edge of 200, x may run
    // from 3 to 196. The piece is placed at y 0, so the header has to start at the top of the DC's
    // coordinates.
    if (w < x && x < rect.right - w - 1)
    {
        DrawPiece(pDC, m_pData->pieces.header.separator[bFocused ? 1 : 0], x, 0);
    }
}

void CSkin::DrawSortArrowPiece(CDC* pDC, const RECT& cellRect, bool bFocused, bool bAscending)
{
    const SkinGridHeaderPieces& g = m_pData->pieces.header;
    const RECT& piece = bAscending ? g.ascending[bFocused ? 1 : 0] : g.descending[bFocused ? 1 : 0];
    // Leaves one scaled pixel to the right of the arrow: at scale 2, a piece 8 wide in a cell
    // ending at 100 starts at 100 - 18 = 82. As with the separator, y is 0 and not the top of the
    // cell.
    DrawPiece(pDC, piece, cellRect.right - m_nScale * (PieceWidth(piece) + 1), 0);
}

// ---- icons -------------------------------------------------------------------------

namespace
{
// Tree icons form one horizontal strip in the skin image. The index is not checked against the
// number of icons, so callers must pass a valid one.
RECT TreeIconPiece(const SkinPieces& p, int nIndex)
{
    return MakePiece(p.treeIcons.x + nIndex * p.treeIconSize.cx, p.treeIcons.y, p.treeIconSize.cx, p.treeIconSize.cy);
}
} // namespace

void CSkin::DrawTreeIcon(CDC* pDC, POINT point, int nIndex)
{
    const DibBlendParams blend = MakeBlend(GetColor(SkinColorViewBackground));
    DrawPiece(pDC, TreeIconPiece(m_pData->pieces, nIndex), point.x, point.y, &blend);
}

void CSkin::DrawTreeIconInRect(CDC* pDC, const RECT& rect, int nIndex, const DibBlendParams* pBlend)
{
    DibBlendParams blend = MakeBlend(GetColor(SkinColorViewBackground));
    // Only the background and the extra transparency are taken from the caller; the other blend
    // settings remain those made for the view background colour.
    if (pBlend != nullptr)
    {
        blend.m_pBackground = pBlend->m_pBackground;
        blend.m_nExtraTransparency = pBlend->m_nExtraTransparency;
    }
    StretchPiece(pDC, TreeIconPiece(m_pData->pieces, nIndex), rect, &blend);
}

bool CSkin::CopyTreeIcon(int nIndex, CDibImage& target) const
{
    return CopyImagePart(TreeIconPiece(m_pData->pieces, nIndex), target);
}

bool CSkin::CopyImagePart(const RECT& rect, CDibImage& target) const
{
    const RECT clipped = ClipToImage(rect);
    // Clipping reports a part with nothing inside the image as right below left; equal edges still
    // go on to the crop. The target is freed on failure so that it does not keep an earlier
    // picture.
    if (clipped.right < clipped.left)
    {
        target.Free();
        return false;
    }
    return target.CreateCrop(*m_pData->image, clipped);
}

RECT CSkin::DrawAttachmentIcon(CDC* pDC, const RECT& rect, const DibBlendParams* pBlend)
{
    const SkinPieces& p = m_pData->pieces;
    const RECT& insets = p.attachmentCaptionInsets;
    const CDibImage& image = *m_pData->image;
    // Uncompressed 32-bit skin images are drawn with their alpha channel switched on. The caller's
    // settings are copied first, so the flag is set without changing the caller's object, and a
    // null pBlend starts from default settings.
    if (!image.IsEmpty() && image.GetBitCount() == 32 && image.GetHeader()->biCompression == BI_RGB)
    {
        DibBlendParams blend;
        if (pBlend != nullptr)
        {
            blend = *pBlend;
        }
        blend.m_bUseAlpha = 1;
        StretchPiece(pDC, p.attachmentIcon, rect, &blend);
    }
    else
    {
        StretchPiece(pDC, p.attachmentIcon, rect, pBlend);
    }
    return RECT{rect.left + insets.left, rect.top + insets.top, rect.right - insets.right, rect.bottom - insets.bottom};
}
