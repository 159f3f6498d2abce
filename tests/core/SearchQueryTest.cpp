/*
 * Tests how a search text becomes a list of terms, how those terms judge a text, and which snippet
 * and highlight word come out of it. Without the boolean syntax the whole query is one required
 * phrase; with it, marks, quotes and blanks split the query into terms of different kinds. Match
 * gives 0 for a hit, 1 when an excluded term is found and 2 when the text does not satisfy the
 * query. The tables cover parsing and matching separately, so a failing match can be traced to the
 * terms it was built from.
 */
#include "Shared/core/SearchQuery.h"

#include <gtest/gtest.h>

namespace
{
// Terms as "[kind:text]" in query order.
CString DescribeTerms(const CSearchQuery& query)
{
    CString str;
    for (INT_PTR i = 0; i < query.GetTerms().GetSize(); ++i)
    {
        const CSearchTerm& term = query.GetTerms()[i];
        str.AppendFormat(L"[%d:%s]", term.m_nKind, term.m_strText.GetString());
    }
    return str;
}
} // namespace

TEST(SearchQueryTest, ParsesTermsKindsAndPhrases)
{
    struct Case
    {
        LPCWSTR pszQuery;
        bool bCaseSensitive;
        bool bBoolean;
        LPCWSTR pszExpected;
    };
    // The kinds seen here are 0 for a required term, 1 for an excluded one and 2 for an optional
    // one. A mark or an opening quote discards the unfinished word before it, so "x++" leaves no
    // term and ab"cd ef" leaves just the phrase. Blanks inside quotes are kept, empty phrases
    // vanish, duplicates stay, and terms are lower-cased unless case matters.
    const Case cases[] = {
        {L"a-b c", false, false, L"[0:a-b c]"}, // plain phrase: one required term
        {L"  Alpha ", false, false, L"[0:  alpha ]"},
        {L"Alpha", true, false, L"[0:Alpha]"},
        {L"", false, false, L""},
        {L"", false, true, L""},
        {L"+alpha -beta gamma", false, true, L"[0:alpha][1:beta][2:gamma]"},
        {L"alpha beta", false, true, L"[2:alpha][2:beta]"},
        {L"\"a b\" c", false, true, L"[2:a b][2:c]"},
        {L"+\"a b\" c", false, true, L"[0:a b][2:c]"},
        {L"-\"a  b\"", false, true, L"[1:a  b]"},
        {L"e-mail", false, true, L"[1:mail]"}, // characters before the mark are dropped
        {L"x++", false, true, L""},
        {L"ab\"cd ef\" g", false, true, L"[2:cd ef][2:g]"},
        {L"\"open phrase", false, true, L"[2:open phrase]"}, // missing closing quote
        {L"\"\" a", false, true, L"[2:a]"},
        {L"word word", false, true, L"[2:word][2:word]"},
        {L"a\tb\r\nc", false, true, L"[2:a][2:b][2:c]"},
        {L"Alpha +BETA", false, true, L"[2:alpha][0:beta]"},
        {L"Alpha +BETA", true, true, L"[2:Alpha][0:BETA]"},
        {L"+ alpha", false, true, L"[2:alpha]"}, // the kind ends with the blank
        {L"a\"b c\"d", false, true, L"[2:b c][2:d]"},
    };
    for (const Case& c : cases)
    {
        CSearchQuery query(c.pszQuery, c.bCaseSensitive, false, c.bBoolean);
        EXPECT_STREQ(c.pszExpected, DescribeTerms(query).GetString()) << c.pszQuery;
    }
}

