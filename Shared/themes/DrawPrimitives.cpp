#include "DrawPrimitives.h"

#include "Shared/core/Color.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CPen.h"

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);

int ScaledPercent(double dPercent, int nPart)
{
    return static_cast<int>(dPercent * nPart / 100.0);
}

// One-pixel lines along the four sides, leaving the corner pixels out.
void DrawRoundFrame(CDC* pDC, const RECT& rect, COLORREF crFrame)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, crFrame);
    HGDIOBJ hOld = pDC->SelectObject(pen.GetSafeHandle());
    pDC->MoveTo(rect.left + 1, rect.top);
    pDC->LineTo(rect.right - 1, rect.top);
    pDC->MoveTo(rect.left + 1, rect.bottom - 1);
    pDC->LineTo(rect.right - 1, rect.bottom - 1);
    pDC->MoveTo(rect.left, rect.top + 1);
    pDC->LineTo(rect.left, rect.bottom - 1);
    pDC->MoveTo(rect.right - 1, rect.top + 1);
    pDC->LineTo(rect.right - 1, rect.bottom - 1);
    pDC->SelectObject(hOld);
}
} // namespace

COLORREF GetGradientRowColor(COLORREF crTop, COLORREF crBottom, int nRow, int nRows)
{
    if (nRows <= 0)
    {
        return crTop;
    }
    int nPercent = 100 - static_cast<int>(static_cast<double>(nRows - nRow) / nRows * 100.0);
    return CColor::Mix(crTop, crBottom, nPercent);
}

void FillGradientVertical(CDC* pDC, const RECT& rect, COLORREF crTop, COLORREF crBottom)
{
    if (pDC == nullptr || rect.bottom <= rect.top)
    {
        return;
    }
    if (crTop == crBottom)
    {
        pDC->FillSolidRect(&rect, crTop);
        return;
    }
    int nRows = rect.bottom - rect.top;
    for (int k = 0; k < nRows; ++k)
    {
        pDC->FillSolidRect(rect.left, rect.top + k, rect.right - rect.left, 1,
                           GetGradientRowColor(crTop, crBottom, k, nRows));
    }
}

GlassColors GetGlassColors(COLORREF crColor, double dPercent)
{
    CColor frame(crColor);
    frame.AddToChannels(-30);
    GlassColors colors;
    colors.crFrame = frame;
    colors.crUpperTop = CColor::Mix(crColor, kWhite, ScaledPercent(dPercent, 70));
    colors.crUpperBottom = CColor::Mix(crColor, kWhite, ScaledPercent(dPercent, 30));
    colors.crLowerTop = crColor;
    colors.crLowerBottom = CColor::Mix(crColor, kWhite, ScaledPercent(dPercent, 20));
    return colors;
}

void DrawGlassRect(CDC* pDC, const RECT& rect, COLORREF crColor, bool bFramed, bool bRoundFrame, double dPercent)
{
    if (pDC == nullptr)
    {
        return;
    }
    GlassColors colors = GetGlassColors(crColor, dPercent);
    RECT fill = rect;
    if (bFramed)
    {
        if (bRoundFrame)
        {
            DrawRoundFrame(pDC, rect, colors.crFrame);
        }
        else
        {
            pDC->Draw3dRect(&rect, colors.crFrame, colors.crFrame);
        }
        ::InflateRect(&fill, -1, -1);
    }
    int g = (fill.bottom - fill.top) / 3;
    int nLowerTop = fill.top;
    if (g > 0)
    {
        RECT upper = {fill.left, fill.top, fill.right, fill.top + 2 * g};
        FillGradientVertical(pDC, upper, colors.crUpperTop, colors.crUpperBottom);
        nLowerTop = upper.bottom;
    }
    RECT lower = {fill.left, nLowerTop, fill.right, bFramed ? rect.bottom - 1 : rect.bottom};
    if (lower.bottom > lower.top)
    {
        FillGradientVertical(pDC, lower, colors.crLowerTop, colors.crLowerBottom);
    }
}
