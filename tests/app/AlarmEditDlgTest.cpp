/*
 * Drives the alarm edit dialog from inside the test process and checks what it writes back to a
 * CAlarmInfo. Tests of the result code run the dialog modally: two thread timers fire inside its
 * message loop, one finding the window, the other running the test's action, which has to end the
 * dialog. The remaining tests only build the window, send it the messages a user's clicks would
 * cause, and read the controls back with ControlsToAlarm. The timer callbacks get no context
 * argument, so the handle and the action are shared through globals that are set again before each
 * modal run.
 */
#include "app/core/MainAppConnector.h"
#include "app/dialogs/AlarmEditDlg.h"
#include "app/model/ModelDialogs.h"

#include "Shared/controls/CalendarCtl.h"
#include "Shared/controls/CheckBox.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/editor/fields/TimeDateEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// While the dialog runs modally, the action is done once it is visible.
std::function<void()> g_action;
// Null until a timer has found the window; RunAction keeps waiting as long as it is.
HWND g_hDialog = nullptr;

// Timer procedure that fires again and again until the dialog is visible. It stops its timer
// before running the action, so an action that pumps messages cannot be entered a second time.
void CALLBACK RunAction(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    if (g_hDialog == nullptr || !::IsWindowVisible(g_hDialog))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    // Runs inside the dialog's modal loop, so an action that doesn't close the dialog leaves Run
    // blocked.
    g_action();
}

// Whole days of an OLE date, counted from 30 December 1899. 2 March 2026 gives 46083; SetDate
// leaves the time at midnight, so the cast cuts nothing off.
int DayNumber(int nYear, int nMonth, int nDay)
{
    COleDateTime value;
    value.SetDate(nYear, nMonth, nDay);
    return static_cast<int>(static_cast<DATE>(value));
}

// The window's own visible flag (the dialog itself is not shown).
bool Shown(CWnd* pWnd)
{
    // IsWindowVisible also looks at the parents and would answer false for each control of a
    // dialog that was built but not shown.
    return (::GetWindowLongW(pWnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}

CString WindowText(CWnd* pWnd)
{
    // Text beyond 127 characters is cut off, which is ample for the label keys compared here.
    wchar_t text[128] = {};
    ::GetWindowTextW(pWnd->GetSafeHwnd(), text, 128);
    return text;
}

class AlarmEditDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        // Monday 2 March 2026, 08:15, weekly every 2 weeks.
        m_alarm.m_strDescription = L"Water the plants";
        // 495 minutes as a fraction of a day, 0.34375.
        m_alarm.m_dTimeOfDay = (8 * 60 + 15) / 1440.0;
        m_alarm.m_nStartDay = DayNumber(2026, 3, 2);
        m_alarm.m_nEndDay = DayNumber(2026, 6, 30);
        m_alarm.m_bHasEnd = true;
        m_alarm.m_nKind = CAlarmInfo::WeeklyOnWeekdays;
        m_alarm.m_nInterval = 2;
        // An empty mask stands for the weekday of the start day, here Monday.
        m_alarm.m_nWeekdayMask = 0;
        m_alarm.m_nNumber = 4;
    }
    // The stored action captures locals of the finished test by reference, so it must not outlive
    // them.
    void TearDown() override { g_action = nullptr; }

    // Runs the dialog; the action sees it built and visible.
    int Run(CAlarmEditDlg& dialog, const std::function<void()>& action)
    {
        g_action = [&dialog, action] { action(); };
        // Cleared before the timers start, or RunAction could act on the handle of an earlier
        // dialog.
        g_hDialog = nullptr;
        ::SetTimer(nullptr, 0, 20, &RunAction);
        // The window exists once Execute has built it; the timer finds it.
        struct Finder
        {
            static void CALLBACK Find(HWND, UINT, UINT_PTR nTimer, DWORD)
            {
                // The first argument is the window class, not the title, and only top-level
                // windows are searched.
                if (HWND hWnd = ::FindWindowW(L"AlarmEdit Dlg", nullptr))
                {
                    g_hDialog = hWnd;
                    ::KillTimer(nullptr, nTimer);
                }
            }
        };
        ::SetTimer(nullptr, 0, 10, &Finder::Find);
        return dialog.Execute(nullptr);
    }

    // A zero high word and a zero lParam make this look like a plain click or menu choice.
    static void Command(CAlarmEditDlg& dialog, int nId) { dialog.SendMessage(WM_COMMAND, nId, 0); }
    static void Choose(CAlarmEditDlg& dialog, int nKind)
    {
        // The choice's command ids start at 1, so kind 0 is sent as 1 and kind 5 as 6.
        dialog.GetOccurrenceChoice()->SendMessage(WM_COMMAND, nKind + 1, 0);
    }
    static void Check(CAlarmEditDlg& dialog, CCheckBox* pBox, bool bChecked)
    {
        // The box gets its new state before the command goes out, because the dialog reads it
        // while handling the command.
        pBox->SetCheck(bChecked);
        Command(dialog, pBox->GetDlgCtrlID());
    }

    CMainAppConnector m_connector;
    CSkin m_skin;
    CAlarmInfo m_alarm;
};
} // namespace

