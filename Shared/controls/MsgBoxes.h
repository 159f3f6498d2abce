#pragma once

#include "Shared/framework/CString.h"

class CLanguage;

// The program's message box: returns the id of the pressed button (IDOK,
// IDCANCEL, IDRETRY, IDYES, IDNO). An empty caption becomes the host's title.
// The button bits 0x0E ask a retry question (Retry and Cancel).
int AppMessageBox(const CString& strText, UINT nStyle, const CString& strCaption, CLanguage* pLanguage = nullptr);

// Test seam: while set, AppMessageBox hands its arguments to the hook and
// returns its answer instead of showing a window.
using AppMessageBoxHook = int (*)(const CString& strText, UINT nStyle, const CString& strCaption);
void SetAppMessageBoxHook(AppMessageBoxHook pHook);
