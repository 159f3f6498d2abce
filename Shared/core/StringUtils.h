#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

// Flags of SplitString.
const int kSplitSkipLeadingBlanks = 1; // blanks and tabs at the start of each part are dropped
const int kSplitDropEmpty = 2;         // empty parts are not added

// Appends the parts of strText between occurrences of pszDelimiter to parts.
// A trailing empty part is never added. An empty delimiter does not split:
// the whole text is one part.
void SplitString(const CString& strText, LPCWSTR pszDelimiter, CStringArray& parts, int nFlags = 0);

// Appends the elements to strOut (not cleared first), pszSeparator (may be
// null) between two elements.
void JoinStrings(const CStringArray& parts, CString& strOut, LPCWSTR pszSeparator);

// First non-empty CR LF line, with "..." appended when bEllipsis and tabs
// turned into blanks; a text without CR LF (from the first non-empty line on)
// is returned as it is.
CString GetFirstLine(const CString& strText, bool bEllipsis = false);

CString GetTrimmedString(const CString& strText);
// Lower-cased by the C runtime's current locale.
CString GetLowerCase(const CString& strText);
// strOut becomes exactly nCount characters from pch (empty for nCount <= 0).
void AssignChars(CString& strOut, LPCWSTR pch, int nCount);
// 0..15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(wchar_t ch);
// True when every character is a decimal digit; true for the empty text.
bool IsAllDigits(LPCWSTR pszText);
// C runtime conversion in the current locale; 0 when there is no number.
double ParseDouble(LPCWSTR pszText);
// printf-style formatting into a narrow string (Microsoft semantics: %s is
// narrow here, %S wide).
void FormatStringA(CStringA& strOut, LPCSTR pszFormat, ...);

// Display form of a computed number: "%.12g" with float noise removed
// (0.30000001 and 0.2999999 give 0.3), zero-padded to nMinWidth characters.
CString FormatDouble(double dValue, int nMinWidth = 0);
