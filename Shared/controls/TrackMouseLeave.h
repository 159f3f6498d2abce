#pragma once

#include <windows.h>

// Asks for one WM_MOUSELEAVE when the pointer leaves the window (the hover
// look of every control ends there). The result of TrackMouseEvent.
BOOL TrackMouseLeave(HWND hWnd);
