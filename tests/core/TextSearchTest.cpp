/*
 * Pins the results of the text search functions with tables of inputs and expected indexes.
 * FindSubstring is tried with explicit start bounds, folding and wildcard flags; FindText adds the
 * whole-word rule and takes a case flag in place of a fold flag. FindTermWithSnippet returns
 * whether the term was found and fills a snippet whose form depends on the index of the hit. An
 * index of -1 means no hit, and is also the answer to input such as an empty key.
 */
#include "Shared/core/TextSearch.h"

#include <gtest/gtest.h>

// nLast is the highest index at which a hit may begin, not the end of the searched text: world
// begins at 6, so 6 finds it and 5 gives -1. An nLast of -1 sets no limit, while an nStart of -1
// is out of range and finds nothing.
TEST(FindSubstringTest, BoundsFoldingAndWildcards)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszKey;
        int nStart;
        int nLast;
        bool bFold;
        bool bWildcard;
        int nExpected;
    };
    const Case cases[] = {
        {L"hello world", L"world", 0, -1, false, false, 6},
        {L"hello world", L"WORLD", 0, -1, false, false, -1},
        {L"hello world", L"WORLD", 0, -1, true, false, 6},
        {L"hello world", L"world", 0, 5, false, false, -1},   // last start before the hit
        {L"hello world", L"world", 0, 6, false, false, 6},    // hit exactly at the last start
        {L"abcabc", L"abc", 1, -1, false, false, 3},
        {L"abc", L"abc", 3, -1, false, false, -1},            // start outside the text
        {L"abc", L"abc", -1, -1, false, false, -1},
        {L"abc", L"", 0, -1, false, false, -1},
        {L"abc", L"b", 2, 1, false, false, -1},               // last before start
        {L"ab", L"abc", 0, -1, false, false, -1},             // key longer than the text
        {L"cut", L"c?t", 0, -1, false, true, 0},
        {L"c t", L"c?t", 0, -1, false, true, -1},             // '?' never matches white space
        {L"c?t", L"c?t", 0, -1, false, false, 0},             // literal without the flag
        {L"cut", L"c?t", 0, -1, false, false, -1},
        {L"X C\xC4T", L"c\xE4?", 0, -1, true, true, 2},       // folding beyond ASCII with a wildcard
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExpected, FindSubstring(c.pszText, c.pszKey, c.nStart, c.nLast, c.bFold, c.bWildcard))
            << c.pszText << L" / " << c.pszKey;
    }
}

// A whole-word hit needs a word end on both sides, and a rejected hit does not stop the search. In
// "concat cats cat" the hit at 3 follows a letter and the one at 7 is followed by one, so the
// result is 12.
TEST(FindTextTest, CaseWholeWordAndWildcardOptions)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszKey;
        bool bCase;
        bool bWhole;
        int nStart;
        bool bWildcard;
        int nExpected;
    };
    const Case cases[] = {
        {L"a cat.", L"cat", false, true, 0, false, 2},
        {L"concat", L"cat", false, true, 0, false, -1},
        {L"cats", L"cat", false, true, 0, false, -1},
        {L"concat cats cat", L"cat", false, true, 0, false, 12},  // goes on past rejected hits
        {L"cat dog", L"cat ", false, true, 0, false, 0},          // trailing blank: word end before it
        {L"A Cat", L"cat", true, false, 0, false, -1},
        {L"A Cat", L"cat", false, false, 0, false, 2},
        {L"A Cat", L"Cat", true, true, 0, false, 2},
        {L"cat cat", L"cat", false, false, 1, false, 4},          // start position
        {L"the c_t", L"c?t", false, true, 0, true, 4},            // any non-blank fits the wildcard
        {L"cot cut", L"c?t", false, true, 1, true, 4},
        {L"\x65E5\x672C cat", L"cat", false, true, 0, false, 3},
        {L"\x65E5\x672C" L"cat", L"cat", false, true, 0, false, -1},  // CJK counts as word character
        {L"\x65E5\x672C" L"cat", L"cat", false, false, 0, false, 2},
        {L"ab", L"abc", false, false, 0, false, -1},
        {L"abc", L"", false, false, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nExpected, FindText(c.pszText, c.pszKey, c.bCase, c.bWhole, c.nStart, c.bWildcard))
            << c.pszText << L" / " << c.pszKey;
    }
    EXPECT_EQ(7, FindNoCase(L"mailto:FILE://x", L"file://"));
}

TEST(FindTermWithSnippetTest, SnippetFromFirstLineOrFromTheHit)
{
    CString strShort = L"Header line\r\n01234567 term here";
    CString strSnippet;
    EXPECT_TRUE(FindTermWithSnippet(L"0123456789012345678 term\r\nnext", L"term", false, false, false, &strSnippet));
    EXPECT_EQ(CString(L"0123456789012345678 term"), strSnippet);

    // Hit at index 20 still gives the first line; at 21 the text from the hit.
    CString strAt20 = CString(L'x', 19) + L" term\r\nsecond";
    // 19 fill characters and a blank put the term at 20. Asserted first, since the snippet check
    // below tests the limit only if the term sits exactly there.
    ASSERT_EQ(20, FindText(strAt20, L"term", false, false));
    FindTermWithSnippet(strAt20, L"term", false, false, false, &strSnippet);
    EXPECT_EQ(CString(L'x', 19) + L" term", strSnippet);

    // From the hit on, the snippet gets three leading dots, the tab becomes a blank and the text
    // stops at the line end.
    CString strAt21 = CString(L'x', 20) + L" term\tone\r\nsecond";
    FindTermWithSnippet(strAt21, L"TERM", false, false, false, &strSnippet);
    EXPECT_EQ(CString(L"...term one"), strSnippet);

    CString strLong = CString(L'y', 30) + L" term " + CString(L'z', 2000);
    FindTermWithSnippet(strLong, L"term", false, false, false, &strSnippet);
    // Three dots plus 1000 characters: the text from the hit on is 2005 long and gets cut.
    EXPECT_EQ(1003, strSnippet.GetLength());

    // A failed search must leave the caller's string as it was.
    strSnippet = L"unchanged";
    EXPECT_FALSE(FindTermWithSnippet(strShort, L"absent", false, false, false, &strSnippet));
    EXPECT_EQ(CString(L"unchanged"), strSnippet);
    // The snippet pointer may be left out when just the answer counts.
    EXPECT_TRUE(FindTermWithSnippet(strShort, L"term", true, true, false));
}
