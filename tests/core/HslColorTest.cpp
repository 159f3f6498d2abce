/*
 * Checks conversions from RGB to HSL and YCbCr and back, together with the hue arithmetic on a
 * circle of 360 degrees. The tables pin down rounding and edge behaviour as well as plain colours:
 * channels are truncated, out-of-range channels are clamped, and a hue is wrapped only as far as
 * each function allows. A change in the order of floating point operations can therefore alter an
 * expected value by one.
 */
#include "Shared/core/HslColor.h"
#include "Shared/core/YCbCrColor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// For RGB(200, 100, 50) the lightness is (200 + 50) / 2 / 255, the saturation (200 - 50) / (200 +
// 50) = 0.6 and the hue 60 * (100 - 50) / 150 = 20. Greys have no hue, so both hue and saturation
// are 0.
TEST(HslColorTest, FromRgb)
{
    struct Case
    {
        COLORREF cr;
        int nHue;
        double dLightness;
        double dSaturation;
    };
    const Case cases[] = {
        {RGB(255, 0, 0), 0, 0.5, 1.0},
        {RGB(0, 255, 0), 120, 0.5, 1.0},
        {RGB(0, 0, 255), 240, 0.5, 1.0},
        {RGB(255, 0, 255), 300, 0.5, 1.0},   // negative H wrapped by one turn
        {RGB(255, 128, 0), 30, 0.5, 1.0},
        {RGB(10, 20, 30), 209, 20 / 255.0, 0.5}, // 209.99.. truncated
        {RGB(200, 100, 50), 20, 125 / 255.0, 0.6},
        {RGB(128, 128, 128), 0, 128 / 255.0, 0.0},
        {RGB(0, 0, 0), 0, 0.0, 0.0},
        {RGB(255, 255, 255), 0, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        CHslColor hsl;
        hsl.FromRgb(c.cr);
        EXPECT_EQ(c.nHue, hsl.m_hue) << std::hex << c.cr;
        EXPECT_NEAR(c.dLightness, hsl.m_lightness, 1e-9) << std::hex << c.cr;
        EXPECT_NEAR(c.dSaturation, hsl.m_saturation, 1e-9) << std::hex << c.cr;
    }
}

TEST(HslColorTest, ToRgb)
{
    struct Case
    {
        int nHue;
        double dLightness;
        double dSaturation;
        COLORREF cr;
    };
    const Case cases[] = {
        {0, 0.5, 1.0, RGB(255, 0, 0)},
        {120, 0.5, 1.0, RGB(0, 255, 0)},
        {240, 0.5, 1.0, RGB(0, 0, 255)},
        {0, 0.5, 0.0, RGB(127, 127, 127)}, // grey: trunc(0.5 x 255)
        {30, 0.25, 0.5, RGB(95, 63, 31)},
        {200, 0.75, 0.5, RGB(159, 201, 223)},
        {-60, 0.5, 1.0, RGB(255, 0, 254)}, // within the single wrap
        {400, 0.5, 1.0, RGB(255, 170, 0)}, // within the single wrap
        {720, 0.5, 1.0, RGB(0, 0, 0)},     // beyond it: not wrapped further
    };
    for (const Case& c : cases)
    {
        CHslColor hsl;
        hsl.m_hue = c.nHue;
        hsl.m_lightness = c.dLightness;
        hsl.m_saturation = c.dSaturation;
        EXPECT_EQ(c.cr, hsl.ToRgb()) << c.nHue << " " << c.dLightness << " " << c.dSaturation;
    }
}

// With bounds 0.2 and 0.8, h = 0.1 lies on the rising part: 0.2 + 0.6 * 6 * 0.1 = 0.56. One turn
// is added or removed at most, so 2.5 becomes 1.5, lies beyond the sloping parts and gives the
// lower bound.
TEST(HslColorTest, HueToRgbWrapsOnce)
{
    struct Case
    {
        double h;
        double dResult;
    };
    const Case cases[] = {
        {0.1, 0.56}, {0.4, 0.8}, {0.6, 0.44}, {0.9, 0.2}, {-0.5, 0.8}, {1.5, 0.8}, {2.5, 0.2},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.dResult, HslHueToRgb(0.2, 0.8, c.h), 1e-12) << c.h;
    }
}