TEST_F(AlarmEditDlgTest, SaveWritesTheControlsAndCancelLeavesTheRecord)
{
    struct Case
    {
        const wchar_t* pszInterval;
        int nSaved;
    };
    // An interval below 1 or one that isn't a number is saved as 1.
    const Case cases[] = {{L"5", 5}, {L"0", 1}, {L"-3", 1}, {L"weekly", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszInterval).GetString());
        CAlarmInfo alarm(m_alarm);
        CAlarmEditDlg dialog(&alarm, nullptr);
        const int nResult = Run(dialog, [&] {
            // GetText fills a CString passed by reference, so a lambda turns it into a value; the
            // temporary lives until the comparison is done.
            EXPECT_STREQ(L"Water the plants", static_cast<LPCWSTR>([&] {
                             CString s;
                             dialog.GetDescriptionField()->GetText(s);
                             return s;
                         }()));
            // Five characters cover hours and minutes; whatever the field shows after them doesn't
            // matter.
            EXPECT_STREQ(L"08:15", static_cast<LPCWSTR>(dialog.GetTimeField()->GetFieldText().Left(5)));
            dialog.GetDescriptionField()->SetText(L"Feed the cat", true);
            dialog.GetIntervalField()->SetText(c.pszInterval, true);
            // The hour part is selected and then stepped by one, taking 08:15 to 09:15.
            dialog.GetTimeField()->SelectField(CTimeDateEdit::KindHour);
            dialog.GetTimeField()->StepField(CTimeDateEdit::KindHour, 1);
            Command(dialog, IDOK);
        });
        EXPECT_EQ(IDOK, nResult);
        EXPECT_STREQ(L"Feed the cat", static_cast<LPCWSTR>(alarm.m_strDescription));
        EXPECT_EQ(c.nSaved, alarm.m_nInterval);
        // The tolerance is a fraction of a day, less than a tenth of a millisecond.
        EXPECT_NEAR((9 * 60 + 15) / 1440.0, alarm.m_dTimeOfDay, 1e-9);
        EXPECT_EQ(m_alarm.m_nStartDay, alarm.m_nStartDay);
        // The alarm number isn't edited here and has to come through the save unchanged.
        EXPECT_EQ(4, alarm.m_nNumber);
    }

    CAlarmInfo alarm(m_alarm);
    CAlarmEditDlg dialog(&alarm, nullptr);
    EXPECT_EQ(IDCANCEL, Run(dialog, [&] {
                  dialog.GetDescriptionField()->SetText(L"changed", true);
                  // Closing the window counts as cancelling, even with an edited description.
                  dialog.SendMessage(WM_CLOSE);
              }));
    EXPECT_TRUE(alarm.IsEqual(m_alarm));
}

