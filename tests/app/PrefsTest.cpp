/*
 * Checks how the product preferences are loaded from and saved to a UTF-16 text file of key=value
 * lines. Each test gets its own data folder through the fixture's TestLogHost and either starts
 * with no file or writes one with LoadFrom. Loading also acts outside the file: it can write or
 * remove the autostart value in the registry, and the sound manager is reached through a global
 * that lives as long as the preferences object. Round-trip tests save, reset the cached location
 * and load into a second object.
 */
#include "app/core/Prefs.h"
#include "app/integration/ServerNotifications.h"
#include "Shared/core/Clock.h"
#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/themes/SoundManager.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Replaces the file with a byte order mark followed by the text, so an empty text still gives a
// two-byte file. A failed assertion leaves only this helper and the calling test runs on.
void WriteUtf16File(const CString& strPath, const CString& strText)
{
    CString strContent = CString(L'\xFEFF') + strText;
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD nWritten = 0;
    // The size is in bytes and leaves out the terminator: "AIDCounter=7" with its line end is 14
    // characters, 15 with the mark, so 30 bytes are written.
    WriteFile(hFile, strContent.GetString(), strContent.GetLength() * sizeof(wchar_t), &nWritten, nullptr);
    CloseHandle(hFile);
}

// The keys of a saved file in line order, empty values included.
std::vector<CString> ReadKeys(const CString& strPath)
{
    std::vector<CString> keys;
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return keys;
    }
    // Room for 262144 characters, the last of which is never read into and stays zero. Anything
    // beyond that in the file is not seen.
    std::vector<wchar_t> text(1 << 18, 0);
    DWORD nRead = 0;
    ReadFile(hFile, text.data(), static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t)), &nRead, nullptr);
    CloseHandle(hFile);
    // Starts one character in, to keep the byte order mark out of the first key, and shortens the
    // length by the same one.
    CString strText(text.data() + 1, static_cast<int>(nRead / sizeof(wchar_t)) - 1);
    int nStart = 0;
    // Only lines closed by a carriage return and line feed are counted; text after the last line
    // end is ignored.
    for (int nEnd = strText.Find(L"\r\n"); nEnd >= 0; nEnd = strText.Find(L"\r\n", nStart))
    {
        CString strLine = strText.Mid(nStart, nEnd - nStart);
        keys.push_back(strLine.Left(strLine.Find(L'=')));
        nStart = nEnd + 2;
    }
    return keys;
}

CString ReadRunValue()
{
    HKEY hKey = nullptr;
    wchar_t szValue[1024] = {};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS)
    {
        // Holds back one character of the zeroed buffer, so the text is terminated even if the
        // stored data is not.
        DWORD cbValue = sizeof(szValue) - sizeof(wchar_t);
        if (RegQueryValueExW(hKey, L"Quillmarsh", nullptr, nullptr, reinterpret_cast<BYTE*>(szValue), &cbValue) !=
            ERROR_SUCCESS)
        {
            wcscpy(szValue, L"<none>");
        }
        RegCloseKey(hKey);
    }
    return szValue;
}

// The product preferences over a fresh data folder; the registry path
// override of the product is kept out of the way while the test runs.
class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The location is cached across objects, so it is dropped before each test to make the new
        // data folder take effect.
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
    }

    // Loading may have written the autostart value, so it is deleted here by name; other programs'
    // entries under the Run key stay.
    void TearDown() override
    {
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS)
        {
            RegDeleteValueW(hKey, L"Quillmarsh");
            RegCloseKey(hKey);
        }
    }

    // Only builds the object around fixed parts; nothing is read until the caller runs Load. The
    // server notices are always a CServerNotifications, which the casts in the sound and notice
    // test rely on.
    std::unique_ptr<CPrefs> MakePrefs()
    {
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        parts.m_strSearchProviderName = L"First";
        parts.m_strSearchProviderPattern = L"https://first.test/?q={SEARCH_QUERY}";
        return std::make_unique<CPrefs>(std::move(parts));
    }

    // The file has to be in place before Load runs. Any earlier file is overwritten, so a test
    // that wants to read back its own save must call MakePrefs and Load directly.
    std::unique_ptr<CPrefs> LoadFrom(const CString& strText)
    {
        ResetPrefsLocationCache();
        WriteUtf16File(DataFile(), strText);
        auto pPrefs = MakePrefs();
        pPrefs->Load();
        return pPrefs;
    }

    CString DataFile() const { return m_host.Folder().File(L"Quillmarsh.cnfg"); }

    TestLogHost m_host;
};
} // namespace

