// The first-launch wizard: its pages, what closing and skipping store, the
// sample content of the uses and the skin choice.
#include "app/core/Prefs.h"
#include "app/dialogs/FirstLaunchWizardDlg.h"
#include "app/integration/ServerNotifications.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/core/Language.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Windows starts the values under this per-user key at logon. The tests read and delete the value
// in the real registry, so SetUp and TearDown both remove it.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Quillmarsh";

// What the next timer tick does with the wizard. It is a global because a timer callback gets no
// pointer of its own; empty means there is nothing to run.
std::function<void(HWND)> g_action;

// Runs on a thread timer that the wizard's modal loop dispatches. It returns until the dialog is
// visible, then kills the timer before the action starts, so messages pumped by the action cannot
// run it twice.
void CALLBACK RunAction(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"FirstLaunchWizardDlg", nullptr);
    // Returning here leaves the timer alive, so the check is repeated about 20 ms later.
    if (hDialog == nullptr || !::IsWindowVisible(hDialog) || !g_action)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    // The local copy keeps the closure alive even if g_action is replaced while it runs.
    std::function<void(HWND)> action = g_action;
    action(hDialog);
}

// False when the key cannot be opened as well as when the value is missing; the data of the value
// is not looked at.
bool RunValueExists()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return false;
    }
    // With no buffers given, the query only tells whether the value is there.
    const bool bFound = ::RegQueryValueExW(hKey, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(hKey);
    return bFound;
}

class WizardHost : public TestLogHost
{
public:
    WizardHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 100000; }
};

class FirstLaunchWizardDlgTest : public ::testing::Test
{
protected:
    // Finds the language folder from the module's own folder; no language is loaded before SetUp.
    FirstLaunchWizardDlgTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        // Called before the first CPrefs is made and again in TearDown, so that no cached location
        // passes from one test to another.
        ResetPrefsLocationCache();
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.Load(L"Vevo Rovar", false));
        m_pPrefs = MakePrefs();
        m_pPrefs->Load();
        // These start values are the opposite of what the tests look for: the flag must fall to
        // false, autostart must rise to true, and the update check must survive a skip.
        m_pPrefs->m_bStartupShowFirstLaunchWizard = true;
        m_pPrefs->m_bStartupRunWithOSStart = false;
        m_pPrefs->m_bInternetCheckForAutoUpdate = true;
        m_pData = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pData->CreateFile(m_folder.File(L"notes.ddb"), nullptr));
        // The baseline is taken after the file is created, so whatever a new file already holds is
        // not counted as added content.
        m_nRootChildren = RootChildren();
    }

    void TearDown() override
    {
        g_action = nullptr;
        m_pData.reset();
        m_pPrefs.reset();
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
        ResetPrefsLocationCache();
    }

    // Returns preferences that are not loaded yet; callers call Load themselves. The parts are
    // moved in, so the preferences own the notifications object.
    static std::unique_ptr<CPrefs> MakePrefs()
    {
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        return std::make_unique<CPrefs>(std::move(parts));
    }

    // Runs the wizard modally; the action gets it once it is visible.
    int Run(CFirstLaunchWizardDlg& wizard, const std::function<void(HWND)>& action)
    {
        // Set before the timer starts. Execute blocks until the dialog ends, so the action has to
        // close it or the test hangs.
        g_action = action;
        ::SetTimer(nullptr, 0, 20, &RunAction);
        const int nResult = wizard.Execute(nullptr);
        // The action usually captures locals of the test by reference, so it must not outlive the
        // run.
        g_action = nullptr;
        return nResult;
    }

    // Folders and notes in the whole tree.
    int RootChildren()
    {
        int nFolders = 0;
        int nNotes = 0;
        m_pData->GetRootFolder()->CountItems(&nFolders, &nNotes, 0);
        return nFolders + nNotes;
    }
    // Reads the control's own style bit. IsWindowVisible would also ask for a visible parent and
    // so fail for a wizard that was built but not run.
    static bool Shown(CWnd* pWnd) { return (::GetWindowLongW(pWnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0; }
    // Sent, not posted: the page has changed or the dialog has been told to end by the time this
    // returns.
    static void Command(HWND hWnd, int nId) { ::SendMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(nId), 0); }

    // Members are built from the top down and destroyed in reverse, so the host and the folder
    // outlast the language, skin, preferences and data.
    WizardHost m_host;
    TempFolder m_folder;
    CLanguage m_language;
    CSkin m_skin;
    std::unique_ptr<CPrefs> m_pPrefs;
    std::unique_ptr<CDataCenter> m_pData;
    int m_nRootChildren = 0;
};
} // namespace

