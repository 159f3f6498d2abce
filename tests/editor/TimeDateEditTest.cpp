/*
 * Exercises a masked date and time edit field: how a locale turns into a mask, how keys,
 * characters, clicks and focus move between the parts of the mask, and how values are corrected on
 * leaving. The fixture opens a host window whose message map collects the field's notifications,
 * so a test can compare the shown text with the change in days that was reported. Fields are built
 * under a temporary locale override, given a value and a selected part, then driven by messages or
 * direct calls. The check of the real system locale runs in a child process, which hands back its
 * exit code through a temporary file. Preferences changed here are static, so SetUp and TearDown
 * have to stay paired.
 */
#include "Shared/controls/PrivateMessages.h"
#include "Shared/editor/fields/TimeDateEdit.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/framework/MessageMap.h"
#include "tests/controls/SkinnedControlTest.h"
#include "tests/framework/ChildTest.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Keeps the changes in days the fields report and the Enter notes.
class CFieldHostWnd : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    bool Open()
    {
        return CreateEx(WS_EX_TOOLWINDOW, TestWindowClass(), L"field host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                        40, 40, 400, 120, nullptr) != FALSE;
    }
    // TearDown destroys the host window as well, so this call has to tolerate a window that is
    // already gone.
    ~CFieldHostWnd() override { DestroyWindow(); }

    // Signed days in order of arrival. Tests that count reports for one key clear it first,
    // because it otherwise grows over the whole test.
    std::vector<double> m_changes;
    int m_nEnter = 0;

protected:
    // lParam carries the address of a double. The value is copied during the call, so nothing here
    // depends on how long the sender keeps it.
    LRESULT OnChanged(WPARAM, LPARAM lParam)
    {
        m_changes.push_back(*reinterpret_cast<const double*>(lParam));
        return 0;
    }
    LRESULT OnEnter(WPARAM, LPARAM)
    {
        ++m_nEnter;
        return 0;
    }
};

// Without these entries the notifications would fall through to default handling, and the tests
// would see neither changes nor Enter.
BEGIN_MESSAGE_MAP(CFieldHostWnd, CWnd)
    ON_MESSAGE(UWM_DATETIME_CHANGED, OnChanged)
    ON_MESSAGE(UWM_EDIT_ENTER, OnEnter)
END_MESSAGE_MAP()

const TimeDateLocale kGerman = {L"1", L".", L":", false};
// The first string selects the order: the mask test gets month first for "0", day first for "1"
// and year first for "2". Then come the date separator, the time separator and the flag for a
// 12-hour clock with an am/pm part.
const TimeDateLocale kAmerican = {L"0", L"/", L":", true};