TEST_F(PrefsTest, FirstStartDefaults)
{
    auto pPrefs = MakePrefs();
    pPrefs->Load();
    EXPECT_TRUE(pPrefs->m_bStartupShowFirstLaunchWizard);
    // Autostart and automatic backup default to on only for an installed copy, so the expected
    // value is taken from the running mode.
    EXPECT_EQ(!IsPortableMode(), pPrefs->m_bStartupRunWithOSStart);
    EXPECT_EQ(!IsPortableMode(), pPrefs->m_bBackupPrefsEnableAutobackup);
    EXPECT_EQ(480u, pPrefs->m_nBackupPrefsBackupInterval);
    EXPECT_STREQ(m_host.Folder().File(L"Quillmarsh Documents.ddb"), pPrefs->GetRecentFilePath());
    EXPECT_STREQ(L"First", pPrefs->m_strInternetSearchProviderName);
    EXPECT_STREQ(L"<none>", ReadRunValue()); // a reset leaves the registry alone
    EXPECT_EQ(pPrefs.get(), GetAppPrefs());

    ASSERT_TRUE(pPrefs->Save());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(DataFile()));
}

TEST_F(PrefsTest, MissingAndBadValues)
{
    auto pEmpty = LoadFrom(L"");
    // An existing file that lacks the key gives 320, whereas a start with no file at all gives
    // 480.
    EXPECT_EQ(320u, pEmpty->m_nBackupPrefsBackupInterval);
    EXPECT_TRUE(pEmpty->m_bStartupShowFirstLaunchWizard);

    struct Case
    {
        const wchar_t* pszText;
        double dTreeWidth;
        UINT nCardWidth;
        UINT nCardHeight;
    };
    // A tree width of 2.5 or 98 is out of range and falls back to 23.608, while 97 is still
    // accepted. The card size counts only as a pair: a width of 300 without a height gives 200 by
    // 220, and so does a height alone.
    const Case cases[] = {
        {L"MainWndTreeWidth=2.500000\r\nFolderListCardWidth=300\r\n", 23.608, 200, 220},
        {L"MainWndTreeWidth=98.000000\r\nFolderListCardHeight=300\r\n", 23.608, 200, 220},
        {L"MainWndTreeWidth=97.000000\r\nFolderListCardWidth=300\r\nFolderListCardHeight=310\r\n", 97.0, 300, 310},
    };
    for (const Case& c : cases)
    {
        auto pPrefs = LoadFrom(c.pszText);
        EXPECT_DOUBLE_EQ(c.dTreeWidth, pPrefs->m_dMainWndTreeWidth) << c.pszText;
        EXPECT_EQ(c.nCardWidth, pPrefs->m_nFolderListCardWidth) << c.pszText;
        EXPECT_EQ(c.nCardHeight, pPrefs->m_nFolderListCardHeight) << c.pszText;
    }

    // A present but empty value counts as missing.
    auto pPrefs = LoadFrom(L"RecentFilePath=\r\nImportingDocBreakMarkerStr=\r\nExportingDocBreakMarkerStr=##\r\n");
    EXPECT_STREQ(m_host.Folder().File(L"Quillmarsh Documents.ddb"), pPrefs->m_strRecentFilePath);
    EXPECT_STREQ(L"=-=", pPrefs->GetImportBreakMarker());
    EXPECT_STREQ(L"##", pPrefs->GetExportBreakMarker());
}

