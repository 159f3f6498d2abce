/*
 * Implements rectangle arithmetic on the four edges inherited from RECT. Construction and copying
 * end in SetRect, resizing in the four-value InflateRect and shifting in the two-value OffsetRect,
 * so a change to one of these reaches its overloads and operators. Intersection, union and
 * subtraction are left to the system functions. Edges are stored as given, and nothing is
 * reordered until NormalizeRect is called.
 */
#include "CRect.h"

#include <utility>

CRect::CRect() noexcept
{
    SetRectEmpty();
}

CRect::CRect(int l, int t, int r, int b) noexcept
{
    SetRect(l, t, r, b);
}

CRect::CRect(const RECT& srcRect) noexcept
{
    CopyRect(&srcRect);
}

CRect::CRect(LPCRECT lpSrcRect) noexcept
{
    CopyRect(lpSrcRect);
}

CRect::CRect(POINT point, SIZE size) noexcept
{
    SetRect(point.x, point.y, point.x + size.cx, point.y + size.cy);
}

CRect::CRect(POINT topLeft, POINT bottomRight) noexcept
{
    SetRect(topLeft, bottomRight);
}

CPoint CRect::CenterPoint() const noexcept
{
    // Integer division drops the half towards zero: edges 10 and 21 give 15, and -3 and 0 give -1.
    return CPoint((left + right) / 2, (top + bottom) / 2);
}

bool CRect::IsRectEmpty() const noexcept
{
    return ::IsRectEmpty(this) != FALSE;
}

bool CRect::IsRectNull() const noexcept
{
    // Stricter than IsRectEmpty: (5, 5, 5, 9) has no width and is empty, but it is not null.
    return left == 0 && top == 0 && right == 0 && bottom == 0;
}

bool CRect::PtInRect(POINT point) const noexcept
{
    // The system test needs a normalized rectangle; with left > right or top > bottom no point is
    // inside.
    return ::PtInRect(this, point) != FALSE;
}

bool CRect::EqualRect(LPCRECT lpRect) const noexcept
{
    return ::EqualRect(this, lpRect) != FALSE;
}

void CRect::SetRect(int x1, int y1, int x2, int y2) noexcept
{
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
}

