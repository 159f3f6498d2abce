/*
 * Checks the colour menu in two ways: the brightness arithmetic and the lookup of the selected
 * cell are called directly on a menu that has no window, while choices are made by scripted keys,
 * wheel turns and clicks. A test queues steps in a CMenuScript, Run plays them against the menu,
 * and what the owner was told is then read from m_owner.m_log as text, such as "color" with a
 * decimal number. The log grows from one Run to the next, so it is cleared where an older entry
 * could satisfy a later check.
 */
#include "Shared/controls/SColorMenu.h"

#include "Shared/controls/SMenu.h"
#include "tests/controls/MenuFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
int Brightness(COLORREF cr)
{
    return GetRValue(cr) + GetGValue(cr) + GetBValue(cr);
}

TEST(SColorMenuBrightnessTest, GreysStayAtZeroAndColoursGoSeventyPercentToWhiteAtHundred)
{
    for (int i = 0; i < CSColorMenu::kCount; ++i)
    {
        const COLORREF cr = ColorPickerPalette[i];
        // Brightness 50 is the neutral point, where the palette colour comes back unchanged.
        EXPECT_EQ(cr, CSColorMenu::ApplyBrightness(cr, 50)) << i;
        const COLORREF light = CSColorMenu::ApplyBrightness(cr, 100);
        // Each channel moves 70 percent of its distance to 255, cut down to a whole number: 80
        // becomes 80 + int(122.5) = 202. The 1e-9 keeps a product that should be whole from
        // landing just below it and losing one in the cast.
        EXPECT_EQ(GetRValue(cr) + static_cast<int>(0.7 * (255 - GetRValue(cr)) + 1e-9), GetRValue(light)) << i;
        EXPECT_EQ(GetGValue(cr) + static_cast<int>(0.7 * (255 - GetGValue(cr)) + 1e-9), GetGValue(light)) << i;
        EXPECT_EQ(GetBValue(cr) + static_cast<int>(0.7 * (255 - GetBValue(cr)) + 1e-9), GetBValue(light)) << i;
        const COLORREF dark = CSColorMenu::ApplyBrightness(cr, 0);
        if (GetRValue(cr) == GetGValue(cr) && GetGValue(cr) == GetBValue(cr))
        {
            EXPECT_EQ(cr, dark) << "grey " << i;
        }
        else
        {
            EXPECT_LT(Brightness(dark), Brightness(cr)) << i;
            EXPECT_LE(Brightness(dark), Brightness(CSColorMenu::ApplyBrightness(cr, 25))) << i;
        }
    }
    EXPECT_EQ(RGB(254, 248, 202), CSColorMenu::ApplyBrightness(RGB(252, 233, 80), 100));
}

TEST(SColorMenuBrightnessTest, SelectedColourIsFoundOnlyWhenACellDeliversIt)
{
    CSColorMenu menu(nullptr, true);
    menu.SetBrightness(70);
    // At 70 the cells hold adjusted colours, so the colour to look up comes from GetCellColor and
    // not from the palette.
    menu.SetSelectedColor(menu.GetCellColor(7));
    EXPECT_EQ(7, menu.GetSelected());
    menu.SetSelectedColor(ColorPickerPalette[7]); // the unadjusted colour is not delivered at 70
    EXPECT_EQ(-1, menu.GetSelected());
    menu.SetSelectedColor(menu.GetCellColor(40));
    EXPECT_EQ(40, menu.GetSelected());
    menu.SetSelectedColor(kColorAutomatic);
    EXPECT_EQ(-1, menu.GetSelected());
    menu.SetBrightness(50);
    // At 50 the cells hold the palette colours again, so plain black is found, in cell 44.
    menu.SetSelectedColor(RGB(0, 0, 0));
    EXPECT_EQ(44, menu.GetSelected());
    // Values outside 0 to 100 are clamped: 103 gives 100 and -5 gives 0.
    menu.SetBrightness(103);
    EXPECT_EQ(100, menu.GetBrightness());
    menu.SetBrightness(-5);
    EXPECT_EQ(0, menu.GetBrightness());
}

class SColorMenuTest : public MenuFixture
{
protected:
    // nElement is a palette cell index or one of the Element constants. Scripts call this from
    // lambdas, so the rectangle is read when the step runs and not while the script is being
    // built.
    POINT ElementPoint(CSColorMenu& menu, int nElement)
    {
        return ScreenCentre(menu.GetSafeHwnd(), menu.GetElementRect(nElement));
    }
};

