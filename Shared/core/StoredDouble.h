#pragma once

#include <cmath>

// Equality of a double read from stored data: exact, except that NaN equals
// NaN, so an object loaded from damaged bytes still equals its own copy.
inline bool SameStoredDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
