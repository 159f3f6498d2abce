#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CFont;

// Text in a skin font and colour with a transparent background; the DC's
// font, colour and mode are restored afterwards.
void DrawSkinText(HDC hDC, CFont* pFont, COLORREF crText, const CString& strText, RECT rect, UINT nFormat);
// Width of the text in the font (DrawText with DT_CALCRECT added to nFormat).
int MeasureSkinText(HDC hDC, CFont* pFont, const CString& strText, UINT nFormat);
