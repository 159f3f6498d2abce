/*
 * Tests DPI scaling, zoom steps, cache expiry and monitor rectangles, mostly against a clock and a
 * DPI reader that the tests control. The fixtures install both fakes and then empty the caches; a
 * test moves time or DPI through the file's variables and counts reads to tell a cached value from
 * a fresh one. The zoom and expiry rules are plain functions and need no fixture. The monitor
 * tests add a window that poses as the taskbar, and the last pair of tests starts this executable
 * again to see a real 144 DPI.
 */
#include "Shared/themes/CacheClock.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/framework/CString.h"

#include "tests/framework/LogPixelsGuard.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

namespace
{
// These are file-level variables because the two fake functions get no pointer to a fixture.
DWORD g_dwNow = 0;
int g_nReads = 0;
int g_nDpi = 96;

DWORD FakeTicks()
{
    return g_dwNow;
}

int FakeDpi(int nIndex)
{
    ++g_nReads;
    // The vertical DPI is one higher, so a mix-up of the axes shows: 144 across goes with 145
    // down.
    return nIndex == LOGPIXELSY ? g_nDpi + 1 : g_nDpi;
}

// Runs with a clock and a screen that the test sets.
class FakeScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_dwNow = 1000;
        g_nReads = 0;
        g_nDpi = 144;
        SetCacheTickSource(FakeTicks);
        SetScreenDpiReader(FakeDpi);
        // Comes after the fakes are installed, so that a value cached earlier cannot answer in
        // place of FakeDpi.
        ResetScreenMetricsCaches();
    }
    void TearDown() override
    {
        SetCacheTickSource(nullptr);
        SetScreenDpiReader(nullptr);
        // Keeps a fake DPI from staying in the caches for later tests.
        ResetScreenMetricsCaches();
    }
};

TEST(ZoomRule, NearestStepOfThePreferenceOrTheDpi)
{
    const int dpis[] = {96, 120, 144, 168, 192};
    struct Row
    {
        UINT nPreference;
        int zooms[5]; // for each DPI above
    };
    const Row rows[] = {
        {0, {100, 125, 150, 150, 200}}, // 168 DPI is 175 %: the tie goes to 150
        {40, {100, 125, 150, 150, 200}}, // below 50: follows the DPI
        {100, {100, 100, 100, 100, 100}},
        {175, {150, 150, 150, 150, 150}},
        {900, {100, 125, 150, 150, 200}}, // above 800: follows the DPI
    };
    for (const Row& row : rows)
    {
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(row.zooms[i], GetUiZoomPercentFor(dpis[i], row.nPreference))
                << "dpi " << dpis[i] << " preference " << row.nPreference;
        }
    }
    // Each entry is DPI, preference and expected zoom. The limits 50 and 800 still count as
    // preferences and land on 75 and 400. A preference of 92 is nearer to 85 (7 away) than to 100
    // (8 away). 89 DPI is 92.7 %, which is nearer to 100, so cutting it to 92 first would wrongly
    // give 85.
    const int others[][3] = {{96, 80, 75},  {96, 50, 75},   {96, 800, 400}, {96, 92, 85},
                             {72, 0, 75},   {100, 0, 100},  {89, 0, 100},   {87, 0, 85}};
    for (const auto& c : others)
    {
        EXPECT_EQ(c[2], GetUiZoomPercentFor(c[0], static_cast<UINT>(c[1]))) << c[0] << " " << c[1];
    }
}

TEST(CacheClock, ValidityWindow)
{
    struct Case
    {
        DWORD dwNow;
        DWORD dwExpiry;
        bool bValid;
    };
    // A value is valid from expiry minus lifetime up to, but not including, expiry: 1000 to 3999
    // for an expiry of 4000. In the wrapped expiry case the value was read at 0xFFFFFF00, only 16
    // ms ago, and still counts as stale; the cost is one extra read.
    const Case cases[] = {
        {1000, 4000, true},
        {3999, 4000, true},
        {4000, 4000, false},
        {999, 4000, false},       // before the value was read: the clock went back
        {0x10, 0xFFFFFBB8, false}, // the tick count wrapped since
        {0xFFFFFF10, 0xAB8, false}, // the expiry itself wrapped
        {0, 0, false},            // never read
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bValid, IsCacheValid(c.dwNow, c.dwExpiry, 3000)) << std::hex << c.dwNow << " " << c.dwExpiry;
    }
}

