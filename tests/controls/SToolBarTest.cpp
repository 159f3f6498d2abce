/*
 * Tests the toolbar control through real windows: a popup owner holds the bar, and tests send it
 * mouse messages and WM_COMMAND directly. Button actions come back as messages posted to the
 * owner, which the tests take from the queue themselves. Behind a customizable bar stands a set of
 * entries; the context commands change the set, the bar follows and an application event goes out,
 * so the tests compare all three. A special host supplies the default buttons and records requests
 * for the options dialog instead of opening it.
 */
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "tests/controls/LayoutTestSupport.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/core/AppEvents.h"
#include "Shared/framework/CArray.h"
#include "tests/controls/MenuTestDriver.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/FreeGdiSlots.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
LPARAM Lp(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Default buttons 1..6 of both toolbars, all shown, button 3 a toggle.
class ToolbarHost : public SkinnedControlHost
{
public:
    bool GetDefaultToolbarButtons(int nToolbar, CToolbarButtonDescriptorArray& buttons) override
    {
        // Only the two numbers that MakeCustomBar uses are known: 1000 for style 0 and 1001 for
        // style 1.
        if (nToolbar != 1000 && nToolbar != 1001)
        {
            return false;
        }
        // The caller's array may already hold entries, and the defaults must replace them.
        buttons.RemoveAll();
        for (int nId = 1; nId <= 6; ++nId)
        {
            CToolbarButtonDescriptor button;
            button.m_nId = nId;
            button.m_bDefaultVisible = true;
            button.m_strTooltip.Format(L"Button %d", nId);
            button.m_bToggle = nId == 3;
            buttons.Add(button);
        }
        return true;
    }
    void OpenOptionsDialog(HWND hWndParent, int nPage) override
    {
        m_hOptionsParent = hWndParent;
        m_nOptionsPage = nPage;
    }

    HWND m_hOptionsParent = nullptr;
    int m_nOptionsPage = 0;
};

class EventRecorder : public CAppEventSink
{
public:
    // Recording starts at construction, so a recorder made before the bar also proves that
    // building the bar broadcasts nothing.
    EventRecorder()
    {
        Subscribe(APPEVT_MAIN_TOOLBAR_CHANGED);
        Subscribe(APPEVT_EDITOR_TOOLBAR_CHANGED);
    }
    bool OnAppEvent(const CAppEvent& event) override
    {
        m_codes.push_back(event.m_nCode);
        return true;
    }
    std::vector<int> m_codes;
};

class SToolBarTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        // The base's host is destroyed before the new one is constructed, so the two never exist
        // together. m_pHost takes over the new host, and m_pToolbarHost is a plain pointer for
        // reading what it recorded.
        m_pHost.reset();
        m_pToolbarHost = new ToolbarHost();
        m_pHost.reset(m_pToolbarHost);
        ASSERT_TRUE(m_owner.CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 50, 50,
                                     600, 120, nullptr));
    }
    void TearDown() override
    {
        m_pBar.reset();
        m_owner.DestroyWindow();
        SkinnedControlTest::TearDown();
    }

    // A bar of nWidth pixels with buttons 1..nButtons (3 a toggle).
    CSToolBar& MakeBar(int nStyle, int nWidth, int nButtons)
    {
        m_pBar = std::make_unique<CSToolBar>(nullptr, nStyle);
        EXPECT_TRUE(m_pBar->Create(&m_owner, false, nullptr));
        m_pBar->MoveWindow(0, 0, nWidth, m_pBar->GetHeight());
        for (int nId = 1; nId <= nButtons; ++nId)
        {
            m_pBar->AddButton(nId, L"tip", nId == 3);
        }
        m_pBar->UpdateWindow();
        return *m_pBar;
    }
    // A customizable bar showing the set (ids 1, separator, 2..6).
    CSToolBar& MakeCustomBar(int nStyle)
    {
        // The set gets the host's defaults before Create hands it to the bar. As m_pSet is
        // declared ahead of m_pBar, it also outlives the bar when the fixture is destroyed.
        m_pSet = std::make_unique<CToolbarPrefs>(nStyle == 0 ? 1000 : 1001);
        m_pSet->ResetToDefaults();
        m_pBar = std::make_unique<CSToolBar>(nullptr, nStyle);
        EXPECT_TRUE(m_pBar->Create(&m_owner, true, m_pSet.get()));
        m_pBar->MoveWindow(0, 0, 580, m_pBar->GetHeight());
        // No context menu has been opened yet, so the command has no button to act on and the bar
        // keeps the six default buttons. Tests add a separator through InsertSeparatorCommand.
        m_pBar->SendMessage(WM_COMMAND, CSToolBar::kCmdAddSeparator, 0); // no context button: nothing
        return *m_pBar;
    }
    // Centre of a button in client coordinates.
    POINT ButtonCentre(int nId)
    {
        // GetButtonRect gives screen coordinates, but mouse messages need client ones; mapping
        // from nullptr, the desktop, converts both corners at once. Take a new centre after
        // anything that moves the buttons.
        RECT rect = m_pBar->GetButtonRect(nId);
        ::MapWindowPoints(nullptr, m_pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    void Click(POINT point)
    {
        m_pBar->SendMessage(WM_MOUSEMOVE, 0, Lp(point.x, point.y));
        m_pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(point.x, point.y));
        m_pBar->SendMessage(WM_LBUTTONUP, 0, Lp(point.x, point.y));
    }
    // Ids of the UWM_FORMATBAR_ACTION messages waiting in the owner's queue.
    std::vector<int> TakeActions()
    {
        std::vector<int> ids;
        MSG msg;
        // Equal first and last filter values leave other messages in the queue. PM_REMOVE empties
        // it of actions, so each call reports only those posted since the one before.
        while (::PeekMessageW(&msg, m_owner.GetSafeHwnd(), UWM_FORMATBAR_ACTION, UWM_FORMATBAR_ACTION, PM_REMOVE))
        {
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_pBar.get()), msg.wParam);
            ids.push_back(static_cast<int>(msg.lParam));
        }
        return ids;
    }
    // Opens the context menu over the point and returns the enabled flags of
    // "remove" and "add separator" read while it is open.
    std::pair<bool, bool> MenuStatesAt(POINT point)
    {
        CSMenu* pMenu = m_pBar->GetContextMenu();
        std::pair<bool, bool> states(false, false);
        // Two false flags are also a valid answer, so bRead has to prove that the menu really
        // opened and was read.
        bool bRead = false;
        CMenuScript script;
        // The script is set up before the click because it has to read and close the menu while it
        // is open. Its steps write to locals by reference, so it must finish before this method
        // returns.
        script.WaitFor([pMenu]() { return pMenu->IsOpen(); }, "menu open").Do([&]() {
            states.first = pMenu->FindItem(CSToolBar::kCmdRemove)->m_bEnabled != FALSE;
            states.second = pMenu->FindItem(CSToolBar::kCmdAddSeparator)->m_bEnabled != FALSE;
            bRead = true;
            pMenu->Close(false, nullptr);
        });
        script.Start();
        m_pBar->SendMessage(WM_MOUSEMOVE, 0, Lp(point.x, point.y));
        m_pBar->SendMessage(WM_RBUTTONUP, 0, Lp(point.x, point.y));
        script.FinishOutsideMenus();
        EXPECT_TRUE(bRead);
        return states;
    }
    // The context menu's "add separator" over button nId.
    bool InsertSeparatorCommand(CSToolBar& bar, int nId)
    {
        // Opening the menu also tells the bar which button the later WM_COMMAND is meant for. The
        // separator goes behind that button: nId 1 gives 1, -1, 2. A disabled item sends nothing.
        if (!MenuStatesAt(ButtonCentre(nId)).second)
        {
            return false;
        }
        bar.SendMessage(WM_COMMAND, CSToolBar::kCmdAddSeparator, 0);
        return true;
    }
    // Separators appear as -1 here and in BarIds, so comparing the two lists shows whether the bar
    // follows its set.
    std::vector<int> VisibleEntries() const
    {
        std::vector<int> ids;
        for (const CToolbarPrefsEntry& entry : m_pSet->GetEntries())
        {
            if (entry.m_nVisible != 0)
            {
                ids.push_back(entry.m_nId);
            }
        }
        return ids;
    }
    std::vector<int> BarIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < m_pBar->GetButtonCount(); ++i)
        {
            ids.push_back(m_pBar->GetButton(i).m_nId);
        }
        return ids;
    }

    CWnd m_owner;
    ToolbarHost* m_pToolbarHost = nullptr;
    std::unique_ptr<CToolbarPrefs> m_pSet;
    std::unique_ptr<CSToolBar> m_pBar;
};

