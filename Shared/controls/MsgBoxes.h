#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CLanguage;
class CWnd;

// The program's message box, for every message to the user: the skinned box
// once a language (null: the loaded one) and the skin are loaded, else the
// system's. Returns the id of the button that closed it (IDOK, IDYES, ...);
// Esc or the close button of the skinned box give IDCANCEL, also for Yes/No,
// so callers compare with the positive answer. An empty caption becomes the
// program's title. The button bits 0x0E ask for Retry and Ignore (the
// system's box shows Retry and Cancel).
int AppMessageBox(const CString& strText, UINT nStyle, const CString& strCaption, CLanguage* pLanguage = nullptr);

// Runs the skinned box modally; IDCANCEL without any language object.
int ShowSkinnedMessageBox(const CString& strText, const CString& strCaption, UINT nStyle, CWnd* pOwner,
                          CLanguage* pLanguage);

// The owner of a box: with a main window, the active window, else the main
// window; null without a main window.
CWnd* FindMessageBoxOwner();

// Test seam: while set, AppMessageBox hands its arguments to the hook and
// returns its answer instead of showing a window.
using AppMessageBoxHook = int (*)(const CString& strText, UINT nStyle, const CString& strCaption);
void SetAppMessageBoxHook(AppMessageBoxHook pHook);
