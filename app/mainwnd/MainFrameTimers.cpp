// The main window's five timers, the delayed start and the status panes.
#include "MainFrame.h"

#include "app/mainwnd/MainTimerRules.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/core/Clock.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/editor/win32/FxEdit.h"
#include "app/core/Prefs.h"
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/integration/ServerNotifications.h"
#include "app/model/DataCenter.h"

namespace
{
// Only the rate at which the backup conditions are tested; the interval between backups comes from
// the preferences.
const UINT kBackupCheckMs = 60000;
const UINT kRemindersMs = 10000;
const UINT kDelayedStartMs = 3000;
const UINT kStatusMs = 30000;

// Reminder ticks of the process; every 20th forces a full rescan.
UINT g_nReminderTicks = 0;

// A tick is recognised by the id SetTimer returned or by the constant asked for, so it still finds
// its routine when the stored member is 0.
bool IsTimer(UINT_PTR nIdEvent, UINT_PTR nStored, UINT_PTR nConstant)
{
    return nIdEvent == nStored || nIdEvent == nConstant;
}

CMainTimerRules::Activity ReadActivity(const CPrefsBase& prefs)
{
    CMainTimerRules::Activity activity;
    // The present is read once, so the three idle times worked out from this Activity are measured
    // against the same moment.
    activity.m_now = ClockNow();
    activity.m_start = prefs.GetDate(CPrefsBase::DateStart);
    activity.m_lastKey = prefs.GetDate(CPrefsBase::DateLastKey);
    activity.m_lastMouse = prefs.GetDate(CPrefsBase::DateLastMouse);
    return activity;
}

CString LanguageText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
}
} // namespace

void CMainFrame::StartTimers()
{
    RestartSaveTimers();
    m_nRemindersTimer = SetTimer(kTimerReminders, kRemindersMs);
    // Reminders already due are shown now instead of after the first 10 seconds. With the data
    // loaded this call uses up tick 0, which is not forced; the first timer tick is number 1 and
    // forces a full rescan.
    RunReminderTick();
    m_nDelayedStartTimer = SetTimer(kTimerDelayedStart, kDelayedStartMs);
    m_nStatusTimer = SetTimer(kTimerStatus, kStatusMs);
}

// May be called again after the preferences change. SetTimer with an id already in use replaces
// that timer, so a running autosave period starts afresh. A timer whose preference is off is
// stopped and its member set to 0, which marks it as not running.
void CMainFrame::RestartSaveTimers()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    if (pPrefs->m_bOtherPrefsAutoSaveData)
    {
        // A negative number stored in the file reads back as a huge one.
        int nMinutes = static_cast<int>(pPrefs->m_nOtherPrefsAutoSaveMinutes);
        // The interval is limited at both ends: a negative or zero number of minutes becomes one
        // minute, and a huge one is capped.
        m_nAutosaveTimer = SetTimer(kTimerAutosave, CMainTimerRules::GetAutosaveInterval(nMinutes));
    }
    else if (m_nAutosaveTimer != 0)
    {
        KillTimer(m_nAutosaveTimer);
        m_nAutosaveTimer = 0;
    }
    // An interval of 0 switches the backup off just as the flag does; otherwise it would be due at
    // nearly every tick.
    if (pPrefs->m_bBackupPrefsEnableAutobackup && pPrefs->m_nBackupPrefsBackupInterval != 0)
    {
        m_nBackupTimer = SetTimer(kTimerBackup, kBackupCheckMs);
    }
    else if (m_nBackupTimer != 0)
    {
        KillTimer(m_nBackupTimer);
        m_nBackupTimer = 0;
    }
}

