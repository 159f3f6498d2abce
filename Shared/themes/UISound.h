#pragma once

#include <windows.h>

// Plays the interface sound of the active sound theme for an event name
// (CSoundManager::PlayEvent): false without a sound manager, for an unknown
// event, a missing or refused file, or when the event played less than
// nMinIntervalMs ago; true while sounds are off or the event is disabled.
// nReserved is ignored.
bool PlayUISound(LPCWSTR pszEventName, int nReserved, int nMinIntervalMs);

// Test seam: while set, every PlayUISound call is handed to the hook instead
// (event name and minimum interval) and answers true. Null removes it.
using UISoundHook = void (*)(LPCWSTR pszEventName, int nMinIntervalMs);
void SetUISoundHook(UISoundHook pHook);

// Stops what the system's PlaySoundW plays for this process (not the sound
// player). False when winmm or PlaySoundW is not available.
bool StopSystemSounds();
