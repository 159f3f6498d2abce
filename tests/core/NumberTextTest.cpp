#include "Shared/core/NumberText.h"

#include <gtest/gtest.h>

TEST(NumberTextTest, ComputedValuesReadAsTheUserExpects)
{
    struct
    {
        double value;
        int width;
        const wchar_t* text;
    } const cases[] = {
        {0.1 + 0.2, 0, L"0.3"},
        {3.0, 0, L"3"},
        {12.5, 0, L"12.5"},
        {2.0 / 3.0, 0, L"0.666666666667"},
        {1e-15, 0, L"0"},
        {-1e-15, 0, L"0"},
        // More than five 9s round up, carrying over the point.
        {1.9999999, 0, L"2"},
        {0.12999999, 0, L"0.13"},
        {9.9999999, 0, L"10"},
        {-0.9999999, 0, L"-1"},
        {0.1299999, 0, L"0.1299999"},
        {99999.9, 0, L"99999.9"},
        // A final 1 after five or more 0s goes, and so do the zeros.
        {2.1000001, 0, L"2.1"},
        {3.000001, 0, L"3"},
        {2.100001, 0, L"2.100001"},
        {100000.1, 0, L"100000.1"},
        // Padding comes after the sign.
        {1.5, 5, L"001.5"},
        {-7.0, 3, L"-07"},
        {123.0, 2, L"123"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.text, FormatNumberText(c.value, c.width)) << c.value;
    }
}
