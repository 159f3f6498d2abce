/*
 * Runs CSpellCheckerMgr on small dictionaries written to temporary folders and checks which
 * descriptions it accepts, which dictionary it starts with, how it judges words and how it stores
 * added ones. Tests put files and the last used language in place first and then build a manager,
 * which picks them up when it searches or is first asked about a word. State passes from one
 * manager to the next through the preferences and the custom word file in the user's data folder.
 * One test compares the answers with the hunspell program of the system that hosts Wine, and is
 * skipped where that is not installed.
 */
#include "SpellTestSupport.h"
#include "X11ClipboardTool.h"

#include "Shared/editor/spelling/SpellCheckerMgr.h"

#include "Shared/core/Language.h"
#include "Shared/core/ReplacingFileWriter.h"
#include "Shared/core/TextEncoding.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The two dictionaries share no word, so a word tells which one answers: hello is right in Alpha
// only, hallo in Beta 10 only.
class SpellCheckerMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(m_dictionaries.IsValid());
        // File names are appended directly to this path, so it has to end in a backslash.
        m_strFolder = m_dictionaries.Path() + L"\\";
        // The bytes C3 B6 are the UTF-8 form of the letter that the word test asks for as the wide
        // character 00F6.
        WriteDictionary(m_strFolder, L"alpha", "hello\nworld\nsch\xC3\xB6n\n");
        WriteDictionary(m_strFolder, L"beta", "hallo\nwelt\n");
        WriteBytes(m_strFolder + L"alpha.ini", Utf16(Description(L"Alpha", kSignature, L"alpha")));
        // The language name differs from the file name on purpose: dictionaries are selected by
        // the name in the description, not by the file.
        WriteBytes(m_strFolder + L"beta.ini", Utf16(Description(L"Beta 10", kSignature, L"beta")));
    }

    // An empty name gives the folder itself, which the search for leftover temporary files uses.
    CString UserFile(LPCWSTR pszName)
    {
        CString strFolder;
        m_host.GetDataFolder(strFolder);
        return strFolder + pszName;
    }

    TestLogHost m_host;
    // Not handed to the managers, yet they read the last used language from it and write a newly
    // selected one back.
    CBareEnginePrefs m_prefs;
    TempFolder m_dictionaries;
    CString m_strFolder;
};
} // namespace

namespace
{
// Builds an entry in memory only, with no file behind it; the choice is made from names and paths
// alone.
SpellDictionaryInfo DictionaryAt(LPCWSTR pszFile)
{
    SpellDictionaryInfo info;
    info.m_strLanguageName = pszFile;
    info.m_strDictionaryPath = CString(L"C:\\Dictionaries\\") + pszFile;
    return info;
}
} // namespace

// The language module's language first, then the user's locale (its region
// breaking ties between dictionaries of one language), then the first found.
TEST(SpellDictionaryChoiceTest, ModuleLanguageThenLocaleThenFirst)
{
    CArray<SpellDictionaryInfo, const SpellDictionaryInfo&> dictionaries;
    // The expected values below are indexes into this list: 0 German, 1 and 2 English, 3 French, 4
    // Portuguese.
    for (LPCWSTR pszFile : {L"de_DE.dic", L"en_US.dic", L"en_GB.dic", L"fr.dic", L"pt-BR.dic"})
    {
        dictionaries.Add(DictionaryAt(pszFile));
    }
    const struct
    {
        // Two or three letters: deu has to fit de_DE, fra to fit fr and por to fit pt-BR.
        LPCWSTR pszModuleCode;
        LPCWSTR pszLocale;
        int nExpected;
    } cases[] = {
        {L"en", L"de-DE", 1},  // the module's language wins over the locale
        {L"en", L"en-GB", 2},  // the locale's region among the module's language
        {L"en", L"", 1},       // no locale: the first English one
        {L"deu", L"en-US", 0}, // a German module
        {L"fra", L"en-US", 3}, // a dictionary without a region
        {L"por", L"pt-BR", 4}, // the other separator
        {L"ita", L"en-GB", 2}, // no Italian dictionary: the locale decides
        {L"", L"en-GB", 2},    // no language module
        {L"", L"EN_gb", 2},    // letter case and separator of the locale do not matter
        {L"", L"ja-JP", 0},    // nothing fits: the first
        {L"kor", L"zh-CN", 0}, // neither fits
        {L"", L"", 0},         // nothing known
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.nExpected, CSpellCheckerMgr::ChooseDictionary(dictionaries, c.pszModuleCode, c.pszLocale))
            << CStringA(c.pszModuleCode).GetString() << " / " << CStringA(c.pszLocale).GetString();
    }
    CArray<SpellDictionaryInfo, const SpellDictionaryInfo&> none;
    // An empty list gives 0 as well, so the result is an index only if the list has entries.
    EXPECT_EQ(0, CSpellCheckerMgr::ChooseDictionary(none, L"en", L"en-US"));
    // The value depends on the machine that runs the test, so only its presence can be checked.
    EXPECT_FALSE(CSpellCheckerMgr::GetUserLocaleName().IsEmpty());
}

