/*
 * Writes small language modules into a temporary folder and checks how they are accepted, listed,
 * loaded and looked up. Header() and the two bodies supply the text, WriteModule() turns it into
 * bytes on disk, and CLanguage or CLanguagesMgr then reads the folder. The German body differs
 * from the English one on purpose, so loading it shows which strings are filled in or replaced.
 * Warnings are checked through the log of the fixture's m_host. The last tests need no files and
 * cover the static text helpers.
 */
#include "Shared/core/Language.h"

#include "Shared/core/LanguagesMgr.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The defaults are values the header check accepts. The leading comment line is exactly 16
// characters, 14 of text plus CR and LF, and other tests cut the header at that point, so changing
// its text breaks them.
std::wstring Header(LPCWSTR pszDescription, LPCWSTR pszBuild = L"110", LPCWSTR pszSignature = L"Test Project")
{
    return std::wstring(L"// test module\r\nFileDescription=") + pszDescription + L"\r\nRequiredAppBuildNumber=" +
           pszBuild + L"\r\nProjectSignature=" + pszSignature + L"\r\n";
}

// GREETING and MENU_FILE_OPEN have no German counterpart and must be filled in from here. The last
// line looks like a key with a value but is a comment, which must not be carried over.
const std::wstring kEnglishBody = L"OK_BUTTON=OK\r\n"
                                  L"COUNT_TEXT=%d items in ^foldername\r\n"
                                  L"GREETING=Hello\r\n"
                                  L"MENU_FILE=&File\r\n"
                                  L"MENU_FILE_OPEN=&Open...\r\n"
                                  L"\r\n"
                                  L"// Note=an English comment\r\n";

// COUNT_TEXT uses %s where English has %d, which makes it unusable, and EXTRA exists only here,
// which is allowed.
const std::wstring kGermanBody = L"OK_BUTTON=OK\r\n"
                                 L"COUNT_TEXT=%s Elemente in ^foldername\r\n"
                                 L"MENU_FILE=&Datei\r\n"
                                 L"EXTRA=Nur hier\r\n";

class LanguageTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp skips the test body, so no test writes modules without a valid
    // folder.
    void SetUp() override { ASSERT_TRUE(m_host.Folder().IsValid()); }

    // Adds the trailing backslash, so a file name can be appended directly when expected paths are
    // built.
    CString Folder() const { return m_host.Folder().Path() + L"\\"; }

    // Writes UTF-16LE with a byte-order mark, or the low bytes of the units.
    void WriteModule(LPCWSTR pszName, const std::wstring& text, bool bUtf16 = true) const
    {
        std::string bytes;
        if (bUtf16)
        {
            bytes = "\xFF\xFE";
        }
        for (wchar_t ch : text)
        {
            // The low byte goes first: U+05D0 is written as D0 05. Without bUtf16 the high byte is
            // dropped, so such text must stay within one byte per character.
            bytes += static_cast<char>(ch & 0xFF);
            if (bUtf16)
            {
                bytes += static_cast<char>(ch >> 8);
            }
        }
        CFile file(m_host.Folder().File(pszName), CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        // Closed before returning, so the code under test can open the module straight away.
        file.Close();
    }

    void WriteEnglish(const std::wstring& body = kEnglishBody) const
    {
        WriteModule(L"English.lng", Header(L"English (Default)") + body);
    }

    TestLogHost m_host;
};

TEST_F(LanguageTest, HeaderChecksAreExact)
{
    struct HeaderCase
    {
        std::wstring text;
        bool bAccepted;
        // Null for an accepted header, where no message is looked up.
        LPCWSTR pszLogged;
    };
    // Build number and signature are compared as text: 0110 and "110 " fail although they equal
    // 110 as numbers, and a signature in other case fails too. A tag with nothing after its equals
    // sign is reported like an absent one.
    const HeaderCase cases[] = {
        {Header(L"Test"), true, nullptr},
        {Header(L"Test", L"0110"), false, L"has wrong version - 0110 instead of 110"},
        {Header(L"Test", L"110 "), false, L"has wrong version - 110  instead of 110"},
        {Header(L"Test", L"111"), false, L"has wrong version"},
        {Header(L"Test", L""), false, L"has no RequiredAppBuildNumber= tag"},
        {Header(L"Test", L"110", L"test project"), false, L"has wrong signature tag - test project instead of"},
        {L"FileDescription=Test\r\nRequiredAppBuildNumber=110\r\n", false, L"is missing signature tag"},
        {L"FileDescription=\r\nRequiredAppBuildNumber=110\r\nProjectSignature=Test Project\r\n", false,
         L"has no FileDescription= tag"},
        // A tag on the last line without CR has no value.
        {L"FileDescription=Test\r\nRequiredAppBuildNumber=110\r\nProjectSignature=Test Project", false,
         L"is missing signature tag"},
    };
    for (const HeaderCase& c : cases)
    {
        CString description;
        EXPECT_EQ(c.bAccepted, CLanguage::CheckModuleHeader(c.text.c_str(), L"probe.lng", &description))
            << CStringA(c.text.c_str()).GetString();
        if (c.pszLogged != nullptr)
        {
            EXPECT_TRUE(m_host.LogContains(c.pszLogged)) << CStringA(c.pszLogged).GetString();
        }
    }
    CString description;
    EXPECT_TRUE(CLanguage::CheckModuleHeader(Header(L"Dansk").c_str(), L"probe.lng", &description));
    EXPECT_EQ(CString(L"Dansk"), description);
}

