#pragma once

#include <windows.h>

#include <vector>

// GetGuiResources answers 0 under Wine, so GDI leaks are found by counting
// how many more GDI objects the process can create: brushes are made until
// creation fails (or nLimit is reached), then all are freed again. Compare
// the count after a warm-up run with the count after many cycles.
inline int CountFreeGdiSlots(int nLimit = 200000)
{
    std::vector<HBRUSH> brushes;
    brushes.reserve(70000);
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
