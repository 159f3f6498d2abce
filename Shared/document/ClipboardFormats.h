#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// The program's registered clipboard formats. Each getter registers its
// name on first use and caches the id; 0 means registration failed (logged)
// and the next call tries again. The availability tests answer false for 0.
UINT GetNoteDataClipboardFormat();
// Registers both tree data names; bVersioned asks for the "v100" one, which
// readers take when the plain one is absent.
UINT GetTreeDataClipboardFormat(bool bVersioned);
UINT GetFileNameClipboardFormat();
UINT GetFileGroupDescriptorClipboardFormat();
UINT GetFileContentsClipboardFormat();
UINT GetHtmlClipboardFormat();
UINT GetRtfClipboardFormat();
UINT GetRichTextClipboardFormat();

bool IsNoteDataOnClipboard();
bool IsTreeDataOnClipboard(bool bVersioned);
bool IsFileNameOnClipboard();
bool IsHtmlOnClipboard();
bool IsRtfOnClipboard();
bool IsRichTextOnClipboard();

// The registered name of a format, or a fixed name for CF_UNICODETEXT and
// CF_DIB; empty otherwise.
CString GetClipboardFormatDisplayName(UINT nFormat);

// Puts the text on the clipboard as CF_UNICODETEXT; silent on failure.
void CopyTextToClipboard(const CString& strText);

// The window that owns the clipboard while the program writes to it: the
// application's main window, or none.
HWND GetClipboardOwnerWindow();