// Seven files are written and two must be listed. Late.lng starts with a comment line of 605
// characters, which is 1210 bytes in UTF-16, so its tags begin past the 1024 bytes examined. The
// others fail through build number, signature, encoding or file extension.
TEST_F(LanguageTest, ManagerListsOnlyCompatibleModules)
{
    WriteEnglish();
    WriteModule(L"German.lng", Header(L"German (Deutsch)") + kGermanBody);
    WriteModule(L"Old.lng", Header(L"Old", L"109") + kGermanBody);
    WriteModule(L"Foreign.lng", Header(L"Foreign", L"110", L"Other Project") + kGermanBody);
    WriteModule(L"Ansi.lng", Header(L"Ansi") + kGermanBody, false);
    // Header lines beyond the first 1024 bytes are not seen by the listing.
    WriteModule(L"Late.lng", L"// " + std::wstring(600, L'x') + L"\r\n" + Header(L"Late") + kGermanBody);
    WriteModule(L"notes.txt", Header(L"Text file") + kGermanBody);

    CLanguagesMgr modules(m_host.Folder().Path()); // no trailing backslash
    ASSERT_EQ(2, modules.GetModuleCount());
    EXPECT_GE(modules.FindModule(L"English (Default)"), 0);
    int nGerman = modules.FindModule(L"German (Deutsch)");
    ASSERT_GE(nGerman, 0);
    EXPECT_EQ(CString(L"German (Deutsch)"), modules.GetModuleDescription(nGerman));
    EXPECT_EQ(Folder() + L"German.lng", modules.GetModulePathByDescription(L"German (Deutsch)"));
    // Descriptions match exactly, unlike string keys, which ignore case.
    EXPECT_EQ(-1, modules.FindModule(L"german (deutsch)"));
    EXPECT_EQ(-1, modules.FindModule(L""));
    // With two modules the valid indexes are 0 and 1, so 2 is the first one out of range and gives
    // an empty text instead of failing.
    EXPECT_EQ(CString(), modules.GetModuleDescription(2));
    // A skipped module cannot be reached by its description either.
    EXPECT_EQ(CString(), modules.GetModulePathByDescription(L"Old"));
    EXPECT_TRUE(m_host.LogContains(L"Search for language modules finished. 2 language modules found."));
    EXPECT_TRUE(m_host.LogContains(L"WARNING: Language module " + Folder() +
                                   L"Foreign.lng found, but it is "
                                   L"incompatible with current application version. Skipped."));
}

TEST_F(LanguageTest, ChosenModuleIsCompletedAndCheckedAgainstEnglish)
{
    WriteEnglish();
    WriteModule(L"German.lng", Header(L"German (Deutsch)") + kGermanBody);
    CLanguage language(Folder());
    ASSERT_TRUE(language.Load(L"German (Deutsch)"));

    EXPECT_FALSE(language.IsDefault());
    EXPECT_EQ(CString(L"German (Deutsch)"), language.GetDescription());
    EXPECT_EQ(CString(L"deu"), language.GetLanguageCode());
    // The module holds &Datei; the menu ampersand is removed on loading, and the next check shows
    // that the case of the key does not matter.
    EXPECT_STREQ(L"Datei", language.GetString(L"MENU_FILE"));
    EXPECT_STREQ(L"Datei", language.GetString(L"menu_file"));
    EXPECT_STREQ(L"Nur hier", language.GetString(L"EXTRA"));
    // The header tags can be looked up like ordinary strings, and this one keeps the module's own
    // value instead of the English one.
    EXPECT_STREQ(L"German (Deutsch)", language.GetString(L"FileDescription"));
    // Missing keys come from English; a text with other placeholders is replaced.
    EXPECT_STREQ(L"Hello", language.GetString(L"GREETING"));
    EXPECT_STREQ(L"Open...", language.GetString(L"MENU_FILE_OPEN"));
    // The markers are d^ in English and s^ in German. A caller passing a number to %s would read
    // it as a pointer, so the English text takes over.
    EXPECT_STREQ(L"%d items in ^foldername", language.GetString(L"COUNT_TEXT"));
    EXPECT_TRUE(m_host.LogContains(L"Warning: String GREETING=Hello is missing in language module"));
    EXPECT_TRUE(m_host.LogContains(L"Warning: String COUNT_TEXT=%s Elemente in ^foldername has incorrect format. "
                                   L"Will be used English version of this string. Language module - " +
                                   Folder() + L"German.lng. Default markings - d^, localized markings - s^"));
    // English comments are not copied.
    EXPECT_STREQ(L"", language.GetString(L"// Note"));
}

