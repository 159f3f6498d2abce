#include "FontCacheMeasure.h"

#include "Shared/themes/FontCache.h"

SIZE CFontCacheMeasure::GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font)
{
    return m_pCache->GetCharSize(ch, pDC, font);
}
