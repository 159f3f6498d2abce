#pragma once

#include <windows.h>

// The WH_CALLWNDPROC hook of the UI thread that keeps layouts in step with
// their windows: a destroyed cell control leaves its layout, a window that
// loses the focus to nothing hands it to its parent, a layout's owner that
// gains the focus gives it to the remembered control, and a cell control
// that gains it plays "Hoover" (registered classes that ask for it) and is
// remembered.
LRESULT CALLBACK LayoutFocusHookProc(int nCode, WPARAM wParam, LPARAM lParam);

// Installs the hook once; later calls do nothing.
void InstallLayoutFocusHook();
// Removes the hook when installed.
void RemoveLayoutFocusHook();
bool IsLayoutFocusHookInstalled();
