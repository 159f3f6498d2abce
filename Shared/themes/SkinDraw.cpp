// Drawing and geometry of the skinned elements: pieces of the skin image
// drawn at the skin's integer scale. Destination rectangles of frames, bars
// and borders are GDI rectangles (right and bottom excluded) unless a
// routine says otherwise; stretch targets are inclusive.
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
// COLORREF stores blue in the high byte, so this marker is RGB(255, 255, 254). DrawToolbarButton
// compares a button's colour with it and paints no swatch on a match, so that one near-white
// cannot be shown as a swatch.
const COLORREF kNoColor = 0xFEFFFF;

// Pieces include their right and bottom pixels, so a piece one pixel wide has right equal to left
// and still counts as drawable. IsRectEmpty would reject it.
bool IsEmptyPiece(const RECT& piece)
{
    return piece.right < piece.left || piece.bottom < piece.top;
}

// In a mirrored layout the text aligns right and reads right to left; other flags pass through
// unchanged.
UINT MirroredFlags(UINT nFormat)
{
    return IsMirroredLayout(false) ? nFormat | DT_RIGHT | DT_RTLREADING : nFormat;
}

// The part of dest that shows clipped when piece was cut to clipped.
RECT MapClipped(const RECT& piece, const RECT& clipped, const RECT& dest)
{
    // 64-bit values keep the products below from overflowing. The divisions need a piece with a
    // nonzero size, so callers first test the result of ClipPiece, which is empty for any empty
    // piece.
    const LONGLONG nWidth = PieceWidth(piece);
    const LONGLONG nHeight = PieceHeight(piece);
    const LONGLONG nDestWidth = dest.right - dest.left + 1;
    const LONGLONG nDestHeight = dest.bottom - dest.top + 1;
    RECT result;
    result.left = dest.left + static_cast<LONG>((clipped.left - piece.left) * nDestWidth / nWidth);
    result.top = dest.top + static_cast<LONG>((clipped.top - piece.top) * nDestHeight / nHeight);
    // The right edge is where the next source pixel would start, minus one, so an uncut piece maps
    // exactly onto dest. With piece columns 0..9, clipped columns 0..4 and dest columns 100..129,
    // the result is 100..114. When dest is much smaller than the piece, rounding can make the
    // result empty.
    result.right = dest.left + static_cast<LONG>((clipped.right - piece.left + 1) * nDestWidth / nWidth) - 1;
    result.bottom = dest.top + static_cast<LONG>((clipped.bottom - piece.top + 1) * nDestHeight / nHeight) - 1;
    return result;
}

// Cuts a piece to the pixels the image really has. Whatever cannot be drawn comes back as the one
// form {0, 0, -1, -1}, which IsEmptyPiece recognises; a piece starting at column 300 of an image
// 200 wide ends up there because its right becomes 199.
RECT ClipPiece(const CDibImage& image, const RECT& piece)
{
    RECT clipped = {std::max<LONG>(piece.left, 0), std::max<LONG>(piece.top, 0),
                    std::min<LONG>(piece.right, image.GetWidth() - 1),
                    std::min<LONG>(piece.bottom, image.GetHeight() - 1)};
    if (image.IsEmpty() || IsEmptyPiece(piece) || IsEmptyPiece(clipped))
    {
        return RECT{0, 0, -1, -1};
    }
    return clipped;
}
} // namespace

// Draws the element into dest and returns its content rectangle.
RECT DrawSkinImageNinePart(const SkinElementMetrics& m, CDC* pDC, CDibImage* pImage, const RECT& dest,
                           const DibBlendParams* pBlend, int s);

// Needs m_pData and its image to be set, as do the drawing methods that go through it.
RECT CSkin::ClipToImage(const RECT& piece) const
{
    return ClipPiece(*m_pData->image, piece);
}

// x and y are where the uncut piece's top left pixel would land.
void CSkin::DrawPiece(CDC* pDC, const RECT& piece, int x, int y, const DibBlendParams* pBlend)
{
    const CDibImage& image = *m_pData->image;
    const RECT clipped = ClipToImage(piece);
    if (pDC == nullptr || IsEmptyPiece(clipped))
    {
        return;
    }
    const int s = m_nScale;
    // The target moves by the scaled amount cut off at the left and top, so the remaining pixels
    // stay where they would be in the full piece. A piece starting at column -2 drawn at scale 2
    // begins 4 pixels further right.
    image.DrawPart(pDC->GetSafeHdc(), x + (clipped.left - piece.left) * s, y + (clipped.top - piece.top) * s, clipped,
                   pBlend, s);
}

