#pragma once

#include <functional>
#include <utility>
#include <vector>

// The exchange sort of the editor's sort commands and the swaps that carry
// out its result. Positions are 0-based; order[i] names the item that ends
// at position i.
class CLineSortOrder
{
public:
    // Compares two items as CompareStrings does: below, at or above 0.
    using Compare = std::function<int(int nFirst, int nSecond)>;
    // Pairs of positions to exchange, in order.
    using SwapList = std::vector<std::pair<int, int>>;

    // Sorts order in place with an exchange sort (not stable): for every
    // pair pos < i of movable positions, the items are exchanged when the
    // first compares above the second (below when descending). A position
    // whose fixed flag is set keeps its item; fixed may be empty.
    static void ExchangeSort(std::vector<int>& order, const std::vector<bool>& fixed, const Compare& compare,
                             bool bDescending);

    // The exchanges that turn positions 0..n-1 into the permutation order
    // (position i receives what stood at order[i]), cycle by cycle; applied
    // backwards they restore the start. False (swaps empty) when order is
    // no permutation of 0..n-1.
    static bool CycleSwaps(const std::vector<int>& order, SwapList& swaps);
};
