/*
 * Runs modal loops and a thread's main loop on real windows and checks when they end, what they
 * return and when they do idle work. The scripted window's handlers execute on messages the loop
 * itself dispatches, so a test sets its handlers and triggers first and only then enters the loop,
 * which blocks until something ends it. Handlers and tests write to the one log behind TheLog(),
 * and the order of its entries proves the nesting and the idle sequence. That log has to be
 * cleared after window creation, because creation can leave messages behind.
 */
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/CWnd.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using Log = std::vector<std::string>;

namespace
{
// A window whose timer and idle handlers run what the test sets.
class CScriptedWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    std::function<void(CScriptedWnd&)> m_onTimer;
    // The result goes back to the loop as the answer to WM_KICKIDLE: TRUE asks for another idle
    // call with the next count, FALSE stops them. With no function set the answer is FALSE.
    std::function<BOOL(CScriptedWnd&, LONG)> m_onKickIdle;
    bool m_bDeleteOnDestroy = false;

protected:
    void OnTimer(UINT_PTR)
    {
        if (m_onTimer)
        {
            m_onTimer(*this);
        }
    }
    LRESULT OnKickIdle(WPARAM, LPARAM lParam)
    {
        TheLog().Add("WM_KICKIDLE " + std::to_string(lParam));
        return m_onKickIdle ? m_onKickIdle(*this, static_cast<LONG>(lParam)) : FALSE;
    }
    LRESULT OnEnterIdle(WPARAM, LPARAM)
    {
        TheLog().Add("WM_ENTERIDLE");
        return 0;
    }
    void PostNcDestroy() override
    {
        if (m_bDeleteOnDestroy)
        {
            // Only for objects made with new. Nothing may touch a member after this line, which
            // includes the modal loop still running on the same object.
            delete this;
        }
    }
};

BEGIN_MESSAGE_MAP(CScriptedWnd, CWnd)
    ON_WM_TIMER()
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

class CModalLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopWindow(m_outer));
        ASSERT_TRUE(CreateTopWindow(m_inner));
        // Drains what creating the windows queued, so that the loops meet only the messages a test
        // posts.
        PumpPending();
        TheLog().Clear();
    }

    CScriptedWnd m_outer;
    CScriptedWnd m_inner;
};
} // namespace

TEST_F(CModalLoop, EndModalLoopFromATimerReturnsTheCode)
{
    m_outer.m_onTimer = [](CScriptedWnd& wnd) { wnd.EndModalLoop(7); };
    // Posted rather than sent: the handler must run inside the loop, which has not started yet.
    m_outer.PostMessage(WM_TIMER, 1);
    EXPECT_EQ(7, m_outer.RunModalLoop(MLF_NOKICKIDLE));
    EXPECT_FALSE(m_outer.ContinueModal());
}

TEST_F(CModalLoop, NestedLoopsEndInnermostFirst)
{
    m_outer.m_onTimer = [this](CScriptedWnd&) {
        m_inner.PostMessage(WM_TIMER, 1);
        int nInner = m_inner.RunModalLoop(MLF_NOKICKIDLE);
        TheLog().Add("inner returned " + std::to_string(nInner));
    };
    m_inner.m_onTimer = [this](CScriptedWnd& wnd) {
        // The outer loop's call lies beneath the inner one on the stack, so its code 1 has to be
        // kept until the inner loop has returned 2.
        m_outer.EndModalLoop(1); // asked first, ends last
        wnd.EndModalLoop(2);
    };
    m_outer.PostMessage(WM_TIMER, 1);
    int nOuter = m_outer.RunModalLoop(MLF_NOKICKIDLE);
    TheLog().Add("outer returned " + std::to_string(nOuter));
    EXPECT_EQ((Log{"inner returned 2", "outer returned 1"}), TheLog().Entries());
}

TEST_F(CModalLoop, QuitEndsEveryLoopAndReachesTheApplicationLoop)
{
    m_outer.m_onTimer = [this](CScriptedWnd&) {
        ::PostQuitMessage(5);
        // The quit is already pending when the inner loop starts. Both loops return -1, so the
        // inner one must leave the quit for the outer one to find.
        TheLog().Add("inner returned " + std::to_string(m_inner.RunModalLoop(MLF_NOKICKIDLE)));
    };
    m_outer.PostMessage(WM_TIMER, 1);
    TheLog().Add("outer returned " + std::to_string(m_outer.RunModalLoop(MLF_NOKICKIDLE)));
    EXPECT_EQ((Log{"inner returned -1", "outer returned -1"}), TheLog().Entries());
    MSG msg = {};
    // The quit message must still be queued with its exit code after two loops have seen it.
    // PM_REMOVE also keeps it from ending the loops of later tests.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
}

