/*
 * Creates real windows with the loaded skin and checks the frame that the skin draws in place of
 * the system caption: hit testing, size limits, painting, and the list of live windows. The
 * fixture turns the skin's measures into pixel positions, so the expected values follow the skin
 * and its scale rather than fixed numbers. Hit tests go through WM_NCHITTEST as the system would
 * send them, while the painting tests read pixels back from the screen and so need the window in
 * front.
 */
#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/WindowRegistry.h"
#include "Shared/core/MirroredLayout.h"
#include "tests/controls/LayoutTestSupport.h"
#include "tests/controls/SkinnedWindowTestSupport.h"
#include "tests/framework/FreeGdiSlots.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Metrics of the loaded skin in screen pixels.
struct FrameMetrics
{
    // The skin's scale factor; the other metrics are already multiplied by it.
    int s;
    int h; // last row of the title bar
    // Also the last row or column that still counts as border, since the zone starts at 0: b is an
    // edge, b + 1 is not.
    int b; // border width
    int close;
    int maximize;
    SIZE grip; // grip piece width - 1, height - 1
};

FrameMetrics GetFrameMetrics(const CSkin& skin)
{
    const SkinPieces& p = skin.GetPieces();
    const int s = skin.GetScale();
    // A title 20 pixels high at scale 1 gives h = 19, so row 20 is the first below it. A border 4
    // wide at scale 2 gives b = 3 * 2 + 1 = 7.
    return {s,
            p.title.height * s - 1,
            (p.border.width - 1) * s + 1,
            p.title.buttonWidths[SkinTitleClose] * s,
            p.title.buttonWidths[SkinTitleMaximize] * s,
            SIZE{p.statusBar.grip.cx * s, p.statusBar.grip.cy * s}};
}

struct HitCase
{
    const char* pszWhere;
    POINT point; // client coordinates
    int nExpected;
};

// Asks the window about each point and names the point on failure, so one bad entry does not hide
// the rest of the table.
void ExpectHits(CBaseWnd& wnd, const std::vector<HitCase>& cases)
{
    for (const HitCase& c : cases)
    {
        // WM_NCHITTEST carries screen coordinates, while the tables are written in client
        // coordinates to stay independent of where the window stands.
        POINT screen = c.point;
        ::ClientToScreen(wnd.GetSafeHwnd(), &screen);
        const LRESULT hit = wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(c.nExpected, hit) << c.pszWhere << " (" << c.point.x << ", " << c.point.y << ")";
    }
}

class BaseWndFrameTest : public CSkinnedWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next line reads m_pSkin.
        CSkinnedWindowTest::SetUp();
        m = GetFrameMetrics(*m_pSkin);
    }

    FrameMetrics m = {};
};
} // namespace

TEST_F(BaseWndFrameTest, CreationTakesTheCaptionAwayAndListsTheWindow)
{
    // Other windows may already be alive, so the test compares with this count instead of with
    // zero. The new window is expected at the end of the list, at index nBefore.
    const int nBefore = CBaseWnd::GetLiveWindowCount();
    auto pWnd = std::make_unique<CTestFrameWnd>(true);
    // The window is listed from construction on, before it has a handle.
    EXPECT_EQ(nBefore + 1, CBaseWnd::GetLiveWindowCount());
    EXPECT_EQ(pWnd.get(), CBaseWnd::GetLiveWindow(nBefore));
    // The content size before any layout has set one.
    EXPECT_EQ(320, pWnd->GetContentSize().cx);
    EXPECT_EQ(240, pWnd->GetContentSize().cy);
    ASSERT_TRUE(pWnd->Create({100, 100, 500, 400}));
    EXPECT_TRUE(pWnd->IsFrameInitialised());
    EXPECT_EQ(0u, pWnd->GetStyle() & WS_CAPTION);
    // Both corners belong to the rectangle: a window from 100 to 500 is 400 wide and ends at
    // column 399, and 300 rows end at row 299.
    const RECT& w = pWnd->GetWindowRectInclusive();
    EXPECT_EQ(399, w.right);
    EXPECT_EQ(299, w.bottom);
    EXPECT_EQ(m.h, pWnd->GetTitleBarRect().bottom);
    // Copied now, because the object that holds the handle is gone after the reset. Deleting the
    // object must destroy the window and unlist it as well.
    const HWND hWnd = pWnd->GetSafeHwnd();
    pWnd.reset();
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nBefore, CBaseWnd::GetLiveWindowCount());
}