// Both piece and dest are inclusive. If the piece sticks out of the image, only the matching share
// of dest is painted instead of stretching the rest over all of it.
void CSkin::StretchPiece(CDC* pDC, const RECT& piece, const RECT& dest, const DibBlendParams* pBlend)
{
    const RECT clipped = ClipToImage(piece);
    if (pDC == nullptr || IsEmptyPiece(clipped) || IsEmptyPiece(dest))
    {
        return;
    }
    const RECT target = MapClipped(piece, clipped, dest);
    // Tested again because scaling a narrow clipped part down can round it to nothing even when
    // dest is not empty.
    if (!IsEmptyPiece(target))
    {
        m_pData->image->StretchDraw(pDC->GetSafeHdc(), clipped, target, false, pBlend);
    }
}

DibBlendParams CSkin::MakeBlend(COLORREF crKey) const
{
    DibBlendParams blend;
    blend.m_bUseAlpha = m_pData->imageHasAlpha ? 1 : 0;
    blend.SetKeyColor(crKey);
    return blend;
}

// ---- nine-part elements --------------------------------------------------------

RECT DrawSkinImageNinePart(const SkinElementMetrics& m, CDC* pDC, CDibImage* pImage, const RECT& dest,
                           const DibBlendParams* pBlend, int s)
{
    // x1 and y1 are the first pixels after the top left corner, x2 and y2 the first pixels of the
    // right column and bottom row. With dest 0..100, corners 4 wide and scale 2, x1 is 8 and x2 is
    // 92, so the middle covers 8..91.
    const int x1 = dest.left + s * PieceWidth(m.topLeft);
    const int y1 = dest.top + s * PieceHeight(m.topLeft);
    const int x2 = dest.right - s * PieceWidth(m.topRight);
    const int y2 = dest.bottom - s * PieceHeight(m.bottomRight);
    // Without a DC or a usable image nothing is painted, but the content rectangle is still
    // returned, so the call can also serve to measure an element.
    if (pDC != nullptr && pImage != nullptr && !pImage->IsEmpty())
    {
        HDC hDC = pDC->GetSafeHdc();
        auto draw = [&](const RECT& piece, int x, int y) {
            const RECT clipped = ClipPiece(*pImage, piece);
            if (!IsEmptyPiece(clipped))
            {
                pImage->DrawPart(hDC, x + (clipped.left - piece.left) * s, y + (clipped.top - piece.top) * s, clipped,
                                 pBlend, s);
            }
        };
        auto stretch = [&](const RECT& piece, const RECT& target) {
            const RECT clipped = ClipPiece(*pImage, piece);
            if (!IsEmptyPiece(clipped))
            {
                pImage->StretchDraw(hDC, clipped, MapClipped(piece, clipped, target), false, pBlend);
            }
        };
        draw(m.topLeft, dest.left, dest.top);
        draw(m.topRight, x2, dest.top);
        // Uses its own height rather than y2, which comes from the bottom right corner, so bottom
        // corners of different heights both end at dest.bottom.
        draw(m.bottomLeft, dest.left, dest.bottom - s * PieceHeight(m.bottomLeft));
        draw(m.bottomRight, x2, y2);
        // Once the corners meet or overlap there is no middle left, and the stretch targets would
        // be inverted. Width and height are tested apart because a low, wide element still needs
        // its top and bottom edges.
        if (x2 - 1 - x1 > 0)
        {
            if (y2 - 1 - y1 > 0)
            {
                stretch(m.centre, RECT{x1, y1, x2 - 1, y2 - 1});
            }
            stretch(m.top, RECT{x1, dest.top, x2 - 1, y1 - 1});
            stretch(m.bottom, RECT{x1, y2, x2 - 1, dest.bottom - 1});
        }
        if (y2 - 1 - y1 > 0)
        {
            stretch(m.left, RECT{dest.left, y1, x1 - 1, y2 - 1});
            stretch(m.right, RECT{x2, y1, dest.right - 1, y2 - 1});
        }
    }
    // The dist values are distances from the outer edge in skin pixels, independent of the corner
    // sizes. The result excludes right and bottom, like dest.
    return RECT{dest.left + s * m.distLeft, dest.top + s * m.distTop, dest.right - s * m.distRight,
                dest.bottom - s * m.distBottom};
}

RECT CSkin::DrawNinePart(const SkinElementMetrics& element, CDC* pDC, const RECT& dest, const DibBlendParams* pBlend)
{
    return DrawSkinImageNinePart(element, pDC, m_pData->image.get(), dest, pBlend, m_nScale);
}

