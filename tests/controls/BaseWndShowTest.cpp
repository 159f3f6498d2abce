/*
 * Covers how windows are shown and closed: modal and modeless use, the Esc and Enter keys, stored
 * placements, and fitting to content. Keyboard tests post or send WM_TEST_KEYS to a child control,
 * which takes the focus and types, so the keys pass through the same message loop as real input.
 * The dialogs record what they see at the moment of closing, because focus and the owner's state
 * can change once the loop ends. Placement tests read back through the shared preferences what
 * another window has saved.
 */
#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/PrefsBase.h"
#include "tests/controls/SkinnedWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const UINT WM_TEST_KEYS = WM_APP + 1;
// The same id is used to set the timer and to stop it, both in the callback and in the test.
const UINT_PTR kSafetyTimer = 77;

// A child control of the dialogs below. WM_TEST_KEYS (posted, so that it
// runs inside a modal loop) takes the focus and types the keys in wParam:
// low byte first, then the next byte.
class CKeyChild : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    bool Create(CWnd& parent, int x)
    {
        static const wchar_t kClass[] = L"QmSkinnedTestChild";
        CWnd::RegisterClass(kClass, 0, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
        RECT rect = {x, 60, x + 80, 90};
        // The id follows from the position, so children at 20 and 120 get 120 and 220 and stay
        // distinct.
        return CWnd::Create(kClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, &parent, 100 + x) != FALSE;
    }

    LRESULT OnTestKeys(WPARAM wParam, LPARAM)
    {
        // The focus comes first, since the keys go to whichever window has it.
        SetFocus();
        // Stops at the first zero rest, so a single key needs no end mark.
        for (WPARAM keys = wParam; keys != 0; keys >>= 8)
        {
            SendKey(static_cast<WORD>(keys & 0xFF));
        }
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CKeyChild, CWnd)
ON_MESSAGE(WM_TEST_KEYS, OnTestKeys)
END_MESSAGE_MAP()

// A dialog with two child controls; a modal loop that the keys do not end
// is ended by a safety timer with -2.
class CKeyDialog : public CTestFrameWnd
{
public:
    CKeyDialog() : CTestFrameWnd(false) {}

    bool CreateWithChildren(HWND hWndOwner)
    {
        // Stops at the first window that cannot be created. The button carries IDCANCEL, so
        // clicking it ends in OnCancel.
        return Create({200, 200, 560, 420}, hWndOwner, L"Key test") && m_first.Create(*this, 20) &&
               m_second.Create(*this, 120) && m_button.Create(L"Close", -2, this, IDCANCEL, 1);
    }

    void OnCancel() override
    {
        // Recorded before the base class closes the dialog, while the focus and the owner are
        // still as the user left them.
        m_hFocusAtCancel = ::GetFocus();
        // Without an owner this counts as enabled, so the value says something only for owned
        // dialogs.
        m_bParentEnabled = ::GetParent(m_hWnd) == nullptr || ::IsWindowEnabled(::GetParent(m_hWnd));
        CTestFrameWnd::OnCancel();
    }

    void OnOK() override
    {
        m_bParentEnabled = ::GetParent(m_hWnd) == nullptr || ::IsWindowEnabled(::GetParent(m_hWnd));
        CTestFrameWnd::OnOK();
    }

    static void CALLBACK EndBySafety(HWND hWnd, UINT, UINT_PTR, DWORD)
    {
        ::KillTimer(hWnd, kSafetyTimer);
        // Neither IDOK nor IDCANCEL is -2, so a dialog that ignores its keys makes the test fail
        // instead of hanging it.
        CWnd::FromHandlePermanent(hWnd)->EndModalLoop(-2);
    }

    CKeyChild m_first;
    CKeyChild m_second;
    CSButton m_button;
    // Still null afterwards when OnCancel never ran.
    HWND m_hFocusAtCancel = nullptr;
    // Starts as true, so finding false proves that a closing handler ran and saw a disabled owner.
    bool m_bParentEnabled = true;
};

// A dialog laid out the way code-built dialogs are: two fixed-size controls
// docked left in the root layout, measured, arranged in the client area and
// fitted.
class CLayoutDialog : public CTestFrameWnd
{
public:
    CLayoutDialog() : CTestFrameWnd(false) {}

    bool CreateWithChildren()
    {
        // The controls must exist before the layout cells that refer to them are added.
        if (!Create({200, 200, 560, 420}, nullptr, L"Layout test") || !m_first.Create(*this, 20) ||
            !m_second.Create(*this, 120))
        {
            return false;
        }
        for (CWnd* pControl : {static_cast<CWnd*>(&m_first), static_cast<CWnd*>(&m_second)})
        {
            GetRootLayout()->AddCell(
                CLayoutCell(pControl, LayoutAlignLeft, true, LayoutSizeFixed, LayoutSizeFixed, 80, 30, false));
        }
        return true;
    }

    void RecalcLayout(bool bRefreshMetrics) override
    {
        // The base class records the call in m_recalcs.
        CTestFrameWnd::RecalcLayout(bRefreshMetrics);
        // Measure, arrange, then fit: two cells of 80 x 30 side by side measure 160 x 30 and are
        // placed at the client area's corner.
        const SIZE size = GetRootLayout()->Measure(SIZE{0, 0});
        const RECT area = GetClientArea();
        GetRootLayout()->Arrange(RECT{area.left, area.top, area.left + size.cx, area.top + size.cy});
        // No flag is set, so a larger window keeps its size and only the content size is taken
        // over.
        FitToContent(size, false, false, false);
    }

    CKeyChild m_first;
    CKeyChild m_second;
};

WPARAM Keys(WORD first, WORD second = 0)
{
    // Keys(VK_RETURN, VK_ESCAPE) is 0x1B0D: 0x0D is typed first, then 0x1B. Without a second key
    // the upper byte is zero and typing stops.
    return first | (static_cast<WPARAM>(second) << 8);
}

class BaseWndShowTest : public CSkinnedWindowTest
{
};
} // namespace