// Owns the host, a second edit to move the focus to, and the fields a test makes. The fields are
// children of the host, which decides the order in TearDown.
class TimeDateEditTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        CFxEdit::SetFlashPreference([] { return false; });
        // Without a pause the typing tests run at full speed; the one test about the pause sets
        // its own value after this.
        CTimeDateEdit::SetFieldPauseMs(0);
        ASSERT_TRUE(m_host.Open());
        m_pOther = std::make_unique<CFxEdit>(nullptr);
        ASSERT_TRUE(m_pOther->Create(&m_host, FxEditModeSingleLine, true, true, false));
        m_pOther->MoveWindow(10, 70, 100, 24);
    }
    // Puts the static settings back for later tests and destroys the child windows before their
    // host. Googletest also runs it when an ASSERT in SetUp has failed, so it may meet a host that
    // never opened or an m_pOther that is still null.
    void TearDown() override
    {
        CTimeDateEdit::SetLocaleOverride(nullptr);
        CTimeDateEdit::SetFieldPauseMs(300);
        m_fields.clear();
        m_pOther.reset();
        m_host.DestroyWindow();
        CFxEdit::SetFlashPreference(nullptr);
        PumpPending();
        SkinnedControlTest::TearDown();
    }

    // Returns a field owned by m_fields, or null when its window cannot be created. The pointer
    // stays good when further fields are added, since the vector moves the unique_ptrs and not the
    // fields.
    CTimeDateEdit* MakeField(bool bDate, const TimeDateLocale& locale)
    {
        CTimeDateEdit::SetLocaleOverride(&locale);
        auto pField = std::make_unique<CTimeDateEdit>(bDate, nullptr);
        // The override is gone before Create runs, so the constructor has to be the place where
        // the field picks up its locale.
        CTimeDateEdit::SetLocaleOverride(nullptr);
        if (!pField->Create(&m_host, FxEditModeSingleLine, true, true, false))
        {
            return nullptr;
        }
        pField->MoveWindow(10, 10, 160, 24);
        m_fields.push_back(std::move(pField));
        return m_fields.back().get();
    }
    // SendMessage calls the window procedure directly: the key skips the message queue and any
    // pre-translation, and its effect is complete on return.
    static void Key(CTimeDateEdit* pField, UINT nKey) { pField->SendMessage(WM_KEYDOWN, nKey, 0); }
    // Sends bare WM_CHAR messages with no key-down before them, so these tests cover character
    // handling separately from key handling.
    static void Chars(CTimeDateEdit* pField, const wchar_t* pszText)
    {
        for (; *pszText != 0; ++pszText)
        {
            pField->SendMessage(WM_CHAR, *pszText, 0);
        }
    }
    static CString Text(CTimeDateEdit* pField)
    {
        CString strText;
        pField->GetText(strText);
        return strText;
    }
    // Anchor first, then caret, as offsets into the single line. In dd.MM.yyyy the pair {3, 5} is
    // a selected month with the caret behind it, and equal numbers mean a plain caret.
    static std::pair<int, int> Selection(CTimeDateEdit* pField)
    {
        return {pField->GetAnchor().position, pField->GetCaret().position};
    }
    // SetFocus sends the focus-loss message before it returns, so the field's text can be checked
    // straight afterwards.
    void LeaveField() { m_pOther->SetFocus(); }

    CFieldHostWnd m_host;
    std::unique_ptr<CFxEdit> m_pOther;
    std::vector<std::unique_ptr<CTimeDateEdit>> m_fields;
};

COleDateTime Date(int nYear, int nMonth, int nDay)
{
    COleDateTime value;
    value.SetDate(nYear, nMonth, nDay);
    return value;
}

// Sets a time without a calendar day, so the DATE value is just the fraction of a day: 21:30 gives
// 21.5 / 24.
COleDateTime Time(int nHour, int nMinute)
{
    COleDateTime value;
    value.SetTime(nHour, nMinute, 0);
    return value;
}
} // namespace

TEST(TimeDateMask, LocalesGiveTheirMasks)
{
    struct Case
    {
        TimeDateLocale locale;
        const wchar_t* pszDate;
        const wchar_t* pszTime;
    };
    // An order of "7" gives the same year-first mask as "2", and a separator is copied whole,
    // spaces included: " / " yields "yyyy / MM / dd".
    const Case cases[] = {
        {kGerman, L"dd.MM.yyyy", L"hh:mm"},
        {kAmerican, L"MM/dd/yyyy", L"hh:mm ii"},
        {{L"2", L"-", L".", false}, L"yyyy-MM-dd", L"hh.mm"},
        {{L"", L".", L":", true}, L"MM/dd/yyyy", L"hh:mm ii"},
        {{L"7", L" / ", L"", false}, L"yyyy / MM / dd", L"hh:mm"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.pszDate, static_cast<LPCWSTR>(CTimeDateEdit::BuildMask(true, c.locale)));
        EXPECT_STREQ(c.pszTime, static_cast<LPCWSTR>(CTimeDateEdit::BuildMask(false, c.locale)));
    }
}

// Run in a child with LC_ALL set: the masks come from the system's locale.
TEST(TimeDateMask, DISABLED_SystemLocaleChild)
{
    // The DISABLED_ prefix keeps this test out of ordinary runs; RunChildInLocale asks for it by
    // name and also enables disabled tests. A locale that does not begin with "de" is expected to
    // give the American masks.
    const CString strLocale = GetChildTestVariable(L"LC_ALL");
    const bool bGerman = strLocale.Left(2) == L"de";
    const TimeDateLocale locale = CTimeDateEdit::ReadUserLocale();
    EXPECT_STREQ(bGerman ? L"dd.MM.yyyy" : L"MM/dd/yyyy", static_cast<LPCWSTR>(CTimeDateEdit::BuildMask(true, locale)));
    EXPECT_STREQ(bGerman ? L"hh:mm" : L"hh:mm ii", static_cast<LPCWSTR>(CTimeDateEdit::BuildMask(false, locale)));
}

