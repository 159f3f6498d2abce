#include "Shared/storage/FreeSpaceList.h"

FreeSpaceList::FreeSpaceList()
{
    m_entries.SetSize(0, 5000);
}

void FreeSpaceList::Add(ULONGLONG nPosition, UINT32 nLength)
{
    FreeSpaceEntry entry;
    entry.m_nPosition = nPosition;
    entry.m_nLength = nLength;
    m_entries.Add(entry);
}

void FreeSpaceList::RemoveAt(INT_PTR nIndex)
{
    m_entries.RemoveAt(nIndex);
}

INT_PTR FreeSpaceList::FindCovering(ULONGLONG nPosition) const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        const FreeSpaceEntry& entry = m_entries[i];
        if (nPosition >= entry.m_nPosition && nPosition < entry.m_nPosition + entry.m_nLength)
        {
            return i;
        }
    }
    return -1;
}

INT_PTR FreeSpaceList::FindAt(ULONGLONG nPosition) const
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    {
        if (m_entries[i].m_nPosition == nPosition)
        {
            return i;
        }
    }
    return -1;
}

ULONGLONG FreeSpaceList::GetTotalLength() const
{
    ULONGLONG nTotal = 0;
    for (const FreeSpaceEntry& entry : m_entries)
    {
        nTotal += entry.m_nLength;
    }
    return nTotal;
}

void FreeSpaceList::Clear()
{
    m_entries.RemoveAll();
}
