/*
 * Tests how CProgressStatus pumps messages during long work and tracks its running and cancelled
 * states. A subclass replaces the tick counter, so the pumping interval is checked without
 * waiting; a message posted to a host window shows whether a pump took place.
 */
#include "ControlTestSupport.h"

#include "Shared/controls/ProgressStatus.h"

#include <gtest/gtest.h>

namespace
{
// Pumps by a tick counter the test sets.
class CTickedProgress : public CProgressStatus
{
public:
    DWORD m_nTick = 0;

protected:
    DWORD ReadTickCount() const override { return m_nTick; }
};

// Posts one message to the host and tells whether a pump at the tick dispatched it.
bool PumpsAt(CTickedProgress& progress, CTestHostWnd& host, DWORD nTick)
{
    host.m_messages.clear();
    host.PostMessage(WM_USER + 7);
    progress.m_nTick = nTick;
    progress.PumpMessages();
    const bool bPumped = !host.m_messages.empty();
    // Dispatches the message a refused pump left behind, so it cannot count in the next case.
    PumpQueued();
    return bPumped;
}
} // namespace

TEST(ProgressStatusTest, PumpsAtMostOnceInAHundredMilliseconds)
{
    CTestHostWnd host;
    ASSERT_TRUE(host.CreateHost(10, 10, 50, 50));
    PumpQueued();
    CTickedProgress progress;
    EXPECT_TRUE(progress.IsKindOf(RUNTIME_CLASS(CProgressStatus)));
    struct Case
    {
        DWORD nTick;
        bool bPumps;
    };
    // The cases share one object, so each depends on the last tick that pumped. From 0xFFFFFFF0 to
    // 5 just 21 ms pass, yet a pump is expected; 105 is then exactly 100 ms later and too early.
    const Case cases[] = {
        {1000, true},        // first call
        {1050, false},       // within 100 ms
        {1100, false},       // exactly 100 ms
        {1101, true},        //
        {0xFFFFFFF0, true},  //
        {5, true},           // the counter wrapped
        {105, false},        //
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bPumps, PumpsAt(progress, host, c.nTick)) << c.nTick;
    }
    // Tick 100000 is long past the interval, so the cancelled state alone holds the pump back.
    progress.Cancel();
    EXPECT_FALSE(PumpsAt(progress, host, 100000));
}

TEST(ProgressStatusTest, StartFinishAndCancel)
{
    CProgressStatus progress;
    EXPECT_FALSE(progress.IsRunning());
    progress.Start();
    EXPECT_TRUE(progress.IsRunning());
    progress.Cancel();
    EXPECT_TRUE(progress.IsCancelled());
    progress.Start();
    EXPECT_FALSE(progress.IsCancelled());
    progress.Cancel();
    progress.Finish();
    EXPECT_FALSE(progress.IsRunning());
    EXPECT_FALSE(progress.IsCancelled());
}

TEST(ProgressStatusTest, AQuitMessageIsKeptForTheOuterLoop)
{
    CTickedProgress progress;
    progress.m_nTick = 5000;
    ::PostQuitMessage(3);
    progress.PumpMessages();
    EXPECT_TRUE(progress.IsCancelled());
    MSG msg;
    // Taking the message out also keeps it from ending a later loop on this thread.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}