// The tests run in a fixed order and one tick runs one routine. An exception is logged and goes no
// further, so it does not reach the message loop, and the timer goes on ticking.
void CMainFrame::OnTimer(UINT_PTR nIdEvent)
{
    try
    {
        if (IsTimer(nIdEvent, m_nAutosaveTimer, kTimerAutosave))
        {
            RunAutosaveTick();
        }
        else if (IsTimer(nIdEvent, m_nBackupTimer, kTimerBackup))
        {
            RunBackupTick();
        }
        else if (IsTimer(nIdEvent, m_nRemindersTimer, kTimerReminders))
        {
            RunReminderTick();
        }
        else if (IsTimer(nIdEvent, m_nDelayedStartTimer, kTimerDelayedStart))
        {
            RunDelayedStartTick();
        }
        else if (IsTimer(nIdEvent, m_nStatusTimer, kTimerStatus) && ::IsWindow(m_hWnd))
        {
            UpdateReadyPane();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in the main window's timer %u", static_cast<UINT>(nIdEvent));
    }
}

// With the save prompt on the timer runs but stores nothing: a prompt
// popping up by itself every few minutes would be worse than no autosave.
void CMainFrame::RunAutosaveTick()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr && !pPrefs->m_bPromptOnSavingChanges)
    {
        CommitEditorText(true);
    }
}

void CMainFrame::RunBackupTick()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    CPrefs* pPrefs = GetAppPrefs();
    if (pDataCenter == nullptr || pPrefs == nullptr || !pDataCenter->IsDataLoaded())
    {
        return;
    }
    CMainTimerRules::Activity activity = ReadActivity(*pPrefs);
    COleDateTime lastBackup = pPrefs->GetDate(CPrefsBase::DateLastBackup);
    // Both conditions must hold at the same tick. With an interval of 30 minutes and a last backup
    // at 10:00, the first tick after 10:30 qualifies only if the user is idle; otherwise the test
    // is repeated a minute later until a pause is found.
    if (CMainTimerRules::IsBackupDue(activity.m_now, lastBackup, pPrefs->m_nBackupPrefsBackupInterval) &&
        CMainTimerRules::IsIdleForBackup(activity))
    {
        SaveAndBackup();
    }
}

void CMainFrame::RunReminderTick()
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    // Returning here leaves the tick counter alone, so the forced rescan is counted from the time
    // the data is loaded.
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded())
    {
        return;
    }
    bool bForce = CMainTimerRules::TakeReminderTick(g_nReminderTicks);
    // Must precede the next line, which uses the window object without a test.
    EnsureReminderWindow();
    // The address of the member is handed over, so the call can change the pointer;
    // UpdateRemindersStatus therefore tests it for null again.
    m_pReminderWnd->ShowDueAlarms(pDataCenter->GetAlarmScheduler(), &m_pReminderWnd, false, bForce);
    UpdateRemindersStatus();
}

// Tried every 3 seconds until the window is visible, not minimised and the user idle. It then
// posts the start message once and ends its own timer.
void CMainFrame::RunDelayedStartTick()
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    bool bMinimised = IsIconic() != FALSE;
    bool bVisible = IsWindowVisible() != FALSE;
    if (!CMainTimerRules::MayPostDelayedStart(m_bDelayedStartPosted, m_bConstructed, bMinimised, bVisible,
                                              ReadActivity(*pPrefs)))
    {
        return;
    }
    // Set before posting, so that a further tick is turned away by MayPostDelayedStart.
    m_bDelayedStartPosted = true;
    // Posted, not sent: OnDelayedStart runs from the message loop after this timer handler has
    // returned.
    PostMessage(UWM_DELAYED_START, 0, 0);
    // Falls back to the constant when no id was stored, as IsTimer does.
    KillTimer(m_nDelayedStartTimer != 0 ? m_nDelayedStartTimer : kTimerDelayedStart);
    m_nDelayedStartTimer = 0;
}

LRESULT CMainFrame::OnDelayedStart(WPARAM, LPARAM)
{
    try
    {
        CPrefs* pPrefs = GetAppPrefs();
        if (pPrefs == nullptr)
        {
            return 1;
        }
        // The rule sees only these copied values, with times as OLE dates counted in days. All the
        // conditions, portable mode included, are decided in IsUpdateCheckDue.
        CMainTimerRules::UpdateCheckFacts facts;
        facts.m_dNow = ClockNow().m_dt;
        facts.m_bPortable = IsPortableMode();
        facts.m_nStarts = pPrefs->m_nAIDCounter;
        facts.m_bCheckEnabled = pPrefs->m_bInternetCheckForAutoUpdate;
        facts.m_dFirstStart = pPrefs->m_dFirstStartDateTime;
        facts.m_dLastCheck = pPrefs->m_dLastCheckForUpdatesDateTime;
        if (CMainTimerRules::IsUpdateCheckDue(facts))
        {
            StartUpdateCheckThread(pPrefs->m_bInternetIncludeBetaWhenCheck);
        }
    }
    catch (...)
    {
    }
    return 1;
}