TEST_F(BaseWndShowTest, EscAndEnterInAModalLoop)
{
    struct KeyCase
    {
        const char* pszName;
        WPARAM keys;
        int nDefault; // 0 none, 1 a plain control, 2 a push button
        int nResult;
    };
    const KeyCase cases[] = {
        {"Esc cancels", Keys(VK_ESCAPE), 0, IDCANCEL},
        {"Enter confirms", Keys(VK_RETURN), 0, IDOK},
        {"Enter on a default control moves the focus there", Keys(VK_RETURN, VK_ESCAPE), 1, IDCANCEL},
        {"Enter on a default push button clicks it", Keys(VK_RETURN), 2, IDCANCEL},
    };
    // The wait is shared by all buttons. An empty one keeps the test from pausing while a button
    // shows as pressed, and it is removed again at the end.
    CSButton::SetPressedWait([](CSButton*) {});
    CTestFrameWnd owner(true);
    ASSERT_TRUE(owner.Create({100, 100, 700, 600}, nullptr, L"Owner"));
    owner.ShowWindow(SW_SHOW);
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CKeyDialog dlg;
        ASSERT_TRUE(dlg.CreateWithChildren(owner.GetSafeHwnd()));
        if (c.nDefault != 0)
        {
            // The casts give both branches one pointer type, as the two controls are of different
            // classes.
            dlg.SetDefaultButton(c.nDefault == 1 ? static_cast<CWnd*>(&dlg.m_second) : &dlg.m_button);
        }
        // DoModal does not return until the dialog ends, so the keys are queued beforehand and
        // taken out by its loop. The timer gives that loop five seconds.
        dlg.m_first.PostMessage(WM_TEST_KEYS, c.keys);
        ::SetTimer(dlg.GetSafeHwnd(), kSafetyTimer, 5000, &CKeyDialog::EndBySafety);
        // The timer is stopped after the loop, since a dialog closed by its keys leaves it
        // running.
        const int nResult = dlg.DoModal(false);
        ::KillTimer(dlg.GetSafeHwnd(), kSafetyTimer);
        EXPECT_EQ(c.nResult, nResult);
        EXPECT_FALSE(dlg.m_bParentEnabled) << "the owner is disabled while the loop runs";
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_FALSE(dlg.IsWindowVisible()) << "hidden when the loop ends";
        EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd())) << "the caller deletes the window";
        if (c.nDefault != 0)
        {
            // With a plain default control Enter only moves the focus, and the Esc that follows
            // cancels from there. With the button Enter alone cancels, with the focus on the
            // button.
            const CWnd& focused = c.nDefault == 1 ? static_cast<const CWnd&>(dlg.m_second) : dlg.m_button;
            EXPECT_EQ(focused.GetSafeHwnd(), dlg.m_hFocusAtCancel);
        }
    }
    CSButton::SetPressedWait(nullptr);
}

