/*
 * Creates fonts from a LOGFONTW or from a face name and point size. The creation paths end in
 * CreateFontIndirect, where Attach drops the old font only if the new one was made.
 */
#include "CFont.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

BOOL CFont::CreateFontIndirect(const LOGFONTW* pLogFont)
{
    return Attach(::CreateFontIndirectW(pLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR pszFaceName, HDC hDC)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    lstrcpynW(lf.lfFaceName, pszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, hDC);
}

// lfHeight is taken in tenths of a point and turned into device units.
BOOL CFont::CreatePointFontIndirect(const LOGFONTW* pLogFont, HDC hDC)
{
    HDC hScreen = hDC != nullptr ? hDC : ::GetDC(nullptr);
    LOGFONTW lf = *pLogFont;
    // At 96 pixels per inch, 120 tenths of a point give 96 * 120 / 720 = 16 pixels.
    POINT pt = {0, ::MulDiv(::GetDeviceCaps(hScreen, LOGPIXELSY), lf.lfHeight, 720)};
    POINT origin = {0, 0};
    if (hDC != nullptr)
    {
        ::DPtoLP(hScreen, &pt, 1);
        ::DPtoLP(hScreen, &origin, 1);
    }
    else
    {
        ::ReleaseDC(nullptr, hScreen);
    }
    // Negative means character height rather than cell height; subtracting the mapped origin
    // removes the DC's offset.
    lf.lfHeight = -std::abs(pt.y - origin.y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* pLogFont) const
{
    return GetObject(sizeof(LOGFONTW), pLogFont);
}
