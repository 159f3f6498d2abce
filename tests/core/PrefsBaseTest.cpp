/*
 * Runs the preferences engine and its file saver against real files in a temporary folder and a
 * registry key of this process. A usual test writes a UTF-16 file, loads it into a TestPrefs,
 * changes a field, saves, and reads the result back as raw text or by key. The file's location is
 * cached outside the preferences object, so ResetPrefsLocationCache has to run before a new object
 * can notice a changed registry value or file. Savers that refuse temporary files or write half
 * the content stand in for failing disks.
 */
#include "Shared/core/ConfigFile.h"
#include "Shared/core/ConfigFileSaver.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/framework/CMemFile.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
const wchar_t kFileName[] = L"Test.cnfg";

// Engine preferences with fixed defaults and one product key, so that the
// tests see exactly what the engine reads and writes.
class TestPrefs : public CPrefsBase
{
public:
    explicit TestPrefs(const CString& strRegistryKey) : CPrefsBase(MakeParts(strRegistryKey)) {}

    CString m_strProduct;
    int m_nProductLoads = 0;

protected:
    void LoadProductPrefs(const CConfigFile& file) override
    {
        ++m_nProductLoads;
        // Set before the read, which leaves the string alone when the key is absent. Together with
        // "reset" from SetProductDefaults this tells a file without the key from no file at all.
        m_strProduct = L"missing";
        file.GetString(L"TestProductKey", m_strProduct);
    }
    void SaveProductPrefs(CConfigFile& file) override { file.AddString(L"TestProductKey", m_strProduct); }
    void SetProductDefaults() override { m_strProduct = L"reset"; }
    CString MakeDefaultSkinName() override { return L"Skin D"; }
    CString MakeDefaultSoundFolder() override { return L"C:\\Sounds\\"; }
    CString MakeDefaultFontName() override { return L"Font D"; }
    void MakeDefaultLogFont(LOGFONTW& lf, const CString& strFaceName, int nPointSize) override
    {
        // Zeroed first: at most 31 of the 32 units of the face name are copied, so the last one
        // stays as terminator.
        lf = LOGFONTW{};
        wcsncpy(lf.lfFaceName, strFaceName, LF_FACESIZE - 1);
        // Negative because LOGFONT then takes it as character height. The point size goes in
        // unscaled, so the result does not depend on the screen.
        lf.lfHeight = -nPointSize;
    }
    void GetBuiltInSearchProvider(CString& strName, CString& strQueryPattern) override
    {
        strName = L"Engine D";
        strQueryPattern = L"https://search.test/?q={SEARCH_QUERY}";
    }

private:
    // Static because it runs for the base class initializer, before the object's own members
    // exist.
    static CPrefsParts MakeParts(const CString& strRegistryKey)
    {
        CPrefsParts parts;
        parts.m_names.m_strFileName = kFileName;
        parts.m_names.m_strLegacyFileName = L"Test.ini";
        parts.m_names.m_strRegistryKey = strRegistryKey;
        return parts;
    }
};

// Returns the text with its byte order mark, which callers must include when they compare the
// whole file. A file that cannot be opened gives "<missing>", so it is not mistaken for an empty
// one.
CString ReadUtf16File(const CString& strPath)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return L"<missing>";
    }
    // Room for 262144 units, of which the last is never read into; a longer file would be cut
    // there.
    std::vector<wchar_t> text(1 << 18, 0);
    DWORD nRead = 0;
    ReadFile(hFile, text.data(), static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t)), &nRead, nullptr);
    CloseHandle(hFile);
    return CString(text.data(), static_cast<int>(nRead / sizeof(wchar_t)));
}

// Puts the byte order mark in front and replaces any file of that name. An empty text gives a file
// holding just the mark, which counts as an existing file without keys.
void WriteUtf16File(const CString& strPath, const CString& strText)
{
    CString strContent = CString(L'\xFEFF') + strText;
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD nWritten = 0;
    WriteFile(hFile, strContent.GetString(), strContent.GetLength() * sizeof(wchar_t), &nWritten, nullptr);
    CloseHandle(hFile);
}

CString JoinLines(const std::vector<const wchar_t*>& lines)
{
    CString strText;
    for (const wchar_t* pszLine : lines)
    {
        strText += pszLine;
        strText += L"\r\n";
    }
    return strText;
}

// Counts what a save may have left behind in the folder; the tests expect 0 after successful and
// failed saves alike.
int CountTempFiles(const CString& strFolder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strFolder + L"\\cfg*.tmp", &data);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return 0;
    }
    int nCount = 0;
    // FindFirstFileW has already delivered one match, so counting comes before the first step to
    // the next.
    do
    {
        ++nCount;
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return nCount;
}

// A connector with a fresh data folder, a private registry key for the path
// override and clean location caches around each test.
class PrefsBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's key.
        m_strRegistryKey.Format(L"Software\\QmTests\\Prefs_%lu", GetCurrentProcessId());
        ResetPrefsLocationCache();
    }

    void TearDown() override
    {
        // The cached path points into a folder that is about to vanish, so it must not reach the
        // next test.
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_strRegistryKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, m_strRegistryKey);
        // RegDeleteKeyW refuses a key that has subkeys, so the common parent stays while another
        // process still has its key below it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QmTests");
    }

    CString DataFile(LPCWSTR pszName = kFileName) const { return m_host.Folder().File(pszName); }

    // Stores a path where the engine looks for another file location. The size counts the
    // terminator, as REG_SZ data should include it.
    void SetOverride(LPCWSTR pszValueName, const CString& strPath)
    {
        CRegistryKeyHolder key(m_strRegistryKey);
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.m_hKey, pszValueName, 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>(strPath.GetString()),
                                                (strPath.GetLength() + 1) * sizeof(wchar_t)));
    }

    CString GetOverride(LPCWSTR pszValueName)
    {
        CRegistryKeyHolder key(m_strRegistryKey);
        // Zero-filled, with one unit held back from the size, so the text is terminated whatever
        // is stored; an absent value reads as an empty string.
        wchar_t szValue[MAX_PATH] = {};
        DWORD cbValue = sizeof(szValue) - sizeof(wchar_t);
        RegQueryValueExW(key.m_hKey, pszValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(szValue), &cbValue);
        return szValue;
    }

    // Loads a file made of the lines into fresh preferences.
    std::unique_ptr<TestPrefs> LoadFrom(const std::vector<const wchar_t*>& lines)
    {
        // The file stays in place after loading, so a later Save meets it as the existing target.
        // The location cache is not reset here; tests that load repeatedly do that themselves.
        WriteUtf16File(DataFile(), JoinLines(lines));
        auto pPrefs = std::make_unique<TestPrefs>(m_strRegistryKey);
        pPrefs->Load();
        return pPrefs;
    }

    // The saved value of a key, "<missing>" when the file lacks it.
    CString SavedValue(LPCWSTR pszKey)
    {
        // A fresh CConfigFile on each call, so the answer comes from the disk and not from the
        // preferences object under test.
        CConfigFile file;
        CString strValue = L"<missing>";
        if (file.Load(DataFile()))
        {
            file.GetString(pszKey, strValue);
        }
        return strValue;
    }

    // Opens the key, creating it if needed, and closes it with the scope, including when an ASSERT
    // leaves the function early.
    struct CRegistryKeyHolder
    {
        explicit CRegistryKeyHolder(const CString& strKey)
        {
            RegCreateKeyExW(HKEY_CURRENT_USER, strKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hKey, nullptr);
        }
        ~CRegistryKeyHolder() { RegCloseKey(m_hKey); }
        HKEY m_hKey = nullptr;
    };

    // A member, so the host and its folder exist before SetUp runs and for the whole of the test.
    TestLogHost m_host;
    CString m_strRegistryKey;
};

