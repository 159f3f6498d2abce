/*
 * Finds tags, attributes, charset names and substrings by scanning the page's characters directly,
 * without building a tree. A tag search looks for the name with FindAsciiNoCase, walks back to its
 * "<" and lets FindHtmlTagEnd find the ">". The start and length it yields bound the attribute
 * readers, so a caller finds the tag first and passes start + length - 1 as its end.
 * DetectHtmlCodePage chains these steps: tag, attribute, charset table. Nothing is kept between
 * calls.
 */
#include "HtmlScan.h"

#include "CssValues.h"
#include "HtmlEntities.h"

#include <cwctype>
#include <cstdlib>
#include <cstring>

namespace
{
// Folding only A-Z is independent of the locale and keeps one character for one, so positions stay
// valid in the page. Other letters must match exactly.
wchar_t FoldAscii(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch;
}

bool IsSpace(wchar_t ch)
{
    return iswspace(ch) != 0;
}

bool IsNameLetter(wchar_t ch)
{
    // The limit is tested first, so a letter beyond Latin-1 ends a name whatever iswalpha says of
    // it.
    return ch <= 0xFF && iswalpha(ch);
}

// Whether the tag name found at nMatch stands right after a "<" (only blanks
// and "/" between them); nOpen receives the "<".
bool IsTagNameAt(LPCWSTR pch, int nMatch, int* pnOpen)
{
    // In "</ table" the walk back from the "t" passes the blank and the "/" and reaches "<". In
    // "<a table" it meets the "a" first, so "table" is no tag name there.
    for (int i = nMatch - 1; i >= 0; --i)
    {
        if (pch[i] == L'<')
        {
            *pnOpen = i;
            return true;
        }
        if (!IsSpace(pch[i]) && pch[i] != L'/')
        {
            return false;
        }
    }
    return false;
}

int FindAttributeName(LPCWSTR pch, int nTagStart, int nTagEnd, LPCWSTR pszName, int nNameLength)
{
    // The upper bound leaves room for the name and one more character before the ">", so reading
    // pch[i + nNameLength] stays inside the tag.
    for (int i = nTagStart + 1; i <= nTagEnd - nNameLength - 1; ++i)
    {
        // With a blank required before the name and "=" or a blank after it, "width" is not found
        // inside "data-width" or "widths".
        if (!IsSpace(pch[i - 1]))
        {
            continue;
        }
        const wchar_t chAfter = pch[i + nNameLength];
        if (chAfter != L'=' && !IsSpace(chAfter))
        {
            continue;
        }
        bool bMatch = true;
        for (int j = 0; j < nNameLength && bMatch; ++j)
        {
            bMatch = FoldAscii(pch[i + j]) == FoldAscii(pszName[j]);
        }
        if (bMatch)
        {
            return i;
        }
    }
    return -1;
}

void StripEnclosing(CString& strValue, wchar_t chQuote)
{
    const int n = strValue.GetLength();
    // A value that consists of two quotes alone is left as it is.
    if (n > 2 && strValue[0] == chQuote && strValue[n - 1] == chQuote)
    {
        strValue = strValue.Mid(1, n - 2);
    }
}

// A name may occur anywhere in the declared text, so a longer name must stand above one it
// contains. With "8859-1" above "8859-15", the text "iso-8859-15" would give 28591 instead of
// 28605.
struct CharsetName
{
    const wchar_t* pszName;
    UINT nCodePage;
};

// First row whose name the declared text contains wins.
const CharsetName kCharsets[] = {
    {L"UTF-8", 65001},      {L"UTF8", 65001},          {L"UTF-7", 65000},      {L"UTF7", 65000},
    {L"8859-15", 28605},    {L"8859-1", 28591},        {L"8859-2", 28592},     {L"8859-3", 28593},
    {L"8859-4", 28594},     {L"8859-5", 28595},        {L"8859-6", 28596},     {L"8859-7", 28597},
    {L"8859-8", 38598},     {L"8859-9", 28599},        {L"874", 874},          {L"1250", 1250},
    {L"1251", 1251},        {L"1252", 1252},           {L"1253", 1253},        {L"1254", 1254},
    {L"1255", 1255},        {L"1256", 1256},           {L"1257", 1257},        {L"1258", 1258},
    {L"shift-jis", 932},    {L"euc-jp", 51932},        {L"iso-2022-jp", 50220}, {L"csISO2022JP", 50221},
    {L"hz-gb-2312", 52936}, {L"gb2312", 936},          {L"big5", 950},         {L"5601-1987", 949},
    {L"tis-620", 874},      {L"KOI-8U", 21866},        {L"KOI8-U", 21866},     {L"KOI8U", 21866},
    {L"KOI-8R", 20866},     {L"KOI8-R", 20866},        {L"KOI8R", 20866}};
} // namespace