// With German and English dictionaries installed the manager starts with
// the one of the loaded language module, whichever the folder lists first;
// a language chosen before still wins.
TEST_F(SpellCheckerMgrTest, StartsWithTheDictionaryOfTheLanguageModule)
{
    WriteDictionary(m_strFolder, L"de_DE", "hallo\nwelt\n");
    WriteDictionary(m_strFolder, L"en_US", "hello\nworld\n");
    WriteBytes(m_strFolder + L"de_DE.ini", Utf16(Description(L"Deutsch", kSignature, L"de_DE")));
    WriteBytes(m_strFolder + L"en_US.ini", Utf16(Description(L"English (US)", kSignature, L"en_US")));
    // Only the German and English descriptions are left to choose from.
    for (LPCWSTR pszName : {L"alpha.ini", L"beta.ini"})
    {
        ::DeleteFileW(m_strFolder + pszName);
    }
    TempFolder modules;
    WriteLanguageModule(modules.File(L"English.lng"), L"English (Default)", L"OK_BUTTON=OK\r\n");
    WriteLanguageModule(modules.File(L"German.lng"), L"German (Deutsch)", L"OK_BUTTON=OK\r\n");
    const struct
    {
        LPCWSTR pszModule;
        LPCWSTR pszDictionary;
        LPCWSTR pszCorrect;
    } cases[] = {{L"English (Default)", L"English (US)", L"hello"}, {L"German (Deutsch)", L"Deutsch", L"hallo"}};
    for (const auto& c : cases)
    {
        CLanguage language(modules.Path());
        ASSERT_TRUE(language.Load(c.pszModule));
        ASSERT_STREQ(c.pszModule, language.GetDescription());
        // Built while the language module is loaded, since the module decides the choice. The
        // second round also needs the first not to have recorded its automatic choice as the last
        // used language, which would win over the German module.
        CSpellCheckerMgr manager(m_strFolder, CString());
        // There is no explicit search here: the first question about a word makes the manager find
        // and load its dictionaries, so the selected name is read afterwards.
        EXPECT_NE(0, manager.IsWordCorrect(c.pszCorrect)) << CStringA(c.pszModule).GetString();
        EXPECT_STREQ(c.pszDictionary, manager.GetSelectedLanguageName());
    }
    CLanguage language(modules.Path());
    ASSERT_TRUE(language.Load(L"English (Default)"));
    // Module and last used language now disagree, and the last used one must win.
    m_prefs.m_strLastUsedSpellDictionary = L"Deutsch";
    CSpellCheckerMgr manager(m_strFolder, CString());
    manager.FindInstalledDictionaries();
    EXPECT_STREQ(L"Deutsch", manager.GetSelectedLanguageName());
}