// Every engine key in the order the engine writes them.
const std::vector<const wchar_t*> g_goldenLines = {
    L"SkinThemeName=Vuro - Night",
    L"SoundPath=D:\\Sounds\\",
    L"LanguagePath=Deutsch (German)",
    L"LastAccessedFileOpenPath=D:\\Save\\",
    L"LastAccessedFileSavePath=D:\\Open\\",
    L"AppVerToIgnoreOnCheckingUpdates=2.18",
    L"BackupPrefsLastBackupDate=45000.500000",
    L"EnableDragAndDropInTreeOnlyWhenShiftOrCtrlPressed=true",
    L"SysTrayShow=false",
    L"SysTrayMin=true",
    L"SysTrayClose=true",
    L"SysTrayRightClkOnly=false",
    L"AlwaysOnTop=true",
    L"FindReplDlgFindLine=find me",
    L"FindReplDlgFindHistory=AgD//v8FYQBsAHAAaABhAP/+/wRiAGUAdABhAA==",
    L"FindReplDlgReplaceLine=replace me",
    L"FindReplDlgReplaceHistory=AgD//v8FYQBsAHAAaABhAP/+/wRiAGUAdABhAA==",
    L"FindReplDlgMatchCase=true",
    L"PrintingPrintColumnsNum=2",
    L"PrintingPrintScaleRationPercents=90",
    L"PrintingPrintOnlyCaptions=true",
    L"PrintingPrintOnlyFiltered=true",
    L"PrintingPrintOnlyVisible=true",
    L"PrintingPrintCaptions=false",
    L"PrintingPrintPageFooters=false",
    L"PrintingLastUsedPrinterName=Printer X",
    L"PrintingLastUsedPrinterSettings=AQIDBA==",
    L"RecentlyOpenedFile0=D:\\a.ddb",
    L"RecentlyOpenedFile1=D:\\b.ddb",
    L"RecentlyOpenedFile2=",
    L"RecentlyOpenedFile3=",
    L"RecentlyOpenedFile4=",
    L"RecentlyOpenedFile5=",
    L"RecentlyOpenedFile6=",
    L"RecentlyOpenedFile7=",
    L"RecentlyOpenedFile8=",
    L"RecentlyOpenedFile9=",
    L"RecentlyOpenedFile10=",
    L"RecentlyOpenedFile11=",
    L"RecentlyOpenedFile12=",
    L"RecentlyOpenedFile13=",
    L"RecentlyOpenedFile14=",
    L"RecentlyOpenedFile15=",
    L"RecentlyUsedFont0=Georgia",
    L"RecentlyUsedFont1=",
    L"RecentlyUsedFont2=",
    L"RecentlyUsedFont3=",
    L"RecentlyUsedFont4=",
    L"RecentlyUsedFont5=",
    L"RecentlyUsedFont6=",
    L"DefaultPrefsFontName=Georgia",
    L"DefaultPrefsFontSize=14",
    L"DefaultPrefsFontColor=255",
    L"RichTextBulletCharacter=*",
    L"FalsePositiveURLs=a.com\\r\\nB.org\\r\\nc.net",
    L"RichTextSpacesNumInSingleTabChar=4",
    L"UndoRedoEnableSavingHistoryOnSwithingNotes=false",
    L"UndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes=20",
    L"UndoRedoMinStepsPerDoc=15",
    L"UndoRedoMaxStepsPerDoc=4000",
    L"UndoRedoMaxSizeInMbForAllSavedDocs=150",
    L"UndoRedoMaxSizeInMbForEditedDoc=300",
    L"UndoRedoMaxSizeInMbForSavedDoc=40",
    L"DefaultDateStampFormat=0",
    L"DefaultTimeStampFormat=0",
    L"RichTextStampDateTimeForEachNewLine=true",
    L"RichTextPasteSourcePageURL=true",
    L"RichTextHorizontalLineText=___",
    L"RichTextAnimatedCursorHighlightingEffect=false",
    L"LastUsedSpellDictionary=Deutsch",
    L"InternetSearchProviderName=Finder",
    L"InternetSearchProviderQueryPattern=https://find.test/?q={SEARCH_QUERY}",
    L"ViewShowStatusBar=false",
    L"ViewShowMainToolBar=false",
    L"ViewShowTextEditorToolBar=false",
    L"ViewInterfaceScalingPercents=125",
    L"AIDCounter=%u",
    L"NCounter=5",
    L"FCounter=6",
    L"S1Counter=7",
    L"S2Counter=8",
    L"LastAID=123456",
    L"LastCheckForUpdatesDateTime=45100.250000",
    L"DefaultPhoneDialer=1",
    L"WindowPlacements=AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////////////////////CgAAABQAAAAqAwAAbAIAAA==",
    L"TestProductKey=product value",
};

