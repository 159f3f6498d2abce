// Theme effects of the skin: parsing an effect list and running colour
// functions over the skin image and colours.
#include "Shared/core/ConfigFile.h"
#include "Shared/core/Logger.h"
#include "Shared/core/StringUtils.h"
#include "Shared/images/DibImage.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/ThemeEffects.h"

#include <cwchar>

namespace
{
// An effect needs three things that must be kept in step: a value here, a row in kKeywords and a
// case in ApplyThemeEffect.
enum EffectKind
{
    EffectInvertBrightness,
    EffectInvert,
    EffectBlueprintDark,
    EffectBlueprintLight,
    EffectSepia,
    EffectGold,
    EffectAdjustLevels,
    EffectAutoLevels,
    EffectReplaceColor,
    EffectScaleLuma,
    EffectScaleSaturation,
    EffectHueSaturationLightness,
    EffectBrightnessContrast,
    EffectGrayscale
};

struct EffectKeyword
{
    LPCWSTR pszKeyword;
    EffectKind kind;
    int nParams; // parts after splitting at ","; 0 for none
};

// In the order they are tried: the first whose keyword starts the effect wins.
const EffectKeyword kKeywords[] = {
    {L"INVERTBRIGHTNESS", EffectInvertBrightness, 0},
    {L"INVERT", EffectInvert, 0},
    {L"BLUEPRINTDARK", EffectBlueprintDark, 0},
    {L"BLUEPRINTLIGHT", EffectBlueprintLight, 0},
    {L"SEPIA", EffectSepia, 0},
    {L"GOLD", EffectGold, 0},
    {L"ADJUSTLEVELS:", EffectAdjustLevels, 4},
    {L"AUTOLEVELS", EffectAutoLevels, 0},
    {L"REPLACECOLOR:", EffectReplaceColor, 3},
    {L"SCALELUMA:", EffectScaleLuma, 2},
    {L"SCALESATURATION:", EffectScaleSaturation, 2},
    {L"HUESATURATIONLIGHTNESS:", EffectHueSaturationLightness, 3},
    {L"BRIGHTNESSCONTRAST:", EffectBrightnessContrast, 2},
    {L"GRAYSCALE", EffectGrayscale, 0},
};

const EffectKeyword* FindKeyword(const CString& strEffect)
{
    // Keywords match as prefixes, so a longer one must stand before a shorter one that begins it.
    // With INVERT ahead of INVERTBRIGHTNESS, the latter could never be found.
    for (const EffectKeyword& keyword : kKeywords)
    {
        const int nLength = static_cast<int>(wcslen(keyword.pszKeyword));
        // The length is tested first because the comparison is told to read nLength characters
        // from the effect text. Case is ignored.
        if (strEffect.GetLength() >= nLength &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, strEffect, nLength, keyword.pszKeyword, nLength) ==
                CSTR_EQUAL)
        {
            return &keyword;
        }
    }
    return nullptr;
}

// Turns red-first hex text into a COLORREF, which holds red in its lowest byte: #FF8000 becomes
// RGB(255, 128, 0). Text without the leading # or that fails to parse gives black, which the
// caller cannot tell from a real black.
COLORREF ReadHexColor(const CString& strPart)
{
    DWORD dwValue = 0;
    if (strPart.IsEmpty() || strPart[0] != L'#' || !ParseHexColor(strPart, dwValue))
    {
        return 0;
    }
    return RGB((dwValue >> 16) & 0xFF, (dwValue >> 8) & 0xFF, dwValue & 0xFF);
}

// Limits are given in thousandths and clamped to 0 to 1000. For 200 and 700 the range is 0.5, the
// factor 2 and the offset -0.4, so that value * factor + offset takes 0.2 to 0 and 0.7 to 1. Equal
// limits use a factor of 1 to avoid dividing by zero.
ScaleParams MakeScale(int nLow, int nHigh)
{
    auto clamp = [](int v) { return (v < 0 ? 0 : (v > 1000 ? 1000 : v)) / 1000.0; };
    ScaleParams p = {clamp(nLow), clamp(nHigh), 0.0, 1.0, 0.0};
    p.range = p.high - p.low;
    p.factor = p.range == 0.0 ? 1.0 : 1.0 / p.range;
    p.offset = -p.factor * p.low;
    return p;
}
} // namespace

void CSkin::ApplyThemeEffects(const CString& strList)
{
    try
    {
        CStringArray effects;
        SplitString(strList, L"|", effects, 0);
        // Order in the list matters, since a later effect works on the image and colours as the
        // earlier ones left them. An unknown or malformed effect is skipped and the loop goes on;
        // only an exception ends it.
        for (const CString& strEffect : effects)
        {
            ApplyThemeEffect(strEffect);
        }
    }
    catch (...)
    {
        // The effects applied so far stay; the rest of the list is dropped.
    }
}

