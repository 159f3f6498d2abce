/*
 * Checks the small text helpers: splitting and joining lists, taking the first line of a text,
 * printing numbers without rounding noise, and a few conversions. Most tests run a table of inputs
 * and expected texts through one function. The helpers differ in what they do with the caller's
 * output: splitting and joining append to it, while AssignChars replaces it.
 */
#include "Shared/core/StringUtils.h"

#include <gtest/gtest.h>

namespace
{
// The brackets make empty parts visible, so "[a][][b]" and "[a][b]" can be told apart.
CString SplitJoined(LPCWSTR pszText, LPCWSTR pszDelimiter, int nFlags)
{
    CStringArray parts;
    SplitString(pszText, pszDelimiter, parts, nFlags);
    CString str;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i)
    {
        str += L"[" + parts[i] + L"]";
    }
    return str;
}
} // namespace

TEST(SplitStringTest, PartsForEachFlagCombination)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszDelimiter;
        int nFlags;
        LPCWSTR pszExpected;
    };
    // "a;;b;" splits into a, an empty part, b and a final empty part, and that last one is dropped
    // even without a flag. Blanks are skipped before this rule applies, so the lone blank after
    // "3," disappears too, while the blank part in "1,  ,3" stays as an empty one unless
    // kSplitDropEmpty is set. The row with doubled backslashes splits at those four visible
    // characters, not at a line break.
    const Case cases[] = {
        {L"a;;b;", L";", 0, L"[a][][b]"},
        {L"a;;b;", L";", kSplitDropEmpty, L"[a][b]"},
        {L"a;;b;;", L";", 0, L"[a][][b][]"},            // only the final empty part is dropped
        {L";a", L";", 0, L"[][a]"},
        {L"1, 2,\t3, ", L",", kSplitSkipLeadingBlanks, L"[1][2][3]"},
        {L"1,  ,3", L",", kSplitSkipLeadingBlanks, L"[1][][3]"},
        {L"1,  ,3", L",", kSplitSkipLeadingBlanks | kSplitDropEmpty, L"[1][3]"},
        {L"l1\r\nl2\r\n\r\nl3\r\n", L"\r\n", 0, L"[l1][l2][][l3]"},
        {L"a\\r\\nb", L"\\r\\n", 0, L"[a][b]"},
        {L"", L";", 0, L""},
        {L"no delimiter", L";", 0, L"[no delimiter]"},
        {L"a;b", L"", 0, L"[a;b]"},                       // an empty delimiter does not split
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected), SplitJoined(c.pszText, c.pszDelimiter, c.nFlags)) << c.pszText;
    }

    CStringArray parts;
    parts.Add(L"kept");
    SplitString(L"x|y", L"|", parts);
    EXPECT_EQ(3, parts.GetSize()); // appends
}

TEST(JoinStringsTest, AppendsWithOptionalSeparator)
{
    CStringArray parts;
    parts.Add(L"a");
    parts.Add(L"b");
    parts.Add(L"c");
    // The starting ">" shows that existing text is kept and that no separator is put before the
    // first part.
    CString str = L">";
    JoinStrings(parts, str, L", ");
    EXPECT_EQ(CString(L">a, b, c"), str);
    CString strPlain;
    JoinStrings(parts, strPlain, nullptr);
    EXPECT_EQ(CString(L"abc"), strPlain);
}

TEST(GetFirstLineTest, FirstNonEmptyLine)
{
    struct Case
    {
        LPCWSTR pszText;
        bool bEllipsis;
        LPCWSTR pszExpected;
    };
    // Leading line breaks are skipped, and tabs become blanks only if the text has a CR LF. The
    // dots mean that a line break was found, not that more text follows: a text of line breaks
    // alone gives "...".
    const Case cases[] = {
        {L"", true, L""},
        {L"\r\n\r\nabc", false, L"abc"},
        {L"abc\r\ndef", true, L"abc..."},
        {L"abc\r\ndef", false, L"abc"},
        {L"\r\n\r\n", false, L""},
        {L"\r\n\r\n", true, L"..."},
        {L"a\tb\r\nc", false, L"a b"},
        {L"\r\n\n\r\nx\ty\r\nz", false, L"x y"},
        {L"single\tline", true, L"single\tline"},     // no CR LF: returned as it is
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected), GetFirstLine(c.pszText, c.bEllipsis)) << c.pszText;
    }
}

TEST(FormatDoubleTest, RemovesFloatNoise)
{
    struct Case
    {
        double dValue;
        int nMinWidth;
        LPCWSTR pszExpected;
    };
    // A run of zeros after the point cuts off what follows, so 0.30000001 gives 0.3, and a run of
    // nines rounds up, so 0.2999999 gives 0.3 too. Tiny negative values print as "0" without a
    // sign. The minimum width includes the sign, so -5 with width 3 is "-05", and longer numbers
    // are not shortened.
    const Case cases[] = {
        {0.30000001, 0, L"0.3"},
        {0.2999999, 0, L"0.3"},
        {0.0999999, 0, L"0.1"},
        {5, 3, L"005"},
        {1e-15, 0, L"0"},
        {-1e-15, 0, L"0"},
        {0.1 + 0.2, 0, L"0.3"},
        {2.5, 0, L"2.5"},
        {12345.678, 0, L"12345.678"},
        {-0.2999999, 0, L"-0.3"},
        {1.99999, 0, L"2"},          // nines right after the point carry into the integer
        {-9.999999, 0, L"-10"},
        {0.99999, 0, L"1"},
        {1.00001, 0, L"1"},
        {1.0001, 0, L"1.0001"},      // three zeros are no noise
        {-5, 3, L"-05"},             // padding goes after the sign
        {100, 2, L"100"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected), FormatDouble(c.dValue, c.nMinWidth)) << c.dValue;
    }
}

TEST(StringUtilsTest, SmallTextHelpers)
{
    EXPECT_EQ(CString(L"a b"), GetTrimmedString(L" \t a b \r\n"));
    EXPECT_EQ(CString(L"mixed \xE4"), GetLowerCase(L"MiXeD \xE4"));

    CString str = L"old";
    AssignChars(str, L"abcdef", 3);
    EXPECT_EQ(CString(L"abc"), str);
    // A count of 0 empties the string, although the source is not empty.
    AssignChars(str, L"abc", 0);
    EXPECT_TRUE(str.IsEmpty());

    EXPECT_TRUE(IsAllDigits(L"0123456789"));
    // An empty text passes, so a caller that needs a number has to check for emptiness separately.
    EXPECT_TRUE(IsAllDigits(L""));
    EXPECT_FALSE(IsAllDigits(L"12a"));
    EXPECT_FALSE(IsAllDigits(L"-1"));

    // Parsing stops at the first character that does not belong to the number. A text without a
    // number gives 0, which cannot be told from a real zero.
    EXPECT_DOUBLE_EQ(2.5, ParseDouble(L"2.5kg"));
    EXPECT_DOUBLE_EQ(0.0, ParseDouble(L"none"));

    CStringA strNarrow;
    FormatStringA(strNarrow, "%s=%d", "key", 42);
    EXPECT_STREQ("key=42", strNarrow);
}