// Builds the expected file without its byte order mark. Each line serves as a format string
// although just the AIDCounter line has a placeholder; a percent sign in a new golden line would
// have to be doubled.
CString GoldenText(UINT nAidCounter)
{
    CString strText;
    for (const wchar_t* pszLine : g_goldenLines)
    {
        CString strLine;
        strLine.Format(pszLine, nAidCounter);
        strText += strLine + L"\r\n";
    }
    return strText;
}
} // namespace

TEST_F(PrefsBaseTest, GoldenFileRoundTripsInKeyOrder)
{
    // The file lists the keys shuffled: loading must not depend on the order.
    std::vector<const wchar_t*> shuffled(g_goldenLines.rbegin(), g_goldenLines.rend());
    CString strShuffled;
    for (const wchar_t* pszLine : shuffled)
    {
        CString strLine;
        // The start counter goes in as 41 and must come out as 42, since loading adds one.
        strLine.Format(pszLine, 41u);
        strShuffled += strLine + L"\r\n";
    }
    WriteUtf16File(DataFile(), strShuffled);
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    ASSERT_TRUE(prefs.IsLoaded());
    EXPECT_EQ(1, prefs.m_nProductLoads);
    // Both values are Base64 in the file. Eight characters ending in two pad signs hold 6 - 2 = 4
    // bytes, the size expected for the printer settings.
    EXPECT_EQ(2, prefs.m_findReplDlgFindHistory.GetSize());
    EXPECT_EQ(4u, prefs.m_printingLastUsedPrinterSettings.GetSize());

    ASSERT_TRUE(prefs.Save());
    // Each load counts one more start.
    EXPECT_STREQ(CString(L'\xFEFF') + GoldenText(42), ReadUtf16File(DataFile()));
    EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));
}

TEST_F(PrefsBaseTest, FirstStartResetsAndCreatesTheFile)
{
    TestPrefs prefs(m_strRegistryKey);
    // Neither the current nor the legacy file exists here, so loading takes the reset path and
    // LoadProductPrefs has nothing to read.
    prefs.Load();
    EXPECT_TRUE(prefs.IsLoaded());
    EXPECT_STREQ(L"reset", prefs.m_strProduct);
    EXPECT_STREQ(L"Skin D", prefs.m_strSkinThemeName);
    EXPECT_STREQ(L"Font D", prefs.GetDefaultPrefsLogFont()->lfFaceName);
    EXPECT_STREQ(L"", prefs.m_strLastUsedSpellDictionary); // a reset leaves it empty
    // A reset does not count as a start from a file; an existing but empty file gives 1 in the
    // next test.
    EXPECT_EQ(0u, prefs.m_nAIDCounter);
    EXPECT_TRUE(prefs.m_bSysTrayShow);

    ASSERT_TRUE(prefs.Save());
    EXPECT_STREQ(L"Font D", SavedValue(L"DefaultPrefsFontName"));
}

TEST_F(PrefsBaseTest, EmptyFileGivesTheMissingKeyDefaults)
{
    // The file exists and has no keys, so each value falls to its missing-key default. Those
    // differ from the reset values: the dictionary is "English (US)" here and empty after a reset.
    auto pPrefs = LoadFrom({});
    EXPECT_STREQ(L"English (US)", pPrefs->m_strLastUsedSpellDictionary);
    EXPECT_STREQ(L"missing", pPrefs->m_strProduct);
    EXPECT_STREQ(L"Engine D", pPrefs->m_strInternetSearchProviderName);
    EXPECT_STREQ(L"\x00B7", pPrefs->m_strRichTextBulletCharacter);
    EXPECT_EQ(1u, pPrefs->m_nAIDCounter);
}

namespace
{
// One line of the file, a reader that turns the affected field into text, and the text expected
// after loading. Comparing text lets numbers and strings share one table.
struct LoadCheckCase
{
    const wchar_t* pszLine;
    std::function<CString(const TestPrefs&)> read;
    const wchar_t* pszExpected;
};

CString Num(int nValue)
{
    CString str;
    str.Format(L"%d", nValue);
    return str;
}

const auto FontSize = [](const TestPrefs& p) { return Num(p.m_nDefaultPrefsFontSize); };
const auto TabSpaces = [](const TestPrefs& p) { return Num(p.m_nRichTextSpacesNumInSingleTabChar); };
const auto MinSteps = [](const TestPrefs& p) { return Num(p.m_nUndoRedoMinStepsPerDoc); };
const auto MaxSteps = [](const TestPrefs& p) { return Num(p.m_nUndoRedoMaxStepsPerDoc); };
const auto AllSavedMb = [](const TestPrefs& p) { return Num(p.m_nUndoRedoMaxSizeInMbForAllSavedDocs); };
const auto EditedMb = [](const TestPrefs& p) { return Num(p.m_nUndoRedoMaxSizeInMbForEditedDoc); };
const auto SavedMb = [](const TestPrefs& p) { return Num(p.m_nUndoRedoMaxSizeInMbForSavedDoc); };
const auto DateFormat = [](const TestPrefs& p) { return Num(p.m_nDefaultDateStampFormat); };
const auto TimeFormat = [](const TestPrefs& p) { return Num(p.m_nDefaultTimeStampFormat); };
const auto Scaling = [](const TestPrefs& p) { return Num(p.m_nViewInterfaceScalingPercents); };
const auto Bullet = [](const TestPrefs& p) { return p.m_strRichTextBulletCharacter; };
const auto Dialer = [](const TestPrefs& p) { return Num(p.m_nDefaultPhoneDialer); };
const auto Provider = [](const TestPrefs& p) { return p.m_strInternetSearchProviderName; };
// Shown as a signed number, so it suits values up to 2147483647; the table uses 12345.
const auto LastAid = [](const TestPrefs& p) { return Num(static_cast<int>(p.m_nLastAID)); };
const auto Spell = [](const TestPrefs& p) { return p.m_strLastUsedSpellDictionary; };
// Slot 3 is the one filled from BackupPrefsLastBackupDate. The cast drops the time of day and
// leaves whole days.
const auto Backup = [](const TestPrefs& p) { return Num(static_cast<int>(p.GetDate(3).m_dt)); };
} // namespace