TEST_F(AlarmEditDlgTest, DeleteAnswersThreeWithoutTouchingTheRecord)
{
    CAlarmInfo alarm(m_alarm);
    CAlarmEditDlg dialog(&alarm, nullptr);
    EXPECT_EQ(CAlarmEditDlg::kResultDelete, Run(dialog, [&] {
                  dialog.GetDescriptionField()->SetText(L"changed", true);
                  Command(dialog, CAlarmEditDlg::kDeleteButtonId);
              }));
    EXPECT_TRUE(alarm.IsEqual(m_alarm));

    // The data model's alarm command reaches the same dialog.
    alarm = m_alarm;
    // The test holds no dialog object on this path, so the command goes straight to the window
    // handle.
    g_action = [] { ::SendMessageW(g_hDialog, WM_COMMAND, CAlarmEditDlg::kDeleteButtonId, 0); };
    g_hDialog = nullptr;
    ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR nTimer, DWORD) {
        // One timer does both jobs here: it looks the window up on each tick and acts once it is
        // visible.
        g_hDialog = ::FindWindowW(L"AlarmEdit Dlg", nullptr);
        if (g_hDialog != nullptr && ::IsWindowVisible(g_hDialog))
        {
            ::KillTimer(nullptr, nTimer);
            g_action();
        }
    });
    EXPECT_EQ(CModelDialogs::kAlarmEditDelete, GetModelDialogs().RunAlarmEditor(alarm, nullptr));
}

TEST_F(AlarmEditDlgTest, AnEarlierEndDateIsSavedAsTheStartDate)
{
    for (bool bHasEnd : {true, false})
    {
        CAlarmInfo alarm(m_alarm);
        alarm.m_bHasEnd = bHasEnd;
        // 10 January lies before the start on 2 March, so the end is raised to the start day,
        // whether or not the end is switched on.
        alarm.m_nEndDay = DayNumber(2026, 1, 10);
        CAlarmEditDlg dialog(&alarm, nullptr);
        EXPECT_EQ(IDOK, Run(dialog, [&] { Command(dialog, IDOK); }));
        EXPECT_EQ(alarm.m_nStartDay, alarm.m_nEndDay);
        EXPECT_EQ(bHasEnd, alarm.m_bHasEnd);
    }
}

TEST_F(AlarmEditDlgTest, WeekdaysShowTheStartDayForAnEmptyMaskAndKeepItEmpty)
{
    CAlarmInfo alarm(m_alarm);
    CAlarmEditDlg dialog(&alarm, nullptr);
    ASSERT_TRUE(dialog.Build(nullptr));
    for (int nWeekday = 1; nWeekday <= 7; ++nWeekday)
    {
        // Weekdays count from 1 for Sunday to 7 for Saturday.
        EXPECT_EQ(nWeekday == 2, dialog.GetWeekdayButton(nWeekday)->GetChecked()) << nWeekday; // Monday
    }
    CAlarmInfo saved(m_alarm);
    dialog.ControlsToAlarm(saved);
    // Showing Monday must not turn into a stored mask, as the alarm would then stop following its
    // start day.
    EXPECT_EQ(0, saved.m_nWeekdayMask);

    // Thursday on: Monday and Thursday; Thursday off again: empty, Monday shown.
    CSButton* pThursday = dialog.GetWeekdayButton(5);
    pThursday->SetChecked(true);
    Command(dialog, pThursday->GetDlgCtrlID());
    dialog.ControlsToAlarm(saved);
    // Weekday n is bit n - 1, so Monday and Thursday give 2 + 16 = 18.
    EXPECT_EQ((1 << 1) | (1 << 4), saved.m_nWeekdayMask);
    pThursday->SetChecked(false);
    Command(dialog, pThursday->GetDlgCtrlID());
    EXPECT_TRUE(dialog.GetWeekdayButton(2)->GetChecked());
    saved = m_alarm;
    dialog.ControlsToAlarm(saved);
    EXPECT_EQ(0, saved.m_nWeekdayMask);

    // Monday off with Friday on leaves Friday alone.
    dialog.GetWeekdayButton(6)->SetChecked(true);
    // Two buttons change but one command follows, so the dialog has to read the whole row and not
    // just the sender.
    dialog.GetWeekdayButton(2)->SetChecked(false);
    Command(dialog, dialog.GetWeekdayButton(2)->GetDlgCtrlID());
    dialog.ControlsToAlarm(saved);
    EXPECT_EQ(1 << 5, saved.m_nWeekdayMask);
    EXPECT_EQ(CAlarmEditDlg::kSundayButtonId, dialog.GetWeekdayButton(1)->GetDlgCtrlID());
    EXPECT_EQ(CAlarmEditDlg::kMondayButtonId, dialog.GetWeekdayButton(2)->GetDlgCtrlID());
}

