/*
 * Checks the sizes of the character sets and the alphabet joined from them: lower case, upper
 * case, digits, then symbols, minus the look-alikes when asked.
 */
#include "app/dialogs/PasswordCharsets.h"

#include <gtest/gtest.h>

TEST(PasswordCharsets, SetsAndTheirSizes)
{
    EXPECT_EQ(26u, wcslen(kPasswordUpperCase));
    EXPECT_EQ(26u, wcslen(kPasswordLowerCase));
    EXPECT_EQ(10u, wcslen(kPasswordDigits));
    EXPECT_EQ(29u, wcslen(kPasswordSymbols));
    // Two lower-case letters, eight capitals and seven digits; no symbol is among them, so the
    // symbols-only case below keeps its 29 characters despite the filter.
    EXPECT_EQ(17u, wcslen(kPasswordLookAlikes));
}

TEST(PasswordCharsets, AlphabetOrderAndLookAlikeFilter)
{
    struct Case
    {
        bool lower, upper, digits, symbols, avoid;
        const wchar_t* expected;
    } cases[] = {
        {false, false, true, false, true, L"349"},
        {false, false, false, true, true, L"#=!-^~@$%*&()_=+/\\{}[];:',.`|"},
        {true, false, true, false, false, L"abcdefghijklmnopqrstuvwxyz0123456789"},
        {false, true, false, false, true, L"ADEFHJKLMNPQRUVWXY"},
        {true, false, false, false, true, L"abcdefghjkmnopqrstuvwxyz"},
        {false, false, false, false, false, L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.expected, BuildPasswordAlphabet(c.lower, c.upper, c.digits, c.symbols, c.avoid));
    }
    CString all = BuildPasswordAlphabet(true, true, true, true, false);
    // 26 + 26 + 10 + 29 characters, so the sets start at 0, 26, 52 and 62.
    EXPECT_EQ(91, all.GetLength());
    EXPECT_EQ(0, all.Find(L"abc"));
    EXPECT_EQ(26, all.Find(L"ABC"));
    EXPECT_EQ(52, all.Find(L"0123"));
    EXPECT_EQ(62, all.Find(L"#=!"));
}