TEST_F(PrefsBaseTest, LoadChecksReplaceBadValues)
{
    // Values on both sides of a limit show where it lies: font sizes 2 to 299 pass, while 1 and
    // 300 become 12. A bad value is replaced by the default and not moved to the nearest limit.
    // The limits also differ from those used on saving: 50000 maximum steps load unchanged but are
    // saved as 5000.
    const LoadCheckCase cases[] = {
        {L"DefaultPrefsFontSize=300", FontSize, L"12"},
        {L"DefaultPrefsFontSize=299", FontSize, L"299"},
        {L"DefaultPrefsFontSize=2", FontSize, L"2"},
        {L"DefaultPrefsFontSize=1", FontSize, L"12"},
        {L"DefaultPrefsFontSize=-5", FontSize, L"12"},
        {L"RichTextSpacesNumInSingleTabChar=100", TabSpaces, L"8"},
        {L"RichTextSpacesNumInSingleTabChar=99", TabSpaces, L"99"},
        {L"RichTextSpacesNumInSingleTabChar=0", TabSpaces, L"8"},
        {L"UndoRedoMinStepsPerDoc=0", MinSteps, L"10"},
        {L"UndoRedoMinStepsPerDoc=-1", MinSteps, L"-1"}, // unsigned: passes "at least 1"
        {L"UndoRedoMaxStepsPerDoc=50000", MaxSteps, L"50000"},
        {L"UndoRedoMaxStepsPerDoc=100001", MaxSteps, L"5000"},
        {L"UndoRedoMaxStepsPerDoc=5", MaxSteps, L"5000"}, // below the minimum of 10
        {L"UndoRedoMaxSizeInMbForAllSavedDocs=300", AllSavedMb, L"300"},
        {L"UndoRedoMaxSizeInMbForAllSavedDocs=0", AllSavedMb, L"200"},
        {L"UndoRedoMaxSizeInMbForEditedDoc=0", EditedMb, L"400"},
        {L"UndoRedoMaxSizeInMbForSavedDoc=0", SavedMb, L"50"},
        {L"DefaultDateStampFormat=2", DateFormat, L"1"},
        {L"DefaultDateStampFormat=0", DateFormat, L"0"},
        {L"DefaultTimeStampFormat=-1", TimeFormat, L"1"},
        {L"ViewInterfaceScalingPercents=49", Scaling, L"0"},
        {L"ViewInterfaceScalingPercents=801", Scaling, L"0"},
        {L"ViewInterfaceScalingPercents=800", Scaling, L"800"},
        {L"RichTextBulletCharacter=ab", Bullet, L"\x00B7"},
        {L"RichTextBulletCharacter= ", Bullet, L"\x00B7"},
        {L"RichTextBulletCharacter=*", Bullet, L"*"},
        {L"DefaultPhoneDialer=2", Dialer, L"0"},
        {L"DefaultPhoneDialer=1", Dialer, L"1"},
        {L"InternetSearchProviderQueryPattern={SEARCH_QUERY}", Provider, L"Engine D"},
        {L"InternetSearchProviderQueryPattern=https://x.test/", Provider, L"Engine D"},
        {L"LastAID=12345", LastAid, L"12345"},
        {L"LastUsedSpellDictionary=Dansk", Spell, L"Dansk"},
        {L"BackupPrefsLastBackupDate=2958465.000000", Backup, L"0"}, // in the future
        {L"BackupPrefsLastBackupDate=40000.000000", Backup, L"40000"},
    };
    for (const LoadCheckCase& c : cases)
    {
        // Makes the new object look for its file again instead of relying on the location found in
        // the previous round.
        ResetPrefsLocationCache();
        // The provider name is in every file, so a rejected query pattern can be seen to take the
        // name down with it: "Finder" turns into "Engine D".
        auto pPrefs = LoadFrom({c.pszLine, L"InternetSearchProviderName=Finder"});
        EXPECT_STREQ(c.pszExpected, c.read(*pPrefs)) << c.pszLine;
    }
}

TEST_F(PrefsBaseTest, UsableSearchProviderAndRegeneratedAid)
{
    // LastAID is set to 2147483647, a value the engine must replace on loading. The recent files
    // have entries 0 and 2 but no 1.
    auto pPrefs = LoadFrom({L"InternetSearchProviderName=Finder",
                            L"InternetSearchProviderQueryPattern=https://f.test/?q={SEARCH_QUERY}", L"LastAID=2147483647",
                            L"RecentlyOpenedFile0=A", L"RecentlyOpenedFile2=C"});
    // The pattern has text around its placeholder, so name and pattern are both kept.
    EXPECT_STREQ(L"Finder", pPrefs->m_strInternetSearchProviderName);
    EXPECT_NE(0x7FFFFFFFu, pPrefs->m_nLastAID);
    // A gap in the recent files closes up.
    ASSERT_EQ(2, pPrefs->m_recentlyOpenedFiles.GetSize());
    EXPECT_STREQ(L"C", pPrefs->m_recentlyOpenedFiles[1]);
}

namespace
{
// Changes one field and names the key to look up afterwards. The key may belong to another field,
// as where the minimum step count pushes up the saved maximum.
struct ClampCase
{
    std::function<void(TestPrefs&)> set;
    const wchar_t* pszKey;
    const wchar_t* pszSaved;
};
} // namespace