namespace
{
// The host system's path of a Windows path; empty when Wine cannot say.
CStringA UnixPath(const CString& strPath)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Looked up at run time because this kernel32 export belongs to Wine. Where it does not exist
    // the pointer is null and the caller gets an empty string.
    const auto pfnUnixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* pszName = pfnUnixName != nullptr ? pfnUnixName(strPath) : nullptr;
    if (pszName == nullptr)
    {
        return CStringA();
    }
    // Copied before the release below, because the returned buffer lives on the process heap and
    // belongs to the caller.
    CStringA strName(pszName);
    ::HeapFree(::GetProcessHeap(), 0, pszName);
    return strName;
}

// Wine reads the locale from LC_ALL when a process starts from the host
// system, not from the variable a Windows parent passes: the child test is
// started through the host's shell. Its exit code; -1 when it did not run.
int RunChildInLocale(LPCSTR pszLocale)
{
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The file delivers the exit code and also signals that the child has ended. A leftover from
    // an earlier run is deleted first, or its code would be taken for the new one.
    const CString strDone = CString(temp) + L"qm_locale_child.txt";
    ::DeleteFileW(strDone);
    const CStringA strProgram = UnixPath(program);
    const CStringA strDoneUnix = UnixPath(strDone);
    if (strProgram.IsEmpty() || strDoneUnix.IsEmpty())
    {
        return -1;
    }
    CStringA strCommand;
    // Picks wine64 at its fixed path when that is executable, otherwise wine from the search path,
    // and runs the one disabled test with its output discarded. The final echo writes the exit
    // code and a newline to the done file; googletest exits with 0 when the test passed. The three
    // placeholders take the locale, the program and the done file, in that order.
    strCommand.Format("LC_ALL=%s; export LC_ALL; L=/usr/lib/wine/wine64; [ -x $L ] || L=wine; "
                      "$L '%s' --gtest_filter=TimeDateMask.DISABLED_SystemLocaleChild "
                      "--gtest_also_run_disabled_tests >/dev/null 2>&1; echo $? > '%s'",
                      pszLocale, strProgram.GetString(), strDoneUnix.GetString());
    // The double quotes make the whole script a single argument of sh -c, which is why the script
    // itself quotes its paths with single quotes.
    CString strLine = L"sh -c \"" + CString(strCommand) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant. Under Wine drive Z: normally maps the host's root directory.
    if (!::CreateProcessW(L"Z:\\bin\\sh", strLine.GetBuffer(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
    {
        return -1;
    }
    // Wine returns stale values as the handles of a host program: closing
    // them may close a handle of this process.
    for (int i = 0; i < 1200; ++i)
    {
        // Up to 1200 tries with 50 ms between them wait about a minute. The array is zeroed and at
        // most seven bytes are read, so the text stays terminated for atoi.
        char code[8] = {};
        // Write sharing lets the file be opened while the shell still has it open for writing.
        const HANDLE hFile = ::CreateFileW(strDone, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD nRead = 0;
            ::ReadFile(hFile, code, sizeof(code) - 1, &nRead, nullptr);
            ::CloseHandle(hFile);
            // The redirection creates the file before echo fills it, so an empty read means "not
            // yet". The trailing newline shows that the code is complete: "0\n" gives nRead 2,
            // code[1] is the newline, and the result is 0.
            if (nRead > 0 && code[nRead - 1] == '\n')
            {
                ::DeleteFileW(strDone);
                return std::atoi(code);
            }
        }
        ::Sleep(50);
    }
    // No complete code arrived within the wait. Like a failed start this gives -1, which the
    // caller cannot confuse with the 0 of a passed test.
    return -1;
}
} // namespace

TEST(TimeDateMask, TheSystemLocaleDecidesOrderSeparatorsAndClock)
{
    for (LPCSTR pszLocale : {"de_DE.UTF-8", "en_US.UTF-8"})
    {
        SCOPED_TRACE(pszLocale);
        // The child's own messages are discarded, so the exit code is all this test sees; the
        // trace adds which locale failed.
        EXPECT_EQ(0, RunChildInLocale(pszLocale));
    }
}

TEST_F(TimeDateEditTest, ValuesShowInTheMaskAndInvalidOnesAsMinusOne)
{
    CTimeDateEdit* pDate = MakeField(true, kGerman);
    CTimeDateEdit* pTime = MakeField(false, kAmerican);
    ASSERT_NE(nullptr, pTime);
    pDate->SetValue(Date(2026, 3, 5));
    EXPECT_STREQ(L"05.03.2026", static_cast<LPCWSTR>(Text(pDate)));
    EXPECT_EQ(static_cast<DATE>(Date(2026, 3, 5)), static_cast<DATE>(pDate->GetValue()));
    pTime->SetValue(Time(21, 30));
    // 21 - 12 = 9, shown with two digits. Midnight is the special case below: hour 0 appears as 12
    // am.
    EXPECT_STREQ(L"09:30 pm", static_cast<LPCWSTR>(Text(pTime)));
    EXPECT_DOUBLE_EQ(21.5 / 24, static_cast<DATE>(pTime->GetValue()));
    pTime->SetValue(Time(0, 5));
    EXPECT_STREQ(L"12:05 am", static_cast<LPCWSTR>(Text(pTime)));
    EXPECT_TRUE(m_host.m_changes.empty()); // values set by the program are not reported

    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    pDate->SetValue(invalid);
    pTime->SetValue(invalid);
    // Every part holds -1, filled with zeros in front of the sign up to its width: two places give
    // "-1", the four of the year give "00-1". Reading this text back has to yield an invalid
    // status again.
    EXPECT_STREQ(L"-1.-1.00-1", static_cast<LPCWSTR>(Text(pDate)));
    EXPECT_STREQ(L"-1:-1 am", static_cast<LPCWSTR>(Text(pTime)));
    EXPECT_EQ(COleDateTime::invalid, pDate->GetValue().GetStatus());
    EXPECT_EQ(COleDateTime::invalid, pTime->GetValue().GetStatus());
}

TEST_F(TimeDateEditTest, StepsWrapAndReportTheChangeInDays)
{
    struct Case
    {
        bool bDate;
        const TimeDateLocale* pLocale;
        COleDateTime start;
        int nKind;
        UINT nKey;
        const wchar_t* pszText;
        double dChange; // 0: no report
    };
    // Changes are measured in days, and a day has 1440 minutes.
    const double dMinute = 1.0 / 1440;
    // A step wraps inside its own part and does not carry. Minutes move to multiples of five: 58
    // goes up to 60, which wraps to 00 with the hour kept, a change of -58 minutes; 59 goes down
    // to 55. Days wrap at the month's length, so 29 February 2024 steps to the 1st, 28 days back.
    // On the 12-hour clock 11 am steps to 12 pm, while Home and End mean 1 and 12 within the same
    // half of the day. The keys 0x2B and 0x2D step like Up and Down.
    const Case cases[] = {
        {false, &kGerman, Time(10, 58), CTimeDateEdit::KindMinute, VK_UP, L"10:00", -58 * dMinute},
        {false, &kGerman, Time(10, 59), CTimeDateEdit::KindMinute, VK_DOWN, L"10:55", -4 * dMinute},
        {false, &kGerman, Time(10, 59), CTimeDateEdit::KindMinute, VK_UP, L"10:00", -59 * dMinute},
        {false, &kGerman, Time(10, 20), CTimeDateEdit::KindMinute, 0x2B, L"10:25", 5 * dMinute},
        {false, &kGerman, Time(10, 20), CTimeDateEdit::KindMinute, 0x2D, L"10:15", -5 * dMinute},
        {false, &kGerman, Time(23, 0), CTimeDateEdit::KindHour, VK_UP, L"00:00", -23.0 / 24},
        {false, &kGerman, Time(0, 0), CTimeDateEdit::KindHour, VK_DOWN, L"23:00", 23.0 / 24},
        {false, &kGerman, Time(7, 0), CTimeDateEdit::KindHour, VK_END, L"23:00", 16.0 / 24},
        {false, &kAmerican, Time(23, 0), CTimeDateEdit::KindHour, VK_UP, L"12:00 am", -23.0 / 24},
        {false, &kAmerican, Time(11, 0), CTimeDateEdit::KindHour, VK_UP, L"12:00 pm", 1.0 / 24},
        {false, &kAmerican, Time(9, 0), CTimeDateEdit::KindHour, VK_END, L"12:00 pm", 3.0 / 24},
        {false, &kAmerican, Time(12, 0), CTimeDateEdit::KindHour, VK_END, L"12:00 pm", 0},
        {false, &kAmerican, Time(15, 0), CTimeDateEdit::KindHour, VK_HOME, L"01:00 pm", -2.0 / 24},
        {false, &kAmerican, Time(9, 30), CTimeDateEdit::KindAmPm, VK_UP, L"09:30 pm", 0.5},
        {true, &kGerman, Date(2024, 2, 29), CTimeDateEdit::KindDay, VK_UP, L"01.02.2024", -28},
        {true, &kGerman, Date(2024, 2, 1), CTimeDateEdit::KindDay, VK_DOWN, L"29.02.2024", 28},
        {true, &kGerman, Date(2026, 12, 5), CTimeDateEdit::KindMonth, VK_UP, L"05.01.2026", -334},
        {true, &kGerman, Date(2026, 3, 5), CTimeDateEdit::KindMonth, VK_UP, L"05.04.2026", 31},
        {true, &kGerman, Date(2026, 3, 5), CTimeDateEdit::KindYear, VK_END, L"05.03.9999", -365}, // clamped: 2031
        {true, &kAmerican, Date(2026, 3, 5), CTimeDateEdit::KindYear, VK_DOWN, L"03/05/2025", -365},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszText).GetString());
        CTimeDateEdit* pField = MakeField(c.bDate, *c.pLocale);
        ASSERT_NE(nullptr, pField);
        pField->SetValue(c.start);
        pField->SelectField(c.nKind);
        // Cleared after the value and selection are set, so that what is counted below comes from
        // the key alone.
        m_host.m_changes.clear();
        Key(pField, c.nKey);
        EXPECT_STREQ(c.pszText, static_cast<LPCWSTR>(Text(pField)));
        // End on an hour that already shows 12 changes nothing, and then no notification may be
        // sent.
        if (c.dChange == 0)
        {
            EXPECT_TRUE(m_host.m_changes.empty());
        }
        else if (c.nKind == CTimeDateEdit::KindYear && c.nKey == VK_END)
        {
            // The text shows 9999, but the report is measured to the clamped year 2031: from 5
            // March 2026 that is 5 * 365 days plus the leap day of 2028, 1826 in all. The row's
            // own number just has to differ from 0 here.
            ASSERT_EQ(1u, m_host.m_changes.size());
            EXPECT_NEAR(static_cast<DATE>(Date(2031, 3, 5)) - static_cast<DATE>(Date(2026, 3, 5)),
                        m_host.m_changes[0], 1e-9);
        }
        else
        {
            ASSERT_EQ(1u, m_host.m_changes.size());
            EXPECT_NEAR(c.dChange, m_host.m_changes[0], 1e-9);
            EXPECT_NEAR(c.dChange, pField->GetLastChange(), 1e-9);
        }
        // Destroys the window before the next case puts a new field at the same place; the object
        // itself stays in m_fields until TearDown.
        pField->DestroyWindow();
    }
}

