/*
 * Paints gradients, frames, lines and polygons straight onto a caller's device context. The glass
 * painters split a rectangle into an upper and a lower band and hand each to FillGradientVertical,
 * which colours it row by row through GetGradientRowColor. Coloured outlines drawn with a pen go
 * through CScopedPen, whose scope limits how long the pen stays selected.
 */
#include "DrawPrimitives.h"

#include "Shared/core/Color.h"
#include "Shared/framework/CBrush.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CPen.h"

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);

// A pen selected for the object's lifetime; the previous pen is put back and
// the pen deleted at the end.
class CScopedPen
{
public:
    CScopedPen(CDC* pDC, int nStyle, COLORREF crColor) : m_pDC(pDC)
    {
        m_pen.CreatePen(nStyle, 1, crColor);
        m_hOld = m_pDC->SelectObject(m_pen.GetSafeHandle());
    }
    // The body runs before m_pen is destroyed, so the pen is out of the DC when its handle is
    // deleted; GDI does not delete a pen that is still selected.
    ~CScopedPen() { m_pDC->SelectObject(m_hOld); }

    CScopedPen(const CScopedPen&) = delete;
    CScopedPen& operator=(const CScopedPen&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    HGDIOBJ m_hOld = nullptr;
};

int ScaledPercent(double dPercent, int nPart)
{
    // The cast cuts toward zero: 33 % of a share of 20 is 6.6 and gives 6.
    return static_cast<int>(dPercent * nPart / 100.0);
}

// One-pixel lines along the four sides, leaving the corner pixels out.
void DrawRoundFrame(CDC* pDC, const RECT& rect, COLORREF crFrame)
{
    CScopedPen pen(pDC, PS_SOLID, crFrame);
    // LineTo leaves out its end point: for left 0 and right 10 the line covers x = 1 to 8, which
    // keeps columns 0 and 9 free at the corners.
    pDC->MoveTo(rect.left + 1, rect.top);
    pDC->LineTo(rect.right - 1, rect.top);
    pDC->MoveTo(rect.left + 1, rect.bottom - 1);
    pDC->LineTo(rect.right - 1, rect.bottom - 1);
    pDC->MoveTo(rect.left, rect.top + 1);
    pDC->LineTo(rect.left, rect.bottom - 1);
    pDC->MoveTo(rect.right - 1, rect.top + 1);
    pDC->LineTo(rect.right - 1, rect.bottom - 1);
}

void FillColumn(CDC* pDC, int x, int nTop, int nBottom, COLORREF crColor)
{
    if (nBottom > nTop)
    {
        pDC->FillSolidRect(x, nTop, 1, nBottom - nTop, crColor);
    }
}
} // namespace

COLORREF GetGradientRowColor(COLORREF crTop, COLORREF crBottom, int nRow, int nRows)
{
    if (nRows <= 0)
    {
        return crTop;
    }
    // The remaining share is truncated before the subtraction, so the result rounds up: row 1 of 3
    // has 66.67 % left, cut to 66, and gives 34. The last of four rows gets 75, so a short
    // gradient ends before crBottom; beyond 100 rows the last one reaches 100.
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
    // At dPercent 50 the three shares toward white become 35, 15 and 10; the frame colour does not
    // depend on dPercent.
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
    // The division's remainder goes to the lower band: a fill height of 20 gives g = 6, 12 upper
    // rows and 8 lower ones. Below 3 rows g is 0 and the lower band takes the whole fill.
    int g = (fill.bottom - fill.top) / 3;
    int nLowerTop = fill.top;
    if (g > 0)
    {
        RECT upper = {fill.left, fill.top, fill.right, fill.top + 2 * g};
        FillGradientVertical(pDC, upper, colors.crUpperTop, colors.crUpperBottom);
        nLowerTop = upper.bottom;
    }
    // With a frame this ends one row above the frame's bottom line; a framed rectangle of 2 rows
    // or fewer leaves no band, which the test below catches.
    RECT lower = {fill.left, nLowerTop, fill.right, bFramed ? rect.bottom - 1 : rect.bottom};
    if (lower.bottom > lower.top)
    {
        FillGradientVertical(pDC, lower, colors.crLowerTop, colors.crLowerBottom);
    }
}

