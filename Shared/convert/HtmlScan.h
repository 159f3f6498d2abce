#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// String functions over an HTML page (UTF-16), without state. Positions are
// 0-based character indexes; ranges are inclusive; -1 means not found.

// Position of the "<" of the first tag at or after nStart + 1 whose name
// begins with pszName (case-insensitive; opening and closing tags alike),
// the name starting no later than nEnd (negative: the end of the page).
// pnTagLength receives the length from "<" through ">". -1 when none, or
// when the tag found has no ">".
int FindHtmlTag(const CString& strHtml, LPCWSTR pszName, int nStart, int nEnd, int* pnTagLength = nullptr);

// The first ">" at or after nStart outside single- and double-quoted text.
int FindHtmlTagEnd(const CString& strHtml, int nStart);

// The tag name after the "<" at nPos, looked for below nEnd: its position
// (the name runs over letters and "-"; "!" is a name of one character) and
// its length; pbClosing tells a "/" before it. -1 when there is no name.
int ParseHtmlTagName(const CString& strHtml, int nPos, int nEnd, int* pnNameLength, bool* pbClosing = nullptr);

// The value of the attribute of the tag from nTagStart ("<") to nTagEnd
// (">"), with the common attribute references decoded; empty when absent.
CString GetHtmlAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName);
// The decimal value of the attribute; nDefault when absent, empty or a
// percentage.
int GetHtmlIntAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName, int nDefault);
// The attribute as a colour; DefaultColor when absent or not a colour.
COLORREF GetHtmlColorAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName);

// The address after "SourceURL:" of a clipboard header, up to the line end.
CString GetHtmlSourceUrl(const CString& strHtml);

// The code page that the page's XML declaration or content-type meta tag
// names; 0 when none is declared.
UINT DetectHtmlCodePage(const CString& strHtml);
// The code page of a charset name (the first name of the table that the
// text contains, "_" read as "-"); 0 for none.
UINT GetCodePageOfCharsetText(const CString& strText);

// "#rrggbb " (lower-case hex, one trailing blank).
CString FormatHtmlColor(COLORREF color);

// First exact match of the pattern starting in nFirst .. min(nLast,
// length - pattern length); a negative nLast means the last byte.
int FindSubstringA(const CStringA& strText, LPCSTR pszPattern, int nFirst, int nLast);
// Position of the last occurrence; -1 when none or the pattern is null.
int FindLastSubstring(const CString& strText, LPCWSTR pszPattern);

// Case-insensitive search for an ASCII pattern: first match starting in
// nStart .. nLastStart (negative: the end); only A-Z and a-z fold.
int FindAsciiNoCase(const CString& strText, LPCWSTR pszPattern, int nStart, int nLastStart = -1);
// Whether the text contains the ASCII pattern without regard to case.
bool ContainsNoCase(const CString& strText, LPCWSTR pszPattern);
