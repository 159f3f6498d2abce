#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// String arrays kept in the order of the plain comparison (CompareNoCase).
// Indexes are 0-based; "not found" is -1.

// Sorts in place by CompareStrings (natural order when bNatural). Not stable.
void SortStringArray(CStringArray& strings, bool bNatural);

// Inserts strText before the first element it does not exceed (at the end
// when none) and returns its index. With bUnique an equal element (plain
// comparison) is kept instead and its index returned.
int InsertSortedString(CStringArray& strings, const CString& strText, bool bUnique);

// Bisection with the search comparison (also ignoring accents). nKeyLength
// <= 0 means the whole key, else only its first nKeyLength characters count.
// With bPrefix an element is compared on its first key-length characters
// when it is that long, so any element that begins with the key is a hit.
int BinarySearchStrings(const CStringArray& strings, LPCWSTR pszKey, bool bPrefix = false, int nKeyLength = 0);

// First element equal to the key by the search comparison.
int FindStringNoCase(const CStringArray& strings, LPCWSTR pszKey);
// First element equal to the key character by character.
int FindStringExact(const CStringArray& strings, LPCWSTR pszKey);
// Same count and equal elements (character by character) in order.
bool StringArraysEqual(const CStringArray& a, const CStringArray& b);