int FindAsciiNoCase(const CString& strText, LPCWSTR pszPattern, int nStart, int nLastStart)
{
    const int nLength = strText.GetLength();
    const int nPattern = static_cast<int>(wcslen(pszPattern));
    if (nPattern == 0 || nStart < 0 || nStart >= nLength)
    {
        return -1;
    }
    // The last start at which the whole pattern still fits, which keeps pch[i + j] within the
    // text. It is negative for a pattern longer than the text, and then the loop does not run.
    int nEnd = nLength - nPattern;
    if (nLastStart >= 0 && nLastStart < nEnd)
    {
        nEnd = nLastStart;
    }
    LPCWSTR pch = strText.GetString();
    const wchar_t chFirst = FoldAscii(pszPattern[0]);
    for (int i = nStart; i <= nEnd; ++i)
    {
        if (FoldAscii(pch[i]) != chFirst)
        {
            continue;
        }
        int j = 1;
        while (j < nPattern && FoldAscii(pch[i + j]) == FoldAscii(pszPattern[j]))
        {
            ++j;
        }
        if (j == nPattern)
        {
            return i;
        }
    }
    return -1;
}

bool ContainsNoCase(const CString& strText, LPCWSTR pszPattern)
{
    return FindAsciiNoCase(strText, pszPattern, 0) >= 0;
}

int FindHtmlTag(const CString& strHtml, LPCWSTR pszName, int nStart, int nEnd, int* pnTagLength)
{
    const int nNameLength = static_cast<int>(wcslen(pszName));
    LPCWSTR pch = strHtml.GetString();
    // Starting one past nStart lets a caller pass -1 for the first search and the position of the
    // previous ">" for the next.
    int nFrom = nStart + 1;
    while (nFrom < strHtml.GetLength())
    {
        const int nMatch = FindAsciiNoCase(strHtml, pszName, nFrom, nEnd);
        if (nMatch < 0)
        {
            return -1;
        }
        int nOpen = -1;
        if (IsTagNameAt(pch, nMatch, &nOpen))
        {
            const int nClose = FindHtmlTagEnd(strHtml, nMatch + nNameLength);
            if (nClose < 0)
            {
                return -1;
            }
            if (pnTagLength != nullptr)
            {
                *pnTagLength = nClose - nOpen + 1;
            }
            return nOpen;
        }
        // The word stood in running text or elsewhere in a tag, so the search resumes behind it.
        nFrom = nMatch + nNameLength;
    }
    return -1;
}

// The quote state begins as closed, so nStart must lie outside quoted text; FindHtmlTag passes the
// end of the tag name. In title="a>b" the inner ">" is skipped, while a quote left open hides
// every ">" up to the next quote of its kind.
int FindHtmlTagEnd(const CString& strHtml, int nStart)
{
    const int nLength = strHtml.GetLength();
    LPCWSTR pch = strHtml.GetString();
    bool bInDouble = false;
    bool bInSingle = false;
    for (int i = nStart < 0 ? 0 : nStart; i < nLength; ++i)
    {
        const wchar_t ch = pch[i];
        if (ch == L'"' && !bInSingle)
        {
            bInDouble = !bInDouble;
        }
        else if (ch == L'\'' && !bInDouble)
        {
            bInSingle = !bInSingle;
        }
        else if (ch == L'>' && !bInDouble && !bInSingle)
        {
            return i;
        }
    }
    return -1;
}

