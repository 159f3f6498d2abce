/*
 * Tests the paint time statistics on their own and the skinned scroll bar through real windows. A
 * popup view holds a vertical and a horizontal bar; tests send mouse, wheel and timer messages
 * straight to a bar and read its position back at once. The view's bars take the time and the
 * wheel setting from globals through function pointers, so a test decides how far an animation has
 * come. Notifications flow back to the view, which counts them, while the view's paints report
 * their duration to the vertical bar, which uses it to choose between animating and jumping.
 */
#include "Shared/controls/PaintTimeStats.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Milliseconds as the view's bars see them. Apart from the reset in SetUp, it moves only when a
// test or the view's OnPaint adds to it.
DWORD g_dwNow = 1000;
DWORD FakeTicks()
{
    return g_dwNow;
}

// Lines per wheel notch; -1 means a page per notch, like WHEEL_PAGESCROLL, and 0 means no
// scrolling.
int g_nWheelLines = 3;
int FakeWheelLines()
{
    return g_nWheelLines;
}

// The cast through short keeps the 16-bit pattern of negative coordinates: -50 is stored as
// 0xFFCE, which a signed read turns back into -50. Coordinates must fit a short.
LPARAM Lp(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

const int kBarLength = 200;

// A view with a vertical and a horizontal bar: counts the notifications,
// feeds its paint times to the vertical bar and scrolls it by keys the way
// views do (ClampPos, then SetPos).
class CScrollView : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    CScrollView() : m_vertical(CSScrollBar::Vertical, 1), m_horizontal(CSScrollBar::Horizontal, 1) {}
    // The bars go while the view's window and handlers still exist. Left to the member
    // destructors, they would be torn down after the view's window.
    ~CScrollView() override
    {
        m_vertical.DestroyWindow();
        m_horizontal.DestroyWindow();
        DestroyWindow();
    }

    bool Open()
    {
        if (!CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                      300, 300, nullptr))
        {
            return false;
        }
        const int t = CSScrollBar::GetThickness();
        if (!m_vertical.Create(this, 7, true) || !m_horizontal.Create(this, 8, true))
        {
            return false;
        }
        m_vertical.MoveWindow(0, 0, t, kBarLength);
        m_horizontal.MoveWindow(20, 260, kBarLength, t);
        for (CSScrollBar* pBar : {&m_vertical, &m_horizontal})
        {
            pBar->SetTickSource(&FakeTicks);
            pBar->SetWheelLinesSource(&FakeWheelLines);
            pBar->SetScrollInfo(10, 1, 0, 99, 0);
        }
        UpdateWindow();
        return true;
    }

    CSScrollBar m_vertical;
    CSScrollBar m_horizontal;
    int m_nScrolled = 0;
    int m_nLastId = 0;
    int m_nPaints = 0;
    int m_nKeys = 0;
    DWORD m_dwPaintCost = 0;

protected:
    LRESULT OnScrolled(WPARAM wParam, LPARAM)
    {
        ++m_nScrolled;
        m_nLastId = static_cast<int>(wParam);
        return 1;
    }
    void OnPaint()
    {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        // The clock moves between Begin and End, so the bar measures exactly m_dwPaintCost ms,
        // however long the real paint takes.
        m_vertical.BeginOwnerPaint();
        g_dwNow += m_dwPaintCost;
        m_vertical.EndOwnerPaint();
        ::EndPaint(m_hWnd, &ps);
        ++m_nPaints;
    }
    void OnKeyDown(UINT nChar, UINT, UINT)
    {
        INT64 nPage = 0;
        INT64 nLine = 0;
        INT64 nMin = 0;
        INT64 nMax = 0;
        INT64 nPos = 0;
        m_vertical.GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        // End overshoots by ten times the maximum, 990 for 0..99, so landing on 90 depends on
        // clamping. Keys other than Page Down and End move by a line.
        const INT64 nStep = nChar == VK_NEXT ? nPage : (nChar == VK_END ? nMax * 10 : nLine);
        m_vertical.SetPos(m_vertical.ClampPos(nPos + nStep), 0);
        ++m_nKeys;
    }
};

BEGIN_MESSAGE_MAP(CScrollView, CWnd)
    ON_MESSAGE(UWM_SCROLLBAR_SCROLLED, OnScrolled)
    ON_WM_PAINT()
    AFX_ON_KEY(WM_KEYDOWN, OnKeyDown)
END_MESSAGE_MAP()

class SScrollBarTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        g_dwNow = 1000;
        g_nWheelLines = 3;
        m_pView = std::make_unique<CScrollView>();
        ASSERT_TRUE(m_pView->Open());
        PumpPending();
    }
    void TearDown() override
    {
        // The view goes first, while the base fixture's skin is still there; the pump then clears
        // what its windows left in the queue.
        m_pView.reset();
        PumpPending();
        SkinnedControlTest::TearDown();
    }

    CSScrollBar& Bar() { return m_pView->m_vertical; }
    // During an animation this is the target, while GetPos gives the position shown at that
    // moment: right after one wheel notch from 0 they are 3 and 0.
    INT64 Pos(CSScrollBar& bar)
    {
        INT64 nPage, nLine, nMin, nMax, nPos;
        bar.GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        return nPos;
    }
    // A point of the vertical bar on the part, found with the skin's own hit test.
    POINT FindPart(int nPart)
    {
        INT64 nPage, nLine, nMin, nMax, nPos;
        Bar().GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        RECT rect = {};
        Bar().GetClientRect(&rect);
        const int x = rect.right / 2;
        // Scans the middle column downwards, so the result is the topmost row of the part. The int
        // casts below limit this to ranges that fit 32 bits.
        for (int y = 0; y < rect.bottom; ++y)
        {
            if (m_pSkin->HitTestVScrollBar(rect, {x, y}, 0, static_cast<int>(nMax), static_cast<int>(nPage),
                                           static_cast<int>(nPos)) == nPart)
            {
                return {x, y};
            }
        }
        ADD_FAILURE() << "no point on part " << nPart;
        return {x, 0};
    }
    void Press(CSScrollBar& bar, POINT point) { bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(point.x, point.y)); }
    void Release(CSScrollBar& bar, POINT point) { bar.SendMessage(WM_LBUTTONUP, 0, Lp(point.x, point.y)); }
    // Replaces holding the button down: each message is one tick of the repeat timer, without any
    // real waiting.
    void Repeat(CSScrollBar& bar, int nTimes)
    {
        for (int i = 0; i < nTimes; ++i)
        {
            bar.SendMessage(WM_TIMER, CSScrollBar::kRepeatTimer, 0);
        }
    }

    std::unique_ptr<CScrollView> m_pView;
};
} // namespace

TEST(PaintTimeStatsTest, OneSlowPaintCountsUntilTwelveOthersFollow)
{
    CPaintTimeStats stats;
    EXPECT_TRUE(stats.IsFastEnough());
    // Unsigned subtraction survives the wrap: 0x30 - 0xFFFFFFF0 is 0x40, a paint of 64 ms.
    stats.BeginPaint(0xFFFFFFF0); // the clock wraps during the paint
    stats.EndPaint(0x00000030);
    EXPECT_FALSE(stats.IsFastEnough());
    // Eleven paints of 1 ms bring the average down to 75 / 12, about 6 ms, yet the answer stays
    // false: a slow paint counts by itself until the thirteenth sample pushes it out of the twelve
    // that are kept.
    for (int i = 0; i < 11; ++i)
    {
        stats.Record(1);
        EXPECT_FALSE(stats.IsFastEnough()) << i;
    }
    stats.Record(1);
    EXPECT_TRUE(stats.IsFastEnough());
    EXPECT_EQ(12, stats.GetSampleCount());

    CPaintTimeStats even; // an average of exactly 50 ms is too slow
    for (int i = 0; i < 12; ++i)
    {
        even.Record(50);
    }
    EXPECT_FALSE(even.IsFastEnough());
    // One 50 is replaced, and (11 * 50 + 49) / 12 is just below 50, which is enough.
    even.Record(49);
    EXPECT_TRUE(even.IsFastEnough());
}

