#pragma once

#include "tests/framework/FreeGdiSlots.h"

#include <windows.h>

// Windows of the calling thread (top-level and owned popups, not children).
inline int CountThreadWindows()
{
    int nCount = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND, LPARAM lParam) -> BOOL {
            ++*reinterpret_cast<int*>(lParam);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&nCount));
    return nCount;
}
