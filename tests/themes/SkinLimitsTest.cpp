#include "Shared/themes/Skin.h"

#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/SkinReader.h"
#include "tests/themes/SkinTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Every kind of number a description holds, pushed past the 32-bit limits
// or below zero.
const wchar_t kHostileMetrics[] = L"SB_TitleBarHeight=2147483647\r\n"
                                  L"SB_TitleBarCoord=-100,2147483647\r\n"
                                  L"SB_TitleBarCloseBtnWidth=-2147483648\r\n"
                                  L"SB_StatusBarHeight=-2147483648\r\n"
                                  L"SB_WndBorderWidth=-5\r\n"
                                  L"SB_WndBorderHeight=99999999999\r\n"
                                  L"SB_WndBorderRect=50,60,10,-20\r\n"
                                  L"SB_ScrollBarWidth=2147483647\r\n"
                                  L"SB_Button_Height=-1\r\n"
                                  L"DistBetweenControls=2147483647\r\n"
                                  L"DistBetweenStatusbarSections=-7\r\n"
                                  L"SB_Menu_IconSize=-4,100000\r\n"
                                  L"SB_Hint_TextDistFromCorner=-1,2147483647,5,-9\r\n"
                                  L"SB_SelectionBar_DistTopToClientArea=2147483647\r\n"
                                  L"SB_SelectionBar_DistLeftToClientArea=-3\r\n"
                                  L"FontNormalSize=2147483647\r\n"
                                  L"FontMenuSize=-5\r\n";
} // namespace

TEST(SkinLimitsTest, HugeAndNegativeMetricsAreClampedOnLoad)
{
    SkinTestHost host;
    EditedDefaultSkin edited(kHostileMetrics);
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(edited.IniPath(), CString(), false));
    const SkinPieces& p = skin.GetPieces();
    EXPECT_EQ(kMaxSkinLength, p.title.height);
    EXPECT_EQ(0, p.title.leftMaximized.left);
    EXPECT_EQ(kMaxSkinCoord, p.title.leftMaximized.top);
    EXPECT_EQ(0, p.title.buttonWidths[SkinTitleClose]);
    EXPECT_EQ(0, p.statusBar.height);
    EXPECT_EQ(0, p.border.width);
    EXPECT_EQ(kMaxSkinLength, p.border.height);
    EXPECT_EQ(kMaxSkinLength, skin.GetScrollBarWidth());
    EXPECT_EQ(0, skin.GetButtonHeight());
    EXPECT_EQ(kMaxSkinLength, skin.GetDistBetweenControls());
    EXPECT_EQ(0, skin.GetDistBetweenStatusbarSections());
    EXPECT_EQ(0, p.menu.iconSize.cx);
    EXPECT_EQ(kMaxSkinLength, p.menu.iconSize.cy);
    EXPECT_EQ(0, p.hintTextInsets.left);
    EXPECT_EQ(kMaxSkinLength, p.hintTextInsets.top);
    EXPECT_EQ(5, p.hintTextInsets.right);
    EXPECT_EQ(0, p.hintTextInsets.bottom);
    EXPECT_EQ(kMaxSkinLength, p.selection.distTop);
    EXPECT_EQ(0, p.selection.distLeft);
    EXPECT_EQ(720, skin.GetFontSize(SkinSpecNormal));
    EXPECT_EQ(40, skin.GetFontSize(SkinSpecMenu));
    // A rectangle is never inverted: its far corner lies at or beyond the near one.
    for (const RECT* pPiece : {&p.border.topLeft, &p.border.bottomRight, &p.title.fill, &p.title.leftNormal})
    {
        EXPECT_LE(pPiece->left, pPiece->right + 1);
        EXPECT_LE(pPiece->top, pPiece->bottom + 1);
    }
}

