/*
 * Drives real skinned windows with the mouse and checks resizing, caption dragging, snapping and
 * the title bar buttons. The fixture takes the title height and border from the skin in its SetUp,
 * and the tests derive their grab points from them. Input goes through cursor moves, presses and
 * releases; results are read from the window rectangle, the track state, the mouse capture or the
 * pixels on the display. For the close button, the same area is drawn off screen by the skin and
 * read from the screen, and the two pixel lists are compared. Each test has to put its window in
 * front first, because the input and the screen pixels depend on what lies at that position.
 */
#include "Shared/controls/BaseWnd.h"
#include "Shared/framework/CDC.h"
#include "tests/controls/SkinnedWindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Screen coordinates with right and bottom exclusive, unlike GetWindowRectInclusive, whose right
// and bottom need 1 added to give a width or height.
RECT WindowRectOf(const CWnd& wnd)
{
    RECT rect;
    ::GetWindowRect(wnd.GetSafeHwnd(), &rect);
    return rect;
}

RECT WorkAreaOf(const CWnd& wnd)
{
    MONITORINFO info = {};
    // GetMonitorInfoW fails unless cbSize is set first; the zeroed struct would then yield an
    // empty work area.
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(wnd.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual)
{
    if (::EqualRect(&expected, &actual))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected (" << expected.left << ", " << expected.top << ", "
                                         << expected.right << ", " << expected.bottom << "), got (" << actual.left
                                         << ", " << actual.top << ", " << actual.right << ", " << actual.bottom << ")";
}

// Text for a failed pixel comparison. Only the length common to both lists is compared, so surplus
// pixels are not counted. The index is row by row: in an area 40 wide, 85 means row 2, column 5.
// Without a track state the four track values read -1.
std::string DescribeDifference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b,
                               const FrameTrackState* pTrack)
{
    size_t nFirst = 0;
    size_t nCount = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] != b[i])
        {
            // Only the first difference sets the index; later ones merely raise the count.
            nFirst = nCount == 0 ? i : nFirst;
            ++nCount;
        }
    }
    char text[200];
    snprintf(text, sizeof(text), "%zu pixels differ, first at %zu; track %d/%d/%d/%d", nCount, nFirst,
             pTrack != nullptr ? pTrack->m_nHoveredZone : -1, pTrack != nullptr ? pTrack->m_nPressedZone : -1,
             pTrack != nullptr ? pTrack->m_nFrameHit : -1, pTrack != nullptr ? int(pTrack->m_bPressedInside) : -1);
    return text;
}

class BaseWndTrackTest : public CSkinnedWindowTest
{
protected:
    void SetUp() override
    {
        CSkinnedWindowTest::SetUp();
        const SkinPieces& p = m_pSkin->GetPieces();
        // Inclusive last row of the title bar: a title height of 20 at scale 2 gives 39. Code that
        // needs an exclusive bottom adds 1.
        m_nTitleLast = p.title.height * m_pSkin->GetScale() - 1;
        // Only the border's width less one is scaled, then one pixel is added: width 4 at scale 2
        // gives 7. Tests go 2 rows below this to reach the caption and not the top resize edge.
        m_nBorder = (p.border.width - 1) * m_pSkin->GetScale() + 1;
    }

    // The close button's pixels as the skin draws them for a window of the
    // given size and state.
    std::vector<COLORREF> DrawnCloseButton(const CBaseWnd& wnd, bool bHot, bool bPressed)
    {
        // The rectangle is taken as starting at 0, 0 with inclusive ends, so a window 500 wide has
        // right = 499 and needs a bitmap 500 wide.
        const RECT& w = wnd.GetWindowRectInclusive();
        const int cx = w.right + 1;
        const int cy = w.bottom + 1;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        void* pBits = nullptr;
        HBITMAP hBitmap = CreateTopDownDib(cx, cy, &pBits);
        HGDIOBJ hOld = dc.SelectObject(hBitmap);
        // The close button is the last of the three title buttons, so only index 2 carries the
        // requested state.
        const bool hover[3] = {false, false, bHot};
        const bool pressed[3] = {false, false, bPressed};
        m_pSkin->DrawWindowFrame(&dc, RECT{0, 0, cx, cy}, wnd.IsResizable(), hover, pressed, false, L"", -1, true,
                                 nullptr);
        ::GdiFlush();
        // GDI may batch drawing calls, so the flush has to come before the bitmap's memory is read
        // directly below.
        const RECT buttons = CloseButtonRect(wnd);
        std::vector<COLORREF> pixels;
        for (int y = buttons.top; y < buttons.bottom; ++y)
        {
            for (int x = buttons.left; x < buttons.right; ++x)
            {
                // The DIB is top-down with one DWORD per pixel, so row y starts at y * cx with no
                // padding to skip. The pixels go out row by row, the order ShownCloseButton also
                // uses, which makes the two lists comparable.
                pixels.push_back(DibPixelColor(static_cast<const DWORD*>(pBits)[y * cx + x]));
            }
        }
        // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
        // first.
        dc.SelectObject(hOld);
        ::DeleteObject(hBitmap);
        return pixels;
    }

