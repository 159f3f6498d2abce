/*
 * Finds text inside strings, with optional case folding, a whole-word rule and '?' as a wildcard.
 * The searches all come down to FindSubstring, which tries start positions from left to right.
 * FindText repeats it until a hit passes the whole-word test, and FindSearchHit repeats it to get
 * the last hit for a backward search. FindTermWithSnippet adds a short preview of the place found.
 */
#include "Shared/core/TextSearch.h"

#include "Shared/core/CharScript.h"
#include "Shared/core/StringUtils.h"

#include <cwctype>

namespace
{
const int kSnippetFirstLineLimit = 21;
const int kSnippetLength = 1000;

bool IsWordChar(wchar_t ch)
{
    // From 255 up, every character counts as part of a word, even punctuation such as U+2014;
    // below that the C runtime decides.
    return ch >= 255 || iswalnum(ch);
}

bool KeyCharMatches(wchar_t chKey, wchar_t chText, bool bFoldCase, bool bWildcard)
{
    if (bWildcard && chKey == L'?')
    {
        return !iswspace(chText);
    }
    if (bFoldCase)
    {
        const wchar_t* pFold = FoldCaseTable();
        return pFold[chKey] == pFold[chText];
    }
    return chKey == chText;
}

// Reads nKeyLength characters without a bounds check, so the caller must make sure that the key
// fits at this position.
bool MatchesAt(LPCWSTR pchText, LPCWSTR pchKey, int nKeyLength, bool bFoldCase, bool bWildcard)
{
    for (int j = 0; j < nKeyLength; ++j)
    {
        if (!KeyCharMatches(pchKey[j], pchText[j], bFoldCase, bWildcard))
        {
            return false;
        }
    }
    return true;
}

// The ends of the text count as word boundaries. "cat" at index 3 of "concat" fails because of the
// n before it.
bool IsWholeWordAt(const CString& strText, int nIndex, int nWordLength)
{
    int nLength = strText.GetLength();
    bool bStartOk = nIndex == 0 || !IsWordChar(strText[nIndex - 1]);
    bool bEndOk = nIndex + nWordLength >= nLength || !IsWordChar(strText[nIndex + nWordLength]);
    return bStartOk && bEndOk;
}
} // namespace

int FindSubstring(const CString& strText, const CString& strKey, int nStart, int nLastStart, bool bFoldCase,
                  bool bWildcard)
{
    int nLength = strText.GetLength();
    int nKeyLength = strKey.GetLength();
    if (nLastStart < 0)
    {
        nLastStart = nLength - 1;
    }
    if (nKeyLength == 0 || nStart < 0 || nStart >= nLength || nLastStart < nStart)
    {
        return -1;
    }
    // The last start at which the whole key still fits: 10 characters and a key of 3 give 7. A key
    // longer than the text gives a negative end, so neither loop runs.
    int nEnd = nLength - nKeyLength < nLastStart ? nLength - nKeyLength : nLastStart;
    LPCWSTR pchText = strText;
    LPCWSTR pchKey = strKey;
    // A leading '?' has no fixed first character to filter by, so each position gets the full
    // comparison.
    if (bWildcard && pchKey[0] == L'?')
    {
        for (int i = nStart; i <= nEnd; ++i)
        {
            if (MatchesAt(pchText + i, pchKey, nKeyLength, bFoldCase, bWildcard))
            {
                return i;
            }
        }
        return -1;
    }
    // Candidates by the first character, then the whole key.
    const wchar_t* pFold = bFoldCase ? FoldCaseTable() : nullptr;
    const wchar_t chFirst = pFold != nullptr ? pFold[pchKey[0]] : pchKey[0];
    for (int i = nStart; i <= nEnd; ++i)
    {
        const wchar_t ch = pchText[i];
        // The first character has matched already, so the rest is compared from the second one on;
        // for a key of one character nothing is left and the hit stands.
        if ((pFold != nullptr ? pFold[ch] : ch) == chFirst &&
            MatchesAt(pchText + i + 1, pchKey + 1, nKeyLength - 1, bFoldCase, bWildcard))
        {
            return i;
        }
    }
    return -1;
}

int FindText(const CString& strText, const CString& strKey, bool bCaseSensitive, bool bWholeWord, int nStart,
             bool bWildcard)
{
    int nLength = strText.GetLength();
    int nKeyLength = strKey.GetLength();
    if (nLength < nKeyLength || nKeyLength < 1)
    {
        return -1;
    }
    int nWordLength = nKeyLength;
    wchar_t chLast = strKey[nKeyLength - 1];
    // For the key "cat " in "cat dog" the word length becomes 3, so the blank is tested as the
    // boundary. With 4 it would be the d, and the hit would be rejected.
    if (chLast == L' ' || chLast == L'\t')
    {
        --nWordLength;
    }
    for (int nFrom = nStart;;)
    {
        int nHit = FindSubstring(strText, strKey, nFrom, nLength - 1, !bCaseSensitive, bWildcard);
        if (nHit < 0 || !bWholeWord || IsWholeWordAt(strText, nHit, nWordLength))
        {
            return nHit;
        }
        // Moves on by one character only, so overlapping hits are tried too. The loop ends at the
        // latest when the start passes the end of the text and FindSubstring returns -1.
        nFrom = nHit + 1;
    }
}

int FindSearchHit(const CString& strText, const CString& strKey, int nFrom, bool bMatchCase, bool bBackwards)
{
    if (nFrom < 0)
    {
        return -1;
    }
    if (!bBackwards)
    {
        return FindSubstring(strText, strKey, nFrom, -1, !bMatchCase, true);
    }
    // Going backwards, the text is still searched from its start, with nFrom as the last allowed
    // start, and the latest hit is kept. "ab" in "abab" from 3 hits at 0, then 2, and returns 2.
    int nLast = -1;
    for (int nHit = FindSubstring(strText, strKey, 0, nFrom, !bMatchCase, true); nHit >= 0;
         nHit = FindSubstring(strText, strKey, nHit + 1, nFrom, !bMatchCase, true))
    {
        nLast = nHit;
    }
    return nLast;
}

int FindNoCase(const CString& strText, const CString& strKey, int nStart)
{
    return FindText(strText, strKey, false, false, nStart, false);
}

bool FindTermWithSnippet(const CString& strText, const CString& strTerm, bool bCaseSensitive, bool bWholeWord,
                         bool bWildcard, CString* pSnippet)
{
    int nHit = FindText(strText, strTerm, bCaseSensitive, bWholeWord, 0, bWildcard);
    if (nHit < 0)
    {
        // Without a hit the caller's snippet keeps its old content.
        return false;
    }
    if (pSnippet != nullptr)
    {
        if (nHit < kSnippetFirstLineLimit)
        {
            *pSnippet = GetFirstLine(strText);
        }
        else
        {
            *pSnippet = L"..." + GetFirstLine(strText.Mid(nHit, kSnippetLength));
        }
    }
    return true;
}