TEST_F(TimeDateEditTest, LeavingTheFieldClampsIt)
{
    struct Case
    {
        bool bDate;
        const TimeDateLocale* pLocale;
        COleDateTime start;
        int nKind;
        const wchar_t* pszTyped;
        const wchar_t* pszShown;
        const wchar_t* pszAfter;
    };
    // While typing, a part may hold a value that is out of range; leaving the field corrects it.
    // Years end up between 1970 and 2031, month and day 00 become 01, and a day is cut to the
    // length of the month, so 31.02 becomes 29 in 2024 and 28 in 2026. Hour 47 becomes 23 and
    // minute 75 becomes 59. On the 12-hour clock the limits are 1 and 12, so 19 becomes 12 and am
    // stays.
    const Case cases[] = {
        {true, &kGerman, Date(2026, 3, 5), CTimeDateEdit::KindYear, L"2045", L"05.03.2045", L"05.03.2031"},
        {true, &kGerman, Date(2026, 3, 5), CTimeDateEdit::KindYear, L"1900", L"05.03.1900", L"05.03.1970"},
        {true, &kGerman, Date(2024, 1, 31), CTimeDateEdit::KindMonth, L"02", L"31.02.2024", L"29.02.2024"},
        {true, &kGerman, Date(2026, 1, 31), CTimeDateEdit::KindMonth, L"02", L"31.02.2026", L"28.02.2026"},
        {true, &kGerman, Date(2026, 1, 31), CTimeDateEdit::KindMonth, L"00", L"31.00.2026", L"31.01.2026"},
        {true, &kGerman, Date(2026, 1, 31), CTimeDateEdit::KindDay, L"00", L"00.01.2026", L"01.01.2026"},
        {false, &kGerman, Time(10, 0), CTimeDateEdit::KindHour, L"47", L"47:00", L"23:00"},
        {false, &kGerman, Time(10, 0), CTimeDateEdit::KindMinute, L"75", L"10:75", L"10:59"},
        {false, &kAmerican, Time(10, 0), CTimeDateEdit::KindHour, L"00", L"00:00 am", L"01:00 am"},
        {false, &kAmerican, Time(10, 0), CTimeDateEdit::KindHour, L"19", L"19:00 am", L"12:00 am"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszTyped).GetString());
        CTimeDateEdit* pField = MakeField(c.bDate, *c.pLocale);
        ASSERT_NE(nullptr, pField);
        pField->SetValue(c.start);
        pField->SetFocus();
        // Has to follow SetFocus, because gaining the focus selects a part by itself and would
        // replace this choice.
        pField->SelectField(c.nKind);
        Chars(pField, c.pszTyped);
        EXPECT_STREQ(c.pszShown, static_cast<LPCWSTR>(Text(pField)));
        LeaveField();
        EXPECT_STREQ(c.pszAfter, static_cast<LPCWSTR>(Text(pField)));
        EXPECT_EQ(COleDateTime::valid, pField->GetValue().GetStatus());
        pField->DestroyWindow();
    }
}