TEST_F(SScrollBarTest, NoInputScrollsPastTheLastPage)
{
    Bar().EnableSmoothScrolling(false);
    // arrows, held down: the first step at once, then by the repeat timer
    const POINT down = FindPart(CSScrollBar::PartDownArrow);
    Press(Bar(), down);
    EXPECT_EQ(1, Pos(Bar()));
    EXPECT_EQ(1, m_pView->m_nScrolled);
    EXPECT_EQ(7, m_pView->m_nLastId);
    // The press made step 1 and 89 ticks reach 90. The other 111 ticks change nothing and so must
    // not notify the view.
    Repeat(Bar(), 200);
    Release(Bar(), down);
    EXPECT_EQ(90, Pos(Bar()));
    EXPECT_EQ(90, m_pView->m_nScrolled); // one notification per change
    Bar().SendMessage(WM_TIMER, CSScrollBar::kRepeatTimer, 0); // released: no more steps
    EXPECT_EQ(90, Pos(Bar()));

    // page clicks on the track after the thumb
    Bar().SetScrollInfo(10, 1, 0, 99, 0);
    const POINT after = FindPart(CSScrollBar::PartTrackAfter);
    Press(Bar(), after);
    EXPECT_EQ(10, Pos(Bar()));
    // The point lay just below the thumb at position 0. Eight ticks go from 10 to 90 and carry the
    // thumb past the pointer, so paging must not stop when the thumb gets there.
    Repeat(Bar(), 20);
    Release(Bar(), after);
    EXPECT_EQ(90, Pos(Bar()));

    // the thumb dragged far beyond either end
    Bar().SetScrollInfo(10, 1, 0, 99, 0);
    const POINT thumb = FindPart(CSScrollBar::PartThumb);
    Press(Bar(), thumb);
    EXPECT_TRUE(Bar().IsCaptured());
    Bar().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(thumb.x, thumb.y + 5000));
    EXPECT_EQ(90, Pos(Bar()));
    Bar().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(thumb.x, thumb.y - 5000));
    EXPECT_EQ(0, Pos(Bar()));
    Bar().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(thumb.x, kBarLength * 3));
    // The release carries the point where the drag began, yet the position must stay at 90.
    Release(Bar(), thumb);
    EXPECT_EQ(90, Pos(Bar()));
    EXPECT_FALSE(Bar().IsCaptured());
    EXPECT_EQ(nullptr, ::GetCapture());

    // the wheel
    Bar().SetScrollInfo(10, 1, 0, 99, 0);
    // A hundred notches of 3 lines ask for 300 lines and end at 90. The result 1 means that the
    // bar took the message.
    EXPECT_EQ(1, Bar().OnMouseWheel(0, -120 * 100));
    EXPECT_EQ(90, Pos(Bar()));

    // keys of the view, which got the focus from the click
    Bar().SetScrollInfo(10, 1, 0, 99, 80);
    Press(Bar(), FindPart(CSScrollBar::PartTrackBefore));
    Release(Bar(), {0, 0});
    ASSERT_TRUE(ActivateWindow(m_pView->GetSafeHwnd()));
    EXPECT_EQ(m_pView->GetSafeHwnd(), ::GetFocus());
    // The click above paged from 80 to 70. Down gives 71, the first Page Down 81, the second 91,
    // clamped to 90, and End stays there.
    for (WORD vk : {VK_DOWN, VK_NEXT, VK_NEXT, VK_END})
    {
        SendKey(vk);
    }
    ASSERT_TRUE(PumpUntil([this] { return m_pView->m_nKeys >= 4; }));
    EXPECT_EQ(90, Pos(Bar()));
    EXPECT_EQ(90, Bar().GetPos());
}

TEST_F(SScrollBarTest, RangeModesAndTheHorizontalBar)
{
    // The first mode stops at 99 - 10 + 1 = 90, where the last page is full; the second goes on to
    // the maximum, 99.
    struct Case
    {
        int nMode;
        INT64 nLast;
    } cases[] = {{CSScrollBar::RangeLastUnitVisible, 90}, {CSScrollBar::RangeToMaximum, 99}};
    for (const Case& c : cases)
    {
        CSScrollBar bar(CSScrollBar::Horizontal, c.nMode);
        ASSERT_TRUE(bar.Create(m_pView.get(), 9, true));
        bar.MoveWindow(20, 200, kBarLength, CSScrollBar::GetThickness());
        bar.EnableSmoothScrolling(false);
        bar.SetScrollInfo(10, 1, 0, 99, 0);
        EXPECT_EQ(c.nLast, bar.ClampPos(1000)) << c.nMode;
        EXPECT_EQ(0, bar.ClampPos(-5)) << c.nMode;
        // the right arrow sits at the right end of a horizontal bar
        Press(bar, {kBarLength - 2, CSScrollBar::GetThickness() / 2});
        Repeat(bar, 150);
        Release(bar, {0, 0});
        EXPECT_EQ(c.nLast, bar.GetPos()) << c.nMode;
        EXPECT_EQ(9, m_pView->m_nLastId);
    }

    // A range that fits into a page: inactive, deaf to the mouse and the wheel.
    Bar().SetScrollInfo(10, 1, 0, 5, 0);
    // Six units fit a page of 10. The argument decides whether such a bar still counts as shown:
    // not with true, but with false.
    EXPECT_FALSE(Bar().IsShown(true));
    EXPECT_TRUE(Bar().IsShown(false));
    EXPECT_EQ(0, Bar().OnMouseWheel(0, -120));
    Press(Bar(), {2, kBarLength - 2});
    EXPECT_FALSE(Bar().IsCaptured());
    EXPECT_EQ(0, Pos(Bar()));
    // Switched off by its view, but the window stays enabled.
    Bar().SetScrollInfo(10, 1, 0, 99, 0);
    Bar().SetActive(0);
    EXPECT_EQ(0, Bar().OnMouseWheel(0, -120));
    // The bar stays enabled because Windows hands the mouse input of a disabled child to its
    // parent, so clicks on the bar would land in the view.
    Bar().EnableWindow(FALSE);
    EXPECT_TRUE(Bar().IsWindowEnabled());
}

