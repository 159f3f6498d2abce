#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/DrawPrimitives.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A memory DC with a 24-bit bitmap of the given size, filled white.
class MemoryCanvas
{
public:
    MemoryCanvas(int nWidth, int nHeight)
    {
        m_dc.CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* pBits = nullptr;
        m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0));
        m_hOld = m_dc.SelectObject(m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, RGB(255, 255, 255));
    }
    ~MemoryCanvas() { m_dc.SelectObject(m_hOld); }

    CBufferedPaintDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }

private:
    CBufferedPaintDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld = nullptr;
};
} // namespace

TEST(DrawPrimitivesTest, GradientRowsStepFromTheTopColour)
{
    struct Case
    {
        int nRow;
        BYTE nLevel;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 63}, Case{2, 127}, Case{3, 191}})
    {
        EXPECT_EQ(RGB(c.nLevel, c.nLevel, c.nLevel), GetGradientRowColor(RGB(0, 0, 0), RGB(255, 255, 255), c.nRow, 4))
            << c.nRow;
    }
}

TEST(DrawPrimitivesTest, GlassColoursAreTheColourLightenedByThePercentage)
{
    GlassColors full = GetGlassColors(RGB(100, 20, 0), 100.0);
    EXPECT_EQ(RGB(70, 0, 0), full.crFrame); // darkened by 30, clamped
    EXPECT_EQ(RGB(100 + 155 * 70 / 100, 20 + 235 * 70 / 100, 255 * 70 / 100), full.crUpperTop);
    EXPECT_EQ(RGB(100 + 155 * 30 / 100, 20 + 235 * 30 / 100, 255 * 30 / 100), full.crUpperBottom);
    EXPECT_EQ(RGB(100, 20, 0), full.crLowerTop);
    EXPECT_EQ(RGB(100 + 155 * 20 / 100, 20 + 235 * 20 / 100, 255 * 20 / 100), full.crLowerBottom);
    GlassColors half = GetGlassColors(RGB(0, 0, 0), 50.0);
    EXPECT_EQ(RGB(89, 89, 89), half.crUpperTop); // 35 %
    GlassColors none = GetGlassColors(RGB(10, 20, 30), 0.0);
    EXPECT_EQ(RGB(10, 20, 30), none.crUpperTop);
}

TEST(DrawPrimitivesTest, FramedGlassRectRows)
{
    const COLORREF crColor = RGB(0, 0, 200);
    GlassColors colors = GetGlassColors(crColor, 100.0);
    // 5 pixels high with a frame: two light rows, one lower row inside the frame.
    MemoryCanvas canvas(10, 8);
    DrawGlassRect(&canvas.DC(), {0, 0, 10, 5}, crColor, true, false, 100.0);
    EXPECT_EQ(colors.crFrame, canvas.Pixel(0, 0));
    EXPECT_EQ(colors.crFrame, canvas.Pixel(9, 4));
    EXPECT_EQ(colors.crUpperTop, canvas.Pixel(4, 1));
    EXPECT_EQ(GetGradientRowColor(colors.crUpperTop, colors.crUpperBottom, 1, 2), canvas.Pixel(4, 2));
    EXPECT_EQ(colors.crLowerTop, canvas.Pixel(4, 3));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(4, 6));

    // 2 pixels high: the frame alone.
    MemoryCanvas thin(10, 4);
    DrawGlassRect(&thin.DC(), {0, 0, 10, 2}, crColor, true, true, 100.0);
    EXPECT_EQ(RGB(255, 255, 255), thin.Pixel(0, 0)); // round frame: no corner pixel
    EXPECT_EQ(colors.crFrame, thin.Pixel(4, 0));
    EXPECT_EQ(colors.crFrame, thin.Pixel(4, 1));
}

TEST(DrawPrimitivesTest, HaloOffsetsForSizeTwo)
{
    POINT offsets[16] = {};
    ASSERT_EQ(12, CBufferedPaintDC::GetHaloOffsets(2, offsets, 16));
    std::vector<std::pair<int, int>> actual;
    for (int i = 0; i < 12; ++i)
    {
        actual.emplace_back(offsets[i].x, offsets[i].y);
    }
    std::vector<std::pair<int, int>> expected = {{1, 2}, {3, 2}, {2, 3}, {2, 1}, {1, 1}, {3, 3},
                                                 {1, 3}, {3, 1}, {0, 2}, {4, 2}, {2, 4}, {2, 0}};
    EXPECT_EQ(expected, actual);
    EXPECT_EQ(0, CBufferedPaintDC::GetHaloOffsets(0, nullptr, 0));
}

TEST(DrawPrimitivesTest, TextWithHaloDrawsAContrastingOutline)
{
    MemoryCanvas canvas(60, 30);
    CBufferedPaintDC& dc = canvas.DC();
    dc.SelectDefaultFont();
    dc.FillSolidRect(0, 0, 60, 30, RGB(128, 128, 128));
    dc.SetTextColor(RGB(255, 255, 255)); // its contrast is black
    dc.SetBkMode(OPAQUE);
    RECT rect = {0, 0, 60, 30};
    dc.DrawTextWithHalo(L"WW", 2, &rect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, 2);
    bool bBlack = false;
    bool bWhite = false;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            bBlack = bBlack || canvas.Pixel(x, y) == RGB(0, 0, 0);
            bWhite = bWhite || canvas.Pixel(x, y) == RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(bBlack);
    EXPECT_TRUE(bWhite);
    EXPECT_EQ(OPAQUE, dc.GetBkMode());
    EXPECT_EQ(RGB(255, 255, 255), dc.GetTextColor());

    RECT measure = {0, 0, 0, 0};
    dc.DrawTextWithHalo(L"WW", 2, &measure, DT_CALCRECT | DT_SINGLELINE, 2);
    EXPECT_EQ(0, measure.left);
    EXPECT_EQ(0, measure.top);
    EXPECT_GT(measure.right, 4);
}
