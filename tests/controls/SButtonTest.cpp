/*
 * Tests the skinned push button and the controls built on it by sending them window messages and
 * watching what reaches the parent, which sounds play and which pixels are drawn. The tests share
 * one parent window that records commands and private messages, while buttons are created anew in
 * each test. Some notifications are sent and others posted, so a test pumps the queue before it
 * counts posted ones. Pressed looks are observed through a static hook that replaces the wait.
 */
#include "Shared/controls/SButton.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SToolTips.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CBitmap.h"
#include "Shared/framework/CDC.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/ScreenMetrics.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/SkinnedWindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const int kId = 41;

class SButtonTest : public ::testing::Test
{
protected:
    // The parent is shared by the whole suite, so it goes after the last test and not in TearDown.
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.IsSkinLoaded());
        ASSERT_TRUE(m_parent.m_hWnd != nullptr);
    }
    void TearDown() override
    {
        // Both hooks outlive a test, one being static and the other held by the shared parent. The
        // command handlers capture locals by reference, so they must not stay set after the test
        // returns.
        CSButton::SetPressedWait(nullptr);
        m_parent.m_onCommand = nullptr;
    }

    // A created, sized button (a click needs the release inside it).
    void CreateButton(CSButton& button, LPCWSTR pszText = L"Push")
    {
        ASSERT_TRUE(button.Create(pszText, -2, &m_parent, kId, 1));
        button.MoveWindow(10, 10, 90, CSButton::GetHeight());
    }
    static void Click(CWnd& button, UINT nDown = WM_LBUTTONDOWN) { ClickByMessages(button, nDown); }

    CControlTestHost m_host{L"MENU_AUTO_COLOR=Automatic\r\nNONE=None\r\n"};
    CSoundRecorder m_sounds;
    CNotifyWnd& m_parent = SharedParent();
};

TEST_F(SButtonTest, CreateMakesAnOwnerDrawnTabStopSizedByTheSkin)
{
    CSButton button;
    CreateButton(button);
    // 0x5401000B is WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and WS_TABSTOP with the type
    // BS_OWNERDRAW (0xB). The mask leaves out bits 4 to 15, which hold other button flags.
    EXPECT_EQ(0x5401000Bu, button.GetStyle() & 0xFFFF000Fu);
    EXPECT_EQ(kId, button.GetDlgCtrlID());
    EXPECT_FALSE(button.IsDefaultButton());
    EXPECT_EQ(m_host.Skin().GetButtonHeight() * m_host.Skin().GetScale(), CSButton::GetHeight());
    EXPECT_GT(CSButton::GetHeight(), 0);
    // A longer caption needs a wider button; the image adds its width.
    const int nShort = button.GetPreferredWidth();
    button.SetWindowText(L"A much longer caption");
    EXPECT_GT(button.GetPreferredWidth(), nShort);
}

TEST_F(SButtonTest, LayoutMeasuresButtonsAndTheirSubclassesByTheirPreferredSize)
{
    CSButton button;
    CreateButton(button);
    CSDropButton drop;
    ASSERT_TRUE(drop.Create(L"Drop", &m_parent, &m_parent));
    CUILayout row;
    row.AddCell(CLayoutCell(&button, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural, 0, 0, false));
    row.AddCell(CLayoutCell(&drop, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural, 0, 0, false));
    // The row is as wide as both preferred widths together, with no gap, and as tall as one
    // button.
    const SIZE size = row.Measure(SIZE{0, 0});
    EXPECT_EQ(button.GetPreferredWidth() + drop.GetPreferredWidth(), size.cx);
    EXPECT_EQ(CSButton::GetHeight(), size.cy);
}

