#pragma once

#include <windows.h>

class CSkin;

// An interface font of nSize tenths of a point: at the skin's zoom when a
// skin with a zoom is given, else at the screen's vertical DPI. The face name
// is cut to 31 characters. The caller owns the handle; null on failure.
HFONT CreateUIFont(int nSize, LPCWSTR pszFaceName, bool bBold, bool bStrikeOut, const CSkin* pSkin);

// The LOGFONTW that CreateUIFont creates the font from, for a skin zoom in
// percent (0: the screen's vertical DPI).
LOGFONTW MakeUIFontDescription(int nSize, LPCWSTR pszFaceName, bool bBold, bool bStrikeOut, int nZoom);
