/*
 * Checks the pages of the options window without running it modally. Each fixture test builds the
 * dialog over newly loaded preferences in a temporary folder, sets controls directly or through
 * their commands, and mostly calls ApplyChanges. The outcome is read from the preference fields,
 * the file, the announced events and the message box texts, the last two gathered in globals that
 * SetUp empties. Two tests need no window and check the choice rules alone. Applying also touches
 * the current user's Run key in the registry, so the fixture cleans that up.
 */
#include "app/core/MainAppConnector.h"
#include "app/core/Prefs.h"
#include "app/dialogs/OptionsChoiceRules.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/integration/ServerNotifications.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/controls/SoundsCustomizeList.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeNode.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinList.h"
#include "Shared/themes/SoundManager.h"
#include "tests/framework/TempFolder.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Gives the item ids in menu order. A choice without a menu gives an empty vector, so callers
// check the size before they slice or index it.
std::vector<int> Ids(CSDropButtonEx* pChoice)
{
    std::vector<int> ids;
    CSMenu* pMenu = pChoice->GetMenu();
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        ids.push_back(pMenu->GetItem(i)->m_nId);
    }
    return ids;
}

CString ItemText(CSDropButtonEx* pChoice, int nId)
{
    CSMenu* pMenu = pChoice->GetMenu();
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        if (pMenu->GetItem(i)->m_nId == nId)
        {
            return pMenu->GetItem(i)->m_strText;
        }
    }
    return CString(L"<none>");
}

CString ReadRunValue()
{
    HKEY hKey = nullptr;
    wchar_t szValue[1024] = {};
    wcscpy(szValue, L"<none>");
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS)
    {
        // The last wchar_t stays out of the query's reach: registry strings may lack a terminator,
        // and the zero there ends even a value that fills the buffer.
        DWORD cbValue = sizeof(szValue) - sizeof(wchar_t);
        if (RegQueryValueExW(hKey, L"Quillmarsh", nullptr, nullptr, reinterpret_cast<BYTE*>(szValue), &cbValue) !=
            ERROR_SUCCESS)
        {
            // A failed query may leave anything in the buffer, so the marker is written again.
            wcscpy(szValue, L"<none>");
        }
        RegCloseKey(hKey);
    }
    return szValue;
}

// A file that cannot be opened gives the same empty vector as an empty file. Sharing is for
// reading only, so the open also fails while another handle has the file open for writing.
std::vector<BYTE> ReadBytes(const CString& strPath)
{
    std::vector<BYTE> bytes;
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return bytes;
    }
    bytes.resize(GetFileSize(hFile, nullptr));
    DWORD nRead = 0;
    ReadFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nRead, nullptr);
    CloseHandle(hFile);
    return bytes;
}

// Event codes in order of arrival; the tests compare the whole vector, so an extra event or a
// changed order fails them.
std::vector<int> g_events;
CString g_boxTexts;

// Takes the place of the message box and answers IDOK at once, so a refusal cannot halt the test
// waiting for a click. The texts add up, one per line.
int RecordBox(const CString& strText, UINT, const CString&)
{
    g_boxTexts += strText + L"\n";
    return IDOK;
}

struct EventLog : CAppEventSink
{
    bool OnAppEvent(const CAppEvent& event) override
    {
        g_events.push_back(event.m_nCode);
        return false;
    }
};

// The product's host over a fresh data folder, where the preferences live.
class OptionsHost : public CMainAppConnector
{
public:
    // The folder is handed out with a trailing backslash. PrefsFile looks in the same folder for
    // the file that saving writes.
    CString& GetDataFolder(CString& strFolder) override
    {
        strFolder = m_folder.Path() + L"\\";
        return strFolder;
    }
    TempFolder m_folder;
};

class OptionsPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cached location and stored registry keys go before CPrefs is created and loaded, so that
        // Load does not start from what an earlier test left behind.
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        parts.m_strSearchProviderName = L"Google";
        parts.m_strSearchProviderPattern = L"https://www.google.com/search?q={SEARCH_QUERY}";
        m_pPrefs = std::make_unique<CPrefs>(std::move(parts));
        m_pPrefs->Load();
        // Applying writes the Run value of this setting: kept off so that no
        // test leaves one behind.
        m_pPrefs->m_bStartupRunWithOSStart = false;
        // The stored skin is the loaded one, as in the program.
        CSkinList skins;
        // A theme counts as the loaded one if its name equals either the skin's theme name or its
        // skin name. The first match wins; without a match the loaded setting stays.
        for (int i = 0; i < skins.GetCount(); ++i)
        {
            if (skins.GetThemeName(i) == m_skin.GetThemeName() || skins.GetThemeName(i) == m_skin.GetSkinName())
            {
                m_pPrefs->m_strSkinThemeName = skins.GetThemeName(i);
                break;
            }
        }
        ASSERT_TRUE(m_owner.CreateEx(0, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 300, 100,
                                     nullptr));
        m_listener.Subscribe(APPEVT_MAIN_TOOLBAR_CHANGED);
        m_listener.Subscribe(APPEVT_EDITOR_TOOLBAR_CHANGED);
        m_listener.Subscribe(APPEVT_BACKUP_SETTINGS_CHANGED);
        m_listener.Subscribe(APPEVT_DISPLAY_CHANGED);
        m_listener.Subscribe(APPEVT_EDITOR_OPTIONS_CHANGED);
        // Emptied after the loading and subscribing above, so that a test sees only what it caused
        // itself.
        g_events.clear();
        g_boxTexts.Empty();
        SetAppMessageBoxHook(&RecordBox);
    }

    void TearDown() override
    {
        // The dialog is destroyed before the owner window it was built on and before the
        // preferences it edits. This also runs after a failed ASSERT in the test body, so the Run
        // value is removed even then; if there is none, the failed delete is ignored.
        SetAppMessageBoxHook(nullptr);
        m_pDialog.reset();
        m_owner.DestroyWindow();
        m_pPrefs.reset();
        ResetPrefsLocationCache();
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS)
        {
            RegDeleteValueW(hKey, L"Quillmarsh");
            RegCloseKey(hKey);
        }
    }

    // The reference holds until the dialog is reset or Open is called again, which replaces the
    // dialog. The check is an EXPECT because ASSERT macros work only in functions that return
    // void.
    COptionsDlg& Open(int nPage)
    {
        m_pDialog = std::make_unique<COptionsDlg>(nullptr);
        EXPECT_TRUE(m_pDialog->Build(&m_owner, nPage));
        return *m_pDialog;
    }

    // Clicks a check box or radio through its command, as the mouse does.
    void Toggle(CCheckBox* pCheck)
    {
        // The state is flipped before the command goes out, so the handler finds the new one. A
        // radio that is already selected would be cleared by this, so the tests call it on the one
        // that is off.
        pCheck->SetCheck(!pCheck->m_bChecked);
        m_pDialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(pCheck->GetDlgCtrlID()), 0);
    }

    CString PrefsFile() const { return m_host.m_folder.File(L"Quillmarsh.cnfg"); }

    // Members are destroyed in reverse order, so the host, and with it the temporary folder,
    // outlives the others. For the same reason m_events stands before m_listener, which holds its
    // address.
    OptionsHost m_host;
    CSkin m_skin;
    std::unique_ptr<CPrefs> m_pPrefs;
    CWnd m_owner;
    EventLog m_events;
    CAppEventListener m_listener{&m_events};
    std::unique_ptr<COptionsDlg> m_pDialog;
};