TEST_F(SButtonTest, TooltipCoversTheButtonAndGoesWithAnEmptyText)
{
    CSButton button;
    CreateButton(button);
    EXPECT_EQ(nullptr, button.GetTooltip());
    button.SetTooltip(L"Saves the note");
    CSToolTips* pTooltip = button.GetTooltip();
    ASSERT_NE(nullptr, pTooltip);
    EXPECT_EQ(&button, pTooltip->GetOwnerWnd());
    EXPECT_EQ(1, pTooltip->GetToolCount());
    EXPECT_TRUE(pTooltip->HasTool(1));
    // A new text reuses the tooltip window and its one tool instead of adding another.
    button.SetTooltip(L"Another text");
    EXPECT_EQ(pTooltip, button.GetTooltip());
    EXPECT_EQ(1, pTooltip->GetToolCount());
    // The tool follows the drawn rectangle.
    DrawControlPixels(button, 40, CSButton::GetHeight(), 0);
    // The window is 90 wide but was last drawn 40 wide, so x = 30 hits the tool (index 0) and x =
    // 60 misses it (-1), though both lie inside the window.
    POINT inside = {30, 5};
    POINT outside = {60, 5};
    button.ClientToScreen(&inside);
    button.ClientToScreen(&outside);
    EXPECT_EQ(0, pTooltip->ToolFromPoint(inside));
    EXPECT_EQ(-1, pTooltip->ToolFromPoint(outside));
    button.SetTooltip(L"");
    EXPECT_EQ(nullptr, button.GetTooltip());
}

TEST_F(SButtonTest, SubclassedDefaultPushButtonBecomesOwnerDrawn)
{
    HWND hWnd = ::CreateWindowExW(0, L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 60, 20,
                                  m_parent.m_hWnd, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    CSButton button;
    // BS_DEFPUSHBUTTON and BS_OWNERDRAW share the type bits, so the style cannot hold both. The
    // default state must be noted before the type is replaced, and is asked for through
    // IsDefaultButton afterwards.
    ASSERT_TRUE(button.SubclassWindow(hWnd));
    EXPECT_TRUE(button.IsDefaultButton());
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & BS_TYPEMASK);
    EXPECT_NE(0u, button.GetStyle() & WS_CLIPSIBLINGS);
    EXPECT_EQ(-2, button.GetImageIndex());
}

TEST_F(SButtonTest, DoubleClickSendsTwoCommands)
{
    CSButton button;
    CreateButton(button);
    Click(button);
    // Windows sends the second press of a quick pair as WM_LBUTTONDBLCLK instead of
    // WM_LBUTTONDOWN; unless it counts as a press, fast clicking would lose every other command.
    Click(button, WM_LBUTTONDBLCLK);
    EXPECT_EQ(2, m_parent.CountCommands(kId));
    EXPECT_EQ(2, m_sounds.Count(L"Select"));
}

TEST_F(SButtonTest, SilentButtonPlaysNothing)
{
    CSButton button;
    CreateButton(button);
    button.DisableSounds();
    // With sounds on, this move would play L"Hoover" and the click L"Select"; the command must
    // still arrive without them.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    Click(button);
    EXPECT_EQ(1, m_parent.CountCommands(kId));
    EXPECT_TRUE(m_sounds.Played().empty());
}

TEST_F(SButtonTest, HoverStartsOnceAndEndsOnLeave)
{
    CSButton button;
    CreateButton(button);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // A second move inside the button belongs to the same hover, so the sound is not played again.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 3));
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(1, m_sounds.Count(L"Hoover"));
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(button.IsHover());
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    button.SetFocus();
    ::SetFocus(m_parent.m_hWnd);
    EXPECT_FALSE(button.IsHover()); // losing the focus ends the hover look
}

TEST_F(SButtonTest, FocusChangesArePostedToTheParent)
{
    CSButton button;
    CreateButton(button);
    ::SetFocus(m_parent.m_hWnd);
    // Delivers focus messages still queued from before, so that clearing the record leaves just
    // the two changes made below.
    PumpPending();
    m_parent.m_received.clear();
    button.SetFocus();
    ::SetFocus(m_parent.m_hWnd);
    EXPECT_EQ(0, m_parent.Count(UWM_CHILD_FOCUS)); // posted, not sent
    PumpPending();
    ASSERT_EQ(2, m_parent.Count(UWM_CHILD_FOCUS));
    EXPECT_EQ(reinterpret_cast<WPARAM>(&button), m_parent.m_received[0].wParam);
}