TEST_F(BaseWndShowTest, EscClosesAModelessWindowAndNothingElse)
{
    // Modeless: Esc destroys the window and clears the creator's pointer;
    // Enter without a default control does nothing.
    CKeyDialog* pDialog = new CKeyDialog();
    CBaseWnd* pModeless = pDialog;
    ASSERT_TRUE(pDialog->CreateWithChildren(nullptr));
    pModeless->ShowModeless(&pModeless, false);
    EXPECT_TRUE(pModeless->IsShownModeless());
    // Kept separately, because pModeless is null by the time the handle is checked.
    const HWND hModeless = pModeless->GetSafeHwnd();
    BringToFront(*pModeless);
    pDialog->m_first.SendMessage(WM_TEST_KEYS, Keys(VK_RETURN));
    PumpWithPreTranslate();
    // An assertion, since the code below still uses the dialog and must not go on if Enter has
    // closed it.
    ASSERT_NE(nullptr, pModeless);
    EXPECT_TRUE(::IsWindow(hModeless));
    pDialog->m_first.SendMessage(WM_TEST_KEYS, Keys(VK_ESCAPE));
    PumpWithPreTranslate();
    EXPECT_EQ(nullptr, pModeless);
    EXPECT_FALSE(::IsWindow(hModeless));

    // Shown neither way: Esc and Enter do nothing.
    CKeyDialog plain;
    ASSERT_TRUE(plain.CreateWithChildren(nullptr));
    BringToFront(plain);
    plain.m_first.SendMessage(WM_TEST_KEYS, Keys(VK_ESCAPE, VK_RETURN));
    PumpWithPreTranslate();
    EXPECT_TRUE(::IsWindow(plain.GetSafeHwnd()));
    EXPECT_TRUE(plain.m_closeRequests.empty());
    // Null shows that OnCancel was not even called.
    EXPECT_EQ(nullptr, plain.m_hFocusAtCancel);
}

TEST_F(BaseWndShowTest, PlacementsAreKeptUnderTheSettingsNameElseTheWindowText)
{
    CPrefsBase* pPrefs = GetPrefs();
    ASSERT_NE(nullptr, pPrefs);
    CTestFrameWnd unnamed(true);
    ASSERT_TRUE(unnamed.Create({110, 120, 510, 420}, nullptr, L"Placement by text"));
    // Without a settings name the window text serves as the key.
    EXPECT_EQ(CString(L"Placement by text"), unnamed.GetPlacementKey());
    unnamed.SaveWindowPlacement();
    // A found entry has an index from 0 up; a negative one means that none is stored.
    EXPECT_GE(pPrefs->FindWindowPlacement(L"Placement by text"), 0);

    CTestFrameWnd named(true);
    ASSERT_TRUE(named.Create({130, 140, 630, 540}, nullptr, L"Some title"));
    named.SetSettingsName(L"PlacementByName");
    EXPECT_EQ(CString(L"PlacementByName"), named.GetPlacementKey());
    // Snapped to the left half, the window saves its last free rectangle.
    const RECT left = named.GetSnapRect(SnapLeftHalf);
    // Moving the window onto the snap rectangle is enough for it to count as snapped.
    named.MoveWindow(&left);
    EXPECT_EQ(SnapLeftHalf, named.GetSnapState());
    named.SaveWindowPlacement();
    // Once a settings name is set, nothing is stored under the title.
    EXPECT_LT(pPrefs->FindWindowPlacement(L"Some title"), 0);
    WINDOWPLACEMENT stored = {};
    ASSERT_TRUE(pPrefs->GetWindowPlacement(L"PlacementByName", stored, true));
    EXPECT_TRUE(::EqualRect(&stored.rcNormalPosition, &named.GetNormalRect()));
    // These are the edges given to Create, not those of the snapped half.
    EXPECT_EQ(130, stored.rcNormalPosition.left);
    EXPECT_EQ(540, stored.rcNormalPosition.bottom);

    CTestFrameWnd restored(true);
    // Size and title differ from the saved window's, so a match below can come only from the
    // settings name.
    ASSERT_TRUE(restored.Create({0, 0, 300, 300}, nullptr, L"Other title"));
    restored.SetSettingsName(L"PlacementByName");
    EXPECT_TRUE(restored.RestoreWindowPlacement(true));
    RECT rect;
    restored.GetWindowRect(&rect);
    EXPECT_TRUE(::EqualRect(&rect, &stored.rcNormalPosition));
    restored.SetSettingsName(L"NeverStoredPlacement");
    EXPECT_FALSE(restored.RestoreWindowPlacement(true));
}

