#pragma once

#include <windows.h>

#include <vector>

// The number of GDI handles this process can still create: brushes are made
// until creation fails (or nLimit is reached) and freed again. Wine reports
// no GDI counts through GetGuiResources, so leaks show as a falling count.
inline int CountFreeGdiSlots(int nLimit = 100000)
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