TEST_F(PrefsBaseTest, SaveClampsValuesInTheObject)
{
    // Saving moves a value to the nearest limit: font size 301 becomes 300 and 1 becomes 2. A
    // document count of -1 ends at the upper limit 1000 and not at 1. The maximum steps stop at
    // 5000 unless the minimum is higher: with a minimum of 8000 the maximum is saved as 8000.
    const ClampCase cases[] = {
        {[](TestPrefs& p) { p.m_nDefaultPrefsFontSize = 1; }, L"DefaultPrefsFontSize", L"2"},
        {[](TestPrefs& p) { p.m_nDefaultPrefsFontSize = 300; }, L"DefaultPrefsFontSize", L"300"},
        {[](TestPrefs& p) { p.m_nDefaultPrefsFontSize = 301; }, L"DefaultPrefsFontSize", L"300"},
        {[](TestPrefs& p) { p.m_nRichTextSpacesNumInSingleTabChar = 101; }, L"RichTextSpacesNumInSingleTabChar",
         L"100"},
        {[](TestPrefs& p) { p.m_nRichTextSpacesNumInSingleTabChar = 0; }, L"RichTextSpacesNumInSingleTabChar", L"1"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = -1; },
         L"UndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes", L"1000"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = 0; },
         L"UndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes", L"1"},
        {[](TestPrefs& p) { p.m_nUndoRedoMinStepsPerDoc = 5; }, L"UndoRedoMinStepsPerDoc", L"10"},
        {[](TestPrefs& p) { p.m_nUndoRedoMinStepsPerDoc = 30000; }, L"UndoRedoMinStepsPerDoc", L"20000"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxStepsPerDoc = 50000; }, L"UndoRedoMaxStepsPerDoc", L"5000"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxStepsPerDoc = 3; }, L"UndoRedoMaxStepsPerDoc", L"10"},
        {[](TestPrefs& p) { p.m_nUndoRedoMinStepsPerDoc = 8000; }, L"UndoRedoMaxStepsPerDoc", L"8000"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxSizeInMbForAllSavedDocs = 300; }, L"UndoRedoMaxSizeInMbForAllSavedDocs",
         L"200"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxSizeInMbForEditedDoc = 500; }, L"UndoRedoMaxSizeInMbForEditedDoc", L"400"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxSizeInMbForSavedDoc = 600; }, L"UndoRedoMaxSizeInMbForSavedDoc", L"500"},
        {[](TestPrefs& p) { p.m_nUndoRedoMaxSizeInMbForSavedDoc = 0; }, L"UndoRedoMaxSizeInMbForSavedDoc", L"1"},
    };
    for (const ClampCase& c : cases)
    {
        // Without a file the next load resets to defaults, so the field set below is the sole
        // difference from them.
        DeleteFileW(DataFile());
        ResetPrefsLocationCache();
        TestPrefs prefs(m_strRegistryKey);
        prefs.Load();
        // Must come after Load, which would overwrite the field.
        c.set(prefs);
        ASSERT_TRUE(prefs.Save());
        EXPECT_STREQ(c.pszSaved, SavedValue(c.pszKey)) << c.pszKey << L" " << c.pszSaved;
    }
}

TEST_F(PrefsBaseTest, ClampedFontSizeReadsBackAsDefault)
{
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    // 300 lies within the range for saving but outside the range for loading, which ends at 299.
    // It is therefore written unchanged and comes back as the default 12.
    prefs.m_nDefaultPrefsFontSize = 300;
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(300, prefs.m_nDefaultPrefsFontSize);
    // Lets the second object find the file the way a new start would.
    ResetPrefsLocationCache();
    TestPrefs again(m_strRegistryKey);
    again.Load();
    EXPECT_EQ(12, again.m_nDefaultPrefsFontSize);
}

TEST_F(PrefsBaseTest, WindowPlacementBytes)
{
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // A state that must not survive: the second call under the same name replaces the entry, so
    // the saved bytes hold the normal state.
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-1, -1};
    placement.rcNormalPosition = {10, 20, 810, 620};
    prefs.SetWindowPlacement(L"Main", placement);
    placement.showCmd = SW_SHOWNORMAL;
    prefs.SetWindowPlacement(L"Main", placement); // replaces, no second entry
    ASSERT_TRUE(prefs.Save());
    // The exact text pins down the byte layout, which existing files depend on. A second entry
    // would make it longer.
    EXPECT_STREQ(L"AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////////////////////CgAAABQAAAAqAwAAbAIAAA==",
                 SavedValue(L"WindowPlacements"));
}

TEST_F(PrefsBaseTest, WindowPlacementsLoadDropsBrokenEntries)
{
    struct Case
    {
        const wchar_t* pszValue;
        int nExpected;
    };
    // Each bad value departs from the good one in one respect, so a zero count points to the check
    // that dropped it.
    const Case cases[] = {
        // One good entry.
        {L"AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////////////////////CgAAABQAAAAqAwAAbAIAAA==", 1},
        // The same entry with an empty normal rectangle (right = left).
        {L"AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////////////////////CgAAABQAAAAKAAAAbAIAAA==", 0},
        // Cut short inside the 44 placement bytes.
        {L"AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////", 0},
        // Version 2 is not read.
        {L"AgAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAEAAAD/////////////////////CgAAABQAAAAqAwAAbAIAAA==", 0},
    };
    for (const Case& c : cases)
    {
        ResetPrefsLocationCache();
        // Kept in a variable because LoadFrom receives just a pointer to its characters, which
        // must stay valid during the call.
        CString strLine = CString(L"WindowPlacements=") + c.pszValue;
        auto pPrefs = LoadFrom({strLine});
        EXPECT_EQ(c.nExpected, pPrefs->m_windowPlacements.GetSize()) << c.pszValue;
    }

    // The good entry again, but with the show command stored as minimized.
    auto pPrefs = LoadFrom({L"WindowPlacements=AQAAAAEAAAD//v8ETQBhAGkAbgAsAAAAAAAAAAYAAAD/////////////////////"
                            L"CgAAABQAAAAqAwAAbAIAAA=="});
    WINDOWPLACEMENT placement = {};
    // With false the stored show command comes back unchanged; with true a minimized window is
    // returned as normal, so it does not open hidden in the taskbar.
    ASSERT_TRUE(pPrefs->GetWindowPlacement(L"Main", placement, false));
    EXPECT_EQ(static_cast<UINT>(SW_MINIMIZE), placement.showCmd);
    ASSERT_TRUE(pPrefs->GetWindowPlacement(L"Main", placement, true));
    EXPECT_EQ(static_cast<UINT>(SW_SHOWNORMAL), placement.showCmd);
    EXPECT_EQ(620, placement.rcNormalPosition.bottom);
    // Names are compared by case, so "main" does not find "Main", and a miss leaves the length at
    // 0.
    EXPECT_FALSE(pPrefs->GetWindowPlacement(L"main", placement, true));
    EXPECT_EQ(0u, placement.length);
}

TEST_F(PrefsBaseTest, DialogFoldersAreStoredUnderTheCrossedKeys)
{
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    // A folder that really exists, since the lookup turns down folders that are gone.
    CString strFolder = m_host.Folder().Path() + L"\\";
    // The file name is cut off and the folder goes into the field named for saving, although the
    // flag stands for opening. Files already stored rely on this crossing.
    prefs.SetLastAccessedFolder(strFolder + L"opened.txt", true);
    EXPECT_STREQ(strFolder, prefs.m_strLastAccessedFileSavePath);
    EXPECT_STREQ(strFolder, prefs.GetLastAccessedFolder(false)); // save kind empty: falls back to open kind
    // Now the field read for the save kind is filled but points nowhere. The result is the data
    // folder: the other kind is consulted when the field is empty, not when its folder is missing.
    prefs.m_strLastAccessedFileOpenPath = L"Z:\\gone\\";
    EXPECT_STREQ(GetAppDataFolder(), prefs.GetLastAccessedFolder(false)); // not replaced by the other kind
    ASSERT_TRUE(prefs.Save());
    EXPECT_STREQ(strFolder, SavedValue(L"LastAccessedFileSavePath"));
}