TEST_F(SButtonTest, AutoRepeatPostsOnEachTickAndClicksOnRelease)
{
    CSButton button;
    CreateButton(button);
    button.EnableAutoRepeat();
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The timer messages are sent by hand, so the test need not wait for the real interval.
    button.SendMessage(WM_TIMER, CSButton::kRepeatTimerId);
    button.SendMessage(WM_TIMER, CSButton::kRepeatTimerId);
    EXPECT_EQ(0, m_parent.CountCommands(kId)); // the repeats are posted
    PumpPending();
    EXPECT_EQ(2, m_parent.CountCommands(kId));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Two repeats and the click on release make three commands, and the sound plays for each.
    EXPECT_EQ(3, m_parent.CountCommands(kId));                          // the normal click on release
    // KillTimer fails when no such timer exists, which makes it a test for a running timer.
    EXPECT_FALSE(::KillTimer(button.m_hWnd, CSButton::kRepeatTimerId)); // the release stopped the repeat
    EXPECT_EQ(3, m_sounds.Count(L"Select"));
}

TEST_F(SButtonTest, WithoutAutoRepeatHoldingStartsNoTimer)
{
    CSButton button;
    CreateButton(button);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Asked while the button is still held down, when a repeat timer would be running.
    EXPECT_FALSE(::KillTimer(button.m_hWnd, CSButton::kRepeatTimerId));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(SButtonTest, ToggleStateIsNewWhenTheCommandArrives)
{
    CSButton button;
    CreateButton(button);
    button.SetToggle();
    std::vector<bool> seen;
    // Reads the state from inside the command, so a toggle that flipped after sending would give
    // false, true instead.
    m_parent.m_onCommand = [&](WPARAM) { seen.push_back(button.IsChecked()); };
    button.SetFocus();
    Click(button);
    Click(button);
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
}

// The keyboard click shows the pressed look before, not after, the command.
TEST_F(SButtonTest, EnterShowsThePressedLookBeforeTheCommand)
{
    // The wait callback captures nothing, so what it compares and counts goes through statics.
    // They keep their values between runs, hence the assignments below.
    static CSButton* s_pButton = nullptr;
    static CNotifyWnd* s_pParent = nullptr;
    static int s_nWaits = 0;
    CSButton button;
    CreateButton(button);
    s_pButton = &button;
    s_pParent = &m_parent;
    s_nWaits = 0;
    CSButton::SetPressedWait(
        [](CSButton* pButton)
        {
            EXPECT_EQ(s_pButton, pButton);
            EXPECT_TRUE(pButton->HasPressedLook());
            // At the time of the wait the command must not have been sent yet; the count of 1
            // after the call shows that it followed.
            EXPECT_EQ(0, s_pParent->CountCommands(kId));
            ++s_nWaits;
        });
    ::SetFocus(m_parent.m_hWnd);
    // Handed to AfxPreTranslateMessage as a message loop would do, so the key takes the route of a
    // real one.
    MSG msg = {button.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    EXPECT_EQ(1, s_nWaits);
    EXPECT_FALSE(button.HasPressedLook());
    EXPECT_EQ(button.m_hWnd, ::GetFocus());
    EXPECT_EQ(1, m_parent.CountCommands(kId));

    msg.wParam = VK_SPACE; // other keys go on
    EXPECT_FALSE(button.PreTranslateMessage(&msg));
    // A disabled button ignores SimulateClick altogether, so both counts stay at 1.
    button.EnableWindow(FALSE);
    button.SimulateClick();
    EXPECT_EQ(1, s_nWaits);
    EXPECT_EQ(1, m_parent.CountCommands(kId));
}

// Enter in another control of a skinned window presses its default button
// visibly, as Enter on the button itself does.
TEST_F(SButtonTest, EnterInAWindowPressesItsDefaultButton)
{
    static int s_nWaits = 0;
    s_nWaits = 0;
    CSButton::SetPressedWait(
        [](CSButton* pButton)
        {
            EXPECT_TRUE(pButton->HasPressedLook());
            ++s_nWaits;
        });
    EnsureTestPrefs();
    CTestFrameWnd frame(false);
    ASSERT_TRUE(frame.Create(RECT{100, 100, 400, 300}));
    CSButton ok;
    ASSERT_TRUE(ok.Create(L"OK", -2, &frame, 77, 1));
    ok.MoveWindow(10, 10, 80, CSButton::GetHeight());
    CCheckBox box(CCheckBox::kCheck);
    ASSERT_TRUE(box.Create(L"Option", &frame, 78, false));
    box.MoveWindow(10, 60, 120, 20);
    frame.SetDefaultButton(&ok);
    box.SetFocus();
    MSG msg = {box.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // The key is addressed to the check box, but the frame sees it first and turns it into a click
    // on its default button, which also takes the focus.
    EXPECT_TRUE(frame.PreTranslateMessage(&msg));
    EXPECT_EQ(1, s_nWaits);
    EXPECT_EQ(ok.m_hWnd, ::GetFocus());
}

TEST_F(SButtonTest, CommandHandlerMayDeleteTheButton)
{
    CSButton* pButton = new CSButton();
    CreateButton(*pButton);
    HWND hWnd = pButton->m_hWnd;
    // The button is destroyed inside its own click, so its code must not touch the object once the
    // command has been sent. The mouse click and SimulateClick are separate paths, and both are
    // tried.
    m_parent.m_onCommand = [&](WPARAM)
    {
        delete pButton;
        pButton = nullptr;
    };
    Click(*pButton);
    EXPECT_EQ(nullptr, pButton);
    EXPECT_FALSE(::IsWindow(hWnd));

    CSButton::SetPressedWait([](CSButton*) {});
    pButton = new CSButton();
    CreateButton(*pButton);
    pButton->SimulateClick();
    EXPECT_EQ(nullptr, pButton);
    EXPECT_EQ(2, m_parent.CountCommands(kId));
}

// Drawing states: a disabled button is neither hot nor pressed, checked or not.
TEST_F(SButtonTest, DisabledCheckedToggleDrawsAsPlainDisabled)
{
    const int cx = 90;
    const int cy = CSButton::GetHeight();
    CSButton plain;
    CreateButton(plain, L"Same");
    CSButton toggle;
    CreateButton(toggle, L"Same");
    toggle.SetToggle();
    toggle.SetChecked(true);
    toggle.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // Makes sure the toggle is really hot; otherwise the disabled comparison would not show that
    // the hover look is dropped.
    ASSERT_TRUE(toggle.IsHover());
    const UINT all = ODS_FOCUS | ODS_SELECTED;
    EXPECT_NE(DrawControlPixels(plain, cx, cy, 0), DrawControlPixels(toggle, cx, cy, 0)); // pressed and hot
    // The toggle is checked, hot, focused and selected all at once, and must still match a plain
    // disabled button pixel for pixel.
    EXPECT_EQ(DrawControlPixels(plain, cx, cy, ODS_DISABLED), DrawControlPixels(toggle, cx, cy, all | ODS_DISABLED));
    // Shows that the disabled look differs from the normal one, without which the equality above
    // would say little.
    EXPECT_NE(DrawControlPixels(plain, cx, cy, ODS_DISABLED), DrawControlPixels(plain, cx, cy, 0));
}

TEST_F(SButtonTest, ColorButtonCaptionNamesSpecialColours)
{
    CSColorButton text;
    ASSERT_TRUE(text.Create(L"Text", CSColorButton::kAutomatic, &m_parent, 0));
    CSColorButton bare;
    ASSERT_TRUE(bare.Create(L"", CSColorButton::kAutomatic, &m_parent, 0));
    struct Case
    {
        COLORREF color;
        LPCWSTR withText;
        LPCWSTR bare;
    } cases[] = {
        {CSColorButton::kAutomatic, L"Text Automatic", L"Automatic"},
        {CSColorButton::kNone, L"Text None", L"None"},
        {CSColorButton::kUndetermined, L"Text ???", L"???"},
        {RGB(10, 20, 30), L"Text", L""},
    };
    for (const Case& c : cases)
    {
        text.SendMessage(UWM_COLOR_CHOSEN, c.color);
        bare.SendMessage(UWM_COLOR_CHOSEN, c.color);
        EXPECT_EQ(c.color, text.GetColor());
        EXPECT_STREQ(c.withText, text.GetShownText().GetString());
        EXPECT_STREQ(c.bare, bare.GetShownText().GetString());
    }
    // Each new colour is told with the button itself, so two buttons differ.
    ASSERT_EQ(8, m_parent.Count(UWM_CHOICE_CHANGED));
    EXPECT_EQ(reinterpret_cast<WPARAM>(&text), m_parent.m_received[0].wParam);
    EXPECT_EQ(reinterpret_cast<WPARAM>(&bare), m_parent.m_received[1].wParam);
    // The last colour left this button without any caption, so the width is a minimum that does
    // not come from text.
    EXPECT_GE(bare.GetPreferredWidth(), ScaleX(45));
}

TEST_F(SButtonTest, ColourSwatchLeavesTheCaptionVisibleWhenMirrored)
{
    // A 160-pixel colour button drawn into a bitmap: the caption's end of the
    // face must not be covered by the swatch, whichever side the caption is on.
    const RECT rect = {0, 0, 160, CSButton::GetHeight()};
    for (bool bMirrored : {false, true})
    {
        ASSERT_TRUE(m_host.SetRightToLeft(bMirrored));
        ASSERT_EQ(bMirrored, IsMirroredLayout(true));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        // The bitmap is made for the screen, because one made for a fresh memory DC would be
        // monochrome and show no red.
        HDC hScreen = ::GetDC(nullptr);
        bitmap.Attach(::CreateCompatibleBitmap(hScreen, rect.right, rect.bottom));
        ::ReleaseDC(nullptr, hScreen);
        CBitmap* pOld = dc.SelectObject(&bitmap);
        m_host.Skin().DrawButton(&dc, rect, L"Text", 0, false, false, -2, 0, true, false, RGB(255, 0, 0));
        // The wide limits accept a red that shading or blending has changed a little.
        auto isSwatch = [&dc](int x, int y)
        {
            const COLORREF cr = dc.GetPixel(x, y);
            return GetRValue(cr) > 150 && GetGValue(cr) < 110 && GetBValue(cr) < 110;
        };
        const int y = rect.bottom / 2;
        // The caption's side: a few pixels in from the face's edge on that side.
        const int nCaptionX = bMirrored ? rect.right - 20 : 20;
        // On the 160-pixel face the two probes are x = 20 and x = 140; mirroring swaps which of
        // them must be red.
        const int nSwatchX = bMirrored ? 20 : rect.right - 20;
        EXPECT_FALSE(isSwatch(nCaptionX, y)) << "mirrored " << bMirrored;
        EXPECT_TRUE(isSwatch(nSwatchX, y)) << "mirrored " << bMirrored;
        // A bitmap cannot be deleted while selected, and the CBitmap is destroyed before the CDC
        // because it was declared later.
        dc.SelectObject(pOld);
    }
    // The last pass of the loop leaves the layout mirrored.
    ASSERT_TRUE(m_host.SetRightToLeft(false));
    IsMirroredLayout(true);
}

TEST_F(SButtonTest, DropButtonsDrawTheArrowAndOpenNothingWithoutAMenu)
{
    CSDropButtonEx drop;
    ASSERT_TRUE(drop.Create(L"Choose", &m_parent));
    EXPECT_TRUE(drop.HasDropArrow());
    CSButton plain;
    CreateButton(plain, L"Choose");
    // Both have the same caption, so the extra width is the arrow's.
    EXPECT_GT(drop.GetPreferredWidth(), plain.GetPreferredWidth());
    EXPECT_FALSE(drop.IsMenuOpen());
    // A drop button passes its menu's commands on to the menu parent.
    CSDropButton commands;
    ASSERT_TRUE(commands.Create(L"Commands", &m_parent, &m_parent));
    commands.SendMessage(WM_COMMAND, 777);
    EXPECT_EQ(1, m_parent.CountCommands(777));
    // A choice sent as a command is told to the notify window, also again.
    drop.SendMessage(WM_COMMAND, 3);
    // The same choice again is still told, so the count is 2 and not 1.
    drop.SendMessage(WM_COMMAND, 3);
    EXPECT_EQ(2, m_parent.Count(UWM_CHOICE_CHANGED));
    EXPECT_EQ(reinterpret_cast<WPARAM>(&drop), m_parent.m_received[1].wParam);
}
} // namespace