void CSkin::DrawHintBackground(CDC* pDC, const RECT& rect)
{
    DrawNinePart(m_pData->pieces.hint, pDC, rect, nullptr);
}

// All four pointers must be valid, unlike in GetSelectionBarMargins, where null skips a value.
void CSkin::GetHintTextMargins(int* pLeft, int* pRight, int* pTop, int* pBottom) const
{
    const RECT& insets = m_pData->pieces.hintTextInsets;
    *pLeft = insets.left * m_nScale;
    *pRight = insets.right * m_nScale;
    *pTop = insets.top * m_nScale;
    *pBottom = insets.bottom * m_nScale;
}

RECT CSkin::DrawSelectionBar(CDC* pDC, const RECT& rect, bool bFocused, bool bMultiSelection)
{
    const SkinPieces& p = m_pData->pieces;
    // Multi-selection takes precedence over focus, so bFocused has no effect when bMultiSelection
    // is set.
    const SkinElementMetrics& element =
        bMultiSelection ? p.selectionMulti : (bFocused ? p.selection : p.selectionNotFocused);
    const DibBlendParams blend = MakeBlend(RGB(255, 255, 255));
    return DrawNinePart(element, pDC, rect, &blend);
}

void CSkin::GetSelectionBarMargins(int* pTop, int* pBottom, int* pLeft, int* pRight) const
{
    // The margins come from the focused single-selection element, whichever of the three variants
    // DrawSelectionBar will use.
    const SkinElementMetrics& m = m_pData->pieces.selection;
    const int values[4] = {m.distTop, m.distBottom, m.distLeft, m.distRight};
    int* outputs[4] = {pTop, pBottom, pLeft, pRight};
    for (int i = 0; i < 4; ++i)
    {
        if (outputs[i] != nullptr)
        {
            *outputs[i] = values[i] * m_nScale;
        }
    }
}

// ---- window frame ----------------------------------------------------------------