TEST_F(LanguageTest, HeaderRightAfterTheByteOrderMarkIsTheModulesOwn)
{
    // Cutting 16 characters removes the comment line, so FileDescription directly follows the
    // byte-order mark. If the mark stuck to the key, the module's own description would not be
    // found and the English one would fill the gap.
    WriteModule(L"English.lng", Header(L"English (Default)").substr(16) + kEnglishBody);
    WriteModule(L"Dansk.lng", Header(L"Dansk").substr(16) + kGermanBody);
    CLanguage language(Folder());
    ASSERT_TRUE(language.Load(L"Dansk"));
    EXPECT_FALSE(language.IsDefault());
    EXPECT_EQ(CString(L"Dansk"), language.GetDescription());
    EXPECT_EQ(CString(L"dan"), language.GetLanguageCode());
    EXPECT_STREQ(L"Dansk", language.GetString(L"FileDescription"));
}

TEST_F(LanguageTest, FailingModulesFallBackToEnglish)
{
    WriteEnglish();
    WriteModule(L"Old.lng", Header(L"Old", L"109") + kGermanBody);
    // Sixteen characters keep the comment line alone, so this file has no tag at all.
    WriteModule(L"Empty.lng", Header(L"Empty").substr(0, 16)); // no usable header
    // An incompatible module, an absent one, no choice at all and English itself must all end in
    // the same state.
    const LPCWSTR descriptions[] = {L"Old", L"Not installed", L"", L"English (Default)"};
    for (LPCWSTR pszDescription : descriptions)
    {
        // A fresh object for each description, so no result can be left over from the previous
        // load.
        CLanguage language(Folder());
        EXPECT_TRUE(language.Load(pszDescription)) << CStringA(pszDescription).GetString();
        EXPECT_TRUE(language.IsDefault());
        EXPECT_TRUE(language.IsLoaded());
        EXPECT_EQ(CString(L"English (Default)"), language.GetDescription());
        // The default module reports the two-letter en, while the other modules loaded in these
        // tests report three letters.
        EXPECT_EQ(CString(L"en"), language.GetLanguageCode());
        EXPECT_STREQ(L"File", language.GetString(L"MENU_FILE"));
    }
}

TEST_F(LanguageTest, WithoutEnglishNothingLoads)
{
    WriteModule(L"German.lng", Header(L"German (Deutsch)") + kGermanBody);
    CLanguage language(Folder());
    // German is present and valid here, yet loading fails, because English is needed to complete
    // and check it.
    EXPECT_FALSE(language.Load(L"German (Deutsch)"));
    EXPECT_FALSE(language.IsLoaded());
    EXPECT_STREQ(L"", language.GetString(L"MENU_FILE"));
}

TEST_F(LanguageTest, MissingKeyGivesEmptyTextAndIsLogged)
{
    WriteEnglish();
    CLanguage language(Folder());
    ASSERT_TRUE(language.Load(L"English (Default)"));
    LPCWSTR pszText = language.GetString(L"NO_SUCH_KEY");
    // The result is never null here, so a caller can use it as text without a check; a null key
    // gives the same empty text.
    ASSERT_NE(nullptr, pszText);
    EXPECT_STREQ(L"", pszText);
    EXPECT_STREQ(L"", language.GetString(nullptr));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot find resource NO_SUCH_KEY in English (Default) language module."));
}

TEST_F(LanguageTest, BisectionFindsEveryKeyAmongManyAndAmongPrefixes)
{
    std::wstring body;
    // Written from 1999 down to 0, so the keys are not in sorted order in the file, and bisection
    // works only if loading sorts them.
    for (int i = 1999; i >= 0; --i)
    {
        body += L"KEY_" + std::to_wstring(i) + L"=text " + std::to_wstring(i) + L"\r\n";
    }
    // These keys are prefixes of one another or differ in one character. The underscore sorts
    // after A but before a, so the sort and the search have to fold case the same way, or
    // bisection turns to the wrong side.
    body += L"MENU=m\r\nMENU_=m_\r\nMENU_A=ma\r\nMENUA=mA\r\nMENU-A=m-a\r\nM=single\r\n";
    WriteEnglish(body);
    CLanguage language(Folder());
    ASSERT_TRUE(language.Load(L"English (Default)"));
    for (int i = 0; i < 2000; ++i)
    {
        std::wstring key = L"KEY_" + std::to_wstring(i);
        ASSERT_EQ(L"text " + std::to_wstring(i), std::wstring(language.GetString(key.c_str()))) << i;
    }
    struct Lookup
    {
        LPCWSTR pszKey;
        LPCWSTR pszText;
    };
    // MEN begins several keys but is none itself, so a prefix match must not count as a hit.
    for (const Lookup& c :
         {Lookup{L"MENU", L"m"}, Lookup{L"MENU_", L"m_"}, Lookup{L"MENU_A", L"ma"}, Lookup{L"MENUA", L"mA"},
          Lookup{L"MENU-A", L"m-a"}, Lookup{L"M", L"single"}, Lookup{L"MEN", L""}})
    {
        EXPECT_STREQ(c.pszText, language.GetString(c.pszKey)) << CStringA(c.pszKey).GetString();
    }
}