TEST_F(BaseWndFrameTest, HitTestOfAFixedWindow)
{
    CTestFrameWnd wnd(false);
    ASSERT_TRUE(wnd.Create({100, 100, 500, 400}));
    // A fixed window offers no resizing, so its edges and corners answer as client area, and the
    // place of the absent maximise button belongs to the caption. The skin's buttons answer
    // HTOBJECT.
    ExpectHits(wnd, {
                        {"icon area", {2, 2}, HTSYSMENU},
                        {"caption", {200, m.h / 2}, HTCAPTION},
                        {"close button", {399 - 3, 3}, HTOBJECT},
                        {"where a maximise button would be", {399 - m.close - 5, 3}, HTCAPTION},
                        {"left edge", {0, 150}, HTCLIENT},
                        {"bottom right corner", {399, 299}, HTCLIENT},
                        {"first row below the title", {200, m.h + 1}, HTCLIENT},
                        {"outside", {-3, 5}, HTCLIENT},
                    });
}

TEST_F(BaseWndFrameTest, HitTestOfAResizableWindow)
{
    CTestFrameWnd wnd(true, true);
    ASSERT_TRUE(wnd.Create({100, 100, 500, 400}));
    const int r = 399;
    const int d = 299;
    // The first column and row of the grip. With grip.cx = 15 the grip covers columns 384 to 399,
    // which is 16 pixels.
    const POINT grip = {r - m.grip.cx, d - m.grip.cy};
    // The neighbouring points pin down where each zone ends. A corner reaches h pixels along both
    // of its edges: with h = 19, rows 280 to 299 at the left edge are the bottom left corner and
    // row 279 is plain left edge. At the top, row b still resizes and row b + 1 is already
    // caption.
    ExpectHits(wnd, {
                        {"top left corner", {0, 0}, HTTOPLEFT},
                        {"top left, end of the title", {m.b, m.h}, HTTOPLEFT},
                        {"left edge", {m.b, m.h + 1}, HTLEFT},
                        {"bottom left along the left edge", {0, d - m.h}, HTBOTTOMLEFT},
                        {"left edge above the bottom corner", {0, d - m.h - 1}, HTLEFT},
                        {"top right corner", {r, 0}, HTTOPRIGHT},
                        {"right edge", {r - m.b, m.h + 1}, HTRIGHT},
                        {"bottom right corner", {r, d}, HTBOTTOMRIGHT},
                        {"bottom edge", {200, d - m.b}, HTBOTTOM},
                        {"bottom left along the bottom edge", {m.h, d}, HTBOTTOMLEFT},
                        {"bottom edge after the corner", {m.h + 1, d}, HTBOTTOM},
                        {"bottom right along the bottom edge", {r - m.h, d}, HTBOTTOMRIGHT},
                        {"top edge", {200, m.b}, HTTOP},
                        {"caption", {200, m.b + 1}, HTCAPTION},
                        {"icon area", {m.b + 2, m.b + 2}, HTSYSMENU},
                        {"minimise button", {r - m.close - m.maximize - 5, m.b + 2}, HTOBJECT},
                        {"close button", {r - m.b - 2, m.b + 2}, HTOBJECT},
                        {"size grip", grip, HTBOTTOMRIGHT},
                        {"left of the size grip", {grip.x - 1, grip.y}, HTCLIENT},
                        {"above the size grip", {grip.x, grip.y - 1}, HTCLIENT},
                        {"client", {200, 150}, HTCLIENT},
                    });

    // Without a visible status bar there is no grip.
    wnd.GetStatusBar()->SetVisible(false);
    // The point lies inside the border, so the hit it gave above came from the grip and not from
    // the window's corner.
    ExpectHits(wnd, {{"hidden grip", grip, HTCLIENT}});
}

TEST_F(BaseWndFrameTest, HitTestOfAMaximisedWindow)
{
    CTestFrameWnd wnd(true);
    ASSERT_TRUE(wnd.Create({100, 100, 500, 400}));
    wnd.ShowWindow(SW_SHOWMAXIMIZED);
    PumpWithPreTranslate();
    ASSERT_TRUE(wnd.IsZoomed());
    // Read after maximising, since the size now depends on the monitor and the numbers passed to
    // Create no longer apply.
    const RECT& w = wnd.GetWindowRectInclusive();
    const int r = w.right;
    // There is nothing to resize at the borders now, so the outermost pixels go to what lies next
    // to them: the icon at the corner, the caption at the top, the buttons at the right.
    ExpectHits(wnd, {
                        {"top left corner is the icon", {0, 0}, HTSYSMENU},
                        {"left edge is client", {0, 150}, HTCLIENT},
                        {"caption", {r / 2, 2}, HTCAPTION},
                        {"top edge is caption", {r / 2, 0}, HTCAPTION},
                        {"close button", {r - 2, 2}, HTOBJECT},
                        {"maximise button", {r - m.close - 3, 2}, HTOBJECT},
                        {"bottom right corner", {r, w.bottom}, HTCLIENT},
                    });
    // A maximised window counts as snapped to the work area.
    EXPECT_EQ(SnapWorkArea, wnd.GetSnapState());
}