TEST(SearchQueryTest, MatchResults)
{
    struct Case
    {
        LPCWSTR pszQuery;
        bool bCaseSensitive;
        bool bWholeWord;
        bool bBoolean;
        LPCWSTR pszText;
        int nExpected;
    };
    // Optional terms count only when there is no required one: "alpha only" matches "+alpha -beta
    // gamma" without gamma, and "gamma" alone gives 2. Among optional terms one hit is enough. A
    // text with just "beta" gives 1 and not 2, because the exclusion is decided before the missing
    // alpha is noticed.
    const Case cases[] = {
        {L"a-b c", false, false, false, L"xx a-b c yy", 0},
        {L"a-b c", false, false, false, L"a-b and c", 2},
        {L"+alpha -beta gamma", false, false, true, L"alpha only", 0},
        {L"+alpha -beta gamma", false, false, true, L"alpha gamma", 0},
        {L"+alpha -beta gamma", false, false, true, L"alpha beta", 1},
        {L"+alpha -beta gamma", false, false, true, L"gamma", 2},
        {L"+alpha -beta gamma", false, false, true, L"beta", 1}, // excluded terms are tested first
        {L"alpha beta", false, false, true, L"only beta here", 0},
        {L"alpha beta", false, false, true, L"neither", 2},
        {L"-beta", false, false, true, L"alpha", 2}, // only excluded terms: never a match
        {L"", false, false, true, L"anything", 2},
        {L"", false, false, false, L"anything", 2},
        {L"Alpha", false, false, true, L"ALPHA", 0},
        {L"Alpha", true, false, true, L"ALPHA", 2},
        {L"Alpha", true, false, true, L"xAlphax", 0},
        {L"c?t", false, false, true, L"a cut", 0},  // wildcard with the boolean syntax
        {L"c?t", false, false, false, L"a cut", 2}, // literal without it
        {L"c?t", false, false, false, L"a c?t", 0},
        {L"cat", false, true, true, L"concat", 2},
        {L"cat", false, true, true, L"a cat.", 0},
        {L"\"a b\" c", false, false, true, L"xa by", 0},
        {L"+\"a b\" c", false, false, true, L"a c b", 2},
        {L"e-mail", false, false, true, L"send mail", 1},
    };
    for (const Case& c : cases)
    {
        CSearchQuery query(c.pszQuery, c.bCaseSensitive, c.bWholeWord, c.bBoolean);
        EXPECT_EQ(c.nExpected, query.Match(c.pszText)) << c.pszQuery << L" / " << c.pszText;
    }
}

TEST(SearchQueryTest, SnippetIsThatOfTheLastTermFound)
{
    // The terms sit on a long second line, so a snippet for them has to leave out the start of
    // that line, while "first" lies at the very beginning of the text.
    const CString strText = L"first line\r\n" + CString(L'x', 30) + L" alpha and then beta";
    CSearchQuery query(L"alpha beta missing", false, false, true);
    CString strSnippet = L"untouched";
    // alpha and beta are both found and "missing" is not. The snippet is the one for beta, which
    // replaced the one for alpha; the dots stand for the text cut off before it.
    EXPECT_EQ(0, query.Match(strText, &strSnippet));
    EXPECT_STREQ(L"...beta", strSnippet.GetString());

    CSearchQuery early(L"first", false, false, true);
    EXPECT_EQ(0, early.Match(strText, &strSnippet));
    EXPECT_STREQ(L"first line", strSnippet.GetString());

    // Reset so that the check below shows that a text without a match leaves the caller's string
    // as it was.
    strSnippet = L"untouched";
    CSearchQuery none(L"zzz", false, false, true);
    EXPECT_EQ(2, none.Match(strText, &strSnippet));
    EXPECT_STREQ(L"untouched", strSnippet.GetString());

    // The excluded term fills the snippet too, so a result of 1 also changes the caller's string.
    CSearchQuery excluded(L"gamma -first", false, false, true);
    EXPECT_EQ(1, excluded.Match(strText, &strSnippet));
    EXPECT_STREQ(L"first line", strSnippet.GetString());
}

// A required term is preferred even when optional ones come before it: "Opt1 opt2 +Req" gives req.
// Without a required term the first optional one is taken, and excluded terms are never used, so a
// query made only of them gives an empty text. The result has the same lower-casing as the parsed
// terms.
TEST(SearchQueryTest, HighlightTermIsTheFirstPositiveTerm)
{
    struct Case
    {
        LPCWSTR pszQuery;
        bool bCaseSensitive;
        bool bBoolean;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {L"", false, true, L""},
        {L"", false, false, L""},
        {L"-only -excluded", false, true, L""},
        {L"Opt1 opt2 +Req", false, true, L"req"},
        {L"Opt1 opt2 +Req", true, true, L"Req"},
        {L"-x Opt1 opt2", false, true, L"opt1"},
        {L"Whole Phrase", false, false, L"whole phrase"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.pszExpected, GetSearchHighlightTerm(c.pszQuery, c.bCaseSensitive, false, c.bBoolean).GetString())
            << c.pszQuery;
    }
}