TEST_F(PrefsTest, ProductKeysRoundTripAfterTheEngineKeysInOrder)
{
    auto pPrefs = MakePrefs();
    pPrefs->Load();
    pPrefs->m_strRecentFilePath = L"D:\\notes.ddb";
    pPrefs->m_strGlobalSrchText = L"needle";
    pPrefs->m_globalSrchOld.Add(L"hay");
    pPrefs->m_bGlobalSrchBool = true;
    pPrefs->m_dMainWndTreeWidth = 40.0;
    pPrefs->m_nFolderListCardWidth = 180;
    pPrefs->m_bStartupShowFirstLaunchWizard = true;
    pPrefs->m_nBackupPrefsBackupInterval = 90;
    pPrefs->m_strBackupPrefsBackupFolder = L"E:\\Backups";
    pPrefs->m_nPwdGenPrefsPwdLen = 24;
    pPrefs->m_bPwdGenPrefsNoSimilarChars = true;
    const BYTE snoozed[] = {1, 2, 3};
    pPrefs->m_alarmsSnoozed.Write(snoozed, sizeof(snoozed));
    ASSERT_TRUE(pPrefs->Save());

    // Names and order are both compared literally, odd spellings included, so renaming or moving a
    // key in the saved file fails here.
    const std::vector<CString> expectedTail = {
        L"RecentFilePath", L"ImportingDocBreakMarkerStr", L"ExportingDocBreakMarkerStr", L"GlobalSrchText",
        L"GlobalSrchOld", L"GlobalSrchMatchCase", L"GlobalSrchWholeWords", L"GlobalSrchBool", L"MainWndTreeWidth",
        L"ToolbarPrefs[1000]", L"FolderListCardWidth", L"FolderListCardHeight", L"StartupRunWithOSStart",
        L"StartupHideWhenRunWithOSStart", L"StartupShowFirstLaunchWizard", L"InternetCheckForAutoUpdate",
        L"InternetIncludeBetaWhenCheck", L"FirstStartDateTime", L"OtherPrefsAutoSaveData", L"OtherPrefsAutoSaveMinutes",
        L"PromptOnSavingChanges", L"BackupPrefsEnableAutobackup", L"BackupPrefsBackupOnExit",
        L"BackupPrefsBackupInterval", L"BackupPrefsDelOldBackupDays", L"BackupPrefsBackupFolder",
        L"PwdGenPrefsPdwsNumTogenerate", L"PwdGenPrefsPwdLen", L"PwdGenPrefsAllowLowercase",
        L"PwdGenPrefsAllowuppercase", L"PwdGenPrefsAllowNumeric", L"PwdGenPrefsAllowPucnt",
        L"PwdGenPrefsNoSimilarChars", L"AlarmsSnoozed", L"AlarmsDismissed"};
    std::vector<CString> keys = ReadKeys(DataFile());
    // Must be strictly greater, because the check below also reads the key just before the tail.
    // With 35 names in the tail and 100 keys in the file, the tail starts at index 65 and that key
    // is at 64.
    ASSERT_GT(keys.size(), expectedTail.size());
    std::vector<CString> tail(keys.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), keys.end());
    EXPECT_EQ(expectedTail, tail);
    EXPECT_EQ(L"WindowPlacements", keys[keys.size() - expectedTail.size() - 1]);

    ResetPrefsLocationCache();
    auto pLoaded = MakePrefs();
    pLoaded->Load();
    EXPECT_STREQ(L"D:\\notes.ddb", pLoaded->m_strRecentFilePath);
    EXPECT_STREQ(L"needle", pLoaded->m_strGlobalSrchText);
    ASSERT_EQ(1, pLoaded->m_globalSrchOld.GetSize());
    EXPECT_TRUE(pLoaded->m_bGlobalSrchBool);
    EXPECT_DOUBLE_EQ(40.0, pLoaded->m_dMainWndTreeWidth);
    EXPECT_EQ(180u, pLoaded->m_nFolderListCardWidth);
    EXPECT_EQ(90u, pLoaded->m_nBackupPrefsBackupInterval);
    EXPECT_EQ(24u, pLoaded->m_nPwdGenPrefsPwdLen);
    EXPECT_TRUE(pLoaded->m_bPwdGenPrefsNoSimilarChars);
    EXPECT_EQ(3u, pLoaded->m_alarmsSnoozed.GetLength());
    EXPECT_EQ(0u, pLoaded->m_alarmsDismissed.GetLength());
}