TEST_F(SScrollBarTest, WheelByLinesAndByPages)
{
    Bar().EnableSmoothScrolling(false);
    struct Case
    {
        int nLines;
        short nDelta;
        INT64 nExpected; // from position 40, page 10
    } cases[] = {
        {3, -120, 43}, {3, 120, 37}, {3, 60, 39}, {3, -360, 49}, {-1, 60, 40}, {-1, -120, 50}, {-1, 240, 20},
        {0, -120, 40},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from 40. Half a notch up is 1.5 lines, cut to 1, hence 39; half a
        // notch by pages is no page at all. No remainder may leak into the next case: after those
        // 1.5 lines, three notches down still give exactly nine. With 0 lines nothing moves, but
        // the message counts as taken.
        g_nWheelLines = c.nLines;
        Bar().SetScrollInfo(10, 1, 0, 99, 40);
        EXPECT_EQ(1, Bar().OnMouseWheel(0, c.nDelta));
        EXPECT_EQ(c.nExpected, Pos(Bar())) << c.nLines << " lines, delta " << c.nDelta;
    }
}

TEST_F(SScrollBarTest, ClickGivesTheFocusToTheView)
{
    ASSERT_TRUE(ActivateWindow(m_pView->GetSafeHwnd()));
    for (int nActive : {1, 0})
    {
        Bar().SetActive(nActive);
        // The bar takes the focus first, so the check proves that the click hands it over, even
        // from an inactive bar.
        Bar().SetFocus();
        const POINT down = FindPart(CSScrollBar::PartDownArrow);
        Press(Bar(), down);
        Release(Bar(), down);
        EXPECT_EQ(m_pView->GetSafeHwnd(), ::GetFocus()) << nActive;
    }
}

TEST_F(SScrollBarTest, HoverAndLeave)
{
    const POINT thumb = FindPart(CSScrollBar::PartThumb);
    Bar().SendMessage(WM_MOUSEMOVE, 0, Lp(thumb.x, thumb.y));
    EXPECT_EQ(CSScrollBar::PartThumb, Bar().GetPart());
    const POINT up = FindPart(CSScrollBar::PartUpArrow);
    Bar().SendMessage(WM_MOUSEMOVE, 0, Lp(up.x, up.y));
    EXPECT_EQ(CSScrollBar::PartUpArrow, Bar().GetPart());
    Bar().SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(CSScrollBar::PartNone, Bar().GetPart());
}

TEST_F(SScrollBarTest, SixtyFourBitRange)
{
    Bar().EnableSmoothScrolling(false);
    const INT64 nMax = 4000000000000LL;
    const INT64 nPage = 1000000000LL;
    // The last position is 3,999,000,000,001 and the start is half of it, 1,999,500,000,000. These
    // values do not fit the int casts in FindPart, so the test uses fixed points.
    Bar().SetScrollInfo(nPage, 1, 0, nMax, (nMax - nPage + 1) / 2);
    // the thumb is drawn (and hit) in the middle of the bar
    Bar().SendMessage(WM_MOUSEMOVE, 0, Lp(2, kBarLength / 2));
    EXPECT_EQ(CSScrollBar::PartThumb, Bar().GetPart());
    Press(Bar(), {2, kBarLength / 2});
    Bar().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(2, kBarLength / 2 + 10));
    const INT64 nDragged = Pos(Bar());
    // Ten pixels on a track of at most 200 are at least 5% of the range, about 200,000,000,000
    // units, far more than the page of 1,000,000,000.
    EXPECT_GT(nDragged, (nMax - nPage + 1) / 2 + nPage);
    Bar().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(2, kBarLength * 4));
    Release(Bar(), {2, 0});
    EXPECT_EQ(nMax - nPage + 1, Pos(Bar()));
}