void CSkin::DrawWindowFrame(CDC* pDC, const RECT& wndRect, bool bHasMinMax, const bool hover[3],
                            const bool pressed[3], bool bMaximized, const CString& strCaption, int nIconIndex,
                            bool bActive, const SkinStatusBar* pStatusBar)
{
    const SkinTitlePieces& t = m_pData->pieces.title;
    const SkinBorderPieces& b = m_pData->pieces.border;
    const int s = m_nScale;
    // Only the size of wndRect is used. Everything below is placed from 0, 0, so the DC's origin
    // must be the window's top left corner.
    const int w = wndRect.right - wndRect.left;
    const int h = wndRect.bottom - wndRect.top;
    // Pressed wins over hover: image 2 is pressed, 1 hover and 0 normal. The flag arrays are
    // ordered minimize, maximize or restore, close.
    auto button = [&](int nButton, int nFlag) -> const RECT& {
        return t.buttons[nButton][pressed[nFlag] ? 2 : (hover[nFlag] ? 1 : 0)];
    };
    const int nClose = bMaximized ? SkinTitleCloseMaximized : SkinTitleClose;
    // Buttons are laid out from the right edge inwards, and x stays at the left edge of the last
    // one placed. In a window 300 wide at scale 1 with buttons 20 wide, they start at 280, 260 and
    // 240; the right title piece then ends where the last one begins.
    int x = w - s * t.buttonWidths[nClose];
    DrawPiece(pDC, button(nClose, 2), x, 0);
    if (bHasMinMax)
    {
        const int nMiddle = bMaximized ? SkinTitleRestore : SkinTitleMaximize;
        x -= s * t.buttonWidths[nMiddle];
        DrawPiece(pDC, button(nMiddle, 1), x, 0);
        x -= s * t.buttonWidths[SkinTitleMinimize];
        DrawPiece(pDC, button(SkinTitleMinimize, 0), x, 0);
    }
    DrawPiece(pDC, bMaximized ? t.leftMaximized : t.leftNormal, 0, 0);
    const int nRightX = x - s * t.rightWidth;
    DrawPiece(pDC, t.right, nRightX, 0);
    StretchPiece(pDC, t.fill, RECT{s * t.leftWidth, 0, nRightX - 1, s * t.height - 1});
    if (nIconIndex != -1)
    {
        // Icons sit side by side in the skin image, so index 2 with icons 16 wide starts 32 pixels
        // right of iconsCoord.x. An index of -1 means no icon.
        const RECT icon = MakePiece(t.iconsCoord.x + nIconIndex * t.iconSize.cx, t.iconsCoord.y, t.iconSize.cx,
                                    t.iconSize.cy);
        DrawPiece(pDC, icon, s * t.iconPlacement.x, s * t.iconPlacement.y);
    }
    if (pDC != nullptr)
    {
        // Keeps 4 scaled pixels free next to the left and right title pieces.
        const RECT caption = {s * t.leftWidth + 4 * s, 0, nRightX - 4 * s - 1, s * t.height};
        DrawSkinText(pDC->GetSafeHdc(), GetFont(SkinFontTitle),
                     GetColor(bActive ? SkinColorWindowCaptionActive : SkinColorWindowCaptionInactive), strCaption,
                     caption, MirroredFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
    }
    const int nTop = s * t.height;
    if (!bMaximized)
    {
        // The sides run from below the top corner pieces to above the bottom ones, which may
        // differ in height on the left and right.
        const int nSideTop = s * (t.height + PieceHeight(b.topLeft));
        StretchPiece(pDC, b.left, RECT{0, nSideTop, s * b.width - 1, h - s * PieceHeight(b.bottomLeft) - 1});
        StretchPiece(pDC, b.right,
                     RECT{w - s * b.width, nSideTop, w - 1, h - s * PieceHeight(b.bottomRight) - 1});
        DrawPiece(pDC, b.topLeft, 0, nTop);
        DrawPiece(pDC, b.topRight, w - s * PieceWidth(b.topRight), nTop);
    }
    if (pStatusBar != nullptr && pStatusBar->visible)
    {
        // When maximized, the band is pushed below the window's bottom by about the border width,
        // so its lowest rows are cut off. With a border width of 4 the shift is 4 at scale 1 and 7
        // at scale 2. GetBottomFrameHeight reserves less room in that state to match.
        const int nShift = bMaximized ? s * (b.width - 1) + 1 : 0;
        const RECT band = {0, h - s * m_pData->pieces.statusBar.height + nShift, w, h + nShift};
        DrawStatusBar(pDC, band, pStatusBar->panes, pStatusBar->count, bHasMinMax && !bMaximized);
    }
    else if (!bMaximized)
    {
        // The bottom border is drawn only when no status bar takes its place.
        const int nBottomH = s * PieceHeight(b.bottomLeft);
        StretchPiece(pDC, b.bottom,
                     RECT{s * PieceWidth(b.bottomLeft), h - nBottomH, w - s * PieceWidth(b.bottomRight) - 1, h - 1});
        DrawPiece(pDC, b.bottomLeft, 0, h - nBottomH);
        DrawPiece(pDC, b.bottomRight, w - s * PieceWidth(b.bottomRight), h - nBottomH);
    }
}

// Returns 5 outside the title, 0 over the left piece, 1 over the caption, 2 for minimize, 3 for
// maximize and 4 for close. The x comparisons use plain widths counted from zero, so
// titleRect.left has to be 0 in the coordinates of point.
int CSkin::HitTestTitleBar(const RECT& titleRect, bool bHasMinMax, POINT point) const
{
    const SkinTitlePieces& t = m_pData->pieces.title;
    const int s = m_nScale;
    if (!::PtInRect(&titleRect, point))
    {
        return 5;
    }
    if (point.x <= s * t.leftWidth)
    {
        return 0;
    }
    // e is the boundary left of the button being tested. It moves left by one button at a time, in
    // the order DrawWindowFrame places them, so the tests must stay in this sequence.
    int e = titleRect.right + 1 - titleRect.left - s * t.buttonWidths[SkinTitleClose];
    if (point.x > e)
    {
        return 4;
    }
    if (!bHasMinMax)
    {
        return 1;
    }
    e -= s * t.buttonWidths[SkinTitleMaximize];
    if (point.x > e)
    {
        return 3;
    }
    return point.x < e - s * t.buttonWidths[SkinTitleMinimize] - 1 ? 1 : 2;
}

RECT CSkin::GetTitleButtonsRect(RECT* pOut, const RECT& wndRect, bool bHasMinMax) const
{
    const SkinTitlePieces& t = m_pData->pieces.title;
    int nWidth = t.buttonWidths[SkinTitleClose];
    if (bHasMinMax)
    {
        nWidth += t.buttonWidths[SkinTitleMaximize] + t.buttonWidths[SkinTitleMinimize];
    }
    // Only the left edge moves; the result keeps the full height of wndRect, not just that of the
    // title.
    RECT rect = wndRect;
    rect.left = rect.right - m_nScale * nWidth;
    if (pOut != nullptr)
    {
        *pOut = rect;
    }
    return rect;
}

RECT CSkin::GetClientAreaRect(const RECT& rect, bool bHasStatusBar, bool bMaximized) const
{
    const int s = m_nScale;
    // With a border width of 4 at scale 2, c is 7, so the left edge moves in by 7 and the right
    // edge by 6.
    const int c = bMaximized ? 0 : s * (m_pData->pieces.border.width - 1) + 1;
    RECT client = rect;
    client.left += c;
    client.right -= c - 1;
    client.top += s * m_pData->pieces.title.height;
    client.bottom -= GetBottomFrameHeight(bMaximized, bHasStatusBar);
    // A frame larger than the window leaves an empty client area, never an inverted one.
    client.top = std::min(client.top, rect.bottom);
    // Uses the top already limited above, so the order matters. In a window 20 high with a title
    // 30 high, top becomes 20 and bottom is raised to the same 20.
    client.bottom = std::max(client.bottom, client.top);
    client.left = std::min(client.left, rect.right);
    client.right = std::max(client.right, client.left);
    return client;
}

// Gives the height the client area gives up at the bottom, for the status bar or else for the
// bottom border.
int CSkin::GetBottomFrameHeight(bool bMaximized, bool bHasStatusBar) const
{
    const SkinPieces& p = m_pData->pieces;
    const int h = bHasStatusBar ? p.statusBar.height - 1 : PieceHeight(p.border.bottomLeft) - 1;
    // For a status bar 20 high at scale 1, a normal window gives 19 + 1 = 20. With a border width
    // of 4, a maximized one gives 19 - 3 = 16, the part of the band still visible after
    // DrawWindowFrame shifts it down by 4.
    return bMaximized ? m_nScale * (h - (p.border.width - 1)) : m_nScale * h + 1;
}

void CSkin::DrawStatusBar(CDC* pDC, const RECT& rect, SkinStatusPane* const* pPanes, int nCount, bool bGrip)
{
    const SkinStatusBarPieces& p = m_pData->pieces.statusBar;
    const int s = m_nScale;
    // The fill covers the whole bar, so it must come first; the end pieces and sections are
    // painted over it.
    StretchPiece(pDC, p.fill, RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1});
    DrawPiece(pDC, p.left, rect.left, rect.top);
    const RECT& right = bGrip ? p.rightWithGrip : p.right;
    DrawPiece(pDC, right, rect.right - s * PieceWidth(right), rect.top);
    int x = rect.left + s * PieceWidth(p.left);
    // Every pane is given this same full width between the end pieces, not what earlier panes have
    // left over.
    const int nAvailable = rect.right - s * PieceWidth(right) - x;
    const int nSectionEnds = s * (PieceWidth(p.sectionLeft) + PieceWidth(p.sectionRight));
    for (int i = 0; i < nCount; ++i)
    {
        const int nWidth = pPanes[i]->GetWidth(nAvailable, this);
        // The section art needs more than 2 pixels between its ends. With ends 3 wide each at
        // scale 1, a pane must be at least 9 wide. A narrower pane has no section behind it but
        // still draws its content and takes up its width.
        if (nWidth > nSectionEnds + 2)
        {
            const int nRightX = x + nWidth - s * PieceWidth(p.sectionRight);
            DrawPiece(pDC, p.sectionLeft, x, rect.top);
            StretchPiece(pDC, p.sectionFill,
                         RECT{x + s * PieceWidth(p.sectionLeft), rect.top, nRightX - 1, rect.bottom - 1});
            DrawPiece(pDC, p.sectionRight, nRightX, rect.top);
        }
        if (pDC != nullptr)
        {
            const RECT content = {x + s * p.contentInsets.left, rect.top + s * p.contentInsets.top,
                                  x + nWidth - s * p.contentInsets.right, rect.bottom - s * p.contentInsets.bottom};
            pPanes[i]->Draw(pDC, content, this);
        }
        x += nWidth + s * m_pData->distBetweenStatusbarSections;
    }
}