TEST_F(TimeDateEditTest, TypedDigitsFillTheFieldAndMoveOn)
{
    // SendKey names no target window, so the host must be active and the field focused for the
    // digits to reach it.
    ASSERT_TRUE(ActivateWindow(m_host.m_hWnd));
    CTimeDateEdit* pField = MakeField(true, kGerman);
    ASSERT_NE(nullptr, pField);
    pField->SetValue(Date(2026, 3, 5));
    pField->SetFocus();
    pField->SelectField(CTimeDateEdit::KindMonth);
    struct Step
    {
        // For the digits, virtual-key codes equal the character codes, so '1' works as a key.
        WORD vk;
        const wchar_t* pszText;
        std::pair<int, int> selection;
    };
    // A selected field restarts with the digit; a zero-led field takes the
    // next one at its end; a third digit starts the next field.
    const Step steps[] = {
        {'1', L"05.01.2026", {5, 5}},
        {'2', L"05.12.2026", {5, 5}},
        {'3', L"05.12.0003", {10, 10}},
        {'2', L"05.12.0032", {10, 10}},
        {'0', L"05.12.0320", {10, 10}},
        {'1', L"05.12.3201", {10, 10}},
        {'9', L"05.12.3201", {10, 10}}, // at the end with a full field: swallowed
    };
    // With the month selected, 1 restarts it as 01 and 2 makes it 12. The month is then full, so 3
    // goes on to the year and restarts that as 0003. The next digits push in from the right, 0032,
    // 0320, 3201, and the 9 finds no room.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(CStringA(step.pszText).GetString());
        SendKey(step.vk);
        PumpUntil([&] { return Text(pField) == step.pszText; }, 1000);
        EXPECT_STREQ(step.pszText, static_cast<LPCWSTR>(Text(pField)));
        EXPECT_EQ(step.selection, Selection(pField));
    }
    // Over a digit the digit is replaced and the caret moves right.
    pField->SetSelection(0, 0);
    // The caret stands before "05": 2 replaces the 0 and gives 25, then 8 replaces the 5 and gives
    // 28. The caret ends at 2, behind the day, without jumping to the month.
    SendKey('2');
    SendKey('8');
    PumpUntil([&] { return Text(pField) == L"28.12.3201"; }, 1000);
    EXPECT_STREQ(L"28.12.3201", static_cast<LPCWSTR>(Text(pField)));
    EXPECT_EQ(std::make_pair(2, 2), Selection(pField));
}