TEST_F(CModalLoop, WindowDestroyedInsideItsLoopEndsItWithMinusOne)
{
    m_outer.m_onTimer = [](CScriptedWnd& wnd) { wnd.DestroyWindow(); };
    m_outer.PostMessage(WM_TIMER, 1);
    EXPECT_EQ(-1, m_outer.RunModalLoop(MLF_NOKICKIDLE));

    // Also when the object deletes itself with its window.
    CScriptedWnd* pSelfDeleting = new CScriptedWnd;
    pSelfDeleting->m_bDeleteOnDestroy = true;
    ASSERT_TRUE(CreateTopWindow(*pSelfDeleting));
    pSelfDeleting->m_onTimer = [](CScriptedWnd& wnd) { wnd.DestroyWindow(); };
    pSelfDeleting->PostMessage(WM_TIMER, 1);
    // The object is freed while its own loop is running, so the loop must get its -1 without
    // reading members. The pointer dangles afterwards.
    EXPECT_EQ(-1, pSelfDeleting->RunModalLoop(MLF_NOKICKIDLE));
}

TEST_F(CModalLoop, ExceptionOfAHandlerDoesNotEndTheLoop)
{
    int nTimers = 0;
    m_outer.m_onTimer = [&nTimers](CScriptedWnd& wnd) {
        if (++nTimers == 1)
        {
            // Queued before the throw, so the loop has a second timer to dispatch if it survives
            // the exception.
            wnd.PostMessage(WM_TIMER, 1);
            throw std::runtime_error("timer");
        }
        wnd.EndModalLoop(3);
    };
    m_outer.PostMessage(WM_TIMER, 1);
    EXPECT_EQ(3, m_outer.RunModalLoop(MLF_NOKICKIDLE));
    EXPECT_EQ(2, nTimers);
}

TEST(CModalLoopIdle, KickIdleCountsUpAndEnterIdleGoesToTheParentUnlessAsked)
{
    struct Case
    {
        DWORD dwFlags;
        Log expected;
    } cases[] = {
        {MLF_NOIDLEMSG, {"WM_KICKIDLE 0", "WM_KICKIDLE 1", "WM_KICKIDLE 2"}},
        {0, {"WM_ENTERIDLE", "WM_KICKIDLE 0", "WM_KICKIDLE 1", "WM_KICKIDLE 2"}},
    };
    for (const Case& c : cases)
    {
        CScriptedWnd parent;
        CScriptedWnd dialog;
        ASSERT_TRUE(CreateTopWindow(parent));
        ASSERT_TRUE(CreateTopWindow(dialog, false, parent.m_hWnd));
        PumpPending();
        TheLog().Clear();
        dialog.m_onKickIdle = [](CScriptedWnd& wnd, LONG lCount) {
            // Counts 0 and 1 answer TRUE and so bring the next call; count 2 ends the loop, which
            // gives the three entries expected.
            if (lCount == 2)
            {
                wnd.EndModalLoop(0);
                return FALSE;
            }
            return TRUE;
        };
        EXPECT_EQ(0, dialog.RunModalLoop(c.dwFlags));
        EXPECT_EQ(c.expected, TheLog().Entries());
    }
}

namespace
{
// The application's loop on this thread, recording its idle calls.
class CIdleThread : public CWinThread
{
public:
    // The object lives on the test's stack, so it must not delete itself when Run ends.
    CIdleThread() { m_bAutoDelete = FALSE; }

    BOOL OnIdle(LONG lCount) override
    {
        TheLog().Add("OnIdle " + std::to_string(lCount));
        ++m_nCalls;
        // Calls 1 and 2 get counts 0 and 1. The timer posted in call 2 leaves the count running,
        // so call 3 gets 2; WM_APP posted there resets it, so calls 4 and 5 get 0 and 1, and call
        // 5 quits.
        if (m_nCalls == 2)
        {
            m_pWnd->PostMessage(WM_TIMER, 1); // does not restart idle work
        }
        else if (m_nCalls == 3)
        {
            m_pWnd->PostMessage(WM_APP); // does
        }
        else if (m_nCalls == 5)
        {
            ::PostQuitMessage(4);
        }
        return TRUE;
    }

    CWnd* m_pWnd = nullptr;
    int m_nCalls = 0;
};
} // namespace

TEST(CWinThreadLoop, OnIdleCountsWhileTheQueueIsEmpty)
{
    CScriptedWnd wnd;
    ASSERT_TRUE(CreateTopWindow(wnd));
    PumpPending();
    TheLog().Clear();
    CIdleThread thread;
    thread.m_pWnd = &wnd;
    thread.m_pMainWnd = &wnd;
    EXPECT_EQ(4, thread.Run());
    EXPECT_EQ((Log{"OnIdle 0", "OnIdle 1", "OnIdle 2", "OnIdle 0", "OnIdle 1"}), TheLog().Entries());
}