// ---- toolbars ----------------------------------------------------------------------

int CSkin::GetToolbarHeight(bool bSmallBar) const
{
    return m_nScale * (bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar).height;
}

// nImage lets a button show another button's picture. It applies only to ids above 0 and only
// within 1..buttonCount; otherwise the id picks the picture, so a separator stays -1.
int CSkin::GetToolbarImage(bool bSmallBar, int nId, int nImage) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    return nId > 0 && nImage > 0 && nImage <= bar.buttonCount ? nImage : nId;
}

bool CSkin::IsWideToolbarButton(bool bSmallBar, int nButtonId) const
{
    // Callers subtract 22 from these ids to index the wide arrays, so this test and those
    // subtractions must change together.
    return bSmallBar && (nButtonId == 22 || nButtonId == 23);
}

// Id -1 gives the separator's size. A wide button gets its final on-screen width but keeps the
// common height. bUnscaled returns skin image pixels, which GetToolbarButtonPieceRect needs to
// find its source.
SIZE CSkin::GetToolbarButtonSize(bool bSmallBar, int nButtonId, bool bUnscaled) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    SIZE size = bar.buttonSize;
    if (nButtonId == -1)
    {
        size = SIZE{PieceWidth(bar.separator), PieceHeight(bar.separator)};
    }
    else if (IsWideToolbarButton(bSmallBar, nButtonId))
    {
        size.cx = bar.wideFinal[nButtonId - 22];
    }
    if (!bUnscaled)
    {
        size.cx *= m_nScale;
        size.cy *= m_nScale;
    }
    return size;
}