int ParseHtmlTagName(const CString& strHtml, int nPos, int nEnd, int* pnNameLength, bool* pbClosing)
{
    LPCWSTR pch = strHtml.GetString();
    if (nEnd > strHtml.GetLength())
    {
        nEnd = strHtml.GetLength();
    }
    if (pbClosing != nullptr)
    {
        *pbClosing = false;
    }
    // The first letter ends the loop, so only a "/" in front of the name sets pbClosing: "/b" is
    // closing, "br/" is not.
    for (int i = nPos + 1; i < nEnd; ++i)
    {
        const wchar_t ch = pch[i];
        if (ch == L'/')
        {
            if (pbClosing != nullptr)
            {
                *pbClosing = true;
            }
        }
        else if (ch == L'!')
        {
            *pnNameLength = 1;
            return i;
        }
        else if (IsNameLetter(ch))
        {
            int j = i + 1;
            // A digit ends the name: "h1" gives "h" with length 1.
            while (j < nEnd && (IsNameLetter(pch[j]) || pch[j] == L'-'))
            {
                ++j;
            }
            *pnNameLength = j - i;
            return i;
        }
    }
    return -1;
}

CString GetHtmlAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName)
{
    LPCWSTR pch = strHtml.GetString();
    const int nNameLength = static_cast<int>(wcslen(pszName));
    if (nTagStart < 0 || nTagEnd >= strHtml.GetLength() || nNameLength == 0)
    {
        return CString();
    }
    const int nName = FindAttributeName(pch, nTagStart, nTagEnd, pszName, nNameLength);
    if (nName < 0)
    {
        return CString();
    }
    int i = nName + nNameLength;
    while (i < nTagEnd && (IsSpace(pch[i]) || pch[i] == L'='))
    {
        ++i;
    }
    wchar_t chQuote = 0;
    if (i < nTagEnd && (pch[i] == L'"' || pch[i] == L'\''))
    {
        chQuote = pch[i++];
    }
    const int nValueStart = i;
    int nValueEnd = nTagEnd;
    // The loop leaves out the last character before the ">", and the check below removes a closing
    // quote there. In <a b="c"> the value starts at 6 and the ">" is at 8: only position 6 is
    // tested, nValueEnd stays 8, and the quote at 7 then lowers it to 7.
    for (int j = nValueStart; j < nTagEnd - 1; ++j)
    {
        if (chQuote != 0 ? pch[j] == chQuote : IsSpace(pch[j]))
        {
            nValueEnd = j;
            break;
        }
    }
    if (nValueEnd == nTagEnd && chQuote != 0 && nValueEnd - 1 >= nValueStart && pch[nValueEnd - 1] == chQuote)
    {
        --nValueEnd;
    }
    if (nValueEnd <= nValueStart)
    {
        return CString();
    }
    CString strValue(pch + nValueStart, nValueEnd - nValueStart);
    // Decoding comes first, so quotes written as references can be stripped too. Single quotes go
    // before double ones, which reduces '"Arial"' to Arial.
    DecodeAttributeEntities(strValue);
    StripEnclosing(strValue, L'\'');
    StripEnclosing(strValue, L'"');
    return strValue;
}

int GetHtmlIntAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName, int nDefault)
{
    const CString strValue = GetHtmlAttribute(strHtml, nTagStart, nTagEnd, pszName);
    if (strValue.IsEmpty() || strValue.Find(L'%') >= 0)
    {
        return nDefault;
    }
    // wcstol stops at the first character that is no digit, so "12px" gives 12. Text that does not
    // begin with a number gives 0, not nDefault.
    return static_cast<int>(wcstol(strValue.GetString(), nullptr, 10));
}

COLORREF GetHtmlColorAttribute(const CString& strHtml, int nTagStart, int nTagEnd, LPCWSTR pszName)
{
    return ParseCssColor(GetHtmlAttribute(strHtml, nTagStart, nTagEnd, pszName));
}

