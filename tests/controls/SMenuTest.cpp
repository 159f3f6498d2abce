/*
 * Exercises the text menu from its parts up to whole sessions: popup placement as rectangle
 * arithmetic, the item list on a menu without a window, and then menus driven by keys, mouse,
 * timers and focus changes. In a session, Run plays the steps queued in a CMenuScript; checks
 * inside Do steps see the menu while the script is running, and checks after Run see the end
 * state. The owner window records commands, choices and close notices in m_log and
 * m_closedTargets, which keep growing over several Runs. Some steps send WM_TIMER themselves, so
 * that a delay or periodic check takes effect at a known point.
 */
#include "Shared/controls/SMenu.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CException.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/MenuFixture.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/controls/LayoutTestSupport.h"
#include "tests/framework/GdiHandleSlots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// One call of CalcPopupRect with its expected result. A menu that does not fit is moved, turned to
// the opposite side or cut to the monitor, depending on the placement.
struct PlacementCase
{
    const char* name;
    // A menu above or below overlaps the anchor by one pixel: an anchor bottom of 120 gives a top
    // of 119, and an anchor top of 500 gives a bottom of 501. At the sides it touches the anchor
    // without overlap.
    RECT anchor;
    // 0 opens above, 1 below, 2 to the right and 3 to the left of the anchor.
    int placement;
    SIZE size;
    RECT monitor;
    // When mirrored, a menu below lines up its right edge with the anchor's: 180 - 200 = -20,
    // which is then moved to 0 to stay on the monitor.
    bool mirrored;
    // Widens a menu that is narrower than its anchor: the anchor from 100 to 400 makes a menu of
    // width 200 come out 300 wide.
    bool atLeastAnchorWidth;
    RECT expected;
};

const RECT kMonitor = {0, 0, 1024, 768};
// The left edge is not 0, so a limit taken from the width alone, instead of from the monitor's own
// edges, gives a wrong result here.
const RECT kSecondMonitor = {1024, 0, 2048, 768};

