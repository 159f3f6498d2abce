#pragma once

#include <windows.h>

#include <vector>

// How many more GDI objects this process could create now: brushes are made
// until creation fails (or nLimit is reached), then freed. Counting before
// and after a run of paints shows leaked objects even where the system's own
// counter is not kept.
inline int CountFreeGdiSlots(int nLimit = 70000)
{
    std::vector<HBRUSH> brushes;
    brushes.reserve(static_cast<size_t>(nLimit));
    for (int i = 0; i < nLimit; ++i)
    {
        HBRUSH hBrush = ::CreateSolidBrush(RGB(i & 0xFF, (i >> 8) & 0xFF, 7));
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
