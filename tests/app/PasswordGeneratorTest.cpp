// The password generator: its alphabets, uniform draws from the system's
// generator, the strength rating and the dialog's fields and buttons.
#include "app/core/Prefs.h"
#include "app/dialogs/PasswordCharsets.h"
#include "app/dialogs/PasswordGenerator.h"
#include "app/dialogs/PasswordGeneratorDlg.h"
#include "app/dialogs/PasswordStrength.h"
#include "app/integration/ServerNotifications.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Language.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
// The order matters: the case tables fill these by position, and {true, true, true, false, false}
// means letters and digits with look-alikes kept.
struct Classes
{
    bool lower, upper, digits, symbols, noLookAlikes;
};

CString Alphabet(const Classes& c)
{
    return BuildPasswordAlphabet(c.lower, c.upper, c.digits, c.symbols, c.noLookAlikes);
}

// Gives at least one part, even for empty text. "ab\r\ncd" is cut at 2, the search goes on at 4,
// and the parts are "ab" and "cd". A trailing line break would add an empty part, so comparing the
// number of parts with the requested count also catches a stray break at the end.
std::vector<CString> SplitCrLf(const CString& strText)
{
    std::vector<CString> parts;
    int nFrom = 0;
    for (;;)
    {
        const int nAt = strText.Find(L"\r\n", nFrom);
        parts.push_back(strText.Mid(nFrom, nAt < 0 ? strText.GetLength() - nFrom : nAt - nFrom));
        if (nAt < 0)
        {
            return parts;
        }
        nFrom = nAt + 2;
    }
}

// The chi-square bound that a uniform sample exceeds with probability
// about 0.001 (Wilson-Hilferty).
double ChiSquareBound(int nDegrees)
{
    const double k = nDegrees;
    // The point of the normal distribution with about 0.001 above it. For 9 degrees t is about
    // 1.461, and 9 times its cube gives a bound of about 28.1.
    const double z = 3.09;
    const double t = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * t * t * t;
}

// A source that hands out the listed numbers, then fails.
CPasswordGenerator::RandomSource Scripted(std::vector<uint32_t> values)
{
    // The list and the position are held through shared pointers, so copies of the source continue
    // one common sequence instead of starting over.
    auto pValues = std::make_shared<std::vector<uint32_t>>(std::move(values));
    auto pNext = std::make_shared<size_t>(0);
    return [pValues, pNext](uint32_t& nValue) {
        // Running out is reported as a failed draw, which lets a test break the generator at a
        // chosen point.
        if (*pNext >= pValues->size())
        {
            return false;
        }
        nValue = (*pValues)[(*pNext)++];
        return true;
    };
}
} // namespace

TEST(PasswordGenerator, PasswordsHaveTheCountLengthAndOnlyAlphabetCharacters)
{
    struct Case
    {
        Classes classes;
        int nLength;
        int nCount;
    } cases[] = {
        {{true, false, false, false, false}, 1, 1},
        {{false, false, true, false, true}, 12, 3},
        {{true, true, true, false, false}, 10, 5},
        {{true, true, true, true, false}, 1000, 2},
        {{false, false, false, true, false}, 16, 1000},
        {{false, true, false, false, true}, 7, 4},
    };
    // The rows include both extremes, one password of one character, 1000 characters and 1000
    // passwords, as well as alphabets with the look-alikes filtered out.
    for (const Case& c : cases)
    {
        const CString strAlphabet = Alphabet(c.classes);
        SCOPED_TRACE(CStringA(strAlphabet).GetString());
        CPasswordGenerator generator(strAlphabet);
        CString strOut;
        ASSERT_TRUE(generator.MakePasswords(c.nCount, c.nLength, strOut));
        const std::vector<CString> passwords = SplitCrLf(strOut);
        ASSERT_EQ(static_cast<size_t>(c.nCount), passwords.size());
        for (const CString& strPassword : passwords)
        {
            ASSERT_EQ(c.nLength, strPassword.GetLength());
            for (int i = 0; i < strPassword.GetLength(); ++i)
            {
                // Cast to int so that a failure prints the character's code.
                ASSERT_GE(strAlphabet.Find(strPassword[i]), 0) << "character " << int(strPassword[i]);
            }
        }
    }
}