TEST_F(SToolBarTest, ANarrowBarScrollsByItsArrows)
{
    const SIZE button = m_pSkin->GetToolbarButtonSize(false, 1, false);
    CSToolBar& bar = MakeBar(0, 10 * button.cx, 16);
    // The checks use four arrow states: 0 can scroll, 1 under the pointer, 2 pressed, 3 nothing
    // left on that side. Sixteen buttons on a width of ten leave some out on the right.
    EXPECT_EQ(3, bar.GetLeftArrowState());
    EXPECT_EQ(0, bar.GetRightArrowState());
    RECT client = {};
    bar.GetClientRect(&client);
    const POINT rightArrow = {client.right - 3, client.bottom / 2};
    bar.SendMessage(WM_MOUSEMOVE, 0, Lp(rightArrow.x, rightArrow.y));
    EXPECT_EQ(1, bar.GetRightArrowState());
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(rightArrow.x, rightArrow.y));
    EXPECT_EQ(2, bar.GetRightArrowState());
    bar.SendMessage(WM_LBUTTONUP, 0, Lp(rightArrow.x, rightArrow.y));
    EXPECT_EQ(1, bar.GetFirstShown());
    EXPECT_EQ(0, bar.GetLeftArrowState());
    EXPECT_TRUE(TakeActions().empty());

    // Keeping the last button visible scrolls until it fits; the first one
    // scrolls back.
    bar.EnsureButtonVisible(16);
    EXPECT_GT(bar.GetFirstShown(), 1);
    EXPECT_EQ(3, bar.GetRightArrowState());
    const RECT last = bar.GetButtonRect(16);
    RECT window = {};
    bar.GetWindowRect(&window);
    // Both rectangles are in screen coordinates, so the edges compare directly.
    EXPECT_LE(last.right, window.right);
    bar.EnsureButtonVisible(1);
    EXPECT_EQ(0, bar.GetFirstShown());
    EXPECT_EQ(3, bar.GetLeftArrowState());

    // The left arrow steps back.
    bar.SendMessage(WM_LBUTTONUP, 0, 0); // no press before: ignored
    bar.EnsureButtonVisible(16);
    // How far the bar has scrolled depends on the skin's button width, so the index is read and
    // not written as a number.
    const int nFirst = bar.GetFirstShown();
    bar.SendMessage(WM_MOUSEMOVE, 0, Lp(2, client.bottom / 2));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Lp(2, client.bottom / 2));
    bar.SendMessage(WM_LBUTTONUP, 0, Lp(2, client.bottom / 2));
    EXPECT_EQ(nFirst - 1, bar.GetFirstShown());
}

