/*
 * Checks the pure decisions behind the main window's timers: autosave interval, backup, delayed
 * start, update check, reminder rescan and status pane texts. The functions under test take the
 * current time and the facts as arguments, so no window, timer or real clock is needed. Times are
 * built as ages counted back from one fixed moment, and most cases sit just above and just below a
 * limit.
 */
#include "app/mainwnd/MainTimerRules.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

namespace
{
// OLE dates count in days, so one second is 1/86400.
const double kSecond = 1.0 / 86400.0;
const double kNow = 46000.5; // an OLE date at noon

// A negative age gives a moment in the future; the idle cases use -30 for such a mouse time.
COleDateTime SecondsAgo(double dSeconds)
{
    return COleDateTime(kNow - dSeconds * kSecond);
}

CMainTimerRules::Activity IdleFor(double dRun, double dKey, double dMouse)
{
    CMainTimerRules::Activity activity;
    activity.m_now = COleDateTime(kNow);
    activity.m_start = SecondsAgo(dRun);
    activity.m_lastKey = SecondsAgo(dKey);
    activity.m_lastMouse = SecondsAgo(dMouse);
    return activity;
}
} // namespace

TEST(MainTimerRules, AutosaveRunsEveryMinuteForZeroOrNegativeMinutes)
{
    // Zero and negative minutes fall back to one minute; 0xFFFFFFFE becomes -2 as an int. 3
    // minutes give 3 * 60000 = 180000 ms. A million minutes would be 60000000000 ms, too much for
    // 32 bits, so the result is held at 0x7FFFFFFF.
    struct Case
    {
        int nMinutes;
        UINT nMs;
    } cases[] = {{0, 60000}, {-5, 60000}, {static_cast<int>(0xFFFFFFFEu), 60000}, {1, 60000}, {3, 180000},
                 {1000000, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nMs, CMainTimerRules::GetAutosaveInterval(c.nMinutes)) << c.nMinutes;
    }
}

TEST(MainTimerRules, BackupIsDueAfterTheIntervalAndOnlyWhenTheUserIsIdle)
{
    // The interval is in minutes: 480 is 8 hours, tried one minute past and one minute short.
    const COleDateTime now(kNow);
    EXPECT_TRUE(CMainTimerRules::IsBackupDue(now, SecondsAgo(8 * 3600 + 60), 480));
    EXPECT_FALSE(CMainTimerRules::IsBackupDue(now, SecondsAgo(8 * 3600 - 60), 480));
    EXPECT_TRUE(CMainTimerRules::IsBackupDue(now, COleDateTime(0.0), 480)) << "never backed up";
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    // An invalid current time means not due, although the last backup lies a whole day back.
    EXPECT_FALSE(CMainTimerRules::IsBackupDue(invalid, SecondsAgo(86400), 480));

    // 5 minutes of run time, 80 s without a key, 20 s without the mouse,
    // each strictly more than the limit in whole seconds.
    struct Case
    {
        // The half seconds keep rounding in the date value away from the limit. 301.5 truncates to
        // 301 and passes the limit of 300, while 300.5 truncates to 300 and does not. A mouse time
        // in the future counts as not idle.
        double dRun, dKey, dMouse;
        bool bIdle;
    } cases[] = {{301.5, 81.5, 21.5, true},  {300.5, 81.5, 21.5, false}, {301.5, 80.5, 21.5, false},
                 {301.5, 81.5, 20.5, false}, {3600, 3600, 3600, true},   {301.5, 81.5, -30, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bIdle, CMainTimerRules::IsIdleForBackup(IdleFor(c.dRun, c.dKey, c.dMouse)))
            << c.dRun << " " << c.dKey << " " << c.dMouse;
    }
    EXPECT_EQ(29, CMainTimerRules::SecondsSince(COleDateTime(kNow), SecondsAgo(29.9))) << "truncated";
}

TEST(MainTimerRules, DelayedStartOnlyForAShownWindowOfAnIdleUserAndOnce)
{
    // Each age is just over its limit: 121, 61 and 6 whole seconds against 120, 60 and 5. The last
    // three checks lower one age at a time to the limit itself, which is not enough.
    const CMainTimerRules::Activity idle = IdleFor(121.5, 61.5, 6.5);
    EXPECT_TRUE(CMainTimerRules::MayPostDelayedStart(false, true, false, true, idle));
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(true, true, false, true, idle)) << "posted already";
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, false, false, true, idle)) << "not built yet";
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, true, true, true, idle)) << "minimised";
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, true, false, false, idle)) << "hidden in the tray";
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, true, false, true, IdleFor(120.5, 61.5, 6.5)));
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, true, false, true, IdleFor(121.5, 60.5, 6.5)));
    EXPECT_FALSE(CMainTimerRules::MayPostDelayedStart(false, true, false, true, IdleFor(121.5, 61.5, 5.5)));
}