TEST_F(PrefsTest, FirstStartDateIsKeptAndOnlyAMissingOrFutureDateBecomesNow)
{
    // Taken before the load, so a date set to the current time must fall between this value and a
    // clock reading made afterwards.
    double dBefore = ClockNow().m_dt;
    auto pFirst = MakePrefs();
    pFirst->Load(); // no file: a first start
    EXPECT_GE(pFirst->m_dFirstStartDateTime, dBefore);
    EXPECT_LE(pFirst->m_dFirstStartDateTime, ClockNow().m_dt);

    struct Case
    {
        const wchar_t* pszText;
        bool bKept;
    };
    // Only the past date 45000.25 is kept. Zero, a negative number, a date still to come, text
    // that is no number and a file without the key all give the current time.
    const Case cases[] = {
        {L"FirstStartDateTime=45000.250000\r\n", true},
        {L"FirstStartDateTime=0.000000\r\n", false},
        {L"FirstStartDateTime=-3.000000\r\n", false},
        {L"FirstStartDateTime=99999.000000\r\n", false},
        {L"FirstStartDateTime=abc\r\n", false},
        {L"AIDCounter=7\r\n", false},
    };
    for (const Case& c : cases)
    {
        dBefore = ClockNow().m_dt;
        auto pPrefs = LoadFrom(c.pszText);
        if (c.bKept)
        {
            EXPECT_DOUBLE_EQ(45000.25, pPrefs->m_dFirstStartDateTime) << c.pszText;
        }
        else
        {
            EXPECT_GE(pPrefs->m_dFirstStartDateTime, dBefore) << c.pszText;
            EXPECT_LE(pPrefs->m_dFirstStartDateTime, ClockNow().m_dt) << c.pszText;
        }
    }

    // The date survives a save and a load.
    auto pPrefs = LoadFrom(L"FirstStartDateTime=45000.250000\r\n");
    ASSERT_TRUE(pPrefs->Save());
    pPrefs.reset();
    // LoadFrom would overwrite the file just saved, so its steps are repeated here without the
    // write.
    ResetPrefsLocationCache();
    auto pLoaded = MakePrefs();
    pLoaded->Load();
    EXPECT_DOUBLE_EQ(45000.25, pLoaded->m_dFirstStartDateTime);
}

TEST_F(PrefsTest, BackupFolder)
{
    struct Case
    {
        const wchar_t* pszOption;
        bool bLegacy;
        const wchar_t* pszExpected;
    };
    // A configured folder gets a closing backslash unless it already ends in a slash of either
    // kind. With none configured, the folder is derived from the document's path: its own
    // directory in legacy mode, otherwise a "Quillmarsh - Backups" folder inside it.
    const Case cases[] = {
        {L"D:\\Backups", false, L"D:\\Backups\\"},
        {L"D:\\Backups/", false, L"D:\\Backups/"},
        {L"", false, L"C:\\Data\\Quillmarsh - Backups\\"},
        {L"", true, L"C:\\Data\\"},
    };
    auto pPrefs = MakePrefs();
    for (const Case& c : cases)
    {
        pPrefs->m_strBackupPrefsBackupFolder = c.pszOption;
        EXPECT_STREQ(c.pszExpected, pPrefs->GetBackupFolder(L"C:\\Data\\my.ddb", c.bLegacy)) << c.pszOption;
    }
}

TEST_F(PrefsTest, AutostartFollowsTheOptionOnceTheWizardHasRun)
{
    // The returned object is dropped at once; what counts is the registry value that loading
    // leaves behind.
    LoadFrom(L"StartupShowFirstLaunchWizard=false\r\nStartupRunWithOSStart=true\r\n");
    EXPECT_STREQ(L"\"" + GetAppExePath() + L"\" -autostartup", ReadRunValue());

    // The value written by the first load is still there, so this shows that switching the option
    // off removes it.
    LoadFrom(L"StartupShowFirstLaunchWizard=false\r\nStartupRunWithOSStart=false\r\n");
    EXPECT_STREQ(L"<none>", ReadRunValue());

    // Puts an entry in place first: with the option off, a load that acted on it would delete the
    // entry, so its survival proves that nothing was touched while the wizard is pending.
    SetAutostartRegistry(true);
    LoadFrom(L"StartupShowFirstLaunchWizard=true\r\nStartupRunWithOSStart=false\r\n");
    EXPECT_STREQ(L"\"" + GetAppExePath() + L"\" -autostartup", ReadRunValue()); // untouched
}

