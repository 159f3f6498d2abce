/*
 * Drives CSToolTips in real windows. Show runs a message loop of its own and returns only after
 * the tip has gone, so a test queues what should happen meanwhile before it calls Show or
 * FireDelay. The probe window carries those actions: the tip's loop dispatches its posted
 * messages, which run the actions in the order they were queued. What the tip looked like is
 * written to Shown records from inside the loop and compared after Show returned. The rescue timer
 * ends a loop that the expected event failed to end, and Rescued then reports it.
 */
#include "Shared/controls/SToolTips.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace
{
// The window whose tools the tooltip shows; it may own the tooltip and
// delete it with itself.
class COwnerWnd : public CWnd
{
public:
    ~COwnerWnd() override
    {
        // An owned tooltip goes while its owner's window still exists. Left to member destruction,
        // it would go only after DestroyWindow below.
        m_pOwnedTips.reset();
        DestroyWindow();
    }
    bool Open()
    {
        // Without caption and border the client area starts at the window's corner, so client
        // point (50, 40) is screen point (150, 140).
        return CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                        nullptr) != FALSE;
    }
    std::unique_ptr<CSToolTips> m_pOwnedTips;
};

// Runs actions from inside the tooltip's message loop: each posted action
// runs when the loop dispatches it. A last-resort timer hides a tip that
// nothing else hid, so a failing test ends.
class CProbeWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    static const UINT kRun = WM_APP + 5;
    static const UINT_PTR kDestroyTimer = 77;
    static const UINT_PTR kRescueTimer = 78;

    bool Open() { return CreateEx(0, TestWindowClass(), L"probe", WS_POPUP, 0, 0, 10, 10, nullptr) != FALSE; }
    // One call queues one action and posts one message, and OnRun takes one action per message, so
    // the two queues stay in step. The probe window must be open.
    void Post(std::function<void()> action)
    {
        m_actions.push_back(std::move(action));
        PostMessage(kRun);
    }

    std::function<void()> m_onDestroyTimer;
    // Not owned. Rescued sets it back to null, so that a late timer message can't reach a tooltip
    // that was deleted since.
    CSToolTips* m_pRescue = nullptr;
    bool m_bRescued = false;

protected:
    LRESULT OnRun(WPARAM, LPARAM)
    {
        if (!m_actions.empty())
        {
            // Taken off the queue before it runs: an action may pump messages itself, as MoveTo
            // does, and so enter OnRun again. The nested call then finds the next action and not
            // the same one.
            std::function<void()> action = std::move(m_actions.front());
            m_actions.pop_front();
            action();
        }
        return 0;
    }
    void OnTimer(UINT_PTR nIDEvent)
    {
        if (nIDEvent == kDestroyTimer && m_onDestroyTimer)
        {
            m_onDestroyTimer();
        }
        if (nIDEvent == kRescueTimer)
        {
            // A window timer repeats until it is killed; one rescue is enough.
            KillTimer(kRescueTimer);
            if (m_pRescue != nullptr && m_pRescue->IsVisible())
            {
                m_bRescued = true;
                m_pRescue->Hide();
            }
        }
    }

private:
    std::deque<std::function<void()>> m_actions;
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_MESSAGE(kRun, OnRun)
    ON_WM_TIMER()
END_MESSAGE_MAP()

struct Shown
{
    bool bVisible = false;
    RECT rect = {};
    // The value GetShownId gives when no tip is up, so a record whose action never ran reads as
    // nothing shown.
    int nId = -1;
};

class SToolTipsTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        m_pOwner = std::make_unique<COwnerWnd>();
        ASSERT_TRUE(m_pOwner->Open());
        ASSERT_TRUE(m_probe.Open());
        m_pTips = std::make_unique<CSToolTips>(m_pOwner.get());
        ASSERT_NE(nullptr, m_pTips->GetSafeHwnd());
        // Empties the queue, so that messages left from creating the windows aren't dispatched
        // inside the first tip's loop.
        PumpWithTooltips();
    }
    void TearDown() override
    {
        // The tooltip goes before the owner it was made for, and the windows go before the base
        // class releases the skin.
        m_pTips.reset();
        m_pOwner.reset();
        m_probe.DestroyWindow();
        PumpWithTooltips();
        SkinnedControlTest::TearDown();
    }

    // What the tip looks like from inside its loop.
    void Record(Shown& shown)
    {
        // Filled later, when a loop dispatches the action, and by reference: the record must
        // outlive the Show call and holds nothing useful before it.
        m_probe.Post(
            [this, &shown]
            {
                shown.bVisible = m_pTips->IsVisible();
                m_pTips->GetWindowRect(&shown.rect);
                shown.nId = m_pTips->GetShownId();
            });
    }
    // Call it before the tip shows and read the result with Rescued. The flag starts anew, and
    // setting the timer again restarts its 4000 ms.
    void ArmRescue(CSToolTips* pTips)
    {
        m_probe.m_pRescue = pTips;
        m_probe.m_bRescued = false;
        m_probe.SetTimer(CProbeWnd::kRescueTimer, 4000);
    }
    // Disarms the rescue timer; true when it had to hide the tip.
    bool Rescued()
    {
        m_probe.KillTimer(CProbeWnd::kRescueTimer);
        m_probe.m_pRescue = nullptr;
        return m_probe.m_bRescued;
    }
    // Puts the pointer on a point of the owner's client area and tells the owner.
    POINT MoveTo(int x, int y)
    {
        POINT point = {x, y};
        m_pOwner->ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
        // Posted by hand so that the owner gets the move even if the cursor already was at that
        // point. Posting also matters because the pump below offers queued messages to the
        // tooltips before it dispatches them.
        m_pOwner->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PumpWithTooltips();
        return point;
    }
    // Stands in for the wait of the real timer. SendMessage is synchronous, so this returns after
    // the tip's loop ended, or at once when no tip is due.
    void FireDelay() { m_pTips->SendMessage(WM_TIMER, CSToolTips::kDelayTimer, 0); }

    std::unique_ptr<COwnerWnd> m_pOwner;
    CProbeWnd m_probe;
    std::unique_ptr<CSToolTips> m_pTips;
};

RECT WorkAreaOf(HWND hWnd)
{
    MONITORINFO info = {};
    // GetMonitorInfoW fails unless the size is set first.
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}
} // namespace

TEST_F(SToolTipsTest, TipSitsBelowThePointerInsideTheWorkArea)
{
    m_pTips->AddTool(L"A tip of some width", {10, 10, 100, 60}, 1);
    const RECT work = WorkAreaOf(m_pOwner->GetSafeHwnd());
    const POINT points[] = {
        {work.left + 200, work.top + 200}, {work.right - 5, work.top + 100}, {work.left + 200, work.bottom - 5},
        {work.right - 1, work.bottom - 1}, {work.left - 50, work.top - 100},
    };
    for (const POINT& point : points)
    {
        Shown shown;
        Record(shown);
        // Queued after the record, so the tip is measured first; hiding it then ends the loop that
        // Show is waiting in.
        m_probe.Post([this] { m_pTips->Hide(); });
        m_pTips->Show(1, point);
        ASSERT_TRUE(shown.bVisible);
        EXPECT_EQ(1, shown.nId);
        const int w = shown.rect.right - shown.rect.left;
        const int h = shown.rect.bottom - shown.rect.top;
        EXPECT_GT(w, 20);
        // The tip starts at the pointer's x and 20 below its y, then is pushed back inside. With a
        // width of 120, a pointer 5 pixels from the right edge gives right - 120; one 50 pixels
        // left of the area gives its left edge. The outer max decides last, so a tip too large for
        // the area would keep its top left corner in view.
        const LONG x = std::max(std::min(point.x, work.right - w), work.left);
        const LONG y = std::max(std::min(point.y + 20, work.bottom - h), work.top);
        EXPECT_EQ(x, shown.rect.left) << point.x << "," << point.y;
        EXPECT_EQ(y, shown.rect.top) << point.x << "," << point.y;
        EXPECT_FALSE(m_pTips->IsVisible());
        EXPECT_EQ(-1, m_pTips->GetShownId());
    }

    // A line break makes a second line.
    Shown one;
    Shown two;
    Record(one);
    m_probe.Post([this] { m_pTips->Hide(); });
    m_pTips->Show(1, {work.left + 10, work.top + 10});
    m_pTips->SetToolText(L"A tip of some width\r\nand its second line", 1);
    Record(two);
    m_probe.Post([this] { m_pTips->Hide(); });
    m_pTips->Show(1, {work.left + 10, work.top + 10});
    // Borders and margins are in both heights and cancel out, which leaves what the second line
    // added.
    const int nLineHeight = (two.rect.bottom - two.rect.top) - (one.rect.bottom - one.rect.top);
    EXPECT_GT(nLineHeight, 6);
    EXPECT_EQ(one.rect.right - one.rect.left, two.rect.right - two.rect.left);
}