// The steps share one wizard, so their order matters: Previous on page 0 stays there, Next goes to
// 1 and 2, a further Next stays on 2, and Previous returns to 1.
TEST_F(FirstLaunchWizardDlgTest, PagesShowTheirButtons)
{
    CFirstLaunchWizardDlg wizard(&m_language);
    ASSERT_TRUE(wizard.Build(nullptr));
    struct Step
    {
        int nCommand; // 0: none
        int nPage;
        bool bPrev;
        bool bNext;
    } steps[] = {{0, 0, false, true},
                 {CFirstLaunchWizardDlg::kPrevId, 0, false, true},
                 {CFirstLaunchWizardDlg::kNextId, 1, true, true},
                 {CFirstLaunchWizardDlg::kNextId, 2, true, false},
                 {CFirstLaunchWizardDlg::kNextId, 2, true, false},
                 {CFirstLaunchWizardDlg::kPrevId, 1, true, true}};
    for (const Step& step : steps)
    {
        if (step.nCommand != 0)
        {
            Command(wizard.GetSafeHwnd(), step.nCommand);
        }
        SCOPED_TRACE(testing::Message() << "page " << step.nPage);
        EXPECT_EQ(step.nPage, wizard.GetPage());
        EXPECT_EQ(step.bPrev, Shown(wizard.GetButton(CFirstLaunchWizardDlg::kPrevId)));
        EXPECT_EQ(step.bNext, Shown(wizard.GetButton(CFirstLaunchWizardDlg::kNextId)));
        EXPECT_TRUE(Shown(wizard.GetButton(IDOK)));
        EXPECT_TRUE(Shown(wizard.GetButton(IDCANCEL)));
        // One control stands for each page: the language choice for page 0, a use for page 1 and
        // autostart for page 2.
        EXPECT_EQ(step.nPage == 1, Shown(wizard.GetCheck(CFirstLaunchWizardDlg::kPersonalId)));
        EXPECT_EQ(step.nPage == 2, Shown(wizard.GetCheck(CFirstLaunchWizardDlg::kAutostartId)));
        EXPECT_EQ(step.nPage == 0, Shown(wizard.GetLanguageChoice()));
    }
    EXPECT_STREQ(L"Getting Started", wizard.GetWindowText());
}

// The order of the cases matters. The first turns autostart on and adds no uses, so the count can
// be compared with the baseline; the second must then remove the registry value the first one
// left.
TEST_F(FirstLaunchWizardDlgTest, CloseStoresTheSettingsAndAddsTheChosenUses)
{
    struct Case
    {
        bool bPersonal;
        bool bSchool;
        bool bAutostart;
        bool bUpdates;
    } cases[] = {{false, false, true, false}, {true, true, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "personal " << c.bPersonal << " autostart " << c.bAutostart);
        // The case before has cleared the flag and stored it, so it is raised again.
        m_pPrefs->m_bStartupShowFirstLaunchWizard = true;
        CFirstLaunchWizardDlg wizard(&m_language);
        const int nResult = Run(wizard, [&](HWND hWnd) {
            wizard.GetCheck(CFirstLaunchWizardDlg::kPersonalId)->SetCheck(c.bPersonal);
            // The check boxes of the uses have consecutive ids from kPersonalId; this one is two
            // further on.
            wizard.GetCheck(CFirstLaunchWizardDlg::kPersonalId + 2)->SetCheck(c.bSchool);
            wizard.GetCheck(CFirstLaunchWizardDlg::kAutostartId)->SetCheck(c.bAutostart);
            wizard.GetCheck(CFirstLaunchWizardDlg::kUpdateCheckId)->SetCheck(c.bUpdates);
            Command(hWnd, IDOK);
        });
        EXPECT_EQ(IDOK, nResult);
        EXPECT_FALSE(m_pPrefs->m_bStartupShowFirstLaunchWizard);
        EXPECT_EQ(c.bAutostart, m_pPrefs->m_bStartupRunWithOSStart);
        EXPECT_EQ(c.bAutostart, RunValueExists());
        EXPECT_EQ(c.bUpdates, m_pPrefs->m_bInternetCheckForAutoUpdate);
        // The stored file says so too: the preferences read again.
        m_pPrefs.reset();
        // The old object is gone by now, so these values can come only from storage.
        m_pPrefs = MakePrefs();
        m_pPrefs->Load();
        EXPECT_FALSE(m_pPrefs->m_bStartupShowFirstLaunchWizard);
        EXPECT_EQ(c.bAutostart, m_pPrefs->m_bStartupRunWithOSStart);
        EXPECT_EQ(c.bUpdates, m_pPrefs->m_bInternetCheckForAutoUpdate);
        // Testing the personal flag is enough, because both cases set the two uses alike.
        if (c.bPersonal)
        {
            // A lower bound, not an exact count, so the sample content can change a little without
            // breaking the test.
            EXPECT_GT(RootChildren(), m_nRootChildren + 10);
        }
        else
        {
            EXPECT_EQ(m_nRootChildren, RootChildren());
        }
    }
}

