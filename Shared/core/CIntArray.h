#pragma once

#include "Shared/framework/CArray.h"

// Array of signed 32-bit integers used as a sorted set: the *Sorted members
// keep the elements ascending and AddSorted adds no duplicates. Indexes are
// 0-based; GetAt with a bad index throws CInvalidArgException (from CArray).
class CIntArray : public CArray<int, int>
{
public:
    // Index of an element equal to nValue, -1 when absent. With bInsert, the
    // position after the equal element, or where nValue keeps the order.
    int FindSorted(int nValue, bool bInsert = false) const;
    bool ContainsSorted(int nValue) const;
    void AddSorted(int nValue);
    void RemoveSorted(int nValue);
    // Removes every element not below nValue.
    void RemoveFromValue(int nValue);

private:
    // Bisection; returns the index of an equal element or -1, and in
    // nInsertAt the position that keeps the order (after an equal element).
    int Search(int nValue, int& nInsertAt) const;
};
