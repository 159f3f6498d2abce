#pragma once

#include <windows.h>

// How a message box of the standard MB_* type word looks: its buttons, icon
// and sound. The low four bits choose the buttons (0xE, the program's own,
// asks for Retry and Ignore), the bits 0x70 the icon.

// Status icon kinds of the skin (CSkin::GetIconRect).
enum MessageBoxIconKind
{
    kMessageIconWarning = 0,
    kMessageIconError = 1,
    kMessageIconInformation = 2,
    kMessageIconQuestion = 3
};

// The button ids (IDOK ... IDNO) the box shows, in their order left to
// right (always OK, Yes, No, Retry, Abort, Ignore, Cancel); the first is the
// default button unless MB_DEFBUTTON2 or 3 names a later one. Returns their count (1 to 3).
int GetMessageBoxButtons(UINT nType, int* pIds);
// Information wins over every other icon bit; no icon bits give the error icon.
int GetMessageBoxIconKind(UINT nType);
// "InfoMsg", "WarnMsg", "QuestionMsg" or "ErrMsg".
LPCWSTR GetMessageBoxSound(int nIconKind);
// The language key of a button's caption; null for an unknown id.
LPCWSTR GetMessageBoxButtonKey(int nId);
// The type for the system's box, which has no Retry and Ignore set: the low
// bits 0xE and 0xF become MB_RETRYCANCEL, the higher bits stay.
UINT GetSystemMessageBoxType(UINT nType);
