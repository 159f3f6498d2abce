/*
 * Opens the options window through a toolbar's customise command and checks what appears and what
 * the bar keeps afterwards. The command runs the dialog modally, so the test gets no turn until
 * the window has closed. A thread timer started just before the send therefore fires inside the
 * dialog's message loop, finds the window by its class and posts the command that ends it.
 * Findings and instructions pass between test and timer through namespace globals, which must be
 * set before the command is sent.
 */
#include "app/core/MainAppConnector.h"
#include "app/dialogs/OptionsDlg.h"

#include "Shared/controls/SToolBar.h"
#include "Shared/controls/ToolbarCustomizeList.h"
#include "Shared/core/AppEvents.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// What the thread timer saw of the options window before cancelling it.
struct SeenDialog
{
    bool bVisible = false;
    bool bOwnerDisabled = false;
    wchar_t szTitle[128] = {};
};
SeenDialog g_seen;
HWND g_hOwner = nullptr;

// With a null window the system picks the timer id itself, so the id to kill is the one passed in
// here. A tick that comes before the dialog is visible returns with the timer still running, and
// the next tick tries again.
void CALLBACK CancelOptions(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"OptionsDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    g_seen.bVisible = true;
    // Has to be read while the dialog is up: the owner is enabled again by the time the command
    // returns.
    g_seen.bOwnerDisabled = !::IsWindowEnabled(g_hOwner);
    ::GetWindowTextW(hDialog, g_seen.szTitle, 128);
    ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(OptionsDlg, TheToolbarsCustomiseCommandOpensTheToolbarPageModally)
{
    CMainAppConnector connector;
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 100, nullptr));
    g_hOwner = owner.GetSafeHwnd();
    struct Case
    {
        int nStyle;
        int nToolbar;
        const wchar_t* pszTitle; // without a language the keys stand as texts
    };
    const Case cases[] = {
        {0, 1000, L"OPTIONSDLG_CAPTION"},
        {1, 1001, L"OPTIONSDLG_CAPTION"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nStyle);
        // Clears the findings of the case before, so that they cannot pass for this one's.
        g_seen = SeenDialog();
        CToolbarPrefs set(c.nToolbar);
        set.ResetToDefaults();
        CSToolBar bar(nullptr, c.nStyle);
        ASSERT_TRUE(bar.Create(&owner, true, &set));
        ::SetTimer(nullptr, 0, 20, &CancelOptions);
        bar.SendMessage(WM_COMMAND, CSToolBar::kCmdCustomize, 0);
        EXPECT_TRUE(g_seen.bVisible);
        EXPECT_TRUE(g_seen.bOwnerDisabled);
        EXPECT_STREQ(c.pszTitle, g_seen.szTitle);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(nullptr, ::FindWindowW(L"OptionsDlg", nullptr));
        EXPECT_GT(bar.GetButtonCount(), 0); // the product's default buttons
    }
    owner.DestroyWindow();
}

// The timer's answer to the toolbar page: hide row g_nRow of the list, then
// end the dialog with g_nEndCommand.
UINT g_nEndCommand = IDOK;
int g_nRow = 0;
bool g_bListFound = false;

// Returning TRUE moves the enumeration to the next child and FALSE ends it. A child without a
// permanent MFC object gives null, hence the test before IsKindOf.
BOOL CALLBACK HideFirstEntry(HWND hChild, LPARAM)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hChild);
    if (pWnd == nullptr || !pWnd->IsKindOf(RUNTIME_CLASS(CToolbarCustomizeList)))
    {
        return TRUE;
    }
    auto* pList = static_cast<CToolbarCustomizeList*>(pWnd);
    g_bListFound = true;
    pList->SetCurRow(g_nRow);
    pList->SetSelectedVisible(false, false);
    return FALSE;
}

// The list is edited synchronously, before the end command is posted, so the page already holds
// the change when IDOK or IDCANCEL is handled.
void CALLBACK EditToolbarPage(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"OptionsDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    ::EnumChildWindows(hDialog, &HideFirstEntry, 0);
    ::PostMessageW(hDialog, WM_COMMAND, g_nEndCommand, 0);
}

struct ToolbarEvents : CAppEventSink
{
    int nMain = 0;
    bool OnAppEvent(const CAppEvent& event) override
    {
        nMain += event.m_nCode == APPEVT_MAIN_TOOLBAR_CHANGED ? 1 : 0;
        return false;
    }
};

TEST(OptionsDlg, TheToolbarPageEditsTheBarsSetOnOkOnly)
{
    CMainAppConnector connector;
    CSkin skin;
    ASSERT_TRUE(skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 100, nullptr));
    ToolbarEvents events;
    CAppEventListener listener(&events);
    listener.Subscribe(APPEVT_MAIN_TOOLBAR_CHANGED);
    for (const UINT nEnd : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)})
    {
        SCOPED_TRACE(nEnd);
        CToolbarPrefs set(1000);
        set.ResetToDefaults();
        g_nRow = 0;
        // Looks for the first visible row that is no separator, because only hiding such a row
        // lowers the button count by one. With a separator at row 0 and a visible button at row 1,
        // g_nRow ends as 1.
        while (g_nRow < set.GetCount() && (set.IsSeparator(g_nRow) || !set.IsVisible(g_nRow)))
        {
            ++g_nRow;
        }
        ASSERT_LT(g_nRow, set.GetCount());
        CSToolBar bar(nullptr, 0);
        ASSERT_TRUE(bar.Create(&owner, true, &set));
        const int nButtons = bar.GetButtonCount();
        // Reset after the bar is created, so that only events from the command are counted.
        events.nMain = 0;
        g_nEndCommand = nEnd;
        g_bListFound = false;
        ::SetTimer(nullptr, 0, 20, &EditToolbarPage);
        bar.SendMessage(WM_COMMAND, CSToolBar::kCmdCustomize, 0);
        EXPECT_TRUE(g_bListFound);
        const bool bOk = nEnd == IDOK;
        EXPECT_EQ(!bOk, set.IsVisible(g_nRow));
        EXPECT_EQ(bOk ? nButtons - 1 : nButtons, bar.GetButtonCount());
        EXPECT_EQ(bOk ? 1 : 0, events.nMain);
    }
    owner.DestroyWindow();
}
} // namespace
