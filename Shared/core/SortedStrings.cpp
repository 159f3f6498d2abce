/*
 * Sorts, fills, searches and compares string arrays. Sorting and insertion put elements in order,
 * and BinarySearchStrings relies on such an order to halve the range at each step. The two
 * FindString functions scan from the front instead, so they also work on unsorted arrays.
 */
#include "Shared/core/SortedStrings.h"

#include "Shared/core/CBinarySearchCursor.h"
#include "Shared/core/SortWithContext.h"
#include "Shared/core/StringCompare.h"

#include <cwchar>

namespace
{
int CompareElements(const CString& a, const CString& b, void* pContext)
{
    // The context is the address of SortStringArray's bNatural, which lives until the sort
    // returns.
    return CompareStrings(a, b, *static_cast<const bool*>(pContext));
}
} // namespace

void SortStringArray(CStringArray& strings, bool bNatural)
{
    // The engine's own quicksort stays inside the array even when the natural
    // order is not transitive, which std::sort does not promise.
    SortWithContext(strings.GetData(), strings.GetSize(), &bNatural, CompareElements);
}

int InsertSortedString(CStringArray& strings, const CString& strText, bool bUnique)
{
    int nCount = static_cast<int>(strings.GetSize());
    int nIndex = 0;
    // Scans for the first element not below strText. Inserting "b" into a, b, c puts it at index
    // 1, before its equal; with bUnique the array is unchanged and 1 is returned.
    for (; nIndex < nCount; ++nIndex)
    {
        int nCompare = CompareNoCase(strText, strings[nIndex]);
        if (nCompare == 0 && bUnique)
        {
            return nIndex;
        }
        if (nCompare <= 0)
        {
            break;
        }
    }
    strings.InsertAt(nIndex, strText);
    return nIndex;
}

int BinarySearchStrings(const CStringArray& strings, LPCWSTR pszKey, bool bPrefix, int nKeyLength)
{
    if (pszKey == nullptr)
    {
        pszKey = L"";
    }
    int nFullKey = static_cast<int>(wcslen(pszKey));
    // A length beyond the key's end is cut back, so the comparison never reads past the
    // terminator.
    if (nKeyLength <= 0 || nKeyLength > nFullKey)
    {
        nKeyLength = nFullKey;
    }
    CBinarySearchCursor cursor(static_cast<int>(strings.GetSize()));
    int nProbe = 0;
    while (cursor.Next(nProbe))
    {
        const CString& strElement = strings[nProbe];
        int nElement = strElement.GetLength();
        // With key "ab", the element "abcd" is compared as "ab" and hits, while the shorter "a" is
        // compared whole and sorts before the key.
        if (bPrefix && nElement >= nKeyLength)
        {
            nElement = nKeyLength;
        }
        int nCompare = CompareForSearch(strElement, nElement, pszKey, nKeyLength);
        if (nCompare == 0)
        {
            // Among several matching elements this is whichever was probed first, not necessarily
            // the first in the array.
            return nProbe;
        }
        // An element above the key sends the search to the lower half.
        cursor.Narrow(nCompare > 0);
    }
    return -1;
}

int FindStringNoCase(const CStringArray& strings, LPCWSTR pszKey)
{
    if (pszKey == nullptr)
    {
        pszKey = L"";
    }
    int nKeyLength = static_cast<int>(wcslen(pszKey));
    for (INT_PTR i = 0; i < strings.GetSize(); ++i)
    {
        if (CompareForSearch(strings[i], strings[i].GetLength(), pszKey, nKeyLength) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindStringExact(const CStringArray& strings, LPCWSTR pszKey)
{
    if (pszKey == nullptr)
    {
        pszKey = L"";
    }
    for (INT_PTR i = 0; i < strings.GetSize(); ++i)
    {
        if (wcscmp(strings[i], pszKey) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool StringArraysEqual(const CStringArray& a, const CStringArray& b)
{
    // Equal counts also keep b[i] within range in the loop below.
    if (a.GetSize() != b.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
    {
        if (a[i] != b[i])
        {
            return false;
        }
    }
    return true;
}