TEST(MainTimerRules, UpdateCheckDecision)
{
    // These facts make a check due, so a case below that changes one of them shows the effect of
    // that one alone.
    CMainTimerRules::UpdateCheckFacts base;
    base.m_bCheckEnabled = true;
    base.m_nStarts = 10;
    base.m_dNow = kNow;
    base.m_dFirstStart = kNow - 30;
    base.m_dLastCheck = kNow - 2;
    ASSERT_TRUE(CMainTimerRules::IsUpdateCheckDue(base));

    // Portable: only on the 5th, 9th, 13th ... start.
    CMainTimerRules::UpdateCheckFacts portable = base;
    portable.m_bPortable = true;
    CString strChecked;
    for (UINT n = 1; n <= 14; ++n)
    {
        // Due starts are four apart from the 5th on; the 1st would fit the step but is too early.
        portable.m_nStarts = n;
        if (CMainTimerRules::IsUpdateCheckDue(portable))
        {
            strChecked.AppendFormat(L"%u ", n);
        }
    }
    EXPECT_EQ(CString(L"5 9 13 "), strChecked);

    struct Case
    {
        LPCWSTR pszName;
        // Lambdas without captures convert to plain function pointers, so each case can carry its
        // own change.
        void (*change)(CMainTimerRules::UpdateCheckFacts&);
        bool bDue;
    } cases[] = {
        {L"disabled", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_bCheckEnabled = false; }, false},
        {L"third start", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_nStarts = 3; }, false},
        {L"fourth start", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_nStarts = 4; }, true},
        {L"3.29 days used", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dFirstStart = f.m_dNow - 3.29; }, false},
        {L"3.31 days used", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dFirstStart = f.m_dNow - 3.31; }, true},
        {L"checked 0.79 days ago", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dLastCheck = f.m_dNow - 0.79; },
         false},
        {L"checked 0.81 days ago", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dLastCheck = f.m_dNow - 0.81; },
         true},
        {L"never checked", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dLastCheck = 0.0; }, true},
        {L"checked in the future", [](CMainTimerRules::UpdateCheckFacts& f) { f.m_dLastCheck = f.m_dNow + 0.1; },
         true},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case keeps one change from leaking into the next.
        CMainTimerRules::UpdateCheckFacts facts = base;
        c.change(facts);
        EXPECT_EQ(c.bDue, CMainTimerRules::IsUpdateCheckDue(facts)) << c.pszName;
    }
}

TEST(MainTimerRules, TheSecondReminderTickAndEveryTwentiethAfterItForceARescan)
{
    // The function advances this counter itself through the reference, which is why it ends at 45
    // after 45 calls.
    UINT nTicks = 0;
    CString strForced;
    for (int i = 0; i < 45; ++i)
    {
        if (CMainTimerRules::TakeReminderTick(nTicks))
        {
            strForced.AppendFormat(L"%d ", i + 1);
        }
    }
    EXPECT_EQ(CString(L"2 22 42 "), strForced);
    EXPECT_EQ(45u, nTicks);
}

TEST(MainTimerRules, PaneTexts)
{
    // Caret positions come in counted from zero and are shown from one: 2 and 4 become 3/5.
    EXPECT_EQ(CString(L"3/5"), CMainTimerRules::FormatCaretPane(true, 2, 4));
    EXPECT_EQ(CString(), CMainTimerRules::FormatCaretPane(false, 2, 4));

    // The log host has to exist before the calls whose messages it is asked for. The text with the
    // tag goes first, so that the check for no error is made before the text without it logs one.
    TestLogHost host;
    EXPECT_EQ(CString(L"You have 12 reminders"), CMainTimerRules::FormatReminderCount(L"You have ^N reminders", 12));
    EXPECT_FALSE(host.LogContains(L"Cannot find ^N tag"));
    EXPECT_EQ(CString(L"Reminders waiting"), CMainTimerRules::FormatReminderCount(L"Reminders waiting", 3));
    EXPECT_TRUE(host.LogContains(
        L"Error: Cannot find ^N tag in the MAIN_WND_STATUS_HAVE_REMINDERS string resource."));
}