TEST_F(SScrollBarTest, AnimationFollowsTheClockAndStopsAfterASlowPaint)
{
    EXPECT_EQ(1, Bar().OnMouseWheel(0, -120)); // 3 lines
    EXPECT_TRUE(Bar().IsAnimating());
    EXPECT_EQ(0, Bar().GetPos());
    EXPECT_EQ(3, Pos(Bar()));
    const int nScrolled = m_pView->m_nScrolled;
    const int nPaints = m_pView->m_nPaints;
    g_dwNow += 77; // half of the wheel's 154 ms
    // No messages are pumped before the animation ends, so real timer ticks cannot interfere.
    // Halfway the position is 3 * 77 / 154 = 1.5, cut to 1.
    Bar().SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_EQ(1, Bar().GetPos());
    EXPECT_GT(m_pView->m_nPaints, nPaints); // the view repainted at once
    g_dwNow += 77;
    Bar().SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_FALSE(Bar().IsAnimating());
    EXPECT_EQ(3, Bar().GetPos());
    EXPECT_EQ(nScrolled + 1, m_pView->m_nScrolled); // the end of the animation is told
    PumpPending();

    // One paint of 60 ms: changes jump until twelve fast paints followed.
    m_pView->m_dwPaintCost = 60;
    m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(Bar().IsSmoothScrollingFast());
    m_pView->m_dwPaintCost = 0;
    for (int i = 0; i < 12; ++i)
    {
        // The position is set before the round's fast paint. At i = 11 only eleven fast paints
        // have followed the slow one, so even the last SetPos has to jump.
        Bar().SetPos(10 + i, 150);
        EXPECT_FALSE(Bar().IsAnimating()) << i;
        EXPECT_EQ(10 + i, Bar().GetPos());
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    EXPECT_TRUE(Bar().IsSmoothScrollingFast());
    Bar().SetPos(40, 150);
    EXPECT_TRUE(Bar().IsAnimating());

    // A view that turns slow during the animation stops it at the target.
    m_pView->m_dwPaintCost = 80;
    g_dwNow += 30;
    // Only 30 of the 150 ms have passed, and 110 with the paint's own 80, so the clock cannot end
    // this animation. The slow paint does, and the bar goes straight to 40 instead of stopping on
    // the way.
    Bar().SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_FALSE(Bar().IsAnimating());
    EXPECT_EQ(40, Bar().GetPos());
    m_pView->m_dwPaintCost = 0;
}

TEST_F(SScrollBarTest, TrackOfTwoPixelsDoesNotDrag)
{
    // A skin without pieces leaves the whole bar to the track and the thumb:
    // a page of 99 in 100 units over 2 pixels gives a 1-pixel thumb.
    CSkin bare;
    CSScrollBar bar(CSScrollBar::Vertical, CSScrollBar::RangeLastUnitVisible);
    ASSERT_TRUE(bar.Create(m_pView.get(), 11, true));
    bar.MoveWindow(100, 0, 16, 2);
    bar.EnableSmoothScrolling(false);
    // The last position is 99 - 99 + 1 = 1, so there is somewhere to scroll to. Still, moves just
    // past the end and far beyond either end must leave the position at 0.
    bar.SetScrollInfo(99, 1, 0, 99, 0);
    Press(bar, {4, 1});
    ASSERT_TRUE(bar.IsCaptured());
    ASSERT_EQ(CSScrollBar::PartThumb, bar.GetPart());
    for (int y : {2, 3, 50, -50})
    {
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Lp(4, y));
        EXPECT_EQ(0, bar.GetPos()) << y;
    }
    Release(bar, {4, 1});
}

