/*
 * Small helpers that split, join and trim text and convert between text and numbers; they share no
 * state. FormatDouble is the most involved: it prints with 12 significant digits, then lets the
 * local helpers tidy the decimals before it pads with zeros. Its steps depend on their order,
 * since removing digits can leave a bare decimal point at the end.
 */
#include "Shared/core/StringUtils.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>

namespace
{
bool IsBlankOrTab(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

bool IsLineBreak(wchar_t ch)
{
    return ch == L'\r' || ch == L'\n';
}

int CountTrailing(const CString& str, wchar_t ch)
{
    int n = 0;
    for (int i = str.GetLength() - 1; i >= 0 && str[i] == ch; --i)
    {
        ++n;
    }
    return n;
}

// Adds one to the integer in front of the (already removed) decimal point,
// carrying through nines: "1" -> "2", "-99" -> "-100".
void IncrementInteger(CString& str)
{
    int i = str.GetLength() - 1;
    // The loop stops at the first character that is not a nine, or at -1. "19" becomes "10" and
    // then "20"; "-99" becomes "-00", and the 1 goes in after the minus sign.
    for (; i >= 0 && str[i] == L'9'; --i)
    {
        str.SetAt(i, L'0');
    }
    if (i >= 0 && str[i] >= L'0' && str[i] <= L'8')
    {
        str.SetAt(i, static_cast<wchar_t>(str[i] + 1));
    }
    else
    {
        str.Insert(i + 1, L'1');
    }
}

// Five or more trailing nines round up the digit before them.
void RoundUpTrailingNines(CString& str)
{
    int nNines = CountTrailing(str, L'9');
    if (nNines < 5)
    {
        return;
    }
    // "0.129999999999" is cut to "0.12" and becomes "0.13". "1.99999999999" is cut to "1.", so the
    // point goes too and the carry moves into the integer, giving "2".
    str.Truncate(str.GetLength() - nNines);
    int nLast = str.GetLength() - 1;
    if (nLast < 0)
    {
        return;
    }
    wchar_t ch = str[nLast];
    if (ch >= L'0' && ch <= L'8')
    {
        str.SetAt(nLast, static_cast<wchar_t>(ch + 1));
    }
    else if (ch == L'.')
    {
        str.Truncate(nLast);
        IncrementInteger(str);
    }
}

// A final '1' after four or more zeros is float noise: 0.30000001 -> 0.3.
void DropTrailingNoise(CString& str)
{
    int nLength = str.GetLength();
    if (nLength == 0 || str[nLength - 1] != L'1')
    {
        return;
    }
    int nZeros = 0;
    for (int i = nLength - 2; i >= 0 && str[i] == L'0'; --i)
    {
        ++nZeros;
    }
    if (nZeros >= 4)
    {
        // Cuts the zeros together with the final 1; "1.00000000001" becomes "1.", whose point
        // FormatDouble removes.
        str.Truncate(nLength - 1 - nZeros);
    }
}
} // namespace

// Appends to parts without clearing it. Splitting "a,,b," at "," gives "a", "" and "b": a
// delimiter at the very end adds no empty part. With kSplitDropEmpty the middle one is left out as
// well.
void SplitString(const CString& strText, LPCWSTR pszDelimiter, CStringArray& parts, int nFlags)
{
    int nDelimiter = pszDelimiter != nullptr ? static_cast<int>(wcslen(pszDelimiter)) : 0;
    int nLength = strText.GetLength();
    int nPos = 0;
    for (;;)
    {
        // Done before each search, so blanks are removed at the front of every part but stay at
        // its end.
        if ((nFlags & kSplitSkipLeadingBlanks) != 0)
        {
            while (nPos < nLength && IsBlankOrTab(strText[nPos]))
            {
                ++nPos;
            }
        }
        // A null or empty delimiter finds nothing, so the remaining text becomes one part.
        // Searching for an empty one could not move nPos forward.
        int nHit = nDelimiter > 0 ? strText.Find(pszDelimiter, nPos) : -1;
        if (nHit < 0)
        {
            break;
        }
        if (nHit > nPos || (nFlags & kSplitDropEmpty) == 0)
        {
            parts.Add(strText.Mid(nPos, nHit - nPos));
        }
        nPos = nHit + nDelimiter;
    }
    if (nPos < nLength)
    {
        parts.Add(strText.Mid(nPos));
    }
}

void JoinStrings(const CStringArray& parts, CString& strOut, LPCWSTR pszSeparator)
{
    for (INT_PTR i = 0; i < parts.GetSize(); ++i)
    {
        // The test is on the index, not on strOut: text already in strOut is kept and gets no
        // separator after it, while empty parts still get theirs.
        if (i > 0 && pszSeparator != nullptr)
        {
            strOut += pszSeparator;
        }
        strOut += parts[i];
    }
}

CString GetFirstLine(const CString& strText, bool bEllipsis)
{
    int nLength = strText.GetLength();
    if (nLength == 0)
    {
        return CString();
    }
    CString strLine;
    int nPos = 0;
    for (;;)
    {
        int nBreak = strText.Find(L"\r\n", nPos);
        if (nBreak < 0)
        {
            // No break follows, so the rest is the last line and is returned as it stands, without
            // an ellipsis.
            return strText.Mid(nPos);
        }
        strLine = strText.Mid(nPos, nBreak - nPos);
        if (!strLine.IsEmpty())
        {
            break;
        }
        // An empty line leads here. The whole run of breaks is skipped, so "\r\nabc\r\ndef" gives
        // "abc", with "..." added when bEllipsis is set.
        nPos = nBreak;
        while (nPos < nLength && IsLineBreak(strText[nPos]))
        {
            ++nPos;
        }
        if (nPos >= nLength)
        {
            break;
        }
    }
    if (bEllipsis)
    {
        strLine += L"...";
    }
    strLine.Replace(L'\t', L' ');
    return strLine;
}

CString GetTrimmedString(const CString& strText)
{
    CString str(strText);
    str.Trim();
    return str;
}

CString GetLowerCase(const CString& strText)
{
    CString str(strText);
    for (int i = 0, n = str.GetLength(); i < n; ++i)
    {
        str.SetAt(i, static_cast<wchar_t>(towlower(str[i])));
    }
    return str;
}

void AssignChars(CString& strOut, LPCWSTR pch, int nCount)
{
    // A null pointer or a count of 0 or less gives an empty string; otherwise pch must have nCount
    // readable characters and needs no terminator.
    if (pch == nullptr || nCount <= 0)
    {
        strOut.Empty();
        return;
    }
    strOut.SetString(pch, nCount);
}

bool IsAllDigits(LPCWSTR pszText)
{
    // Null and empty texts count as all digits, so callers that need a number must test for
    // emptiness themselves. A sign or a decimal point gives false.
    for (LPCWSTR p = pszText; p != nullptr && *p != 0; ++p)
    {
        if (!iswdigit(*p))
        {
            return false;
        }
    }
    return true;
}

double ParseDouble(LPCWSTR pszText)
{
    // Reads the number at the start and ignores what follows. Text without a number also gives 0,
    // so the result cannot tell it from a real zero.
    return pszText != nullptr ? wcstod(pszText, nullptr) : 0.0;
}

void FormatStringA(CStringA& strOut, LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    strOut.FormatV(pszFormat, args);
    va_end(args);
}

CString FormatDouble(double dValue, int nMinWidth)
{
    // Tiny remainders of a calculation print as 0 rather than in exponent form, and negative zero
    // loses its sign.
    if (dValue > -1e-14 && dValue < 1e-14)
    {
        dValue = 0.0;
    }
    CString str;
    str.Format(L"%.12g", dValue);
    // Without a point the trailing digits belong to the integer: 1999999 must not be rounded.
    if (str.Find(L'.') >= 0)
    {
        RoundUpTrailingNines(str);
        DropTrailingNoise(str);
        if (!str.IsEmpty() && str[str.GetLength() - 1] == L'.')
        {
            str.Truncate(str.GetLength() - 1);
        }
    }
    // Zeros go after a minus sign so that the text stays a number.
    int nDigitsAt = (!str.IsEmpty() && str[0] == L'-') ? 1 : 0;
    // The width counts the sign and the point too: -5 with width 3 becomes "-05". Longer text is
    // not cut.
    while (str.GetLength() < nMinWidth)
    {
        str.Insert(nDigitsAt, L'0');
    }
    return str;
}

int HexDigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
    {
        return ch - L'0';
    }
    if (ch >= L'a' && ch <= L'f')
    {
        return ch - L'a' + 10;
    }
    if (ch >= L'A' && ch <= L'F')
    {
        return ch - L'A' + 10;
    }
    // Outside the range 0 to 15, so it cannot be mistaken for a digit's value.
    return -1;
}
