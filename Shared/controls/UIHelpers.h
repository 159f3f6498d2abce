#pragma once

#include <windows.h>

// Lines one notch of the mouse wheel scrolls, asked once per run (3 when no
// source answers). WHEEL_PAGESCROLL (-1 as an int) means a page per notch.
int GetWheelScrollLines();

// Whether the window belongs to this process: its process is the main
// window's (taken once a main window exists), before that this process's.
// False for a null handle.
bool IsOwnProcessWindow(HWND hWnd);
