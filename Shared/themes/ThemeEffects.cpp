/*
 * Recolours single pixels in place, with one common signature so that a caller can run any of the
 * effects over an image. Most effects convert the pixel to HSL or YCbCr, change one or more
 * components and write back through Store, which keeps the fourth byte. Automatic levels need a
 * fixed order: PixelCountLuma over the pixels, ComputeAutoLevels once, then PixelApplyLevels over
 * the pixels. The LevelsBuffer carries the histogram and the finished map between these steps.
 */
#include "ThemeEffects.h"

#include "Shared/core/Color.h"
#include "Shared/core/HslColor.h"
#include "Shared/core/YCbCrColor.h"

#include <cstdlib>
#include <cstring>

namespace
{
double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The result's red, green and blue with the input's fourth byte.
void Store(COLORREF* pColor, COLORREF crResult)
{
    *pColor = (crResult & 0x00FFFFFF) | (*pColor & 0xFF000000);
}

// The fourth byte is masked off so that alpha does not reach the conversion.
CHslColor ToHsl(COLORREF cr)
{
    CHslColor hsl;
    hsl.FromRgb(cr & 0x00FFFFFF);
    return hsl;
}

// The sepia-like tints: hue pulled into a narrow band around nBase.
void Tint(COLORREF* pColor, int nDivisor, int nBase)
{
    CHslColor hsl = ToHsl(*pColor);
    const double s = hsl.m_saturation;
    // Dividing narrows the hue range: with divisor 36 and base 30, hue 0 becomes 30 and hue 180
    // becomes 35.
    hsl.m_hue = hsl.m_hue / nDivisor + nBase;
    hsl.m_lightness = Clamp01(s * 0.07 + hsl.m_lightness * 0.97);
    // The constant part gives greys a colour: saturation 0 becomes 0.3 and saturation 1 becomes
    // 0.63.
    hsl.m_saturation = s * 0.33 + 0.3;
    Store(pColor, hsl.ToRgb());
}

int Luma(COLORREF cr)
{
    // The weights add up to 32, which the shift divides out, so white gives 255 and the result
    // always fits a 256-entry table.
    return (11 * GetRValue(cr) + 16 * GetGValue(cr) + 5 * GetBValue(cr)) >> 5;
}

double Stretch(double v, const ScaleParams& p)
{
    if (v >= p.high)
    {
        return 1.0;
    }
    if (v <= p.low)
    {
        return 0.0;
    }
    return Clamp01(v * p.factor + p.offset);
}
} // namespace

// Two straight pieces that meet at input c. With a 0, b 255, c 100 and d 128, input 50 gives 64,
// input 100 gives 128 and input 255 gives 255. For c 0 the first loop does not run, so nothing is
// divided by zero.
void BuildLevelsTable(LevelsBuffer& buffer, BYTE a, BYTE b, BYTE c, BYTE d)
{
    for (int k = 0; k < c; ++k)
    {
        buffer.map[k] = static_cast<BYTE>(static_cast<int>(static_cast<double>(k) / c * d + a));
    }
    // The second piece would divide by 255 - c, which is zero here; b is not used in this case.
    if (c == 255)
    {
        buffer.map[255] = 255;
        return;
    }
    for (int k = c; k < 256; ++k)
    {
        buffer.map[k] = static_cast<BYTE>(static_cast<int>(static_cast<double>(k - c) / (255 - c) * (b - d) + d));
    }
}

