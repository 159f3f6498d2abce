#pragma once

#include <windows.h>

// Screen metrics with short-lived caches (user-interface thread only).

// The monitor's whole rectangle or work area; with bExcludeTaskbar the
// taskbar's rectangle is subtracted when it lies on this monitor and covers
// a whole side. Cached for 5000 ms per (monitor, whole, taskbar) combination.
RECT GetMonitorRect(HMONITOR hMonitor, bool bWholeMonitor, bool bExcludeTaskbar);
// As GetMonitorRect for the monitor nearest to the rectangle or window.
RECT GetMonitorRectFromRect(const RECT& rect, bool bWholeMonitor, bool bExcludeTaskbar);
RECT GetMonitorRectFromWindow(HWND hWnd, bool bWholeMonitor, bool bExcludeTaskbar);

// Logical pixels per inch of the screen (96 without a screen DC), cached for
// 3000 ms; bForceRefresh reads the screen again.
int GetScreenDpiX(bool bForceRefresh = false);
int GetScreenDpiY(bool bForceRefresh = false);

// v x DPI / 96 in integer arithmetic, the multiplication first.
int ScaleX(int v);
int ScaleY(int v);

// The interface zoom step in percent (75, 85, 100, 125, 150, 200, 250, 300,
// 350, 400): nearest to the preference "ViewInterfaceScalingPercents", or to
// the screen DPI in percent when the preference is 0. Not cached.
int GetUiZoomPercent();
// The same rule for a given DPI and preference; a preference below 50 or
// above 800 counts as 0. Ties go to the smaller step.
int GetUiZoomPercentFor(int nDpi, UINT nPreference);

// Makes the process per-monitor DPI aware; failures are only logged. Call
// once, before any window exists.
void InitDpiAwareness();

// For tests: the screen read behind GetScreenDpiX/Y (GetDeviceCaps index
// LOGPIXELSX or LOGPIXELSY; null puts the screen back), and emptying every cache.
void SetScreenDpiReader(int (*pfnRead)(int nIndex));
void ResetScreenMetricsCaches();
void ResetMonitorRectCache();
