#pragma once

#include <windows.h>

#include <vector>

// How many more GDI objects the process can create: brushes are created
// until creation fails (or nLimit is reached), then freed. Compare two counts
// taken after a warm-up to find leaks where GetGuiResources says nothing.
inline int CountFreeGdiSlots(int nLimit = 70000)
{
    std::vector<HBRUSH> brushes;
    brushes.reserve(static_cast<size_t>(nLimit));
    while (static_cast<int>(brushes.size()) < nLimit)
    {
        HBRUSH hBrush = ::CreateSolidBrush(RGB(brushes.size() & 0xFF, 1, 2));
        if (hBrush == nullptr)
        {
            break;
        }
        brushes.push_back(hBrush);
    }
    for (HBRUSH hBrush : brushes)
    {
        ::DeleteObject(hBrush);
    }
    return static_cast<int>(brushes.size());
}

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