void DrawGlassRectFramed(CDC* pDC, const RECT& rect, COLORREF crColor, bool bRoundFrame)
{
    DrawGlassRect(pDC, rect, crColor, true, bRoundFrame, 100.0);
}

void DrawGlassFill(CDC* pDC, const RECT& rect, COLORREF crColor)
{
    if (pDC == nullptr)
    {
        return;
    }
    const int g = (rect.bottom - rect.top) / 3;
    int nLowerTop = rect.top;
    if (g > 0)
    {
        const RECT upper = {rect.left, rect.top, rect.right, rect.top + 2 * g};
        FillGradientVertical(pDC, upper, CColor::Mix(crColor, kWhite, 30), CColor::Mix(crColor, kWhite, 10));
        nLowerTop = upper.bottom;
    }
    const RECT lower = {rect.left, nLowerTop, rect.right, rect.bottom};
    // An empty band needs no test here, as FillGradientVertical returns by itself. Of 10 rows the
    // lower 4 get mix shares of 0, 25, 50 and 75 % on the way to crColor.
    FillGradientVertical(pDC, lower, CColor::Mix(crColor, kWhite, -20), crColor);
}

void FillRectCutCorners(CDC* pDC, const RECT& rect, COLORREF crColor, bool bCutLeft, bool bCutRight)
{
    if (pDC == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
    {
        return;
    }
    RECT middle = rect;
    // A cut column leaves the middle block and is drawn separately, one pixel shorter at each end;
    // at a height of 1 or 2 nothing of it remains.
    middle.left += bCutLeft ? 1 : 0;
    middle.right -= bCutRight ? 1 : 0;
    if (middle.right > middle.left)
    {
        pDC->FillSolidRect(&middle, crColor);
    }
    if (bCutLeft)
    {
        FillColumn(pDC, rect.left, rect.top + 1, rect.bottom - 1, crColor);
    }
    // With a width of 1 and both sides cut, the left branch has already handled this very column.
    if (bCutRight && rect.right - 1 > rect.left)
    {
        FillColumn(pDC, rect.right - 1, rect.top + 1, rect.bottom - 1, crColor);
    }
}

void FillRectCutCornersAlias(CDC* pDC, const RECT& rect, COLORREF crColor, bool bCutLeft, bool bCutRight)
{
    FillRectCutCorners(pDC, rect, crColor, bCutLeft, bCutRight);
}

void FillFramedRect(CDC* pDC, const RECT& rect, COLORREF crFill, COLORREF crFrame)
{
    if (pDC == nullptr)
    {
        return;
    }
    RECT inner = rect;
    ::InflateRect(&inner, -1, -1);
    if (inner.right > inner.left && inner.bottom > inner.top)
    {
        pDC->FillSolidRect(&inner, crFill);
    }
    pDC->Draw3dRect(&rect, crFrame, crFrame);
}

void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    if (pDC != nullptr)
    {
        pDC->MoveTo(x1, y1);
        pDC->LineTo(x2, y2);
    }
}

void DrawColorLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor)
{
    if (pDC != nullptr)
    {
        CScopedPen pen(pDC, PS_SOLID, crColor);
        DrawLine(pDC, x1, y1, x2, y2);
    }
}

void DrawDottedLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF crColor)
{
    if (pDC != nullptr)
    {
        CScopedPen pen(pDC, PS_DOT, crColor);
        DrawLine(pDC, x1, y1, x2, y2);
    }
}

void FillPolygon(CDC* pDC, const CPointArray& points, COLORREF crFill, COLORREF crOutline)
{
    if (pDC == nullptr || points.GetSize() == 0)
    {
        return;
    }
    CScopedPen pen(pDC, PS_SOLID, crOutline);
    CBrush brush;
    brush.CreateSolidBrush(crFill);
    HGDIOBJ hOldBrush = pDC->SelectObject(brush.GetSafeHandle());
    pDC->Polygon(points.GetData(), static_cast<int>(points.GetSize()));
    // The old brush must return before the local brush is destroyed. The pen is restored after
    // that, since locals are destroyed in reverse order.
    pDC->SelectObject(hOldBrush);
}