TEST_F(PrefsBaseTest, StampsAndRecentLists)
{
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    EXPECT_EQ(0.0, prefs.GetDate(3).m_dt);
    prefs.StampDate(3);
    // Day 40000 of OLE dates falls in 2009, so any present-day stamp is larger, while an unset
    // date is 0.
    EXPECT_GT(prefs.GetDate(3).m_dt, 40000.0);
    prefs.StampDate(0); // ignored
    // A slot that was never stamped gives a date of 0 whose status is still valid, so callers have
    // to test the value.
    EXPECT_EQ(0.0, prefs.GetDate(7).m_dt);
    EXPECT_EQ(COleDateTime::valid, prefs.GetDate(7).GetStatus());

    // Twenty entries into a list of 16, newest first: F19 down to F4 remain.
    for (int i = 0; i < 20; ++i)
    {
        CString strPath;
        strPath.Format(L"F%d", i);
        prefs.AddToMruList(strPath);
    }
    // Already listed, so it moves to the front without pushing anything out: F10, F19, and so on
    // down to F4, still 16 entries.
    prefs.AddToMruList(L"F10");
    ASSERT_EQ(16, prefs.m_recentlyOpenedFiles.GetSize());
    EXPECT_STREQ(L"F10", prefs.m_recentlyOpenedFiles[0]);
    EXPECT_STREQ(L"F19", prefs.m_recentlyOpenedFiles[1]);
    EXPECT_STREQ(L"F4", prefs.m_recentlyOpenedFiles[15]);
}

TEST_F(PrefsBaseTest, ValueWithALineBreakKeepsTheStoredValue)
{
    // A lone line feed read from the file is written back as it was read.
    auto pPrefs = LoadFrom({L"FindReplDlgFindLine=stored", L"TestProductKey=a\nb"});
    ASSERT_STREQ(L"a\nb", pPrefs->m_strProduct);
    // A value with a line break does not fit the one-line format. The save writes the value the
    // file had before, or leaves the key out if there was none, as for the replace line below.
    pPrefs->m_strFindReplDlgFindLine = L"two\r\nlines";
    pPrefs->m_strFindReplDlgReplaceLine = L"no\nstored value";
    // Saved twice because the second save works from what the first one left, and the old value
    // must not get lost on the way.
    for (int nSave = 0; nSave < 2; ++nSave)
    {
        ASSERT_TRUE(pPrefs->Save());
        EXPECT_STREQ(L"stored", SavedValue(L"FindReplDlgFindLine")) << nSave;
        EXPECT_STREQ(L"a\nb", SavedValue(L"TestProductKey")) << nSave;
        EXPECT_STREQ(L"<missing>", SavedValue(L"FindReplDlgReplaceLine")) << nSave;
    }
    EXPECT_STREQ(L"two\r\nlines", pPrefs->m_strFindReplDlgFindLine); // the object keeps its value

    ResetPrefsLocationCache();
    TestPrefs next(m_strRegistryKey);
    next.Load();
    EXPECT_STREQ(L"stored", next.m_strFindReplDlgFindLine);
    EXPECT_STREQ(L"a\nb", next.m_strProduct);

    // A value saved later is the one carried from then on.
    next.m_strFindReplDlgFindLine = L"newer";
    // From here "newer" is the stored value, so the broken one below falls back to it and no
    // longer to "stored".
    ASSERT_TRUE(next.Save());
    next.m_strFindReplDlgFindLine = L"broken\r\n";
    ASSERT_TRUE(next.Save());
    EXPECT_STREQ(L"newer", SavedValue(L"FindReplDlgFindLine"));
}

TEST_F(PrefsBaseTest, LocationUsesTheRegistryOverrideWhenItExists)
{
    CString strOther = DataFile(L"elsewhere.cnfg");
    // No file exists under the default name, so the value read can only come from the overriding
    // path.
    WriteUtf16File(strOther, L"TestProductKey=from override\r\n");
    SetOverride(L"DesktopINIFilePath", strOther);
    EXPECT_STREQ(strOther, GetConfigFilePath(true, false));
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    EXPECT_STREQ(L"from override", prefs.m_strProduct);

    // The override was cached by the load above; without the reset the changed registry value
    // would go unnoticed.
    ResetPrefsLocationCache();
    // An override naming a missing file is passed over in favour of the default path, and the
    // failure is logged.
    SetOverride(L"DesktopINIFilePath", DataFile(L"missing.cnfg"));
    EXPECT_STREQ(DataFile(), GetConfigFilePath(true, false));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot load file config file"));
}

TEST_F(PrefsBaseTest, LegacyFileIsReadAndTheNewNameWritten)
{
    // The older name alone exists, so loading falls back to it. Saving writes the current name,
    // which SavedValue reads.
    WriteUtf16File(DataFile(L"Test.ini"), L"TestProductKey=legacy\r\n");
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    EXPECT_STREQ(L"legacy", prefs.m_strProduct);
    ASSERT_TRUE(prefs.Save());
    EXPECT_STREQ(L"legacy", SavedValue(L"TestProductKey"));
    EXPECT_NE(GetFileAttributesW(DataFile(L"Test.ini")), INVALID_FILE_ATTRIBUTES); // left alone
}

TEST_F(PrefsBaseTest, PortableModeConsultsItsOwnRegistryValue)
{
    // Presence of this file in the application folder switches to portable mode; it may be empty.
    CString strSig = GetAppFolder() + L"Portable.sig";
    HANDLE hSig = CreateFileW(strSig, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hSig);
    CloseHandle(hSig);
    // The mode may already have been determined without the marker, so the cache has to be
    // dropped.
    ResetPrefsLocationCache();
    CString strPortable = DataFile(L"portable.cnfg");
    WriteUtf16File(strPortable, L"");
    // Both overrides are set and both files exist, so the returned path shows which registry value
    // was consulted.
    SetOverride(L"DesktopINIFilePath", DataFile(L"desktop.cnfg"));
    WriteUtf16File(DataFile(L"desktop.cnfg"), L"");
    SetOverride(L"PortableINIFilePath", strPortable);
    // Results are collected first and the marker is deleted before they are checked, because it
    // lies outside the temporary folder and would affect later tests.
    bool bPortable = IsPortableMode();
    CString strPath = GetConfigFilePath(true, false);
    DeleteFileW(strSig);
    ResetPrefsLocationCache();
    EXPECT_TRUE(bPortable);
    EXPECT_STREQ(strPortable, strPath);
    EXPECT_FALSE(IsPortableMode());
    EXPECT_STREQ(DataFile(L"desktop.cnfg"), GetConfigFilePath(true, false));
}