TEST_F(SToolTipsTest, RestingPointerShowsTheTipAndAClickSuppressesIt)
{
    ASSERT_TRUE(ActivateWindow(m_pOwner->GetSafeHwnd()));
    m_pTips->AddTool(L"First", {20, 20, 120, 80}, 1);
    m_pTips->AddTool(L"Second", {150, 20, 250, 80}, 2);
    const POINT cursor = MoveTo(50, 40);

    Shown first;
    Shown afterMove;
    Record(first);
    m_probe.Post([this] { MoveTo(60, 50); }); // still on the same tool
    Record(afterMove);
    // Posted and not sent: a sent message would go straight to the window procedure, past the loop
    // in which tooltips see messages first.
    m_probe.Post([this] { m_pOwner->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50)); });
    ArmRescue(m_pTips.get());
    FireDelay();
    EXPECT_FALSE(Rescued());
    ASSERT_TRUE(first.bVisible);
    EXPECT_EQ(1, first.nId);
    EXPECT_EQ(cursor.x, first.rect.left);
    EXPECT_EQ(cursor.y + CSToolTips::kPointerOffset, first.rect.top);
    EXPECT_TRUE(afterMove.bVisible);
    EXPECT_FALSE(m_pTips->IsVisible());
    EXPECT_TRUE(m_pTips->IsSuppressed());

    // The same tool stays quiet...
    MoveTo(70, 60);
    ArmRescue(m_pTips.get());
    FireDelay();
    EXPECT_FALSE(Rescued());
    EXPECT_FALSE(m_pTips->IsVisible());
    // ...until the pointer went to another tool.
    MoveTo(200, 40);
    // Entering the second tool lifts the suppression, so the first one may show again on return.
    EXPECT_FALSE(m_pTips->IsSuppressed());
    MoveTo(70, 60);
    Shown again;
    Record(again);
    m_probe.Post([this] { MoveTo(280, 150); }); // off all tools
    ArmRescue(m_pTips.get());
    FireDelay();
    EXPECT_FALSE(Rescued());
    EXPECT_TRUE(again.bVisible);
    // Leaving the tool hides the tip as a click does, but without suppressing the tool.
    EXPECT_FALSE(m_pTips->IsVisible());
    EXPECT_FALSE(m_pTips->IsSuppressed());
}

TEST_F(SToolTipsTest, KeyHidesTheTip)
{
    ASSERT_TRUE(ActivateWindow(m_pOwner->GetSafeHwnd()));
    m_pTips->AddTool(L"Tip", {20, 20, 120, 80}, 1);
    MoveTo(50, 40);
    Shown shown;
    Record(shown);
    // SendInput delivers to the window with the focus, which is why the owner was activated first.
    m_probe.Post([] { SendKey(VK_SHIFT); });
    ArmRescue(m_pTips.get());
    FireDelay();
    EXPECT_FALSE(Rescued());
    EXPECT_TRUE(shown.bVisible);
    EXPECT_TRUE(m_pTips->IsSuppressed());
    // Takes off what the key press may have left in the queue, such as its release.
    PumpWithTooltips();
}

TEST_F(SToolTipsTest, ToolWithAnEmptyRectangleNeverShows)
{
    ASSERT_TRUE(ActivateWindow(m_pOwner->GetSafeHwnd()));
    m_pTips->SetToolText(L"No place", 3); // added without a rectangle
    EXPECT_TRUE(m_pTips->HasTool(3));
    m_pTips->AddTool(L"Elsewhere", {200, 100, 280, 180}, 4);
    m_pTips->SetToolRect({20, 20, 120, 80}, 3);
    // Tool 3 had just been given a rectangle around (50, 40). Clearing empties the rectangles but
    // keeps the tools, so tool 4 still counts at the end.
    m_pTips->ClearToolRects();
    const POINT cursor = MoveTo(50, 40);
    EXPECT_EQ(-1, m_pTips->ToolFromPoint(cursor));
    ArmRescue(m_pTips.get());
    FireDelay();
    EXPECT_FALSE(Rescued());
    EXPECT_FALSE(m_pTips->IsVisible());
    m_pTips->RemoveTool(3);
    EXPECT_FALSE(m_pTips->HasTool(3));
    EXPECT_EQ(1, m_pTips->GetToolCount());
}

TEST_F(SToolTipsTest, SameTextKeepsTheTipAndAnotherTextHidesIt)
{
    m_pTips->AddTool(L"Text", {20, 20, 120, 80}, 1);
    Shown same;
    Shown other;
    m_probe.Post([this] { m_pTips->SetToolText(L"Text", 1); });
    Record(same);
    // No Hide is queued in this round: the new text itself has to end the loop before the rescue
    // timer does. If the loop ends before the record after it runs, that record keeps its
    // defaults, which read as hidden.
    m_probe.Post([this] { m_pTips->SetToolText(L"Other text", 1); });
    Record(other);
    ArmRescue(m_pTips.get());
    m_pTips->Show(1, {300, 300});
    EXPECT_FALSE(Rescued());
    EXPECT_TRUE(same.bVisible);
    EXPECT_EQ(1, same.nId);
    EXPECT_FALSE(other.bVisible);
    // The same rectangle keeps it too.
    Shown rect;
    m_probe.Post([this] { m_pTips->SetToolRect({20, 20, 120, 80}, 1); });
    Record(rect);
    m_probe.Post([this] { m_pTips->Hide(); });
    m_pTips->Show(1, {300, 300});
    EXPECT_TRUE(rect.bVisible);
}

