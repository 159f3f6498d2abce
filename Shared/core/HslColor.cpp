/*
 * Converts Windows colours to hue, lightness and saturation and back, and calculates with hue
 * angles. FromRgb works from the largest and smallest channel; ToRgb reverses it by asking
 * HslHueToRgb for three points a third of the circle apart. Hue and bytes are truncated, so a
 * round trip can differ slightly from the original colour.
 */
#include "HslColor.h"

#include <algorithm>

namespace
{
double Channel(COLORREF cr, int nShift)
{
    return ((cr >> nShift) & 0xFF) / 255.0;
}

BYTE ToByte(double dValue)
{
    return static_cast<BYTE>(static_cast<int>(dValue * 255));
}

// Gives 1/2 for the largest channel and 2/3 for the smallest. Divides by d, so FromRgb returns for
// greys before calling it.
double HueToRgbDelta(double dMax, double dChannel, double d)
{
    return ((dMax - dChannel) / 6 + d / 2) / d;
}
} // namespace

void CHslColor::FromRgb(COLORREF cr)
{
    const double r = Channel(cr, 0);
    const double g = Channel(cr, 8);
    const double b = Channel(cr, 16);
    // The parentheses keep the max and min macros of windows.h from expanding here.
    const double mx = (std::max)({r, g, b});
    const double mn = (std::min)({r, g, b});
    const double d = mx - mn;
    m_lightness = (mx + mn) / 2;
    if (d == 0)
    {
        m_hue = 0;
        m_saturation = 0;
        return;
    }
    const double dDenominator = m_lightness < 0.5 ? mx + mn : 2 - mx - mn;
    m_saturation = dDenominator == 0 ? 0 : d / dDenominator;
    const double dR = HueToRgbDelta(mx, r, d);
    const double dG = HueToRgbDelta(mx, g, d);
    const double dB = HueToRgbDelta(mx, b, d);
    double h = 0;
    // The largest channel picks the third of the circle. Magenta (1, 0, 1) takes this branch: 1/2
    // - 2/3 = -1/6, which the wrap below turns into 5/6, about 300 degrees.
    if (r == mx)
    {
        h = dB - dG;
    }
    else if (g == mx)
    {
        h = 1.0 / 3 + dR - dB;
    }
    else
    {
        h = 2.0 / 3 + dG - dR;
    }
    if (h < 0)
    {
        h += 1;
    }
    if (h > 1)
    {
        h -= 1;
    }
    m_hue = static_cast<int>(h * 360);
}

COLORREF CHslColor::ToRgb() const
{
    if (m_saturation == 0)
    {
        const BYTE nGrey = ToByte(m_lightness);
        return RGB(nGrey, nGrey, nGrey);
    }
    // Lightness 0.5 with saturation 1 gives dHigh 1 and dLow 0; hue 0 then yields RGB(255, 0, 0).
    const double dHigh = m_lightness < 0.5 ? m_lightness * (1 + m_saturation)
                                           : m_lightness + m_saturation - m_lightness * m_saturation;
    const double dLow = 2 * m_lightness - dHigh;
    const double h = m_hue / 360.0;
    return RGB(ToByte(HslHueToRgb(dLow, dHigh, h + 1.0 / 3)), ToByte(HslHueToRgb(dLow, dHigh, h)),
               ToByte(HslHueToRgb(dLow, dHigh, h - 1.0 / 3)));
}

double HslHueToRgb(double dLow, double dHigh, double h)
{
    if (h < 0)
    {
        h += 1;
    }
    if (h > 1)
    {
        h -= 1;
    }
    if (6 * h < 1)
    {
        return dLow + (dHigh - dLow) * 6 * h;
    }
    if (2 * h < 1)
    {
        return dHigh;
    }
    if (3 * h < 2)
    {
        return dLow + (dHigh - dLow) * (2.0 / 3 - h) * 6;
    }
    return dLow;
}

void NormalizeHue(int& nHue)
{
    while (nHue > 360)
    {
        nHue -= 360;
    }
    while (nHue < 0)
    {
        nHue += 360;
    }
}

int HueDifference(int a, int b)
{
    const int d = a - b;
    if (d > 180)
    {
        return d - 360;
    }
    if (d < -180)
    {
        // With a = 10 and b = 350, d is -340 and the result 340 - 360 = -20; swapping them also
        // gives -20.
        return (b - a) - 360;
    }
    return d;
}
