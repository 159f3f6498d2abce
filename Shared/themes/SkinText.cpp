/*
 * Draws or measures text with a font selected between SaveDC and RestoreDC, so that the font is no
 * longer selected into the DC on return.
 */
#include "SkinText.h"

#include "Shared/framework/CFont.h"

void DrawSkinText(HDC hDC, CFont* pFont, COLORREF crText, const CString& strText, RECT rect, UINT nFormat)
{
    const int nSaved = ::SaveDC(hDC);
    ::SelectObject(hDC, pFont->GetSafeHandle());
    ::SetTextColor(hDC, crText);
    ::SetBkMode(hDC, TRANSPARENT);
    ::DrawTextW(hDC, strText, strText.GetLength(), &rect, nFormat);
    ::RestoreDC(hDC, nSaved);
}

int MeasureSkinText(HDC hDC, CFont* pFont, const CString& strText, UINT nFormat)
{
    const int nSaved = ::SaveDC(hDC);
    ::SelectObject(hDC, pFont->GetSafeHandle());
    // With DT_CALCRECT, DrawTextW draws nothing and sizes this rectangle to the text.
    RECT rect = {0, 0, 0, 0};
    ::DrawTextW(hDC, strText, strText.GetLength(), &rect, nFormat | DT_CALCRECT);
    ::RestoreDC(hDC, nSaved);
    return rect.right - rect.left;
}