TEST_F(SColorMenuTest, ChoicesDeliverAdjustedAutomaticAndNoneColours)
{
    CSColorMenu menu(nullptr, true);
    ASSERT_TRUE(menu.Create(&m_owner));
    CMenuScript script;
    script.Key(VK_ADD)
        .Do([&]() {
            // One press steps the brightness by 5, from 50 to 55. Two wheel notches down then give
            // 45, a click on the percent element goes back to 50, and the plus element gives 55
            // again.
            EXPECT_EQ(55, menu.GetBrightness());
            EXPECT_TRUE(m_sounds.Played(L"Hoover"));
        })
        // The wheel goes to the window under the pointer, wherever the
        // tests before left it.
        .MoveTo([&]() { return ElementPoint(menu, CSColorMenu::ElementPercent); })
        .Wheel(-WHEEL_DELTA)
        .Wheel(-WHEEL_DELTA)
        .Do([&]() { EXPECT_EQ(45, menu.GetBrightness()); })
        .Click([&]() { return ElementPoint(menu, CSColorMenu::ElementPercent); })
        .Do([&]() { EXPECT_EQ(50, menu.GetBrightness()); })
        .Click([&]() { return ElementPoint(menu, CSColorMenu::ElementPlus); })
        .Do([&]() {
            EXPECT_EQ(55, menu.GetBrightness());
            EXPECT_TRUE(menu.IsWindowVisible());
        })
        .Click([&]() { return ElementPoint(menu, 12); });
    Run(menu, script);
    EXPECT_FALSE(menu.IsWindowVisible());
    ASSERT_FALSE(m_owner.m_log.empty());
    // The colour is the first message, ahead of "closed", and carries the brightness of 55 that
    // was set before the click.
    EXPECT_EQ("color " + std::to_string(CSColorMenu::ApplyBrightness(ColorPickerPalette[12], 55)), m_owner.m_log[0]);
    EXPECT_EQ(12, menu.GetSelected());
    EXPECT_TRUE(m_owner.Logged("closed"));

    for (int nElement : {static_cast<int>(CSColorMenu::ElementAutomatic), static_cast<int>(CSColorMenu::ElementNoColor)})
    {
        m_owner.m_log.clear();
        CMenuScript pick;
        pick.Click([&]() { return ElementPoint(menu, nElement); });
        Run(menu, pick);
        const COLORREF expected = nElement == CSColorMenu::ElementAutomatic ? kColorAutomatic : kColorNone;
        EXPECT_TRUE(m_owner.Logged("color " + std::to_string(expected))) << nElement;
        EXPECT_EQ(-1, menu.GetSelected()); // no palette cell next time
    }
}

TEST_F(SColorMenuTest, AsSubMenuItDeliversToTheOwnerAndClosesTheChain)
{
    CSMenu menu(nullptr, nullptr, nullptr, false, false);
    ASSERT_TRUE(menu.Create(&m_owner));
    menu.AppendItem(L"Plain", 1);
    CSColorMenu* pColors = menu.AppendColorSubMenu(L"Colour", 2);
    CMenuScript script;
    // Down moves from "Plain" to "Colour" and Right opens the colour menu; the click has to wait
    // until that window is visible.
    script.Key(VK_DOWN)
        .Key(VK_RIGHT)
        .WaitFor([&]() { return pColors->IsWindowVisible(); }, "colour menu open")
        .Click([&]() { return ScreenCentre(pColors->GetSafeHwnd(), pColors->GetElementRect(0)); });
    Run(menu, script);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_TRUE(m_owner.Logged("color " + std::to_string(ColorPickerPalette[0])));
    // Two menus close, but the owner gets a single close notice.
    EXPECT_EQ(1u, m_owner.m_closedTargets.size());
}

TEST_F(SColorMenuTest, AnOwnerDeletedByTheChoiceIsNotTouched)
{
    const bool bDeleted = RunDeletingOwner(
        UWM_COLOR_CHOSEN,
        [](CWnd* pOwner) {
            auto* pMenu = new CSColorMenu(nullptr, false);
            pMenu->Create(pOwner);
            return pMenu;
        },
        [](CMenuScript& script, CSMenuBase* pMenu) {
            // pMenu is captured by value because the click lambda runs after this callback has
            // returned, when its parameter is gone.
            script.Click([pMenu]() {
                return ScreenCentre(pMenu->GetSafeHwnd(), static_cast<CSColorMenu*>(pMenu)->GetElementRect(3));
            });
        });
    EXPECT_TRUE(bDeleted);
}
} // namespace