TEST_F(SToolBarTest, EachButtonIdHasATooltipOverItsShownPlace)
{
    const SIZE button = m_pSkin->GetToolbarButtonSize(false, 1, false);
    CSToolBar& bar = MakeBar(0, 10 * button.cx, 16);
    // The separator takes a place in the bar but gets no tool, so button 17 has bar index 17 and
    // tool index 16.
    bar.AddSeparator();
    bar.AddButton(17, L"last", false);
    CSToolTips* pTips = bar.GetTooltips();
    EXPECT_EQ(17, pTips->GetToolCount()); // none for the separator
    auto centre = [&](int nId) {
        const RECT rect = bar.GetButtonRect(nId);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    };
    // Tools are indexed in the order of adding: id n is tool n - 1.
    const POINT first = centre(1);
    EXPECT_EQ(0, pTips->ToolFromPoint(first));
    bar.EnsureButtonVisible(17);
    EXPECT_EQ(16, pTips->ToolFromPoint(centre(17)));
    const int nAtFirst = pTips->ToolFromPoint(first); // button 1 scrolled out: an empty rectangle
    EXPECT_NE(0, nAtFirst);
    // Ahead of the separator, bar index and tool index are the same, so the two can be compared.
    EXPECT_EQ(bar.GetFirstShown(), nAtFirst); // the first shown button lies there now
    bar.RemoveAllButtons();
    EXPECT_EQ(0, pTips->GetToolCount());
}

