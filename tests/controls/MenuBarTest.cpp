/*
 * Drives a menu bar by keys and mouse and checks which item is hot or open, where the focus goes
 * and what the owner window logs. Each test gets a fresh bar on the owner shared by the suite,
 * queues its steps in a CMenuScript and runs them with RunToEnd. The steps run later from a timer,
 * also while a menu is open, so they read the bar's state through lambdas.
 */
#include "Shared/controls/MenuBar.h"

#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/UILayout.h"
#include "tests/controls/MenuFixture.h"

#include <gtest/gtest.h>

namespace
{
class MenuBarTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        // The base call resets the owner, which outlives the single test, so no log entry of an
        // earlier test can satisfy a check here.
        MenuFixture::SetUp();
        m_pBar = new CMenuBar(&m_owner);
        m_pBar->MoveWindow(0, 0, 480, m_pBar->GetHeight());
    }
    void TearDown() override { delete m_pBar; }

    void Fill()
    {
        // The order fixes the indexes the tests use: File 0, Edit 1, separator 2, Help 3, View 4.
        // The log holds ids instead, so opening Edit, index 1, logs "submenu 2".
        CSMenu* pFile = m_pBar->AppendSubMenu(L"File", 1);
        pFile->AppendItem(L"New", 11);
        pFile->AppendItem(L"Open", 12);
        CSMenu* pEdit = m_pBar->AppendSubMenu(L"Edit", 2);
        pEdit->AppendItem(L"Cut", 21);
        CSMenu* pMore = pEdit->AppendSubMenu(L"More", 22);
        pMore->AppendItem(L"Deep", 221);
        m_pBar->AppendSeparator();
        m_pBar->AppendItem(L"Help", 3, true);
        CSMenu* pView = m_pBar->AppendSubMenu(L"View", 4);
        pView->AppendItem(L"Zoom", 41);
        m_pBar->UpdateWindow();
    }

    // Meant to be called from inside a step, so that the rectangle is the one the item has when
    // the mouse goes there.
    POINT ItemPoint(int nIndex)
    {
        m_pBar->UpdateWindow();
        return ScreenCentre(m_pBar->GetSafeHwnd(), m_pBar->GetItem(nIndex)->m_rect);
    }

    std::function<void()> ExpectOpen(int nIndex)
    {
        // The index is captured by value because the step runs after this call has returned; -1
        // stands for no open menu.
        return [this, nIndex]() { EXPECT_EQ(nIndex, m_pBar->GetOpenIndex()); };
    }

    CMenuBar* m_pBar = nullptr;
};