    // The close button in client coordinates (GDI rectangle).
    RECT CloseButtonRect(const CBaseWnd& wnd) const
    {
        const int nClose = m_pSkin->GetPieces().title.buttonWidths[SkinTitleClose] * m_pSkin->GetScale();
        const RECT& w = wnd.GetWindowRectInclusive();
        // The button ends flush with the right edge: in a window 500 wide with a button of 40 it
        // covers columns 460 to 499, written as left 460 and exclusive right 500.
        return RECT{w.right + 1 - nClose, 0, w.right + 1, m_nTitleLast + 1};
    }

    // Reads the button from the display itself, so anything covering the window would end up in
    // the result. The pending paint is forced out first, then messages are pumped, and only then
    // is the screen captured.
    std::vector<COLORREF> ShownCloseButton(const CBaseWnd& wnd)
    {
        ::UpdateWindow(wnd.GetSafeHwnd());
        PumpWithPreTranslate(); // the display shows what was painted a moment later
        // Mapping two points converts both corners of the RECT from client to screen coordinates
        // in one call.
        RECT rect = CloseButtonRect(wnd);
        ::MapWindowPoints(wnd.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        const CScreenPixels shown(rect);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < shown.Height(); ++y)
        {
            for (int x = 0; x < shown.Width(); ++x)
            {
                pixels.push_back(shown.At(x, y));
            }
        }
        return pixels;
    }

    // Client to screen coordinates. The result holds only until the window moves, so tests ask
    // again after a drag, snap or maximise.
    POINT ScreenPoint(const CWnd& wnd, int x, int y) const
    {
        POINT point = {x, y};
        ::ClientToScreen(wnd.GetSafeHwnd(), &point);
        return point;
    }

    int m_nTitleLast = 0;
    int m_nBorder = 0;
};
} // namespace

