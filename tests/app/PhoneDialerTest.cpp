/*
 * Checks the path from a typed phone number to an opened callto link or a telephony request. The
 * text helpers are tested alone first: cleaning the number, filtering it for the link and reading
 * the outside-line prefix. DialPhoneNumber is then run whole, with a Confirmation standing in for
 * the user and a CShellRecorder collecting what would be opened. The prefix comes from registry
 * keys that CSeededLocations holds only for its own lifetime, so it must be created before the
 * dialling call and outlive it. The last test drives the real confirmation dialog from a timer.
 */
#include "app/integration/PhoneDialer.h"
#include "app/dialogs/PhoneDialConfirmationDlg.h"

#include "tests/controls/ControlTestSupport.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const wchar_t kLocations[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations";

// Seeds the telephony locations of the prefix's registry and removes them
// again.
class CSeededLocations
{
public:
    // Writes CurrentID and then the matching subkey: an id of 2 puts OutsideAccess under
    // Locations\Location2. The same handle variable serves both keys, so the first is closed
    // before the second is created.
    CSeededLocations(DWORD nCurrentId, LPCWSTR pszOutsideAccess)
    {
        HKEY hKey = nullptr;
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLocations, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr);
        ::RegSetValueExW(hKey, L"CurrentID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nCurrentId),
                         sizeof(nCurrentId));
        ::RegCloseKey(hKey);
        CString strLocation;
        strLocation.Format(L"%s\\Location%u", kLocations, static_cast<unsigned>(nCurrentId));
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, strLocation, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr);
        ::RegSetValueExW(hKey, L"OutsideAccess", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszOutsideAccess),
                         static_cast<DWORD>((wcslen(pszOutsideAccess) + 1) * sizeof(wchar_t)));
        ::RegCloseKey(hKey);
    }
    // Removes the whole Locations tree, CurrentID included, so a later object in the same test
    // starts without the earlier location.
    ~CSeededLocations() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kLocations); }
};

// Confirms with the given provider, optionally replacing the number, and
// remembers what it was offered.
struct Confirmation
{
    bool bDial = true;
    int nProvider = PhoneDialCallToLink;
    CString strReplacement;
    CString strOffered;

    // The lambda holds a pointer to this object, which must outlive the returned callback. Fields
    // are read when the callback runs, so a test may change them and take another callback for the
    // next call.
    PhoneDialConfirmation Callback()
    {
        return [this](CString& strNumber, int& nChosen)
        {
            // Recorded before any replacement, so strOffered shows the prepared number and not the
            // edited one.
            strOffered = strNumber;
            if (!strReplacement.IsEmpty())
            {
                strNumber = strReplacement;
            }
            nChosen = nProvider;
            return bDial;
        };
    }
};
} // namespace

TEST(PhoneDialer, NumbersAreCleanedBeforeConfirmation)
{
    struct Case
    {
        const wchar_t* pszNumber;
        const wchar_t* pszPrefix;
        const wchar_t* pszOffered;
    };
    // Parentheses become dashes, and a doubled one gives a single dash: "((1))" comes out as
    // "-1-". The prefix 9 turns 555 into 9555, but 9555 already begins with it and stays as it is.
    const Case cases[] = {
        {L"(555) 123-4567 ext 89", L"", L"-555- 123-4567   89"},
        {L"555", L"9", L"9555"},
        {L"9555", L"9", L"9555"},
        {L"CALL:+49.30,1234", L"", L"+49 30 1234"},
        {L"((1))", L"", L"-1-"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszOffered), PreparePhoneNumber(c.pszNumber, c.pszPrefix)) << c.pszNumber;
    }
}

TEST(PhoneDialer, OnlyDiallingCharactersLeaveTheProgram)
{
    struct Case
    {
        const wchar_t* pszNumber;
        const wchar_t* pszLink;
    };
    // A plus sign is put before a number that has none, and "+1 555#12*3" does not get a second.
    // When no dialling character is left, as with "abc", the link is empty.
    const Case cases[] = {
        {L"0049 30 1234", L"callto://+0049 30 1234"}, {L"+1 555#12*3", L"callto://+1 555#12*3"},
        {L"555 PW 1", L"callto://+555 PW 1"},         {L"callto://+1&calc.exe", L"callto://+1"},
        {L"1 \"/c calc\"", L"callto://+1 "},          {L"abc", L""},
    };
    for (const Case& c : cases)
    {
        // Both sides are trimmed because dropped characters can leave trailing spaces, which do
        // not matter here.
        EXPECT_EQ(CString(c.pszLink).TrimRight(), MakeCallToLink(c.pszNumber).TrimRight()) << c.pszNumber;
    }
    EXPECT_EQ(CString(L"+1 23-4#*PW"), KeepDialCharacters(L"+1 (2)3-4#*PWx;&|"));
}

