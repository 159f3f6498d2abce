#pragma once

#include <windows.h>

#include <utility>

// The engine's quicksort: sorts nCount elements in place, ascending by
// compare(a, b, pContext), which returns below 0, 0 or above 0 and receives
// pContext unchanged. Not stable. Elements compared equal are never swapped,
// so a block of equal elements is left untouched. Robust against comparators
// that are not a strict ordering: every cursor stays inside the range.
// Elements are swapped as typed values (unqualified swap, found by ADL).
template <typename T, typename Compare>
void SortWithContext(T* pElements, INT_PTR nCount, void* pContext, Compare compare);

namespace SortWithContextDetail
{
const INT_PTR kSelectionLimit = 8;
const int kStackRanges = 64;

template <typename T, typename Compare>
void SwapIfUnequal(T* pA, T* pB, void* pContext, Compare& compare)
{
    if (pA != pB && compare(*pA, *pB, pContext) != 0)
    {
        using std::swap;
        swap(*pA, *pB);
    }
}

// Selection sort of lo..hi: the greatest element (the first of equal ones)
// goes to the end, which then moves down.
template <typename T, typename Compare> void SelectionSort(T* pLo, T* pHi, void* pContext, Compare& compare)
{
    while (pHi > pLo)
    {
        T* pMax = pLo;
        for (T* p = pLo + 1; p <= pHi; ++p)
        {
            if (compare(*p, *pMax, pContext) > 0)
            {
                pMax = p;
            }
        }
        SwapIfUnequal(pMax, pHi, pContext, compare);
        --pHi;
    }
}

// Partitions lo..hi around the middle element (moved to lo first). On return
// lo..pHigher-1 holds the elements not above the pivot and pLower..hi those
// not below it.
template <typename T, typename Compare>
void Partition(T* pLo, T* pHi, T*& pLower, T*& pHigher, void* pContext, Compare& compare)
{
    SwapIfUnequal(pLo + (pHi - pLo + 1) / 2, pLo, pContext, compare);
    pLower = pLo;
    pHigher = pHi + 1;
    for (;;)
    {
        do
        {
            ++pLower;
        } while (pLower <= pHi && compare(*pLower, *pLo, pContext) <= 0);
        do
        {
            --pHigher;
        } while (pHigher > pLo && compare(*pHigher, *pLo, pContext) >= 0);
        if (pHigher < pLower)
        {
            break;
        }
        SwapIfUnequal(pLower, pHigher, pContext, compare);
    }
    SwapIfUnequal(pLo, pHigher, pContext, compare);
}
} // namespace SortWithContextDetail

template <typename T, typename Compare>
void SortWithContext(T* pElements, INT_PTR nCount, void* pContext, Compare compare)
{
    using namespace SortWithContextDetail;
    if (pElements == nullptr || nCount < 2)
    {
        return;
    }
    T* stackLo[kStackRanges];
    T* stackHi[kStackRanges];
    int nDepth = 0;
    T* pLo = pElements;
    T* pHi = pElements + nCount - 1;
    for (;;)
    {
        bool bHaveNext = false;
        if (pHi - pLo + 1 <= kSelectionLimit)
        {
            SelectionSort(pLo, pHi, pContext, compare);
        }
        else
        {
            T* pLower = nullptr;
            T* pHigher = nullptr;
            Partition(pLo, pHi, pLower, pHigher, pContext, compare);
            // Lower part lo..higher-1, upper part lower..hi; the larger one
            // waits on the stack, so the stack depth stays logarithmic.
            T* pSmallLo = pLower;
            T* pSmallHi = pHi;
            T* pLargeLo = pLo;
            T* pLargeHi = pHigher - 1;
            if (pHigher - pLo < pHi - pLower + 1)
            {
                std::swap(pSmallLo, pLargeLo);
                std::swap(pSmallHi, pLargeHi);
            }
            if (pLargeHi > pLargeLo && nDepth < kStackRanges)
            {
                stackLo[nDepth] = pLargeLo;
                stackHi[nDepth] = pLargeHi;
                ++nDepth;
            }
            if (pSmallHi > pSmallLo)
            {
                pLo = pSmallLo;
                pHi = pSmallHi;
                bHaveNext = true;
            }
        }
        if (!bHaveNext)
        {
            if (nDepth == 0)
            {
                return;
            }
            --nDepth;
            pLo = stackLo[nDepth];
            pHi = stackHi[nDepth];
        }
    }
}