TEST(OptionsChoiceRules, ANonStandardValueIsListedOnceAtItsPlace)
{
    struct Case
    {
        bool bFont;
        int nStored;
        std::vector<int> head; // the first values
        std::vector<int> tail; // the last values
        size_t nCount;
    };
    // The standard font list has 25 sizes. A stored 12 is among them and leaves 25, while 13 is
    // slotted in between 12 and 14 and makes 26. Values out of range are listed at the nearest
    // limit: sizes 0 and -5 appear as 1, and tab width 150 as 100. The standard tab list has 12
    // widths, so 48 adds nothing and 5 makes 13.
    const Case cases[] = {
        {true, 13, {8, 9, 10, 11, 12, 13, 14}, {88, 96}, 26},
        {true, 12, {8, 9, 10, 11, 12, 14}, {88, 96}, 25},
        {true, 100, {8, 9}, {88, 96, 100}, 26},
        {true, 0, {1, 8, 9}, {96}, 26},
        {true, -5, {1, 8}, {96}, 26},
        {false, 150, {2, 4}, {32, 48, 100}, 13},
        {false, 5, {2, 4, 5, 6, 8}, {48}, 13},
        {false, 48, {2, 4}, {32, 48}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nStored);
        const std::vector<int> values = c.bFont ? FontSizeChoices(c.nStored) : TabWidthChoices(c.nStored);
        ASSERT_EQ(c.nCount, values.size());
        // The count was asserted first, which keeps both slices within the vector.
        EXPECT_EQ(c.head, std::vector<int>(values.begin(), values.begin() + c.head.size()));
        EXPECT_EQ(c.tail, std::vector<int>(values.end() - c.tail.size(), values.end()));
    }
}

TEST(OptionsChoiceRules, BackupFolderIsCreatedOrRefusedWithAReason)
{
    TempFolder folder;
    // A plain file blocks its path: no folder can be made at its name or below it, which the two
    // strFile cases rely on.
    const CString strFile = folder.File(L"plain.txt");
    HANDLE hFile = CreateFileW(strFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    CloseHandle(hFile);
    struct Case
    {
        CString strPath;
        bool bUsable;
    };
    const Case cases[] = {
        {folder.Path(), true},
        {folder.File(L"new\\deeper"), true},
        {folder.File(L"with blanks\\backups"), true},
        {strFile, false},
        {strFile + L"\\sub", false},
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<LPCWSTR>(c.strPath));
        CString strReason;
        EXPECT_EQ(c.bUsable, CheckBackupFolder(c.strPath, strReason));
        // The reason is filled exactly when the folder is refused.
        EXPECT_EQ(c.bUsable, strReason.IsEmpty());
        if (c.bUsable)
        {
            EXPECT_TRUE(FolderExists(c.strPath));
        }
    }
}

TEST_F(OptionsPagesTest, PageListSelectsPagesAndGroupsOpenTheirFirstPage)
{
    COptionsDlg& dialog = Open(COptionsDlg::kPageDefaults);
    EXPECT_EQ(COptionsDlg::kPageDefaults, dialog.GetShownPage());
    EXPECT_FALSE(dialog.GetButton(COptionsDlg::kHelpId)->IsWindowEnabled());
    EXPECT_NE(0u, dialog.GetButton(COptionsDlg::kHelpId)->GetStyle() & WS_VISIBLE);
    // Taken before the first page change, as the size that the window must keep on every page.
    CRect first;
    dialog.GetWindowRect(&first);
    CTreeCtl* pList = dialog.GetPageList();
    // Rows: page 1, Appearance, pages 2-7, Tools, pages 8-10.
    ASSERT_EQ(12, pList->GetRowCount());
    struct Case
    {
        int nRow;
        int nShown;
    };
    // Group rows have no page of their own: row 1, Appearance, shows page 2, and row 8, Tools,
    // shows page 8. The groups also shift the numbers, so row 4 is page 4 but row 11 is page 10.
    for (const Case& c : {Case{1, 2}, Case{8, 8}, Case{4, 4}, Case{11, 10}, Case{0, 1}})
    {
        SCOPED_TRACE(c.nRow);
        pList->SelectNode(pList->GetRowNode(c.nRow), true, false);
        EXPECT_EQ(c.nShown, dialog.GetShownPage());
        for (int nPage = 1; nPage <= COptionsDlg::kPageCount; ++nPage)
        {
            EXPECT_EQ(nPage == c.nShown, dialog.GetPageLayout(nPage)->HasVisibleCell()) << nPage;
        }
        CRect now;
        dialog.GetWindowRect(&now);
        EXPECT_EQ(first.Width(), now.Width());
        EXPECT_EQ(first.Height(), now.Height());
    }
}

