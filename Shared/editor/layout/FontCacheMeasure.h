#pragma once

#include "Shared/editor/layout/CharMeasure.h"

class CFontCache;

// Measures through a font cache, which keeps each size once measured. The
// cache is not owned.
class CFontCacheMeasure : public CCharMeasure
{
public:
    explicit CFontCacheMeasure(CFontCache* pCache) : m_pCache(pCache) {}
    SIZE GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font) override;
    bool MeasureShaped(const wchar_t* pch, int nCount, CDC* pDC, const LOGFONTW& font, int* pWidths) override;
    CFontCache* GetCache() const { return m_pCache; }

private:
    CFontCache* m_pCache;
};
