/*
 * Answers two questions for controls: how many lines a wheel notch scrolls, and whether a window
 * belongs to the main window's process. Both keep what they learn in static storage, so later
 * calls avoid repeating the lookup.
 */
#include "UIHelpers.h"

#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

namespace
{
const int kDefaultWheelLines = 3;

int AskOldWheelDriver()
{
    HWND hWheel = ::FindWindowW(L"MouseZ", L"Magellan MSWHEEL");
    const UINT nMessage = ::RegisterWindowMessageW(L"MSH_SCROLL_LINES_MSG");
    if (hWheel == nullptr || nMessage == 0)
    {
        return kDefaultWheelLines;
    }
    return static_cast<int>(::SendMessageW(hWheel, nMessage, 0, 0));
}

int AskWheelScrollLines()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExW(&info))
    {
        return kDefaultWheelLines;
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 4)
    {
        UINT nLines = kDefaultWheelLines;
        if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0))
        {
            return kDefaultWheelLines;
        }
        // The system reports page scrolling as WHEEL_PAGESCROLL, which is UINT_MAX and becomes -1
        // here, so callers must expect a negative value.
        return static_cast<int>(nLines);
    }
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS || info.dwPlatformId == VER_PLATFORM_WIN32_NT)
    {
        return AskOldWheelDriver();
    }
    return kDefaultWheelLines;
}

DWORD g_nMainWindowProcess = 0;
} // namespace

int GetWheelScrollLines()
{
    // Asked once per run; a setting changed later is not picked up.
    static const int s_nLines = AskWheelScrollLines();
    return s_nLines;
}

bool IsOwnProcessWindow(HWND hWnd)
{
    if (hWnd == nullptr)
    {
        return false;
    }
    // Zero means not yet known, so the lookup repeats until a main window exists; meanwhile the
    // current process id stands in.
    if (g_nMainWindowProcess == 0)
    {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        {
            ::GetWindowThreadProcessId(pMain->GetSafeHwnd(), &g_nMainWindowProcess);
        }
    }
    const DWORD nOwn = g_nMainWindowProcess != 0 ? g_nMainWindowProcess : ::GetCurrentProcessId();
    DWORD nProcess = 0;
    ::GetWindowThreadProcessId(hWnd, &nProcess);
    // The id stays 0 for a handle that is no longer a window, which therefore counts as foreign.
    return nProcess != 0 && nProcess == nOwn;
}
