#pragma once

#include "Shared/framework/CArray.h"

#include <windows.h>

// One record in state 2.
struct FreeSpaceEntry
{
    ULONGLONG m_nPosition = 0; // of the free record's header
    UINT32 m_nLength = 0;      // allocated size + 40
};

// The free records of the open file, in no particular order.
class FreeSpaceList
{
public:
    FreeSpaceList();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    const FreeSpaceEntry& GetAt(INT_PTR nIndex) const { return m_entries[nIndex]; }
    FreeSpaceEntry& ElementAt(INT_PTR nIndex) { return m_entries[nIndex]; }

    void Add(ULONGLONG nPosition, UINT32 nLength);
    void RemoveAt(INT_PTR nIndex);
    // The first entry whose block contains the position; -1 when none.
    INT_PTR FindCovering(ULONGLONG nPosition) const;
    // The first entry starting exactly at the position; -1 when none.
    INT_PTR FindAt(ULONGLONG nPosition) const;
    ULONGLONG GetTotalLength() const;
    void Clear();

private:
    CArray<FreeSpaceEntry, const FreeSpaceEntry&> m_entries;
};
