#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <utility>

// One record in state 2.
struct FreeSpaceEntry
{
    ULONGLONG m_nPosition = 0; // of the free record's header
    UINT32 m_nLength = 0;      // allocated size + 40
};

// The free records of the open file, indexed by position (for merging with
// neighbours) and by length (for the best-fit search); every operation is
// logarithmic in the number of blocks. Blocks never overlap.
class FreeSpaceList
{
public:
    typedef std::map<ULONGLONG, UINT32> BlockMap; // position -> total length

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_byPosition.size()); }
    // In ascending position order.
    const BlockMap& GetBlocks() const { return m_byPosition; }

    void Add(ULONGLONG nPosition, UINT32 nLength);
    // False when no block starts at the position.
    bool Remove(ULONGLONG nPosition);
    bool SetLength(ULONGLONG nPosition, UINT32 nLength);
    bool Move(ULONGLONG nPosition, ULONGLONG nNewPosition, UINT32 nNewLength);
    // The block starting exactly at the position.
    bool FindAt(ULONGLONG nPosition, FreeSpaceEntry& entry) const;
    // The block whose bytes include the position.
    bool FindCovering(ULONGLONG nPosition, FreeSpaceEntry& entry) const;
    // Among blocks at least nLeast long, the one whose length is closest to
    // nWanted; on equal distance the shorter, then the lower position.
    bool FindBestFit(ULONGLONG nLeast, ULONGLONG nWanted, FreeSpaceEntry& entry) const;
    ULONGLONG GetTotalLength() const { return m_nTotalLength; }
    void Clear();

private:
    typedef std::set<std::pair<UINT32, ULONGLONG>> SizeIndex; // length, position

    BlockMap m_byPosition;
    SizeIndex m_bySize;
    ULONGLONG m_nTotalLength = 0;
};
