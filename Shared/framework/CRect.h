#pragma once

#include "CPoint.h"
#include "CSize.h"

#include <windows.h>

// A rectangle in logical units; right and bottom are exclusive, as in GDI.
// The set operations follow the system's rectangle functions: an empty
// result is (0, 0, 0, 0), and empty rectangles take no part in unions.
class CRect : public tagRECT
{
public:
    CRect() noexcept;
    CRect(int l, int t, int r, int b) noexcept;
    CRect(const RECT& srcRect) noexcept;
    CRect(LPCRECT lpSrcRect) noexcept;
    CRect(POINT point, SIZE size) noexcept;
    CRect(POINT topLeft, POINT bottomRight) noexcept;

    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // Copies of the corners (not references into the rectangle, which would
    // alias its members through another type).
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    CPoint CenterPoint() const noexcept;

    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // True when the width or the height is 0 or less.
    bool IsRectEmpty() const noexcept;
    // True when all four coordinates are 0.
    bool IsRectNull() const noexcept;
    // Left and top edges inside, right and bottom edges outside.
    bool PtInRect(POINT point) const noexcept;
    bool EqualRect(LPCRECT lpRect) const noexcept;

    void SetRect(int x1, int y1, int x2, int y2) noexcept;
    void SetRect(POINT topLeft, POINT bottomRight) noexcept;
    void SetRectEmpty() noexcept;
    void CopyRect(LPCRECT lpSrcRect) noexcept;

    void InflateRect(int x, int y) noexcept;
    void InflateRect(SIZE size) noexcept;
    void InflateRect(LPCRECT lpRect) noexcept; // grows each side by the matching member
    void InflateRect(int l, int t, int r, int b) noexcept;
    void DeflateRect(int x, int y) noexcept;
    void DeflateRect(SIZE size) noexcept;
    void DeflateRect(LPCRECT lpRect) noexcept;
    void DeflateRect(int l, int t, int r, int b) noexcept;

    void OffsetRect(int x, int y) noexcept;
    void OffsetRect(POINT point) noexcept;
    void OffsetRect(SIZE size) noexcept;
    void MoveToX(int x) noexcept;
    void MoveToY(int y) noexcept;
    void MoveToXY(int x, int y) noexcept;
    void MoveToXY(POINT point) noexcept;
    // Swaps the coordinates where left > right or top > bottom.
    void NormalizeRect() noexcept;
    void SwapLeftRight() noexcept;

    // Each stores its result in this rectangle; false when it is empty.
    bool IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept;
    bool UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept;
    bool SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept;

    CRect& operator=(const RECT& srcRect) noexcept;
    bool operator==(const RECT& rect) const noexcept;
    bool operator!=(const RECT& rect) const noexcept;
    void operator+=(POINT point) noexcept;
    void operator+=(SIZE size) noexcept;
    void operator+=(LPCRECT lpRect) noexcept; // inflates
    void operator-=(POINT point) noexcept;
    void operator-=(SIZE size) noexcept;
    void operator-=(LPCRECT lpRect) noexcept; // deflates
    void operator&=(const RECT& rect) noexcept;
    void operator|=(const RECT& rect) noexcept;

    CRect operator+(POINT point) const noexcept;
    CRect operator+(SIZE size) const noexcept;
    CRect operator+(LPCRECT lpRect) const noexcept;
    CRect operator-(POINT point) const noexcept;
    CRect operator-(SIZE size) const noexcept;
    CRect operator-(LPCRECT lpRect) const noexcept;
    CRect operator&(const RECT& rect) const noexcept;
    CRect operator|(const RECT& rect) const noexcept;
};