// A dialog's modal loop offers each message to the windows' pre-translation
// before dispatching it: the field's rules must hold there too.
TEST_F(TimeDateEditTest, KeysThroughAModalLoopsPreTranslationFollowTheFieldsRules)
{
    CTimeDateEdit* pField = MakeField(true, kGerman);
    ASSERT_NE(nullptr, pField);
    pField->SetValue(Date(2026, 3, 5));
    pField->SetFocus();
    pField->SelectField(CTimeDateEdit::KindDay);
    // Plays the part of the modal loop: a message that pre-translation consumes is neither
    // translated nor dispatched.
    const auto pump = []
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    };
    // Posted and not sent, because a sent message would bypass the queue and so the
    // pre-translation under test.
    pField->PostMessage(WM_CHAR, L'1', 0);
    pField->PostMessage(WM_CHAR, L'2', 0);
    pump();
    EXPECT_STREQ(L"12.03.2026", static_cast<LPCWSTR>(Text(pField)));
    pField->SelectField(CTimeDateEdit::KindMonth);
    pField->PostMessage(WM_KEYDOWN, VK_UP, 0);
    pump();
    EXPECT_STREQ(L"12.04.2026", static_cast<LPCWSTR>(Text(pField)));
    // A letter that means nothing in a date must leave the text alone on this path too.
    pField->PostMessage(WM_CHAR, L'x', 0);
    pump();
    EXPECT_STREQ(L"12.04.2026", static_cast<LPCWSTR>(Text(pField)));
}

