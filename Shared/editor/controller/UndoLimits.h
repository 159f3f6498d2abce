#pragma once

#include <windows.h>

// The seven undo preferences with their load-time corrections applied, so
// that preferences never loaded (all 0) still give the defaults. Sizes are
// in bytes.
struct UndoLimits
{
    bool keepHistories = true;
    int maxKeptHistories = 30;
    int minSteps = 10;
    int maxSteps = 5000;
    ULONGLONG maxEditedBytes = 400ULL << 20;
    ULONGLONG maxSavedBytes = 50ULL << 20;
    ULONGLONG maxAllSavedBytes = 200ULL << 20;
};

// The limits from the preferences object, the defaults without one.
UndoLimits GetUndoLimits();
