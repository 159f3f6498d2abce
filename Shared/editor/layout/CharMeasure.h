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
};
