#pragma once

#include <windows.h>

// A width and height (or an x and y distance) in logical units.
class CSize : public tagSIZE
{
public:
    CSize() noexcept;
    CSize(int initCX, int initCY) noexcept;
    CSize(SIZE initSize) noexcept;
    CSize(POINT initPt) noexcept;
    // Low word cx, high word cy (signed).
    explicit CSize(DWORD dwSize) noexcept;

    void SetSize(int dstCX, int dstCY) noexcept;

    bool operator==(SIZE size) const noexcept;
    bool operator!=(SIZE size) const noexcept;
    void operator+=(SIZE size) noexcept;
    void operator-=(SIZE size) noexcept;

    CSize operator+(SIZE size) const noexcept;
    CSize operator-(SIZE size) const noexcept;
    CSize operator-() const noexcept;
};