void CMainFrame::UpdateStatusBar()
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr || !pPrefs->m_bViewShowStatusBar || IsTearingDown())
    {
        return;
    }
    UpdateReadyPane();
    UpdateRemindersStatus();
    UpdateCaretPane();
}

// On odd minutes a stored server notice takes the place of the ready text.
void CMainFrame::UpdateReadyPane()
{
    CSStatusBar* pBar = GetStatusBar();
    StatusPane* pPane = pBar != nullptr ? pBar->FindPane(kPaneReady) : nullptr;
    if (pPane == nullptr)
    {
        return;
    }
    CString strText;
    CString strLink;
    COleDateTime now = ClockNow();
    CPrefsBase* pPrefs = GetPrefs();
    // At 10:07 a notice may show, at 10:08 the ready text returns. The status timer runs every 30
    // seconds, so the pane follows the change of minute within about half a minute.
    if (now.GetStatus() == COleDateTime::valid && now.GetMinute() % 2 == 1 && pPrefs != nullptr)
    {
        auto* pNotices = dynamic_cast<CServerNotifications*>(pPrefs->GetServerNotices());
        if (pNotices != nullptr)
        {
            pNotices->GetNoticeToShow(strText, strLink);
        }
    }
    // Covers even minutes, missing preferences and the absence of a notice alike. The link is
    // cleared too, so that the ready text never carries the link of a notice.
    if (strText.IsEmpty())
    {
        strText = LanguageText(m_pLanguage, L"MAIN_WND_STATUS_READY");
        strLink.Empty();
    }
    pPane->SetText(strText, strLink);
}

void CMainFrame::UpdateCaretPane()
{
    CSStatusBar* pBar = GetStatusBar();
    StatusPane* pPane = pBar != nullptr ? pBar->FindPane(kPaneCaret) : nullptr;
    if (pPane == nullptr)
    {
        return;
    }
    bool bEditor = m_nActivePane == PaneEditor && m_pEditor != nullptr;
    int nParagraph = 0;
    int nIndex = 0;
    // Without an active editor the position is not asked for, and FormatCaretPane returns an empty
    // string that clears the pane.
    if (bEditor)
    {
        m_pEditor->GetViewState(nullptr, nullptr, nullptr, &nParagraph, &nIndex);
    }
    pPane->SetText(CMainTimerRules::FormatCaretPane(bEditor, nParagraph, nIndex), CString());
}

void CMainFrame::UpdateRemindersStatus()
{
    CSStatusBar* pBar = GetStatusBar();
    StatusPane* pPane = pBar != nullptr ? pBar->FindPane(kPaneReminders) : nullptr;
    if (pPane == nullptr)
    {
        return;
    }
    // Before the window object is made there are no reminders to count, so the pane shows the text
    // for none.
    int nCount = m_pReminderWnd != nullptr ? m_pReminderWnd->GetReminderCount() : 0;
    CString strText;
    if (nCount > 0)
    {
        // Read once per process.
        static const CString s_strTemplate = LanguageText(m_pLanguage, L"MAIN_WND_STATUS_HAVE_REMINDERS");
        strText = CMainTimerRules::FormatReminderCount(s_strTemplate, nCount);
    }
    else
    {
        strText = LanguageText(m_pLanguage, L"MAIN_WND_STATUS_NO_REMINDERS");
    }
    pPane->SetText(strText, CString());
}

// The reminder window object, made on first need; its list changes show in pane 3.
void CMainFrame::EnsureReminderWindow()
{
    if (m_pReminderWnd == nullptr)
    {
        m_pReminderWnd = new CAlarmReminderDlg();
        // The handler captures this frame, so the reminder window must not report changes after
        // the frame is destroyed.
        m_pReminderWnd->SetRemindersChangedHandler([this]() { UpdateRemindersStatus(); });
    }
}
