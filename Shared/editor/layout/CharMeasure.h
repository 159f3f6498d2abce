#pragma once

#include <windows.h>

class CDC;

// Where the layout gets the size of one character in a font. The editor and
// printing measure through their font cache (CFontCacheMeasure); tests put a
// fixed-width stand-in in its place.
class CCharMeasure
{
public:
    virtual ~CCharMeasure() = default;
    virtual SIZE GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font) = 0;
    // Widths of the characters of right-to-left text shaped as a whole
    // (joined letters are narrower than alone), written into pWidths where
    // shaping applies. False, touching nothing, when nothing was shaped.
    virtual bool MeasureShaped(const wchar_t* pch, int nCount, CDC* pDC, const LOGFONTW& font, int* pWidths)
    {
        (void)pch;
        (void)nCount;
        (void)pDC;
        (void)font;
        (void)pWidths;
        return false;
    }
};