TEST_F(SpellCheckerMgrTest, DescriptionsAreCheckedAndBadOnesSkippedWithTheirLogLines)
{
    WriteBytes(m_strFolder + L"old.ini", Utf16(Description(L"Old", L"Tarvessa Version 2", L"alpha")));
    // A null name leaves the LanguageName line out of the description.
    WriteBytes(m_strFolder + L"noname.ini", Utf16(Description(nullptr, kSignature, L"alpha")));
    WriteBytes(m_strFolder + L"nodic.ini", Utf16(Description(L"No dic", kSignature, L"gamma")));
    // The affix key on the last line without a line break: an empty name.
    std::wstring noAffix = Description(L"No affix", kSignature, L"alpha");
    // Cuts off the final \r\n. The affix name is then read as empty and the path ends at the
    // folder, which is why the log line expected below names only m_strFolder.
    noAffix.resize(noAffix.size() - 2);
    WriteBytes(m_strFolder + L"noaffix.ini", Utf16(noAffix));

    CSpellCheckerMgr manager(m_strFolder, CString());
    manager.FindInstalledDictionaries();
    CStringArray names;
    manager.GetLanguageNames(names);
    // Of the six descriptions only the two from SetUp pass; each of the four added here fails a
    // different check.
    ASSERT_EQ(2, names.GetSize());
    EXPECT_EQ(CString(L"Alpha"), names[0]);
    EXPECT_EQ(CString(L"Beta 10"), names[1]);

    const CString strLog = m_host.ReadLog();
    EXPECT_GE(strLog.Find(L"Starting search for dictionaries installed..."), 0);
    EXPECT_GE(strLog.Find(L"has wrong signature tag - Tarvessa Version 2 instead of Tarvessa Version 1... "
                          L"Dictionary skipped."),
              0);
    EXPECT_GE(strLog.Find(L"noname.ini has no LanguageName= tag... Dictionary skipped."), 0);
    EXPECT_GE(strLog.Find(L"gamma.dic is misisng... Dictionary skipped."), 0);
    EXPECT_GE(strLog.Find(L"Dictionary file info file " + m_strFolder + L" is misisng"), 0);
    EXPECT_GE(strLog.Find(L"    Dictionary Alpha found."), 0);
    EXPECT_GE(strLog.Find(L"Search for spelling dictionaries finished. 2 dictionaries found."), 0);
}

TEST_F(SpellCheckerMgrTest, SelectionFollowsTheLastUsedLanguageAndTheFirstOfEqualNames)
{
    // A second description with the name Beta 10, but for the alpha dictionary, so that the name
    // alone is ambiguous.
    WriteBytes(m_strFolder + L"beta2.ini", Utf16(Description(L"Beta 10", kSignature, L"alpha")));
    struct Case
    {
        LPCWSTR pszLastUsed;
        LPCWSTR pszSelected;
    };
    // A null selection means that the last used name matches nothing and index 0 is expected.
    const Case cases[] = {{L"", nullptr}, {L"Klingon", nullptr}, {L"Beta 10", L"Beta 10"}};
    for (const Case& c : cases)
    {
        m_prefs.m_strLastUsedSpellDictionary = c.pszLastUsed;
        CSpellCheckerMgr manager(m_strFolder, CString());
        manager.FindInstalledDictionaries();
        ASSERT_EQ(3, manager.GetDictionaries().GetSize());
        if (c.pszSelected == nullptr)
        {
            EXPECT_EQ(0, manager.GetSelectedIndex()) << c.pszLastUsed;
            continue;
        }
        // The order in which the folder lists the two equal names is not assumed; the first is
        // looked up in the manager's own list.
        int nFirst = 0;
        while (manager.GetDictionaries()[nFirst].m_strLanguageName != c.pszSelected)
        {
            ++nFirst;
        }
        EXPECT_EQ(nFirst, manager.GetSelectedIndex());
        EXPECT_EQ(CString(c.pszSelected), manager.GetSelectedLanguageName());
        // False means that nothing was switched: it is returned for the current language as well
        // as for an unknown one.
        EXPECT_FALSE(manager.SelectDictionary(c.pszSelected)); // already selected
    }
    CSpellCheckerMgr manager(m_strFolder, CString());
    manager.FindInstalledDictionaries();
    EXPECT_FALSE(manager.SelectDictionary(L"Klingon"));
    // Still the value of the last case above: a failed selection must not overwrite the stored
    // language.
    EXPECT_EQ(CString(L"Beta 10"), m_prefs.m_strLastUsedSpellDictionary);
}

TEST_F(SpellCheckerMgrTest, WordsSuggestionsAndSwitchingLanguages)
{
    m_prefs.m_strLastUsedSpellDictionary = L"Alpha";
    CSpellCheckerMgr manager(m_strFolder, CString());
    EXPECT_NE(0, manager.IsWordCorrect(L"hello"));
    EXPECT_NE(0, manager.IsWordCorrect(L"sch\x00F6n"));
    EXPECT_EQ(0, manager.IsWordCorrect(L"hallo"));
    CStringArray suggestions;
    manager.GetSuggestions(L"helo", suggestions);
    // Has to stop the test when the list is empty, as the next line reads its first element.
    ASSERT_GE(suggestions.GetSize(), 1);
    EXPECT_EQ(CString(L"hello"), suggestions[0]);

    // Switching takes effect at once in the same manager: the verdicts on hallo and hello swap,
    // and the choice is stored.
    ASSERT_TRUE(manager.SelectDictionary(L"Beta 10"));
    EXPECT_EQ(CString(L"Beta 10"), m_prefs.m_strLastUsedSpellDictionary);
    EXPECT_NE(0, manager.IsWordCorrect(L"hallo"));
    EXPECT_EQ(0, manager.IsWordCorrect(L"hello"));
}

