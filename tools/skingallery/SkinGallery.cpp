/*
 * Paints one panel that shows the skin's drawing routines side by side in their various states,
 * without creating any control. PaintPanel wraps the caller's device context and runs through the
 * painters for frames, toolbars, controls, lists, icons and cards, each with a fixed area of the
 * panel. Positions are written in unscaled units and multiplied by the skin's scale s. CPlace
 * moves the origin for each group and puts the device context back at the end of its block, so the
 * groups don't affect one another.
 */
#include "tools/skingallery/SkinGallery.h"

#include "Shared/images/DibImage.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/SkinText.h"
#include "app/themes/AppSkin.h"

namespace
{
// In unscaled units. PaintPanel covers s times this size, so with scale 2 the painted area is 2080
// x 2000 pixels.
const int kPanelWidth = 1040;
const int kPanelHeight = 1000;

// Places an element: the viewport origin moves to panel origin + s x (x, y).
class CPlace
{
public:
    // The state is saved before the origin moves. SetViewportOrgEx sets the origin rather than
    // adding to it, so a nested CPlace also counts from the panel and not from the outer one. With
    // the panel at (50, 20), s = 2 and x = 410, y = 0 the new origin is (870, 20).
    CPlace(CDC& dc, POINT origin, int s, int x, int y) : m_dc(dc), m_nSaved(dc.SaveDC())
    {
        ::SetViewportOrgEx(dc.GetSafeHdc(), origin.x + s * x, origin.y + s * y, nullptr);
    }
    // Brings back the whole saved state, including font, text colour and background mode. Nested
    // objects must end in reverse order, which block scope ensures.
    ~CPlace() { m_dc.RestoreDC(m_nSaved); }
    // A copy would restore the same saved state a second time.
    CPlace(const CPlace&) = delete;
    CPlace& operator=(const CPlace&) = delete;

private:
    CDC& m_dc;
    int m_nSaved;
};

// The minimum a card asks of its item: a number of icons and a header colour.
class CSampleItem : public ICardItem
{
public:
    CSampleItem(int nIcons, COLORREF crHeader) : m_nIcons(nIcons), m_crHeader(crHeader) {}
    int GetCardIconCount() const override { return m_nIcons; }
    // The first icon is 4 and later ones follow from 13 + n, so an item with two icons shows 4 and
    // 14.
    int GetCardIcon(int n) const override { return n == 0 ? 4 : 13 + n; }
    COLORREF GetCardHeaderColor() const override { return m_crHeader; }

private:
    int m_nIcons;
    COLORREF m_crHeader;
};

void Fill(CDC& dc, const RECT& rect, COLORREF cr)
{
    dc.FillSolidRect(&rect, cr);
}

// Cuts one piece out of the skin's image and draws it at (x, y), which must be scaled already. If
// the piece can't be copied, nothing is drawn.
void DrawImagePart(CDC& dc, CAppSkin& skin, const RECT& piece, int x, int y)
{
    CDibImage part;
    if (skin.CopyImagePart(piece, part))
    {
        // Icons carry alpha: blended over what is behind them.
        DibBlendParams blend;
        // Only 32-bit pieces have an alpha channel; the others are drawn opaque, with no blend
        // parameters.
        blend.m_bUseAlpha = part.GetBitCount() == 32 ? 1 : 0;
        // The right and bottom edges are inclusive: a piece 16 pixels wide runs from 0 to 15.
        const RECT whole = {0, 0, part.GetWidth() - 1, part.GetHeight() - 1};
        part.DrawPart(dc.GetSafeHdc(), x, y, whole, blend.m_bUseAlpha != 0 ? &blend : nullptr, skin.GetScale());
    }
}

// A status pane of fixed width and text in the bar's text colour.
class CFixedPane : public SkinStatusPane
{
public:
    // The width is returned as it is, whatever the frame passes to GetWidth, so it must be given
    // in scaled pixels.
    CFixedPane(int nWidth, LPCWSTR pszText) : m_nWidth(nWidth), m_strText(pszText) {}
    int GetWidth(int, CSkin*) override { return m_nWidth; }
    void Draw(CDC* pDC, const RECT& rect, CSkin* pSkin) override
    {
        DrawSkinText(pDC->GetSafeHdc(), pSkin->GetNormalFont(), pSkin->GetColor(SkinColorStatusBarText), m_strText,
                     rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

private:
    int m_nWidth;
    CString m_strText;
};

// Draws four window frames: active with a status bar, maximised and inactive, one with a hot and a
// pressed button, and a dialog. The columns start at 0, 410 and 720, which leaves 10 units after
// widths of 400 and 300; the two low frames are 95 high with 10 between them.
void PaintFrames(CDC& dc, POINT o, CAppSkin& skin, int s)
{
    const bool none[3] = {false, false, false};
    // The three flags stand for minimise, maximise and close, in this order.
    const bool hotClose[3] = {false, false, true};
    const bool hotMin[3] = {true, false, false};
    const bool downMax[3] = {false, true, false};
    CFixedPane ready(140 * s, L"Ready");
    CFixedPane count(90 * s, L"12 notes");
    // The status bar only points to this array and the panes in it, so they must live until the
    // frame is drawn.
    SkinStatusPane* panes[2] = {&ready, &count};
    SkinStatusBar statusBar;
    statusBar.panes = panes;
    statusBar.count = 2;
    {
        CPlace at(dc, o, s, 0, 0);
        Fill(dc, RECT{0, 0, 400 * s, 200 * s}, skin.GetColor(SkinColorWindowBackground));
        skin.DrawWindowFrame(&dc, RECT{0, 0, 400 * s, 200 * s}, true, none, none, false, L"Active window", 5, true,
                             &statusBar);
    }
    {
        CPlace at(dc, o, s, 410, 0);
        Fill(dc, RECT{0, 0, 300 * s, 200 * s}, skin.GetColor(SkinColorWindowBackground));
        skin.DrawWindowFrame(&dc, RECT{0, 0, 300 * s, 200 * s}, true, hotClose, none, true, L"Maximised, inactive", 6,
                             false, nullptr);
    }
    {
        CPlace at(dc, o, s, 720, 0);
        Fill(dc, RECT{0, 0, 300 * s, 95 * s}, skin.GetColor(SkinColorWindowBackground));
        skin.DrawWindowFrame(&dc, RECT{0, 0, 300 * s, 95 * s}, true, hotMin, downMax, false, L"Hot and pressed", 8,
                             true, nullptr);
    }
    {
        CPlace at(dc, o, s, 720, 105);
        Fill(dc, RECT{0, 0, 300 * s, 95 * s}, skin.GetColor(SkinColorWindowBackground));
        skin.DrawWindowFrame(&dc, RECT{0, 0, 300 * s, 95 * s}, false, none, hotClose, false, L"Dialog", 10, true,
                             nullptr);
    }
}

// Fills a button array and draws it as one toolbar at height y. The 40 entries are enough: the big
// bar needs 34 ids and two extra entries, 36 in all, and the small bar 25.
void PaintToolbar(CDC& dc, POINT o, CAppSkin& skin, int s, bool bSmall, int y, int nWidth)
{
    SkinToolbarButton buttons[40];
    const int nIds = bSmall ? 23 : 34;
    int nCount = 0;
    for (int id = 1; id <= nIds; ++id)
    {
        if (id == 5 || id == 12)
        {
            // An entry with id -1 goes in before buttons 5 and 12, so from there on index and id
            // drift apart: id 5 is at index 5, id 12 at index 13.
            buttons[nCount++].id = -1;
        }
        SkinToolbarButton& b = buttons[nCount++];
        b.id = id;
        b.hot = id == 2;
        b.checked = id == 3;
        b.enabled = id != 4;
        if (bSmall && id == 22)
        {
            b.text = L"10";
        }
        if (bSmall && id == 23)
        {
            b.text = L"Tahoma";
        }
        if (id == (bSmall ? 5 : 6))
        {
            b.color = RGB(214, 69, 65);
        }
    }
    const RECT bar = {0, 0, nWidth * s, skin.GetToolbarHeight(bSmall)};
    CPlace at(dc, o, s, 0, y);
    int nLeft = 0;
    int nRight = 0;
    // Works out the arrow states first, since the background needs them to draw the arrows. The
    // same 1 is passed here and to DrawToolbarButtons, so that arrows and buttons agree on the
    // scroll position.
    skin.GetToolbarArrowStates(bSmall, false, -1, nCount, 1, bar, buttons, &nLeft, &nRight, false);
    skin.DrawToolbarBackground(bSmall, &dc, bar, nLeft, nRight);
    skin.DrawToolbarButtons(bSmall, &dc, bar, buttons, nCount, 1, false, false);
}

// Draws push buttons, check and radio glyphs, and scroll bars, using small tables or the loop
// index to choose the state of each.
void PaintControls(CDC& dc, POINT o, CAppSkin& skin, int s)
{
    {
        CPlace at(dc, o, s, 0, 320);
        const int nStates[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        const LPCWSTR texts[5] = {L"Normal", L"Highlighted", L"Pressed", L"Disabled", L"Menu"};
        for (int i = 0; i < 5; ++i)
        {
            const RECT r = {i * 110 * s, 0, i * 110 * s + 104 * s, skin.GetButtonHeight() * s};
            skin.DrawButton(&dc, r, texts[i], nStates[i][0], nStates[i][1] != 0, nStates[i][2] != 0, i == 4 ? -2 : i, 0,
                            true, i == 4, 0xFEFFFF);
        }
    }
    {
        CPlace at(dc, o, s, 560, 320);
        for (int radio = 0; radio < 2; ++radio)
        {
            for (int col = 0; col < 8; ++col)
            {
                const bool bChecked = col < 4;
                // Columns 0 to 3 are checked and 4 to 7 are not; within each four, k picks the
                // state. Column 6 gives k = 2, so it is unchecked with the first two state flags
                // set together.
                const int k = col % 4;
                const RECT r = {col * 20 * s, radio * 20 * s, col * 20 * s + 16 * s, radio * 20 * s + 18 * s};
                skin.DrawCheckBoxGlyph(&dc, r, radio == 0, bChecked, k == 1 || k == 2, k == 2, k == 3);
            }
        }
    }
    {
        CPlace at(dc, o, s, 0, 370);
        // Read together with pressed by bar number: -1 means no hot part, bar 2 is the pressed
        // one, bar 4 is disabled and bar 5 is only 24 units long.
        const int hot[6] = {-1, 2, 0, 1, -1, -1};
        const bool pressed[6] = {false, false, true, false, false, false};
        for (int i = 0; i < 6; ++i)
        {
            const int nLength = i == 5 ? 24 : 150;
            const RECT v = {i * 24 * s, 0, i * 24 * s + skin.GetScrollBarWidth() * s, nLength * s};
            // The bar's place goes into the origin, so the bar itself is drawn from (0, 0). The
            // point is already scaled, hence the factor 1: with s = 2 the bar i = 3 lands 144
            // right of and 740 below the panel's corner.
            CPlace bar(dc, POINT{o.x + v.left, o.y + 370 * s}, 1, 0, 0);
            skin.DrawVScrollBar(&dc, RECT{0, 0, v.right - v.left, v.bottom}, i != 4, hot[i], pressed[i], 0, 99, 30, 40);
        }
        for (int i = 0; i < 4; ++i)
        {
            CPlace bar(dc, POINT{o.x + 160 * s, o.y + (370 + i * 22) * s}, 1, 0, 0);
            skin.DrawHScrollBar(&dc, RECT{0, 0, 200 * s, skin.GetScrollBarWidth() * s}, i != 3, i == 1 ? 2 : -1, false,
                                0, 99, 30, 60);
        }
    }
}

// Draws menu bars and icons, borders, grid parts, separators, splitters and a hint. The menus
// start at x = 380 because the scroll bars of PaintControls fill the same band up to 360.
void PaintLists(CDC& dc, POINT o, CAppSkin& skin, int s)
{
    {
        CPlace at(dc, o, s, 380, 370);
        skin.DrawMenuBarBackground(&dc, RECT{0, 0, 300 * s, 26 * s}, false);
        skin.DrawMenuBarBackground(&dc, RECT{310 * s, 0, 610 * s, 26 * s}, true);
    }
    {
        CPlace at(dc, o, s, 380, 402);
        for (int i = 0; i < 48; ++i)
        {
            for (int row = 0; row < 3; ++row)
            {
                // Each state takes two lines of 24 icons, 17 units apart, and the states are 36
                // apart. Icon 30 in state 1 lands at x = 6 * 17 = 102 and y = 36 + 17 = 53, times
                // s.
                skin.DrawMenuIcon(&dc, POINT{(i % 24) * 17 * s, (row * 36 + (i / 24) * 17) * s}, i, row == 1, row == 2);
            }
        }
    }
    {
        CPlace at(dc, o, s, 0, 530);
        for (int k = 0; k < 2; ++k)
        {
            const RECT r = {k * 110 * s, 0, k * 110 * s + 100 * s, 60 * s};
            skin.DrawInnerBorderPlain(&dc, r, k == 1);
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        CPlace at(dc, o, s, 220 + k * 210, 530);
        const RECT r = {0, 0, 200 * s, 80 * s};
        // The inner area depends on the k == 1 variant of the border, so the fill and the three
        // rows are measured from it and not from r.
        const RECT client = skin.GetGridClientRect(&dc, r, k == 1);
        Fill(dc, client, skin.GetColor(SkinColorViewBackground));
        skin.DrawGridHeaderSeparator(&dc, r, 90 * s, k == 1);
        skin.DrawSortArrowPiece(&dc, RECT{0, 0, 90 * s, 24 * s}, k == 1, k == 0);
        const RECT rows[3] = {{client.left, client.top + 4 * s, client.right, client.top + 22 * s},
                              {client.left, client.top + 24 * s, client.right, client.top + 42 * s},
                              {client.left, client.top + 44 * s, client.right, client.top + 62 * s}};
        skin.DrawSelectionBar(&dc, rows[0], true, false);
        skin.DrawSelectionBar(&dc, rows[1], false, false);
        skin.DrawSelectionBar(&dc, rows[2], true, true);
    }
    {
        CPlace at(dc, o, s, 650, 530);
        skin.DrawSeparator(&dc, RECT{0, 0, 120 * s, skin.GetSeparatorMinSize(true).cy}, true);
        skin.DrawSeparator(&dc, RECT{0, 10 * s, skin.GetSeparatorMinSize(false).cx, 70 * s}, false);
        for (int k = 0; k < 3; ++k)
        {
            // One splitter of each direction per step, both with the same state: plain for k = 0,
            // then one flag each for k = 1 and k = 2.
            skin.DrawSplitter(&dc, RECT{(20 + k * 12) * s, 10 * s, (26 + k * 12) * s, 80 * s}, false, k == 2, k == 1);
            skin.DrawSplitter(&dc, RECT{70 * s, (10 + k * 10) * s, 170 * s, (16 + k * 10) * s}, true, k == 2, k == 1);
        }
        skin.DrawHintBackground(&dc, RECT{180 * s, 10 * s, 330 * s, 50 * s});
        int l = 0;
        int r = 0;
        int t = 0;
        int b = 0;
        skin.GetHintTextMargins(&l, &r, &t, &b);
        // The margins come in pixels and are added unscaled. The text mode, font and colour set
        // below last only until the end of this block, where the restored device context drops
        // them.
        RECT text = {180 * s + l, 10 * s + t, 330 * s - r, 50 * s - b};
        ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
        ::SelectObject(dc.GetSafeHdc(), skin.GetHintFont()->GetSafeHandle());
        ::SetTextColor(dc.GetSafeHdc(), skin.GetColor(SkinColorHintText));
        ::DrawTextW(dc.GetSafeHdc(), L"A hint", -1, &text, DT_SINGLELINE | DT_VCENTER);
    }
}

// Draws the tree icons, the attachment icon, the parts of the progress bar and the icons addressed
// by GetIconRect.
void PaintIcons(CDC& dc, POINT o, CAppSkin& skin, int s)
{
    {
        CPlace at(dc, o, s, 0, 630);
        for (int i = 0; i < 72; ++i)
        {
            // Two lines of 36 icons, 18 units apart: icon 40 is the fifth of the second line, at
            // (72, 18) times s.
            skin.DrawTreeIcon(&dc, POINT{(i % 36) * 18 * s, (i / 36) * 18 * s}, i);
        }
    }
    {
        CPlace at(dc, o, s, 660, 630);
        const SIZE size = skin.GetAttachmentIconSize();
        skin.DrawAttachmentIcon(&dc, RECT{0, 0, size.cx - 1, size.cy - 1}, nullptr);
        const SkinPieces& p = skin.GetPieces();
        DrawImagePart(dc, skin, p.progress.background[0], 110 * s, 0);
        // The three background pieces stand side by side, with the matching progress pieces 20
        // units below them.
        for (int i = 0; i < 3; ++i)
        {
            DrawImagePart(dc, skin, p.progress.background[i], (110 + i * 16) * s, 0);
            DrawImagePart(dc, skin, p.progress.progress[i], (110 + i * 16) * s, 20 * s);
        }
    }
    {
        CPlace at(dc, o, s, 0, 672);
        for (int i = 0; i < 11; ++i)
        {
            DrawImagePart(dc, skin, skin.GetIconRect(i), i * 36 * s, 0);
        }
    }
}

void PaintCards(CDC& dc, POINT o, CAppSkin& skin, int s)
{
    CPlace at(dc, o, s, 0, 720);
    Fill(dc, RECT{0, 0, 1040 * s, 270 * s}, skin.GetColor(SkinColorViewBackground));
    const CSampleItem plain(0, 0xFEFFFF);
    const CSampleItem withIcons(2, RGB(214, 69, 65));
    const LPCWSTR preview = L"Shopping list, the plan for the garden and notes from Tuesday's meeting.";
    // Covers four cases: 0 and 1 are folders, 2 and 3 notes, and the odd ones are selected and
    // have icons and a header colour. The -1 in the card's right and bottom makes those edges
    // inclusive.
    for (int k = 0; k < 4; ++k)
    {
        const bool bFolder = k < 2;
        const bool bSelected = k % 2 == 1;
        const RECT card = {(k * 250 + 4) * s, 4 * s, (k * 250 + 240) * s - 1, 150 * s - 1};
        skin.DrawListCard(&dc, bFolder, card, bFolder ? L"Projects" : L"Meeting notes", preview, L"12.03.",
                          bSelected ? withIcons : plain, bSelected);
    }
    // A narrow folder card keeps the tab at the top-left tile's width.
    skin.DrawListCard(&dc, true, RECT{4 * s, 160 * s, 44 * s - 1, 260 * s - 1}, L"A", L"", L"", plain, false);
}
} // namespace

// Returns the size before scaling, as the skin isn't known here.
SIZE CSkinGallery::GetPanelSize()
{
    return SIZE{kPanelWidth, kPanelHeight};
}

// Paints the panel with its top left corner at origin, in device units. Heights are fixed by hand
// in the painters, from the frames at 0 down to the cards at 720 to 990, so a taller group needs
// those below it moved.
void CSkinGallery::PaintPanel(HDC hdc, POINT origin, CAppSkin& skin)
{
    CDC dc;
    dc.Attach(hdc);
    const int s = skin.GetScale();
    PaintFrames(dc, origin, skin, s);
    PaintToolbar(dc, origin, skin, s, false, 210, 700);
    PaintToolbar(dc, origin, skin, s, true, 260, 560);
    PaintControls(dc, origin, skin, s);
    PaintLists(dc, origin, skin, s);
    PaintIcons(dc, origin, skin, s);
    PaintCards(dc, origin, skin, s);
    // Lets go of the handle before dc ends, since hdc belongs to the caller.
    dc.Detach();
}
