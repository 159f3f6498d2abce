/*
 * Runs the icon menu with 59 icons through hit tests and scripted clicks on a filled cell, the
 * empty cell and the no-icon row, and reads from the owner's log which icon number each click
 * delivers.
 */
#include "Shared/controls/SIconMenu.h"

#include "tests/controls/MenuFixture.h"

#include <gtest/gtest.h>

namespace
{
class SIconMenuTest : public MenuFixture
{
protected:
    POINT CellPoint(CSIconMenu& menu, int nCell)
    {
        return ScreenCentre(menu.GetSafeHwnd(), menu.GetCellRect(nCell));
    }
};

TEST_F(SIconMenuTest, FiftyNineIconsFillSixRowsAndTheEmptyCellMeansNoIcon)
{
    CSIconMenu menu(nullptr);
    ASSERT_TRUE(menu.Create(&m_owner));
    // The icons take cells 0 to 58, so cell 59 in the sixth row is left empty. Cell 12 delivers
    // icon 112, which is 100 + 12.
    menu.SetIcons(105, 100, 0, 59, true);
    EXPECT_EQ(6, menu.GetRowCount());
    CMenuScript script;
    script.Do([&]() {
              const RECT last = menu.GetCellRect(59);
              EXPECT_EQ(CSIconMenu::kHotNoIcon, menu.HitTest(POINT{last.left + 2, last.top + 2}));
              const RECT cell = menu.GetCellRect(58);
              EXPECT_EQ(58, menu.HitTest(POINT{cell.left + 2, cell.top + 2}));
              RECT client = {};
              menu.GetClientRect(&client);
              EXPECT_GE(client.bottom, menu.GetNoIconRect().bottom); // the no-icon row below the grid
          })
        .MoveTo([&]() { return CellPoint(menu, 12); })
        .Do([&]() { EXPECT_EQ(12, menu.GetHot()); })
        .Click([&]() { return CellPoint(menu, 12); });
    Run(menu, script);
    EXPECT_TRUE(m_owner.Logged("icon 112"));
    EXPECT_TRUE(m_owner.Logged("closed"));

    m_owner.m_log.clear();
    CMenuScript empty;
    empty.Click([&]() { return CellPoint(menu, 59); });
    Run(menu, empty);
    EXPECT_TRUE(m_owner.Logged("icon -1"));

    // Both ways of choosing no icon log "icon -1", so the entry from the empty cell must go before
    // the row is tried.
    m_owner.m_log.clear();
    CMenuScript row;
    row.Click([&]() { return ScreenCentre(menu.GetSafeHwnd(), menu.GetNoIconRect()); });
    Run(menu, row);
    EXPECT_TRUE(m_owner.Logged("icon -1"));
}
} // namespace
