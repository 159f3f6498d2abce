/*
 * Pins down the character classification and case folding at their edges. The range tests pair
 * code points inside a range with neighbours just outside it, so a limit that is off by one fails
 * and prints the code in hex. The folding table is compared with the function it must agree with.
 */
#include "Shared/core/CharScript.h"

#include <gtest/gtest.h>

TEST(CharScriptTest, RightToLeftRangeEnds)
{
    // 0x05BE is a range of a single code: both 0x05BD and 0x05BF stand in the other list.
    const UINT rtl[] = {0x05BE, 0x05D0, 0x05EA, 0x0627, 0x064A, 0x06D5, 0x0710, 0x07C0, 0x085E, 0x200F,
                        0xFB1D, 0xFB50, 0xFDFC, 0xFE70, 0xFEFC, 0x10800, 0x10900, 0x10A00, 0x10B7F};
    const UINT ltr[] = {0x0041, 0x05BD, 0x05BF, 0x05EB, 0x064B, 0x0660, 0x0711, 0x085F, 0x200E, 0x2010,
                        0xFB1E, 0xFB29, 0xFEFD, 0xFF21, 0x107FF, 0x10A01, 0x10B80, 0x4E00};
    for (UINT c : rtl)
    {
        EXPECT_TRUE(IsRtlChar(c)) << std::hex << c;
    }
    for (UINT c : ltr)
    {
        EXPECT_FALSE(IsRtlChar(c)) << std::hex << c;
    }
    // The space after the escape is needed, because d, e and f would be read as further hex
    // digits.
    EXPECT_TRUE(ContainsRtlChar(L"abc \x05D0 def"));
    EXPECT_TRUE(ContainsRtlChar(L"\x200F"));
    EXPECT_FALSE(ContainsRtlChar(L"plain \x00E9 text"));
    EXPECT_FALSE(ContainsRtlChar(L""));
}

TEST(CharScriptTest, CjkRangeEnds)
{
    const UINT cjk[] = {0x3040, 0x30FF, 0x34FF, 0x4E00, 0x9FAF, 0xF900, 0xFAFF, 0x20000, 0x2A6DF, 0x2F800, 0x2FA1F};
    const UINT other[] = {0x3039, 0x3500, 0x4DFF, 0x9FB0, 0xF8FF, 0xFB00, 0xAC00, 0x2A6E0, 0x2FA20, 0x41};
    for (UINT c : cjk)
    {
        EXPECT_TRUE(IsCjkChar(c)) << std::hex << c;
    }
    for (UINT c : other)
    {
        EXPECT_FALSE(IsCjkChar(c)) << std::hex << c;
    }
}

TEST(CharScriptTest, FoldCase)
{
    EXPECT_EQ(L'q', FoldCase(L'Q'));
    EXPECT_EQ(L'q', FoldCase(L'q'));
    EXPECT_EQ(L'[', FoldCase(L'['));
    EXPECT_EQ(L'\x00E4', FoldCase(L'\x00C4'));
    EXPECT_EQ(L'\x0434', FoldCase(L'\x0414'));   // Cyrillic De
    EXPECT_EQ(L'\x4E00', FoldCase(L'\x4E00'));
    EXPECT_EQ(L'\xFF41', FoldCase(L'\xFF21'));   // full-width A
}

TEST(CharScriptTest, FoldCaseTableGivesFoldCaseOfEveryUnit)
{
    const wchar_t* pTable = FoldCaseTable();
    int nDifferent = 0;
    // The counter is wider than 16 bits; a 16-bit one would wrap after 0xFFFF and never end the
    // loop.
    for (UINT ch = 0; ch <= 0xFFFF; ++ch)
    {
        nDifferent += pTable[ch] != FoldCase(static_cast<wchar_t>(ch)) ? 1 : 0;
    }
    EXPECT_EQ(0, nDifferent);
    EXPECT_EQ(static_cast<wchar_t>(0x00E4), pTable[0x00C4]);
    EXPECT_EQ(static_cast<wchar_t>(0x03B4), pTable[0x0394]);
}
