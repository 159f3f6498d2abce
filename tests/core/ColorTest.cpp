/*
 * Fixes the byte layout and the integer arithmetic of CColor. Colours are compared as whole
 * COLORREF values, so the fourth byte takes part in the checks as well. The expected numbers
 * depend on division that truncates toward zero; rounding would change several of them.
 */
#include "Shared/core/Color.h"

#include <gtest/gtest.h>

namespace
{
TEST(ColorTest, MemoryOrderIsRedGreenBlueExtra)
{
    // The lowest byte of the value is red and comes first in memory.
    const CColor color(0x44332211);
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(&color);
    EXPECT_EQ(4u, sizeof(CColor));
    EXPECT_EQ(0x11, pBytes[0]);
    EXPECT_EQ(0x22, pBytes[1]);
    EXPECT_EQ(0x33, pBytes[2]);
    EXPECT_EQ(0x44, pBytes[3]);
    EXPECT_EQ(0x44332211u, static_cast<COLORREF>(color));
    EXPECT_EQ(0u, static_cast<COLORREF>(CColor()));
}

TEST(ColorTest, AddToChannelsClamps)
{
    CColor up(250, 0, 128, 7);
    up.AddToChannels(8);
    // 250 + 8 stops at 255 and 128 + 8 gives 136, while the fourth byte stays 7 because it is no
    // colour channel.
    EXPECT_EQ(static_cast<COLORREF>(CColor(255, 8, 136, 7)), static_cast<COLORREF>(up));
    CColor down(5, 0, 128);
    down.AddToChannels(-8);
    EXPECT_EQ(static_cast<COLORREF>(CColor(0, 0, 120)), static_cast<COLORREF>(down));
}

TEST(ColorTest, BlendToTruncatesTowardZeroAndKeepsTheFourthByte)
{
    struct Case
    {
        CColor from;
        COLORREF crTarget;
        int nPercent;
        CColor expected;
    };
    // Every channel moves by (target - channel) x percent / 100. In the first case -250 x 16 / 100
    // = -40 gives 210; in the second, 255 x 50 / 100 = 127 takes red up to 127 and blue down from
    // 255 to 128.
    const Case cases[] = {
        {CColor(250, 250, 250, 9), RGB(0, 0, 0), 16, CColor(210, 210, 210, 9)},
        {CColor(0, 100, 255), RGB(255, 100, 0), 50, CColor(127, 100, 128)},
        // 33 x -10 / 100 = -3.3 truncates to -3, 33 x 10 / 100 = 3.3 to 3.
        {CColor(20, 10, 0), RGB(10, 20, 0), 33, CColor(17, 13, 0)},
        {CColor(10, 20, 30), RGB(200, 200, 200), 0, CColor(10, 20, 30)},
        {CColor(10, 20, 30), RGB(200, 210, 220), 100, CColor(200, 210, 220)},
    };
    for (const Case& c : cases)
    {
        CColor color = c.from;
        color.BlendTo(c.crTarget, c.nPercent);
        EXPECT_EQ(static_cast<COLORREF>(c.expected), static_cast<COLORREF>(color)) << c.nPercent;
    }
}

TEST(ColorTest, MixUsesIntegerArithmetic)
{
    EXPECT_EQ(RGB(127, 127, 127), static_cast<COLORREF>(CColor::Mix(RGB(0, 0, 0), RGB(255, 255, 255), 50)));
    EXPECT_EQ(RGB(0, 0, 0), static_cast<COLORREF>(CColor::Mix(RGB(255, 255, 255), RGB(0, 0, 0), 100)));
    // The fourth byte of the inputs does not survive.
    EXPECT_EQ(RGB(10, 20, 30), static_cast<COLORREF>(CColor::Mix(0xFF000000 | RGB(10, 20, 30), RGB(0, 0, 0), 0)));
    // A negative percentage moves away from the target; the low byte is kept.
    EXPECT_EQ(RGB(110, 0, 0), static_cast<COLORREF>(CColor::Mix(RGB(100, 0, 0), RGB(0, 0, 0), -10)));
}

TEST(ColorTest, ContrastAndGrey)
{
    // 127 and 128 are the two sides of the switch between a white and a black contrast colour.
    EXPECT_EQ(0u, CColor::Contrast(RGB(128, 128, 128)));
    EXPECT_EQ(0xFFFFFFu, CColor::Contrast(RGB(127, 127, 127)));
    // Grey of (200, 100, 0) is (2200 + 1600) >> 5 = 118.
    EXPECT_EQ(RGB(118, 118, 118), static_cast<COLORREF>(CColor::Grayed(RGB(200, 100, 0), 100)));
    // Halfway to grey 118: 200 - 41 = 159, 100 + 9 = 109 and 0 + 59 = 59.
    EXPECT_EQ(RGB(159, 109, 59), static_cast<COLORREF>(CColor::Grayed(RGB(200, 100, 0), 50)));
}
} // namespace
