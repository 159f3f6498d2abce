#pragma once

#include <functional>
#include <utility>
#include <vector>

// The order of the editor's sort commands and the swaps that carry it out.
// Positions are 0-based; order[i] names the item that ends at position i.
//
// The commands order like an exchange sort: for pos = 0..n-1 and
// i = pos+1..n-1, the items at pos and i are exchanged when the first
// compares above the second. That sort is not stable, and Sort gives the
// same permutation with O(n log n) comparisons: the items come out ordered
// by the comparison, and within one class of equal items the order is that
// of a queue: the items join at its back in text order, and every smaller
// item met after the first of them moves the queue's front to its back.
class CLineSortOrder
{
public:
    // Compares two items as CompareStrings does: below, at or above 0. It
    // must be a consistent order (the keys are computed beforehand).
    using Compare = std::function<int(int nFirst, int nSecond)>;
    // Pairs of positions to exchange, in order.
    using SwapList = std::vector<std::pair<int, int>>;

    // Sorts order in place, ascending or descending. A position whose fixed
    // flag is set keeps its item and is left out of the comparisons; fixed
    // may be empty.
    static void Sort(std::vector<int>& order, const std::vector<bool>& fixed, const Compare& compare,
                     bool bDescending);

    // The exchanges that turn positions 0..n-1 into the permutation order
    // (position i receives what stood at order[i]), cycle by cycle, at most
    // n-1 of them; applied backwards they restore the start. False (swaps
    // empty) when order is no permutation of 0..n-1.
    static bool CycleSwaps(const std::vector<int>& order, SwapList& swaps);
};
