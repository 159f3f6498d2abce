#pragma once

#include <windows.h>

class CDC;

// Glass fill of the skinned look: a lighter upper two thirds over a darker
// lower third, in crColor with gradients scaled by dPercent (100 = full).
// With bFramed a one-pixel frame in crColor darkened by 30 is drawn first
// (round: without corner pixels) and the fill lies inside it.
void DrawGlassRect(CDC* pDC, const RECT& rect, COLORREF crColor, bool bFramed, bool bRoundFrame, double dPercent);

// Row k of n (0-based) gets Mix(top, bottom, 100 - trunc((n - k) / n x 100));
// equal colours fill the rectangle at once.
void FillGradientVertical(CDC* pDC, const RECT& rect, COLORREF crTop, COLORREF crBottom);

// Colour of row nRow of an nRows-row vertical gradient.
COLORREF GetGradientRowColor(COLORREF crTop, COLORREF crBottom, int nRow, int nRows);

// The colours of a glass rectangle: frame, upper gradient (from, to) and
// lower gradient (from, to).
struct GlassColors
{
    COLORREF crFrame;
    COLORREF crUpperTop;
    COLORREF crUpperBottom;
    COLORREF crLowerTop;
    COLORREF crLowerBottom;
};
GlassColors GetGlassColors(COLORREF crColor, double dPercent);