TEST_F(FirstLaunchWizardDlgTest, SkipStoresOnlyTheWizardFlag)
{
    CFirstLaunchWizardDlg wizard(&m_language);
    const int nResult = Run(wizard, [&](HWND hWnd) {
        // Moves to page 1 only. The autostart and update boxes can still be set, since the
        // controls exist whichever page is showing.
        Command(hWnd, CFirstLaunchWizardDlg::kNextId);
        wizard.GetCheck(CFirstLaunchWizardDlg::kPersonalId)->SetCheck(true);
        wizard.GetCheck(CFirstLaunchWizardDlg::kAutostartId)->SetCheck(true);
        wizard.GetCheck(CFirstLaunchWizardDlg::kUpdateCheckId)->SetCheck(false);
        Command(hWnd, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, nResult);
    EXPECT_FALSE(m_pPrefs->m_bStartupShowFirstLaunchWizard);
    EXPECT_FALSE(m_pPrefs->m_bStartupRunWithOSStart);
    EXPECT_FALSE(RunValueExists());
    // The box was cleared before the skip, so a value that is still true shows it was not stored.
    EXPECT_TRUE(m_pPrefs->m_bInternetCheckForAutoUpdate);
    EXPECT_EQ(m_nRootChildren, RootChildren());
}

TEST_F(FirstLaunchWizardDlgTest, ChoosingTheLoadedLanguageOrSkinChangesNothing)
{
    // Neither string is a real path or theme name, so any store by the wizard would overwrite it
    // visibly.
    m_pPrefs->m_strLanguagePath = L"untouched";
    m_pPrefs->m_strSkinThemeName = L"untouched";
    CFirstLaunchWizardDlg wizard(&m_language);
    ASSERT_TRUE(wizard.Build(nullptr));
    const int nLanguage = wizard.GetLanguageChoice()->GetSelectedId();
    const int nSkin = wizard.GetSkinChoice()->GetSelectedId();
    ASSERT_GT(nLanguage, 0);
    ASSERT_GT(nSkin, 0);
    // Menu ids count from 1 and the names from 0, so id 1 stands for names[0].
    EXPECT_STREQ(L"English (Default)", wizard.GetLanguageNames()[nLanguage - 1]);
    EXPECT_STREQ(L"Vevo Rovar", wizard.GetSkinNames()[nSkin - 1]);
    // A command with the item's id, sent to the drop button itself, stands for a choice from its
    // menu.
    wizard.GetLanguageChoice()->SendMessage(WM_COMMAND, static_cast<WPARAM>(nLanguage), 0);
    wizard.GetSkinChoice()->SendMessage(WM_COMMAND, static_cast<WPARAM>(nSkin), 0);
    EXPECT_STREQ(L"untouched", m_pPrefs->m_strLanguagePath);
    EXPECT_STREQ(L"untouched", m_pPrefs->m_strSkinThemeName);
}

TEST_F(FirstLaunchWizardDlgTest, ChoosingAnotherSkinLoadsItAndStoresItsName)
{
    CFirstLaunchWizardDlg wizard(&m_language);
    ASSERT_TRUE(wizard.Build(nullptr));
    const CStringArray& names = wizard.GetSkinNames();
    // Holds an id, not an index; 0 means no other skin was found. If names[0] is the loaded skin
    // and names[1] another, it becomes 2.
    int nOther = 0;
    for (INT_PTR i = 0; i < names.GetSize() && nOther == 0; ++i)
    {
        if (names[i] != L"Vevo Rovar")
        {
            nOther = static_cast<int>(i) + 1;
        }
    }
    // With a single theme there is nothing to switch to, so the test is skipped, not failed.
    if (nOther == 0)
    {
        GTEST_SKIP() << "one skin theme installed";
    }
    wizard.GetSkinChoice()->SendMessage(WM_COMMAND, static_cast<WPARAM>(nOther), 0);
    EXPECT_STREQ(names[nOther - 1], m_pPrefs->m_strSkinThemeName);
    // The stored name alone would not prove that the theme was loaded, so the current skin is
    // asked as well.
    EXPECT_STREQ(names[nOther - 1], CSkin::GetSkin()->GetThemeName());
}
