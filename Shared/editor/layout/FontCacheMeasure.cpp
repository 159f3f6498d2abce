/*
 * Measures single characters through the font cache and right-to-left text through the shaper.
 */
#include "FontCacheMeasure.h"

#include "Shared/editor/layout/RightToLeftShaper.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/FontCache.h"

SIZE CFontCacheMeasure::GetCharSize(wchar_t ch, CDC* pDC, const LOGFONTW& font)
{
    return m_pCache->GetCharSize(ch, pDC, font);
}

bool CFontCacheMeasure::MeasureShaped(const wchar_t* pch, int nCount, CDC* pDC, const LOGFONTW& font, int* pWidths)
{
    if (!CRightToLeftShaper::NeedsShaping(pch, nCount))
    {
        return false;
    }
    // The shaper measures with the font selected in the DC, so select it first and put the old one
    // back afterwards.
    const HGDIOBJ hOld = m_pCache->SelectFont(pDC, font);
    const bool bShaped = CRightToLeftShaper::Measure(pDC->GetSafeHdc(), pch, nCount, pWidths);
    pDC->SelectObject(hOld);
    return bShaped;
}