TEST_F(FakeScreen, DpiIsReadOncePerThreeSeconds)
{
    EXPECT_EQ(144, GetScreenDpiX(false));
    // Read at tick 1000, the value 144 expires at 4000, so the change to 120 must stay unseen at
    // 3999.
    g_nDpi = 120;
    g_dwNow = 3999;
    EXPECT_EQ(144, GetScreenDpiX(false));
    EXPECT_EQ(1, g_nReads);
    g_dwNow = 4000;
    EXPECT_EQ(120, GetScreenDpiX(false));
    EXPECT_EQ(2, g_nReads);

    // The vertical value has a cache of its own.
    EXPECT_EQ(121, GetScreenDpiY(false));
    EXPECT_EQ(3, g_nReads);
}

TEST_F(FakeScreen, ForcedRefreshAlwaysReads)
{
    GetScreenDpiX(false);
    g_nDpi = 192;
    EXPECT_EQ(192, GetScreenDpiX(true));
    EXPECT_EQ(192, GetScreenDpiX(true));
    EXPECT_EQ(3, g_nReads);
    // The forced read also refills the cache, so this call returns 192 without a fourth read.
    EXPECT_EQ(192, GetScreenDpiX(false));
    EXPECT_EQ(3, g_nReads);
}

TEST_F(FakeScreen, TickWrapDropsTheValue)
{
    // The value read here expires at 0xFFFFFBB8. The later tick 0x10 is below that, so comparing
    // with the expiry alone would keep it.
    g_dwNow = 0xFFFFF000;
    GetScreenDpiX(false);
    g_dwNow = 0x10;
    GetScreenDpiX(false);
    EXPECT_EQ(2, g_nReads);
}

TEST_F(FakeScreen, ScaleMultipliesFirst)
{
    // Dividing first in integers would give 15 x 1 = 15. The fraction is dropped toward zero,
    // hence -22 for -15 below.
    EXPECT_EQ(22, ScaleX(15));  // 15 x 144 / 96 = 22.5
    EXPECT_EQ(-22, ScaleX(-15));
    EXPECT_EQ(24, ScaleY(16)); // 16 x 145 / 96 = 24.17
    g_nDpi = 96;
    // The clock has not moved, so without this the cached 144 would still be used.
    ResetScreenMetricsCaches();
    EXPECT_EQ(15, ScaleX(15));
}

// A stand-in taskbar window along the bottom of the primary monitor.
class TaskbarStandIn : public FakeScreen
{
protected:
    void SetUp() override
    {
        FakeScreen::SetUp();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Shell_TrayWnd";
        ::RegisterClassW(&wc);
        m_hMonitor = ::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(::GetMonitorInfoW(m_hMonitor, &info));
        m_whole = info.rcMonitor;
        // Spans the monitor's full width, 40 pixels high. It is created without WS_VISIBLE, so the
        // strip must be removed even for a hidden window.
        m_hTaskbar = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP,
                                       m_whole.left, m_whole.bottom - 40, m_whole.right - m_whole.left, 40, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_hTaskbar);
    }
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    void TearDown() override
    {
        ::DestroyWindow(m_hTaskbar);
        ::UnregisterClassW(L"Shell_TrayWnd", ::GetModuleHandleW(nullptr));
        FakeScreen::TearDown();
    }

    HMONITOR m_hMonitor = nullptr;
    RECT m_whole = {};
    HWND m_hTaskbar = nullptr;
};