// Each edge is dragged far past the minimum size: it stops there, the other
// side stays, and the edge follows the cursor again from where it stopped.
TEST_F(BaseWndTrackTest, ResizeStopsAtTheMinimumSizeWithTheCursorOnTheEdge)
{
    // nDirX and nDirY point into the window, so adding them to a position on the edge shrinks the
    // window and subtracting them enlarges it. One of the two is zero in each case.
    struct EdgeCase
    {
        const char* pszEdge;
        int nHit;
        int nDirX; // towards the opposite side
        int nDirY;
    };
    const EdgeCase cases[] = {
        {"right", HTRIGHT, -1, 0},
        {"left", HTLEFT, 1, 0},
        {"bottom", HTBOTTOM, 0, -1},
        {"top", HTTOP, 0, 1},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.pszEdge);
        // A new window for each edge, so that no case starts from the size left by the one before.
        CTestFrameWnd wnd(true);
        ASSERT_TRUE(wnd.Create({150, 120, 650, 470}));
        wnd.FitToContent(SIZE{200, 100}, false, false, false); // the content fits: only remembered
        BringToFront(wnd);
        const SIZE minimum = wnd.GetMinTrackSize();
        const RECT start = WindowRectOf(wnd);
        // Right and bottom are exclusive, so the last pixel that still belongs to the window is
        // one less: with the window at 150 to 650 the right edge is grabbed at x = 649. Left and
        // top are inclusive and used as they are. The offsets 150 and 250 keep the point away from
        // the corners, which would resize in two directions.
        const POINT grab = c.nDirX < 0   ? POINT{start.right - 1, start.top + 150}
                           : c.nDirX > 0 ? POINT{start.left, start.top + 150}
                           : c.nDirY < 0 ? POINT{start.left + 250, start.bottom - 1}
                                         : POINT{start.left + 250, start.top};
        MoveCursorTo(grab.x, grab.y);
        PressLeft();
        ASSERT_NE(nullptr, wnd.GetTrackState());
        EXPECT_EQ(c.nHit, wnd.GetTrackState()->m_nFrameHit);
        EXPECT_EQ(wnd.GetSafeHwnd(), ::GetCapture());

        // The window is 500 by 350, so unlimited movement would leave only 50 pixels in either
        // direction.
        MoveCursorTo(grab.x + c.nDirX * 450, grab.y + c.nDirY * 300);
        RECT rect = WindowRectOf(wnd);
        if (c.nDirX != 0)
        {
            EXPECT_EQ(minimum.cx, rect.right - rect.left);
            // The side opposite the dragged edge must not move: dragging the right edge keeps
            // left, dragging the left edge keeps right. A size limit that shifted the window
            // instead would fail here.
            EXPECT_EQ(c.nDirX < 0 ? start.left : start.right, c.nDirX < 0 ? rect.left : rect.right);
        }
        else
        {
            EXPECT_EQ(minimum.cy, rect.bottom - rect.top);
            EXPECT_EQ(c.nDirY < 0 ? start.top : start.bottom, c.nDirY < 0 ? rect.top : rect.bottom);
        }
        // The cursor where the edge now is, plus 5 further in: the size stays.
        const POINT edge = c.nDirX < 0   ? POINT{start.left + minimum.cx - 1, grab.y}
                           : c.nDirX > 0 ? POINT{start.right - minimum.cx, grab.y}
                           : c.nDirY < 0 ? POINT{grab.x, start.top + minimum.cy - 1}
                                         : POINT{grab.x, start.bottom - minimum.cy};
        // The position is computed from the minimum size and not from the cursor, which has
        // overshot by far. An edge that followed cursor movement relative to the overshoot would
        // already react here.
        MoveCursorTo(edge.x + 5 * c.nDirX, edge.y + 5 * c.nDirY);
        EXPECT_TRUE(SameRect(rect, WindowRectOf(wnd)));
        // 10 pixels out from the edge: 10 pixels more than the minimum.
        MoveCursorTo(edge.x - 10 * c.nDirX, edge.y - 10 * c.nDirY);
        rect = WindowRectOf(wnd);
        EXPECT_EQ(c.nDirX != 0 ? minimum.cx + 10 : minimum.cy + 10,
                  c.nDirX != 0 ? rect.right - rect.left : rect.bottom - rect.top);
        ReleaseLeft();
        // The release ends the tracking completely: the track state is gone and the capture is
        // given up.
        EXPECT_EQ(nullptr, wnd.GetTrackState());
        EXPECT_EQ(nullptr, ::GetCapture());
    }
}

