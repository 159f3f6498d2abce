// Turns the element keys of "SkinInfo.ini" into pieces of the skin image.
#include "Shared/core/ConfigFile.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinReader.h"

namespace
{
// Images of a strip whose description does not count them.
const int kBigBarImages = 34;
// The 23 includes the two wide buttons, which have ids 22 and 23.
const int kSmallBarImages = 23;

// Lays pieces side by side (or one below the other) from a start point.
class CStrip
{
public:
    // The strip works on its own copy of the start point, so strips built from the same POINT do
    // not move each other.
    CStrip(POINT start, bool bVertical) : m_at(start), m_bVertical(bVertical) {}

    // The next piece: nLength along the strip, nThickness across it.
    RECT Next(int nLength, int nThickness)
    {
        // A vertical strip swaps the roles: the length becomes the height and the thickness the
        // width. The piece is taken before the position advances, and as its right and bottom are
        // inclusive, neighbours touch without overlap. From (10, 20), a horizontal Next(5, 18)
        // covers x 10 to 14 and y 20 to 37, and the next piece starts at x 15.
        RECT piece = m_bVertical ? MakePiece(m_at.x, m_at.y, nThickness, nLength)
                                 : MakePiece(m_at.x, m_at.y, nLength, nThickness);
        (m_bVertical ? m_at.y : m_at.x) += nLength;
        return piece;
    }

private:
    // Top left corner of the next piece; it moves only along the strip's direction.
    POINT m_at;
    bool m_bVertical;
};

// Reads the title bar from three rows of the image: one with the frame pieces followed by the
// normal buttons, one with highlighted buttons and one with pressed buttons.
void ReadTitle(CSkinReader& r, SkinTitlePieces& t)
{
    t.height = r.Int(L"SB_TitleBarHeight");
    const POINT at = r.Point(L"SB_TitleBarCoord");
    const POINT hot = r.Point(L"SB_TitleBarHighlightedBtnsCoord");
    const POINT down = r.Point(L"SB_TitleBarPressedBtnsCoord");
    t.leftWidth = r.Int(L"SB_TitleBarLeftPieceWidth");
    t.fillWidth = r.Int(L"SB_TitleBarFillWidth");
    t.rightWidth = r.Int(L"SB_TitleBarRightPieceWidth");
    t.buttonWidths[SkinTitleMinimize] = r.Int(L"SB_TitleBarMinimizeBtnWidth");
    t.buttonWidths[SkinTitleMaximize] = r.Int(L"SB_TitleBarMaximizeBtnWidth");
    t.buttonWidths[SkinTitleRestore] = r.Int(L"SB_TitleBarRestoreBtnWidth");
    t.buttonWidths[SkinTitleCloseMaximized] = r.Int(L"SB_TitleBarCloseBtnWidth");
    // Both close slots share one width, yet each takes its own piece from every row, so with a
    // width of 20 the last one starts 20 pixels after the one before.
    t.buttonWidths[SkinTitleClose] = t.buttonWidths[SkinTitleCloseMaximized];
    // The order of the Next calls is the order of the pieces in the image; swapping two calls
    // shifts the rectangles. With left 10, fill 4 and right 6 from x 0, the pieces start at 0, 10,
    // 20 and 24, and the first normal button at 30.
    CStrip strip(at, false);
    t.leftMaximized = strip.Next(t.leftWidth, t.height);
    t.leftNormal = strip.Next(t.leftWidth, t.height);
    t.fill = strip.Next(t.fillWidth, t.height);
    t.right = strip.Next(t.rightWidth, t.height);
    // These rows hold buttons alone, so they start directly at the first button instead of behind
    // the frame pieces.
    CStrip hotStrip(hot, false);
    CStrip downStrip(down, false);
    for (int i = 0; i < SkinTitleButtonCount; ++i)
    {
        t.buttons[i][0] = strip.Next(t.buttonWidths[i], t.height);
        t.buttons[i][1] = hotStrip.Next(t.buttonWidths[i], t.height);
        t.buttons[i][2] = downStrip.Next(t.buttonWidths[i], t.height);
    }
    t.iconPlacement = r.Point(L"SB_TitleIconPlacement");
    t.iconSize = r.Size(L"SB_TitleIconSize");
    t.iconsCoord = r.Point(L"SB_TitleIconsCoord");
}

// Cuts the window border out of one rectangle that encloses the whole frame, so only its outer
// corners and the two thicknesses are needed. No piece is taken for the top edge between the
// corners.
void ReadBorder(CSkinReader& r, SkinBorderPieces& b)
{
    const int w = b.width = r.Int(L"SB_WndBorderWidth");
    const int h = b.height = r.Int(L"SB_WndBorderHeight");
    const RECT rc = r.Rect(L"SB_WndBorderRect");
    // The edges run between the corners, with inclusive ends. For a rectangle 0, 0, 99, 49 with w
    // 4 and h 5, left is 0, 5, 3, 44 and right is 96, 5, 99, 44, while bottom is 4, 45, 95, 49.
    b.left = RECT{rc.left, rc.top + h, rc.left + w - 1, rc.bottom - h};
    b.right = RECT{rc.right - w + 1, rc.top + h, rc.right, rc.bottom - h};
    b.topLeft = MakePiece(rc.left, rc.top, w, h);
    b.topRight = MakePiece(rc.right - w + 1, rc.top, w, h);
    b.bottom = RECT{rc.left + w, rc.bottom - h + 1, rc.right - w, rc.bottom};
    b.bottomLeft = MakePiece(rc.left, rc.bottom - h + 1, w, h);
    b.bottomRight = MakePiece(rc.right - w + 1, rc.bottom - h + 1, w, h);
}

void ReadStatusBar(CSkinReader& r, SkinStatusBarPieces& s)
{
    const POINT at = r.Point(L"SB_StatusBarCoord");
    const int h = s.height = r.Int(L"SB_StatusBarHeight");
    const int nLeft = r.Int(L"SB_StatusBarLeftPieceWidth");
    const int nSectionLeft = r.Int(L"SB_StatusBarStatusSectionLeftPieceWidth");
    const int nSectionFill = r.Int(L"SB_StatusBarStatusSectionFillWidth");
    const int nSectionRight = r.Int(L"SB_StatusBarStatusSectionRightPieceWidth");
    const int nFill = r.Int(L"SB_StatusBarFillWidth");
    const int nGrip = r.Int(L"SB_StatusBarRightPieceGrepWidth");
    const int nRight = r.Int(L"SB_StatusBarRightPieceWidth");
    s.contentInsets = r.Insets(L"SB_StatusBarSectionContentDistFromBorder");
    // The seven pieces lie in one row, and the variant with the grip comes before the one without
    // it.
    CStrip strip(at, false);
    s.left = strip.Next(nLeft, h);
    s.sectionLeft = strip.Next(nSectionLeft, h);
    s.sectionFill = strip.Next(nSectionFill, h);
    s.sectionRight = strip.Next(nSectionRight, h);
    s.fill = strip.Next(nFill, h);
    s.rightWithGrip = strip.Next(nGrip, h);
    s.right = strip.Next(nRight, h);
    // One less than the piece's size: a grip piece of 16 x 20 gives 15 x 19.
    s.grip = SIZE{nGrip - 1, h - 1};
}

// Both bars share one layout and differ in the key prefix, the default image count and the wide
// buttons, which only the small bar reads.
void ReadToolbar(CSkinReader& r, bool bSmall, SkinToolbarPieces& t)
{
    const CString p = bSmall ? L"SB_SmallToolBar" : L"SB_BigToolBar";
    t.height = r.Int(p + L"Height");
    t.leftWidth = r.Int(p + L"LeftPieceWidth");
    t.leftArrowWidth = r.Int(p + L"LeftScrollBtnPieceWidths");
    t.fillWidth = r.Int(p + L"FillWidth");
    t.separatorWidth = r.Int(p + L"SeparatorWidth");
    t.rightArrowWidth = r.Int(p + L"RightScrollBtnPieceWidths");
    t.rightWidth = r.Int(p + L"RightPieceWidth");
    // Each arrow width counts four times, once per state. With left 5, arrows 10 on both sides,
    // fill 2 and separator 3, the right piece starts 5 + 40 + 2 + 3 + 40 = 90 pixels from the
    // start point.
    CStrip strip(r.Point(p + L"Coord"), false);
    t.left = strip.Next(t.leftWidth, t.height);
    for (RECT& arrow : t.leftArrows)
    {
        arrow = strip.Next(t.leftArrowWidth, t.height);
    }
    t.fill = strip.Next(t.fillWidth, t.height);
    t.separator = strip.Next(t.separatorWidth, t.height);
    for (RECT& arrow : t.rightArrows)
    {
        arrow = strip.Next(t.rightArrowWidth, t.height);
    }
    t.right = strip.Next(t.rightWidth, t.height);
    t.buttonSize = r.Size(p + L"ButtonSize");
    t.buttonsCoord = r.Point(p + L"ButtonsCoord");
    t.buttonsTop = r.Int(p + L"ButtonsTopCoord");
    // Optional: a strip without the key holds the program's own buttons only.
    int nCount = bSmall ? kSmallBarImages : kBigBarImages;
    // Read from the config directly, with the result ignored, because nCount already holds the
    // default and a skin without this key must still load.
    r.GetConfig().GetInt(p + L"ButtonCount", nCount);
    t.buttonCount = ClampSkinLength(nCount);
    if (bSmall)
    {
        const LPCWSTR names[2] = {L"FontSize", L"FontName"};
        for (int i = 0; i < 2; ++i)
        {
            // Builds names such as SB_SmallToolBarFontSizeButtonLeftPieceWidth. The order of names
            // must match SkinWideButton, since i is the index into the wide arrays.
            const CString k = p + names[i] + L"Button";
            t.wideLeft[i] = r.Int(k + L"LeftPieceWidth");
            t.wideCentre[i] = r.Int(k + L"CenterFillWidth");
            t.wideRight[i] = r.Int(k + L"RightPieceWidth");
            t.wideFinal[i] = r.Int(k + L"FinalWidth");
        }
    }
    t.colorOffset = r.Point(p + L"ButtonColorIndicatorOffset");
    t.colorSize = r.Size(p + L"ButtonColorIndicatorSize");
}

// Fills both directions from one set of seven lengths, so a vertical and a horizontal bar have
// parts of equal size and differ only in where they lie in the image.
void ReadScrollBars(CSkinReader& r, SkinScrollPieces& s)
{
    // In the order of SkinScrollPart, which indexes lengths and the pieces. The strings are lookup
    // keys and must stay spelled as the skin descriptions spell them.
    static const LPCWSTR keys[SkinScrollPartCount] = {
        L"SB_ScrollBarUpBtnHeight",          L"SB_ScrollBarFillHeight",
        L"SB_ScrollBarSliderTopHeight",      L"SB_ScrollBarSliderFillHeight",
        L"SB_ScrollBarSliderMiddleheightHeight", L"SB_ScrollBarSlliderBottomHeight",
        L"SB_ScrollBarDownBtnHeight"};
    const int w = s.width = r.Int(L"SB_ScrollBarWidth");
    const POINT vertical = r.Point(L"SB_ScrollBarVerticalCoord");
    const POINT horizontal = r.Point(L"SB_ScrollBarHorizontalCoord");
    for (int i = 0; i < SkinScrollPartCount; ++i)
    {
        s.lengths[i] = r.Int(keys[i]);
    }
    for (int k = 0; k < 4; ++k)
    {
        // The four states lie next to each other, one bar width apart: vertical bars as columns
        // going right, horizontal ones as rows going down. With a width of 16 and a start x of
        // 100, the column of state 2 begins at 132.
        CStrip column(POINT{vertical.x + k * w, vertical.y}, true);
        CStrip row(POINT{horizontal.x, horizontal.y + k * w}, false);
        for (int i = 0; i < SkinScrollPartCount; ++i)
        {
            s.vertical[k][i] = column.Next(s.lengths[i], w);
            s.horizontal[k][i] = row.Next(s.lengths[i], w);
        }
    }
}

// Each state has its own start point, so unlike the scroll bar states they may lie anywhere in the
// image.
void ReadButtons(CSkinReader& r, SkinButtonPieces& b)
{
    b.height = r.Int(L"SB_Button_Height");
    b.leftWidth = r.Int(L"SB_Button_LeftPieceWidth");
    b.fillWidth = r.Int(L"SB_Button_MiddleFillPieceWidth");
    b.rightWidth = r.Int(L"SB_Button_RightPieceWidth");
    b.dropDownRightWidth = r.Int(L"SB_DropDownButton_RightPieceWidth");
    static const LPCWSTR states[4] = {L"SB_Button_NormalCoord", L"SB_Button_HighlightedCoord",
                                      L"SB_Button_PressedCoord", L"SB_Button_DisabledCoord"};
    for (int k = 0; k < 4; ++k)
    {
        CStrip strip(r.Point(states[k]), false);
        b.pieces[k][0] = strip.Next(b.leftWidth, b.height);
        b.pieces[k][1] = strip.Next(b.fillWidth, b.height);
        b.pieces[k][2] = strip.Next(b.rightWidth, b.height);
        // The drop-down end follows the plain right end in the same row. There is no separate left
        // or fill for it, so a drop-down button has to share those of the plain one.
        b.pieces[k][3] = strip.Next(b.dropDownRightWidth, b.height);
    }
    b.imageTop = r.Int(L"SB_Button_ImageTopCoord");
    b.imageSize = r.Size(L"SB_Button_ImageSize");
    static const LPCWSTR images[4] = {L"SB_Button_ImagesCoord", L"SB_Button_ImagesHCoord", L"SB_Button_ImagesPCoord",
                                      L"SB_Button_ImagesDCoord"};
    for (int k = 0; k < 4; ++k)
    {
        b.images[k] = r.Point(images[k]);
    }
}

void ReadMenus(CSkinReader& r, SkinMenuPieces& m)
{
    m.barHeight = r.Int(L"SB_MenuBar_Height");
    const int nLeft = r.Int(L"SB_MenuBar_LeftPieceWidth");
    const int nFill = r.Int(L"SB_MenuBar_FillPieceWidth");
    const int nRight = r.Int(L"SB_MenuBar_RightPieceWidth");
    const POINT normal = r.Point(L"SB_MenuBar_NormalCoord");
    const POINT highlighted = r.Point(L"SB_MenuBar_HighlightedCoord");
    CStrip normalStrip(normal, false);
    CStrip hotStrip(POINT{normal.x, highlighted.y}, false);
    // One set of widths and one height serve both looks, so a highlighted item covers exactly the
    // area of a normal one.
    const int widths[3] = {nLeft, nFill, nRight};
    for (int i = 0; i < 3; ++i)
    {
        m.barNormal[i] = normalStrip.Next(widths[i], m.barHeight);
        m.barHighlighted[i] = hotStrip.Next(widths[i], m.barHeight);
    }
    m.iconSize = r.Size(L"SB_Menu_IconSize");
    m.selectionDistance = r.Int(L"SB_Menu_SelDistFromBorder");
    m.icons = r.Point(L"SB_Menu_IconCoord");
    m.iconsHighlighted = r.Point(L"SB_Menu_IconHCoord");
    m.iconsDisabled = r.Point(L"SB_Menu_IconDCoord");
}

// Cuts the same eight pieces from two enclosing rectangles, normal at index 0 and focused at 1.
// The thicknesses are common to both, and the area inside the frame is not taken as a piece.
void ReadInnerBorder(CSkinReader& r, SkinInnerBorderPieces& b)
{
    const int w = b.width = r.Int(L"SB_InnerBorder_Width");
    const int h = b.height = r.Int(L"SB_InnerBorder_Height");
    const RECT sets[2] = {r.Rect(L"SB_InnerBorder_NormalCoord"), r.Rect(L"SB_InnerBorder_FocusedCoord")};
    for (int k = 0; k < 2; ++k)
    {
        const RECT& rc = sets[k];
        b.topLeft[k] = MakePiece(rc.left, rc.top, w, h);
        b.topRight[k] = MakePiece(rc.right - w + 1, rc.top, w, h);
        b.bottomLeft[k] = MakePiece(rc.left, rc.bottom - h + 1, w, h);
        b.bottomRight[k] = MakePiece(rc.right - w + 1, rc.bottom - h + 1, w, h);
        // Edges stop short of the corners on both sides. For 10, 10, 29, 29 with w and h of 2, top
        // is 12, 10, 27, 11 and left is 10, 12, 11, 27.
        b.top[k] = RECT{rc.left + w, rc.top, rc.right - w, rc.top + h - 1};
        b.bottom[k] = RECT{rc.left + w, rc.bottom - h + 1, rc.right - w, rc.bottom};
        b.left[k] = RECT{rc.left, rc.top + h, rc.left + w - 1, rc.bottom - h};
        b.right[k] = RECT{rc.right - w + 1, rc.top + h, rc.right, rc.bottom - h};
    }
}

void ReadGridHeader(CSkinReader& r, SkinGridHeaderPieces& g)
{
    g.height = r.Int(L"SB_Grid_Header_Height");
    // In image order from left to right; the strip calls below use the same indices, so a new
    // width must be added in both places.
    const int widths[6] = {r.Int(L"SB_Grid_Header_LeftPieceWidth"),        r.Int(L"SB_Grid_Header_FillPieceWidth"),
                           r.Int(L"SB_Grid_Header_SeparatorWidth"),        r.Int(L"SB_Grid_Header_AscSortingArrowWidth"),
                           r.Int(L"SB_Grid_Header_DescSortingArrowWidth"), r.Int(L"SB_Grid_Header_RightPieceWidth")};
    const POINT focused = r.Point(L"SB_Grid_Header_FocusedCoord");
    const POINT normal = r.Point(L"SB_Grid_Header_NormalCoord");
    for (int k = 0; k < 2; ++k)
    {
        // Index 1 is the focused header, the same convention as the inner border.
        CStrip strip(k == 1 ? focused : normal, false);
        g.left[k] = strip.Next(widths[0], g.height);
        g.fill[k] = strip.Next(widths[1], g.height);
        g.separator[k] = strip.Next(widths[2], g.height);
        g.ascending[k] = strip.Next(widths[3], g.height);
        g.descending[k] = strip.Next(widths[4], g.height);
        g.right[k] = strip.Next(widths[5], g.height);
    }
}

// Loads the three looks of the selection bar. Only the plain one is required; the others fall
// back, so every look is usable after success.
bool ReadSelectionBars(CSkinReader& r, SkinPieces& p)
{
    // Load takes the config itself and not the reader, so earlier failures of the reader have to
    // be checked here first.
    if (!r.IsOk() || !p.selection.Load(r.GetConfig(), L"SB_SelectionBar_", L"", r.GetPath()))
    {
        return false;
    }
    if (!p.selectionNotFocused.Load(r.GetConfig(), L"SB_SelectionBar_", L"NotFoucused", r.GetPath()))
    {
        // A failed Load leaves the element as it was, so the fallback must be copied explicitly.
        p.selectionNotFocused = p.selection;
    }
    if (!p.selectionMulti.Load(r.GetConfig(), L"SB_SelectionBar_", L"MultiSelection", r.GetPath()))
    {
        // Falls back to the look settled just above, which may itself be a copy of the plain one.
        // The not focused look must therefore be resolved first.
        p.selectionMulti = p.selectionNotFocused;
    }
    return true;
}

// Same scheme as the scroll bars, with three states and five parts: one set of lengths, columns
// for vertical splitters and rows for horizontal ones, each state one width further on.
void ReadSplitter(CSkinReader& r, SkinSplitterPieces& s)
{
    static const LPCWSTR keys[5] = {L"SB_Splitter_TopPieceHeight", L"SB_Splitter_UpperFillPieceHeight",
                                    L"SB_Splitter_CenterPieceHeight", L"SB_Splitter_LowerFillPieceHeight",
                                    L"SB_Splitter_BottomPieceHeight"};
    const int w = s.width = r.Int(L"SB_Splitter_Width");
    for (int i = 0; i < 5; ++i)
    {
        s.lengths[i] = r.Int(keys[i]);
    }
    const POINT vertical = r.Point(L"SB_Splitter_VertSplitterCoord");
    const POINT horizontal = r.Point(L"SB_Splitter_HorizSplitterCoord");
    for (int k = 0; k < 3; ++k)
    {
        CStrip column(POINT{vertical.x + k * w, vertical.y}, true);
        CStrip row(POINT{horizontal.x, horizontal.y + k * w}, false);
        for (int i = 0; i < 5; ++i)
        {
            s.vertical[k][i] = column.Next(s.lengths[i], w);
            s.horizontal[k][i] = row.Next(s.lengths[i], w);
        }
    }
}

// Runs the same steps twice, for the background at k 0 and for the progress at k 1; each has its
// own height, widths and start point.
void ReadProgress(CSkinReader& r, SkinProgressPieces& p)
{
    static const LPCWSTR names[2] = {L"SB_ProgressBar_Background", L"SB_ProgressBar_Progress"};
    for (int k = 0; k < 2; ++k)
    {
        const CString n = names[k];
        const int h = r.Int(n + L"_Height");
        const int widths[3] = {r.Int(n + L"_LeftPieceWidth"), r.Int(n + L"_MiddleFillPieceWidth"),
                               r.Int(n + L"_RightPieceWidth")};
        // This key has no underscore before its last word, unlike the height and width keys built
        // above.
        CStrip strip(r.Point(n + L"Coord"), false);
        RECT* pieces = k == 0 ? p.background : p.progress;
        (k == 0 ? p.backgroundHeight : p.progressHeight) = h;
        for (int i = 0; i < 3; ++i)
        {
            pieces[i] = strip.Next(widths[i], h);
        }
    }
    p.offset = r.Insets(L"SB_ProgressBar_ProgressOffset");
}

void ReadEditorObjects(CSkinReader& r, SkinPieces& p)
{
    const POINT at = r.Point(L"TextEditorAttachmentIconCoord");
    const SIZE size = r.Size(L"TextEditorAttachmentIconSize");
    p.attachmentIcon = MakePiece(at.x, at.y, size.cx, size.cy);
    p.attachmentCaptionInsets = r.Insets(L"TextEditorAttachmentTextContentDistFromBorder");
    const int nGlass = r.Int(L"TextEditorTableCellBkgrGlassEffectPercentage");
    // Keeps the percentage within 0 to 100: 130 becomes 100 and -5 becomes 0.
    p.tableGlassPercent = nGlass < 0 ? 0 : (nGlass > 100 ? 100 : nGlass);
}
} // namespace

