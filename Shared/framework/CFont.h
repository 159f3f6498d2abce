#pragma once

#include "CGdiObject.h"

class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)

public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFontIndirect(const LOGFONTW* pLogFont);
    // nPointSize in tenths of a point, for the screen unless hDC is given.
    BOOL CreatePointFont(int nPointSize, LPCWSTR pszFaceName, HDC hDC = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTW* pLogFont, HDC hDC = nullptr);
    int GetLogFont(LOGFONTW* pLogFont) const;
};
