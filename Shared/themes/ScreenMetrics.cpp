#include "ScreenMetrics.h"

#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"

#include <windows.h>

namespace
{
using SetContextFn = BOOL(WINAPI*)(HANDLE);

void SetPerMonitorAwareness(HMODULE hUser32)
{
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
        DWORD error = GetLastError();
        CString text = GetLastErrorText();
        LogPrintf(L"Error: Cannot init DPI awarnes. Error code = %d (%s)", static_cast<int>(error), text.GetString());
    }
}
} // namespace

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