TEST_F(BaseWndShowTest, ShowModelessCentresOnTheOwnerWithoutAStoredPlacement)
{
    CTestFrameWnd owner(true);
    ASSERT_TRUE(owner.Create({100, 100, 700, 500}, nullptr, L"Centre owner"));
    // Allocated with new and never deleted here; closing the window is what ends it.
    CTestFrameWnd* pWnd = new CTestFrameWnd(false);
    ASSERT_TRUE(pWnd->Create({0, 0, 200, 100}, owner.GetSafeHwnd(), L"NeverStoredCentred"));
    // Makes the layout pass fit the window to its content, so centring has to use the fitted size
    // and not the 200 x 100 given above.
    pWnd->m_bFit = true;
    pWnd->ShowModeless(nullptr, true);
    EXPECT_EQ(std::vector<bool>{true}, pWnd->m_recalcs);
    RECT rect;
    pWnd->GetWindowRect(&rect);
    const SIZE minimum = pWnd->GetMinTrackSize();
    EXPECT_EQ(minimum.cx, rect.right - rect.left) << "fitted to its content";
    // The owner is 600 wide from 100 on: a window 208 wide would start at 100 + 392 / 2 = 296.
    EXPECT_EQ(100 + (600 - minimum.cx) / 2, rect.left);
    EXPECT_EQ(100 + (400 - minimum.cy) / 2, rect.top);
    // Closing saves the placement it was asked to restore.
    pWnd->SendMessage(WM_COMMAND, IDCANCEL);
    // Looked up by title, because the window has no settings name. The placement is stored by the
    // time the command has been handled.
    EXPECT_GE(GetPrefs()->FindWindowPlacement(L"NeverStoredCentred"), 0);
    PumpWithPreTranslate();
}

TEST_F(BaseWndShowTest, FitToContentFlags)
{
    struct FitCase
    {
        const char* pszName;
        SIZE content; // -1: the client area's width or height
        bool bAlways;
        bool bExactHeight;
        bool bExactWidth;
        bool bResult;
        bool bWidthIsMinimum;  // else unchanged
        bool bHeightIsMinimum; // else unchanged
    };
    const FitCase cases[] = {
        {"smaller content never shrinks", {100, 50}, false, false, false, false, false, false},
        {"larger content grows", {600, 400}, false, false, false, true, true, true},
        {"always fits exactly", {100, 50}, true, false, false, true, true, true},
        {"exact width", {100, -1}, false, false, true, true, true, false},
        {"exact height", {-1, 50}, false, true, false, true, false, true},
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestFrameWnd wnd(true);
        ASSERT_TRUE(wnd.Create({100, 100, 600, 450}));
        const RECT client = wnd.GetClientArea();
        // A -1 stands for the current size, so that dimension gives no reason to grow or shrink.
        const SIZE content = {c.content.cx < 0 ? client.right - client.left : c.content.cx,
                              c.content.cy < 0 ? client.bottom - client.top : c.content.cy};
        EXPECT_EQ(c.bResult, wnd.FitToContent(content, c.bAlways, c.bExactHeight, c.bExactWidth));
        // The content size is taken over even when the window keeps its size and the result is
        // false.
        EXPECT_EQ(content.cx, wnd.GetContentSize().cx);
        const SIZE minimum = wnd.GetMinTrackSize();
        RECT rect;
        wnd.GetWindowRect(&rect);
        EXPECT_EQ(100, rect.left);
        // The unchanged size is the one from Create: 600 - 100 = 500 wide and 450 - 100 = 350
        // high. The top left corner stays in place in every case.
        EXPECT_EQ(c.bWidthIsMinimum ? minimum.cx : 500, rect.right - rect.left);
        EXPECT_EQ(c.bHeightIsMinimum ? minimum.cy : 350, rect.bottom - rect.top);
        EXPECT_FALSE(wnd.IsWindowVisible()) << "fitting does not show the window";
    }

    CTestFrameWnd maximised(true);
    ASSERT_TRUE(maximised.Create({100, 100, 600, 450}));
    maximised.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_FALSE(maximised.FitToContent(SIZE{900, 900}, true, true, true));
    // Still the initial width, so the refused call has not stored its 900 either.
    EXPECT_EQ(320, maximised.GetContentSize().cx) << "a maximised window is left alone";
}

TEST_F(BaseWndShowTest, ShowModelessLaysOutTheRootLayoutAndFocusesItsFirstControl)
{
    CLayoutDialog dlg;
    ASSERT_TRUE(dlg.CreateWithChildren());
    dlg.ShowModeless(nullptr, false);
    // The focus goes to the control in the first cell, without the caller asking for it.
    EXPECT_EQ(dlg.m_first.GetSafeHwnd(), ::GetFocus());
    // Two cells of 80 side by side; the height is that of one cell.
    EXPECT_EQ(160, dlg.GetContentSize().cx);
    EXPECT_EQ(30, dlg.GetContentSize().cy);
    RECT rect;
    dlg.m_second.GetWindowRect(&rect);
    // GetWindowRect reports screen coordinates, while the client area is in client coordinates.
    dlg.ScreenToClient(&rect);
    const RECT area = dlg.GetClientArea();
    // The control was created at 120, 60, so standing right behind the first 80-pixel cell shows
    // that the layout moved it.
    EXPECT_EQ(area.left + 80, rect.left);
    EXPECT_EQ(area.top, rect.top);
    EXPECT_EQ(30, rect.bottom - rect.top);
}