TEST_F(SToolBarTest, TogglesFlipAndPostOnlyWhileEnabled)
{
    CSToolBar& bar = MakeBar(0, 580, 4);
    Click(ButtonCentre(3));
    EXPECT_TRUE(bar.IsButtonChecked(3));
    EXPECT_EQ(std::vector<int>{3}, TakeActions());

    bar.EnableButton(3, false);
    Click(ButtonCentre(3));
    EXPECT_TRUE(bar.IsButtonChecked(3));
    EXPECT_TRUE(TakeActions().empty());

    bar.EnableButton(3, true);
    // Unchecking from code must not post an action: the last TakeActions expects just the one from
    // the click on button 3.
    bar.CheckButton(3, false);
    bar.EnableButton(2, false);
    Click(ButtonCentre(2));
    Click(ButtonCentre(3));
    EXPECT_TRUE(bar.IsButtonChecked(3));
    EXPECT_FALSE(bar.IsButtonChecked(2));
    EXPECT_FALSE(bar.IsButtonChecked(99));
    EXPECT_EQ(std::vector<int>{3}, TakeActions());
}

TEST_F(SToolBarTest, PressButtonActsOnlyOnAnEnabledUncheckedButton)
{
    CSToolBar& bar = MakeBar(1, 580, 4);
    bar.CheckButton(3, true);
    bar.PressButton(3);
    EXPECT_TRUE(TakeActions().empty());
    bar.EnableButton(2, false);
    bar.PressButton(2);
    // Neither a disabled button nor an id that the bar lacks may post anything. Button 4 then
    // shows that the call does work, and that it makes the button hot.
    bar.PressButton(42);
    EXPECT_TRUE(TakeActions().empty());
    bar.PressButton(4);
    EXPECT_EQ(std::vector<int>{4}, TakeActions());
    EXPECT_EQ(4, bar.GetHotId());
    EXPECT_TRUE(bar.IsButtonChecked(3));
}

TEST_F(SToolBarTest, HeightIsZeroWhileNotShownAlsoForTheLayout)
{
    CSToolBar& bar = MakeBar(0, 300, 2);
    EXPECT_EQ(m_pSkin->GetToolbarHeight(false), bar.GetHeight());
    EXPECT_GT(bar.GetHeight(), 0);
    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(&bar);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(kLayoutRankBar, pEntry->m_nRank);
    EXPECT_TRUE(pEntry->m_bFocusSound);
    const CLayoutCell cell(nullptr, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural, 0, 0);
    // The bar takes the offered width of 400 but replaces the offered height of 5 with its own.
    // The extra parentheses stop the comma inside the braces from splitting the macro's argument.
    EXPECT_EQ((SIZE{400, bar.GetHeight()}), pEntry->m_pfnMeasure(&bar, cell, SIZE{400, 5}));
    bar.SetShown(false);
    EXPECT_EQ(0, bar.GetHeight());
    EXPECT_EQ((SIZE{400, 0}), pEntry->m_pfnMeasure(&bar, cell, SIZE{400, 5}));
    // This bar never gets a window, yet it knows its height, which follows from the skin and the
    // style.
    CSToolBar small(nullptr, 1);
    EXPECT_EQ(m_pSkin->GetToolbarHeight(true), small.GetHeight());
}