TEST_F(TimeDateEditTest, TheDigitPausesBeforeItStartsTheNextField)
{
    CTimeDateEdit::SetFieldPauseMs(300);
    CTimeDateEdit* pField = MakeField(true, kGerman);
    ASSERT_NE(nullptr, pField);
    pField->SetValue(Date(2026, 12, 5));
    // The caret sits behind a complete month, so the next digit has to open the year, and that is
    // the move that pauses.
    pField->SetSelection(5, 5);
    const DWORD dwStart = ::GetTickCount();
    Chars(pField, L"4");
    // The wait happens while WM_CHAR is handled, so it is over when Chars returns. Asking for 250
    // of the 300 ms leaves room for the coarse tick counter, and the unsigned difference stays
    // right if the counter wraps.
    EXPECT_GE(::GetTickCount() - dwStart, 250u);
    EXPECT_STREQ(L"05.12.0004", static_cast<LPCWSTR>(Text(pField)));
}

TEST_F(TimeDateEditTest, LettersAndSeparators)
{
    CTimeDateEdit* pTime = MakeField(false, kAmerican);
    ASSERT_NE(nullptr, pTime);
    pTime->SetValue(Time(9, 30));
    pTime->SetSelection(0, 0);
    // The letter works from the hour as well; the caret need not be in the am/pm part. Going from
    // am to pm is reported as half a day.
    Chars(pTime, L"p");
    EXPECT_STREQ(L"09:30 pm", static_cast<LPCWSTR>(Text(pTime)));
    ASSERT_EQ(1u, m_host.m_changes.size());
    EXPECT_DOUBLE_EQ(0.5, m_host.m_changes[0]);
    Chars(pTime, L"A");
    EXPECT_STREQ(L"09:30 am", static_cast<LPCWSTR>(Text(pTime)));
    Chars(pTime, L"x+");
    EXPECT_STREQ(L"09:30 am", static_cast<LPCWSTR>(Text(pTime)));
    // A separator selects the next part. It need not be the one in the mask: the full stop below
    // moves on from the minutes, and the slash does so in a date with dots.
    Chars(pTime, L":");
    EXPECT_EQ(std::make_pair(3, 5), Selection(pTime));
    Chars(pTime, L".");
    EXPECT_EQ(std::make_pair(6, 8), Selection(pTime));

    CTimeDateEdit* pDate = MakeField(true, kGerman);
    pDate->SetValue(Date(2026, 3, 5));
    pDate->SetSelection(0, 0);
    // A date has no am/pm part, so p is ignored and the slash alone has an effect.
    Chars(pDate, L"p/");
    EXPECT_STREQ(L"05.03.2026", static_cast<LPCWSTR>(Text(pDate)));
    EXPECT_EQ(std::make_pair(3, 5), Selection(pDate));
}