void ComputeAutoLevels(LevelsBuffer& buffer)
{
    // Start values are reversed so that the first used level replaces both. They are taken before
    // clipping, which never turns a used level into an unused one.
    int nFirst = 255;
    int nLast = 0;
    for (int k = 0; k < 256; ++k)
    {
        if (buffer.counts[k] != 0)
        {
            nFirst = k < nFirst ? k : nFirst;
            nLast = k;
        }
    }
    unsigned long long nInner = 0;
    // Levels 0 and 255 are left out so that large pure black or white areas do not raise the clip
    // limit.
    for (int k = 1; k < 255; ++k)
    {
        nInner += buffer.counts[k];
    }
    // 70000 inner pixels give a limit of 100; 3500 would give 5 and are raised to 10.
    unsigned long long nClip = nInner / 700;
    nClip = nClip < 10 ? 10 : nClip;
    unsigned long long nTotal = 0;
    for (DWORD& count : buffer.counts)
    {
        // Clips in place, so the histogram no longer holds the real counts afterwards; count again
        // before another run.
        count = count > nClip ? static_cast<DWORD>(nClip) : count;
        nTotal += count;
    }
    int nMedian = nLast;
    unsigned long long nRunning = 0;
    for (int k = 0; k < 256; ++k)
    {
        nRunning += buffer.counts[k];
        // The first level at which more than half of the clipped pixels are reached. Counts of 10
        // at levels 50, 100 and 200 give half 15 and median 100. Without any counts nMedian stays
        // at nLast.
        if (nRunning > nTotal / 2)
        {
            nMedian = k;
            break;
        }
    }
    BuildLevelsTable(buffer, static_cast<BYTE>(nFirst), static_cast<BYTE>(nLast), static_cast<BYTE>(nMedian), 128);
}

void PixelInvertBrightness(COLORREF* pColor, void*)
{
    CYCbCrColor ycc;
    ycc.FromRgb(*pColor & 0x00FFFFFF);
    // Mirrors the luma and leaves the two colour components alone, whereas PixelInvert flips all
    // three channels.
    ycc.m_y = 1.0 - ycc.m_y;
    Store(pColor, ycc.ToRgb());
}

void PixelInvert(COLORREF* pColor, void*)
{
    *pColor ^= 0x00FFFFFF;
}

void PixelBlueprintDark(COLORREF* pColor, void*)
{
    CHslColor hsl = ToHsl(*pColor);
    const double s = hsl.m_saturation;
    hsl.m_hue = hsl.m_hue / 72 + 212;
    // Lightness is reversed: white comes out at 0.06 and black at 0.9, so dark lines on white turn
    // into light lines on a dark ground.
    hsl.m_lightness = Clamp01(0.9 - (hsl.m_lightness * 0.84 - s * 0.079));
    hsl.m_saturation = s * 0.07 + 0.87;
    Store(pColor, hsl.ToRgb());
}

void PixelBlueprintLight(COLORREF* pColor, void*)
{
    CHslColor hsl = ToHsl(*pColor);
    const double s = hsl.m_saturation;
    hsl.m_hue = hsl.m_hue / 72 + 212;
    // Keeps light areas light, unlike PixelBlueprintDark. Both terms are added, so the sum needs
    // an upper limit: full lightness and saturation give 1.059.
    const double l = hsl.m_lightness * 0.98 + s * 0.079;
    hsl.m_lightness = l > 1.0 ? 1.0 : l;
    hsl.m_saturation = s * 0.33 + 0.3;
    Store(pColor, hsl.ToRgb());
}

void PixelSepia(COLORREF* pColor, void*)
{
    Tint(pColor, 36, 30);
}

void PixelGold(COLORREF* pColor, void*)
{
    Tint(pColor, 36, 50);
}

void PixelApplyLevels(COLORREF* pColor, void* pUserData)
{
    const BYTE* map = static_cast<LevelsBuffer*>(pUserData)->map;
    const COLORREF cr = *pColor;
    // One map serves all three channels, although the histogram was counted on luma.
    Store(pColor, RGB(map[GetRValue(cr)], map[GetGValue(cr)], map[GetBValue(cr)]));
}

void PixelCountLuma(COLORREF* pColor, void* pUserData)
{
    // Leaves the pixel unchanged. The caller has to zero the counts before the first pixel.
    ++static_cast<LevelsBuffer*>(pUserData)->counts[Luma(*pColor)];
}

