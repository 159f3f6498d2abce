#pragma once

#include <windows.h>

// Small drawing helpers of the skinned controls.

// Fills rect with a colour without creating a brush.
void FillSolid(HDC hDC, const RECT& rect, COLORREF crColor);

// A memory DC for measuring text, created on first use and kept for the
// life of the process (one DC for all controls). Callers restore what they
// select into it.
HDC GetMeasureDC();

// The flags plus DT_RTLREADING, and DT_RIGHT when bAlignRight, while the
// language module lays out right to left.
UINT WithMirroredFlags(UINT nFormat, bool bAlignRight);