RECT CSkin::GetToolbarButtonsArea(bool bSmallBar, const RECT& barRect) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const int s = m_nScale;
    // Right is inclusive here while bottom is not. The left arrow overlaps the left piece by one
    // skin pixel, hence the -1. For a bar 0..400 at scale 1 with end pieces 5 and arrows 10 wide,
    // the area is 14..384, which is 371 pixels.
    return RECT{barRect.left + s * (bar.leftWidth + bar.leftArrowWidth - 1), barRect.top,
                barRect.right - s * (bar.rightWidth + bar.rightArrowWidth) - 1, barRect.bottom};
}

namespace
{
// Scaled width of a button: the size of the image it shows.
int ButtonWidth(const CSkin& skin, bool bSmallBar, const SkinToolbarButton& button)
{
    return skin.GetToolbarButtonSize(bSmallBar, skin.GetToolbarImage(bSmallBar, button.id, button.image), false).cx;
}
} // namespace

// Arrow states are 0 normal, 1 hover, 2 pressed and 3 disabled, and they index the arrow images in
// DrawToolbarBackground. A negative nMouseX highlights neither arrow.
void CSkin::GetToolbarArrowStates(bool bSmallBar, bool bPressed, int nMouseX, int nCount, int nFirst,
                                  const RECT& barRect, const SkinToolbarButton* pButtons, int* pLeft, int* pRight,
                                  bool bRightAligned) const
{
    const RECT area = GetToolbarButtonsArea(bSmallBar, barRect);
    int nSum = 0;
    for (int i = std::max(nFirst, 0); i < nCount; ++i)
    {
        nSum += ButtonWidth(*this, bSmallBar, pButtons[i]);
    }
    const int nAreaWidth = area.right - area.left + 1;
    const int nPressed = bPressed ? 1 : 0;
    // In a left-aligned bar the left arrow leads back to the buttons before nFirst, and the right
    // arrow works while the remaining ones do not fit. A right-aligned bar swaps these two
    // conditions.
    const bool bLeftEnabled = bRightAligned ? nAreaWidth < nSum : nFirst > 0;
    *pLeft = !bLeftEnabled ? 3 : (nMouseX >= 0 && nMouseX < area.left ? nPressed + 1 : 0);
    const bool bRightDisabled = bRightAligned ? nFirst < 1 : nAreaWidth >= nSum;
    *pRight = bRightDisabled ? 3 : (nMouseX <= area.right ? 0 : nPressed + 1);
}

void CSkin::DrawToolbarBackground(bool bSmallBar, CDC* pDC, const RECT& barRect, int nLeftState, int nRightState)
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const int s = m_nScale;
    const RECT area = GetToolbarButtonsArea(bSmallBar, barRect);
    // The pieces are drawn at y 0 and the left ones from x 0, so barRect should start at the DC's
    // origin.
    DrawPiece(pDC, bar.left, 0, 0);
    // The mask keeps the index within the four arrow images.
    DrawPiece(pDC, bar.leftArrows[nLeftState & 3], s * (bar.leftWidth - 1), 0);
    DrawPiece(pDC, bar.rightArrows[nRightState & 3], area.right + 1, 0);
    DrawPiece(pDC, bar.right, area.right + s * bar.rightArrowWidth + 1, 0);
    // Only the bottom needs the -1, because the area's right is already inclusive.
    StretchPiece(pDC, bar.fill, RECT{area.left, area.top, area.right, area.bottom - 1});
}

namespace
{
// X of the first shown button: the area's left, or for a right-aligned bar
// where the shown buttons end at the area's right.
int FirstButtonX(const RECT& area, int nShownWidth, bool bRightAligned)
{
    // The +1 makes up for the inclusive right: area 14..384 with 100 pixels of buttons starts at
    // 285 and ends on 384. If the buttons are wider than the area, the start lies left of it.
    return bRightAligned ? area.right + 1 - nShownWidth : area.left;
}
} // namespace

