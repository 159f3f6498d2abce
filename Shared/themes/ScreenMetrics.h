#pragma once

#include <windows.h>

// Makes the process per-monitor DPI aware; failures are only logged. Call
// once, before any window exists.
void InitDpiAwareness();

// Screen DPI (horizontal, vertical), read from the screen DC and kept for
// 3 s; 96 when no DC can be had. bForceRefresh reads it again.
int GetScreenDpiX(bool bForceRefresh = false);
int GetScreenDpiY(bool bForceRefresh = false);

// The whole area or the work area of the monitor nearest to the window (the
// primary monitor for a null window); with bExcludeTaskbar the taskbar's
// rectangle is taken off when it lies on that monitor.
RECT GetMonitorRectFromWindow(HWND hWnd, bool bWholeMonitor, bool bExcludeTaskbar);