TEST_F(OptionsPagesTest, UnchangedApplyWritesTheFileAndAnnouncesOnlyTheBackupSettings)
{
    // Makes sure that the file found after the apply was written by it.
    ASSERT_FALSE(FileExists(PrefsFile()));
    COptionsDlg& dialog = Open(COptionsDlg::kPageMainToolbar);
    EXPECT_EQ(COptionsDlg::kPageMainToolbar, dialog.GetShownPage());
    EXPECT_TRUE(dialog.ApplyChanges());
    EXPECT_TRUE(FileExists(PrefsFile()));
    // The backup event comes with an apply that changed nothing, which is why the event lists
    // expected in the other tests end with it.
    EXPECT_EQ(std::vector<int>{APPEVT_BACKUP_SETTINGS_CHANGED}, g_events);
    EXPECT_TRUE(g_boxTexts.IsEmpty());
}

TEST_F(OptionsPagesTest, EditorDefaultsAnnounceOnlyAppearanceChanges)
{
    // Stored before Open, because the choices are filled from the preferences when the dialog is
    // built. Size 13 is not a standard one and so needs an entry of its own.
    m_pPrefs->m_nDefaultPrefsFontSize = 13;
    m_pPrefs->m_nRichTextSpacesNumInSingleTabChar = 8;
    m_pPrefs->m_strRichTextBulletCharacter = L"Q";
    m_pPrefs->m_nDefaultDateStampFormat = 1;
    COptionsDlg& dialog = Open(COptionsDlg::kPageDefaults);
    const std::vector<int> sizes = Ids(dialog.GetFontSizeChoice());
    ASSERT_GE(sizes.size(), 7u);
    // The list begins 8, 9, 10, 11, 12, 13, 14, so indexes 4 to 6 hold the stored size with its
    // neighbours.
    EXPECT_EQ((std::vector<int>{12, 13, 14}), std::vector<int>(sizes.begin() + 4, sizes.begin() + 7));
    EXPECT_EQ(13, dialog.GetFontSizeChoice()->GetSelectedId());
    EXPECT_EQ(37, dialog.GetBulletChoice()->GetSelectedId());
    EXPECT_STREQ(L"Q", ItemText(dialog.GetBulletChoice(), 37));
    EXPECT_EQ((std::vector<int>{2, 1}), Ids(dialog.GetDateStampChoice()));

    // Only the date stamp form: stored, no editor event.
    dialog.GetDateStampChoice()->SelectItemById(1);
    ASSERT_TRUE(dialog.ApplyChanges());
    // Item 1 is stored as 0: the menu id is not the stored number itself.
    EXPECT_EQ(0, m_pPrefs->m_nDefaultDateStampFormat);
    EXPECT_STREQ(L"Q", m_pPrefs->m_strRichTextBulletCharacter);
    EXPECT_EQ(std::vector<int>{APPEVT_BACKUP_SETTINGS_CHANGED}, g_events);

    // The tab width and the size change the text: the editors are told.
    g_events.clear();
    dialog.GetTabWidthChoice()->SelectItemById(4);
    dialog.GetFontSizeChoice()->SelectItemById(20);
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_EQ(4, m_pPrefs->m_nRichTextSpacesNumInSingleTabChar);
    EXPECT_EQ(20, m_pPrefs->m_nDefaultPrefsFontSize);
    // The order counts too: the editor event comes before the backup event. Two changed settings
    // still give a single editor event.
    EXPECT_EQ((std::vector<int>{APPEVT_EDITOR_OPTIONS_CHANGED, APPEVT_BACKUP_SETTINGS_CHANGED}), g_events);
}

