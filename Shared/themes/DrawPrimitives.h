#pragma once

#include "Shared/framework/CPointArray.h"

#include <windows.h>

class CDC;

// Every primitive leaves the DC's pen, brush and font as it found them and
// deletes the objects it made. A null DC draws nothing.

// Glass fill of the skinned look: a lighter upper two thirds over a darker
// lower third, in crColor with gradients scaled by dPercent (100 = full).
// With bFramed a one-pixel frame in crColor darkened by 30 is drawn first
// (round: without corner pixels) and the fill lies inside it.
void DrawGlassRect(CDC* pDC, const RECT& rect, COLORREF crColor, bool bFramed, bool bRoundFrame, double dPercent);

// DrawGlassRect with a frame at 100 %.
void DrawGlassRectFramed(CDC* pDC, const RECT& rect, COLORREF crColor, bool bRoundFrame);

// The plain glass fill: the upper 2 x (height / 3) rows fade from crColor
// 30 % toward white to 10 %, the rows below from 20 % away from white
// (darker) to crColor.
void DrawGlassFill(CDC* pDC, const RECT& rect, COLORREF crColor);

// Fills the rectangle; a cut side's column is one pixel shorter at the top
// and at the bottom, so that corner pixels stay untouched.
void FillRectCutCorners(CDC* pDC, const RECT& rect, COLORREF crColor, bool bCutLeft, bool bCutRight);
// The same; a second entry kept for its callers.
void FillRectCutCornersAlias(CDC* pDC, const RECT& rect, COLORREF crColor, bool bCutLeft, bool bCutRight);

// The rectangle moved in by 1 filled with crFill inside a one-pixel crFrame frame.
void FillFramedRect(CDC* pDC, const RECT& rect, COLORREF crFill, COLORREF crFrame);

// From (x1, y1) to (x2, y2), the end point excluded as LineTo does: with the
// current pen, with a one-pixel solid pen of the colour, or a one-pixel dotted one.
void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2);
void DrawColorLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor);
void DrawDottedLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor);

// A polygon filled with crFill and outlined by a one-pixel crOutline pen.
void FillPolygon(CDC* pDC, const CPointArray& points, COLORREF crFill, COLORREF crOutline);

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