TEST_F(MenuBarTest, AltThenDownOpensTheFirstMenuAndLeftRightMoveBetweenMenus)
{
    Fill();
    CUILayout layout;
    layout.Attach(&m_owner);
    layout.AddDefaultControl(m_pBar);
    CWnd field;
    ASSERT_TRUE(CreateChildWindow(field, m_owner, 5, true));
    layout.AddCell(CLayoutCell(&field, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    const SIZE size = layout.Measure(SIZE{480, 300});
    layout.Arrange(RECT{0, 0, std::max<int>(size.cx, 480), size.cy});
    // The focus starts away from the bar, so finding it there after Alt shows that the key moved
    // it.
    field.SetFocus();
    CMenuScript script;
    script.Key(VK_MENU) // through the layout's default control
        .Do([&]() {
            EXPECT_EQ(m_pBar->GetSafeHwnd(), ::GetFocus());
            EXPECT_EQ(0, m_pBar->GetHotItem());
        })
        .Key(VK_DOWN)
        .Do(ExpectOpen(0))
        .Do([&]() { EXPECT_TRUE(m_owner.Logged("submenu 1")); })
        .Key(VK_RIGHT) // "New" has no sub-menu: the next bar menu
        .WaitFor([&]() { return m_pBar->GetOpenIndex() == 1; }, "Edit open")
        .Key(VK_DOWN)
        .Key(VK_RIGHT) // "More" opens its sub-menu
        .WaitFor([&]() { return m_pBar->GetSubMenu(2)->GetSubMenu(22)->IsWindowVisible(); }, "More open")
        .Key(VK_LEFT) // inside a bar menu's sub-menu Left goes to the previous bar menu
        .WaitFor([&]() { return m_pBar->GetOpenIndex() == 0; }, "File open again")
        .Key(VK_LEFT) // wraps to the last item with text
        .WaitFor([&]() { return m_pBar->GetOpenIndex() == 4; }, "View open")
        .Key(VK_ESCAPE)
        .WaitFor([&]() { return m_pBar->GetOpenIndex() < 0; }, "all closed");
    script.RunToEnd();
    EXPECT_EQ(nullptr, CSMenuBase::GetActiveMenu());
    EXPECT_TRUE(m_owner.Logged("submenu 2"));
    EXPECT_TRUE(m_owner.Logged("submenu 4"));
}

TEST_F(MenuBarTest, KeysOnTheBarWrapAndRunItemsWithoutMenu)
{
    Fill();
    CMenuScript script;
    // The hot index goes 4, 0, 1, 3: Left wraps to the last item, Right wraps back to the first,
    // and the separator at 2 is passed over.
    script.Do([&]() { m_pBar->SetFocus(); })
        .Key(VK_LEFT)
        .Do([&]() { EXPECT_EQ(4, m_pBar->GetHotItem()); })
        .Key(VK_RIGHT)
        .Do([&]() { EXPECT_EQ(0, m_pBar->GetHotItem()); })
        .Key(VK_RIGHT)
        .Key(VK_RIGHT)
        .Do([&]() { EXPECT_EQ(3, m_pBar->GetHotItem()); }) // over the separator
        .Key(VK_RETURN)
        .Do([&]() {
            EXPECT_TRUE(m_owner.Logged("command 3"));
            EXPECT_TRUE(m_owner.Logged("chosen 3"));
            EXPECT_EQ(reinterpret_cast<LPARAM>(m_pBar), m_owner.m_chosenMenus.back());
        })
        .Key(VK_ESCAPE)
        .Do([&]() { EXPECT_EQ(m_owner.GetSafeHwnd(), ::GetFocus()); });
    script.RunToEnd();
}

TEST_F(MenuBarTest, MenusFollowTheMouseAndAClickOnTheOpenItemOnlyCloses)
{
    Fill();
    CMenuScript script;
    script.Click([&]() { return ItemPoint(0); })
        .WaitFor([&]() { return m_pBar->GetOpenIndex() == 0; }, "File open")
        .MoveTo([&]() { return ItemPoint(1); })
        .WaitFor([&]() { return m_pBar->GetOpenIndex() == 1; }, "Edit open")
        .MoveTo([&]() { return ItemPoint(2); }) // the separator changes nothing
        .Do(ExpectOpen(1))
        .Click([&]() { return ItemPoint(1); })
        .Do(ExpectOpen(-1))
        .MoveTo([&]() {
            POINT p = ItemPoint(1);
            // The click before left the cursor exactly on the item's centre, and MoveTo sends
            // nothing when the cursor is already at its target; one pixel further makes a real
            // move over the item.
            ++p.x;
            return p;
        })
        .Do(ExpectOpen(-1)); // not opened again
    script.RunToEnd();
    EXPECT_EQ(nullptr, CSMenuBase::GetActiveMenu());
}

TEST_F(MenuBarTest, AnEmptyBarGivesTheFocusBack)
{
    CMenuScript script;
    script.Do([&]() { m_pBar->SetFocus(); })
        .Do([&]() { EXPECT_EQ(m_pBar->GetSafeHwnd(), ::GetFocus()); })
        .Key(VK_DOWN)
        .Do([&]() { EXPECT_EQ(m_owner.GetSafeHwnd(), ::GetFocus()); });
    script.RunToEnd();
    // Apart from the keys, layouts must find an entry for the bar that gives its rank and a way to
    // measure it.
    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(m_pBar);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(kLayoutRankBar, pEntry->m_nRank);
    EXPECT_NE(nullptr, pEntry->m_pfnMeasure);
}
} // namespace