void PixelReplaceColor(COLORREF* pColor, void* pUserData)
{
    const ReplaceColorParams& p = *static_cast<ReplaceColorParams*>(pUserData);
    CHslColor hsl = ToHsl(*pColor);
    const int nFromHue = ToHsl(p.from).m_hue;
    const int nToHue = ToHsl(p.to).m_hue;
    const int d = HueDifference(nFromHue, hsl.m_hue);
    // Distance from the searched hue in percent of the tolerance, which must not be zero. With
    // tolerance 30, a difference of 15 gives 50.
    const int nDistance = std::abs(d) * 100 / p.tolerance;
    if (nDistance > 100)
    {
        return;
    }
    int h = 0;
    if (nDistance <= 80)
    {
        // Keeps the pixel's offset from the searched hue, so shades around it stay distinct around
        // the new one.
        h = nToHue + d;
    }
    else
    {
        const int e = HueDifference(nToHue, hsl.m_hue);
        // Over the outer fifth k falls from 0 towards -100, which fades the effect out: at 90
        // percent k is -50 and h is nToHue plus half of e.
        const int k = static_cast<int>((nDistance - 80) * -5.0);
        h = nToHue - (e * k) / 100;
    }
    // The sums above can leave the valid hue range.
    NormalizeHue(h);
    hsl.m_hue = h;
    Store(pColor, hsl.ToRgb());
}

void PixelScaleLuma(COLORREF* pColor, void* pUserData)
{
    CYCbCrColor ycc;
    ycc.FromRgb(*pColor & 0x00FFFFFF);
    ycc.m_y = Stretch(ycc.m_y, *static_cast<ScaleParams*>(pUserData));
    Store(pColor, ycc.ToRgb());
}

void PixelScaleSaturation(COLORREF* pColor, void* pUserData)
{
    CHslColor hsl = ToHsl(*pColor);
    hsl.m_saturation = Stretch(hsl.m_saturation, *static_cast<ScaleParams*>(pUserData));
    Store(pColor, hsl.ToRgb());
}

void PixelHueSaturationLightness(COLORREF* pColor, void* pUserData)
{
    const int* values = static_cast<int*>(pUserData);
    CHslColor hsl = ToHsl(*pColor);
    hsl.m_hue += values[0];
    // Saturation and lightness are percentages, where 0 means unchanged: 150 turns 0.5 into 0.75.
    if (values[1] != 0)
    {
        hsl.m_saturation = Clamp01(hsl.m_saturation * values[1] / 100.0);
    }
    if (values[2] != 0)
    {
        hsl.m_lightness = Clamp01(hsl.m_lightness * values[2] / 100.0);
    }
    Store(pColor, hsl.ToRgb());
}

void PixelBrightnessContrast(COLORREF* pColor, void* pUserData)
{
    const int* values = static_cast<int*>(pUserData);
    int channels[3] = {GetRValue(*pColor), GetGValue(*pColor), GetBValue(*pColor)};
    for (int& v : channels)
    {
        if (values[0] != 0)
        {
            v = ClampByte(v + values[0]);
        }
        if (values[1] != 0)
        {
            // Contrast scales the distance from mid-grey, after brightness has been added and
            // clamped. A value of 51 gives factor 1.2, so channel 102 becomes 96.
            const double d = ((v / 255.0 - 0.5) * (values[1] / 255.0 + 1.0) + 0.5) * 255.0;
            v = static_cast<int>(d < 0.0 ? 0.0 : (d > 255.0 ? 255.0 : d));
        }
    }
    Store(pColor, RGB(channels[0], channels[1], channels[2]));
}

void PixelGrayscale(COLORREF* pColor, void* pUserData)
{
    const int nGrey = Luma(*pColor);
    const int* pPercent = static_cast<int*>(pUserData);
    // No percentage, or one outside 1 to 100, falls through to full grey.
    if (pPercent != nullptr && *pPercent >= 1 && *pPercent <= 100)
    {
        CColor color(*pColor);
        color.BlendTo(RGB(nGrey, nGrey, nGrey), *pPercent);
        Store(pColor, color);
        return;
    }
    Store(pColor, RGB(nGrey, nGrey, nGrey));
}
