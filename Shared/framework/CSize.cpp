/*
 * Treats a SIZE as a pair of independent numbers: the operators work on cx and cy separately, the
 * binary and unary ones returning a new CSize while += and -= change the object itself.
 */
#include "CSize.h"

CSize::CSize() noexcept
{
    cx = 0;
    cy = 0;
}

CSize::CSize(int initCX, int initCY) noexcept
{
    cx = initCX;
    cy = initCY;
}

CSize::CSize(SIZE initSize) noexcept
{
    cx = initSize.cx;
    cy = initSize.cy;
}

CSize::CSize(POINT initPt) noexcept
{
    cx = initPt.x;
    cy = initPt.y;
}

CSize::CSize(DWORD dwSize) noexcept
{
    // The cast to short keeps the sign of each half: 0xFFFE0003 gives cx 3 and cy -2, not 65534.
    cx = static_cast<short>(LOWORD(dwSize));
    cy = static_cast<short>(HIWORD(dwSize));
}

void CSize::SetSize(int dstCX, int dstCY) noexcept
{
    cx = dstCX;
    cy = dstCY;
}

bool CSize::operator==(SIZE size) const noexcept
{
    return cx == size.cx && cy == size.cy;
}

bool CSize::operator!=(SIZE size) const noexcept
{
    return !(*this == size);
}

void CSize::operator+=(SIZE size) noexcept
{
    cx += size.cx;
    cy += size.cy;
}

void CSize::operator-=(SIZE size) noexcept
{
    cx -= size.cx;
    cy -= size.cy;
}

CSize CSize::operator+(SIZE size) const noexcept
{
    return CSize(cx + size.cx, cy + size.cy);
}

CSize CSize::operator-(SIZE size) const noexcept
{
    return CSize(cx - size.cx, cy - size.cy);
}

CSize CSize::operator-() const noexcept
{
    return CSize(-cx, -cy);
}
