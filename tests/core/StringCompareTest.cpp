/*
 * Tests the text comparisons and the sorted-list functions that go with them. The first tests fix
 * the order itself: linguistic without case, natural with numbers taken by value, and a looser
 * search comparison that also ignores accents. The later ones sort, insert into and search string
 * arrays. Binary search needs an array already in the matching order, so the arrays given to it
 * here are written out sorted.
 */
#include "Shared/core/SortedStrings.h"
#include "Shared/core/StringCompare.h"

#include <gtest/gtest.h>

namespace
{
CStringArray MakeStrings(std::initializer_list<LPCWSTR> texts)
{
    CStringArray strings;
    for (LPCWSTR psz : texts)
    {
        strings.Add(psz);
    }
    return strings;
}

// Puts the array into one string, so that a single comparison checks both the order and the number
// of elements.
CString Joined(const CStringArray& strings)
{
    CString str;
    for (INT_PTR i = 0; i < strings.GetSize(); ++i)
    {
        str += (i > 0 ? L"|" : L"") + strings[i];
    }
    return str;
}

// nExpected is the result for (pszA, pszB). The loops also swap the two and expect the opposite
// sign, so each row covers both directions.
struct CompareCase
{
    LPCWSTR pszA;
    LPCWSTR pszB;
    int nExpected;
};
} // namespace

TEST(CompareNoCaseTest, IgnoresCaseAndWidthButNotAccents)
{
    const CompareCase cases[] = {
        {L"apple", L"Apple", 0},
        {L"Zebra", L"apple", 1},       // not ordinal: Z sorts after a
        {L"a", L"B", -1},
        {L"\xFF21\xFF22", L"ab", 0},   // full-width letters
        {L"co-op", L"coop", -1},       // string sort: the hyphen is a symbol
        {L"abc", L"abcd", -1},
        {L"", L"a", -1},
        {nullptr, L"", 0},
    };
    for (const CompareCase& c : cases)
    {
        EXPECT_EQ(c.nExpected, CompareNoCase(c.pszA, c.pszB)) << c.pszA << L" / " << c.pszB;
        EXPECT_EQ(-c.nExpected, CompareNoCase(c.pszB, c.pszA)) << c.pszA << L" / " << c.pszB;
    }
    EXPECT_NE(0, CompareNoCase(L"r\xE9sum\xE9", L"resume"));
    // The same pair that differs in the line above is equal here, because the search comparison
    // ignores accents as well as case. The lengths are counted in characters.
    EXPECT_EQ(0, CompareForSearch(L"r\xE9sum\xE9", 6, L"RESUME", 6));
    // With a length of 3 the differing fourth characters are not looked at.
    EXPECT_EQ(0, CompareNoCase(L"abcX", 3, L"ABCY", 3));
}

TEST(CompareNaturalTest, OrdersNumbersByValue)
{
    // Numbers are compared one after the other: in "a1b2" and "a1b10" the first pair ties at 1,
    // and then 2 < 10 decides. In "x-5" the value is -5, below the 5 of "x5". Leading zeros do not
    // count, so "a007" and "a7" are equal and a sort may leave them in either order.
    const CompareCase cases[] = {
        {L"file9", L"file10", -1},
        {L"a1b2", L"a1b10", -1},
        {L"1-9", L"1-10", -1},        // the hyphen between numbers is no sign
        {L"a1.5", L"a1.10", 1},       // decimals: 1.5 > 1.10
        {L"File10", L"file10", 0},
        {L"x-5", L"x5", -1},          // a leading '-' is a sign
        {L"abc", L"abd", -1},
        {L"a007", L"a7", 0},
    };
    for (const CompareCase& c : cases)
    {
        EXPECT_EQ(c.nExpected, CompareNatural(c.pszA, c.pszB)) << c.pszA << L" / " << c.pszB;
        EXPECT_EQ(-c.nExpected, CompareNatural(c.pszB, c.pszA)) << c.pszA << L" / " << c.pszB;
    }
    // Numbers at different indexes: plain comparison of the whole texts.
    EXPECT_EQ(CompareNoCase(L"file 20", L"file3"), CompareNatural(L"file 20", L"file3"));
    // "a-b3" has no number (its span starts at the '-' without a digit).
    EXPECT_EQ(CompareNoCase(L"a-b3", L"a-b10"), CompareNatural(L"a-b3", L"a-b10"));
    // The last argument selects natural order. Without it the digits are compared as characters,
    // and '9' sorts after the '1' of "10".
    EXPECT_EQ(1, CompareStrings(L"file9", L"file10", false));
    EXPECT_EQ(-1, CompareStrings(L"file9", L"file10", true));
}

TEST(CompareNoCaseTest, CommonPrefixLength)
{
    // The common part is "Hel", counted without regard to case; 'l' and 'p' then differ.
    EXPECT_EQ(3, GetCommonPrefixLength(L"Hello", L"HELp"));
    EXPECT_EQ(0, GetCommonPrefixLength(L"abc", L"xbc"));
    EXPECT_EQ(2, GetCommonPrefixLength(L"ab", L"abcd"));
    EXPECT_EQ(0, GetCommonPrefixLength(L"", L"abcd"));
}

