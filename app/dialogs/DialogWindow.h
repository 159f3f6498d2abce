#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CBaseWnd;
class CWnd;

// The top-level window of pParent (null when pParent is null): a dialog's owner.
HWND DialogOwnerOf(CWnd* pParent);

// Creates the popup window of a dialog built in code: its class registered,
// owned by hOwner (without one it gets a taskbar button), the program's
// icon set. dwMoreStyle adds to the popup style (min/max boxes).
bool CreateDialogWindow(CBaseWnd* pDialog, LPCWSTR pszClass, const CString& strCaption, DWORD dwMoreStyle, HWND hOwner);

// Measures the dialog's root layout in its client area, fits the window to
// it (bAlways: to the content's size; else only growing) and arranges it.
void FitDialogToRootLayout(CBaseWnd* pDialog, bool bAlways);

// Sets the program's icon as the big icon of the window.
void SetProgramIcon(CWnd* pWnd);