TEST_F(BaseWndFrameTest, MinimumTrackSizeHoldsContentAndFrame)
{
    CTestFrameWnd fixed(false);
    ASSERT_TRUE(fixed.Create({100, 100, 500, 400}));
    // The first flag makes the window take the size even though the content is smaller than the
    // window just created.
    fixed.FitToContent(SIZE{200, 100}, true, false, false);
    const SIZE minimum = fixed.GetMinTrackSize();
    // With b = 4 this is 200 + 6 + 2 = 208: the content and the border on both sides.
    EXPECT_EQ(200 + 2 * (m.b - 1) + 2, minimum.cx);
    EXPECT_EQ(100 + m.h + m_pSkin->GetBottomFrameHeight(false, false), minimum.cy);
    // Zeroed, so the limits compared below must have been written by the window.
    MINMAXINFO info = {};
    fixed.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(minimum.cx, info.ptMinTrackSize.x);
    EXPECT_EQ(info.ptMinTrackSize.x, info.ptMaxTrackSize.x); // a fixed size
    EXPECT_EQ(info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
    RECT window;
    fixed.GetWindowRect(&window);
    // The window was really resized to its minimum, not just limited to it.
    EXPECT_EQ(minimum.cx, window.right - window.left);
    EXPECT_EQ(minimum.cy, window.bottom - window.top);

    CTestFrameWnd resizable(true);
    ASSERT_TRUE(resizable.Create({100, 100, 500, 400}));
    resizable.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    MONITORINFO monitor = {};
    // GetMonitorInfo fails unless the size is set beforehand.
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(resizable.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    // A resizable window may grow to the work area, which leaves out the taskbar. One dimension is
    // taken from the tracking limit and the other from the maximised size.
    EXPECT_EQ(monitor.rcWork.right - monitor.rcWork.left, info.ptMaxTrackSize.x);
    EXPECT_EQ(monitor.rcWork.bottom - monitor.rcWork.top, info.ptMaxSize.y);
}

TEST_F(BaseWndFrameTest, TitleBarAndClientArePaintedFromTheSkin)
{
    CTestFrameWnd wnd(true);
    ASSERT_TRUE(wnd.Create({100, 100, 500, 400}));
    // The pixels come from the screen, so a window lying on top would be captured instead.
    BringToFront(wnd);
    RECT screen;
    wnd.GetWindowRect(&screen);
    // The capture starts at the window's corner. The client area covers the whole window, so
    // client coordinates serve as pixel positions.
    const CScreenPixels pixels(screen);
    const COLORREF background = m_pSkin->GetColor(SkinColorWindowBackground);
    const RECT client = wnd.GetClientArea();
    EXPECT_EQ(background, pixels.At(200, 150));
    EXPECT_EQ(background, pixels.At(client.left, client.top));
    EXPECT_EQ(background, pixels.At(client.right - 1, client.bottom));
    // Samples one row through the middle of the title bar. Of 400 columns more than 200 must
    // differ, which leaves room for parts of the skin that match the background.
    int nDiffering = 0;
    for (int x = 0; x < pixels.Width(); ++x)
    {
        nDiffering += pixels.At(x, m.h / 2) != background ? 1 : 0;
    }
    EXPECT_GT(nDiffering, pixels.Width() / 2) << "the title bar is drawn, not filled with the background";
    EXPECT_NE(background, pixels.At(0, 150)) << "left border";
    EXPECT_NE(background, pixels.At(399, 150)) << "right border";
    EXPECT_NE(background, pixels.At(200, 299)) << "bottom border";
}

// The mean column of the dark (text) pixels of the title bar between the icon
// area and the buttons, relative to that stretch: below 0.5 is left.
double CaptionTextPosition(CBaseWnd& wnd, const CSkin& skin)
{
    BringToFront(wnd);
    RECT screen;
    wnd.GetWindowRect(&screen);
    const CScreenPixels pixels(screen);
    const int s = skin.GetScale();
    // Leaves out the icon and the buttons, whose dark pixels would pull the mean towards them.
    const int nFrom = s * skin.GetPieces().title.leftWidth + 1;
    const int nTo = wnd.GetTitleButtonsRect().left - 1;
    double dSum = 0;
    int nCount = 0;
    for (int y = 0; y <= wnd.GetTitleBarRect().bottom; ++y)
    {
        for (int x = nFrom; x < nTo; ++x)
        {
            const COLORREF c = pixels.At(x, y);
            // Dark means an average below 110 per channel: a grey of 100 sums to 300 and counts, a
            // grey of 110 sums to 330 and does not.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110)
            {
                dSum += x - nFrom;
                ++nCount;
            }
        }
    }
    // In a stretch of 200 columns a mean offset of 30 gives 0.15. Without dark pixels the result
    // is -1, which the caller can tell from text at the far left.
    return nCount > 0 ? dSum / nCount / (nTo - nFrom) : -1.0;
}

TEST_F(BaseWndFrameTest, CaptionIsRightAlignedInAMirroredLayout)
{
    CTestFrameWnd plain(true);
    ASSERT_TRUE(plain.Create({100, 100, 600, 300}, nullptr, L"Caption"));
    const double dPlain = CaptionTextPosition(plain, *m_pSkin);
    // Rules out the -1 of an undrawn caption, which would also pass the next check.
    EXPECT_GE(dPlain, 0.0) << "the caption is drawn";
    EXPECT_LT(dPlain, 0.3);
    CRightToLeftLanguage language;
    ASSERT_TRUE(language.IsLoaded());
    ASSERT_TRUE(IsMirroredLayout(false));
    // The window was painted left-aligned before the language changed, so it has to be painted
    // again under the new layout.
    plain.Invalidate(FALSE);
    const double dMirrored = CaptionTextPosition(plain, *m_pSkin);
    EXPECT_GT(dMirrored, 0.7);
}

TEST_F(BaseWndFrameTest, TitleBarShowsWhetherTheWindowIsActive)
{
    CTestFrameWnd first(true);
    CTestFrameWnd second(true);
    ASSERT_TRUE(first.Create({100, 100, 500, 300}, nullptr, L"First window"));
    // Placed below the first window with a gap of 100 rows, so that bringing it to the front does
    // not cover the first title bar.
    ASSERT_TRUE(second.Create({100, 400, 500, 600}, nullptr, L"Second window"));
    // Captures the first window's title bar. Its bottom row is inclusive, hence the added row;
    // pending painting and messages are finished before the screen is read.
    auto title = [&first]() {
        RECT rect = first.GetTitleBarRect();
        rect.bottom += 1;
        ::MapWindowPoints(first.GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        ::UpdateWindow(first.GetSafeHwnd());
        PumpWithPreTranslate();
        return CScreenPixels(rect);
    };
    BringToFront(first);
    const CScreenPixels active = title();
    BringToFront(second);
    EXPECT_NE(active, title()) << "the caption changes when the window loses the activation";
    BringToFront(first);
    // Getting the first picture back shows that the difference came from the activation and not
    // from something else that changed meanwhile.
    EXPECT_EQ(active, title());
    EXPECT_LT(GetTimeSinceLastActivation(), 60000u);
}

TEST_F(BaseWndFrameTest, RefreshAndRelayoutVisitWindowsThatExist)
{
    CTestFrameWnd shown(true);
    // Constructed but not created: it is in the list of live windows without a handle, and both
    // calls must pass over it.
    CTestFrameWnd unborn(true);
    ASSERT_TRUE(shown.Create({100, 100, 500, 400}));
    RefreshAllWindows();
    RelayoutAllWindows();
    // The recorded arguments, in call order: the refresh asks for new metrics, the relayout does
    // not.
    EXPECT_EQ((std::vector<bool>{true, false}), shown.m_recalcs);
    EXPECT_TRUE(unborn.m_recalcs.empty());
}

TEST_F(BaseWndFrameTest, PaintingAndWindowCyclesKeepNoGdiObjects)
{
    // Builds and deletes windows, resizable and fixed in turn, so that both kinds of frame are
    // covered.
    auto cycle = [](int nCount) {
        for (int i = 0; i < nCount; ++i)
        {
            auto pWnd = std::make_unique<CTestFrameWnd>(i % 2 == 0, true);
            pWnd->Create({100, 100, 500, 400});
            pWnd->GetStatusBar()->AddPane(1, 100, true, 0);
            pWnd->SendMessage(WM_PAINT); // hidden: showing each window would take the display's time

        }
    };
    CTestFrameWnd painted(true, true);
    ASSERT_TRUE(painted.Create({100, 100, 500, 400}));
    painted.GetStatusBar()->AddPane(1, 100, true, 0);
    painted.GetStatusBar()->FindPane(1)->SetText(L"Ready", CString());
    painted.ShowWindow(SW_SHOWNA);
    auto paint = [&painted](int nCount) {
        for (int i = 0; i < nCount; ++i)
        {
            // RDW_UPDATENOW paints before the call returns; otherwise the repeated invalidations
            // would merge into a single paint.
            painted.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        }
    };
    // A first round lets objects that are created once and then kept come into being before the
    // baseline is counted.
    paint(5);
    cycle(5);
    PumpWithPreTranslate();
    const int nWarm = CountFreeGdiSlots();
    ASSERT_LT(nWarm, 100000) << "counting must reach the limit of GDI handles";
    paint(200);
    cycle(200);
    PumpWithPreTranslate();
    // One object lost per paint would leave about 200 fewer free slots. More free slots than
    // before are fine.
    EXPECT_GE(CountFreeGdiSlots(), nWarm);
}
