#pragma once

#include <windows.h>

// A colour as luma and two colour differences (Y 0..1 for colours in range).
class CYCbCrColor
{
public:
    void FromRgb(COLORREF cr);
    // Each channel clamped to 0..1, times 255, truncated; fourth byte 0.
    COLORREF ToRgb() const;

    double m_y = 0.0;
    double m_cb = 0.0;
    double m_cr = 0.0;
};