TEST_F(OptionsPagesTest, AnUninstalledFontNameIsShownAndKept)
{
    m_pPrefs->m_strDefaultPrefsFontName = L"No Such Font 42";
    COptionsDlg& dialog = Open(COptionsDlg::kPageDefaults);
    // The field shows the stored name although no such font can be picked. Applying without
    // touching the field must not swap it for an installed one.
    EXPECT_STREQ(L"No Such Font 42", dialog.GetFontNameChoice()->GetWindowText());
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_STREQ(L"No Such Font 42", m_pPrefs->m_strDefaultPrefsFontName);
}

TEST_F(OptionsPagesTest, ScalingAndSearchProviderKeepValuesTheListsDoNotHold)
{
    // These values have to be in place before Open, so that the lists are built with an extra
    // entry for each of them.
    m_pPrefs->m_nViewInterfaceScalingPercents = 110;
    m_pPrefs->m_strInternetSearchProviderName = L"Own Search";
    m_pPrefs->m_strInternetSearchProviderQueryPattern = L"https://own.test/?q={SEARCH_QUERY}";
    COptionsDlg& dialog = Open(COptionsDlg::kPageMisc);
    const std::vector<int> scaling = Ids(dialog.GetScalingChoice());
    ASSERT_EQ(12u, scaling.size());
    EXPECT_EQ(1, scaling.front());
    // The stored 110 is the last of the 12 entries, and its id is the percentage itself.
    EXPECT_EQ(110, scaling.back());
    EXPECT_EQ(110, dialog.GetScalingChoice()->GetSelectedId());
    const std::vector<int> providers = Ids(dialog.GetSearchChoice());
    ASSERT_EQ(14u, providers.size());
    // The stored provider takes the last of the 14 entries. Applying with it selected must write
    // back both its name and its query pattern.
    EXPECT_EQ(14, dialog.GetSearchChoice()->GetSelectedId());
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_EQ(110, m_pPrefs->m_nViewInterfaceScalingPercents);
    EXPECT_STREQ(L"Own Search", m_pPrefs->m_strInternetSearchProviderName);
    EXPECT_STREQ(L"https://own.test/?q={SEARCH_QUERY}", m_pPrefs->m_strInternetSearchProviderQueryPattern);

    dialog.GetSearchChoice()->SelectItemById(2);
    dialog.GetScalingChoice()->SelectItemById(1);
    ASSERT_TRUE(dialog.ApplyChanges());
    // Item 1 is stored as 0, unlike the entry for 110, whose id and stored value are the same.
    EXPECT_EQ(0, m_pPrefs->m_nViewInterfaceScalingPercents);
    EXPECT_STREQ(L"Bing", m_pPrefs->m_strInternetSearchProviderName);
    // Find returning 0 means that the pattern begins with this text; the rest is left open.
    EXPECT_EQ(0, m_pPrefs->m_strInternetSearchProviderQueryPattern.Find(L"https://"));
}