TEST_F(AlarmEditDlgTest, DisablingGreysOutTheFieldsAndKeepsTheirValues)
{
    CAlarmInfo alarm(m_alarm);
    CAlarmEditDlg dialog(&alarm, nullptr);
    ASSERT_TRUE(dialog.Build(nullptr));
    EXPECT_TRUE(dialog.GetEndDateField()->IsWindowEnabled());
    Check(dialog, dialog.GetHasEndCheck(), false);
    EXPECT_FALSE(dialog.GetEndDateField()->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetStartDateField()->IsWindowEnabled());
    Check(dialog, dialog.GetHasEndCheck(), true);
    Check(dialog, dialog.GetEnableCheck(), false);
    // The casts give the braced list a single element type; without them the loop doesn't compile.
    for (CWnd* pWnd : {static_cast<CWnd*>(dialog.GetDescriptionField()), static_cast<CWnd*>(dialog.GetTimeField()),
                       static_cast<CWnd*>(dialog.GetStartDateField()), static_cast<CWnd*>(dialog.GetEndDateField()),
                       static_cast<CWnd*>(dialog.GetOccurrenceChoice()), static_cast<CWnd*>(dialog.GetIntervalField()),
                       static_cast<CWnd*>(dialog.GetHasEndCheck()), static_cast<CWnd*>(dialog.GetWeekdayButton(3)),
                       static_cast<CWnd*>(dialog.GetCalendarButton())})
    {
        EXPECT_FALSE(pWnd->IsWindowEnabled());
    }
    // This box must stay usable, or a disabled alarm could not be switched on again.
    EXPECT_TRUE(dialog.GetEnableCheck()->IsWindowEnabled());
    CAlarmInfo saved(m_alarm);
    dialog.ControlsToAlarm(saved);
    EXPECT_FALSE(saved.m_bEnabled);
    // With the flag put back, IsEqual compares the remaining fields and shows that greying out
    // lost no value.
    saved.m_bEnabled = true;
    EXPECT_TRUE(saved.IsEqual(m_alarm));
}