TEST_F(SScrollBarTest, PaintingKeepsNoGdiObjects)
{
    auto paintAll = [this](int nRounds)
    {
        const POINT thumb = FindPart(CSScrollBar::PartThumb);
        for (int i = 0; i < nRounds; ++i)
        {
            for (CSScrollBar* pBar : {&m_pView->m_vertical, &m_pView->m_horizontal})
            {
                pBar->SendMessage(WM_MOUSEMOVE, 0, Lp(thumb.x, thumb.y)); // hot
                pBar->RedrawWindow();
                Press(*pBar, thumb); // pressed
                pBar->RedrawWindow();
                Release(*pBar, thumb);
                pBar->SendMessage(WM_MOUSELEAVE);
            }
            m_pView->m_horizontal.SetScrollInfo(10, 1, 0, 5, 0); // inactive
            m_pView->m_horizontal.RedrawWindow();
            m_pView->m_horizontal.SetScrollInfo(10, 1, 0, 99, i % 90);
        }
        PumpPending();
    };
    // The first rounds let the skin and the bars create what they keep for later. Counted after
    // that, a drop in free slots over 200 more rounds means a leak.
    paintAll(5);
    const int nFree = CountFreeGdiSlots();
    paintAll(200);
    EXPECT_GE(CountFreeGdiSlots(), nFree);
}

namespace
{
// The bar's client area as the screen shows it, one COLORREF per pixel.
std::vector<COLORREF> Snapshot(CSScrollBar& bar)
{
    bar.RedrawWindow();
    RECT rect = {};
    bar.GetClientRect(&rect);
    HDC hWindow = ::GetDC(bar.GetSafeHwnd());
    HDC hMemory = ::CreateCompatibleDC(hWindow);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, rect.right, rect.bottom);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, rect.right, rect.bottom, hWindow, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    // Row by row, so pixel (x, y) sits at y * width + x, the order RowsDiffer counts on.
    for (int y = 0; y < rect.bottom; ++y)
    {
        for (int x = 0; x < rect.right; ++x)
        {
            pixels.push_back(::GetPixel(hMemory, x, y));
        }
    }
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(bar.GetSafeHwnd(), hWindow);
    return pixels;
}

// Rows [nFrom, nTo) of a vertical bar's snapshot differ between a and b.
bool RowsDiffer(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int nWidth, int nFrom, int nTo)
{
    // There is no bounds check: both snapshots must have rows of nWidth pixels and at least nTo
    // rows.
    for (int i = nFrom * nWidth; i < nTo * nWidth; ++i)
    {
        if (a[i] != b[i])
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(SScrollBarTest, HotAndPressedPartsAreDrawn)
{
    Bar().EnableSmoothScrolling(false);
    // Position 45 of 0..90 puts the thumb in the middle, away from the arrows, so their rows can
    // be compared separately.
    Bar().SetScrollInfo(10, 1, 0, 99, 45);
    RECT rect = {};
    Bar().GetClientRect(&rect);
    const int w = rect.right;
    const POINT thumb = FindPart(CSScrollBar::PartThumb);
    const POINT down = FindPart(CSScrollBar::PartDownArrow);
    // rows from the first down-arrow row; the drawn piece reaches a little further
    const int nArrow = kBarLength - down.y;
    const int nAbove = kBarLength - nArrow - 4;
    const std::vector<COLORREF> normal = Snapshot(Bar());

    Bar().SendMessage(WM_MOUSEMOVE, 0, Lp(down.x, down.y + 1));
    ASSERT_EQ(CSScrollBar::PartDownArrow, Bar().GetPart());
    const std::vector<COLORREF> hot = Snapshot(Bar());
    EXPECT_TRUE(RowsDiffer(normal, hot, w, kBarLength - nArrow, kBarLength));
    EXPECT_FALSE(RowsDiffer(normal, hot, w, 0, nAbove));

    Bar().SendMessage(WM_MOUSEMOVE, 0, Lp(thumb.x, thumb.y));
    const std::vector<COLORREF> hotThumb = Snapshot(Bar());
    // FindPart gave the thumb's top row, so these five rows straddle its upper edge.
    EXPECT_TRUE(RowsDiffer(normal, hotThumb, w, thumb.y - 2, thumb.y + 3));
    Press(Bar(), thumb);
    const std::vector<COLORREF> pressed = Snapshot(Bar());
    EXPECT_TRUE(RowsDiffer(hotThumb, pressed, w, thumb.y - 2, thumb.y + 3));
    // The arrow must have lost its hot look when the pointer moved on to the thumb.
    EXPECT_FALSE(RowsDiffer(normal, pressed, w, kBarLength - nArrow, kBarLength));
    Release(Bar(), thumb);

    Bar().SetScrollInfo(10, 1, 0, 5, 0); // inactive
    const std::vector<COLORREF> inactive = Snapshot(Bar());
    EXPECT_TRUE(RowsDiffer(normal, inactive, w, 0, kBarLength));
}
