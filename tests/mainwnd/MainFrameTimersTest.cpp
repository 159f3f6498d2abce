/*
 * Checks what the main window does on its timers, such as autosave, backup, the delayed start and
 * the status bar. Nothing waits for real time: SetClockOffsetSeconds moves the program's clock,
 * and Tick posts the timer message at the moment the test wants it. The results are read from the
 * stored note, the backup folder, the status bar panes and the recorded message boxes. The offset
 * holds for the whole process and counts from the real time, not from the previous offset, so a
 * later call replaces an earlier one.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/core/Clock.h"
#include "app/integration/ServerNotifications.h"

namespace
{
// The main window's timers with a clock the test moves.
class MainFrameTimersTest : public MainFrameTest
{
protected:
    void TearDown() override
    {
        // Done before the window closes, so that neither the rest of this test nor the next test
        // runs with a moved clock.
        SetClockOffsetSeconds(0.0);
        MainFrameTest::TearDown();
    }

    void Tick(UINT_PTR nTimer)
    {
        // Without a callback in the last argument the message goes to the window's own procedure,
        // just as when a timer set on the window runs out.
        m_pFrame->PostMessage(WM_TIMER, nTimer, 0);
        PumpPending();
    }

    // Runs one delayed-start tick; true when it posted the delayed start.
    bool DelayedStartPosted()
    {
        m_pFrame->RunDelayedStartTick();
        MSG msg;
        // The message is taken from the queue but not dispatched, so the delayed start itself does
        // not run, and a second call cannot find the same message again.
        return ::PeekMessageW(&msg, m_pFrame->m_hWnd, UWM_DELAYED_START, UWM_DELAYED_START, PM_REMOVE) != FALSE;
    }

    CString PaneText(int nPane)
    {
        StatusPane* pPane = m_pFrame->GetStatusBar()->FindPane(nPane);
        // A missing pane gives a text of its own, so it cannot pass for a pane that is empty.
        return pPane != nullptr ? pPane->GetShownText() : CString(L"(no pane)");
    }

    // Seconds to add to the clock so that its minute is odd (or even).
    static double OffsetToMinute(bool bOdd)
    {
        SetClockOffsetSeconds(0.0);
        COleDateTime now = ClockNow();
        // At 10:14:20 this is 41 seconds, which leads to 10:15:01, an odd minute. For an even one
        // another 60 seconds lead to 10:16:01. One second past the change keeps the reading clear
        // of the edge.
        double dOffset = 60.0 - now.GetSecond() + 1.0; // one second into the next minute
        bool bNextOdd = (now.GetMinute() + 1) % 2 == 1;
        // The step from minute 59 to 0 works too: 60 and 0 are both even.
        return bNextOdd == bOdd ? dOffset : dOffset + 60.0;
    }
};
} // namespace

TEST_F(MainFrameTimersTest, AutosaveStoresTheOpenNoteOnlyWithoutTheSavePrompt)
{
    OpenFrame();
    Select(Note(0));
    m_prefs.m_bPromptOnSavingChanges = true;
    Type(L" typed");
    Tick(CMainFrame::kTimerAutosave);
    EXPECT_EQ(CString(L"one"), StoredText(Note(0)));
    EXPECT_TRUE(m_pFrame->GetEditor()->IsModified());
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty()) << "no prompt pops up by itself";

    m_prefs.m_bPromptOnSavingChanges = false;
    Tick(CMainFrame::kTimerAutosave);
    EXPECT_EQ(CString(L"one typed"), StoredText(Note(0)));
    EXPECT_FALSE(m_pFrame->GetEditor()->IsModified());
}

// Never backed up, so a backup is due at once; it waits for 5 minutes of run
// time, 80 s without a key and 20 s without the mouse.
TEST_F(MainFrameTimersTest, BackupWaitsForAnIdleUser)
{
    m_prefs.m_strBackupPrefsBackupFolder = m_folder.File(L"backups");
    OpenFrame();
    CString strBackups = m_folder.File(L"backups\\notes.ddb - backup *");
    // Counts the files matching the pattern. A backup folder that does not exist yet makes the
    // search fail and counts as 0.
    auto backupCount = [&strBackups]() {
        int nCount = 0;
        WIN32_FIND_DATAW data;
        HANDLE hFind = ::FindFirstFileW(strBackups, &data);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
            {
                ++nCount;
            } while (::FindNextFileW(hFind, &data));
            ::FindClose(hFind);
        }
        return nCount;
    };

    Tick(CMainFrame::kTimerBackup);
    EXPECT_EQ(0, backupCount()) << "the program has just started";

    // 301 seconds is just past the 5 minutes of run time, so the fresh key stamp is what holds the
    // backup back now.
    SetClockOffsetSeconds(301);
    m_prefs.StampDate(CPrefsBase::DateLastKey);
    Tick(CMainFrame::kTimerBackup);
    EXPECT_EQ(0, backupCount()) << "a key was just pressed";

    // The key is now 81 seconds old and no longer in the way; the mouse is stamped at 382 seconds
    // and takes its place.
    SetClockOffsetSeconds(301 + 81);
    m_prefs.StampDate(CPrefsBase::DateLastMouse);
    Tick(CMainFrame::kTimerBackup);
    EXPECT_EQ(0, backupCount()) << "the mouse just moved";

    // At 404 seconds the mouse has rested for 22 seconds and the keyboard for 103, so all three
    // conditions are met for the first time.
    SetClockOffsetSeconds(301 + 81 + 22);
    Tick(CMainFrame::kTimerBackup);
    EXPECT_EQ(1, backupCount());
    EXPECT_NE(0.0, static_cast<DATE>(m_prefs.GetDate(CPrefsBase::DateLastBackup)));
    Tick(CMainFrame::kTimerBackup);
    EXPECT_EQ(1, backupCount()) << "not due again before the interval";
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty());
}

TEST_F(MainFrameTimersTest, DelayedStartNeverWhileMinimisedOrHiddenAndOnlyOnce)
{
    OpenFrame();
    EXPECT_FALSE(DelayedStartPosted()) << "the program has just started";
    // The clock stays at 121 seconds until the window is restored below, and there the start is
    // posted. So in between it is only the window's state that prevents it.
    SetClockOffsetSeconds(121);
    m_pFrame->ShowWindow(SW_MINIMIZE);
    PumpPending();
    EXPECT_FALSE(DelayedStartPosted());
    m_pFrame->ShowWindow(SW_HIDE);
    PumpPending();
    EXPECT_FALSE(DelayedStartPosted());

    m_pFrame->ShowWindow(SW_RESTORE);
    PumpPending();
    EXPECT_TRUE(DelayedStartPosted());
    EXPECT_FALSE(DelayedStartPosted());
    // Much later the start must still not be posted again, which shows that it happens once and
    // not at intervals.
    SetClockOffsetSeconds(3600);
    EXPECT_FALSE(DelayedStartPosted());
    EXPECT_EQ(1, m_pFrame->SendMessage(UWM_DELAYED_START, 0, 0));
}

TEST_F(MainFrameTimersTest, CaretPaneIsEmptyWhileTheTreeOrTheFolderViewIsActive)
{
    OpenFrame();
    Select(Note(0));
    m_pFrame->SetActivePane(CMainFrame::PaneEditor);
    // Selection positions count from zero and the pane counts from one, so a caret after the first
    // two letters of "one" reads as 1/3.
    m_pFrame->GetEditor()->SetSelection(2, 2);
    m_pFrame->UpdateCaretPane();
    EXPECT_EQ(CString(L"1/3"), PaneText(CMainFrame::kPaneCaret));

    for (int nPane : {CMainFrame::PaneTree, CMainFrame::PaneFolderView})
    {
        // The caret itself has not moved since the check above; only the active pane differs, and
        // that alone must empty the text.
        m_pFrame->SetActivePane(nPane);
        m_pFrame->UpdateCaretPane();
        EXPECT_EQ(CString(), PaneText(CMainFrame::kPaneCaret)) << nPane;
    }
}

TEST_F(MainFrameTimersTest, ReadyPaneShowsAServerNoticeOnOddMinutesAndRemindersPaneTheCount)
{
    OpenFrame();
    auto* pNotices = dynamic_cast<CServerNotifications*>(m_prefs.GetServerNotices());
    ASSERT_NE(nullptr, pNotices);
    pNotices->m_notices.Add(CServerNotice{L"Notice text", L"https://notice.test/", 0, 0, 99999, 5});
    CString strReady = m_language.GetString(L"MAIN_WND_STATUS_READY");
    ASSERT_FALSE(strReady.IsEmpty());
    EXPECT_NE(-1, CString(m_language.GetString(L"MAIN_WND_STATUS_HAVE_REMINDERS")).Find(L"^N"));

    SetClockOffsetSeconds(OffsetToMinute(true));
    Tick(CMainFrame::kTimerStatus);
    EXPECT_EQ(CString(L"Notice text"), PaneText(CMainFrame::kPaneReady));
    EXPECT_EQ(CString(L"https://notice.test/"), m_pFrame->GetStatusBar()->FindPane(CMainFrame::kPaneReady)->GetLink());

    // The offset is worked out afresh from the real time, so this call does not depend on the one
    // for the odd minute.
    SetClockOffsetSeconds(OffsetToMinute(false));
    Tick(CMainFrame::kTimerStatus);
    EXPECT_EQ(strReady, PaneText(CMainFrame::kPaneReady));
    // The link has to go together with the notice, or a click on the ready text would still open
    // the notice's page.
    EXPECT_EQ(CString(), m_pFrame->GetStatusBar()->FindPane(CMainFrame::kPaneReady)->GetLink());

    m_pFrame->UpdateRemindersStatus();
    CString strNone = m_language.GetString(L"MAIN_WND_STATUS_NO_REMINDERS");
    EXPECT_FALSE(strNone.IsEmpty());
    EXPECT_EQ(strNone, PaneText(CMainFrame::kPaneReminders));
}

TEST_F(MainFrameTimersTest, ABackupThatKeepsFailingIsToldOnce)
{
    // Under Wine, drive Z: usually shows the Unix root, so this is the proc file system, where a
    // backup folder cannot be made. On systems without such a path the test is skipped.
    const CString strUnwritable = L"Z:\\proc"; // no one creates files there
    if (GetFileAttributesW(strUnwritable) == INVALID_FILE_ATTRIBUTES)
    {
        GTEST_SKIP() << "no Z:\\proc to make a backup fail";
    }
    m_prefs.m_strBackupPrefsBackupFolder = strUnwritable;
    OpenFrame();
    for (int i = 0; i < 3; ++i)
    {
        // The ticks come at 3600, 3660 and 3720 seconds, long after the start, so the run time
        // does not hold the backup back.
        SetClockOffsetSeconds(3600 + 60 * i);
        Tick(CMainFrame::kTimerBackup);
    }
    EXPECT_EQ(1u, ScriptedBoxes::s_texts.size());
    // A failed backup must not be stamped as done. The date stays at zero, so the backup remains
    // due, and the single box is not merely the result of later ticks having nothing to do.
    EXPECT_EQ(0.0, static_cast<DATE>(m_prefs.GetDate(CPrefsBase::DateLastBackup)));
}
