#pragma once

#include "Shared/framework/COleDateTime.h"

#include <windows.h>

// The one source of "now" for every time rule (timers, reminders, backups,
// activity stamps). Real time plus an offset that only tests set: in-process
// through SetClockOffsetSeconds, and for a whole program run through the file
// named by the environment variable QM_CLOCK_FILE, which holds the offset in
// seconds as a decimal number and is read again whenever it changes.
COleDateTime ClockNow();
// GetTickCount64 plus the same offset, in milliseconds.
ULONGLONG ClockTicks();

// Tests only; the file's value, when there is one, is added to it.
void SetClockOffsetSeconds(double dSeconds);
double GetClockOffsetSeconds();