void CSkin::ApplyThemeEffect(const CString& strEffect)
{
    const EffectKeyword* pKeyword = FindKeyword(strEffect);
    if (pKeyword == nullptr)
    {
        return;
    }
    const CString strParams = strEffect.Mid(static_cast<int>(wcslen(pKeyword->pszKeyword)));
    CStringArray parts;
    int values[4] = {};
    if (pKeyword->nParams > 0)
    {
        SplitString(strParams, L",", parts, 0);
        // The count must match exactly, which also guarantees that the indexes into parts used by
        // the cases below exist.
        if (parts.GetSize() != pKeyword->nParams)
        {
            LogPrintf(L"Warning: Invalid params for skin effect: %s", strEffect.GetString());
            return;
        }
        for (int i = 0; i < pKeyword->nParams; ++i)
        {
            // Parts that are not numbers become 0. The colours of a replace effect pass through
            // here as well, but its case reads them again from parts.
            values[i] = _wtoi(parts[i]);
        }
    }
    switch (pKeyword->kind)
    {
    case EffectInvertBrightness:
        ApplyPixelFunction(PixelInvertBrightness, nullptr);
        break;
    case EffectInvert:
        ApplyPixelFunction(PixelInvert, nullptr);
        break;
    case EffectBlueprintDark:
        ApplyPixelFunction(PixelBlueprintDark, nullptr);
        break;
    case EffectBlueprintLight:
        ApplyPixelFunction(PixelBlueprintLight, nullptr);
        break;
    case EffectSepia:
        ApplyPixelFunction(PixelSepia, nullptr);
        break;
    case EffectGold:
        ApplyPixelFunction(PixelGold, nullptr);
        break;
    case EffectAdjustLevels:
    {
        LevelsBuffer buffer = {};
        // The casts keep the low eight bits, so values are expected in the range 0 to 255; 256
        // would arrive as 0.
        BuildLevelsTable(buffer, static_cast<BYTE>(values[0]), static_cast<BYTE>(values[1]),
                         static_cast<BYTE>(values[2]), static_cast<BYTE>(values[3]));
        ApplyPixelFunction(PixelApplyLevels, &buffer);
        break;
    }
    case EffectAutoLevels:
    {
        // Needs two passes over the same buffer: the first gathers the counts, from which the
        // table is computed, and the second applies that table. Neither the order nor the shared
        // buffer can change.
        LevelsBuffer buffer = {};
        ApplyPixelFunction(PixelCountLuma, &buffer);
        ComputeAutoLevels(buffer);
        ApplyPixelFunction(PixelApplyLevels, &buffer);
        break;
    }
    case EffectReplaceColor:
    {
        ReplaceColorParams params = {ReadHexColor(parts[0]), ReadHexColor(parts[1]), values[2]};
        if (params.from != params.to && params.tolerance > 0)
        {
            ApplyPixelFunction(PixelReplaceColor, &params);
        }
        break;
    }
    case EffectScaleLuma:
    case EffectScaleSaturation:
    {
        ScaleParams params = MakeScale(values[0], values[1]);
        ApplyPixelFunction(pKeyword->kind == EffectScaleLuma ? PixelScaleLuma : PixelScaleSaturation, &params);
        break;
    }
    case EffectHueSaturationLightness:
        // All zeros mean no adjustment, so the pass over the image is saved. The function receives
        // the values array itself and reads its settings in list order.
        if (values[0] != 0 || values[1] != 0 || values[2] != 0)
        {
            ApplyPixelFunction(PixelHueSaturationLightness, values);
        }
        break;
    case EffectBrightnessContrast:
        if (values[0] != 0 || values[1] != 0)
        {
            ApplyPixelFunction(PixelBrightnessContrast, values);
        }
        break;
    case EffectGrayscale:
    {
        // This parameter follows the keyword directly and is optional, which is why the table
        // lists no parts for it: GRAYSCALE50 gives 50, and a remainder that does not start with a
        // number gives 0.
        int nPercent = _wtoi(strParams);
        ApplyPixelFunction(PixelGrayscale, &nPercent);
        break;
    }
    }
}

void CSkin::ApplyPixelFunction(SkinPixelFunction pfn, void* pUserData)
{
    RunPixelFunction(Target(), pfn, pUserData);
}

// Column by column, with a one-entry cache primed with black: runs of equal
// pixels call the function once.
void CSkin::RunPixelFunction(CSkinData& data, SkinPixelFunction pfn, void* pUserData)
{
    COLORREF crLastIn = 0;
    COLORREF crLastOut = 0;
    pfn(&crLastOut, pUserData);
    CDibImage& image = *data.image;
    // An empty image or another bit depth skips the pixel loop, but the skin colours below are
    // still converted.
    const WORD nBitCount = image.IsEmpty() ? 0 : image.GetBitCount();
    if (nBitCount == 24 || nBitCount == 32)
    {
        const int nWidth = image.GetWidth();
        const int nHeight = image.GetHeight();
        for (int x = 0; x < nWidth; ++x)
        {
            for (int y = 0; y < nHeight; ++y)
            {
                BYTE* p = image.GetPixelAddress(x, y);
                const BYTE alpha = nBitCount == 32 ? p[3] : 0;
                const COLORREF crIn = RGB(p[2], p[1], p[0]) | (static_cast<COLORREF>(alpha) << 24);
                // The cached result is reused for equal neighbours, so the function has to give
                // the same output for the same input. One that counts sees runs of pixels, not
                // single pixels.
                if (crIn != crLastIn)
                {
                    crLastIn = crIn;
                    crLastOut = crIn;
                    pfn(&crLastOut, pUserData);
                }
                // Only the three colour bytes are written back, in blue, green, red order. Alpha
                // is part of the value handed to the function, yet the image keeps its own.
                p[2] = GetRValue(crLastOut);
                p[1] = GetGValue(crLastOut);
                p[0] = GetBValue(crLastOut);
            }
        }
    }
    // The colours go through the same function as the image, so that text and backgrounds drawn
    // from them keep matching the pieces.
    for (COLORREF& cr : data.colors)
    {
        pfn(&cr, pUserData);
    }
}