TEST(PhoneDialer, OutsideLinePrefixComesFromTheCurrentLocation)
{
    EXPECT_TRUE(GetTapiOutsideLinePrefix().IsEmpty());
    {
        CSeededLocations locations(2, L"0");
        EXPECT_EQ(CString(L"0"), GetTapiOutsideLinePrefix());
    }
    {
        // A current id of 0 yields no prefix, even though Location0 exists here with a value of 7.
        CSeededLocations locations(0, L"7");
        EXPECT_TRUE(GetTapiOutsideLinePrefix().IsEmpty());
    }
}

TEST(PhoneDialer, TheLinkProviderOpensOneCallToLinkWithThePrefix)
{
    CSeededLocations locations(1, L"9");
    CShellRecorder shell;
    Confirmation confirm;
    EXPECT_TRUE(DialPhoneNumber(L"555 0100", L"", confirm.Callback()));
    EXPECT_EQ(CString(L"9555 0100"), confirm.strOffered);
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open callto://+9555 0100", shell.m_opened[0]);

    // An edited number with other characters: they are dropped.
    confirm.strReplacement = L"callto:123 & del *";
    // The prefix is added before confirmation, so the edited number goes out as 123 and not 9123.
    // It also gets no plus sign, since the text brought its own "callto:".
    EXPECT_TRUE(DialPhoneNumber(L"555", L"", confirm.Callback()));
    ASSERT_EQ(2u, shell.m_opened.size());
    EXPECT_EQ(L"open callto://123   *", shell.m_opened[1]);

    // Cancelled: nothing opens and nothing failed.
    confirm.bDial = false;
    // Cancelling returns true as well, so only the unchanged count of 2 shows that nothing was
    // opened.
    EXPECT_TRUE(DialPhoneNumber(L"555", L"", confirm.Callback()));
    EXPECT_EQ(2u, shell.m_opened.size());
}

TEST(PhoneDialer, TheTelephonyProviderReportsAMissingService)
{
    TestLogHost host;
    CShellRecorder shell;
    Confirmation confirm;
    confirm.nProvider = PhoneDialTapi;
    // Wine's tapi32 has no tapiRequestMakeCallW: the error 1 path.
    const bool bDialled = DialPhoneNumber(L"555-0100", L"Someone", confirm.Callback());
    // The outcome depends on the machine: where a telephony service takes the call there is no
    // error to look for.
    if (bDialled)
    {
        GTEST_SKIP() << "this system's telephony service accepted the call";
    }
    EXPECT_TRUE(host.LogContains(L"Error: Telephony (TAPI) error code 1"));
    EXPECT_TRUE(shell.m_opened.empty());
}

namespace
{
// Presses the dialog's Dial button once it shows, after picking the
// telephony provider.
void CALLBACK PressDial(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hDialog = ::FindWindowW(L"QmPhoneDialConfirmationDlg", nullptr);
    if (hDialog == nullptr || !::IsWindowVisible(hDialog))
    {
        // The timer is left running, so the search repeats at the next tick until the dialog is
        // visible.
        return;
    }
    ::KillTimer(nullptr, nTimer);
    ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
}
} // namespace

TEST(PhoneDialer, TheConfirmationDialogReturnsTheNumberAndRemembersTheProvider)
{
    CBareEnginePrefs prefs;
    prefs.SetDefaultPhoneDialer(1);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, TestWindowClass(), L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 400, 100, nullptr));
    CPhoneDialConfirmationDlg dialog(nullptr);
    ::SetTimer(nullptr, 0, 30, &PressDial);
    // The timer is set before this call because it fires from the message loop that runs while the
    // dialog is open. PressDial changes no selection, so the provider returned is the one preset
    // through the preference value 1.
    EXPECT_EQ(CPhoneDialConfirmationDlg::kDial, dialog.Execute(&owner, L"555 0100"));
    EXPECT_EQ(CString(L"555 0100"), dialog.GetNumber());
    EXPECT_EQ(PhoneDialTapi, dialog.GetProvider());
    EXPECT_EQ(1, prefs.GetDefaultPhoneDialer());
    owner.DestroyWindow();
}
