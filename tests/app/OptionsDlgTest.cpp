#include "app/core/MainAppConnector.h"
#include "app/dialogs/OptionsDlg.h"

#include "Shared/controls/SToolBar.h"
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

void CALLBACK CancelOptions(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"QmOptionsDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    g_seen.bVisible = true;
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
        {0, 1000, L"OPTIONSDLG_CAPTION - OPTIONSDLG_PAGE_TOOLBAR"},
        {1, 1001, L"OPTIONSDLG_CAPTION - OPTIONSDLG_PAGE_TEXT_EDITOR_TOOLBAR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nStyle);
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
        EXPECT_EQ(nullptr, ::FindWindowW(L"QmOptionsDlg", nullptr));
        EXPECT_GT(bar.GetButtonCount(), 0); // the product's default buttons
    }
    owner.DestroyWindow();
}
} // namespace