TEST_F(LanguageTest, RightToLeftFlagFollowsTheModule)
{
    WriteEnglish();
    // The escapes are Hebrew letters, so the module must be written as UTF-16 to keep their high
    // bytes.
    WriteModule(L"Hebrew.lng", Header(L"Hebrew") + L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n");
    CLanguage language(Folder());
    ASSERT_TRUE(language.Load(L"Hebrew"));
    EXPECT_TRUE(language.IsRightToLeft());
    EXPECT_EQ(CString(L"heb"), language.GetLanguageCode());
    // Loads again into the same object, which shows that the flag is reset and does not stay set
    // from Hebrew.
    ASSERT_TRUE(language.Load(L"English (Default)"));
    EXPECT_FALSE(language.IsRightToLeft());
}

TEST_F(LanguageTest, SingletonIsPublishedForItsLifetime)
{
    WriteEnglish();
    EXPECT_FALSE(HasLanguage());
    {
        // Construction alone publishes the object through GetLanguage(), while IsLanguageLoaded()
        // waits for a successful Load(). The inner block ends its lifetime, after which the global
        // pointer must be null again.
        CLanguage language(Folder());
        EXPECT_EQ(&language, GetLanguage());
        EXPECT_FALSE(IsLanguageLoaded());
        ASSERT_TRUE(language.Load(L""));
        EXPECT_TRUE(IsLanguageLoaded());
    }
    EXPECT_EQ(nullptr, GetLanguage());
}

TEST(LanguageTextTest, EscapesAndAmpersands)
{
    struct Case
    {
        LPCWSTR pszIn;
        LPCWSTR pszOut;
    };
    // A single ampersand before a letter is dropped, but a double one and one followed by a space
    // stay. @@ becomes a double ampersand. With two backslashes before n, the first is kept and
    // the second forms the line break.
    const Case cases[] = {
        {L"a\\nb\\rc\\td", L"a\nb\rc\td"},
        {L"&File", L"File"},
        {L"R&&D", L"R&&D"},
        {L"Tom & Jerry", L"Tom & Jerry"},
        {L"x@@y", L"x&&y"},
        {L"Save &As...", L"Save As..."},
        {L"a\\\\nb", L"a\\\nb"},
        {L"no escapes", L"no escapes"},
    };
    for (const Case& c : cases)
    {
        // UnescapeLine changes its argument, so each case needs a copy.
        CString line(c.pszIn);
        CLanguage::UnescapeLine(line);
        EXPECT_EQ(CString(c.pszOut), line) << CStringA(c.pszIn).GetString();
    }
}

TEST(LanguageTextTest, FormatMarkers)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszMarkers;
    };
    const Case cases[] = {
        {L"%d items in ^foldername", L"d^"},
        {L"%s - %d", L"sd"},
        {L"100%%", L"%"},
        {L"%D %M %I", L""},
        {L"a\tb\nc", L"\t\n"},
        {L"plain text", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszMarkers), CLanguage::GetFormatMarkers(c.pszText)) << CStringA(c.pszText).GetString();
    }
}

TEST(LanguageTextTest, LanguageCodes)
{
    struct Case
    {
        LPCWSTR pszDescription;
        LPCWSTR pszCode;
    };
    // A language name is recognised inside a longer description and in any case, as Brazilian
    // Portuguese and german show. An unknown name falls back to en, whereas Chinese (Simplified)
    // gives an empty code.
    const Case cases[] = {
        {L"Slovenian (Slovenscina)", L"slv"},
        {L"Slovak", L"slo"},
        {L"Brazilian Portuguese", L"por"},
        {L"Portugal", L"por"},
        {L"german", L"deu"},
        {L"Chinese (Simplified)", L""},
        {L"English UK/Eire", L"gle"},
        {L"Klingon", L"en"},
        {L"English (Default)", L"en"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszCode), CLanguage::GetLanguageCode(c.pszDescription))
            << CStringA(c.pszDescription).GetString();
    }
}
} // namespace