TEST(SortedStringsTest, SortStringArrayPlainAndNatural)
{
    CStringArray plain = MakeStrings({L"file10", L"Beta", L"file9", L"alpha", L"file1"});
    SortStringArray(plain, false);
    EXPECT_EQ(CString(L"alpha|Beta|file1|file10|file9"), Joined(plain));

    CStringArray natural = MakeStrings({L"file10", L"Beta", L"file9", L"alpha", L"file1"});
    SortStringArray(natural, true);
    EXPECT_EQ(CString(L"alpha|Beta|file1|file9|file10"), Joined(natural));
}

TEST(SortedStringsTest, InsertSortedStringKeepsOrderAndUniqueness)
{
    CStringArray strings;
    // The strings arrive unsorted, so insertions at the start, in the middle and at the end are
    // all exercised.
    for (LPCWSTR psz : {L"delta", L"Alpha", L"charlie", L"bravo", L"echo"})
    {
        InsertSortedString(strings, psz, true);
    }
    EXPECT_EQ(CString(L"Alpha|bravo|charlie|delta|echo"), Joined(strings));

    // With the unique flag set, an equal string is not added: the index of the existing "charlie"
    // is returned and the size stays 5.
    EXPECT_EQ(2, InsertSortedString(strings, L"CHARLIE", true));
    EXPECT_EQ(5, strings.GetSize());
    EXPECT_EQ(2, InsertSortedString(strings, L"CHARLIE", false)); // before the equal element
    EXPECT_EQ(CString(L"CHARLIE"), strings[2]);
    // The array holds 6 elements by now, so 6 is the position after the last one.
    EXPECT_EQ(6, InsertSortedString(strings, L"zulu", false));
}

TEST(SortedStringsTest, BinarySearchWholeAndPrefix)
{
    CStringArray strings = MakeStrings({L"apple", L"banana", L"cherry", L"date", L"fig", L"grape", L"kiwi"});
    for (INT_PTR i = 0; i < strings.GetSize(); ++i)
    {
        EXPECT_EQ(i, BinarySearchStrings(strings, strings[i]));
    }
    EXPECT_EQ(2, BinarySearchStrings(strings, L"CHERRY"));
    EXPECT_EQ(-1, BinarySearchStrings(strings, L"cher"));
    EXPECT_EQ(2, BinarySearchStrings(strings, L"cher", true));
    // The prefix test works one way: an element may be longer than the text searched for, but
    // "cherry" does not match "cherry pie".
    EXPECT_EQ(-1, BinarySearchStrings(strings, L"cherry pie", true));
    EXPECT_EQ(-1, BinarySearchStrings(strings, L"zzz", true));
    EXPECT_EQ(-1, BinarySearchStrings(strings, L"fiction", false, 2)); // "fi" against whole elements
    // Just the first 2 characters, "fi", are searched for, and "fig" at index 4 begins with them.
    // The line above fails because no whole element equals "fi".
    EXPECT_EQ(4, BinarySearchStrings(strings, L"fiction", true, 2));

    CStringArray accents = MakeStrings({L"caf\xE9", L"na\xEFve", L"r\xE9sum\xE9"});
    // The lookup ignores accents, so an unaccented text finds the accented element.
    EXPECT_EQ(2, BinarySearchStrings(accents, L"resume"));
    CStringArray empty;
    EXPECT_EQ(-1, BinarySearchStrings(empty, L"a", true));
}

TEST(SortedStringsTest, LinearLookupsAndEquality)
{
    CStringArray strings = MakeStrings({L"One", L"r\xE9sum\xE9", L"two", L"one"});
    // "One" and "one" both match, and the lower index is returned. The exact lookup further down
    // skips "One" and finds index 3.
    EXPECT_EQ(0, FindStringNoCase(strings, L"ONE"));
    EXPECT_EQ(1, FindStringNoCase(strings, L"Resume"));
    EXPECT_EQ(-1, FindStringNoCase(strings, L"three"));
    EXPECT_EQ(3, FindStringExact(strings, L"one"));
    EXPECT_EQ(-1, FindStringExact(strings, L"TWO"));

    CStringArray same = MakeStrings({L"One", L"r\xE9sum\xE9", L"two", L"one"});
    // Differs from strings only in the case of "Two", which shows that array equality is exact.
    CStringArray other = MakeStrings({L"One", L"r\xE9sum\xE9", L"Two", L"one"});
    CStringArray shorter = MakeStrings({L"One"});
    EXPECT_TRUE(StringArraysEqual(strings, same));
    EXPECT_FALSE(StringArraysEqual(strings, other));
    EXPECT_FALSE(StringArraysEqual(strings, shorter));
}
