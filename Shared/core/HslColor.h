#pragma once

#include <windows.h>

// A colour as hue, lightness and saturation. The integer results are exact
// (truncated as written below) because theme effects must give the same
// pixels everywhere.
class CHslColor
{
public:
    // Hue and saturation 0 for greys. Hue = trunc(H x 360), 0..359.
    void FromRgb(COLORREF cr);
    // Channels truncated to bytes; fourth byte 0. The hue is not wrapped
    // first: values outside 0..359 work as far as HslHueToRgb's single wrap reaches.
    COLORREF ToRgb() const;

    int m_hue = 0;            // degrees, normally 0..359
    double m_lightness = 0.0; // 0..1
    double m_saturation = 0.0; // 0..1
};

// One channel of an HSL colour (0..1) for the hue position h; h is wrapped
// into 0..1 once (one step of 1 in either direction).
double HslHueToRgb(double dLow, double dHigh, double h);

// Brings the hue into 0..360 by whole turns; 360 itself stays.
void NormalizeHue(int& nHue);

// a - b taken the short way round the hue circle: its magnitude is the circle
// distance. Above 180 gives d - 360; below -180 gives (b - a) - 360, so the
// sign there is negative as well.
int HueDifference(int a, int b);
