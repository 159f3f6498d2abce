/*
 * Tests buttons that open a menu: the plain drop button, the one that shows its checked choice,
 * and the colour button. A click or key runs the menu's own loop and returns only when the menu
 * has closed, so what happens in between is done by a CInsideMenuLoop made beforehand, whose timer
 * fires in that loop. The shared parent window counts the commands and messages the buttons send.
 * Messages still pending after the loop are pumped before the closed state is checked.
 */
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SMenu.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/SkinnedWindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs action once from a thread timer, that is inside the menu's loop; a
// menu still open two seconds later is closed, so that a test fails rather
// than hangs.
class CInsideMenuLoop
{
public:
    explicit CInsideMenuLoop(std::function<void()> action) : m_action(std::move(action))
    {
        // A thread timer's callback gets no pointer of ours, so the object is reached through this
        // static; only one may exist at a time.
        s_pCurrent = this;
        // Without a window the id passed in is ignored and the system returns a new one, which
        // KillTimer needs later.
        m_nTimer = ::SetTimer(nullptr, 0, 30, &OnTimer);
    }
    ~CInsideMenuLoop()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pCurrent = nullptr;
    }
    bool Ran() const { return m_bRan; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CInsideMenuLoop* p = s_pCurrent;
        CSMenuBase* pActive = CSMenuBase::GetActiveMenu();
        if (p == nullptr || pActive == nullptr)
        {
            // Ticks before the menu is open are skipped and not counted, so the action waits for
            // the menu; if none opens, Ran() stays false.
            return;
        }
        if (!p->m_bRan)
        {
            // Set before the call: if the action pumps messages, a further tick must not run it a
            // second time.
            p->m_bRan = true;
            p->m_action();
        }
        else if (++p->m_nTicksAfter > 66)
        {
            // Reached on the 67th tick after the action with a menu still active: 67 x 30 ms is
            // about two seconds.
            pActive->Close(true, nullptr);
        }
    }

    static CInsideMenuLoop* s_pCurrent;
    std::function<void()> m_action;
    UINT_PTR m_nTimer = 0;
    bool m_bRan = false;
    int m_nTicksAfter = 0;
};

CInsideMenuLoop* CInsideMenuLoop::s_pCurrent = nullptr;

class MenuButtonsTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void SetUp() override { ASSERT_TRUE(m_host.IsSkinLoaded()); }
    void TearDown() override
    {
        // The parent outlives the test, while the handlers capture the test's locals by reference;
        // left in place they would be called with dangling references.
        m_parent.m_onCommand = nullptr;
        m_parent.m_onMessage = nullptr;
    }
    template <class T> void Place(T& button) { button.MoveWindow(20, 20, 120, CSButton::GetHeight()); }
    static void Click(CWnd& button) { ClickByMessages(button); }

    CControlTestHost m_host{L"MENU_AUTO_COLOR=Automatic\r\nNONE=None\r\n"};
    CSoundRecorder m_sounds;
    CNotifyWnd& m_parent = SharedParent();
};

TEST_F(MenuButtonsTest, ClickOpensTheMenuPressedAndTheChoiceReachesTheMenuParent)
{
    CSDropButton drop;
    ASSERT_TRUE(drop.Create(L"Drop", &m_parent, &m_parent));
    Place(drop);
    drop.AppendItem(L"First", 501, -2, true);
    drop.AppendItem(L"Second", 502, -2, true);
    bool bOpenInside = false;
    bool bPressedInside = false;
    CInsideMenuLoop inside(
        [&]()
        {
            bOpenInside = drop.IsMenuOpen() && ::IsWindowVisible(drop.GetMenu()->m_hWnd);
            bPressedInside = drop.IsChecked();
            // ChooseItem takes an index, not an id: 1 is "Second", whose command is 502.
            drop.GetMenu()->ChooseItem(1);
        });
    Click(drop);
    // Checked first, since without the action both flags would merely hold their initial false.
    ASSERT_TRUE(inside.Ran());
    EXPECT_TRUE(bOpenInside);
    EXPECT_TRUE(bPressedInside);
    EXPECT_EQ(1, m_parent.CountCommands(502));
    EXPECT_EQ(1, m_parent.CountCommands(0)); // the button's own click
    PumpPending();                           // the menu's closing notice
    EXPECT_FALSE(drop.IsMenuOpen());
    EXPECT_FALSE(drop.IsChecked());
}