TEST_F(SpellCheckerMgrTest, CustomWordsLiveInTheUsersFolder)
{
    m_prefs.m_strLastUsedSpellDictionary = L"Alpha";
    {
        CSpellCheckerMgr manager(m_strFolder, CString());
        EXPECT_EQ(0, manager.IsWordCorrect(L"Quillz"));
        manager.AddWordToDictionary(L"Quillz");
        // A repeated word is not filtered out: it appears twice in the file and counts twice
        // below.
        manager.AddWordToDictionary(L"Quillz");
        manager.AddWordToDictionary(L"\x00E9t\x00E9");
        EXPECT_NE(0, manager.IsWordCorrect(L"Quillz"));
    }
    // Words are separated by \r\n with none after the last, in the order they were added.
    EXPECT_EQ(Utf16(L"Quillz\r\nQuillz\r\n\x00E9t\x00E9"), ReadBytes(UserFile(L"alpha_custom.txt")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(m_strFolder + L"alpha_custom.txt"));

    // A new manager holds nothing from the first one, so it can know the words only from the file.
    CSpellCheckerMgr manager(m_strFolder, CString());
    EXPECT_NE(0, manager.IsWordCorrect(L"\x00E9t\x00E9"));
    EXPECT_EQ(3, manager.GetCustomWords().GetSize());
}

TEST_F(SpellCheckerMgrTest, AnOlderListBesideTheDictionaryIsReadAndItsByteOrderMarkDropped)
{
    m_prefs.m_strLastUsedSpellDictionary = L"Alpha";
    // If the mark stayed attached to the first word, Zorp would not be recognised. Flux checks
    // that a last line without a break is read too.
    WriteBytes(m_strFolder + L"alpha_custom.txt", Utf16(L"\xFEFFZorp\r\nFlux"));
    CSpellCheckerMgr manager(m_strFolder, CString());
    EXPECT_NE(0, manager.IsWordCorrect(L"Zorp"));
    EXPECT_NE(0, manager.IsWordCorrect(L"Flux"));
    manager.AddWordToDictionary(L"Blip");
    // Adding one word carries the older words over into the user's file; the list beside the
    // dictionary stays as it was.
    EXPECT_EQ(Utf16(L"Zorp\r\nFlux\r\nBlip"), ReadBytes(UserFile(L"alpha_custom.txt")));
    EXPECT_EQ(Utf16(L"\xFEFFZorp\r\nFlux"), ReadBytes(m_strFolder + L"alpha_custom.txt"));
}

TEST_F(SpellCheckerMgrTest, WithoutDictionariesTheListSaysNone)
{
    TempFolder empty;
    CSpellCheckerMgr manager(empty.Path(), CString());
    // The answer is not checked; the call is there to make the manager search the empty folder.
    manager.IsWordCorrect(L"anything");
    EXPECT_FALSE(manager.HasDictionaries());
    CStringArray names;
    manager.GetLanguageNames(names);
    // The list has one entry even without dictionaries, so its size does not tell whether there
    // are any; HasDictionaries does.
    ASSERT_EQ(1, names.GetSize());
    EXPECT_EQ(CString(L"None"), names[0]);
    EXPECT_EQ(CString(L"None"), manager.GetSelectedLanguageName());
}

TEST_F(SpellCheckerMgrTest, AFolderOutsideTheAnsiCodePageLoadsThroughItsShortName)
{
    // Greek, Cyrillic and Chinese letters, which a Western ANSI code page cannot express.
    const CString strFolder = m_strFolder + L"\x03A9\x0416\x4E2D\\";
    ASSERT_TRUE(::CreateDirectoryW(strFolder, nullptr));
    WriteDictionary(strFolder, L"alpha", "hello\n");
    WriteBytes(strFolder + L"alpha.ini", Utf16(Description(L"Alpha", kSignature, L"alpha")));
    {
        CSpellCheckerMgr manager(strFolder, CString());
        EXPECT_FALSE(CSpellCheckerMgr::GetNarrowPath(strFolder + L"alpha.dic").IsEmpty());
        EXPECT_NE(0, manager.IsWordCorrect(L"hello"));
        // A wrong word has to be refused too, which shows that the dictionary was really loaded.
        EXPECT_EQ(0, manager.IsWordCorrect(L"jello"));
    }
    for (LPCWSTR pszName : {L"alpha.aff", L"alpha.dic", L"alpha.ini"})
    {
        ::DeleteFileW(strFolder + pszName);
    }
    ::RemoveDirectoryW(strFolder);
}

namespace
{
// Runs a shell command line of the host system and waits for the file it
// writes last (a Unix program started by Wine gives no usable handle).
bool RunHostShell(const CString& strCommand, const CString& strDoneFile)
{
    // The command is wrapped in double quotes, so it must not contain any itself; the caller
    // quotes its paths with single ones.
    CString strLine = L"sh -c \"" + strCommand + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to the command line, hence the buffer of a local string. Z: is
    // where Wine maps the root of the host system by default.
    if (!::CreateProcessW(L"Z:\\bin\\sh", strLine.GetBuffer(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
    {
        return false;
    }
    // Wine returns stale values as the handles of a host program: closing
    // them may close a handle of this process.
    for (int i = 0; i < 600; ++i)
    {
        // Polls up to 600 times with 50 ms between, about 30 seconds. The file's existence is the
        // only signal, so it must appear complete.
        if (::GetFileAttributesW(strDoneFile) != INVALID_FILE_ATTRIBUTES)
        {
            return true;
        }
        ::Sleep(50);
    }
    return false;
}
} // namespace

TEST(SpellCheckerMgrSystemTest, AnswersForEnglishEqualTheHostsHunspell)
{
    TestLogHost host;
    CBareEnginePrefs prefs;
    prefs.m_strLastUsedSpellDictionary = L"English (US)";
    CSpellCheckerMgr manager;
    manager.FindInstalledDictionaries();
    // The comparison needs both the dictionary and the host's program, so a machine without either
    // skips the test instead of failing it.
    if (manager.GetSelectedLanguageName() != L"English (US)" ||
        ::GetFileAttributesW(L"Z:\\usr\\bin\\hunspell") == INVALID_FILE_ATTRIBUTES)
    {
        GTEST_SKIP() << "Debian's en_US dictionary or hunspell is not installed";
    }
    // Misspellings, British and American forms, accented letters and case variants. No verdicts
    // are written down, as the host's program supplies them.
    const LPCWSTR words[] = {L"hello",      L"wrold",       L"colour",      L"color",    L"recieve", L"receive",
                             L"na\x00EFve", L"caf\x00E9",   L"Z\x00FCrich", L"teh",      L"the",     L"NASA",
                             L"nasa",       L"Mississippi", L"organise",    L"organize", L"qzxv",    L"running"};
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    CString strFolder;
    // The process number keeps runs at the same time out of each other's folder.
    strFolder.Format(L"%sqm_spell_%lu\\", szTemp, ::GetCurrentProcessId());
    ::CreateDirectoryW(strFolder, nullptr);
    std::string text;
    for (LPCWSTR pszWord : words)
    {
        text += std::string(WideToUtf8(pszWord).GetString()) + "\n";
    }
    WriteBytes(strFolder + L"words.txt", text);
    const CString strUnix = CString(CX11ClipboardTool::HostPath(strFolder).c_str()).TrimRight(L'/') + L"/";
    // An empty result of the path conversion would leave just the added slash, and the command
    // would then work in the root folder.
    ASSERT_NE(CString(L"/"), strUnix);
    // With -l hunspell prints only the misspelled words. The output goes to out.tmp and is renamed
    // when finished, so the waiting loop cannot see a half-written out.txt.
    const CString strCommand = L"LANG=C.UTF-8 hunspell -i UTF-8 -d en_US -l < '" + strUnix + L"words.txt' > '" +
                               strUnix + L"out.tmp'; mv '" + strUnix + L"out.tmp' '" + strUnix + L"out.txt'";
    ASSERT_TRUE(RunHostShell(strCommand, strFolder + L"out.txt"));
    // The leading break lets the first line be found like the others, as a whole word between two
    // breaks.
    const std::string misspelled = "\n" + ReadBytes(strFolder + L"out.txt");
    // Empty output would read as every word being right, so one certain misspelling must be listed
    // first.
    ASSERT_NE(std::string::npos, misspelled.find("\nwrold\n")) << misspelled;
    for (LPCWSTR pszWord : words)
    {
        const bool bHostWrong =
            misspelled.find("\n" + std::string(WideToUtf8(pszWord).GetString()) + "\n") != std::string::npos;
        EXPECT_EQ(!bHostWrong, manager.IsWordCorrect(pszWord) != 0) << CStringA(WideToUtf8(pszWord)).GetString();
    }
    // RemoveDirectoryW removes only an empty folder; out.tmp is already gone through the rename.
    for (LPCWSTR pszName : {L"words.txt", L"out.txt"})
    {
        ::DeleteFileW(strFolder + pszName);
    }
    ::RemoveDirectoryW(strFolder);
}

namespace
{
// A disk that fills up halfway through every write.
class CFullDiskWriter : public CReplacingFileWriter
{
protected:
    bool WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes) override
    {
        // Really writes the first half and then reports failure, so a cut-off file is left behind:
        // for Zorp and Flux, 10 of the 20 bytes.
        CReplacingFileWriter::WriteContent(strPath, pData, nBytes / 2);
        return false;
    }
};

int CountMatches(const CString& strFolder, LPCWSTR pszPattern)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(strFolder + pszPattern, &data);
    int nCount = 0;
    // A pattern without a match gives an invalid handle and the count 0. Otherwise the first match
    // is already in data, so it is counted before the next is fetched.
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            ++nCount;
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    return nCount;
}

int CountOccurrences(const CString& strText, const CString& strPart)
{
    int nCount = 0;
    // The search goes on one character after the last hit, so overlapping hits would count
    // separately.
    for (int i = strText.Find(strPart); i >= 0; i = strText.Find(strPart, i + 1))
    {
        ++nCount;
    }
    return nCount;
}
} // namespace

TEST_F(SpellCheckerMgrTest, AFailedSaveOfTheCustomListIsLoggedAndKeepsTheOldList)
{
    m_prefs.m_strLastUsedSpellDictionary = L"Alpha";
    const CString strList = UserFile(L"alpha_custom.txt");
    const CString strLogLine = L"Error: General exception caught on saving custom dictionary " + strList;
    CSpellCheckerMgr manager(m_strFolder, CString());
    manager.AddWordToDictionary(L"Zorp");
    ASSERT_EQ(Utf16(L"Zorp"), ReadBytes(strList));

    // The disk fills up while the list is written.
    CFullDiskWriter fullDisk;
    manager.SetFileWriter(&fullDisk);
    manager.AddWordToDictionary(L"Flux");
    // Null brings back the normal writing, and the manager no longer points to the local writer.
    manager.SetFileWriter(nullptr);
    EXPECT_EQ(1, CountOccurrences(m_host.ReadLog(), strLogLine));
    EXPECT_EQ(Utf16(L"Zorp"), ReadBytes(strList));
    // The word counts for this manager although it could not be saved.
    EXPECT_NE(0, manager.IsWordCorrect(L"Flux"));
    EXPECT_EQ(0, CountMatches(UserFile(L""), L"*.tmp"));
    EXPECT_EQ(0, CountMatches(UserFile(L""), L"*.tmp"));

    // Another program holds the list open without letting others write.
    HANDLE hHeld = ::CreateFileW(strList, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without a valid handle nothing would block the next save. Sharing is for reading only, so
    // the list can still be read but not written or replaced.
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    manager.AddWordToDictionary(L"Blip");
    EXPECT_EQ(Utf16(L"Zorp"), ReadBytes(strList));
    ::CloseHandle(hHeld);
    // The log keeps the first failure, so the count is the total of both.
    EXPECT_EQ(2, CountOccurrences(m_host.ReadLog(), strLogLine));
    EXPECT_EQ(0, CountMatches(UserFile(L""), L"*.tmp"));

    // The next save writes every word the manager holds.
    manager.AddWordToDictionary(L"Quux");
    // Flux and Blip, whose own saves failed, arrive with this one because a save writes the whole
    // list, not just the new word.
    EXPECT_EQ(Utf16(L"Zorp\r\nFlux\r\nBlip\r\nQuux"), ReadBytes(strList));
    EXPECT_EQ(2, CountOccurrences(m_host.ReadLog(), strLogLine));
}