TEST(PasswordGenerator, RefusesWhatItCannotMakeAndLeavesTheOutput)
{
    CString strOut = L"before";
    // An empty alphabet leaves nothing to draw from. The next four calls step just outside the
    // limits, as count and length both run from 1 to 1000.
    EXPECT_FALSE(CPasswordGenerator(L"").MakePasswords(1, 10, strOut));
    EXPECT_FALSE(CPasswordGenerator(L"ab").MakePasswords(0, 10, strOut));
    EXPECT_FALSE(CPasswordGenerator(L"ab").MakePasswords(1001, 10, strOut));
    EXPECT_FALSE(CPasswordGenerator(L"ab").MakePasswords(1, 0, strOut));
    EXPECT_FALSE(CPasswordGenerator(L"ab").MakePasswords(1, 1001, strOut));
    // The source runs dry in the second password.
    EXPECT_FALSE(CPasswordGenerator(L"ab", Scripted({0, 1, 0})).MakePasswords(2, 2, strOut));
    // Two passwords of two characters need four draws and the script has three. Although the first
    // password was complete by then, nothing of it reaches the output.
    EXPECT_STREQ(L"before", strOut);
}

TEST(PasswordGenerator, DrawsAboveTheLastWholeMultipleAreRejected)
{
    // Three characters: 2^32 mod 3 = 1, so 0xFFFFFFFF would favour index 0.
    CPasswordGenerator generator(L"xyz", Scripted({0xFFFFFFFFu, 5, 0xFFFFFFFEu, 3}));
    CString strOut;
    // The values 0 to 0xFFFFFFFE are a whole multiple of 3 in number, so each index gets an equal
    // share of them. The one value left over is thrown away and the next is drawn, which is why
    // three characters use up four numbers.
    ASSERT_TRUE(generator.MakePassword(3, strOut));
    EXPECT_STREQ(L"zzx", strOut); // 5 % 3, 0xFFFFFFFE % 3 = 2, 3 % 3
}

TEST(PasswordGenerator, DoubledCharactersCountOnce)
{
    // The symbols contain '=' twice. Drawn from as they stand they would make it twice as likely
    // as the others, so the generator reduces 29 to 28, and the full alphabet from 91 to 90.
    const CString strSymbols = Alphabet({false, false, false, true, false});
    ASSERT_EQ(29, strSymbols.GetLength());
    CPasswordGenerator generator(strSymbols);
    EXPECT_EQ(28, generator.GetCharacters().GetLength());
    EXPECT_EQ(90, CPasswordGenerator(Alphabet({true, true, true, true, false})).GetCharacters().GetLength());
}

// 100,000 characters of each alphabet, counted per distinct character.
TEST(PasswordGenerator, CharactersAreUniformByChiSquare)
{
    const Classes alphabets[] = {
        {true, false, false, false, false}, {false, false, true, false, false}, {false, false, true, false, true},
        {false, false, false, true, false}, {true, true, true, true, false},    {true, true, true, true, true},
    };
    // Made as 100 passwords of 1000 characters, within both limits. With the 90 characters of the
    // full alphabet about 1111 of each are expected; with the three digits left by the filter,
    // about 33333.
    const int kSample = 100000;
    for (const Classes& c : alphabets)
    {
        CPasswordGenerator generator(Alphabet(c));
        const CString& strCharacters = generator.GetCharacters();
        SCOPED_TRACE(CStringA(strCharacters).GetString());
        CString strOut;
        ASSERT_TRUE(generator.MakePasswords(100, kSample / 100, strOut));
        std::map<wchar_t, int> counts;
        int nTotal = 0;
        for (int i = 0; i < strOut.GetLength(); ++i)
        {
            // The line breaks between passwords are not draws and would spoil the total.
            if (strOut[i] != L'\r' && strOut[i] != L'\n')
            {
                ++counts[strOut[i]];
                ++nTotal;
            }
        }
        ASSERT_EQ(kSample, nTotal);
        const int k = strCharacters.GetLength();
        const double dExpected = static_cast<double>(kSample) / k;
        double dChi = 0;
        // Goes through the alphabet rather than the counts, so a character that was not drawn at
        // all enters as zero and adds its full expected count to the sum.
        for (int i = 0; i < k; ++i)
        {
            const double d = counts[strCharacters[i]] - dExpected;
            dChi += d * d / dExpected;
        }
        // The total is fixed, which takes away one degree of freedom. An even generator can still
        // exceed the bound by chance: about 0.001 for each of the six alphabets, or roughly 0.6
        // percent of runs.
        EXPECT_LT(dChi, ChiSquareBound(k - 1)) << "degrees " << k - 1;
    }
}