CString GetHtmlSourceUrl(const CString& strHtml)
{
    const int nKey = FindAsciiNoCase(strHtml, L"SourceURL:", 0);
    if (nKey < 0)
    {
        return CString();
    }
    // 10 is the length of "SourceURL:". An address that no line end follows is not accepted and
    // gives an empty string.
    const int nStart = nKey + 10;
    const int nLength = strHtml.GetLength();
    for (int i = nStart; i < nLength; ++i)
    {
        if (strHtml[i] == L'\r' || strHtml[i] == L'\n')
        {
            return strHtml.Mid(nStart, i - nStart);
        }
    }
    return CString();
}

UINT GetCodePageOfCharsetText(const CString& strText)
{
    CString strName(strText);
    // The table spells its names with "-" only, so "shift_jis" has to become "shift-jis" to reach
    // 932.
    strName.Replace(L'_', L'-');
    for (const CharsetName& charset : kCharsets)
    {
        if (ContainsNoCase(strName, charset.pszName))
        {
            return charset.nCodePage;
        }
    }
    return 0;
}

UINT DetectHtmlCodePage(const CString& strHtml)
{
    int nTagLength = 0;
    // Each round continues from the ">" of the tag just read. A declaration with an unknown
    // charset does not end the detection, so later declarations and then the meta tags are still
    // tried.
    for (int nTag = FindHtmlTag(strHtml, L"?xml", -1, -1, &nTagLength); nTag >= 0;
         nTag = FindHtmlTag(strHtml, L"?xml", nTag + nTagLength - 1, -1, &nTagLength))
    {
        const UINT nCodePage =
            GetCodePageOfCharsetText(GetHtmlAttribute(strHtml, nTag, nTag + nTagLength - 1, L"encoding"));
        if (nCodePage != 0)
        {
            return nCodePage;
        }
    }
    for (int nTag = FindHtmlTag(strHtml, L"meta", -1, -1, &nTagLength); nTag >= 0;
         nTag = FindHtmlTag(strHtml, L"meta", nTag + nTagLength - 1, -1, &nTagLength))
    {
        const int nTagEnd = nTag + nTagLength - 1;
        if (GetHtmlAttribute(strHtml, nTag, nTagEnd, L"http-equiv").CompareNoCase(L"content-type") != 0)
        {
            continue;
        }
        // The attribute may hold more than the charset: "text/html; charset=utf-8" still gives
        // 65001, because the table names are searched for within the text.
        const UINT nCodePage = GetCodePageOfCharsetText(GetHtmlAttribute(strHtml, nTag, nTagEnd, L"content"));
        if (nCodePage != 0)
        {
            return nCodePage;
        }
    }
    return 0;
}

CString FormatHtmlColor(COLORREF color)
{
    CString str;
    // A COLORREF keeps red in its lowest byte, so the parts are taken out singly: 0x0080FF becomes
    // "#ff8000 ".
    str.Format(L"#%02x%02x%02x ", GetRValue(color), GetGValue(color), GetBValue(color));
    return str;
}

int FindSubstringA(const CStringA& strText, LPCSTR pszPattern, int nFirst, int nLast)
{
    const int nLength = strText.GetLength();
    const int nPattern = pszPattern != nullptr ? static_cast<int>(strlen(pszPattern)) : 0;
    if (nLast < 0)
    {
        nLast = nLength - 1;
    }
    if (nPattern == 0 || nFirst < 0 || nFirst >= nLength || nLast < nFirst)
    {
        return -1;
    }
    // No start beyond length - pattern length is tried, so memcmp never reads past the text.
    // Comparing by length also lets the search run on across zero bytes.
    const int nEnd = nLast < nLength - nPattern ? nLast : nLength - nPattern;
    LPCSTR pch = strText.GetString();
    for (int i = nFirst; i <= nEnd; ++i)
    {
        if (memcmp(pch + i, pszPattern, static_cast<size_t>(nPattern)) == 0)
        {
            return i;
        }
    }
    return -1;
}

int FindLastSubstring(const CString& strText, LPCWSTR pszPattern)
{
    if (pszPattern == nullptr || *pszPattern == 0)
    {
        return -1;
    }
    int nLast = -1;
    // Stepping by one character finds overlapping matches too: "aa" in "aaa" gives 1.
    for (int n = strText.Find(pszPattern); n >= 0; n = strText.Find(pszPattern, n + 1))
    {
        nLast = n;
    }
    return nLast;
}
