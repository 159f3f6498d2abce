#pragma once

#include <windows.h>

// Plays the interface sound of the active sound theme for an event name:
// nothing without a sound manager, while sounds are off, for an unknown or
// disabled event, or when the event played less than nMinIntervalMs ago.
// Callers pass 0 for nReserved.
void PlayUISound(LPCWSTR pszEventName, int nReserved, DWORD nMinIntervalMs);