TEST_F(TimeDateEditTest, ArrowsTabAndDeletion)
{
    CTimeDateEdit* pField = MakeField(true, kGerman);
    ASSERT_NE(nullptr, pField);
    pField->SetValue(Date(2026, 3, 5));
    struct Step
    {
        std::pair<int, int> from;
        UINT nKey;
        // What HandleFieldKey returns: false means that the field leaves the key to its caller.
        bool bUsed;
        std::pair<int, int> to;
        const wchar_t* pszText;
    };
    // In dd.MM.yyyy the dots are at offsets 2 and 5. Deleting a digit closes the gap and fills
    // with zeros from the left: Delete at 7 turns 2026 into 0226 and puts the caret at 8. Deleting
    // a whole part leaves zeros, and deleting a dot just moves the caret. Tab in the last part is
    // not used, yet the selection returns to the start.
    const Step steps[] = {
        {{1, 1}, VK_RIGHT, true, {2, 2}, L"05.03.2026"},
        {{2, 2}, VK_RIGHT, true, {3, 5}, L"05.03.2026"},
        {{3, 3}, VK_LEFT, true, {2, 2}, L"05.03.2026"},
        {{2, 2}, VK_LEFT, true, {0, 2}, L"05.03.2026"},
        {{0, 0}, VK_LEFT, false, {0, 0}, L"05.03.2026"},
        {{10, 10}, VK_RIGHT, false, {10, 10}, L"05.03.2026"},
        {{0, 2}, VK_TAB, true, {3, 5}, L"05.03.2026"},
        {{6, 10}, VK_TAB, false, {0, 0}, L"05.03.2026"},
        {{3, 5}, VK_DELETE, true, {5, 5}, L"05.00.2026"},
        {{7, 7}, VK_DELETE, true, {8, 8}, L"05.03.0226"},
        {{8, 8}, VK_BACK, true, {8, 8}, L"05.03.0226"},
        {{3, 3}, VK_BACK, true, {2, 2}, L"05.03.2026"},
        {{2, 2}, VK_DELETE, true, {3, 3}, L"05.03.2026"},
        {{2, 3}, VK_BACK, true, {3, 3}, L"05.03.2026"},
        {{5, 5}, VK_RETURN, true, {5, 5}, L"05.03.2026"},
        {{5, 5}, VK_F5, false, {5, 5}, L"05.03.2026"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.nKey);
        pField->SetValue(Date(2026, 3, 5));
        pField->SetSelection(step.from.first, step.from.second);
        EXPECT_EQ(step.bUsed, pField->HandleFieldKey(step.nKey, false));
        EXPECT_EQ(step.to, Selection(pField));
        EXPECT_STREQ(step.pszText, static_cast<LPCWSTR>(Text(pField)));
    }
    // Just one row presses Return, so the whole loop must have produced exactly one Enter note.
    EXPECT_EQ(1, m_host.m_nEnter);
    pField->SetSelection(6, 10);
    // The second argument reverses Tab: from the year back to the month.
    EXPECT_TRUE(pField->HandleFieldKey(VK_TAB, true));
    EXPECT_EQ(std::make_pair(3, 5), Selection(pField));
}

TEST_F(TimeDateEditTest, FocusAndClicksSelectFields)
{
    CTimeDateEdit* pField = MakeField(false, kAmerican);
    ASSERT_NE(nullptr, pField);
    pField->SetValue(Time(9, 30));
    pField->SetSelection(2, 2);
    pField->SetFocus();
    // The caret stood at offset 2, right behind the hour, and focus selects the part after it, the
    // minutes.
    EXPECT_EQ(std::make_pair(3, 5), Selection(pField));
    // A click on the hour selects it; a second click leaves a caret.
    const POINT hour = pField->GetCaretPoint(EditPosition(0, 1), nullptr, nullptr);
    // The small offsets move the point from the caret's corner into the second digit of the hour.
    const LPARAM lParam = MAKELPARAM(hour.x + 1, hour.y + 2);
    pField->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    EXPECT_EQ(std::make_pair(0, 2), Selection(pField));
    pField->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    EXPECT_EQ(pField->GetAnchor().position, pField->GetCaret().position);
    // A context menu request must return without altering the text.
    pField->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pField->m_hWnd), MAKELPARAM(50, 50));
    EXPECT_STREQ(L"09:30 am", static_cast<LPCWSTR>(Text(pField)));
}