TEST_F(BaseWndTrackTest, CaptionDragSnapsToHalvesLiveAndToTheWorkAreaOnRelease)
{
    CTestFrameWnd wnd(true);
    ASSERT_TRUE(wnd.Create({200, 150, 800, 550}));
    BringToFront(wnd);
    const RECT work = WorkAreaOf(wnd);
    const RECT left = {work.left, work.top, work.left + (work.right - work.left) / 2, work.bottom};
    // Both halves use the same rounded-down width, measured from their own outer edge. With a work
    // area from 0 to 1921 the left half is 0 to 960 and the right half 961 to 1921, so the odd
    // column in the middle belongs to neither.
    const RECT right = {work.right - (work.right - work.left) / 2, work.top, work.right, work.bottom};
    EXPECT_TRUE(SameRect(work, wnd.GetSnapRect(SnapWorkArea)));
    EXPECT_TRUE(SameRect(left, wnd.GetSnapRect(SnapLeftHalf)));
    EXPECT_TRUE(SameRect(right, wnd.GetSnapRect(SnapRightHalf)));

    const POINT grab = ScreenPoint(wnd, 300, m_nBorder + 2);
    // Checked before pressing, because a hit on the resize edge would turn the whole test into a
    // resize.
    ASSERT_EQ(HTCAPTION, wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)));
    MoveCursorTo(grab.x, grab.y);
    PressLeft();
    MoveCursorTo(grab.x + 30, grab.y + 20);
    // Both corners move by the same 30 and 20: 200 + 30 = 230 and 550 + 20 = 570, so the size
    // stays 600 by 400.
    EXPECT_TRUE(SameRect(RECT{230, 170, 830, 570}, WindowRectOf(wnd)));
    EXPECT_EQ(SnapNone, wnd.GetSnapState());

    // The cursor's position triggers the snap, not the window's: it has to reach the first column
    // of the work area.
    MoveCursorTo(work.left, grab.y + 20);
    EXPECT_TRUE(SameRect(left, WindowRectOf(wnd))) << "the left half shows at once";
    EXPECT_EQ(SnapLeftHalf, wnd.GetSnapState());

    // Still the same drag with the button held, so the snap has to be undone live. Only the size
    // is checked, not where the window lands.
    MoveCursorTo(work.left + 200, grab.y + 60);
    RECT rect = WindowRectOf(wnd);
    EXPECT_EQ(SnapNone, wnd.GetSnapState());
    EXPECT_EQ(600, rect.right - rect.left) << "the last free size comes back";
    EXPECT_EQ(400, rect.bottom - rect.top);

    // The work area's right is exclusive, so its last column is one less.
    MoveCursorTo(work.right - 1, grab.y + 60);
    EXPECT_TRUE(SameRect(right, WindowRectOf(wnd)));
    ReleaseLeft();
    EXPECT_EQ(SnapRightHalf, wnd.GetSnapState()) << "releasing leaves the window on its half";
    // While the window fills the half, the normal rectangle must go on holding the free size, or a
    // later restore would have nothing to return to.
    const RECT normal = wnd.GetNormalRect();
    EXPECT_EQ(600, normal.right - normal.left);
    EXPECT_EQ(400, normal.bottom - normal.top);

    // To the top row: the whole work area live, maximised on release.
    const POINT again = ScreenPoint(wnd, 200, m_nBorder + 2);
    // The grab point was worked out anew because the window now sits on the right half.
    MoveCursorTo(again.x, again.y);
    PressLeft();
    MoveCursorTo(again.x, work.top);
    EXPECT_TRUE(SameRect(work, WindowRectOf(wnd)));
    ReleaseLeft();
    EXPECT_TRUE(wnd.IsZoomed());
    EXPECT_EQ(SnapWorkArea, wnd.GetSnapState());

    // Dragging the maximised window off the top row restores its free size.
    const POINT caption = ScreenPoint(wnd, 300, 3);
    MoveCursorTo(caption.x, caption.y);
    PressLeft();
    MoveCursorTo(caption.x + 10, work.top + 80);
    // The window has to leave the maximised state during the drag, before the button is released.
    EXPECT_FALSE(wnd.IsZoomed());
    rect = WindowRectOf(wnd);
    EXPECT_EQ(600, rect.right - rect.left);
    EXPECT_EQ(400, rect.bottom - rect.top);
    ReleaseLeft();
    EXPECT_EQ(nullptr, wnd.GetTrackState());
}

