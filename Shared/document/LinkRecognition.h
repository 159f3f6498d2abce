#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

// Recognition of web and mail addresses, internal "link://" links, telephone
// numbers, typed dates and check-box texts in paragraph text. Texts are
// NUL-terminated UTF-16; indexes are 0-based and ranges inclusive.

// Decides whether a recognised item contains the trigger index (*pFirst ==
// *pLast == trigger on entry, inside the text); on true they receive the
// item's extent.
bool IsUrlAt(LPCWSTR pszText, int* pFirst, int* pLast, bool bPhones, bool bUrls);
// The telephone-number part of IsUrlAt.
bool IsPhoneAt(LPCWSTR pszText, int* pFirst, int* pLast);

// The sorted list of known top-level domains (built on first use).
const CStringArray& GetTopLevelDomainList();
// True when the text (nLength units) is in the preference "FalsePositiveURLs".
bool IsFalsePositiveUrl(LPCWSTR pszText, int nLength);

// One check-box text and the state of the object that replaces it.
struct CheckBoxText
{
    LPCWSTR pszText;
    int nState; // 1 checked, 0 unchecked
};
// The check-box texts in search order; the count in *pCount.
const CheckBoxText* GetCheckBoxTexts(int* pCount);

// A typed date starting at the digit at nStart: three groups of up to 4
// digits with one separator ('\\', '-', '.' or '/'), followed by punctuation,
// white space or the end. nDateOrder: 0 month-day-year, 1 day-month-year,
// 2 year-month-day. On true *pEnd is the index after the date and the date
// is checked (years 1900..2098 after two-digit years are widened); the
// caller compares with today. On false *pEnd is where the scan resumes.
bool ParseDateAt(LPCWSTR pszText, int nLength, int nStart, int nDateOrder, int* pEnd, int* pYear, int* pMonth,
                 int* pDay);
