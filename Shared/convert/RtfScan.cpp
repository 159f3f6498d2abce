/*
 * Answers questions about raw RTF by byte index: where a control word, a number or the end of a
 * group lies, and whether a group holds text. FindRtfGroupEnd and CRtfGroupMap send each backslash
 * through SkipEscape, so a brace inside an escape or binary data does not change the nesting.
 * CRtfGroupMap needs Build before its lookups, and IsReadable must get the same text again because
 * the map keeps positions, not characters. The free functions share no state. Functions that
 * compare text in place need a position within the text, as std::string::compare throws beyond its
 * end.
 */
#include "RtfScan.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace
{
// Destinations whose groups carry metadata, not text.
const char* const SkippedRtfDestinations[] = {
    "\\fonttbl", "\\colortbl", "\\author", "\\buptim", "\\comment", "\\creatim", "\\doccomm", "\\footer",
    "\\footerf", "\\footerl", "\\footerr", "\\footnote", "\\ftncn", "\\ftnsep", "\\ftnsepc", "\\header",
    "\\headerf", "\\headerl", "\\headerr", "\\info", "\\keywords", "\\operator", "\\printim", "\\private1",
    "\\revtim", "\\rxe", "\\stylesheet", "\\subject", "\\tc", "\\title", "\\txe", "\\themedata",
    "\\colorschememapping", "\\latentstyles", "\\datastore", "\\listtables", "\\revtbl", "\\filetbl", "\\*",
    "\\xe"};

// The cast matters because std::isalnum is undefined for negative values, which bytes above 0x7F
// have where char is signed.
bool IsAlnum(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsTokenChar(char ch)
{
    return IsAlnum(ch) || ch == '\'' || ch == '-' || ch == '~';
}

// The skipped destination that begins at nPos, if any.
bool IsSkippedDestinationAt(const std::string& text, int nPos)
{
    // Comparing the first letter rejects most keywords cheaply. At the end of the text it is zero,
    // which matches no keyword.
    const char chFirst = nPos + 1 < static_cast<int>(text.size()) ? text[nPos + 1] : '\0';
    for (const char* pszKeyword : SkippedRtfDestinations)
    {
        if (pszKeyword[1] != chFirst)
        {
            continue;
        }
        const int nLength = static_cast<int>(std::strlen(pszKeyword));
        if (text.compare(nPos, nLength, pszKeyword) != 0)
        {
            continue;
        }
        // A whole word only, so "\tc" does not stand for "\tcelld".
        const int nBehind = nPos + nLength;
        // "\*" counts whatever follows it. For the others only a letter makes the word longer, so
        // a digit or a blank behind the keyword still gives a match.
        if (pszKeyword[1] == '*' || nBehind >= static_cast<int>(text.size()) || !std::isalpha(static_cast<unsigned char>(text[nBehind])))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// On failure nValue and *pEnd keep their old contents, so callers must test the result or preset
// them.
bool ReadRtfNumber(const std::string& text, int nPos, int& nValue, int* pEnd)
{
    const int nLength = static_cast<int>(text.size());
    int i = nPos;
    bool bNegative = false;
    if (i < nLength && text[i] == '-')
    {
        bNegative = true;
        ++i;
    }
    if (i >= nLength || !IsDigit(text[i]))
    {
        return false;
    }
    long long nNumber = 0;
    while (i < nLength && IsDigit(text[i]))
    {
        // Digits stop adding up once INT_MAX is reached, which keeps the product within long long,
        // but they are still consumed so that *pEnd lies behind the whole number. "99999999999"
        // grows to 9999999999, stops there and is cut to 2147483647 below.
        if (nNumber < INT_MAX)
        {
            nNumber = nNumber * 10 + (text[i] - '0');
        }
        ++i;
    }
    if (nNumber > INT_MAX)
    {
        nNumber = INT_MAX;
    }
    nValue = static_cast<int>(bNegative ? -nNumber : nNumber);
    if (pEnd != nullptr)
    {
        *pEnd = i;
    }
    return true;
}

int RtfHexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
    {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f')
    {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F')
    {
        return ch - 'A' + 10;
    }
    return -1;
}

bool IsRtfPrefixAt(const std::string& text, int nPos, const char* pszKeyword)
{
    return text.compare(nPos, std::strlen(pszKeyword), pszKeyword) == 0;
}

// "\b" matches in "\b\i" and "\b text" but not in "\b0" or "\blue", because a digit counts as part
// of the word here.
bool IsRtfWordAt(const std::string& text, int nPos, const char* pszKeyword)
{
    const size_t nLength = std::strlen(pszKeyword);
    if (text.compare(nPos, nLength, pszKeyword) != 0)
    {
        return false;
    }
    const size_t nBehind = nPos + nLength;
    return nBehind >= text.size() || !IsAlnum(text[nBehind]);
}

// The result is at least 1, so a caller that advances by it makes progress. "\fs24 x" gives 6: the
// backslash, four characters and the blank.
int GetRtfTokenLength(const std::string& text, int nPos)
{
    const int nLength = static_cast<int>(text.size());
    const int nRest = nLength - nPos;
    if (nRest < 2)
    {
        return 1;
    }
    const char chNext = text[nPos + 1];
    if (chNext == '\'')
    {
        // A hex escape cut off by the end of the text yields just the bytes that are left.
        return nRest < 4 ? nRest : 4;
    }
    if (chNext == '\\' || chNext == '{' || chNext == '}' || chNext == '~')
    {
        return 2;
    }
    int i = nPos + 1;
    while (i < nLength && IsTokenChar(text[i]))
    {
        ++i;
    }
    if (i >= nLength)
    {
        return 1;
    }
    // The blank that ends a control word belongs to it and is not text; another delimiter stays
    // for the caller.
    return i - nPos + (text[i] == ' ' ? 1 : 0);
}

int FindRtfControlWord(const std::string& text, int nStart, const char* pszPattern, std::string* pWord, int* pNumber)
{
    std::string keyword(pszPattern);
    char chMarker = '\0';
    if (!keyword.empty() && (keyword.back() == '#' || keyword.back() == '$'))
    {
        chMarker = keyword.back();
        keyword.pop_back();
    }
    // A negative start is refused, so the -1 of one search can be passed on as the start of the
    // next, which then fails as well.
    if (nStart < 0 || keyword.empty())
    {
        return -1;
    }
    // The limit is fixed once from nStart and does not move with later candidates. For "\f#" from
    // 0 a match may begin at 1027 at the latest. The sum is 64-bit so that a large start cannot
    // overflow.
    const long long nLimit = static_cast<long long>(nStart) + std::strlen(pszPattern) + 1024;
    size_t nFrom = static_cast<size_t>(nStart);
    for (;;)
    {
        const size_t nFound = text.find(keyword, nFrom);
        if (nFound == std::string::npos || static_cast<long long>(nFound) > nLimit)
        {
            return -1;
        }
        const int nBehind = static_cast<int>(nFound + keyword.size());
        if (chMarker == '#')
        {
            int nValue = 0;
            // This is what tells "\f0" from "\fonttbl" when the pattern is "\f#": no digit follows
            // in the second, and the search goes on.
            if (ReadRtfNumber(text, nBehind, nValue))
            {
                if (pNumber != nullptr)
                {
                    *pNumber = nValue;
                }
                return static_cast<int>(nFound);
            }
        }
        else if (chMarker == '$')
        {
            size_t i = nBehind;
            while (i < text.size() && (IsAlnum(text[i]) || text[i] == ' '))
            {
                ++i;
            }
            // The run may hold several words with blanks between them; only the outer blanks are
            // cut. A run of nothing but blanks counts as no word.
            std::string word = text.substr(nBehind, i - nBehind);
            const size_t nFirst = word.find_first_not_of(' ');
            word = nFirst == std::string::npos ? std::string() : word.substr(nFirst, word.find_last_not_of(' ') - nFirst + 1);
            if (!word.empty())
            {
                if (pWord != nullptr)
                {
                    *pWord = word;
                }
                return static_cast<int>(nFound);
            }
        }
        else
        {
            // Without a marker the first occurrence wins, even as the beginning of a longer word.
            return static_cast<int>(nFound);
        }
        nFrom = nFound + 1;
    }
}

// At a backslash: the index of the last character the escape or "\bin"
// data covers.
static int SkipEscape(const std::string& text, int i)
{
    const int nLength = static_cast<int>(text.size());
    int nCount = 0;
    int nEnd = 0;
    // Binary data needs a positive count and one blank before the bytes. A number with more digits
    // than the count itself, as in "\bin0001 ", is treated as an ordinary escape.
    if (text.compare(i, 4, "\\bin") == 0 && ReadRtfNumber(text, i + 4, nCount, &nEnd) && nCount > 0 &&
        nEnd < nLength && text[nEnd] == ' ' && nEnd - i < nCount + 5)
    {
        // In "\bin5 ABCDE" the blank is at index 5, so 5 + 5 = 10 is the last data byte and the
        // caller's ++i leaves the data. The sum is 64-bit because the count can be INT_MAX.
        return static_cast<int>(std::min<long long>(static_cast<long long>(nEnd) + nCount, nLength));
    }
    // Covers the character behind the backslash, so "\{" and "\}" do not reach the brace tests of
    // the callers.
    return i + 1;
}

int FindRtfGroupEnd(const std::string& text, int nPos)
{
    const int nLength = static_cast<int>(text.size());
    // Depth starts at 1 because nPos already lies inside the group. Passing the position of its
    // opening brace would count that brace twice.
    int nDepth = 1;
    for (int i = nPos; i < nLength; ++i)
    {
        const char ch = text[i];
        if (ch == '\\')
        {
            i = SkipEscape(text, i);
        }
        else if (ch == '{')
        {
            ++nDepth;
        }
        else if (ch == '}' && --nDepth == 0)
        {
            return i;
        }
    }
    return nLength;
}

int GetRtfBraceDepth(const std::string& text, int nPos)
{
    int nDepth = 0;
    for (int i = 0; i < nPos && i < static_cast<int>(text.size()); ++i)
    {
        nDepth += text[i] == '{' ? 1 : (text[i] == '}' ? -1 : 0);
    }
    return nDepth;
}

bool IsRtfGroupReadable(const std::string& text, int nPos)
{
    const int nLength = static_cast<int>(text.size());
    int nDepth = 0;
    for (int i = nPos; i < nLength; ++i)
    {
        const char ch = text[i];
        if (ch == '\\')
        {
            // Depth 0 is the group's own level. A destination inside a nested group does not make
            // the outer one unreadable: "{{\info x}y}" is readable.
            if (nDepth == 0 && IsSkippedDestinationAt(text, i))
            {
                return false;
            }
            ++i;
        }
        else if (ch == '{')
        {
            ++nDepth;
        }
        else if (ch == '}' && --nDepth < 0)
        {
            return true;
        }
    }
    return true;
}

int FindPreviousRtfControlWord(const std::string& text, int nPos)
{
    // Clamping to the last character allows a position at or behind the end; an empty text starts
    // at -1 and falls through.
    for (int i = std::min(nPos, static_cast<int>(text.size()) - 1); i >= 0; --i)
    {
        if (text[i] == '{' || text[i] == '}')
        {
            return -1;
        }
        if (text[i] == '\\')
        {
            return i;
        }
    }
    return -1;
}

// The local stack holds indexes into m_ends, not text positions, so a closing brace can fill in
// the entry of the innermost open group. "{a{b}c" gives opens 0 and 2 with ends 6 and 4.
void CRtfGroupMap::Build(const std::string& text)
{
    m_nLength = static_cast<int>(text.size());
    m_opens.clear();
    m_ends.clear();
    std::vector<size_t> open;
    for (int i = 0; i < m_nLength; ++i)
    {
        const char ch = text[i];
        if (ch == '\\')
        {
            i = SkipEscape(text, i);
        }
        else if (ch == '{')
        {
            open.push_back(m_opens.size());
            m_opens.push_back(i);
            // Preset to the text length, which remains the answer if the group is not closed.
            m_ends.push_back(m_nLength);
        }
        else if (ch == '}' && !open.empty())
        {
            // A closing brace without an open group is ignored and leaves the map unchanged.
            m_ends[open.back()] = i;
            open.pop_back();
        }
    }
}

int CRtfGroupMap::GetEnd(int nOpen) const
{
    // The binary search relies on Build adding the openings in ascending order.
    const auto it = std::lower_bound(m_opens.begin(), m_opens.end(), nOpen);
    return (it != m_opens.end() && *it == nOpen) ? m_ends[it - m_opens.begin()] : m_nLength;
}

bool CRtfGroupMap::IsReadable(const std::string& text, int nOpen) const
{
    const int nEnd = std::min(GetEnd(nOpen), static_cast<int>(text.size()));
    for (int i = nOpen + 1; i < nEnd; ++i)
    {
        const char ch = text[i];
        if (ch == '\\')
        {
            // The destination test must come before SkipEscape, which moves the index off the
            // backslash.
            if (IsSkippedDestinationAt(text, i))
            {
                return false;
            }
            i = SkipEscape(text, i);
        }
        else if (ch == '{')
        {
            // Jumps to the nested group's closing brace, so its contents are not read. An unclosed
            // nested group jumps to the text length and ends the loop.
            i = GetEnd(i);
        }
    }
    return true;
}