// Goes through the close button's states in order: normal, hot, pressed, left while pressed,
// entered again, released outside and released inside. The screen is compared with the skin's own
// drawing first; later steps reuse those captured pixels as their reference.
TEST_F(BaseWndTrackTest, TitleButtonsShowHotAndPressedAndActOnlyWhenReleasedInside)
{
    CTestFrameWnd wnd(true);
    // The window has to survive the close request below, since its pixels are read once more
    // afterwards.
    wnd.m_bCanClose = false;
    ASSERT_TRUE(wnd.Create({100, 100, 600, 400}));
    BringToFront(wnd);
    const POINT inClient = ScreenPoint(wnd, 200, 200);
    // The cursor rests in the client area first, so that the reference picture has no hot button.
    MoveCursorTo(inClient.x, inClient.y);
    const std::vector<COLORREF> normal = ShownCloseButton(wnd);
    EXPECT_EQ(DrawnCloseButton(wnd, false, false), normal);

    const RECT close = CloseButtonRect(wnd);
    const POINT onClose = ScreenPoint(wnd, (close.left + close.right) / 2, m_nTitleLast / 2);
    MoveCursorTo(onClose.x, onClose.y);
    ASSERT_NE(nullptr, wnd.GetTrackState());
    EXPECT_EQ(TitleZoneClose, wnd.GetTrackState()->m_nHoveredZone);
    const std::vector<COLORREF> hot = ShownCloseButton(wnd);
    // Without this check, a skin that drew both states alike would pass the comparison that
    // follows.
    EXPECT_NE(normal, hot);
    EXPECT_EQ(DrawnCloseButton(wnd, true, false), hot);

    PressLeft();
    EXPECT_EQ(TitleZoneClose, wnd.GetTrackState()->m_nPressedZone);
    const std::vector<COLORREF> pressed = ShownCloseButton(wnd);
    EXPECT_NE(hot, pressed);
    EXPECT_EQ(DrawnCloseButton(wnd, true, true), pressed);

    // Off the button while pressed: not pressed; back over it: pressed again.
    const POINT onCaption = ScreenPoint(wnd, 200, m_nTitleLast / 2);
    MoveCursorTo(onCaption.x, onCaption.y);
    EXPECT_FALSE(wnd.GetTrackState()->m_bPressedInside);
    // A pressed button that the cursor has left is drawn hot, not normal, as long as the mouse
    // button is held.
    EXPECT_EQ(hot, ShownCloseButton(wnd));
    MoveCursorTo(onClose.x, onClose.y);
    EXPECT_TRUE(wnd.GetTrackState()->m_bPressedInside);
    EXPECT_EQ(pressed, ShownCloseButton(wnd));

    // Released outside: nothing happens.
    MoveCursorTo(onCaption.x, onCaption.y);
    ReleaseLeft();
    EXPECT_TRUE(wnd.m_closeRequests.empty());
    EXPECT_FALSE(wnd.IsIconic());
    EXPECT_EQ(nullptr, ::GetCapture());

    // Released inside: the window is asked to close. (Pressed a few pixels
    // away from the first press, so that the two presses are no double click.)
    MoveCursorTo(onClose.x + 8, onClose.y + 1);
    PressLeft();
    ReleaseLeft();
    EXPECT_EQ(std::vector<int>{IDCANCEL}, wnd.m_closeRequests);

    // The hover ends once the cursor has left the title bar and the timer ticks.
    MoveCursorTo(onClose.x, onClose.y);
    MoveCursorTo(inClient.x, inClient.y);
    // The tick is handed straight to PreTranslateMessage, so the test need not wait for the real
    // timer. TRUE means that the window used the message up.
    MSG tick = {wnd.GetSafeHwnd(), WM_TIMER, CBaseWnd::kHoverTimerId, 0, 0, {}};
    EXPECT_TRUE(wnd.PreTranslateMessage(&tick));
    // Either outcome ends the hover: the track state is dropped, or it remains for another reason
    // with no zone hovered.
    EXPECT_TRUE(wnd.GetTrackState() == nullptr || wnd.GetTrackState()->m_nHoveredZone == TitleZoneNone);
    const std::vector<COLORREF> after = ShownCloseButton(wnd);
    EXPECT_EQ(normal, after) << DescribeDifference(normal, after, wnd.GetTrackState());
}

TEST_F(BaseWndTrackTest, FixedWindowHasOnlyTheCloseButton)
{
    CTestFrameWnd wnd(false);
    ASSERT_TRUE(wnd.Create({100, 100, 600, 400}));
    const RECT& w = wnd.GetWindowRectInclusive();
    const int nClose = m_pSkin->GetPieces().title.buttonWidths[SkinTitleClose] * m_pSkin->GetScale();
    EXPECT_EQ(TitleZoneClose, wnd.TitleZoneAt(POINT{w.right - 2, 3}));
    // Just left of the close button. With right = 499 and a button of 40, the button starts at 460
    // and this point is 456; on a window with more buttons a neighbour would be found here.
    EXPECT_EQ(TitleZoneCaption, wnd.TitleZoneAt(POINT{w.right - nClose - 3, 3}));
    const RECT buttons = wnd.GetTitleButtonsRect();
    EXPECT_EQ(nClose, buttons.right - buttons.left);
}

TEST_F(BaseWndTrackTest, DoubleClickOnTheCaptionMaximisesAndRestores)
{
    CTestFrameWnd wnd(true);
    ASSERT_TRUE(wnd.Create({200, 150, 700, 450}));
    BringToFront(wnd);
    // The first round maximises and the second restores, so the second relies on the state left by
    // the first. The caption point is computed in each round because the window has moved in
    // between.
    for (bool bMaximised : {true, false})
    {
        const POINT caption = ScreenPoint(wnd, 250, m_nBorder + 2);
        MoveCursorTo(caption.x, caption.y);
        // Both presses fall on the same pixel with no movement between them, which is what lets
        // the system count them as a double click.
        PressLeft();
        ReleaseLeft();
        PressLeft();
        ReleaseLeft();
        EXPECT_EQ(bMaximised, wnd.IsZoomed() != FALSE);
        MoveCursorTo(caption.x + 40, caption.y + 40); // the next clicks are no triple click
    }
    RECT rect;
    wnd.GetWindowRect(&rect);
    // Restoring must bring back the size given at creation: 700 - 200 = 500 and 450 - 150 = 300.
    EXPECT_EQ(500, rect.right - rect.left);
    EXPECT_EQ(300, rect.bottom - rect.top);
}