TEST_F(OptionsPagesTest, DependentChecksFollowTheirMasters)
{
    COptionsDlg& dialog = Open(COptionsDlg::kPageStartup);
    struct Case
    {
        CCheckBox* pMaster;
        CWnd* pDependent;
    };
    // These controls belong to several pages, yet they can be used whichever page is shown. One
    // master may rule more than one control, as the automatic backup check does here.
    const Case cases[] = {
        {dialog.GetAutostartCheck(), dialog.GetHideOnAutostartCheck()},
        {dialog.GetAutoUpdateCheck(), dialog.GetBetaCheck()},
        {dialog.GetAutoBackupCheck(), dialog.GetBackupOnExitCheck()},
        {dialog.GetAutoBackupCheck(), dialog.GetSameFolderRadio()},
        {dialog.GetBackupEveryCheck(), dialog.GetIntervalField()},
        {dialog.GetDeleteOldCheck(), dialog.GetDaysField()},
    };
    // Some masters may themselves depend on another check, so they are all turned on first.
    // SetCheck alone sends no command, unlike Toggle.
    dialog.GetAutoBackupCheck()->SetCheck(true);
    dialog.GetBackupEveryCheck()->SetCheck(true);
    dialog.GetDeleteOldCheck()->SetCheck(true);
    // Selects the custom folder radio, so that the Toggle below finds the other one off and turns
    // it on.
    dialog.OnBackupCustomFolder();
    // The radios: a click selects one and clears the other.
    Toggle(dialog.GetSameFolderRadio());
    EXPECT_FALSE(dialog.GetCustomFolderRadio()->m_bChecked);
    EXPECT_FALSE(dialog.GetFolderField()->IsWindowEnabled());
    Toggle(dialog.GetCustomFolderRadio());
    EXPECT_FALSE(dialog.GetSameFolderRadio()->m_bChecked);
    EXPECT_TRUE(dialog.GetFolderField()->IsWindowEnabled());
    for (const Case& c : cases)
    {
        // Off is tried before on, so each master is left on and cannot hold back the rows that
        // follow.
        for (const bool bOn : {false, true})
        {
            SCOPED_TRACE(bOn);
            // Starts from the opposite state, so that Toggle arrives at bOn through the command.
            // For bOn false the check is set, Toggle clears it, and the dependent control must be
            // disabled.
            c.pMaster->SetCheck(!bOn);
            Toggle(c.pMaster);
            EXPECT_EQ(bOn, c.pDependent->IsWindowEnabled() != FALSE) << c.pMaster->GetDlgCtrlID();
        }
    }
    // The prompt before saving turns autosave off on the page, the stored values stay.
    m_pPrefs->m_bOtherPrefsAutoSaveData = true;
    m_pPrefs->m_nOtherPrefsAutoSaveMinutes = 7;
    dialog.GetAutosaveCheck()->SetCheck(true);
    dialog.GetAutosaveField()->SetText(L"7", true);
    // Cleared first, so that the Toggle turns the prompt on.
    dialog.GetPromptCheck()->SetCheck(false);
    Toggle(dialog.GetPromptCheck());
    EXPECT_FALSE(dialog.GetAutosaveCheck()->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetAutosaveField()->IsWindowEnabled());
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_TRUE(m_pPrefs->m_bPromptOnSavingChanges);
    EXPECT_TRUE(m_pPrefs->m_bOtherPrefsAutoSaveData);
    EXPECT_EQ(7u, m_pPrefs->m_nOtherPrefsAutoSaveMinutes);
}

TEST_F(OptionsPagesTest, BackupNumbersAndFolderAsStored)
{
    struct Case
    {
        bool bEvery;
        LPCWSTR pszInterval;
        UINT nInterval;
        bool bDelete;
        LPCWSTR pszDays;
        UINT nDays;
    };
    // With the switch on, a number below 1 is raised to 1: the interval "0" and the empty day
    // count are both stored as 1. With the switch off, 0 is stored whatever the field says, so 90
    // and 30 both become 0.
    const Case cases[] = {
        {true, L"0", 1, true, L"", 1},
        {true, L"90", 90, true, L"30", 30},
        {false, L"90", 0, false, L"30", 0},
    };
    // One dialog serves all rows, so each row sets both switches and both fields anew instead of
    // relying on the row before.
    COptionsDlg& dialog = Open(COptionsDlg::kPageBackup);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszInterval);
        dialog.GetAutoBackupCheck()->SetCheck(true);
        dialog.GetBackupEveryCheck()->SetCheck(c.bEvery);
        dialog.GetIntervalField()->SetText(c.pszInterval, true);
        dialog.GetDeleteOldCheck()->SetCheck(c.bDelete);
        dialog.GetDaysField()->SetText(c.pszDays, true);
        ASSERT_TRUE(dialog.ApplyChanges());
        EXPECT_EQ(c.nInterval, m_pPrefs->m_nBackupPrefsBackupInterval);
        EXPECT_EQ(c.nDays, m_pPrefs->m_nBackupPrefsDelOldBackupDays);
    }
    // The same-folder choice stores no folder, whatever the field holds.
    const CString strCustom = m_host.m_folder.File(L"my backups");
    dialog.OnBackupCustomFolder();
    dialog.GetFolderField()->SetText(strCustom, true);
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_STREQ(strCustom, m_pPrefs->m_strBackupPrefsBackupFolder);
    // Nothing in the test made this folder; applying the page did.
    EXPECT_TRUE(FolderExists(strCustom));
    dialog.OnBackupSameFolder();
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_STREQ(L"", m_pPrefs->m_strBackupPrefsBackupFolder);
}

