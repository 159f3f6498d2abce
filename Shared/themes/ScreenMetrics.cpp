/*
 * Makes the process per-monitor DPI aware, reads the screen's DPI through a short cache for each
 * axis, and works out the rectangle a window may use on its monitor. Failures do not reach the
 * caller: awareness errors are logged, and a DPI that cannot be read becomes 96.
 */
#include "ScreenMetrics.h"

#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"

#include <windows.h>

namespace
{
using SetContextFn = BOOL(WINAPI*)(HANDLE);

void SetPerMonitorAwareness(HMODULE hUser32)
{
    // Looked up at run time because older Windows versions lack this export; linking to it
    // directly would keep the program from starting there.
    FARPROC proc = GetProcAddress(hUser32, "SetProcessDpiAwarenessContext");
    if (proc == nullptr)
    {
        LogPrintf(L"Error: Cannot init DPI awarnes - function SetProcessDpiAwarenessContext not found in user32.dll lib");
        return;
    }
    auto pfnSet = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(proc));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
    if (!pfnSet(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3))))
    {
        // Read before any other call can overwrite the thread's last error.
        DWORD error = GetLastError();
        CString text = GetLastErrorText();
        LogPrintf(L"Error: Cannot init DPI awarnes. Error code = %d (%s)", static_cast<int>(error), text.GetString());
    }
}
const DWORD kDpiLifetimeMs = 3000;

struct CachedDpi
{
    int nValue = 0;
    DWORD nExpiry = 0;
};

int ReadScreenDpi(CachedDpi& cache, int nIndex, bool bForceRefresh)
{
    const DWORD nNow = GetTickCount();
    // The entry holds only inside its own window: an expiry of 10000 serves ticks 7000 to 9999.
    // When the tick counter wraps, one of the two comparisons fails and the screen is read again.
    const bool bValid = cache.nValue != 0 && nNow < cache.nExpiry && nNow >= cache.nExpiry - kDpiLifetimeMs;
    if (bValid && !bForceRefresh)
    {
        return cache.nValue;
    }
    int nDpi = 96;
    HDC hdc = GetDC(nullptr);
    if (hdc != nullptr)
    {
        nDpi = GetDeviceCaps(hdc, nIndex);
        ReleaseDC(nullptr, hdc);
    }
    // A stored value is never 0, so 0 can mark an empty entry.
    cache.nValue = nDpi > 0 ? nDpi : 96;
    cache.nExpiry = nNow + kDpiLifetimeMs;
    return cache.nValue;
}

void SubtractTaskbar(HMONITOR hMonitor, RECT& rc)
{
    HWND hTray = FindWindowW(L"Shell_TrayWnd", L"");
    RECT rcTray;
    if (hTray != nullptr && MonitorFromWindow(hTray, MONITOR_DEFAULTTONEAREST) == hMonitor &&
        GetWindowRect(hTray, &rcTray))
    {
        RECT rcOut;
        // SubtractRect cuts only when the taskbar spans a full side: 1920 x 1080 less a bottom bar
        // 40 high leaves 1920 x 1040. An empty result returns zero, and rc then stays as it was.
        if (SubtractRect(&rcOut, &rc, &rcTray))
        {
            rc = rcOut;
        }
    }
}
} // namespace

int GetScreenDpiX(bool bForceRefresh)
{
    static CachedDpi s_cache;
    return ReadScreenDpi(s_cache, LOGPIXELSX, bForceRefresh);
}

int GetScreenDpiY(bool bForceRefresh)
{
    static CachedDpi s_cache;
    return ReadScreenDpi(s_cache, LOGPIXELSY, bForceRefresh);
}

RECT GetMonitorRectFromWindow(HWND hWnd, bool bWholeMonitor, bool bExcludeTaskbar)
{
    HMONITOR hMonitor = MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
    RECT rc = {0, 0, 0, 0};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (hMonitor != nullptr && GetMonitorInfoW(hMonitor, &info))
    {
        rc = bWholeMonitor ? info.rcMonitor : info.rcWork;
    }
    else if (bWholeMonitor)
    {
        GetWindowRect(GetDesktopWindow(), &rc);
    }
    else
    {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
    }
    if (bExcludeTaskbar)
    {
        SubtractTaskbar(hMonitor, rc);
    }
    return rc;
}

void InitDpiAwareness()
{
    try
    {
        HMODULE hUser32 = LoadLibraryW(L"user32.dll");
        if (hUser32 == nullptr)
        {
            LogPrintf(L"Error: Cannot init DPI awarnes - cannot load user32.dll lib");
            return;
        }
        SetPerMonitorAwareness(hUser32);
        FreeLibrary(hUser32);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on DPI awarnes initialization");
    }
}