TEST_F(TaskbarStandIn, TaskbarStripIsRemovedFromItsMonitor)
{
    if (::FindWindowW(L"Shell_TrayWnd", L"") != m_hTaskbar)
    {
        GTEST_SKIP() << "another taskbar window is found first";
    }
    RECT expected = m_whole;
    expected.bottom -= 40;
    RECT noTaskbar = GetMonitorRect(m_hMonitor, true, true);
    EXPECT_TRUE(::EqualRect(&expected, &noTaskbar));
    RECT whole = GetMonitorRect(m_hMonitor, true, false);
    EXPECT_TRUE(::EqualRect(&m_whole, &whole));
    RECT fromWindow = GetMonitorRectFromWindow(m_hTaskbar, true, true);
    EXPECT_TRUE(::EqualRect(&expected, &fromWindow));
    RECT fromRect = GetMonitorRectFromRect(m_whole, true, true);
    EXPECT_TRUE(::EqualRect(&expected, &fromRect));

    // Half a side is not a whole side: nothing is removed, once the cached
    // rectangle has expired.
    ::MoveWindow(m_hTaskbar, m_whole.left, m_whole.bottom - 40, (m_whole.right - m_whole.left) / 2, 40, FALSE);
    // Rectangles last 5000 ms: read at 1000, the old one is still returned at 5999 and replaced at
    // 6000.
    g_dwNow += 4999;
    RECT cached = GetMonitorRect(m_hMonitor, true, true);
    EXPECT_TRUE(::EqualRect(&expected, &cached));
    g_dwNow += 1;
    RECT fresh = GetMonitorRect(m_hMonitor, true, true);
    EXPECT_TRUE(::EqualRect(&m_whole, &fresh));
}

TEST_F(TaskbarStandIn, UnknownMonitorFallsBackToTheDesktopAndKeepsTheTaskbar)
{
    // A handle that names no monitor: the desktop window's rectangle, and the
    // taskbar lies on another monitor than that handle.
    RECT desktop = {};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    RECT rect = GetMonitorRect(reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x4321)), true, true);
    EXPECT_TRUE(::EqualRect(&desktop, &rect));
}

// Run by ScreenDpiProcess in a child process started at 144 DPI.
TEST(ScreenDpiChild, FollowsTheRegistryDpi)
{
    // With no buffer the call returns the size needed, terminator included, so 0 means the
    // variable is not set.
    if (::GetEnvironmentVariableW(L"QM_DPI_CHILD", nullptr, 0) == 0)
    {
        GTEST_SKIP() << "runs only as the child of ScreenDpiProcess";
    }
    EXPECT_EQ(144, GetScreenDpiX(true));
    EXPECT_EQ(22, ScaleX(15));
    EXPECT_EQ(150, GetUiZoomPercent());
}


// Changes the DPI of every process started meanwhile on this Wine server:
// CTest runs this entry before the other test executables.
TEST(ScreenDpiProcess, ChildProcessAt144Dpi)
{
    wchar_t szExe[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, szExe, MAX_PATH));
    CString command;
    command.Format(L"\"%s\" --gtest_filter=ScreenDpiChild.*", szExe);
    // Starts as a failure, so the final check cannot pass unless an exit code of 0 was really
    // fetched.
    DWORD dwExit = 1;
    {
        // The block ends the guard's life once the child is done, and also when an ASSERT returns
        // early.
        LogPixelsGuard guard;
        ASSERT_TRUE(LogPixelsGuard::Set(LogPixelsGuard::kTestDpi));
        ::SetEnvironmentVariableW(L"QM_DPI_CHILD", L"1");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // CreateProcessW may write into the command line, hence the writable buffer. The child
        // inherits the environment, so the variable is set before this call and cleared before the
        // ASSERT that may leave the test.
        BOOL bStarted = ::CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                         &startup, &process);
        command.ReleaseBuffer();
        ::SetEnvironmentVariableW(L"QM_DPI_CHILD", nullptr);
        ASSERT_TRUE(bStarted);
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.hProcess, 120000));
        ::GetExitCodeProcess(process.hProcess, &dwExit);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    EXPECT_EQ(0u, dwExit);
}
} // namespace
