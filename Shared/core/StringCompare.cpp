/*
 * Compares texts by the user's locale, with a number-aware variant on top. The plain and search
 * comparisons differ only in their flags, and both go through CompareLocale, which handles null
 * pointers and a refused system call. CompareNatural walks both texts in step, number by number,
 * and leaves the rest to the plain comparison as soon as their number positions differ.
 */
#include "Shared/core/StringCompare.h"

#include <cwchar>

namespace
{
const DWORD kPlainFlags = NORM_IGNORECASE | NORM_IGNOREWIDTH | SORT_STRINGSORT;
const DWORD kSearchFlags = kPlainFlags | NORM_IGNORENONSPACE;

LPCWSTR NonNull(LPCWSTR psz)
{
    return psz != nullptr ? psz : L"";
}

int Sign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// Case-insensitive ordinal order, used only when the system refuses the
// locale comparison, so that callers still get a consistent order.
int CompareOrdinalNoCase(LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB)
{
    int nCommon = nLengthA < nLengthB ? nLengthA : nLengthB;
    for (int i = 0; i < nCommon; ++i)
    {
        wint_t a = towlower(pchA[i]);
        wint_t b = towlower(pchB[i]);
        if (a != b)
        {
            return a < b ? -1 : 1;
        }
    }
    // When the common part is equal, the shorter text comes first.
    return Sign(nLengthA - nLengthB);
}

int CompareLocale(DWORD dwFlags, LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB)
{
    pchA = NonNull(pchA);
    pchB = NonNull(pchB);
    // CompareStringW would take a negative length as "up to the terminator"; here it counts as an
    // empty text.
    nLengthA = nLengthA < 0 ? 0 : nLengthA;
    nLengthB = nLengthB < 0 ? 0 : nLengthB;
    int nResult = CompareStringW(LOCALE_USER_DEFAULT, dwFlags, pchA, nLengthA, pchB, nLengthB);
    if (nResult == 0)
    {
        return CompareOrdinalNoCase(pchA, nLengthA, pchB, nLengthB);
    }
    // The system returns 1, 2 or 3 for less, equal or greater, and CSTR_EQUAL is 2, so this gives
    // -1, 0 or 1. Its 0 means failure and was handled above.
    return nResult - CSTR_EQUAL;
}

bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// A number inside a text: digits, ',' and '.', with one leading '-'.
struct NumberSpan
{
    int nStart = -1; // -1: the text has no number
    int nLength = 0;
    bool bEndsInDigit = false;
};

// Only the first digit or '-' may start the span; a span without a digit
// means the text has no number (there is no second look further on).
NumberSpan FindNumberSpan(LPCWSTR psz)
{
    NumberSpan span;
    int nStart = 0;
    while (psz[nStart] != 0 && !IsAsciiDigit(psz[nStart]) && psz[nStart] != L'-')
    {
        ++nStart;
    }
    if (psz[nStart] == 0)
    {
        return span;
    }
    int nEnd = nStart;
    bool bHasDigit = false;
    // A '-' is accepted only as the first character, so "1-9" yields the span "1". In "file-12.5b"
    // the span starts at 4, has length 5 and reads "-12.5". The terminator also ends the loop.
    for (;; ++nEnd)
    {
        wchar_t ch = psz[nEnd];
        if (IsAsciiDigit(ch))
        {
            bHasDigit = true;
        }
        else if (!(ch == L',' || ch == L'.' || (ch == L'-' && nEnd == nStart)))
        {
            break;
        }
    }
    if (bHasDigit)
    {
        span.nStart = nStart;
        span.nLength = nEnd - nStart;
        span.bEndsInDigit = IsAsciiDigit(psz[nEnd - 1]);
    }
    return span;
}

double ParseSpan(LPCWSTR pch, int nLength)
{
    // The copy ends the text at the span, so wcstod cannot read on into letters that follow, such
    // as the exponent in "1e5".
    CString strNumber(pch, nLength);
    return wcstod(strNumber, nullptr);
}
} // namespace

int CompareNoCase(LPCWSTR pszA, LPCWSTR pszB)
{
    pszA = NonNull(pszA);
    pszB = NonNull(pszB);
    return CompareLocale(kPlainFlags, pszA, static_cast<int>(wcslen(pszA)), pszB, static_cast<int>(wcslen(pszB)));
}

int CompareNoCase(LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB)
{
    return CompareLocale(kPlainFlags, pchA, nLengthA, pchB, nLengthB);
}

int CompareForSearch(LPCWSTR pchA, int nLengthA, LPCWSTR pchB, int nLengthB)
{
    return CompareLocale(kSearchFlags, pchA, nLengthA, pchB, nLengthB);
}

int CompareNatural(LPCWSTR pszA, LPCWSTR pszB)
{
    pszA = NonNull(pszA);
    pszB = NonNull(pszB);
    for (;;)
    {
        NumberSpan a = FindNumberSpan(pszA);
        if (a.nStart < 0)
        {
            return CompareNoCase(pszA, pszB);
        }
        NumberSpan b = FindNumberSpan(pszB);
        // This also covers a second text without a number, whose start is -1.
        if (b.nStart != a.nStart)
        {
            return CompareNoCase(pszA, pszB);
        }
        // For file9 and file10 the prefixes "file" are equal, so the values 9 and 10 decide.
        int nPrefix = CompareNoCase(pszA, a.nStart, pszB, b.nStart);
        if (nPrefix != 0)
        {
            return nPrefix;
        }
        double dA = ParseSpan(pszA + a.nStart, a.nLength);
        double dB = ParseSpan(pszB + b.nStart, b.nLength);
        if (dA != dB)
        {
            return dA < dB ? -1 : 1;
        }
        // Each span holds at least one digit, so every round moves forward and the loop ends.
        pszA += a.nStart + a.nLength;
        pszB += b.nStart + b.nLength;
        // 1-9 against 1-10: the hyphen separates numbers, it is no sign.
        if (*pszA == L'-' && *pszB == L'-' && a.bEndsInDigit && b.bEndsInDigit)
        {
            // Left in place, the hyphens would start the next spans, and -10 would sort before -9.
            ++pszA;
            ++pszB;
        }
    }
}

int CompareStrings(LPCWSTR pszA, LPCWSTR pszB, bool bNatural)
{
    return bNatural ? CompareNatural(pszA, pszB) : CompareNoCase(pszA, pszB);
}

int GetCommonPrefixLength(LPCWSTR pszA, LPCWSTR pszB)
{
    pszA = NonNull(pszA);
    pszB = NonNull(pszB);
    int n = 0;
    // Testing both terminators first keeps n inside the shorter text.
    while (pszA[n] != 0 && pszB[n] != 0 && CompareNoCase(pszA + n, 1, pszB + n, 1) == 0)
    {
        ++n;
    }
    return n;
}