TEST_F(PrefsBaseTest, LockedFileFallsBackToANumberedNameRememberedInTheRegistry)
{
    WriteUtf16File(DataFile(), L"TestProductKey=old\r\n");
    WriteUtf16File(DataFile(L"Test1.cnfg"), L""); // taken: the next free number is 2
    TestPrefs prefs(m_strRegistryKey);
    prefs.Load();
    prefs.m_strProduct = L"new";
    // A share mode of 0 keeps everyone else from opening or replacing the file. It is taken after
    // Load, so just the save runs into it.
    HANDLE hLock = CreateFileW(DataFile(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    bool bSaved = prefs.Save();
    // Released before the checks, which read the locked file themselves.
    CloseHandle(hLock);

    EXPECT_TRUE(bSaved);
    // The new name is stored for the next start, which is why the second object below finds "new"
    // while the original file still holds "old".
    EXPECT_STREQ(DataFile(L"Test2.cnfg"), GetOverride(L"DesktopINIFilePath"));
    EXPECT_NE(-1, ReadUtf16File(DataFile()).Find(L"TestProductKey=old"));
    EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));

    ResetPrefsLocationCache();
    TestPrefs next(m_strRegistryKey);
    next.Load();
    EXPECT_STREQ(L"new", next.m_strProduct);
}

namespace
{
// Turns down every temporary file and so forces the saver to write straight into the target.
class NoTempSaver : public CConfigFileSaver
{
protected:
    bool CreateTempFile(const CString&, CString&) override { return false; }
};

using TargetTest = std::function<bool(const CString&)>;

// A full disk: writes the first half of the content, then fails. Targets
// that inPlace accepts get no temporary file.
class ShortWriteSaver : public CConfigFileSaver
{
public:
    // By default no target is written in place, so each one gets a temporary file from the base
    // class.
    explicit ShortWriteSaver(TargetTest inPlace = [](const CString&) { return false; }) : m_inPlace(inPlace) {}

    // Paths in the order they were written, so a test can tell a temporary file from the target.
    std::vector<CString> m_writtenPaths;

protected:
    bool CreateTempFile(const CString& strTarget, CString& strTempPath) override
    {
        // For a target written in place the base class is not asked, so no temporary file comes
        // into being.
        return !m_inPlace(strTarget) && CConfigFileSaver::CreateTempFile(strTarget, strTempPath);
    }
    bool WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes) override
    {
        m_writtenPaths.push_back(strPath);
        // Half the bytes really reach the disk, so the saver has to clean up a partial file. The
        // base result is ignored, because the disk counts as full either way.
        CConfigFileSaver::WriteContent(strPath, pData, nBytes / 2);
        return false;
    }

private:
    TargetTest m_inPlace;
};

// Preferences whose every save meets a full disk; with bNumberedInPlace the
// numbered name gets no temporary file.
class FullDiskPrefs : public TestPrefs
{
public:
    // The flag decides how the numbered fallback name is written; the original target always goes
    // through a temporary file.
    FullDiskPrefs(const CString& strRegistryKey, bool bNumberedInPlace)
        : TestPrefs(strRegistryKey), m_bNumberedInPlace(bNumberedInPlace)
    {
    }

protected:
    std::unique_ptr<CConfigFileSaver> MakeSaver() const override
    {
        // Copied to a local so that the lambda holds the value and not a pointer to this object;
        // the saver then does not depend on its lifetime.
        const bool bNumberedInPlace = m_bNumberedInPlace;
        return std::make_unique<ShortWriteSaver>(
            [bNumberedInPlace](const CString& strTarget) { return bNumberedInPlace && strTarget.Right(10) == L"Test1.cnfg"; });
    }

private:
    bool m_bNumberedInPlace;
};

// Prepares a file in memory with one key and a target path. Nothing reaches the disk until a saver
// takes it.
void FillFile(CConfigFile& file, const CString& strPath, LPCWSTR pszValue)
{
    file.SetFileNameForSave(strPath);
    file.AddString(L"Key", pszValue);
}
} // namespace

TEST_F(PrefsBaseTest, SaverWritesInPlaceOnlyWhenNoTemporaryFileCanBeCreated)
{
    WriteUtf16File(DataFile(), L"Key=old\r\n");
    CConfigFile file;
    FillFile(file, DataFile(), L"in place");
    NoTempSaver noTemp;
    // Without a temporary file the saver writes directly, and the old content is replaced.
    EXPECT_TRUE(noTemp.Save(file));
    EXPECT_STREQ(L"in place", SavedValue(L"Key"));
    EXPECT_STREQ(DataFile(), file.GetFileName());

    // A temporary file that cannot be written whole fails the save and
    // leaves the target as it was.
    CConfigFile second;
    FillFile(second, DataFile(), L"second");
    ShortWriteSaver fullDisk;
    EXPECT_FALSE(fullDisk.Save(second));
    ASSERT_EQ(1u, fullDisk.m_writtenPaths.size());
    // The half-written data went to another path than the target, which is why the target still
    // reads "in place" below.
    EXPECT_STRNE(DataFile(), fullDisk.m_writtenPaths[0]);
    EXPECT_STREQ(L"in place", SavedValue(L"Key"));
    EXPECT_STREQ(DataFile(), second.GetFileName());
    EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));

    // Without a temporary file the short write in place is reported.
    ShortWriteSaver fullDiskNoTemp([](const CString&) { return true; });
    // The target itself is cut short here, so just the returned failure and the path are checked,
    // not the content.
    EXPECT_FALSE(fullDiskNoTemp.Save(second));
    ASSERT_EQ(1u, fullDiskNoTemp.m_writtenPaths.size());
    EXPECT_STREQ(DataFile(), fullDiskNoTemp.m_writtenPaths[0]);
}