TEST_F(SToolTipsTest, OwnerDestroyedByATimerWhileTheTipShows)
{
    // A control's window goes; its tooltip object stays. (A hidden control:
    // hiding a visible one would hide the tip before it goes.)
    CWnd control;
    ASSERT_TRUE(CreateChildWindow(control, *m_pOwner, 5));
    CSToolTips tips(&control);
    tips.AddTool(L"Tip", {20, 20, 120, 80}, 1);
    m_probe.m_onDestroyTimer = [&control] { control.DestroyWindow(); };
    // A single WM_TIMER posted by hand reaches OnTimer from the tip's loop, with no timer to set
    // or kill.
    m_probe.PostMessage(WM_TIMER, CProbeWnd::kDestroyTimer, 0);
    ArmRescue(&tips);
    tips.Show(1, {300, 300});
    EXPECT_FALSE(Rescued());
    EXPECT_FALSE(tips.IsVisible());
    EXPECT_EQ(-1, tips.ToolFromPoint({150, 150}));
    tips.Show(1, {300, 300}); // no owner window: nothing shows
    EXPECT_FALSE(tips.IsVisible());
    m_pTips.reset();
    m_pOwner.reset();

    // The owner deletes its tooltip with itself while the tip's loop runs.
    m_pOwner = std::make_unique<COwnerWnd>();
    ASSERT_TRUE(m_pOwner->Open());
    m_pOwner->m_pOwnedTips = std::make_unique<CSToolTips>(m_pOwner.get());
    CSToolTips* pOwned = m_pOwner->m_pOwnedTips.get();
    pOwned->AddTool(L"Tip", {20, 20, 120, 80}, 1);
    // Resetting the owner runs its destructor, which deletes the tooltip while its Show is still
    // on the call stack.
    m_probe.m_onDestroyTimer = [this] { m_pOwner.reset(); };
    m_probe.PostMessage(WM_TIMER, CProbeWnd::kDestroyTimer, 0);
    // After this call pOwned points to a deleted object and must not be used. The rescue timer
    // isn't armed for the same reason: it would keep that pointer.
    pOwned->Show(1, {300, 300});
    EXPECT_EQ(nullptr, m_pOwner);

    // Tips of other owners work as before.
    m_pOwner = std::make_unique<COwnerWnd>();
    ASSERT_TRUE(m_pOwner->Open());
    m_pTips = std::make_unique<CSToolTips>(m_pOwner.get());
    m_pTips->AddTool(L"Tip", {20, 20, 120, 80}, 1);
    Shown shown;
    Record(shown);
    m_probe.Post([this] { m_pOwner->PostMessage(WM_KEYDOWN, VK_SPACE, 0); });
    ArmRescue(m_pTips.get());
    m_pTips->Show(1, {300, 300});
    EXPECT_FALSE(Rescued());
    EXPECT_TRUE(shown.bVisible);
    EXPECT_FALSE(m_pTips->IsVisible());
}

TEST_F(SToolTipsTest, PaintingKeepsNoGdiObjects)
{
    m_pTips->AddTool(L"A tip\r\nwith two lines", {20, 20, 120, 80}, 1);
    auto cycles = [this](int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            m_probe.Post(
                [this]
                {
                    m_pTips->RedrawWindow();
                    m_pTips->Hide();
                });
            // The x position varies from 300 to 306 over the cycles.
            m_pTips->Show(1, {300 + i % 7, 300});
        }
    };
    // A first few cycles let objects that are made once and kept come into being before the count.
    // After that, losing one object per cycle would cost 200 slots.
    cycles(5);
    const int nFree = CountFreeGdiSlots();
    cycles(200);
    EXPECT_GE(CountFreeGdiSlots(), nFree);
}

TEST_F(SToolTipsTest, QuitEndsTheTipsLoopAndStaysForTheOuterLoop)
{
    m_pTips->AddTool(L"Tip", {20, 20, 120, 80}, 1);
    m_probe.Post([] { ::PostQuitMessage(3); });
    ArmRescue(m_pTips.get());
    m_pTips->Show(1, {300, 300});
    EXPECT_FALSE(Rescued());
    EXPECT_FALSE(m_pTips->IsVisible());
    MSG msg;
    // The tip's loop has to hand the quit message on. It is taken out here with its exit code, 3,
    // still in wParam.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}