TEST_F(MenuButtonsTest, ArrowAndPageKeysOpenTheMenu)
{
    CSDropButton drop;
    ASSERT_TRUE(drop.Create(L"Drop", &m_parent, &m_parent));
    Place(drop);
    drop.AppendItem(L"Only", 601, -2, true);
    for (UINT nKey : {VK_DOWN, VK_UP, VK_PRIOR, VK_NEXT})
    {
        // Made anew for each key because it runs its action once; closing the menu lets
        // PreTranslateMessage return.
        CInsideMenuLoop inside([&]() { drop.GetMenu()->Close(true, nullptr); });
        // The message is handed to the button directly, without the queue or the focus; a true
        // result means the key was consumed.
        MSG msg = {drop.m_hWnd, WM_KEYDOWN, nKey, 0, 0, {0, 0}};
        EXPECT_TRUE(drop.PreTranslateMessage(&msg));
        EXPECT_TRUE(inside.Ran()) << nKey;
        PumpPending();
        EXPECT_FALSE(drop.IsMenuOpen());
    }
    EXPECT_EQ(0, m_parent.CountCommands(0)); // keys open the menu without a click
}

TEST_F(MenuButtonsTest, ChoiceButtonShowsTheCheckedChoice)
{
    CSDropButtonEx choice;
    ASSERT_TRUE(choice.Create(L"", &m_parent));
    Place(choice);
    choice.AddChoice(L"Small", 1);
    choice.AppendSeparator();
    choice.AddChoice(L"Large", 2);
    choice.SelectItemById(2);
    EXPECT_STREQ(L"Large", choice.GetWindowText().GetString());
    EXPECT_EQ(2, choice.GetSelectedId());
    EXPECT_TRUE(choice.GetMenu()->FindItem(2)->m_bChecked);
    EXPECT_EQ(0, m_parent.Count(UWM_CHOICE_CHANGED)); // selecting in code tells nobody

    CInsideMenuLoop inside([&]() { choice.GetMenu()->ChooseItem(0); });
    Click(choice);
    ASSERT_TRUE(inside.Ran());
    EXPECT_STREQ(L"Small", choice.GetWindowText().GetString());
    EXPECT_EQ(1, choice.GetSelectedId());
    EXPECT_TRUE(choice.GetMenu()->FindItem(1)->m_bChecked);
    EXPECT_FALSE(choice.GetMenu()->FindItem(2)->m_bChecked);
    ASSERT_EQ(1, m_parent.Count(UWM_CHOICE_CHANGED));
    EXPECT_EQ(0, m_parent.CountCommands(1)); // the choice is no command of the parent's

    choice.RemoveAllChoices();
    EXPECT_EQ(0, choice.GetSelectedId());
    EXPECT_EQ(0, choice.GetMenu()->GetItemCount());
}

TEST_F(MenuButtonsTest, NotifyHandlerMayDeleteTheChoiceButton)
{
    CSDropButtonEx* pChoice = new CSDropButtonEx();
    ASSERT_TRUE(pChoice->Create(L"", &m_parent));
    Place(*pChoice);
    pChoice->AddChoice(L"One", 1);
    m_parent.m_onMessage = [&](UINT message, WPARAM)
    {
        if (message == UWM_CHOICE_CHANGED)
        {
            delete pChoice;
            // Captured by reference, so the null seen after the click proves that the handler ran
            // and deleted the button while its own notification was being delivered.
            pChoice = nullptr;
        }
    };
    CInsideMenuLoop inside([&]() { pChoice->GetMenu()->ChooseItem(0); });
    Click(*pChoice);
    EXPECT_TRUE(inside.Ran());
    EXPECT_EQ(nullptr, pChoice);
    // Whatever the closed menu left in the queue must be handled with the button already gone.
    PumpPending();
}

TEST_F(MenuButtonsTest, ColourButtonTakesThePickedColour)
{
    CSColorButton color;
    ASSERT_TRUE(color.Create(L"Text", CSColorButton::kAutomatic, &m_parent, 1));
    Place(color);
    COLORREF crPicked = 0;
    CInsideMenuLoop inside(
        [&]()
        {
            CSColorMenu* pMenu = static_cast<CSColorMenu*>(CSMenuBase::GetActiveMenu());
            const RECT cell = pMenu->GetElementRect(7);
            // Read before the click, while the menu is surely still open, and from the same index
            // as the rectangle.
            crPicked = pMenu->GetCellColor(7);
            POINT at = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
            pMenu->ClientToScreen(&at);
            ::SetCursorPos(at.x, at.y);
            // The click goes in as mouse input at the cell's centre, so the menu itself must find
            // the cell under the cursor; a cell from 10 to 26 is hit at 18.
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        });
    Click(color);
    ASSERT_TRUE(inside.Ran());
    EXPECT_EQ(crPicked, color.GetColor());
    EXPECT_STREQ(L"Text", color.GetShownText().GetString());
    ASSERT_EQ(1, m_parent.Count(UWM_CHOICE_CHANGED));
    PumpPending();
    EXPECT_FALSE(color.IsMenuOpen());
}
} // namespace