void CSkin::DrawToolbarButtons(bool bSmallBar, CDC* pDC, const RECT& barRect, const SkinToolbarButton* pButtons,
                               int nCount, int nFirst, bool bRightAligned, bool bMouseDown)
{
    if (pDC == nullptr)
    {
        return;
    }
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const RECT area = GetToolbarButtonsArea(bSmallBar, barRect);
    const int nSaved = pDC->SaveDC();
    // IntersectClipRect excludes the right edge, hence the +1. The clip keeps overflowing buttons
    // off the arrows, and RestoreDC must undo it before the caller draws again.
    pDC->IntersectClipRect(area.left, area.top, area.right + 1, area.bottom);
    int nShown = 0;
    // A negative nFirst starts at the first button. The total is needed before drawing because a
    // right-aligned bar derives its first x from it.
    for (int i = std::max(nFirst, 0); i < nCount; ++i)
    {
        nShown += ButtonWidth(*this, bSmallBar, pButtons[i]);
    }
    int x = FirstButtonX(area, nShown, bRightAligned);
    for (int i = std::max(nFirst, 0); i < nCount; ++i)
    {
        const SkinToolbarButton& button = pButtons[i];
        if (button.id == -1)
        {
            // Separators start at the top of the bar, while buttons start at buttonsTop.
            DrawPiece(pDC, bar.separator, x, 0);
        }
        else
        {
            DrawToolbarButton(bSmallBar, pDC, POINT{x, m_nScale * bar.buttonsTop},
                              GetToolbarImage(bSmallBar, button.id, button.image), button.text, button.color,
                              button.enabled, button.hot, button.checked, bMouseDown);
        }
        x += ButtonWidth(*this, bSmallBar, button);
    }
    pDC->RestoreDC(nSaved);
}

RECT CSkin::GetToolbarButtonPieceRect(bool bSmallBar, int nId, bool bEnabled, bool bHot, bool bChecked,
                                      bool bMouseDown) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    int x = bar.buttonsCoord.x;
    // Button images follow one another without a gap in id order, so the source x is the sum of
    // the unscaled widths of all lower ids. With common buttons 24 wide, id 4 starts 72 pixels
    // after the first.
    for (int nOther = 1; nOther < nId; ++nOther)
    {
        x += GetToolbarButtonSize(bSmallBar, nOther, true).cx;
    }
    int nRow = 0;
    // Row 0 is normal, 1 pressed or checked, 2 hover and 3 disabled. Disabled overrides the rest,
    // and the mouse button matters only for a hot button.
    if (!bEnabled)
    {
        nRow = 3;
    }
    else if (bHot || bChecked)
    {
        nRow = bMouseDown || bChecked ? 1 : 2;
    }
    const SIZE size = GetToolbarButtonSize(bSmallBar, nId, true);
    // Rows are one pixel apart: with buttons 22 high, row 2 starts 46 pixels below row 0.
    return MakePiece(x, bar.buttonsCoord.y + nRow * (bar.buttonSize.cy + 1), size.cx, size.cy);
}

void CSkin::DrawToolbarButton(bool bSmallBar, CDC* pDC, POINT point, int nId, const CString& strText,
                              COLORREF crColor, bool bEnabled, bool bHot, bool bChecked, bool bMouseDown)
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const int s = m_nScale;
    if (nId == -1)
    {
        DrawPiece(pDC, bar.separator, point.x, point.y);
        return;
    }
    const RECT piece = GetToolbarButtonPieceRect(bSmallBar, nId, bEnabled, bHot, bChecked, bMouseDown);
    if (IsWideToolbarButton(bSmallBar, nId))
    {
        // The text shifts under the same condition that selects the pressed row, so label and
        // picture move together.
        DrawToolbarWideButton(bar, pDC, point, nId - 22, piece, strText,
                              bEnabled && (bChecked || (bHot && bMouseDown)));
    }
    else
    {
        DrawPiece(pDC, piece, point.x, point.y);
    }
    if (crColor != kNoColor && pDC != nullptr)
    {
        const RECT swatch = {point.x + s * bar.colorOffset.x, point.y + s * bar.colorOffset.y,
                             point.x + s * (bar.colorOffset.x + bar.colorSize.cx),
                             point.y + s * (bar.colorOffset.y + bar.colorSize.cy)};
        DrawGlassRect(pDC, swatch, crColor, true, true, 100.0);
    }
}