TEST_F(PrefsBaseTest, FullDiskKeepsTheFileAndTheRegistryAsTheyWere)
{
    const struct
    {
        bool bHadOverride;
        // Crosses two questions: whether the registry already names a file, and whether the
        // numbered fallback is written directly or through a temporary file.
        bool bNumberedInPlace;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases)
    {
        ResetPrefsLocationCache();
        // Removes the override left by the previous round, so each case starts from its own
        // registry state.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_strRegistryKey);
        CString strTarget = c.bHadOverride ? DataFile(L"chosen.cnfg") : DataFile();
        WriteUtf16File(strTarget, L"TestProductKey=good\r\n");
        if (c.bHadOverride)
        {
            SetOverride(L"DesktopINIFilePath", strTarget);
        }
        FullDiskPrefs prefs(m_strRegistryKey, c.bNumberedInPlace);
        prefs.Load();
        prefs.m_strProduct = L"lost";
        // Both attempts fail: first the target, then the numbered name tried in its place.
        EXPECT_FALSE(prefs.Save());

        EXPECT_NE(-1, ReadUtf16File(strTarget).Find(L"TestProductKey=good")) << c.bHadOverride;
        // Must be gone even when it was written directly, or a later start could come upon half a
        // file.
        EXPECT_STREQ(L"<missing>", ReadUtf16File(DataFile(L"Test1.cnfg"))) << c.bNumberedInPlace;
        // The override has to be as it was before the save, including absent where there was none.
        EXPECT_STREQ(c.bHadOverride ? strTarget.GetString() : L"", GetOverride(L"DesktopINIFilePath"));
        EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));
        EXPECT_STREQ(strTarget, GetConfigFilePath(false, false)); // the next save tries the same file

        ResetPrefsLocationCache();
        TestPrefs next(m_strRegistryKey);
        next.Load();
        // A new start still reads the last good content, so the failed save cost no more than the
        // unsaved change.
        EXPECT_STREQ(L"good", next.m_strProduct) << c.bHadOverride;
    }
}

namespace
{
// Creates the file; with bOld its last write lies years before this process.
void MakeFile(const CString& strPath, bool bOld)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    // Sets all three times to noon on 1 January 2001, UTC. This comes after creation and nothing
    // is written afterwards, so the old date stays.
    if (bOld)
    {
        SYSTEMTIME st = {2001, 1, 1, 1, 12, 0, 0, 0};
        FILETIME ft = {};
        SystemTimeToFileTime(&st, &ft);
        SetFileTime(hFile, &ft, &ft, &ft);
    }
    CloseHandle(hFile);
}
} // namespace

TEST_F(PrefsBaseTest, SaverRemovesTemporaryFilesLeftByAnEarlierProcess)
{
    const CString strSub = DataFile(L"sub");
    // Needed before the loop below, which puts a file into it.
    ASSERT_TRUE(CreateDirectoryW(strSub, nullptr));
    // A leftover goes when it is old and its name is "cfg", up to four hex digits and ".tmp", in
    // either case. cfg3C is too recent, "old" is not hex, 12345 has five digits, and subfolders
    // are not searched.
    const struct
    {
        const wchar_t* pszName;
        bool bOld;
        bool bRemoved;
    } files[] = {
        {L"cfg1A2B.tmp", true, true},  {L"CFGf.TMP", true, true},   {L"cfg3C.tmp", false, false},
        {L"cfgold.tmp", true, false},  {L"notes.tmp", true, false}, {L"cfg12345.tmp", true, false},
        {L"sub\\cfg4D.tmp", true, false},
    };
    for (const auto& f : files)
    {
        MakeFile(DataFile(f.pszName), f.bOld);
    }
    CConfigFile file;
    FillFile(file, DataFile(), L"saved");
    CConfigFileSaver saver;
    // The cleanup is part of an ordinary successful save; no separate call triggers it.
    EXPECT_TRUE(saver.Save(file));
    EXPECT_STREQ(L"saved", SavedValue(L"Key"));
    for (const auto& f : files)
    {
        // One comparison covers both directions: files to be removed must be gone, and the others
        // must still be there.
        EXPECT_EQ(f.bRemoved, !FileExists(DataFile(f.pszName))) << f.pszName;
        DeleteFileW(DataFile(f.pszName));
    }
    // Works on an empty folder only; the loop has just deleted the file inside.
    RemoveDirectoryW(strSub);
}

TEST_F(PrefsBaseTest, SaverReplacesOrCreatesAndReportsFailure)
{
    CConfigFileSaver saver;
    CConfigFile first;
    FillFile(first, DataFile(), L"first"); // no file yet: moved into place
    EXPECT_TRUE(saver.Save(first));
    EXPECT_STREQ(L"first", SavedValue(L"Key"));

    CConfigFile second;
    FillFile(second, DataFile(), L"second");
    // The target exists this time, so its content is replaced instead of a new file being moved
    // into place.
    EXPECT_TRUE(saver.Save(second));
    EXPECT_STREQ(L"second", SavedValue(L"Key"));

    // Opened without sharing, so the replacement fails. The saver reports that and leaves the
    // choice of another name to its caller, as the preferences do with numbered names.
    HANDLE hLock = CreateFileW(DataFile(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    CConfigFile third;
    FillFile(third, DataFile(), L"third");
    EXPECT_FALSE(saver.Save(third));
    CloseHandle(hLock);
    EXPECT_STREQ(L"second", SavedValue(L"Key"));
    EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));

    // A read-only file is not replaced either: the caller moves to another name.
    ASSERT_TRUE(SetFileAttributesW(DataFile(), FILE_ATTRIBUTE_READONLY));
    CConfigFile fourth;
    FillFile(fourth, DataFile(), L"fourth");
    EXPECT_FALSE(saver.Save(fourth));
    // Taken off again so that the file can be deleted with the temporary folder.
    SetFileAttributesW(DataFile(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_STREQ(L"second", SavedValue(L"Key"));
    EXPECT_EQ(0, CountTempFiles(m_host.Folder().Path()));

    CConfigFile missingFolder;
    // The saver does not create missing folders, so there is no place for a temporary file or for
    // the target.
    FillFile(missingFolder, DataFile(L"no such folder\\x.cnfg"), L"x");
    EXPECT_FALSE(saver.Save(missingFolder));
}
