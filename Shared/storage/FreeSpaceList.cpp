/*
 * Tracks free blocks in two indexes that must agree, a map from position to length and a set of
 * length and position pairs, beside a running total of the lengths. Add and Remove update all
 * three, and resizing or moving a block is a removal followed by an addition. The map answers
 * lookups by position, the set the best-fit search.
 */
#include "Shared/storage/FreeSpaceList.h"

namespace
{

FreeSpaceEntry MakeEntry(ULONGLONG nPosition, UINT32 nLength)
{
    FreeSpaceEntry entry;
    entry.m_nPosition = nPosition;
    entry.m_nLength = nLength;
    return entry;
}

} // namespace

void FreeSpaceList::Add(ULONGLONG nPosition, UINT32 nLength)
{
    auto result = m_byPosition.emplace(nPosition, nLength);
    if (!result.second)
    {
        // A second block at one position replaces the first (blocks never overlap).
        m_bySize.erase({result.first->second, nPosition});
        m_nTotalLength -= result.first->second;
        result.first->second = nLength;
    }
    m_bySize.emplace(nLength, nPosition);
    m_nTotalLength += nLength;
}

bool FreeSpaceList::Remove(ULONGLONG nPosition)
{
    auto it = m_byPosition.find(nPosition);
    if (it == m_byPosition.end())
    {
        return false;
    }
    // The set is keyed by length too, so the length must be read from the map before its entry is
    // erased.
    m_bySize.erase({it->second, nPosition});
    m_nTotalLength -= it->second;
    m_byPosition.erase(it);
    return true;
}

bool FreeSpaceList::SetLength(ULONGLONG nPosition, UINT32 nLength)
{
    return Move(nPosition, nPosition, nLength);
}

bool FreeSpaceList::Move(ULONGLONG nPosition, ULONGLONG nNewPosition, UINT32 nNewLength)
{
    if (!Remove(nPosition))
    {
        return false;
    }
    Add(nNewPosition, nNewLength);
    return true;
}

bool FreeSpaceList::FindAt(ULONGLONG nPosition, FreeSpaceEntry& entry) const
{
    auto it = m_byPosition.find(nPosition);
    if (it == m_byPosition.end())
    {
        return false;
    }
    entry = MakeEntry(it->first, it->second);
    return true;
}

bool FreeSpaceList::FindCovering(ULONGLONG nPosition, FreeSpaceEntry& entry) const
{
    // Blocks do not overlap, so only the last one starting at or before the position can cover it.
    // A block at 100 of length 50 covers 149 but not 150.
    auto it = m_byPosition.upper_bound(nPosition);
    if (it == m_byPosition.begin())
    {
        return false;
    }
    --it;
    if (nPosition >= it->first + it->second)
    {
        return false;
    }
    entry = MakeEntry(it->first, it->second);
    return true;
}

bool FreeSpaceList::FindBestFit(ULONGLONG nLeast, ULONGLONG nWanted, FreeSpaceEntry& entry) const
{
    const UINT32 nWantedKey = nWanted > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<UINT32>(nWanted);
    auto above = m_bySize.lower_bound({nWantedKey, 0}); // shortest block not shorter than wanted
    if (above != m_bySize.end() && above->first < nLeast)
    {
        above = m_bySize.lower_bound({static_cast<UINT32>(nLeast), 0});
    }
    auto below = m_bySize.end(); // longest usable block shorter than wanted
    auto it = m_bySize.lower_bound({nWantedKey, 0});
    if (it != m_bySize.begin())
    {
        --it;
        if (it->first >= nLeast && it->first < nWanted)
        {
            // Stepping back landed on the highest position of that length, so the set is searched
            // again for the lowest.
            below = m_bySize.lower_bound({it->first, 0}); // lowest position of that length
        }
    }
    if (above == m_bySize.end() && below == m_bySize.end())
    {
        return false;
    }
    auto best = above;
    // With 100 wanted, blocks of 90 and 110 are equally far and the 90 wins; with 80 and 110 the
    // 110 is nearer and wins.
    if (best == m_bySize.end() || (below != m_bySize.end() && nWanted - below->first <= above->first - nWanted))
    {
        best = below;
    }
    entry = MakeEntry(best->second, best->first);
    return true;
}

void FreeSpaceList::Clear()
{
    m_byPosition.clear();
    m_bySize.clear();
    m_nTotalLength = 0;
}