// The score does not rise steadily with length: 62 characters give 669 at length 10 but 181 at
// both 11 and 16. Those last two are rated strong and fantastic, so the rating cannot be read from
// the score alone, and the table pins both.
TEST(PasswordStrength, ScoresAndRatings)
{
    struct Case
    {
        Classes classes;
        int nLength;
        int nScore;
        PasswordStrength rating;
    } cases[] = {
        {{true, true, true, false, false}, 10, 669, PasswordStrengthStrong},
        {{true, true, true, true, false}, 8, 68, PasswordStrengthNormal},
        {{true, true, true, true, false}, 9, 655, PasswordStrengthStrong},
        {{true, true, true, true, false}, 16, 256, PasswordStrengthFantastic},
        {{true, false, false, false, false}, 8, 0, PasswordStrengthWeak},
        {{true, true, true, false, false}, 16, 181, PasswordStrengthFantastic},
        {{true, true, true, false, false}, 11, 181, PasswordStrengthStrong},
        {{false, false, false, false, false}, 10, 0, PasswordStrengthWeak},
    };
    for (const Case& c : cases)
    {
        // The plain alphabet length, with the doubled '=' counted twice: 91 for the four classes
        // together, not the 90 the generator draws from.
        const int n = Alphabet(c.classes).GetLength();
        // Leaving out look-alikes has no say here; four chosen classes count as complete either
        // way.
        const bool bAll = c.classes.lower && c.classes.upper && c.classes.digits && c.classes.symbols;
        SCOPED_TRACE(testing::Message() << "n " << n << " length " << c.nLength);
        EXPECT_EQ(c.nScore, PasswordStrengthScore(n, c.nLength, bAll));
        EXPECT_EQ(c.rating, RatePasswordStrength(n, c.nLength, bAll));
    }
}

namespace
{
std::function<void()> g_action;

// Fired from the dialog's message loop until the window is visible and an action is set; then the
// timer is stopped and the action runs once.
void CALLBACK RunAction(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"PasswordGenerator Dlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog) || !g_action)
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    // Runs from a copy, so g_action may be replaced or cleared meanwhile without destroying the
    // function being executed.
    std::function<void()> action = g_action;
    action();
}

// Skins ask for a program build at least as new as theirs.
class GeneratorHost : public TestLogHost
{
public:
    GeneratorHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 100000; }
};

