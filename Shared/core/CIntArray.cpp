/*
 * Treats an integer array as a sorted set. Search bisects the elements with a CBinarySearchCursor
 * and reports both a match and an insertion position; the other methods act on one of the two, so
 * they need the array ascending.
 */
#include "Shared/core/CIntArray.h"

#include "Shared/core/CBinarySearchCursor.h"

int CIntArray::Search(int nValue, int& nInsertAt) const
{
    const int* pData = GetData();
    CBinarySearchCursor cursor(static_cast<int>(GetSize()));
    int nProbe = 0;
    int nLastProbe = -1;
    while (cursor.Next(nProbe))
    {
        nLastProbe = nProbe;
        if (nValue == pData[nProbe])
        {
            nInsertAt = nProbe + 1;
            return nProbe;
        }
        cursor.Narrow(nValue < pData[nProbe]);
    }
    // No probe was made, which happens only for an empty array.
    if (nLastProbe < 0)
    {
        nInsertAt = 0;
    }
    else
    {
        // In {10, 20, 30} the value 25 probes index 1, then 2, and belongs at 2 because 25 < 30.
        nInsertAt = nValue < pData[nLastProbe] ? nLastProbe : nLastProbe + 1;
    }
    return -1;
}

int CIntArray::FindSorted(int nValue, bool bInsert) const
{
    int nInsertAt = 0;
    int nFound = Search(nValue, nInsertAt);
    return bInsert ? nInsertAt : nFound;
}

bool CIntArray::ContainsSorted(int nValue) const
{
    return FindSorted(nValue) != -1;
}

void CIntArray::AddSorted(int nValue)
{
    int nInsertAt = 0;
    if (Search(nValue, nInsertAt) == -1)
    {
        InsertAt(nInsertAt, nValue);
    }
}

void CIntArray::RemoveSorted(int nValue)
{
    int nInsertAt = 0;
    int nFound = Search(nValue, nInsertAt);
    if (nFound != -1)
    {
        RemoveAt(nFound);
    }
}

void CIntArray::RemoveFromValue(int nValue)
{
    int nInsertAt = 0;
    int nFrom = Search(nValue, nInsertAt);
    if (nFrom == -1)
    {
        nFrom = nInsertAt;
    }
    if (nFrom < GetSize())
    {
        RemoveAt(nFrom, GetSize() - nFrom);
    }
}
