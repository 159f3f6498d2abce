#pragma once

#include <windows.h>

// Colour functions of the skin's theme effects. Each takes a COLORREF by
// pointer (byte 0 red, 1 green, 2 blue, 3 alpha or zero) and its user data.

// 256 histogram counts, then the 256-entry levels map.
struct LevelsBuffer
{
    DWORD counts[256];
    BYTE map[256];
};
static_assert(sizeof(LevelsBuffer) == 1280, "levels buffer layout");

// Input 0 gives a, input c gives d, input 255 gives b (when c < 255).
void BuildLevelsTable(LevelsBuffer& buffer, BYTE a, BYTE b, BYTE c, BYTE d);
// Levels map from the histogram: clipped counts, the median level mapped to 128.
void ComputeAutoLevels(LevelsBuffer& buffer);

struct ReplaceColorParams
{
    COLORREF from;
    COLORREF to;
    int tolerance;
};

struct ScaleParams
{
    double low;
    double high;
    double range;
    double factor;
    double offset;
};

void PixelInvertBrightness(COLORREF* pColor, void* pUserData);
void PixelInvert(COLORREF* pColor, void* pUserData);
void PixelBlueprintDark(COLORREF* pColor, void* pUserData);
void PixelBlueprintLight(COLORREF* pColor, void* pUserData);
void PixelSepia(COLORREF* pColor, void* pUserData);
void PixelGold(COLORREF* pColor, void* pUserData);
void PixelApplyLevels(COLORREF* pColor, void* pUserData);     // LevelsBuffer
void PixelCountLuma(COLORREF* pColor, void* pUserData);       // LevelsBuffer
void PixelReplaceColor(COLORREF* pColor, void* pUserData);    // ReplaceColorParams
void PixelScaleLuma(COLORREF* pColor, void* pUserData);       // ScaleParams
void PixelScaleSaturation(COLORREF* pColor, void* pUserData); // ScaleParams
void PixelHueSaturationLightness(COLORREF* pColor, void* pUserData); // int[3]: h, s, l
void PixelBrightnessContrast(COLORREF* pColor, void* pUserData);     // int[2]: brightness, contrast
void PixelGrayscale(COLORREF* pColor, void* pUserData);              // int* percent, null for full grey