TEST_F(OptionsPagesTest, AnUnusableBackupFolderIsRefusedAndEarlierPagesStayApplied)
{
    // A plain file with this name makes the path "not a folder\backups" impossible to create.
    const CString strFile = m_host.m_folder.File(L"not a folder");
    HANDLE hFile = CreateFileW(strFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    CloseHandle(hFile);
    // A stored folder makes the page open with the custom radio selected, which the check after
    // Open confirms.
    m_pPrefs->m_strBackupPrefsBackupFolder = m_host.m_folder.Path();
    m_pPrefs->m_bAlwaysOnTop = false;
    COptionsDlg& dialog = Open(COptionsDlg::kPageBackup);
    EXPECT_TRUE(dialog.GetCustomFolderRadio()->m_bChecked);
    dialog.GetMiscCheck(4)->SetCheck(true); // always on top, an earlier page
    dialog.GetFolderField()->SetText(strFile + L"\\backups", true);
    EXPECT_FALSE(dialog.ApplyChanges());
    // ApplyChanges returned false, yet the setting from the earlier page is stored: pages are
    // applied one by one, and a refusal does not undo those before it.
    EXPECT_TRUE(m_pPrefs->m_bAlwaysOnTop);
    EXPECT_STREQ(m_host.m_folder.Path(), m_pPrefs->m_strBackupPrefsBackupFolder);
    // The refused path must be named both in the dialog's own list and in the message box.
    EXPECT_GE(dialog.GetRefusals().Find(L"not a folder\\backups"), 0);
    EXPECT_GE(g_boxTexts.Find(L"not a folder\\backups"), 0);
    // The file holds the applied pages and the old folder.
    const std::vector<BYTE> bytes = ReadBytes(PrefsFile());
    ASSERT_FALSE(bytes.empty());
    // The file is read as UTF-16, two bytes to a character. The length is passed along because the
    // bytes carry no terminating zero.
    const CString strText(reinterpret_cast<const wchar_t*>(bytes.data()), static_cast<int>(bytes.size() / 2));
    EXPECT_GE(strText.Find(L"AlwaysOnTop=true"), 0);
    // Find gives -1 when the text is absent, so a result below 0 shows that the refused path did
    // not reach the file.
    EXPECT_LT(strText.Find(L"not a folder\\backups"), 0);
    // OK with the refusal on screen keeps the dialog open.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
}

TEST_F(OptionsPagesTest, AutostartValueQuotesTheProgramPathAndGoesWhenTurnedOff)
{
    COptionsDlg& dialog = Open(COptionsDlg::kPageStartup);
    // Off between two ons shows that the value is removed and then written afresh, not merely left
    // from the first pass.
    for (const bool bOn : {true, false, true})
    {
        SCOPED_TRACE(bOn);
        dialog.GetAutostartCheck()->SetCheck(bOn);
        ASSERT_TRUE(dialog.ApplyChanges());
        const CString strValue = ReadRunValue();
        if (bOn)
        {
            // The quotes keep a program path with blanks in one piece, apart from the argument
            // that follows.
            EXPECT_STREQ(L"\"" + GetAppExePath() + L"\" -autostartup", strValue);
        }
        else
        {
            EXPECT_STREQ(L"<none>", strValue);
        }
    }
    // Ends with the setting off, so that the apply itself takes the value out of the real
    // registry.
    dialog.GetAutostartCheck()->SetCheck(false);
    ASSERT_TRUE(dialog.ApplyChanges());
}

TEST_F(OptionsPagesTest, SoundButtonsFollowTheSwitchAndTheSelectedEvent)
{
    COptionsDlg& dialog = Open(COptionsDlg::kPageSounds);
    CSoundsCustomizeList* pList = dialog.GetSoundList();
    ASSERT_GT(pList->GetRowCount(), 0);
    pList->SetCurRow(0);
    dialog.UpdateSoundsPage();
    // A false result is read as "already enabled". The first event's state depends on the sound
    // settings in use, so the expected enable and disable buttons are derived from it, and exactly
    // one of the two is available.
    const bool bFirstEnabled = !pList->SetSelectedEnabled(true, true);
    struct Case
    {
        bool bOn;
        bool bPlay;    // play and browse
        bool bEnable;  // the event can be enabled
        bool bDisable; // the event can be disabled
        bool bReset;
    };
    // The off case comes last on purpose: the apply after the loop needs the sounds switched off.
    const Case cases[] = {
        {true, true, !bFirstEnabled, bFirstEnabled, true},
        {false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bOn);
        dialog.GetSoundsCheck()->SetCheck(c.bOn);
        // Sent after the check is set, so that the handler finds the new state, in the same order
        // as in Toggle.
        dialog.SendMessage(WM_COMMAND, 40024, 0);
        EXPECT_EQ(c.bOn, pList->AreSoundsEnabled());
        EXPECT_EQ(c.bPlay, dialog.GetButton(40026)->IsWindowEnabled() != FALSE);
        EXPECT_EQ(c.bPlay, dialog.GetButton(40029)->IsWindowEnabled() != FALSE);
        EXPECT_EQ(c.bEnable, dialog.GetButton(40027)->IsWindowEnabled() != FALSE);
        EXPECT_EQ(c.bDisable, dialog.GetButton(40028)->IsWindowEnabled() != FALSE);
        EXPECT_EQ(c.bReset, dialog.GetButton(40025)->IsWindowEnabled() != FALSE);
    }
    // Switched off and applied: the manager follows and the windows are told.
    ASSERT_TRUE(dialog.ApplyChanges());
    EXPECT_EQ((std::vector<int>{APPEVT_DISPLAY_CHANGED, APPEVT_BACKUP_SETTINGS_CHANGED}), g_events);
    ASSERT_NE(nullptr, CSoundManager::GetSoundManager());
    EXPECT_FALSE(CSoundManager::GetSoundManager()->IsEnabled());
}

TEST_F(OptionsPagesTest, ClosingWithoutApplyLeavesPreferencesAndFileAlone)
{
    // Saving first gives a real file to compare with. Without it both reads would be empty and
    // would match without proving anything.
    ASSERT_TRUE(m_pPrefs->Save());
    const std::vector<BYTE> before = ReadBytes(PrefsFile());
    COptionsDlg& dialog = Open(COptionsDlg::kPageMisc);
    // Changes controls for several settings, so that one written too early would show up in the
    // fields or in the file.
    dialog.GetMiscCheck(4)->SetCheck(true);
    dialog.GetTabWidthChoice()->SelectItemById(2);
    dialog.GetAutosaveField()->SetText(L"55", true);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // Destroyed before the checks, so that anything written while closing would be noticed as
    // well.
    m_pDialog.reset();
    EXPECT_FALSE(m_pPrefs->m_bAlwaysOnTop);
    // The loaded width is not fixed by this test, so it only checks that the picked 2 was not
    // taken over.
    EXPECT_NE(2, m_pPrefs->m_nRichTextSpacesNumInSingleTabChar);
    EXPECT_EQ(before, ReadBytes(PrefsFile()));
    EXPECT_TRUE(g_events.empty());
}
} // namespace
