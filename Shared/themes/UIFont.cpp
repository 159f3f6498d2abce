/*
 * Turns a size in tenths of a point, a face name and style flags into a GDI font, scaled by skin
 * zoom or screen DPI.
 */
#include "UIFont.h"

#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <cstdlib>
#include <cwchar>

LOGFONTW MakeUIFontDescription(int nSize, LPCWSTR pszFaceName, bool bBold, bool bStrikeOut, int nZoom)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    lf.lfStrikeOut = bStrikeOut ? TRUE : FALSE;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    if (pszFaceName != nullptr)
    {
        // The structure was zeroed, so the last character stays the terminator.
        wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    }
    // A zoom of 150 counts as 144 DPI.
    const int nDpi = nZoom != 0 ? nZoom * 96 / 100 : GetScreenDpiY(false);
    // An inch has 720 tenths of a point: size 90 at 96 DPI gives -12. The negative sign asks GDI
    // for character height rather than cell height.
    lf.lfHeight = -std::abs(nDpi * nSize / 720);
    return lf;
}

HFONT CreateUIFont(int nSize, LPCWSTR pszFaceName, bool bBold, bool bStrikeOut, const CSkin* pSkin)
{
    const LOGFONTW lf = MakeUIFontDescription(nSize, pszFaceName, bBold, bStrikeOut, pSkin != nullptr ? pSkin->GetZoom() : 0);
    return ::CreateFontIndirectW(&lf);
}
