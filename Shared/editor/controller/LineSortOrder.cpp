#include "Shared/editor/controller/LineSortOrder.h"

namespace
{
bool IsFixed(const std::vector<bool>& fixed, size_t nPosition)
{
    return nPosition < fixed.size() && fixed[nPosition];
}
} // namespace

void CLineSortOrder::ExchangeSort(std::vector<int>& order, const std::vector<bool>& fixed, const Compare& compare,
                                  bool bDescending)
{
    const size_t n = order.size();
    for (size_t pos = 0; pos < n; ++pos)
    {
        if (IsFixed(fixed, pos))
        {
            continue;
        }
        for (size_t i = pos + 1; i < n; ++i)
        {
            if (IsFixed(fixed, i))
            {
                continue;
            }
            const int nResult = compare(order[pos], order[i]);
            if (bDescending ? nResult < 0 : nResult > 0)
            {
                std::swap(order[pos], order[i]);
            }
        }
    }
}

bool CLineSortOrder::CycleSwaps(const std::vector<int>& order, SwapList& swaps)
{
    swaps.clear();
    const size_t n = order.size();
    std::vector<bool> seen(n, false);
    for (int nSource : order)
    {
        if (nSource < 0 || static_cast<size_t>(nSource) >= n || seen[static_cast<size_t>(nSource)])
        {
            return false;
        }
        seen[static_cast<size_t>(nSource)] = true;
    }
    std::vector<bool> placed(n, false);
    for (size_t start = 0; start < n; ++start)
    {
        placed[start] = true;
        // Exchanging the cycle's head down the cycle moves each item to its
        // place, the head's own item last.
        size_t current = start;
        while (!placed[static_cast<size_t>(order[current])])
        {
            const size_t next = static_cast<size_t>(order[current]);
            swaps.emplace_back(static_cast<int>(current), static_cast<int>(next));
            placed[next] = true;
            current = next;
        }
    }
    return true;
}