void CSkin::DrawToolbarWideButton(const SkinToolbarPieces& bar, CDC* pDC, POINT point, int nWide, const RECT& piece,
                                  const CString& strText, bool bShift)
{
    const int s = m_nScale;
    // Left, centre and right are source slice widths, while nFinal is the width on screen. With
    // slices 4, 10 and 12 and a final width of 100 at scale 1, the centre is stretched over 4..83
    // and the right slice starts at 84.
    const int nLeft = bar.wideLeft[nWide];
    const int nCentre = bar.wideCentre[nWide];
    const int nRight = bar.wideRight[nWide];
    const int nFinal = bar.wideFinal[nWide];
    const int nTop = piece.top;
    const int nBottom = piece.bottom;
    DrawPiece(pDC, RECT{piece.left, nTop, piece.left + nLeft - 1, nBottom}, point.x, point.y);
    const int nRightX = point.x + s * (nFinal - nRight);
    StretchPiece(pDC, RECT{piece.left + nLeft, nTop, piece.left + nLeft + nCentre - 1, nBottom},
                 RECT{point.x + s * nLeft, point.y, nRightX - 1, point.y + s * (nBottom - nTop + 1) - 1});
    DrawPiece(pDC, RECT{piece.left + nLeft + nCentre, nTop, piece.left + nLeft + nCentre + nRight - 1, nBottom},
              nRightX, point.y);
    if (pDC != nullptr)
    {
        // This rectangle excludes right and bottom, unlike the stretch target above, so it has no
        // -1.
        RECT text = {point.x + s * nLeft, point.y, nRightX, point.y + s * (nBottom - nTop + 1)};
        if (bShift)
        {
            ::OffsetRect(&text, 1, 1);
        }
        DrawSkinText(pDC->GetSafeHdc(), GetNormalFont(), GetColor(SkinColorToolbarText), strText, text,
                     MirroredFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS));
    }
}

// Returns the id of the button under the point, -1 over a separator and -2 where there is none.
// The layout repeats that of DrawToolbarButtons and must stay in step with it, or clicks would
// land on the wrong button.
int CSkin::ToolbarButtonFromPoint(bool bSmallBar, const RECT& barRect, const SkinToolbarButton* pButtons, int nCount,
                                  int nFirst, POINT point, bool bRightAligned) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const RECT area = GetToolbarButtonsArea(bSmallBar, barRect);
    const int nTop = m_nScale * bar.buttonsTop;
    // The vertical range counts from 0 and not from barRect.top, so point must be relative to the
    // top of the bar.
    if (point.x < area.left || point.x > area.right || point.y < nTop || point.y >= nTop + m_nScale * bar.buttonSize.cy)
    {
        return -2;
    }
    int nShown = 0;
    for (int i = std::max(nFirst, 0); i < nCount; ++i)
    {
        nShown += ButtonWidth(*this, bSmallBar, pButtons[i]);
    }
    int x = FirstButtonX(area, nShown, bRightAligned);
    for (int i = std::max(nFirst, 0); i < nCount; ++i)
    {
        const int nWidth = ButtonWidth(*this, bSmallBar, pButtons[i]);
        if (point.x >= x && point.x < x + nWidth)
        {
            return pButtons[i].id;
        }
        x += nWidth;
    }
    return -2;
}

// nEnd is exclusive. If several buttons share the id, the first one from nStart on wins, which
// matters for separators because they all have id -1. An id not in the range gives an all-zero
// rectangle.
RECT CSkin::GetToolbarButtonRect(const RECT& barRect, bool bSmallBar, const SkinToolbarButton* pButtons, int nEnd,
                                 int nStart, int nId, bool bRightAligned) const
{
    const SkinToolbarPieces& bar = bSmallBar ? m_pData->pieces.smallBar : m_pData->pieces.bigBar;
    const RECT area = GetToolbarButtonsArea(bSmallBar, barRect);
    int nShown = 0;
    for (int i = std::max(nStart, 0); i < nEnd; ++i)
    {
        nShown += ButtonWidth(*this, bSmallBar, pButtons[i]);
    }
    int x = FirstButtonX(area, nShown, bRightAligned);
    const int nTop = m_nScale * bar.buttonsTop;
    for (int i = std::max(nStart, 0); i < nEnd; ++i)
    {
        const SIZE size =
            GetToolbarButtonSize(bSmallBar, GetToolbarImage(bSmallBar, pButtons[i].id, pButtons[i].image), false);
        if (pButtons[i].id == nId)
        {
            // Right and bottom are excluded. The result is not cut to the buttons area, so a
            // button that does not fit can reach beyond it.
            return RECT{x, nTop, x + size.cx, nTop + size.cy};
        }
        x += size.cx;
    }
    return RECT{0, 0, 0, 0};
}
