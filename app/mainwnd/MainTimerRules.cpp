/*
 * Decides when the main window's timed work is due and formats two of its status texts. The
 * functions work from their arguments alone: the caller reads the clock and the preferences and
 * passes them in as an Activity or UpdateCheckFacts. Times are OLE dates counted in days, which is
 * why limits in seconds or minutes are converted.
 */
#include "MainTimerRules.h"

#include "Shared/core/Logger.h"

namespace
{
const double kSecondsPerDay = 24.0 * 60.0 * 60.0;
const double kMinutesPerDay = 24.0 * 60.0;
const UINT kMinuteMs = 60000;
const UINT kLongestTimerMs = 0x7FFFFFFF;

// The Activity's durations against limits in seconds (strictly more).
bool IsIdle(const CMainTimerRules::Activity& activity, LONGLONG nRun, LONGLONG nKey, LONGLONG nMouse)
{
    return CMainTimerRules::SecondsSince(activity.m_now, activity.m_start) > nRun &&
           CMainTimerRules::SecondsSince(activity.m_now, activity.m_lastKey) > nKey &&
           CMainTimerRules::SecondsSince(activity.m_now, activity.m_lastMouse) > nMouse;
}
} // namespace

UINT CMainTimerRules::GetAutosaveInterval(int nMinutes)
{
    // Multiplied in 64 bits, since 40000 minutes are 2400000000 ms, above the cap of 2147483647.
    ULONGLONG nMs = static_cast<ULONGLONG>(nMinutes < 1 ? 1 : nMinutes) * kMinuteMs;
    return nMs > kLongestTimerMs ? kLongestTimerMs : static_cast<UINT>(nMs);
}

LONGLONG CMainTimerRules::SecondsSince(const COleDateTime& now, const COleDateTime& stamp)
{
    // A stamp in the future gives a negative number, which fails every idle limit.
    return static_cast<LONGLONG>((static_cast<DATE>(now) - static_cast<DATE>(stamp)) * kSecondsPerDay);
}

bool CMainTimerRules::IsIdleForBackup(const Activity& activity)
{
    return IsIdle(activity, 300, 80, 20);
}

bool CMainTimerRules::IsBackupDue(const COleDateTime& now, const COleDateTime& lastBackup, UINT nIntervalMinutes)
{
    if (now.GetStatus() != COleDateTime::valid)
    {
        return false;
    }
    // 360 minutes add 360 / 1440 = 0.25 day; the divisor is a double, so the fraction survives.
    COleDateTime due(static_cast<DATE>(lastBackup) + nIntervalMinutes / kMinutesPerDay);
    return now > due;
}

bool CMainTimerRules::MayPostDelayedStart(bool bAlreadyPosted, bool bConstructed, bool bMinimised, bool bVisible,
                                          const Activity& activity)
{
    if (bAlreadyPosted || !bConstructed || bMinimised || !bVisible)
    {
        return false;
    }
    return IsIdle(activity, 120, 60, 5);
}

bool CMainTimerRules::IsUpdateCheckDue(const UpdateCheckFacts& facts)
{
    // A portable copy passes only at starts 1, 5, 9 and so on; with the test for more than 3
    // starts below, 5 is the first that counts.
    if (facts.m_bPortable && facts.m_nStarts % 4 != 1)
    {
        return false;
    }
    if (!facts.m_bCheckEnabled || !(facts.m_dNow - facts.m_dFirstStart > 3.3) || facts.m_nStarts <= 3)
    {
        return false;
    }
    double dElapsed = facts.m_dNow - facts.m_dLastCheck;
    // A last check in the future (a clock set back) counts as a day ago.
    if (dElapsed < 0.0)
    {
        dElapsed = 1.0;
    }
    // 0.8 day is 19.2 hours, so a daily user starting somewhat earlier than yesterday still gets a
    // check.
    return dElapsed >= 0.8;
}

bool CMainTimerRules::TakeReminderTick(UINT& nTicks)
{
    // Tested before counting up: ticks 1, 21 and 41 are forced, tick 0 is not.
    bool bForced = nTicks % 20 == 1;
    ++nTicks;
    return bForced;
}

CString CMainTimerRules::FormatCaretPane(bool bEditorActive, int nParagraph, int nIndex)
{
    CString strText;
    if (bEditorActive)
    {
        strText.Format(L"%d/%d", nParagraph + 1, nIndex + 1);
    }
    return strText;
}

CString CMainTimerRules::FormatReminderCount(const CString& strTemplate, int nCount)
{
    if (strTemplate.Find(L"^N") < 0)
    {
        LogPrintf(L"Error: Cannot find ^N tag in the MAIN_WND_STATUS_HAVE_REMINDERS string resource.");
        return strTemplate;
    }
    CString strCount;
    strCount.Format(L"%d", nCount);
    CString strText = strTemplate;
    strText.Replace(L"^N", strCount);
    return strText;
}
