#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// One named character reference of HTML 4.01 (and "apos"): one UTF-16 unit.
struct HtmlEntity
{
    const wchar_t* name;
    wchar_t ch;
};

// Generated table, sorted by ordinal comparison of the names.
extern const HtmlEntity g_htmlEntities[];
extern const int g_htmlEntityCount;

// The character of the entity name (case-sensitive), 0 when there is none.
wchar_t LookupHtmlEntity(LPCWSTR pchName, int nLength);

// Longest text between "&" and ";" that is taken for a character reference;
// a ";" further away does not end the reference.
const int kMaxCharRefLength = 32;

// Decodes the character reference whose "&" is at nPos. strOut receives the
// characters (none for a dropped control character, two units for a
// character beyond U+FFFF); the result is the position after the reference,
// or nPos + 1 with strOut "&" when there is no reference there.
int DecodeHtmlCharRef(const CString& strHtml, int nPos, CString& strOut);

// Replaces the fixed set of references that attribute values commonly carry
// (quotes, apostrophes, typographic signs, "&lt;" and "&gt;"); every other
// reference, "&amp;" among them, stays as it is.
void DecodeAttributeEntities(CString& strValue);
