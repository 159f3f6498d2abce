/*
 * Determines a monitor's full or work area, optionally less the taskbar, and keeps each answer
 * with a lifetime of 5000 ms. The rectangle and window variants pick the nearest monitor and end
 * in GetMonitorRect, which holds one record per monitor and flag combination and reads it anew
 * when IsCacheValid rejects it. The shared list has no lock, so calls from several threads must
 * not overlap.
 */
#include "ScreenMetrics.h"

#include "Shared/themes/CacheClock.h"

#include <vector>

namespace
{
const DWORD kMonitorLifetimeMs = 5000;

struct CMonitorCacheEntry
{
    HMONITOR m_hMonitor;
    bool m_bWhole;
    bool m_bExcludeTaskbar;
    RECT m_rect;
    DWORD m_dwExpiry;
};

std::vector<CMonitorCacheEntry>& MonitorCache()
{
    static std::vector<CMonitorCacheEntry> s_entries;
    return s_entries;
}

// The reference holds until the next insertion or clear, since either may move or destroy the
// records. GetMonitorRect does neither before it stores its result.
CMonitorCacheEntry& FindEntry(HMONITOR hMonitor, bool bWhole, bool bExcludeTaskbar)
{
    std::vector<CMonitorCacheEntry>& entries = MonitorCache();
    for (CMonitorCacheEntry& entry : entries)
    {
        if (entry.m_hMonitor == hMonitor && entry.m_bWhole == bWhole && entry.m_bExcludeTaskbar == bExcludeTaskbar)
        {
            return entry;
        }
    }
    entries.push_back({hMonitor, bWhole, bExcludeTaskbar, {}, 0});
    return entries.back();
}

RECT ReadMonitorRect(HMONITOR hMonitor, bool bWhole)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(hMonitor, &info))
    {
        return bWhole ? info.rcMonitor : info.rcWork;
    }
    // Reached when GetMonitorInfoW rejects the handle; the desktop window and the system work area
    // both describe the primary monitor.
    RECT rect = {};
    if (bWhole)
    {
        ::GetWindowRect(::GetDesktopWindow(), &rect);
    }
    else
    {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
    }
    return rect;
}

// SubtractRect changes the rectangle only when the taskbar covers a whole side.
void SubtractTaskbar(HMONITOR hMonitor, RECT& rect)
{
    HWND hTaskbar = ::FindWindowW(L"Shell_TrayWnd", L"");
    if (hTaskbar == nullptr || ::MonitorFromWindow(hTaskbar, MONITOR_DEFAULTTONEAREST) != hMonitor)
    {
        return;
    }
    RECT taskbar = {};
    RECT result = {};
    // From (0, 0, 1920, 1080) a taskbar at (0, 1040, 1920, 1080) leaves (0, 0, 1920, 1040). If
    // nothing would be left, SubtractRect returns FALSE and rect stays unchanged.
    if (::GetWindowRect(hTaskbar, &taskbar) && ::SubtractRect(&result, &rect, &taskbar))
    {
        rect = result;
    }
}
} // namespace

RECT GetMonitorRect(HMONITOR hMonitor, bool bWholeMonitor, bool bExcludeTaskbar)
{
    CMonitorCacheEntry& entry = FindEntry(hMonitor, bWholeMonitor, bExcludeTaskbar);
    const DWORD dwNow = GetCacheTicks();
    if (IsCacheValid(dwNow, entry.m_dwExpiry, kMonitorLifetimeMs))
    {
        return entry.m_rect;
    }
    RECT rect = ReadMonitorRect(hMonitor, bWholeMonitor);
    if (bExcludeTaskbar)
    {
        SubtractTaskbar(hMonitor, rect);
    }
    entry.m_rect = rect;
    entry.m_dwExpiry = dwNow + kMonitorLifetimeMs;
    return rect;
}

RECT GetMonitorRectFromRect(const RECT& rect, bool bWholeMonitor, bool bExcludeTaskbar)
{
    return GetMonitorRect(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), bWholeMonitor, bExcludeTaskbar);
}

RECT GetMonitorRectFromWindow(HWND hWnd, bool bWholeMonitor, bool bExcludeTaskbar)
{
    return GetMonitorRect(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), bWholeMonitor, bExcludeTaskbar);
}

void ResetMonitorRectCache()
{
    MonitorCache().clear();
}
