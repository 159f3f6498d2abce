/*
 * Draws into a small memory DC through the wrapper classes and reads single pixels back to check
 * fills, frames, regions and pens. The MemoryDC fixture selects a bitmap before each test and puts
 * the old one back afterwards. Other tests follow who owns a GDI handle when it is selected,
 * attached or detached.
 */
#include "Shared/framework/CDC.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CBrush.h"
#include "Shared/framework/CClientDC.h"
#include "Shared/framework/CPen.h"
#include "Shared/framework/CRgn.h"

#include <gtest/gtest.h>

namespace
{
// A 20 x 20 memory DC with a bitmap compatible with the screen.
class MemoryDC : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CClientDC screen(nullptr);
        ASSERT_NE(nullptr, screen.GetSafeHdc());
        ASSERT_TRUE(m_dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(m_bitmap.CreateCompatibleBitmap(&screen, 20, 20));
        // The previous bitmap is kept for TearDown. m_bitmap is declared after m_dc and so is
        // destroyed first, and GDI does not delete a bitmap that is still selected.
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        ASSERT_NE(nullptr, m_pOldBitmap);
    }

    void TearDown() override
    {
        // The pointer is still null when SetUp stopped at an earlier assertion.
        if (m_pOldBitmap != nullptr)
        {
            m_dc.SelectObject(m_pOldBitmap);
        }
    }

    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
};
} // namespace

TEST_F(MemoryDC, FillsAndFramesThroughTheWrappers)
{
    m_dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(255, 255, 255));
    // This overload takes a position and a size, so it covers 2 to 4 on both axes: (4,4) is filled
    // and (5,5) is not.
    m_dc.FillSolidRect(2, 2, 3, 3, RGB(10, 20, 30));
    EXPECT_EQ(RGB(10, 20, 30), m_dc.GetPixel(4, 4));
    EXPECT_EQ(RGB(255, 255, 255), m_dc.GetPixel(5, 5));

    // Right and bottom are exclusive, so the frame runs from 10 to 14. The corner pixel (14,10)
    // takes the second colour, as does (10,14), and the inside stays white.
    m_dc.Draw3dRect(CRect(10, 10, 15, 15), RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(RGB(255, 0, 0), m_dc.GetPixel(10, 10));
    EXPECT_EQ(RGB(255, 0, 0), m_dc.GetPixel(13, 10));
    EXPECT_EQ(RGB(0, 0, 255), m_dc.GetPixel(14, 10));
    EXPECT_EQ(RGB(0, 0, 255), m_dc.GetPixel(10, 14));
    EXPECT_EQ(RGB(255, 255, 255), m_dc.GetPixel(12, 12));

    CBrush brush(RGB(0, 255, 0));
    CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(0, 16, 4, 20));
    EXPECT_TRUE(region.PtInRegion(3, 19));
    EXPECT_TRUE(m_dc.FillRgn(&region, &brush));
    EXPECT_EQ(RGB(0, 255, 0), m_dc.GetPixel(3, 19));
}

TEST_F(MemoryDC, SelectReturnsThePreviousObjectAndLeavesOwnershipAlone)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pStock = m_dc.SelectObject(&red);
    ASSERT_NE(nullptr, pStock);
    EXPECT_EQ(::GetStockObject(BLACK_PEN), pStock->GetSafeHandle());

    // The previous pen comes back as a wrapper of the same handle, which the
    // CDC neither deletes nor hands out twice.
    CPen* pPrevious = m_dc.SelectObject(&blue);
    EXPECT_EQ(red.GetSafeHandle(), pPrevious->GetSafeHandle());
    EXPECT_EQ(blue.GetSafeHandle(), m_dc.SelectObject(&red)->GetSafeHandle());
    // Selecting blue pushes red out once more, and the same wrapper pointer comes back for it.
    EXPECT_EQ(pPrevious, m_dc.SelectObject(&blue));

    m_dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(255, 255, 255));
    m_dc.SelectObject(&red);
    m_dc.MoveTo(0, 5);
    // LineTo leaves out its end point, so x = 19 is the last pixel drawn.
    m_dc.LineTo(20, 5);
    EXPECT_EQ(RGB(255, 0, 0), m_dc.GetPixel(10, 5));
    // The pens are locals and die before the fixture's DC, so neither may stay selected.
    m_dc.SelectObject(pStock);

    LOGPEN logPen = {};
    EXPECT_EQ(static_cast<int>(sizeof(LOGPEN)), red.GetLogPen(&logPen));
    EXPECT_EQ(RGB(255, 0, 0), logPen.lopnColor);
}

TEST(CDC, AttachedHandleIsDeletedUnlessDetached)
{
    HDC hDC = ::CreateCompatibleDC(nullptr);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(hDC));
        EXPECT_EQ(hDC, dc.Detach());
    }
    // The DC still answers, so the wrapper's destructor left the detached handle alone.
    EXPECT_NE(0, ::GetDeviceCaps(hDC, BITSPIXEL));
    {
        CDC dc;
        dc.Attach(hDC);
    }
    // GetObjectType gives 0 for a handle that is no longer valid.
    EXPECT_EQ(0u, ::GetObjectType(hDC));
}