TEST(SMenuPlacementTest, FourPlacementsKeepTheMenuOnItsMonitor)
{
    // Below at 619, a menu 300 high would end at 919, so it moves up to 468, and one of 1000 is
    // cut to the monitor's 768. Above at 50 there is no room for 300, so it goes below. To the
    // right, 900 + 200 passes 1024, so the menu ends at the anchor's left edge, 700. With no room
    // on either side it stays flush with the monitor edge on the wanted side: 2048 - 200 = 1848
    // for the right, 0 for the left.
    const PlacementCase cases[] = {
        {"below", {100, 100, 180, 120}, 1, {200, 300}, kMonitor, false, false, {100, 119, 300, 419}},
        {"below at the bottom", {100, 600, 180, 620}, 1, {200, 300}, kMonitor, false, false, {100, 468, 300, 768}},
        {"below, taller than the monitor", {100, 600, 180, 620}, 1, {200, 1000}, kMonitor, false, false,
         {100, 0, 300, 768}},
        {"below, mirrored", {100, 100, 180, 120}, 1, {200, 300}, kMonitor, true, false, {0, 119, 200, 419}},
        {"below at the right edge", {950, 100, 1000, 120}, 1, {200, 100}, kMonitor, false, false,
         {824, 119, 1024, 219}},
        {"below, at least the anchor's width", {100, 100, 400, 120}, 1, {200, 300}, kMonitor, false, true,
         {100, 119, 400, 419}},
        {"above", {100, 500, 100, 500}, 0, {200, 300}, kMonitor, false, false, {100, 201, 300, 501}},
        {"above near the top goes below", {100, 50, 100, 50}, 0, {200, 300}, kMonitor, false, false,
         {100, 49, 300, 349}},
        {"right", {100, 100, 300, 120}, 2, {200, 300}, kMonitor, false, false, {300, 100, 500, 400}},
        {"right at the edge goes left", {700, 100, 900, 120}, 2, {200, 300}, kMonitor, false, false,
         {500, 100, 700, 400}},
        {"right on a second monitor", {1100, 100, 1900, 120}, 2, {200, 300}, kSecondMonitor, false, false,
         {1848, 100, 2048, 400}},
        {"right at the bottom moves up", {100, 700, 300, 720}, 2, {200, 300}, kMonitor, false, false,
         {300, 467, 500, 767}},
        {"left", {500, 100, 700, 120}, 3, {200, 300}, kMonitor, true, false, {300, 100, 500, 400}},
        {"left at the edge goes right", {50, 100, 250, 120}, 3, {200, 300}, kMonitor, true, false,
         {250, 100, 450, 400}},
        {"left without room on either side", {50, 100, 950, 120}, 3, {200, 300}, kMonitor, true, false,
         {0, 100, 200, 400}},
    };
    for (const PlacementCase& c : cases)
    {
        const RECT r = CSMenuBase::CalcPopupRect(c.anchor, c.placement, c.size, c.monitor, c.mirrored,
                                                 c.atLeastAnchorWidth);
        EXPECT_TRUE(::EqualRect(&r, &c.expected))
            << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(SMenuItemsTest, BuildingFindingAndChangingItems)
{
    CSMenu menu(nullptr, nullptr, nullptr, false, false);
    menu.AppendItem(L"Open", 10);
    menu.AppendItem(L"Close", 12);
    // The last argument is the id of the item to insert before, not an index. The order becomes
    // Open, Save, Close, separator, More.
    menu.AppendItem(L"Save", 11, -1, true, 12); // before "Close"
    menu.AppendSeparator();
    CSMenu* pSub = menu.AppendSubMenu(L"More", 20);
    ASSERT_EQ(5, menu.GetItemCount());
    EXPECT_EQ(1, menu.IndexOf(11));
    EXPECT_EQ(2, menu.IndexOf(12));
    EXPECT_TRUE(menu.GetItem(3)->IsSeparator());
    EXPECT_EQ(pSub, menu.GetSubMenu(20));
    EXPECT_EQ(&menu, pSub->GetParentMenu());
    // An unknown id is an ordinary result, null or false, whereas an index out of range throws, as
    // GetItem(4) does below once four items are left.
    EXPECT_EQ(nullptr, menu.FindItem(99));
    EXPECT_FALSE(menu.SetItemText(99, L"x"));
    EXPECT_TRUE(menu.SetItemText(12, L"Close all"));
    EXPECT_EQ(CString(L"Close all"), menu.FindItem(12)->m_strText);
    menu.EnableItem(10, false);
    EXPECT_FALSE(menu.FindItem(10)->m_bEnabled);
    EXPECT_FALSE(menu.RemoveItem(99));
    // pSub is dangling after this line and must not be used again.
    EXPECT_TRUE(menu.RemoveItem(20)); // deletes the sub-menu with it
    EXPECT_EQ(4, menu.GetItemCount());
    EXPECT_THROW(menu.GetItem(4), CInvalidArgException);
    // A copied item never shares the sub-menu it would delete.
    CSMenuItem withSub(L"x", 1, -1, true);
    // The sub-menu has to come from the heap, since the item that holds it deletes it; a second
    // pointer in the copy would delete it twice.
    withSub.m_pSubMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
    CSMenuItem copy(withSub);
    EXPECT_EQ(nullptr, copy.m_pSubMenu);
}

class SMenuTest : public MenuFixture
{
protected:
    // An empty string makes a separator. Ids are 100 plus the position, and separators use up a
    // number too, so index and id stay in step: in One, Two, Three the item at index 1 has id 101.
    // The caller has to keep the returned pointer for as long as a script refers to the menu.
    std::unique_ptr<CSMenu> MakeMenu(std::initializer_list<const wchar_t*> items, bool bForeignTop = false)
    {
        auto pMenu = std::make_unique<CSMenu>(nullptr, nullptr, nullptr, bForeignTop, false);
        int nId = 100;
        for (const wchar_t* pszText : items)
        {
            if (pszText[0] == 0)
            {
                pMenu->AppendSeparator();
            }
            else
            {
                pMenu->AppendItem(pszText, nId);
            }
            ++nId;
        }
        // This is EXPECT because the ASSERT macros return without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(pMenu->Create(&m_owner));
        return pMenu;
    }

    // m_rect depends on layout and scrolling, so scripts call this inside a lambda, at the moment
    // of the step.
    static POINT ItemPoint(CSMenu& menu, int nIndex)
    {
        return ScreenCentre(menu.GetSafeHwnd(), menu.GetItem(nIndex)->m_rect);
    }

};

TEST_F(SMenuTest, TypeAheadFindsTheTopOfTheLastRunAndWarnsOnAMiss)
{
    // Type-ahead takes the last block of neighbouring items that match the typed text and picks
    // its first item. For "s" the blocks are 1 to 2 and 4 to 6, which gives 4; for "sa" they are 1
    // to 2 and 5 to 6, which gives 5.
    auto pMenu = MakeMenu({L"Open", L"Save", L"Sample", L"Other", L"Set", L"Salt", L"Sand"});
    CMenuScript script;
    script.Keys("s")
        .Do([&]() {
            EXPECT_EQ(4, pMenu->GetHotItem()); // "Set": the run Set, Salt, Sand ends the list
            EXPECT_EQ(CString(L"s"), pMenu->GetTypedText());
        })
        .Keys("a")
        .Do([&]() { EXPECT_EQ(5, pMenu->GetHotItem()); }) // "Salt"
        .Do([&]() { m_sounds.Clear(); })
        .Keys("q")
        .Do([&]() {
            EXPECT_TRUE(m_sounds.Played(L"WarnMsg"));
            // The miss also drops the "sa" typed so far, so the "o" that follows starts a new
            // search instead of extending the old text.
            EXPECT_TRUE(pMenu->GetTypedText().IsEmpty());
            EXPECT_EQ(5, pMenu->GetHotItem());
        })
        .Keys("o")
        .Do([&]() { EXPECT_EQ(3, pMenu->GetHotItem()); }) // "Other", the last of the o-run's top
        .Key(VK_ESCAPE);
    Run(*pMenu, script);
    EXPECT_FALSE(pMenu->IsWindowVisible());
    EXPECT_TRUE(m_owner.Logged("closed"));
}

TEST_F(SMenuTest, OnlyAnAltPressedWhileOpenClosesTheMenuOnRelease)
{
    // Sends a single key transition, because Alt has to go down before the menu opens and come up
    // while it is open.
    auto key = [](WORD vk, bool bUp) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
        ::SendInput(1, &input, sizeof(INPUT));
    };
    auto pMenu = MakeMenu({L"Open", L"Save"});
    // Opened while Alt is held, as by a shortcut with Alt.
    key(VK_LMENU, false);
    // GetKeyState follows the messages this thread has taken from its queue, so they are pumped
    // until Alt counts as held. A key that is down sets the high bit, which makes the result
    // negative.
    ASSERT_TRUE(PumpUntil([] { return ::GetKeyState(VK_MENU) < 0; }));
    CMenuScript script;
    script
        .Do([&]() {
            // The Down key is queued behind this release. Once the hot item is 1, the release has
            // been handled too, and a menu still open at that point shows that an Alt held from
            // before does not close it.
            key(VK_LMENU, true);
            // Sent after the release, since a key pressed while Alt is held arrives as a system
            // key.
            key(VK_DOWN, false);
            key(VK_DOWN, true);
        })
        .WaitFor([&]() { return pMenu->GetHotItem() == 1; }, "Down after the release")
        .Do([&]() { EXPECT_TRUE(pMenu->IsOpen()); })
        .Key(VK_MENU)
        .WaitFor([&]() { return !pMenu->IsOpen(); }, "closed by Alt");
    Run(*pMenu, script);
    EXPECT_FALSE(pMenu->IsWindowVisible());
}

TEST_F(SMenuTest, ArrowAndPageKeysSkipSeparatorsAtEitherEnd)
{
    std::vector<const wchar_t*> texts = {L""};
    static const wchar_t* const kNames[] = {L"a1", L"a2", L"a3", L"a4", L"a5", L"a6", L"a7", L"a8", L"a9", L"a10",
                                            L"a11", L"a12", L"a13", L"a14", L"a15", L"a16", L"a17", L"a18", L"a19",
                                            L"a20"};
    // Index 0 is a separator, a1 to a5 are 1 to 5, 6 is a separator, a6 to a20 are 7 to 21, and 22
    // is the last separator.
    auto pMenu = std::make_unique<CSMenu>(nullptr, nullptr, nullptr, false, false);
    pMenu->AppendSeparator();
    for (int i = 0; i < 20; ++i)
    {
        pMenu->AppendItem(kNames[i], 100 + i);
        if (i == 4)
        {
            pMenu->AppendSeparator(); // index 6
        }
    }
    pMenu->AppendSeparator(); // index 22, last
    ASSERT_TRUE(pMenu->Create(&m_owner));
    CMenuScript script;
    // n is captured by value because the returned lambda outlives this call.
    auto hot = [&](int n) { return [&, n]() { EXPECT_EQ(n, pMenu->GetHotItem()); }; };
    // A page is ten items: 5 goes to 15, and from there 25 is cut to the last index, 22, whose
    // separator sends the selection back to 21. The way up is 21, 11, 1.
    script.Do(hot(1)) // the opening separator is passed over
        .Key(VK_UP)
        .Do(hot(1))
        .Key(VK_HOME)
        .Do(hot(1))
        .Key(VK_DOWN)
        .Key(VK_DOWN)
        .Key(VK_DOWN)
        .Key(VK_DOWN)
        .Do(hot(5))
        .Key(VK_DOWN)
        .Do(hot(7)) // over the middle separator
        .Key(VK_UP)
        .Do(hot(5))
        .Key(VK_NEXT)
        .Do(hot(15))
        .Key(VK_NEXT)
        .Do(hot(21)) // the closing separator sends it back
        .Key(VK_DOWN)
        .Do(hot(21))
        .Key(VK_END)
        .Do(hot(21))
        .Key(VK_PRIOR)
        .Do(hot(11))
        .Key(VK_PRIOR)
        .Do(hot(1))
        .Key(VK_ESCAPE);
    Run(*pMenu, script);
}

TEST_F(SMenuTest, ChosenCommandReachesTheOwnerThenTheCloseNotice)
{
    auto pMenu = MakeMenu({L"One", L"Two", L"Three"});
    // A disabled item can still become hot by the arrow keys; it is choosing it that has no
    // effect.
    pMenu->EnableItem(102, false);
    CMenuScript script;
    script.Key(VK_DOWN).Key(VK_DOWN).Do([&]() { EXPECT_EQ(2, pMenu->GetHotItem()); });
    script.Key(VK_RETURN).Do([&]() { EXPECT_TRUE(pMenu->IsWindowVisible()); }); // disabled: stays open
    script.Key(VK_UP).Key(VK_RETURN);
    Run(*pMenu, script);
    // The count is asserted because the entries are indexed below.
    ASSERT_EQ(3u, m_owner.m_log.size());
    EXPECT_EQ("command 101", m_owner.m_log[0]);
    EXPECT_EQ("chosen 101", m_owner.m_log[1]);
    // The "chosen" notice carries the menu pointer, so an owner with several menus can tell which
    // one was used.
    EXPECT_EQ(reinterpret_cast<LPARAM>(pMenu.get()), m_owner.m_chosenMenus[0]);
    EXPECT_EQ("closed", m_owner.m_log[2]);
    // No other window caused this closing, so the notice has 0 as its target. A click or a focus
    // change elsewhere names that window instead.
    EXPECT_EQ(0u, m_owner.m_closedTargets[0]);
    EXPECT_TRUE(m_sounds.Played(L"Select"));
}

TEST_F(SMenuTest, SubMenusOpenByKeyAndMouseAndDeliverTheirCommands)
{
    auto pMenu = MakeMenu({L"First", L"Second"});
    // Items can be appended after Create. The sub-menu belongs to the new item, so the test does
    // not delete pSub.
    CSMenu* pSub = pMenu->AppendSubMenu(L"More", 200);
    pSub->AppendItem(L"Inner one", 201);
    pSub->AppendItem(L"Inner two", 202);
    CMenuScript script;
    script.Key(VK_END)
        .Key(VK_RIGHT)
        .Do([&]() {
            EXPECT_TRUE(pSub->IsWindowVisible());
            // Opening by key makes the first item hot at once.
            EXPECT_EQ(0, pSub->GetHotItem());
            EXPECT_EQ(pSub, CSMenuBase::GetActiveMenu());
            RECT parent = {};
            RECT sub = {};
            pMenu->GetWindowRect(&parent);
            pSub->GetWindowRect(&sub);
            EXPECT_GE(sub.left, parent.right - 4); // opens at the right, over the border at most
        })
        .Key(VK_LEFT)
        .Do([&]() {
            EXPECT_FALSE(pSub->IsWindowVisible()); // this level only
            EXPECT_TRUE(pMenu->IsWindowVisible());
            EXPECT_EQ(pMenu.get(), CSMenuBase::GetActiveMenu());
        })
        // The mouse: rest on the item, the open delay expires, click inside.
        .MoveTo([&]() { return ItemPoint(*pMenu, 0); })
        .Do([&]() { EXPECT_EQ(0, pMenu->GetHotItem()); })
        .MoveTo([&]() { return ItemPoint(*pMenu, 2); })
        .MoveTo([&]() {
            // The second move goes one pixel aside but stays on the same item, as a move to the
            // very same point need not cause a mouse message. The timer message sent next ends the
            // open delay without waiting for it.
            POINT p = ItemPoint(*pMenu, 2);
            ++p.x;
            return p;
        })
        .Do([&]() { pMenu->SendMessage(WM_TIMER, CSMenu::kOpenDelayTimer); })
        .WaitFor([&]() { return pSub->IsWindowVisible(); }, "sub-menu open")
        .Click([&]() { return ItemPoint(*pSub, 1); });
    Run(*pMenu, script);
    EXPECT_FALSE(pMenu->IsWindowVisible());
    EXPECT_FALSE(pSub->IsWindowVisible());
    EXPECT_TRUE(m_owner.Logged("command 202"));
    EXPECT_TRUE(m_owner.Logged("chosen 202"));
    EXPECT_EQ(1u, m_owner.m_closedTargets.size()); // the top menu tells its owner once
    EXPECT_EQ(nullptr, CSMenuBase::GetActiveMenu());
}

TEST_F(SMenuTest, ATallMenuScrollsByArrowsWheelAndKeys)
{
    auto pMenu = std::make_unique<CSMenu>(nullptr, nullptr, nullptr, false, false);
    // 150 items are meant to be higher than the screen, so that the window is held to the desktop
    // height and needs its scroll arrows.
    for (int i = 0; i < 150; ++i)
    {
        CString text;
        text.Format(L"Item %d", i);
        pMenu->AppendItem(text, 1000 + i);
    }
    ASSERT_TRUE(pMenu->Create(&m_owner));
    RECT desktop = {};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    // A point two pixels above the lower edge lies on the down arrow. It is worked out when the
    // step runs, because it depends on the size and position of the shown window.
    auto downArrow = [&]() {
        RECT client = {};
        pMenu->GetClientRect(&client);
        POINT p = {client.right / 2, client.bottom - 2};
        pMenu->ClientToScreen(&p);
        return p;
    };
    CMenuScript script;
    script.Do([&]() {
              RECT rect = {};
              pMenu->GetWindowRect(&rect);
              EXPECT_LE(rect.bottom - rect.top, desktop.bottom - desktop.top);
              EXPECT_FALSE(pMenu->HasUpArrow());
              EXPECT_TRUE(pMenu->HasDownArrow());
          })
        .MoveTo([&]() { return ItemPoint(*pMenu, 1); })
        .Wheel(-WHEEL_DELTA)
        .Do([&]() {
            // One wheel notch scrolls by one item, and the up arrow is there as soon as item 0 is
            // out of view.
            EXPECT_EQ(1, pMenu->GetFirstVisibleItem());
            EXPECT_TRUE(pMenu->HasUpArrow());
        })
        .Wheel(WHEEL_DELTA)
        .Do([&]() { EXPECT_EQ(0, pMenu->GetFirstVisibleItem()); })
        .Wheel(WHEEL_DELTA)
        .Do([&]() { EXPECT_EQ(0, pMenu->GetFirstVisibleItem()); }) // no up arrow: nothing
        .MoveTo(downArrow)
        .Do([&]() {
            // With the pointer on the arrow, each timer tick scrolls one item, so two ticks lead
            // from 0 to 2.
            pMenu->SendMessage(WM_TIMER, CSMenu::kScrollTimer);
            pMenu->SendMessage(WM_TIMER, CSMenu::kScrollTimer);
            EXPECT_EQ(2, pMenu->GetFirstVisibleItem());
        })
        .Key(VK_END)
        .Do([&]() {
            EXPECT_EQ(149, pMenu->GetHotItem());
            // A non-empty rectangle shows that the item has been given a place in the visible part
            // of the menu.
            EXPECT_FALSE(::IsRectEmpty(&pMenu->GetItem(149)->m_rect));
            EXPECT_FALSE(pMenu->HasDownArrow());
        })
        .Key(VK_HOME)
        .Do([&]() {
            EXPECT_EQ(0, pMenu->GetHotItem());
            EXPECT_EQ(0, pMenu->GetFirstVisibleItem());
            EXPECT_FALSE(::IsRectEmpty(&pMenu->GetItem(0)->m_rect));
        })
        .Key(VK_ESCAPE);
    Run(*pMenu, script, RECT{150, 10, 150, 10});
}

// What RecordSelection answers: false keeps the menu open and sends no command, true lets the
// command go to the owner.
bool g_bCallbackAnswer = false;
int g_nCallbackId = 0;

// The callback is a plain function without a context argument, so what it records and what it
// answers go through the two globals.
bool RecordSelection(CSMenu*, int nId)
{
    g_nCallbackId = nId;
    return g_bCallbackAnswer;
}

TEST_F(SMenuTest, CheckStyleTogglesOrAsksTheCallback)
{
    auto pMenu = MakeMenu({L"Bold", L"Italic"});
    pMenu->SetCheckStyle(true);
    CMenuScript script;
    script.Key(VK_RETURN)
        .Do([&]() {
            // Without a callback, Return flips the check mark and neither closes the menu nor
            // sends a command, which is why "command 100" must be absent at the end.
            EXPECT_TRUE(pMenu->GetItem(0)->m_bChecked);
            EXPECT_TRUE(pMenu->IsWindowVisible());
        })
        .Key(VK_RETURN)
        .Do([&]() {
            EXPECT_FALSE(pMenu->GetItem(0)->m_bChecked);
            pMenu->SetSelectionCallback(&RecordSelection);
            // Set again because the global is left at true by an earlier pass of this test in the
            // same process.
            g_bCallbackAnswer = false;
        })
        .Key(VK_DOWN)
        .Key(VK_RETURN)
        .Do([&]() {
            EXPECT_EQ(101, g_nCallbackId);
            EXPECT_TRUE(pMenu->IsWindowVisible()); // the callback kept it open
            EXPECT_FALSE(pMenu->GetItem(1)->m_bChecked);
            g_bCallbackAnswer = true;
        })
        .Key(VK_RETURN);
    Run(*pMenu, script);
    EXPECT_TRUE(m_owner.Logged("command 101"));
    EXPECT_FALSE(m_owner.Logged("command 100"));
}

// A stand-in for the drop button: the menu knows it by its class name.
class CTestDropButton : public CWnd
{
public:
    const CRuntimeClass* GetRuntimeClass() const override
    {
        // Static, because the caller goes on using the pointer after the function has returned.
        static const CRuntimeClass s_class = {"CSDropButton", RUNTIME_CLASS(CWnd)};
        return &s_class;
    }
    // Counts the presses that reach the button's own window; a click that the menu swallows leaves
    // it at 0.
    int m_nClicks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN)
        {
            ++m_nClicks;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(SMenuTest, AClickOnTheDropButtonOnlyClosesTheMenu)
{
    CTestDropButton button;
    const RECT rect = {10, 300, 110, 330};
    ASSERT_TRUE(button.Create(TestWindowClass(), L"", WS_CHILD | WS_VISIBLE, rect, &m_owner, 1));
    auto pMenu = MakeMenu({L"One", L"Two"});
    CMenuScript script;
    // The rectangle is in the button's own client coordinates, 100 by 30, and not its position in
    // the owner as above.
    script.Click([&]() { return ScreenCentre(button.GetSafeHwnd(), RECT{0, 0, 100, 30}); });
    Run(*pMenu, script, RECT{20, 120, 20, 120});
    EXPECT_FALSE(pMenu->IsWindowVisible());
    EXPECT_EQ(0, button.m_nClicks); // swallowed
    ASSERT_EQ(1u, m_owner.m_closedTargets.size());
    // Although the click is swallowed, the notice names the button, so the owner can tell which
    // window the click was meant for.
    EXPECT_EQ(reinterpret_cast<WPARAM>(button.GetSafeHwnd()), m_owner.m_closedTargets[0]);
}

TEST_F(SMenuTest, AClickElsewhereOrAFocusChangeClosesTheMenu)
{
    auto pMenu = MakeMenu({L"One", L"Two"});
    CMenuScript clickScript;
    // This area of the owner has to be clear of the menu, or the click would land on an item.
    clickScript.Click([&]() { return ScreenCentre(m_owner.GetSafeHwnd(), RECT{300, 300, 320, 320}); });
    Run(*pMenu, clickScript);
    EXPECT_FALSE(pMenu->IsWindowVisible());
    EXPECT_TRUE(m_owner.Logged("click")); // the click goes on to the window
    ASSERT_EQ(1u, m_owner.m_closedTargets.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(m_owner.GetSafeHwnd()), m_owner.m_closedTargets[0]);

    CWnd other;
    ASSERT_TRUE(CreateChildWindow(other, m_owner, 7, true));
    CMenuScript focusScript;
    focusScript.Do([&]() { other.SetFocus(); });
    Run(*pMenu, focusScript);
    EXPECT_FALSE(pMenu->IsWindowVisible());
    // The list is not cleared between the Runs, so each closing adds one entry and the newest has
    // the last index.
    ASSERT_EQ(2u, m_owner.m_closedTargets.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(other.GetSafeHwnd()), m_owner.m_closedTargets[1]);
    EXPECT_EQ(nullptr, CSMenuBase::GetActiveMenu());

    // From an open sub-menu the whole chain closes and the owner still hears of it.
    CSMenu* pSub = pMenu->AppendSubMenu(L"More", 200);
    pSub->AppendItem(L"Inner", 201);
    // The focus goes back to the owner first, so that the later other.SetFocus() is a real change
    // of focus.
    m_owner.SetFocus();
    CMenuScript subScript;
    subScript.Key(VK_END)
        .Key(VK_RIGHT)
        .WaitFor([&]() { return pSub->IsWindowVisible(); }, "sub-menu open")
        .Do([&]() { other.SetFocus(); });
    Run(*pMenu, subScript);
    EXPECT_FALSE(pSub->IsWindowVisible());
    EXPECT_FALSE(pMenu->IsWindowVisible());
    ASSERT_EQ(3u, m_owner.m_closedTargets.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(other.GetSafeHwnd()), m_owner.m_closedTargets[2]);
}

TEST_F(SMenuTest, AForeignWindowOnTopClosesMenusThatAskForIt)
{
    auto pMenu = MakeMenu({L"One", L"Two"}, true);
    CSMenu* pSub = pMenu->AppendSubMenu(L"More", 200);
    pSub->AppendItem(L"Inner", 201);
    // Declared outside the script because the window has to last until its handle is compared
    // after Run.
    CWnd other;
    CMenuScript script;
    script.Key(VK_END)
        .Key(VK_RIGHT)
        .Do([&]() {
            // A failed ASSERT leaves only this lambda, not the test.
            ASSERT_TRUE(pSub->IsWindowVisible());
            pMenu->SendMessage(WM_TIMER, CSMenuBase::kTopWindowTimer); // its own sub-menu on top: stays
            EXPECT_TRUE(pMenu->IsWindowVisible());
            // The window has no parent and is topmost, so it comes to lie above the menus. The
            // next timer tick finds it and closes the whole chain.
            ASSERT_TRUE(other.CreateEx(WS_EX_TOPMOST, TestWindowClass(), L"other", WS_POPUP | WS_VISIBLE, 700, 500,
                                       50, 50, nullptr));
            pMenu->SendMessage(WM_TIMER, CSMenuBase::kTopWindowTimer);
        });
    Run(*pMenu, script);
    EXPECT_FALSE(pMenu->IsWindowVisible());
    EXPECT_FALSE(pSub->IsWindowVisible());
    ASSERT_EQ(1u, m_owner.m_closedTargets.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(other.GetSafeHwnd()), m_owner.m_closedTargets[0]);
}

TEST_F(SMenuTest, MenusThatCloseOnAForeignTopWindowChooseOnThePress)
{
    auto pMenu = MakeMenu({L"One", L"Two"}, true);
    CMenuScript script;
    // A click is a press and a release. The choice is made on the press, and the count below shows
    // that the release does not deliver it a second time.
    script.Click([&]() { return ItemPoint(*pMenu, 1); });
    Run(*pMenu, script);
    ASSERT_FALSE(m_owner.m_log.empty());
    EXPECT_EQ("command 101", m_owner.m_log[0]);
    EXPECT_EQ(1, std::count(m_owner.m_log.begin(), m_owner.m_log.end(), std::string("command 101"))); // not again on release
}

TEST_F(SMenuTest, ACommandThatDeletesTheOwnerAndMenuIsSafe)
{
    // In an ordinary session "chosen" and "closed" follow the command. Here the owner goes away
    // while it handles WM_COMMAND, so the menu has to find that out before it sends anything more
    // or uses its own members.
    const bool bDeleted = RunDeletingOwner(
        WM_COMMAND,
        [](CWnd* pOwner) {
            auto* pMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
            pMenu->AppendItem(L"Delete everything", 7);
            pMenu->Create(pOwner);
            return pMenu;
        },
        [](CMenuScript& script, CSMenuBase*) { script.Key(VK_RETURN); });
    EXPECT_TRUE(bDeleted);
}

TEST_F(SMenuTest, MirroredSubMenusOpenToTheLeftWithTheLeftKey)
{
    // Declared first so that it is destroyed last, after the menu that was laid out under it.
    CRightToLeftLanguage language;
    ASSERT_TRUE(language.IsLoaded());

    auto pMenu = MakeMenu({L"First"});
    CSMenu* pSub = pMenu->AppendSubMenu(L"More", 200);
    pSub->AppendItem(L"Inner", 201);
    CMenuScript script;
    // Right is "back" when mirrored: a top-level menu without a bar closes.
    script.Key(VK_DOWN).Key(VK_RIGHT);
    Run(*pMenu, script, RECT{600, 150, 600, 150});
    EXPECT_FALSE(pMenu->IsWindowVisible());

    CMenuScript openScript;
    // Left now takes the part of Right and opens the sub-menu. The two Escapes at the end are for
    // the two open levels.
    openScript.Key(VK_DOWN)
        .Key(VK_LEFT)
        .Do([&]() {
            ASSERT_TRUE(pSub->IsWindowVisible());
            RECT parent = {};
            RECT sub = {};
            pMenu->GetWindowRect(&parent);
            pSub->GetWindowRect(&sub);
            EXPECT_LE(sub.right, parent.left + 4); // opens at the left, over the border at most
        })
        .Key(VK_ESCAPE)
        .Key(VK_ESCAPE);
    // An x of 600 leaves room on the left, where the mirrored sub-menu has to open.
    Run(*pMenu, openScript, RECT{600, 150, 600, 150});
    EXPECT_FALSE(pMenu->IsWindowVisible());
}

TEST_F(SMenuTest, GdiSlotsAndWindowsStayLevelOverManyOpenings)
{
    auto pMenu = MakeMenu({L"One", L"Two", L"Three"});
    CSMenu* pSub = pMenu->AppendSubMenu(L"More", 200);
    pSub->AppendItem(L"Inner", 201);
    auto cycle = [&]() {
        CMenuScript script;
        script.Do([&]() {
                  // UpdateWindow paints at once, so the drawing code runs in each cycle before the
                  // menu closes.
                  pMenu->UpdateWindow();
                  const RECT item = pMenu->GetItem(1)->m_rect;
                  // Sent directly, with client coordinates two pixels inside item 1, so the test
                  // does not depend on where the real pointer is.
                  pMenu->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(item.left + 2, item.top + 2));
                  pMenu->UpdateWindow(); // a repaint with another hot item
              })
            .Do([&]() { pMenu->Close(true, nullptr); });
        Run(*pMenu, script);
    };
    // Five cycles run first, so that objects made once and then kept already exist when the
    // baseline is taken.
    for (int i = 0; i < 5; ++i)
    {
        cycle();
    }
    const int nSlots = CountFreeGdiSlots();
    const int nWindows = CountThreadWindows();
    for (int i = 0; i < 200; ++i)
    {
        cycle();
    }
    // Two slots of drift are tolerated. A single handle lost per opening would cost 200 and fail
    // the check.
    EXPECT_GE(CountFreeGdiSlots(), nSlots - 2);
    EXPECT_EQ(nWindows, CountThreadWindows());
}
} // namespace