// The frame of the clamped skin: the client area is never upside down or
// outside the window, whether the window is large or smaller than the frame.
TEST(SkinLimitsTest, FrameOfAHostileSkinLaysOutSanely)
{
    SkinTestHost host;
    EditedDefaultSkin edited(kHostileMetrics);
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(edited.IniPath(), CString(), false));
    ASSERT_EQ(1, skin.GetScale());
    for (const RECT& window : {RECT{0, 0, 1024, 768}, RECT{100, 50, 500, 250}})
    {
        for (bool bMaximized : {false, true})
        {
            for (bool bStatusBar : {false, true})
            {
                const RECT client = skin.GetClientAreaRect(window, bStatusBar, bMaximized);
                EXPECT_LE(client.top, client.bottom) << bMaximized << bStatusBar;
                EXPECT_LE(client.left, client.right) << bMaximized << bStatusBar;
                EXPECT_GE(client.top, window.top);
                EXPECT_LE(client.top, window.bottom);
                EXPECT_GE(client.left, window.left);
                EXPECT_LE(client.left, window.right);
            }
        }
    }
    const RECT large = skin.GetClientAreaRect(RECT{0, 0, 1024, 768}, false, false);
    EXPECT_EQ(kMaxSkinLength, large.top); // the title bar, clamped
    const RECT small = skin.GetClientAreaRect(RECT{100, 50, 500, 250}, false, false);
    EXPECT_EQ(small.top, small.bottom); // the frame takes the whole window

    // Drawing the frame stays inside the skin image and ends.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(640, 480, 1, 32, nullptr);
    HGDIOBJ hOld = dc.SelectObject(bitmap.GetSafeHandle());
    const bool hover[3] = {};
    const bool pressed[3] = {};
    skin.DrawWindowFrame(&dc, RECT{0, 0, 640, 480}, true, hover, pressed, false, L"Caption", 0, true, nullptr);
    dc.SelectObject(hOld);
}

// The default skin is inside the limits: nothing of it is clamped.
TEST(SkinLimitsTest, DefaultSkinIsWithinTheLimits)
{
    SkinTestHost host;
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(DefaultSkinInfoPath(), CString(), false));
    EXPECT_EQ(30, skin.GetPieces().title.height);
    EXPECT_EQ(85, skin.GetFontSize(SkinSpecNormal));
    EXPECT_EQ(100, skin.GetFontSize(SkinSpecEdit));
    EXPECT_FALSE(host.LogContains(L"Error:"));
}

// A button may show another image of its bar's strip than its id's; an image
// the strip does not hold (past the counted images, or past the program's own
// buttons when a description does not count them) falls back to the id's.
TEST(SkinLimitsTest, ToolbarImagesPastTheStripShowTheIdsImage)
{
    SkinTestHost host;
    const std::vector<std::wstring> counts = {L"SB_BigToolBarButtonCount", L"SB_SmallToolBarButtonCount"};
    const struct
    {
        const wchar_t* pszOverride;
        bool bRemoveCounts;
        int nBigImages;
        int nSmallImages;
    } cases[] = {
        {L"", false, 41, 23},
        {L"", true, 34, 23},
        {L"SB_BigToolBarButtonCount=36\r\nSB_SmallToolBarButtonCount=30\r\n", false, 36, 30},
    };
    for (const auto& c : cases)
    {
        EditedDefaultSkin edited(c.pszOverride, c.bRemoveCounts ? counts : std::vector<std::wstring>());
        CSkin skin;
        ASSERT_TRUE(skin.LoadFromFile(edited.IniPath(), CString(), false)) << c.nBigImages;
        for (bool bSmall : {false, true})
        {
            const int nImages = bSmall ? c.nSmallImages : c.nBigImages;
            EXPECT_EQ(nImages, skin.GetToolbarImage(bSmall, 18, nImages));
            EXPECT_EQ(18, skin.GetToolbarImage(bSmall, 18, nImages + 1));
            EXPECT_EQ(18, skin.GetToolbarImage(bSmall, 18, 0));
            EXPECT_EQ(-1, skin.GetToolbarImage(bSmall, -1, 5));
        }
    }
}
