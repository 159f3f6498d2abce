/*
 * Checks how the keyboard focus moves through nested layouts by sending key presses with SendInput
 * and reading the focus window afterwards. The fixture builds a root layout with an inner layout
 * between its cells. PressKeys queues a whole chord and then pumps messages until the chord's
 * first key is up, so the moves are done before a test looks at the focus. Other tests set the
 * focus directly to check the remembered control, the return of a lost focus and the focus sound.
 * The last two check when the focus hook is installed and how a window's layout is found.
 */
#include "Shared/controls/KeyboardRouting.h"
#include "Shared/controls/LayoutFocusHook.h"
#include "Shared/controls/UILayout.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/SoundManager.h"
#include "tests/controls/LayoutTestSupport.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Dispatches queued messages the way the application's loop does (the
// class library's pre-translation, then the layout keys) until the release
// of nKey went through; false after 5 s without it.
bool PumpUntilKeyUp(WORD nKey)
{
    // The unsigned difference to this start value stays right even when the tick counter wraps to
    // 0.
    const DWORD nStart = ::GetTickCount();
    for (;;)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // With Alt held the release arrives as WM_SYSKEYUP, so both messages count. The result
            // is kept until after the dispatch, because the release itself can move the focus, as
            // it does for Alt alone.
            const bool bDone = (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && msg.wParam == nKey;
            if (!AfxPreTranslateMessage(&msg) && !HandleLayoutNavigationKey(msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (bDone)
            {
                return true;
            }
        }
        // Reached only when the queue is empty; the wait below then ends on new input or after 50
        // ms, so the limit is checked again even if nothing arrives.
        if (::GetTickCount() - nStart > 5000)
        {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// Presses the keys in order and releases them in reverse order.
bool PressKeys(const std::vector<WORD>& keys)
{
    // The whole chord goes into one SendInput call, so other input cannot get between its events.
    // Shift+Tab becomes Shift down, Tab down, Tab up, Shift up.
    std::vector<INPUT> inputs;
    for (WORD nKey : keys)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = nKey;
        inputs.push_back(input);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    const UINT nSent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The first key pressed is the last one released, so its release marks the end of the chord.
    // The list must not be empty, since front() is read.
    return nSent == inputs.size() && PumpUntilKeyUp(keys.front());
}

// A dialog-like window: a default control (menu) at the top, tab stops b1,
// b2, an inner layout with i1, i2, i3, and b3.
class LayoutFocusTest : public ::testing::Test
{
public: // the case tables name the members
    // The host is visible because SendInput delivers to the foreground window. The order of the
    // AddCell calls is the tab order the tests expect: b1, b2, i1, i2, i3, b3. The menu is added
    // as the default control and not as a cell, so Tab on b3 goes to b1 and passes it by.
    LayoutFocusTest() : m_host(true)
    {
        m_root.Attach(&m_host.Window());
        m_root.SetSpacing(4, 4, false);
        m_pMenu = m_host.AddSized(200, 20);
        m_root.AddDefaultControl(m_pMenu);
        m_pB1 = AddTo(m_root);
        m_pB2 = AddTo(m_root);
        m_root.AddCell(CLayoutCell(&m_inner, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        m_pI1 = AddTo(m_inner);
        m_pI2 = AddTo(m_inner);
        m_pI3 = AddTo(m_inner);
        m_pB3 = AddTo(m_root);
        // Arranges the root at its own measured size, so each control gets the room it asked for.
        const SIZE size = m_root.Measure(SIZE{0, 0});
        m_root.Arrange(RECT{0, 0, size.cx, size.cy});
        // Without the foreground the injected keys would go to another window and PumpUntilKeyUp
        // would run into its time limit.
        m_host.Window().SetForegroundWindow();
        m_host.Window().SetActiveWindow();
    }

    CWnd* AddTo(CUILayout& layout)
    {
        CWnd* pWnd = m_host.AddSized(60, 20);
        layout.AddCell(CLayoutCell(pWnd, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        return pWnd;
    }

    static HWND Focus() { return ::GetFocus(); }

    // Declared before the layouts, so it is destroyed after them and the child windows outlive the
    // cells that point to them.
    CLayoutHost m_host;
    CUILayout m_root;
    CUILayout m_inner;
    CWnd* m_pMenu;
    CWnd* m_pB1;
    CWnd* m_pB2;
    CWnd* m_pI1;
    CWnd* m_pI2;
    CWnd* m_pI3;
    CWnd* m_pB3;
};

// The controls are named by pointers to members, which are resolved against the running fixture
// with this->*.
struct KeyCase
{
    const char* pszName;
    CWnd* LayoutFocusTest::*pStart;
    std::vector<WORD> keys;
    CWnd* LayoutFocusTest::*pExpected;
};

TEST_F(LayoutFocusTest, TabRunsThroughTheWindowAndArrowsCycleInTheInnermostLayout)
{
    using T = LayoutFocusTest;
    // All cases run on one fixture. Each sets its own starting focus, so none depends on where the
    // one before it ended.
    const KeyCase cases[] = {
        {"Tab on the last tab stop wraps to the first", &T::m_pB3, {VK_TAB}, &T::m_pB1},
        {"Shift+Tab on the first wraps to the last", &T::m_pB1, {VK_SHIFT, VK_TAB}, &T::m_pB3},
        {"Tab enters the inner layout", &T::m_pB2, {VK_TAB}, &T::m_pI1},
        {"Tab leaves the inner layout", &T::m_pI3, {VK_TAB}, &T::m_pB3},
        {"Shift+Tab enters the inner layout at its end", &T::m_pB3, {VK_SHIFT, VK_TAB}, &T::m_pI3},
        {"Shift+Tab leaves the inner layout", &T::m_pI1, {VK_SHIFT, VK_TAB}, &T::m_pB2},
        {"Down on the last inner control wraps in the inner layout", &T::m_pI3, {VK_DOWN}, &T::m_pI1},
        {"Up on the first inner control wraps in the inner layout", &T::m_pI1, {VK_UP}, &T::m_pI3},
        {"Right moves forward", &T::m_pI1, {VK_RIGHT}, &T::m_pI2},
        {"Left moves back", &T::m_pI2, {VK_LEFT}, &T::m_pI1},
        {"Down on the last root control wraps in the root", &T::m_pB3, {VK_DOWN}, &T::m_pB1},
        {"Alt+Down is not navigation", &T::m_pI1, {VK_MENU, VK_DOWN}, &T::m_pI1},
    };
    for (const KeyCase& c : cases)
    {
        (this->*c.pStart)->SetFocus();
        // Stops here if the start control did not take the focus, as the result of the keys would
        // then mean nothing.
        ASSERT_EQ((this->*c.pStart)->GetSafeHwnd(), Focus()) << c.pszName;
        ASSERT_TRUE(PressKeys(c.keys)) << c.pszName;
        EXPECT_EQ((this->*c.pExpected)->GetSafeHwnd(), Focus()) << c.pszName;
    }
}

TEST_F(LayoutFocusTest, DisabledAndHiddenControlsAreSkipped)
{
    // Tab from b1 has to pass the disabled b2 and the hidden i1 and so lands on i2. Up from i2
    // passes i1 again and wraps to i3.
    m_pB2->EnableWindow(FALSE);
    m_pI1->ShowWindow(SW_HIDE);
    m_pB1->SetFocus();
    ASSERT_TRUE(PressKeys({VK_TAB}));
    EXPECT_EQ(m_pI2->GetSafeHwnd(), Focus());
    ASSERT_TRUE(PressKeys({VK_UP}));
    EXPECT_EQ(m_pI3->GetSafeHwnd(), Focus());
}

TEST_F(LayoutFocusTest, AltAloneAndF9FocusTheDefaultControl)
{
    struct Case
    {
        const char* pszName;
        std::vector<WORD> keys;
        bool bMoves;
    };
    const Case cases[] = {
        {"Alt alone", {VK_MENU}, true},
        {"F9", {VK_F9}, true},
        {"Alt with another key", {VK_MENU, 'X'}, false},
        {"Ctrl+Alt", {VK_CONTROL, VK_MENU}, false},
    };
    for (const Case& c : cases)
    {
        // Starts from i2 each time, because the moving cases leave the focus on the menu.
        m_pI2->SetFocus();
        ASSERT_TRUE(PressKeys(c.keys)) << c.pszName;
        EXPECT_EQ((c.bMoves ? m_pMenu : m_pI2)->GetSafeHwnd(), Focus()) << c.pszName;
    }
}

TEST_F(LayoutFocusTest, OwnerGivesTheFocusToTheRememberedControl)
{
    // Each layout remembers only its direct member: the root holds the inner layout, and the inner
    // layout holds i2.
    m_pI2->SetFocus();
    EXPECT_EQ(&m_inner, m_root.GetLastFocused());
    EXPECT_EQ(m_pI2, m_inner.GetLastFocused());
    m_pMenu->SetFocus(); // the default control is not remembered
    EXPECT_EQ(&m_inner, m_root.GetLastFocused());
    // Focusing the owner window follows that chain from the root through the inner layout down to
    // i2.
    m_host.Window().SetFocus();
    EXPECT_EQ(m_pI2->GetSafeHwnd(), Focus());
}

TEST_F(LayoutFocusTest, FocusLostToNothingComesBackThroughTheParent)
{
    struct Case
    {
        const char* pszName;
        void (*pfnLose)(CWnd* pWnd);
        CWnd* LayoutFocusTest::*pExpected;
    };
    using T = LayoutFocusTest;
    // A control that can still take the focus gets it back; one that is hidden or destroyed passes
    // it to its neighbour i1. The destroying case must stay last, because i2 is not created again.
    const Case cases[] = {
        {"focus set to nothing", [](CWnd*) { ::SetFocus(nullptr); }, &T::m_pI2},
        {"focused control hidden", [](CWnd* pWnd) { pWnd->ShowWindow(SW_HIDE); }, &T::m_pI1},
        {"focused control destroyed", [](CWnd* pWnd) { pWnd->DestroyWindow(); }, &T::m_pI1},
    };
    for (const Case& c : cases)
    {
        m_pI2->SetFocus();
        c.pfnLose(m_pI2);
        // No messages are pumped before this check, so the focus must be back by the time the
        // losing call returns.
        EXPECT_EQ((this->*c.pExpected)->GetSafeHwnd(), Focus()) << c.pszName;
        // Undoes the hiding, so that the next case can focus i2 again.
        m_pI2->ShowWindow(SW_SHOW);
    }
    // Destroying the window also took its cell out of the inner layout.
    EXPECT_EQ(-1, m_inner.IndexOf(m_pI2));
}

// The playback hooks are plain function pointers without a context argument, so the fake clock and
// the counter live at namespace scope.
DWORD g_nTick = 0;
int g_nPlayed = 0;

bool CountPlay(const CByteBuffer&)
{
    ++g_nPlayed;
    return true;
}

DWORD FakeTick()
{
    return g_nTick;
}

TEST_F(LayoutFocusTest, FocusPlaysHooverForRegisteredClassesAtMostEvery170Ms)
{
    TestLogHost logHost;
    CSoundManager sounds;
    sounds.ResetToDefaults();
    CSoundTheme::SetPlaybackHooks(&CountPlay, &FakeTick);
    CWnd* pPlain = m_host.AddPlain();
    m_inner.AddCell(CLayoutCell(pPlain, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    struct Step
    {
        DWORD nTick;
        CWnd* LayoutFocusTest::*pControl;
        int nPlayed;
    };
    using T = LayoutFocusTest;
    // At 1100 only 100 ms have passed since the sound at 1000, so the count stays 1. At 1400 it is
    // 400 ms and the count rises to 2. The default control plays as well.
    const Step steps[] = {
        {1000, &T::m_pI1, 1},
        {1100, &T::m_pI2, 1}, // too soon
        {1400, &T::m_pI3, 2},
        {2000, &T::m_pMenu, 3},
    };
    g_nPlayed = 0;
    for (const Step& step : steps)
    {
        g_nTick = step.nTick;
        (this->*step.pControl)->SetFocus();
        EXPECT_EQ(step.nPlayed, g_nPlayed) << step.nTick;
    }
    // A full second after the last sound, so the silence comes from the class and not from the 170
    // ms limit.
    g_nTick = 3000;
    pPlain->SetFocus(); // a class the layout does not know: silent, but remembered
    EXPECT_EQ(3, g_nPlayed);
    EXPECT_EQ(pPlain, m_inner.GetLastFocused());
    // The hooks are set through a static call, so the fakes are taken out before other tests run.
    CSoundTheme::SetPlaybackHooks(nullptr, nullptr);
}

TEST(LayoutFocusHookTest, InstalledByAttachRemovedWithTheLastLayout)
{
    // A layout left over from elsewhere would keep the hook installed and spoil the checks below.
    ASSERT_EQ(0, CUILayoutBase::GetLiveCount());
    CLayoutHost host;
    {
        // Never attached, yet it counts as a live layout: the hook stays after root is gone and is
        // removed when this one is destroyed.
        CUILayout nested;
        {
            CUILayout root;
            EXPECT_FALSE(IsLayoutFocusHookInstalled());
            root.Attach(&host.Window());
            EXPECT_TRUE(IsLayoutFocusHookInstalled());
            EXPECT_EQ(&root, CUILayoutBase::FindLayoutOf(&host.Window(), true));
        }
        EXPECT_TRUE(IsLayoutFocusHookInstalled());
    }
    EXPECT_FALSE(IsLayoutFocusHookInstalled());
}

TEST(LayoutFocusHookTest, FindLayoutOfLooksAtTheParentOnce)
{
    CLayoutHost host;
    CWnd* pControl = host.AddPlain();
    // This window is in no cell. The lookup finds its parent pControl there instead, and pMatched
    // reports that parent. The host window has neither a cell nor an attached layout here, so its
    // lookup gives null.
    CWnd inner;
    RECT rect = {0, 0, 5, 5};
    ASSERT_TRUE(inner.Create(TestWindowClass(), L"", WS_CHILD | WS_VISIBLE, rect, pControl, 1));
    CUILayout layout;
    layout.AddCell(CLayoutCell(pControl, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    CObject* pMatched = nullptr;
    EXPECT_EQ(&layout, CUILayoutBase::FindLayoutOf(&inner, false, &pMatched));
    EXPECT_EQ(pControl, pMatched);
    EXPECT_EQ(nullptr, CUILayoutBase::FindLayoutOf(&host.Window(), false));
}
} // namespace
