#pragma once

#include "Shared/framework/CString.h"

// Locale-aware text comparisons of the user's default locale. All return -1,
// 0 or 1 and take null pointers as empty texts.

// The program's plain comparison: ignores case and width, string sort (so
// hyphens and apostrophes count as symbols).
int CompareNoCase(LPCWSTR pszA, LPCWSTR pszB);
// The same over counted texts (units, not terminated necessarily).
int CompareNoCase(LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB);

// The search comparison: the plain comparison that also ignores non-spacing
// marks (accents).
int CompareForSearch(LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB);

// Number-aware comparison: numbers found at the same index compare by value
// (file9 < file10, 1-9 < 1-10); otherwise the plain comparison.
int CompareNatural(LPCWSTR pszA, LPCWSTR pszB);

// CompareNatural when bNatural, else CompareNoCase.
int CompareStrings(LPCWSTR pszA, LPCWSTR pszB, bool bNatural);

// Number of leading characters that the plain comparison finds equal one by
// one, at most the length of the shorter text.
int GetCommonPrefixLength(LPCWSTR pszA, LPCWSTR pszB);
