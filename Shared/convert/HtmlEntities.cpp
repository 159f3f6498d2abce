/*
 * Decodes HTML character references in two independent ways. For running text, DecodeHtmlCharRef
 * handles one reference at a time: numeric ones go through ParseNumericRef and AppendCodePoint,
 * names through a binary search of the generated table, which therefore has to stay in the order
 * CompareName uses. For attribute values, DecodeAttributeEntities instead replaces a fixed list of
 * complete spellings throughout the string.
 */
#include "HtmlEntities.h"

#include "Shared/core/StringUtils.h"

#include <cwchar>

namespace
{
const wchar_t kReplacementChar = 0xFFFD;

// Windows-1252 characters of the numeric references 0x80..0x9F, as browsers
// read them; 0 for the five positions that code page leaves undefined.
const wchar_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Compares a null-terminated entry with a name that has only a length. A shorter entry sorts
// first, so "lt" against "lte" gives -1, and equality needs the entry to end exactly at nLength.
int CompareName(LPCWSTR pszEntry, LPCWSTR pchName, int nLength)
{
    for (int i = 0; i < nLength; ++i)
    {
        if (pszEntry[i] == 0)
        {
            return -1;
        }
        if (pszEntry[i] != pchName[i])
        {
            return pszEntry[i] < pchName[i] ? -1 : 1;
        }
    }
    return pszEntry[nLength] == 0 ? 0 : 1;
}

// The code point of "#" digits ";" text (decimal, or hexadecimal after an
// "x"); leading blanks and a sign are accepted for the decimal form. Values
// beyond U+10FFFF saturate so that they read as invalid.
long ParseNumericRef(LPCWSTR pch, int nLength)
{
    int i = 0;
    long nValue = 0;
    if (i < nLength && (pch[i] == L'x' || pch[i] == L'X'))
    {
        for (++i; i < nLength && HexDigitValue(pch[i]) >= 0; ++i)
        {
            // Once past 0x10FFFF the value stops growing, so long digit runs cannot overflow:
            // x1100000 stays at 0x110000 when its last digit is read.
            nValue = nValue > 0x10FFFF ? nValue : nValue * 16 + HexDigitValue(pch[i]);
        }
        return nValue;
    }
    while (i < nLength && (pch[i] == L' ' || pch[i] == L'\t'))
    {
        ++i;
    }
    bool bNegative = false;
    if (i < nLength && (pch[i] == L'-' || pch[i] == L'+'))
    {
        bNegative = pch[i] == L'-';
        ++i;
    }
    // Reading stops at the first non-digit and ignores the rest, so "65abc" gives 65. No digits at
    // all give 0, which AppendCodePoint drops.
    for (; i < nLength && pch[i] >= L'0' && pch[i] <= L'9'; ++i)
    {
        nValue = nValue > 0x10FFFF ? nValue : nValue * 10 + (pch[i] - L'0');
    }
    return bNegative ? -nValue : nValue;
}

// The characters of a code point: controls (tab excepted) are dropped,
// Windows-1252 positions mapped, invalid points replaced.
void AppendCodePoint(long nCode, CString& strOut)
{
    if (nCode == L'\t')
    {
        strOut.AppendChar(L'\t');
        return;
    }
    if (nCode >= 0x80 && nCode <= 0x9F)
    {
        if (kCp1252High[nCode - 0x80] != 0)
        {
            strOut.AppendChar(kCp1252High[nCode - 0x80]);
        }
        return;
    }
    // Also catches zero and the negative values a signed reference can give, as well as CR and LF.
    if (nCode < 0x20 || nCode == 0x7F)
    {
        return;
    }
    if (nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
    {
        strOut.AppendChar(kReplacementChar);
        return;
    }
    if (nCode > 0xFFFF)
    {
        // Splits the 20 bits left after the subtraction into a surrogate pair: 0x1F600 becomes
        // 0xF600, giving 0xD83D and 0xDE00.
        nCode -= 0x10000;
        strOut.AppendChar(static_cast<wchar_t>(0xD800 + (nCode >> 10)));
        strOut.AppendChar(static_cast<wchar_t>(0xDC00 + (nCode & 0x3FF)));
        return;
    }
    strOut.AppendChar(static_cast<wchar_t>(nCode));
}

// One replacement: the whole reference from "&" to ";" and the text put in its place.
struct AttributeEntity
{
    const wchar_t* pszForm;
    const wchar_t* pszChar;
};

// Replaced in this order; the fullwidth forms become the ASCII character.
const AttributeEntity kAttributeEntities[] = {
    {L"&apos;", L"'"},        {L"&#39;", L"'"},         {L"&#x27;", L"'"},        {L"&#65287;", L"'"},
    {L"&#xFF07;", L"'"},      {L"&quot;", L"\""},       {L"&#34;", L"\""},        {L"&#x22;", L"\""},
    {L"&#65282;", L"\""},     {L"&#xFF02;", L"\""},     {L"&#96;", L"`"},         {L"&#x60;", L"`"},
    {L"&cent;", L"\x00A2"},   {L"&#162;", L"\x00A2"},   {L"&pound;", L"\x00A3"},  {L"&#163;", L"\x00A3"},
    {L"&sect;", L"\x00A7"},   {L"&#167;", L"\x00A7"},   {L"&copy;", L"\x00A9"},   {L"&laquo;", L"\x00AB"},
    {L"&raquo;", L"\x00BB"},  {L"&reg;", L"\x00AE"},    {L"&deg;", L"\x00B0"},    {L"&plusmn;", L"\x00B1"},
    {L"&para;", L"\x00B6"},   {L"&middot;", L"\x00B7"}, {L"&frac12;", L"\x00BD"}, {L"&ndash;", L"\x2013"},
    {L"&mdash;", L"\x2014"},  {L"&lsquo;", L"\x2018"},  {L"&rsquo;", L"\x2019"},  {L"&sbquo;", L"\x201A"},
    {L"&ldquo;", L"\x201C"},  {L"&rdquo;", L"\x201D"},  {L"&bdquo;", L"\x201E"},  {L"&dagger;", L"\x2020"},
    {L"&Dagger;", L"\x2021"}, {L"&bull;", L"\x2022"},   {L"&hellip;", L"\x2026"}, {L"&prime;", L"\x2032"},
    {L"&Prime;", L"\x2033"},  {L"&euro;", L"\x20AC"},   {L"&trade;", L"\x2122"},  {L"&asymp;", L"\x2248"},
    {L"&ne;", L"\x2260"},     {L"&le;", L"\x2264"},     {L"&ge;", L"\x2265"},     {L"&lt;", L"<"},
    {L"&gt;", L">"}};
} // namespace

// A result of 0 means "not found", so a table entry cannot usefully carry the character 0. The
// name need not be null-terminated.
wchar_t LookupHtmlEntity(LPCWSTR pchName, int nLength)
{
    int nLo = 0;
    int nHi = g_htmlEntityCount - 1;
    while (nLo <= nHi)
    {
        const int nMid = (nLo + nHi) / 2;
        const int nCompare = CompareName(g_htmlEntities[nMid].name, pchName, nLength);
        if (nCompare == 0)
        {
            return g_htmlEntities[nMid].ch;
        }
        // The entry sorts before the name, so the search goes on in the upper half.
        if (nCompare < 0)
        {
            nLo = nMid + 1;
        }
        else
        {
            nHi = nMid - 1;
        }
    }
    return 0;
}

// In "a&amp;b" with nPos 1, the semicolon is at 5, the name has 3 characters and the result is 6.
// strOut must not be the same object as strHtml, because it is emptied before the text is read.
int DecodeHtmlCharRef(const CString& strHtml, int nPos, CString& strOut)
{
    strOut.Empty();
    const int nLength = strHtml.GetLength();
    LPCWSTR pch = strHtml.GetString();
    // Bounds the search for the semicolon: with nPos 10 in a long text, the last index tried is
    // 42.
    const int nLimit = nPos + 1 + kMaxCharRefLength < nLength ? nPos + 1 + kMaxCharRefLength : nLength;
    int nSemicolon = -1;
    for (int i = nPos + 1; i < nLimit; ++i)
    {
        if (pch[i] == L';')
        {
            nSemicolon = i;
            break;
        }
    }
    // "&;" has nothing between its ends and is left as plain text.
    if (nSemicolon > nPos + 1)
    {
        if (pch[nPos + 1] == L'#')
        {
            // A numeric form is consumed whatever its value, so strOut may stay empty while the
            // position still advances; callers have to go by the returned position.
            AppendCodePoint(ParseNumericRef(pch + nPos + 2, nSemicolon - nPos - 2), strOut);
            return nSemicolon + 1;
        }
        const wchar_t ch = LookupHtmlEntity(pch + nPos + 1, nSemicolon - nPos - 1);
        if (ch != 0)
        {
            strOut.AppendChar(ch);
            return nSemicolon + 1;
        }
    }
    // For an unknown name only the "&" is consumed, which leaves the name and its semicolon to be
    // read as ordinary text.
    strOut = L"&";
    return nPos + 1;
}

void DecodeAttributeEntities(CString& strValue)
{
    if (strValue.Find(L'&') < 0)
    {
        return;
    }
    // No replacement contains a character that occurs in the listed forms, so one pass cannot
    // create a new reference for a later one. "&amp;lt;" stays unchanged, since "&amp;" is not in
    // the list.
    for (const AttributeEntity& entity : kAttributeEntities)
    {
        strValue.Replace(entity.pszForm, entity.pszChar);
    }
}