TEST_F(SToolBarTest, ContextMenuEnablesItsItemsByThePlace)
{
    CSToolBar& bar = MakeCustomBar(0);
    ASSERT_TRUE(InsertSeparatorCommand(bar, 1));
    ASSERT_EQ((std::vector<int>{1, -1, 2, 3, 4, 5, 6}), BarIds());
    struct Case
    {
        const char* where;
        int nId; // -1 the separator, 0 outside the buttons
        bool bRemove;
        bool bSeparate;
    };
    // A separator can be added only where a button follows directly, so two never meet and none
    // ends the bar. The menu does not offer to remove a separator itself.
    const Case cases[] = {
        {"a button before another", 2, true, true},
        {"a button before a separator", 1, true, false},
        {"the separator", -1, false, false},
        {"the last button", 6, true, false},
        {"outside the buttons", 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        POINT point = {2, 2};
        if (c.nId != 0)
        {
            point = ButtonCentre(c.nId);
        }
        const std::pair<bool, bool> states = MenuStatesAt(point);
        EXPECT_EQ(c.bRemove, states.first);
        EXPECT_EQ(c.bSeparate, states.second);
    }
}

TEST_F(SToolBarTest, RemoveDropsTheFollowingSeparatorAndBroadcasts)
{
    EventRecorder events;
    CSToolBar& bar = MakeCustomBar(0);
    ASSERT_TRUE(InsertSeparatorCommand(bar, 2));
    EXPECT_EQ((std::vector<int>{1, 2, -1, 3, 4, 5, 6}), VisibleEntries());
    EXPECT_EQ(VisibleEntries(), BarIds());
    EXPECT_EQ(std::vector<int>{APPEVT_MAIN_TOOLBAR_CHANGED}, events.m_codes);

    MenuStatesAt(ButtonCentre(2));
    bar.SendMessage(WM_COMMAND, CSToolBar::kCmdRemove, 0);
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6}), VisibleEntries());
    EXPECT_EQ(VisibleEntries(), BarIds());
    // Button 2 is only hidden: FindEntry misses it, but it still counts among the six entries left
    // of seven. The separator behind it is deleted.
    EXPECT_EQ(-1, m_pSet->FindEntry(2));
    EXPECT_EQ(6, static_cast<int>(m_pSet->GetEntries().GetSize())); // hidden 2 kept, separator gone

    bar.SendMessage(WM_COMMAND, CSToolBar::kCmdReset, 0);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), BarIds());
    // One event each for the insertion, the removal and the reset; opening and closing a context
    // menu adds none.
    EXPECT_EQ((std::vector<int>{6, 6, 6}), events.m_codes);
}

TEST_F(SToolBarTest, TheEditorBarBroadcastsItsOwnEventAndCustomizesOnPageFour)
{
    EventRecorder events;
    CSToolBar& bar = MakeCustomBar(1);
    // The set already holds the defaults, yet the reset broadcasts all the same.
    bar.SendMessage(WM_COMMAND, CSToolBar::kCmdReset, 0);
    EXPECT_EQ(std::vector<int>{APPEVT_EDITOR_TOOLBAR_CHANGED}, events.m_codes);
    bar.SendMessage(WM_COMMAND, CSToolBar::kCmdCustomize, 0);
    EXPECT_EQ(bar.GetSafeHwnd(), m_pToolbarHost->m_hOptionsParent);
    EXPECT_EQ(4, m_pToolbarHost->m_nOptionsPage);
    EXPECT_EQ(1u, events.m_codes.size()); // customising broadcasts nothing itself

    CSToolBar main(nullptr, 0);
    CToolbarPrefs set(1000);
    ASSERT_TRUE(main.Create(&m_owner, true, &set));
    // The same command from a bar of style 0 must lead to page 3, so the page depends on the
    // style.
    main.SendMessage(WM_COMMAND, CSToolBar::kCmdCustomize, 0);
    EXPECT_EQ(3, m_pToolbarHost->m_nOptionsPage);
}

TEST_F(SToolBarTest, PaintingLeavesTheFreeGdiSlotsLevel)
{
    CSToolBar& bar = MakeBar(1, 300, 24);
    bar.SetButtonColor(2, RGB(200, 0, 0));
    bar.SetButtonText(22, L"Tahoma");
    bar.CheckButton(3, true);
    // These paints come before the count, so that objects kept for later use are not taken for a
    // leak.
    for (int i = 0; i < 20; ++i)
    {
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    const int nBefore = CountFreeGdiSlots();
    for (int i = 0; i < 200; ++i)
    {
        // x runs over 40..239, inside the 300-pixel bar, so the pointer passes over different
        // buttons between paints.
        bar.SendMessage(WM_MOUSEMOVE, 0, Lp(40 + i % 200, 10));
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Losing one object per paint would use up 200 slots, far more than the slack of 4.
    EXPECT_GE(CountFreeGdiSlots(), nBefore - 4);
}
} // namespace