// Whole turns are repeated until the hue lies in 0 to 360, both ends included: -725 + 3 * 360 =
// 355. 360 is not folded to 0, so 720 stops at 360.
TEST(HslColorTest, NormalizeHue)
{
    const int cases[][2] = {{725, 5}, {-10, 350}, {360, 360}, {0, 0}, {720, 360}, {-360, 0}, {-725, 355}};
    for (const auto& c : cases)
    {
        int nHue = c[0];
        NormalizeHue(nHue);
        EXPECT_EQ(c[1], nHue) << c[0];
    }
}

// Up to 180 apart, the result is the first hue minus the second. Further apart, it is the straight
// distance minus 360 in either order: 290 - 360 = -70. The sign then does not tell which hue came
// first.
TEST(HslColorTest, HueDifference)
{
    const int cases[][3] = {{10, 300, -70}, {300, 10, -70}, {100, 50, 50}, {50, 100, -50},
                            {0, 180, -180}, {180, 0, 180}, {0, 181, -179}, {181, 0, -179}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c[2], HueDifference(c[0], c[1])) << c[0] << " " << c[1];
    }
}

TEST(HslColorTest, HueDifferenceMagnitudeIsTheCircleDistance)
{
    for (int a = 0; a < 360; a += 5)
    {
        for (int b = 0; b < 360; b += 5)
        {
            const int nStraight = std::abs(a - b);
            const int nDistance = nStraight > 180 ? 360 - nStraight : nStraight;
            ASSERT_EQ(nDistance, std::abs(HueDifference(a, b))) << a << " " << b;
        }
    }
}

// The luma weights add up to 1 and each set of chroma weights to 0, so black and white have no
// chroma.
TEST(YCbCrColorTest, FromRgb)
{
    struct Case
    {
        COLORREF cr;
        double y;
        double cb;
        double cr2;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), 0.0, 0.0, 0.0},
        {RGB(255, 255, 255), 1.0, 0.0, 0.0},
        {RGB(255, 0, 0), 0.2989, -0.1687, 0.5},
        {RGB(0, 255, 0), 0.5866, -0.3313, -0.4184},
        {RGB(0, 0, 255), 0.1145, 0.5, -0.0816},
    };
    for (const Case& c : cases)
    {
        CYCbCrColor color;
        color.FromRgb(c.cr);
        EXPECT_NEAR(c.y, color.m_y, 1e-9) << std::hex << c.cr;
        EXPECT_NEAR(c.cb, color.m_cb, 1e-9) << std::hex << c.cr;
        EXPECT_NEAR(c.cr2, color.m_cr, 1e-9) << std::hex << c.cr;
    }
}

// In the first row green drops below 1 and is truncated to 163 while red is clamped. In the
// second, the negative m_cb lifts green from 0 to 44.
TEST(YCbCrColorTest, ToRgbClampsAndTruncates)
{
    struct Case
    {
        double y;
        double cb;
        double cr;
        COLORREF rgb;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.5, RGB(255, 163, 255)}, // red above 1 clamps
        {0.0, -0.5, 0.0, RGB(0, 44, 0)},     // blue below 0 clamps
        {0.5, 0.0, 0.0, RGB(127, 127, 127)},
    };
    for (const Case& c : cases)
    {
        CYCbCrColor color;
        color.m_y = c.y;
        color.m_cb = c.cb;
        color.m_cr = c.cr;
        EXPECT_EQ(c.rgb, color.ToRgb()) << c.y << " " << c.cb << " " << c.cr;
    }
}
} // namespace
