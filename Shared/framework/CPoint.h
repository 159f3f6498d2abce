#pragma once

#include "CSize.h"

#include <windows.h>

// A point in logical units.
class CPoint : public tagPOINT
{
public:
    CPoint() noexcept;
    CPoint(int initX, int initY) noexcept;
    CPoint(POINT initPt) noexcept;
    CPoint(SIZE initSize) noexcept;
    // Low word x, high word y, both signed (the form of mouse messages).
    explicit CPoint(LPARAM dwPoint) noexcept;

    void Offset(int xOffset, int yOffset) noexcept;
    void Offset(POINT point) noexcept;
    void Offset(SIZE size) noexcept;
    void SetPoint(int newX, int newY) noexcept;

    bool operator==(POINT point) const noexcept;
    bool operator!=(POINT point) const noexcept;
    void operator+=(SIZE size) noexcept;
    void operator-=(SIZE size) noexcept;
    void operator+=(POINT point) noexcept;
    void operator-=(POINT point) noexcept;

    CPoint operator+(SIZE size) const noexcept;
    CPoint operator-(SIZE size) const noexcept;
    CPoint operator-() const noexcept;
    CPoint operator+(POINT point) const noexcept;
    // The distance between two points.
    CSize operator-(POINT point) const noexcept;
};