TEST_F(PrefsTest, SoundThemesAndNoticesRoundTrip)
{
    auto pPrefs = MakePrefs();
    pPrefs->Load();
    CSoundManager* pSounds = CSoundManager::GetSoundManager();
    ASSERT_NE(nullptr, pSounds);
    EXPECT_TRUE(pSounds->IsEnabled());
    CSoundTheme stored;
    stored.m_strName = L"Quiet";
    stored.m_sounds.SetSize(1);
    stored.m_sounds[0].m_strSoundId = L"Alarm";
    stored.m_sounds[0].m_strFilePath = L"soft.wav";
    stored.m_sounds[0].m_nVolume = 40;
    pSounds->m_storedThemes.Add(stored);
    pSounds->m_activeTheme.m_sounds[11].m_bEnabled = true; // "AppStart"
    pSounds->SetEnabled(false);
    auto* pNotices = static_cast<CServerNotifications*>(pPrefs->GetServerNotices());
    pNotices->m_pairs.Add(CConfigEntry{L"k", L"v"});
    pNotices->m_notices.Add(CServerNotice{L"Hello", L"https://x.test/", 0, 0, 99999, 8});
    ASSERT_TRUE(pPrefs->Save());
    pPrefs.reset();
    // The manager goes away with the preferences object, so pSounds and pNotices are stale from
    // here on and are fetched again after the second load.
    EXPECT_EQ(nullptr, CSoundManager::GetSoundManager());

    ResetPrefsLocationCache();
    auto pLoaded = MakePrefs();
    pLoaded->Load();
    pSounds = CSoundManager::GetSoundManager();
    EXPECT_FALSE(pSounds->IsEnabled());
    ASSERT_EQ(1, pSounds->m_storedThemes.GetSize());
    EXPECT_STREQ(L"Quiet", pSounds->m_storedThemes[0].m_strName);
    EXPECT_EQ(40, pSounds->m_storedThemes[0].m_sounds[0].m_nVolume);
    EXPECT_STREQ(L"Varevir", pSounds->m_activeTheme.m_strName);
    EXPECT_EQ(14, pSounds->m_activeTheme.m_sounds.GetSize());
    EXPECT_TRUE(pSounds->m_activeTheme.m_sounds[11].m_bEnabled);
    pNotices = static_cast<CServerNotifications*>(pLoaded->GetServerNotices());
    ASSERT_EQ(1, pNotices->m_notices.GetSize());
    // FindById returns a position, so 0 means that the notice with id 8 is the first entry, not
    // that it is missing.
    EXPECT_EQ(0, pNotices->FindById(8));
    EXPECT_STREQ(L"Hello", pNotices->m_notices[0].m_strText);
    EXPECT_STREQ(L"v", pNotices->m_pairs[0].m_strValue);

    // The reset keeps the notices and puts the sounds back to the defaults.
    pLoaded->ResetToDefaults();
    // pNotices and pSounds are still valid here because the reset works on the existing objects
    // and does not replace them.
    EXPECT_EQ(1, pNotices->m_notices.GetSize());
    EXPECT_TRUE(pSounds->IsEnabled());
    EXPECT_EQ(0, pSounds->m_storedThemes.GetSize());
}

TEST_F(PrefsTest, BrokenSoundThemeFallsBackToTheDefaults)
{
    // pPrefs is not used again but has to stay in scope, since the sound manager read below lives
    // only as long as it does.
    auto pPrefs = LoadFrom(L"SoundThemes_Count=5000\r\n"
                           L"SoundThemes_ThemeN_Active_Name=Broken\r\n"
                           L"SoundThemes_ThemeN_Active_SoundsCount=114\r\n");
    CSoundManager* pSounds = CSoundManager::GetSoundManager();
    EXPECT_STREQ(L"Broken", pSounds->m_activeTheme.m_strName); // the name read stays
    // The stored count of 114 is not taken over; the active theme ends up with the 14 sounds of
    // the default one.
    EXPECT_EQ(14, pSounds->m_activeTheme.m_sounds.GetSize());
    EXPECT_EQ(0, pSounds->m_storedThemes.GetSize()); // missing stored themes are dropped
    // The count of 5000 is cut to 3000, so the highest entry tried is 2999. Entry 2998 is reported
    // too, which shows that one missing theme does not end the loop.
    EXPECT_TRUE(m_host.LogContains(L"ERROR: Cannot load sound theme entry 2999"));
    EXPECT_TRUE(m_host.LogContains(L"ERROR: Cannot load sound theme entry 2998"));
}
