#include "Shared/themes/Skin.h"

#include "Shared/core/Color.h"
#include "Shared/document/images/DibImage.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CDC.h"

#include <gtest/gtest.h>

TEST(SkinDefaultsTest, ColourTableHoldsTheDerivedColours)
{
    CSkin skin;
    EXPECT_EQ(&skin, CSkin::GetSkin());
    CColor selection(skin.GetColor(SkinColorListCtlSelection));
    selection.AddToChannels(8);
    EXPECT_EQ(static_cast<COLORREF>(selection), skin.GetColor(SkinColorListCtlSelectionInactive));
    EXPECT_EQ(skin.GetColor(SkinColorFont), skin.GetColor(SkinColorFontBtnNormal));
    EXPECT_EQ(skin.GetColor(SkinColorInactiveFont), skin.GetColor(SkinColorFontBtnDisabled));
    EXPECT_EQ(skin.GetColor(SkinColorTreeOutlineHighlighted), skin.GetColor(SkinColorTextEditorDefaultTableFrame));
    EXPECT_EQ(0u, skin.GetColor(SkinColorCount));
    skin.SetColor(SkinColorTextEditorDefaultTableFrame, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), skin.GetColor(39));
    EXPECT_EQ(1, skin.GetScale());
}

TEST(SkinDefaultsTest, ObjectSizesAndIconDrawing)
{
    CSkin skin;
    SIZE glyph = skin.GetObjectGlyphSize();
    SIZE icon = skin.GetAttachmentIconSize();
    EXPECT_GT(glyph.cx, 0);
    EXPECT_GT(icon.cy, glyph.cy);
    RECT rect = {10, 20, 10 + icon.cx - 1, 20 + icon.cy - 1};
    RECT caption = skin.DrawAttachmentIcon(nullptr, rect, nullptr);
    const RECT& insets = skin.GetAttachmentCaptionInsets();
    EXPECT_EQ(rect.left + insets.left, caption.left);
    EXPECT_EQ(rect.top + insets.top, caption.top);
    EXPECT_EQ(rect.bottom - insets.bottom, caption.bottom);
    EXPECT_NE(nullptr, skin.GetNormalFont()->GetSafeHandle());

    // The default glyphs draw inside their rectangle and leave the rest alone.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ hOld = dc.SelectObject(bitmap.GetSafeHandle());
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 255));
    skin.DrawTreeIconInRect(&dc, {4, 4, 19, 19}, SkinTreeIconChecked, nullptr);
    bool bDrawn = false;
    for (int y = 4; y <= 19; ++y)
    {
        for (int x = 4; x <= 19; ++x)
        {
            bDrawn = bDrawn || dc.GetPixel(x, y) != RGB(255, 0, 255);
        }
    }
    EXPECT_TRUE(bDrawn);
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(RGB(255, 0, 255), dc.GetPixel(i, 25));
        EXPECT_EQ(RGB(255, 0, 255), dc.GetPixel(25, i));
    }

    // Extra transparency fades the glyph toward the background.
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    skin.DrawTreeIconInRect(&dc, {4, 4, 19, 19}, SkinTreeIconUnchecked, nullptr);
    EXPECT_EQ(skin.GetColor(SkinColorFont), dc.GetPixel(6, 10));
    DibBlendParams faded;
    faded.m_nExtraTransparency = 60;
    const COLORREF crBack = RGB(255, 255, 255);
    faded.m_pBackground = &crBack;
    skin.DrawTreeIconInRect(&dc, {4, 4, 19, 19}, SkinTreeIconUnchecked, &faded);
    EXPECT_EQ(static_cast<COLORREF>(CColor::Mix(skin.GetColor(SkinColorFont), crBack, 60)), dc.GetPixel(6, 10));
    dc.SelectObject(hOld);
}