class PasswordGeneratorDlgTest : public ::testing::Test
{
protected:
    PasswordGeneratorDlgTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        // Forgets a preferences location cached by an earlier test before the preferences are
        // created. TearDown does so again once they are destroyed.
        ResetPrefsLocationCache();
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(
            FindResourceFolder(GetModuleFolder(), ResourceFolderSkins) + L"Vevo Rovar\\SkinInfo.ini", L"", false));
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        m_pPrefs = std::make_unique<CPrefs>(std::move(parts));
        // The dialog is not handed these preferences, yet it opens with them and writes back to
        // them, so tests set values here before constructing it and read them afterwards. Symbols
        // and the look-alike filter stay at their defaults.
        m_pPrefs->m_nPwdGenPrefsPdwsNumTogenerate = 1;
        m_pPrefs->m_nPwdGenPrefsPwdLen = 10;
        m_pPrefs->m_bPwdGenPrefsAllowLowercase = true;
        m_pPrefs->m_bPwdGenPrefsAllowuppercase = true;
        m_pPrefs->m_bPwdGenPrefsAllowNumeric = true;
    }

    void TearDown() override
    {
        m_pPrefs.reset();
        ResetPrefsLocationCache();
    }

    static CString Text(CFxEdit* pField)
    {
        CString s;
        pField->GetText(s);
        return s;
    }
    static bool Enabled(CWnd* pWnd) { return ::IsWindowEnabled(pWnd->GetSafeHwnd()) != FALSE; }
    static void Command(CPasswordGeneratorDlg& dialog, int nControlId)
    {
        // The low word of WPARAM carries the control id and the high word the notification code,
        // here zero as for a button click. The mask keeps the id out of the upper half.
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(nControlId & 0xFFFF), 0);
    }
    // Setting the check mark and sending the command together stand for a user's click; the
    // command is what lets the dialog react to the new state.
    static void Check(CPasswordGeneratorDlg& dialog, int nId, bool bOn)
    {
        dialog.GetClassCheck(nId)->SetCheck(bOn);
        Command(dialog, nId);
    }

    // Runs the dialog modally; the action runs once it is visible.
    static int RunModal(CPasswordGeneratorDlg& dialog, const std::function<void()>& action)
    {
        g_action = action;
        ::SetTimer(nullptr, 0, 20, &RunAction);
        const int nResult = dialog.Execute(nullptr);
        // The action refers to the test's local variables, so it must not remain callable after
        // this run. A tick that finds it empty does nothing.
        g_action = nullptr;
        return nResult;
    }

    // Members are constructed in this order and destroyed in reverse, so the host exists before
    // the language and the skin and outlasts them.
    GeneratorHost m_host;
    CLanguage m_language;
    CSkin m_skin;
    std::unique_ptr<CPrefs> m_pPrefs;
};
} // namespace

// Passwords are there as soon as the dialog is built, without a click on Generate. With three
// classes and 12 characters the rating is strong.
TEST_F(PasswordGeneratorDlgTest, OpensWithTheStoredSettingsAndFreshPasswords)
{
    m_pPrefs->m_nPwdGenPrefsPdwsNumTogenerate = 3;
    m_pPrefs->m_nPwdGenPrefsPwdLen = 12;
    CPasswordGeneratorDlg dialog(nullptr, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    EXPECT_STREQ(L"3", Text(dialog.GetCountField()));
    EXPECT_STREQ(L"12", Text(dialog.GetLengthField()));
    EXPECT_TRUE(dialog.GetClassCheck(CPasswordGeneratorDlg::kDigitsId)->m_bChecked);
    EXPECT_FALSE(dialog.GetClassCheck(CPasswordGeneratorDlg::kSymbolsId)->m_bChecked);
    const CString strOutput = Text(dialog.GetOutputField());
    const std::vector<CString> passwords = SplitCrLf(strOutput);
    ASSERT_EQ(3u, passwords.size());
    for (const CString& p : passwords)
    {
        EXPECT_EQ(12, p.GetLength());
    }
    // Line breaks stand between passwords but not after the last one.
    EXPECT_NE(L'\n', strOutput[strOutput.GetLength() - 1]);
    EXPECT_EQ(PasswordStrengthStrong, dialog.GetStrength());
    EXPECT_TRUE(Enabled(dialog.GetCopyButton()));
    EXPECT_FALSE(Enabled(dialog.GetInsertButton())); // no target editor
}

// Count and length follow the same rule: text that is not a number, zero and negative values
// become 1, and 5000 becomes 1000. The corrected value goes into the field and the preferences and
// is also what the output is made with.
TEST_F(PasswordGeneratorDlgTest, CountAndLengthAreClampedAndWrittenBack)
{
    struct Case
    {
        LPCWSTR pszTyped;
        LPCWSTR pszShown;
    } cases[] = {{L"0", L"1"}, {L"abc", L"1"}, {L"-4", L"1"}, {L"5000", L"1000"}, {L"7", L"7"}};
    CPasswordGeneratorDlg dialog(nullptr, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszTyped).GetString());
        dialog.GetCountField()->SetText(c.pszTyped, false);
        dialog.GetLengthField()->SetText(c.pszTyped, false);
        Command(dialog, CPasswordGeneratorDlg::kGenerateId);
        EXPECT_STREQ(c.pszShown, Text(dialog.GetCountField()));
        EXPECT_STREQ(c.pszShown, Text(dialog.GetLengthField()));
        const int n = _wtoi(c.pszShown);
        EXPECT_EQ(static_cast<UINT>(n), m_pPrefs->m_nPwdGenPrefsPdwsNumTogenerate);
        EXPECT_EQ(static_cast<UINT>(n), m_pPrefs->m_nPwdGenPrefsPwdLen);
        const std::vector<CString> passwords = SplitCrLf(Text(dialog.GetOutputField()));
        ASSERT_EQ(static_cast<size_t>(n), passwords.size());
        EXPECT_EQ(n, passwords.front().GetLength());
    }
}

