/*
 * Fills rectangles, lends out one shared measuring DC and adds right-to-left text flags; what is
 * changed in a DC has to be put back by whoever changed it.
 */
#include "ControlPaint.h"

#include "Shared/core/MirroredLayout.h"

void FillSolid(HDC hDC, const RECT& rect, COLORREF crColor)
{
    const COLORREF crOld = ::SetBkColor(hDC, crColor);
    ::ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(hDC, crOld);
}

HDC GetMeasureDC()
{
    static const HDC s_hDC = ::CreateCompatibleDC(nullptr);
    return s_hDC;
}

UINT WithMirroredFlags(UINT nFormat, bool bAlignRight)
{
    if (!IsMirroredLayout(false))
    {
        return nFormat;
    }
    return nFormat | DT_RTLREADING | (bAlignRight ? DT_RIGHT : 0);
}