// Fills data.pieces group by group from the skin description. Most readers return nothing, so
// failures are collected in the reader and asked for with IsOk at a few points. On false, data may
// be partly filled and must not be used as a complete skin. m_pData is only read here, for the
// hint frame.
bool CSkin::ReadSkinPieces(CSkinData& data, CSkinReader& r)
{
    SkinPieces& p = data.pieces;
    ReadTitle(r, p.title);
    ReadBorder(r, p.border);
    ReadStatusBar(r, p.statusBar);
    ReadToolbar(r, false, p.bigBar);
    ReadToolbar(r, true, p.smallBar);
    ReadScrollBars(r, p.scroll);
    // Width and button height are repeated outside the pieces, so they must be copied after their
    // group has been read.
    data.scrollBarWidth = p.scroll.width;
    ReadButtons(r, p.button);
    data.buttonHeight = p.button.height;
    ReadMenus(r, p.menu);
    p.checkGlyphs = r.Point(L"SB_CheckBoxes_GlyphsTopLeftCoord");
    p.checkGlyphSize = r.Size(L"SB_CheckBoxes_OneGlyphSize");
    ReadInnerBorder(r, p.innerBorder);
    ReadGridHeader(r, p.header);
    if (!ReadSelectionBars(r, p))
    {
        return false;
    }
    static const LPCWSTR separators[6] = {L"SB_Separator_Horiz_Left", L"SB_Separator_Horiz_Fill",
                                          L"SB_Separator_Horiz_Right", L"SB_Separator_Vert_Top",
                                          L"SB_Separator_Vert_Fill",  L"SB_Separator_Vert_Bottom"};
    for (int i = 0; i < 3; ++i)
    {
        p.separatorHorizontal[i] = r.Rect(separators[i]);
        // The vertical keys are the second half of the table: i of 1 reads the horizontal fill
        // from index 1 and the vertical fill from index 4.
        p.separatorVertical[i] = r.Rect(separators[3 + i]);
    }
    p.treeIcons = r.Point(L"SB_Tree_IconsCoord");
    p.treeIconSize = r.Size(L"SB_Tree_IconSize");
    ReadSplitter(r, p.splitter);
    // Stops before the hint frame, whose Load goes past the reader and would not notice an earlier
    // failure.
    if (!r.IsOk())
    {
        return false;
    }
    // The hint frame is optional: without it the frame shown so far stays.
    p.hint = m_pData->pieces.hint;
    // The result is ignored on purpose: on a missing key Load leaves the hint untouched, so the
    // frame copied just before remains. Copying after this call would overwrite a frame that did
    // load.
    p.hint.Load(r.GetConfig(), L"SB_Hint_", L"", r.GetPath());
    p.hintTextInsets = r.Insets(L"SB_Hint_TextDistFromCorner");
    ReadProgress(r, p.progress);
    ReadEditorObjects(r, p);
    // Covers the reads since the last check. The text insets of the hint go through the reader,
    // unlike its frame.
    return r.IsOk();
}
