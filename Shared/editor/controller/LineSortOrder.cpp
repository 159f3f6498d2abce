#include "Shared/editor/controller/LineSortOrder.h"

#include <algorithm>

namespace
{
// Counts of marked places (0-based), with prefix sums and the n-th mark in
// O(log n).
class CPlaceCounter
{
public:
    explicit CPlaceCounter(size_t nPlaces) : m_tree(nPlaces + 1, 0) {}

    void Add(size_t nPlace, int nDelta)
    {
        for (size_t i = nPlace + 1; i < m_tree.size(); i += i & (~i + 1))
        {
            m_tree[i] += nDelta;
        }
    }

    // Marks on the places before nEnd.
    int CountBefore(size_t nEnd) const
    {
        int nSum = 0;
        for (size_t i = std::min(nEnd, m_tree.size() - 1); i > 0; i -= i & (~i + 1))
        {
            nSum += m_tree[i];
        }
        return nSum;
    }

    // The place of the mark that has nRank marks before it.
    size_t FindMark(size_t nRank) const
    {
        size_t nStep = 1;
        while (nStep * 2 < m_tree.size())
        {
            nStep *= 2;
        }
        size_t nAt = 0;
        int nLeft = static_cast<int>(nRank) + 1;
        for (; nStep > 0; nStep /= 2)
        {
            if (nAt + nStep < m_tree.size() && m_tree[nAt + nStep] < nLeft)
            {
                nAt += nStep;
                nLeft -= m_tree[nAt];
            }
        }
        return nAt;
    }

private:
    std::vector<int> m_tree;
};

// Appends the places of one class of equal items (ascending) to out in the
// order the exchange sort leaves them. smaller marks the items that sort
// before the class. The queue is kept as an array A turned left by nTurn:
// pushing at the queue's back inserts into A, turning adds to nTurn; A is
// rebuilt at the end from the insertion places, last insertion first.
void OrderEqualItems(const std::vector<size_t>& places, const CPlaceCounter& smaller, size_t nEnd,
                     std::vector<size_t>& out)
{
    const size_t k = places.size();
    std::vector<size_t> insertAt(k);
    size_t nTurn = 0;
    for (size_t j = 0; j < k; ++j)
    {
        insertAt[j] = nTurn == 0 ? j : nTurn;
        nTurn = nTurn == 0 ? 0 : nTurn + 1;
        const size_t nNext = j + 1 < k ? places[j + 1] : nEnd;
        const int nMet = smaller.CountBefore(nNext) - smaller.CountBefore(places[j] + 1);
        nTurn = (nTurn + static_cast<size_t>(nMet)) % (j + 1);
    }
    CPlaceCounter free(k);
    for (size_t i = 0; i < k; ++i)
    {
        free.Add(i, 1);
    }
    std::vector<size_t> arranged(k);
    for (size_t j = k; j-- > 0;)
    {
        const size_t nSlot = free.FindMark(insertAt[j]);
        arranged[nSlot] = places[j];
        free.Add(nSlot, -1);
    }
    for (size_t i = 0; i < k; ++i)
    {
        out.push_back(arranged[(nTurn + i) % k]);
    }
}
} // namespace

void CLineSortOrder::Sort(std::vector<int>& order, const std::vector<bool>& fixed, const Compare& compare,
                          bool bDescending)
{
    std::vector<size_t> movable;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (i >= fixed.size() || !fixed[i])
        {
            movable.push_back(i);
        }
    }
    const size_t n = movable.size();
    // Places 0..n-1 of the movable items in text order.
    auto before = [&](size_t a, size_t b) {
        const int nResult = compare(order[movable[a]], order[movable[b]]);
        return bDescending ? nResult > 0 : nResult < 0;
    };
    std::vector<size_t> sorted(n);
    for (size_t i = 0; i < n; ++i)
    {
        sorted[i] = i;
    }
    std::stable_sort(sorted.begin(), sorted.end(), before);

    CPlaceCounter smaller(n);
    std::vector<size_t> result;
    result.reserve(n);
    std::vector<size_t> places;
    for (size_t first = 0; first < n;)
    {
        size_t last = first + 1;
        while (last < n && !before(sorted[first], sorted[last]))
        {
            ++last;
        }
        // The stable sort keeps each class in text order.
        places.assign(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                      sorted.begin() + static_cast<std::ptrdiff_t>(last));
        OrderEqualItems(places, smaller, n, result);
        for (size_t place : places)
        {
            smaller.Add(place, 1);
        }
        first = last;
    }
    std::vector<int> items(n);
    for (size_t i = 0; i < n; ++i)
    {
        items[i] = order[movable[result[i]]];
    }
    for (size_t i = 0; i < n; ++i)
    {
        order[movable[i]] = items[i];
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
