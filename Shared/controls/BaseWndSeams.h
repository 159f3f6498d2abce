#pragma once

#include <windows.h>

class COwnedControls;
class CSStatusBar;
class CUILayout;
class CWnd;

// The calls a skinned window makes into the root layout, the status bar and
// the default button, in one place.

// A new root flow layout (no spacing, no margins) added to owned; null while
// there are no layouts.
CUILayout* CreateRootLayout(COwnedControls& owned);
void AttachRootLayout(CUILayout* pLayout, CWnd* pOwner);
// Makes the root layout's cells visible (not recursive).
void ShowRootLayoutCells(CUILayout* pLayout);
// Gives the focus to the last focused control, else the first focusable one.
void RestoreRootLayoutFocus(CUILayout* pLayout);

// A left click in the owner's client coordinates; true when the bar used it.
bool ClickStatusBar(CSStatusBar* pBar, POINT point);

// Enter on the default control: a skinned push button is pressed visibly and
// clicked (true); any other control is left to take the focus (false).
bool ClickDefaultButton(CWnd* pControl);