TEST_F(AlarmEditDlgTest, TheOccurrenceShowsItsRowsAndTheWindowFollows)
{
    CAlarmInfo alarm(m_alarm);
    alarm.m_nKind = CAlarmInfo::Once;
    CAlarmEditDlg dialog(&alarm, nullptr);
    ASSERT_TRUE(dialog.Build(nullptr));
    auto height = [&] {
        RECT rect;
        dialog.GetWindowRect(&rect);
        return rect.bottom - rect.top;
    };
    EXPECT_FALSE(Shown(dialog.GetIntervalField()));
    EXPECT_FALSE(Shown(dialog.GetWeekdayButton(2)));
    // The fixture loads no language, so labels show their text keys.
    EXPECT_STREQ(L"ALARMEDITDLG_DATE_LABEL", static_cast<LPCWSTR>(WindowText(dialog.GetDateLabel())));
    const int nOnce = height();

    struct Case
    {
        int nKind;
        bool bWeekdays;
        const wchar_t* pszUnit;
    };
    // Kinds 3 and 4 share the month unit, and only kind 2 has the weekday row.
    const Case cases[] = {{1, false, L"ALARMEDITDLG_INTERVAL_DAY"},
                          {2, true, L"ALARMEDITDLG_INTERVAL_WEEK"},
                          {3, false, L"ALARMEDITDLG_INTERVAL_MONTH"},
                          {4, false, L"ALARMEDITDLG_INTERVAL_MONTH"},
                          {5, false, L"ALARMEDITDLG_INTERVAL_YEAR"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nKind);
        Choose(dialog, c.nKind);
        EXPECT_TRUE(Shown(dialog.GetIntervalField()));
        EXPECT_TRUE(Shown(dialog.GetEndDateField()));
        EXPECT_EQ(c.bWeekdays, Shown(dialog.GetWeekdayButton(2)));
        EXPECT_STREQ(c.pszUnit, static_cast<LPCWSTR>(WindowText(dialog.GetUnitLabel())));
        EXPECT_STREQ(L"ALARMEDITDLG_START_DATE_LABEL", static_cast<LPCWSTR>(WindowText(dialog.GetDateLabel())));
        EXPECT_GT(height(), nOnce);
    }
    Choose(dialog, 2);
    const int nWeekly = height();
    Choose(dialog, 1);
    // Going from weekly to daily drops the weekday row, so the window must shrink as well as grow.
    EXPECT_LT(height(), nWeekly);
    Choose(dialog, 0);
    EXPECT_FALSE(Shown(dialog.GetIntervalField()));
    EXPECT_EQ(nOnce, height());

    // The calendar button shows the calendar below the start date.
    dialog.GetCalendarButton()->SetChecked(true);
    Command(dialog, CAlarmEditDlg::kCalendarButtonId);
    EXPECT_TRUE(Shown(dialog.GetCalendar()));
    EXPECT_GT(height(), nOnce);
    dialog.GetCalendarButton()->SetChecked(false);
    Command(dialog, CAlarmEditDlg::kCalendarButtonId);
    EXPECT_FALSE(Shown(dialog.GetCalendar()));
    EXPECT_EQ(nOnce, height());
}

TEST_F(AlarmEditDlgTest, CalendarAndStartDateFollowEachOther)
{
    CAlarmInfo alarm(m_alarm);
    // One day after the start, so a start moved to the 5th passes it.
    alarm.m_nEndDay = DayNumber(2026, 3, 3);
    CAlarmEditDlg dialog(&alarm, nullptr);
    ASSERT_TRUE(dialog.Build(nullptr));
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    dialog.GetCalendar()->GetDate(&nYear, &nMonth, &nDay);
    // The date is packed into one number, 20260302, so a single comparison covers all three parts.
    EXPECT_EQ(2026 * 10000 + 302, nYear * 10000 + nMonth * 100 + nDay);

    dialog.GetCalendar()->SetDate(2027, 7, 14);
    // The test sends the change message itself, with the calendar's handle as sender, after
    // setting the date in code.
    dialog.SendMessage(UWM_CALENDAR_CHANGED, reinterpret_cast<WPARAM>(dialog.GetCalendar()->m_hWnd), 0);
    EXPECT_EQ(DayNumber(2027, 7, 14), static_cast<int>(static_cast<DATE>(dialog.GetStartDateField()->GetValue())));

    // A start date moved by the user moves the calendar and pushes the end.
    CTimeDateEdit* pStart = dialog.GetStartDateField();
    pStart->SetValue(COleDateTime(static_cast<DATE>(DayNumber(2026, 3, 2))));
    pStart->SelectField(CTimeDateEdit::KindDay);
    // Three days on from the 2nd is the 5th, where the calendar and the end date are both
    // expected.
    pStart->StepField(CTimeDateEdit::KindDay, 3);
    dialog.GetCalendar()->GetDate(&nYear, &nMonth, &nDay);
    EXPECT_EQ(2026 * 10000 + 305, nYear * 10000 + nMonth * 100 + nDay);
    EXPECT_EQ(DayNumber(2026, 3, 5), static_cast<int>(static_cast<DATE>(dialog.GetEndDateField()->GetValue())));
}
