#pragma once

#include <windows.h>

class CDC;
class CFontCache;

// Where the layout gets the size of one character in a font. The editor and
// printing measure through their font cache; tests put a fixed-width
// stand-in in its place.
class CCharMeasure
{
public:
    virtual ~CCharMeasure() = default;
    virtual SIZE GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font) = 0;
};

// Measures through a font cache, which keeps each size once measured. The
// cache is not owned.
class CFontCacheMeasure : public CCharMeasure
{
public:
    explicit CFontCacheMeasure(CFontCache* pCache) : m_pCache(pCache) {}
    SIZE GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font) override;
    CFontCache* GetCache() const { return m_pCache; }

private:
    CFontCache* m_pCache;
};
