/*
 * Checks what a CSkin offers straight after construction, with no skin file loaded: its colour
 * table, object sizes and fonts, and drawing calls that must leave the target untouched.
 */
#include "Shared/themes/Skin.h"

#include "Shared/core/Color.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CDC.h"

#include <gtest/gtest.h>

TEST(SkinDefaultsTest, ColourTableHoldsTheDerivedColours)
{
    CSkin skin;
    EXPECT_EQ(&skin, CSkin::GetSkin());
    // The inactive selection colour is the active one with 8 added to its channels.
    CColor selection(skin.GetColor(SkinColorListCtlSelection));
    selection.AddToChannels(8);
    EXPECT_EQ(static_cast<COLORREF>(selection), skin.GetColor(SkinColorListCtlSelectionInactive));
    EXPECT_EQ(skin.GetColor(SkinColorFont), skin.GetColor(SkinColorFontBtnNormal));
    EXPECT_EQ(skin.GetColor(SkinColorInactiveFont), skin.GetColor(SkinColorFontBtnDisabled));
    EXPECT_EQ(skin.GetColor(SkinColorTreeOutlineHighlighted), skin.GetColor(SkinColorTextEditorDefaultTableFrame));
    // The index SkinColorCount yields 0 instead of a table entry.
    EXPECT_EQ(0u, skin.GetColor(SkinColorCount));
    skin.SetColor(SkinColorTextEditorDefaultTableFrame, RGB(1, 2, 3));
    // Reads the colour just set by its plain number, which pins that entry to index 39.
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
    // Right and bottom are inclusive here, hence the -1.
    RECT rect = {10, 20, 10 + icon.cx - 1, 20 + icon.cy - 1};
    // Even without a device context the call returns the caption rectangle, which is the given one
    // less the insets.
    RECT caption = skin.DrawAttachmentIcon(nullptr, rect, nullptr);
    const RECT& insets = skin.GetAttachmentCaptionInsets();
    EXPECT_EQ(rect.left + insets.left, caption.left);
    EXPECT_EQ(rect.top + insets.top, caption.top);
    EXPECT_EQ(rect.bottom - insets.bottom, caption.bottom);
    EXPECT_NE(nullptr, skin.GetNormalFont()->GetSafeHandle());

    // Without a loaded image nothing is drawn.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ hOld = dc.SelectObject(bitmap.GetSafeHandle());
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 0, 255));
    skin.DrawTreeIconInRect(&dc, {4, 4, 19, 19}, SkinTreeIconChecked, nullptr);
    skin.DrawAttachmentIcon(&dc, {0, 0, 39, 39}, nullptr);
    // The diagonal crosses both drawing areas, so paint on it would change the fill colour.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(RGB(255, 0, 255), dc.GetPixel(i, i));
    }
    dc.SelectObject(hOld);
}
