/*
 * Implements point arithmetic on the x and y inherited from POINT. The compound operators go
 * through Offset and change the point in place, while the binary ones build a new value and leave
 * both operands alone.
 */
#include "CPoint.h"

CPoint::CPoint() noexcept
{
    x = 0;
    y = 0;
}

CPoint::CPoint(int initX, int initY) noexcept
{
    x = initX;
    y = initY;
}

CPoint::CPoint(POINT initPt) noexcept
{
    x = initPt.x;
    y = initPt.y;
}

CPoint::CPoint(SIZE initSize) noexcept
{
    x = initSize.cx;
    y = initSize.cy;
}

CPoint::CPoint(LPARAM dwPoint) noexcept
{
    // The cast to short restores the sign, which matters for positions left of or above the
    // origin: 0xFFF60014 gives x = 20 and y = -10, where plain HIWORD would give 65526.
    x = static_cast<short>(LOWORD(dwPoint));
    y = static_cast<short>(HIWORD(dwPoint));
}

void CPoint::Offset(int xOffset, int yOffset) noexcept
{
    x += xOffset;
    y += yOffset;
}

void CPoint::Offset(POINT point) noexcept
{
    Offset(point.x, point.y);
}

void CPoint::Offset(SIZE size) noexcept
{
    Offset(size.cx, size.cy);
}

void CPoint::SetPoint(int newX, int newY) noexcept
{
    x = newX;
    y = newY;
}

bool CPoint::operator==(POINT point) const noexcept
{
    return x == point.x && y == point.y;
}

bool CPoint::operator!=(POINT point) const noexcept
{
    return !(*this == point);
}

void CPoint::operator+=(SIZE size) noexcept
{
    Offset(size);
}

void CPoint::operator-=(SIZE size) noexcept
{
    Offset(-size.cx, -size.cy);
}

void CPoint::operator+=(POINT point) noexcept
{
    Offset(point);
}

void CPoint::operator-=(POINT point) noexcept
{
    Offset(-point.x, -point.y);
}

CPoint CPoint::operator+(SIZE size) const noexcept
{
    return CPoint(x + size.cx, y + size.cy);
}

CPoint CPoint::operator-(SIZE size) const noexcept
{
    return CPoint(x - size.cx, y - size.cy);
}

CPoint CPoint::operator-() const noexcept
{
    return CPoint(-x, -y);
}

CPoint CPoint::operator+(POINT point) const noexcept
{
    return CPoint(x + point.x, y + point.y);
}

// Subtracting a point yields a size, not a point: (30, 50) - (10, 20) is 20 by 30.
CSize CPoint::operator-(POINT point) const noexcept
{
    return CSize(x - point.x, y - point.y);
}
