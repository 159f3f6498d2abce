#pragma once

#include <windows.h>

// A colour of four bytes in memory order red, green, blue and a fourth byte
// that is 0 for plain colours (it carries alpha while a skin pixel is worked
// on). Read as one 32-bit number it is a COLORREF. The skin, the theme
// effects, the drawing code and the images share it, so it sits in the core.
class CColor
{
public:
    // All four bytes 0.
    CColor();
    // The fourth byte is taken from the high byte of the value.
    explicit CColor(COLORREF cr);
    CColor(BYTE red, BYTE green, BYTE blue, BYTE extra = 0);

    // Each channel becomes value + delta, clamped to 0..255.
    void AddToChannels(int nDelta);
    // Each channel moves toward the target's by nPercent: c + trunc(p x (t - c) / 100.0).
    // The fourth byte is kept.
    void BlendTo(COLORREF crTarget, int nPercent);

    // Black when 0.3 R + 0.59 G + 0.11 B is above 127.5, else white.
    static COLORREF Contrast(COLORREF cr);
    // Every channel from + p x (to - from) / 100 in integer arithmetic, kept as
    // its low byte; fourth byte 0. A negative percentage moves away from crTo.
    static CColor Mix(COLORREF crFrom, COLORREF crTo, int nPercent);
    // cr moved by nPercent toward its grey (11 R + 16 G + 5 B) >> 5.
    static CColor Grayed(COLORREF cr, int nPercent);

    operator COLORREF() const;

    BYTE m_red;
    BYTE m_green;
    BYTE m_blue;
    BYTE m_extra;
};