TEST_F(PasswordGeneratorDlgTest, WithoutAClassNothingIsMadeOrStored)
{
    CPasswordGeneratorDlg dialog(nullptr, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    const CString strBefore = Text(dialog.GetOutputField());
    // These three are the classes SetUp switches on, so clearing them leaves an empty alphabet.
    for (int nId : {CPasswordGeneratorDlg::kLowerCaseId, CPasswordGeneratorDlg::kUpperCaseId,
                    CPasswordGeneratorDlg::kDigitsId})
    {
        Check(dialog, nId, false);
    }
    EXPECT_FALSE(Enabled(dialog.GetGenerateButton()));
    EXPECT_EQ(PasswordStrengthWeak, dialog.GetStrength());
    dialog.GetLengthField()->SetText(L"20", false);
    // Called directly, since the button is disabled: the method has to refuse by itself. The
    // earlier output stays, and neither the cleared boxes nor the length of 20 reach the
    // preferences.
    dialog.Generate();
    EXPECT_STREQ(strBefore, Text(dialog.GetOutputField()));
    EXPECT_TRUE(m_pPrefs->m_bPwdGenPrefsAllowLowercase);
    EXPECT_EQ(10u, m_pPrefs->m_nPwdGenPrefsPwdLen);
    // Symbols alone: every character is one of them, the setting is stored.
    Check(dialog, CPasswordGeneratorDlg::kSymbolsId, true);
    EXPECT_TRUE(Enabled(dialog.GetGenerateButton()));
    Command(dialog, CPasswordGeneratorDlg::kGenerateId);
    const CString strOut = Text(dialog.GetOutputField());
    // The count is still 1 and the field still holds the 20 typed earlier, so the output is a
    // single password of that length.
    ASSERT_EQ(20, strOut.GetLength());
    for (int i = 0; i < strOut.GetLength(); ++i)
    {
        EXPECT_NE(nullptr, wcschr(kPasswordSymbols, strOut[i]));
    }
    // A successful generation stores the settings, including the boxes cleared before the refused
    // attempt.
    EXPECT_FALSE(m_pPrefs->m_bPwdGenPrefsAllowLowercase);
    EXPECT_TRUE(m_pPrefs->m_bPwdGenPrefsAllowPucnt);
    EXPECT_EQ(20u, m_pPrefs->m_nPwdGenPrefsPwdLen);
}

TEST_F(PasswordGeneratorDlgTest, RatingFollowsTheChecksAndTheLength)
{
    CPasswordGeneratorDlg dialog(nullptr, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    // Completes the four classes, so the ratings match the 91-character rows of the strength table
    // at lengths 8, 9 and 16.
    Check(dialog, CPasswordGeneratorDlg::kSymbolsId, true);
    struct Case
    {
        LPCWSTR pszLength;
        PasswordStrength rating;
    } cases[] = {{L"8", PasswordStrengthNormal}, {L"9", PasswordStrengthStrong}, {L"16", PasswordStrengthFantastic}};
    for (const Case& c : cases)
    {
        dialog.GetLengthField()->SetText(c.pszLength, false);
        // Called explicitly after the text is set, so the check does not depend on a change
        // notification from the field.
        dialog.UpdateStrength();
        EXPECT_EQ(c.rating, dialog.GetStrength()) << CStringA(c.pszLength).GetString();
    }
}

// A hidden or a disabled editor rules out inserting. When both conditions hold, the generated
// password replaces the selected text and what stands before it remains.
TEST_F(PasswordGeneratorDlgTest, InsertNeedsAVisibleEnabledEditorAndReplacesItsSelection)
{
    CWnd host;
    ASSERT_TRUE(CreateTopWindow(host, true));
    CFxEdit editor(&m_language);
    ASSERT_TRUE(editor.Create(&host, FxEditModePlain, true, true, false));
    editor.MoveWindow(0, 0, 180, 120);
    editor.SetText(L"pin: XXXX", true);

    struct Case
    {
        bool bVisible;
        bool bEnabled;
        bool bInserted;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "visible " << c.bVisible << " enabled " << c.bEnabled);
        // Restored for each row, as an insertion changes it. Positions 5 to 9 cover the four X
        // characters after "pin: ".
        editor.SetText(L"pin: XXXX", true);
        editor.SetSelection(5, 9);
        editor.ShowWindow(c.bVisible ? SW_SHOW : SW_HIDE);
        editor.EnableWindow(c.bEnabled ? TRUE : FALSE);
        // Created after the editor has been shown or hidden and enabled or disabled, so the dialog
        // meets it in the state of the row.
        CPasswordGeneratorDlg dialog(&editor, &m_language);
        CString strPassword;
        bool bInsertEnabled = false;
        const int nResult = RunModal(dialog, [&] {
            bInsertEnabled = Enabled(dialog.GetInsertButton());
            // Read before the command, because inserting may close the dialog and take the output
            // field with it.
            strPassword = Text(dialog.GetOutputField());
            // Sent even when the button is disabled, so the handler must check the editor too. A
            // refusal leaves the dialog open, and the cancel below then lets Execute return.
            Command(dialog, CPasswordGeneratorDlg::kInsertId);
            if (::IsWindowVisible(dialog.GetSafeHwnd()))
            {
                Command(dialog, IDCANCEL);
            }
        });
        // The result is the same whether or not something was inserted, so the editor's text has
        // to tell the rows apart.
        EXPECT_EQ(IDCANCEL, nResult);
        EXPECT_EQ(c.bInserted, bInsertEnabled);
        EXPECT_STREQ(c.bInserted ? L"pin: " + strPassword : CString(L"pin: XXXX"), Text(&editor));
    }
    host.DestroyWindow();
}

TEST_F(PasswordGeneratorDlgTest, CopyPutsTheWholeOutputOnTheClipboard)
{
    // Two passwords, so that the copied text includes a line break.
    m_pPrefs->m_nPwdGenPrefsPdwsNumTogenerate = 2;
    CPasswordGeneratorDlg dialog(nullptr, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    Command(dialog, CPasswordGeneratorDlg::kCopyId);
    CString strClip;
    // Opening fails while another window holds the clipboard, so this also shows that the dialog
    // has closed it after copying.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        // Copied into the string while the memory is locked. The handle belongs to the clipboard
        // and is not freed here.
        strClip = static_cast<LPCWSTR>(::GlobalLock(hData));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    EXPECT_STREQ(Text(dialog.GetOutputField()), strClip);
    // Copying leaves the dialog open, so the user can go on generating.
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
}