void CRect::SetRect(POINT topLeft, POINT bottomRight) noexcept
{
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void CRect::SetRectEmpty() noexcept
{
    SetRect(0, 0, 0, 0);
}

void CRect::CopyRect(LPCRECT lpSrcRect) noexcept
{
    // The edges are passed by value before any is stored, so the source may be this rectangle
    // itself.
    SetRect(lpSrcRect->left, lpSrcRect->top, lpSrcRect->right, lpSrcRect->bottom);
}

void CRect::InflateRect(int x, int y) noexcept
{
    InflateRect(x, y, x, y);
}

void CRect::InflateRect(SIZE size) noexcept
{
    InflateRect(size.cx, size.cy);
}

void CRect::InflateRect(LPCRECT lpRect) noexcept
{
    InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// Positive values move every side outwards, so left and top are subtracted. (10, 10, 20, 20)
// inflated by 1, 2, 3, 4 becomes (9, 8, 23, 24). Negative values shrink it, which is how the
// DeflateRect overloads work; shrinking by more than the size leaves the edges crossed.
void CRect::InflateRect(int l, int t, int r, int b) noexcept
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::DeflateRect(int x, int y) noexcept
{
    InflateRect(-x, -y);
}

void CRect::DeflateRect(SIZE size) noexcept
{
    InflateRect(-size.cx, -size.cy);
}

void CRect::DeflateRect(LPCRECT lpRect) noexcept
{
    InflateRect(-lpRect->left, -lpRect->top, -lpRect->right, -lpRect->bottom);
}

void CRect::DeflateRect(int l, int t, int r, int b) noexcept
{
    InflateRect(-l, -t, -r, -b);
}

void CRect::OffsetRect(int x, int y) noexcept
{
    left += x;
    right += x;
    top += y;
    bottom += y;
}

void CRect::OffsetRect(POINT point) noexcept
{
    OffsetRect(point.x, point.y);
}

void CRect::OffsetRect(SIZE size) noexcept
{
    OffsetRect(size.cx, size.cy);
}

void CRect::MoveToX(int x) noexcept
{
    // right must be set first, because Width() still needs the old left. With edges 10 and 30,
    // moving to 5 gives right = 25 and then left = 5; the other order would leave right at 30.
    right = Width() + x;
    left = x;
}

void CRect::MoveToY(int y) noexcept
{
    // Same order as in MoveToX: Height() reads the old top.
    bottom = Height() + y;
    top = y;
}

void CRect::MoveToXY(int x, int y) noexcept
{
    MoveToX(x);
    MoveToY(y);
}

void CRect::MoveToXY(POINT point) noexcept
{
    MoveToXY(point.x, point.y);
}

void CRect::NormalizeRect() noexcept
{
    if (left > right)
    {
        std::swap(left, right);
    }
    if (top > bottom)
    {
        std::swap(top, bottom);
    }
}

// Swaps unconditionally, unlike NormalizeRect, so a second call restores the original edges.
void CRect::SwapLeftRight() noexcept
{
    std::swap(left, right);
}

bool CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
{
    // Works on copies because a source may be this rectangle, as in operator&=, which would
    // otherwise be both input and output of the system call.
    const RECT r1 = *lpRect1;
    const RECT r2 = *lpRect2;
    return ::IntersectRect(this, &r1, &r2) != FALSE;
}

bool CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
{
    const RECT r1 = *lpRect1;
    const RECT r2 = *lpRect2;
    // The result is the smallest rectangle around both, including area that lies in neither: (0,
    // 0, 2, 2) and (5, 5, 6, 6) give (0, 0, 6, 6).
    return ::UnionRect(this, &r1, &r2) != FALSE;
}

bool CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept
{
    const RECT r1 = *lpRectSrc1;
    const RECT r2 = *lpRectSrc2;
    // A part is cut off only where the second rectangle spans the first completely in one
    // direction. (0, 0, 10, 10) minus (6, 0, 12, 10) leaves (0, 0, 6, 10), but minus (6, 6, 12,
    // 12) it stays whole.
    return ::SubtractRect(this, &r1, &r2) != FALSE;
}

CRect& CRect::operator=(const RECT& srcRect) noexcept
{
    CopyRect(&srcRect);
    return *this;
}

bool CRect::operator==(const RECT& rect) const noexcept
{
    return left == rect.left && top == rect.top && right == rect.right && bottom == rect.bottom;
}

bool CRect::operator!=(const RECT& rect) const noexcept
{
    return !(*this == rect);
}

void CRect::operator+=(POINT point) noexcept
{
    OffsetRect(point);
}

void CRect::operator+=(SIZE size) noexcept
{
    OffsetRect(size);
}

// A rectangle operand moves each side by its own member, whereas a point or size operand shifts
// the whole rectangle.
void CRect::operator+=(LPCRECT lpRect) noexcept
{
    InflateRect(lpRect);
}

void CRect::operator-=(POINT point) noexcept
{
    OffsetRect(-point.x, -point.y);
}

void CRect::operator-=(SIZE size) noexcept
{
    OffsetRect(-size.cx, -size.cy);
}

void CRect::operator-=(LPCRECT lpRect) noexcept
{
    DeflateRect(lpRect);
}

void CRect::operator&=(const RECT& rect) noexcept
{
    IntersectRect(this, &rect);
}

void CRect::operator|=(const RECT& rect) noexcept
{
    UnionRect(this, &rect);
}

CRect CRect::operator+(POINT point) const noexcept
{
    CRect rect(*this);
    rect.OffsetRect(point);
    return rect;
}

CRect CRect::operator+(SIZE size) const noexcept
{
    CRect rect(*this);
    rect.OffsetRect(size);
    return rect;
}

CRect CRect::operator+(LPCRECT lpRect) const noexcept
{
    CRect rect(*this);
    rect.InflateRect(lpRect);
    return rect;
}

CRect CRect::operator-(POINT point) const noexcept
{
    CRect rect(*this);
    rect.OffsetRect(-point.x, -point.y);
    return rect;
}

CRect CRect::operator-(SIZE size) const noexcept
{
    CRect rect(*this);
    rect.OffsetRect(-size.cx, -size.cy);
    return rect;
}

CRect CRect::operator-(LPCRECT lpRect) const noexcept
{
    CRect rect(*this);
    rect.DeflateRect(lpRect);
    return rect;
}

CRect CRect::operator&(const RECT& rect) const noexcept
{
    CRect result;
    result.IntersectRect(this, &rect);
    return result;
}

CRect CRect::operator|(const RECT& rect) const noexcept
{
    CRect result;
    result.UnionRect(this, &rect);
    return result;
}
