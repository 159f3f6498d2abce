// The reminder window: which due occurrences it lists, dismissing, snoozing,
// the stored lists, the alarm sound and the event it sends.
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/core/Prefs.h"
#include "app/dialogs/AlarmReminderList.h"
#include "app/integration/ServerNotifications.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/Clock.h"
#include "Shared/core/Language.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 1 March 2027; the tests' clock stands at noon of it.
const double kDay = 46447.0;
// OLE dates hold the time of day as the fraction, so noon is 46447.5.
const double kNoon = kDay + 0.5;
// Minutes of the day times this give a due time: 11:30 is 690 minutes, about 0.479 of a day.
const double kMinute = 1.0 / 1440;

// The sound hook is a plain function pointer without a context argument, so the recorded events
// live in a function static. They last across tests, and each user has to clear them first.
std::vector<std::wstring>& PlayedSounds()
{
    static std::vector<std::wstring> played;
    return played;
}

void RecordSound(LPCWSTR pszEvent, int)
{
    PlayedSounds().push_back(pszEvent);
}

std::vector<DWORD>& Beeps()
{
    static std::vector<DWORD> beeps;
    return beeps;
}

// Keeps the frequencies in playing order; the duration is not recorded.
void RecordBeep(DWORD nFrequency, DWORD)
{
    Beeps().push_back(nFrequency);
}

// Counts the alarm event alone, because the hook may also record other interface sounds.
int AlarmSounds()
{
    int n = 0;
    for (const std::wstring& event : PlayedSounds())
    {
        n += event == L"Alarm" ? 1 : 0;
    }
    return n;
}

// Moves the clock so that ClockNow reads dWhen (an OLE date).
void SetClockTo(double dWhen)
{
    // The old offset has to go first, otherwise ClockNow would include it and the new offset would
    // be wrong by that amount.
    SetClockOffsetSeconds(0);
    const double dReal = static_cast<double>(ClockNow());
    // The difference is in days, hence 86400 seconds each. The clock runs on from the new time, so
    // tests comparing times need a small tolerance.
    SetClockOffsetSeconds((dWhen - dReal) * 86400.0);
}

// Builds the key of one occurrence: item, alarm number and due time. The second time is left at
// its default; for snoozed entries the tests set it to the end of the snooze.
DueAlarmEntry Occurrence(const CTreeNode* pItem, int nNumber, double dDue)
{
    DueAlarmEntry entry;
    entry.m_due = COleDateTime(dDue);
    entry.m_itemId = pItem->GetId();
    entry.m_nAlarmNumber = nNumber;
    return entry;
}

void Store(CMemFile& file, CDueAlarmArray& list)
{
    // Emptying the file first keeps the tail of a longer, older list from staying behind the new
    // one.
    file.SetLength(0);
    list.Serialize(file, true);
    // Reading starts at the current position, so the file is handed over rewound.
    file.SeekToBegin();
}

CDueAlarmArray Stored(CMemFile& file)
{
    CDueAlarmArray list;
    file.SeekToBegin();
    list.Serialize(file, false);
    // Rewound again after the check, so that a later reader still finds the list at the start.
    file.SeekToBegin();
    return list;
}

// Listens for the open-alarm event.
class OpenAlarmSink : public CAppEventSink
{
public:
    // Events are recorded from construction on, so a test creates the sink just before the action
    // it watches.
    OpenAlarmSink() { Subscribe(APPEVT_OPEN_ALARM_ITEM); }
    bool OnAppEvent(const CAppEvent& event) override
    {
        m_events.push_back(event);
        return true;
    }
    std::vector<CAppEvent> m_events;
};

// The English module's build and signature, and a program build that takes
// the default skin.
class ReminderHost : public TestLogHost
{
public:
    ReminderHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 100000; }
};

// Gives each test an empty data file, fresh preferences, a clock at noon and a sound recorder. The
// dialog is made on demand by Dialog(), so a test can first write the stored lists that it is
// going to read.
class AlarmReminderDlgTest : public ::testing::Test
{
protected:
    AlarmReminderDlgTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ResetPrefsLocationCache();
        // Removes the whole key from the current user's registry, so settings saved by an earlier
        // test cannot leak in.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(
            FindResourceFolder(GetModuleFolder(), ResourceFolderSkins) + L"Vevo Rovar\\SkinInfo.ini", L"", false));
        // The clock is moved before the preferences and the data centre are made, so both start
        // out at the test's time.
        SetClockTo(kNoon);
        m_pPrefs = MakePrefs();
        m_pPrefs->Load();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_data.File(L"test.ddb"), nullptr));
        PlayedSounds().clear();
        SetUISoundHook(&RecordSound);
    }

    // Takes things down in the reverse order of their use: the hooks, then the dialog, then the
    // data centre and the preferences it works with. The clock offset is global and must go back
    // to zero for the tests that follow.
    void TearDown() override
    {
        SetUISoundHook(nullptr);
        CAlarmReminderDlg::SetBeepHook(nullptr);
        m_pDialog.reset();
        m_pDataCenter.reset();
        m_pPrefs.reset();
        SetClockOffsetSeconds(0);
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
    }

    // Makes an empty preferences object that still needs Load. Replacing m_pPrefs with a new one
    // stands in for a program restart.
    static std::unique_ptr<CPrefs> MakePrefs()
    {
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        return std::make_unique<CPrefs>(std::move(parts));
    }

    // A note with a once-only alarm today at the given minute of the day.
    CNoteItem* AddNoteWithAlarm(LPCWSTR pszTitle, int nMinuteOfDay, int nNumber = 1)
    {
        auto* pNote = static_cast<CNoteItem*>(Root()->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        AddAlarm(pNote, nMinuteOfDay, nNumber);
        return pNote;
    }

    void AddAlarm(CNoteItem* pNote, int nMinuteOfDay, int nNumber)
    {
        CAlarmInfo alarm;
        alarm.m_strDescription = L"Call back";
        alarm.m_nStartDay = static_cast<int>(kDay);
        // Start and end are the same day, so the alarm has exactly one occurrence.
        alarm.m_nEndDay = static_cast<int>(kDay);
        alarm.m_dTimeOfDay = nMinuteOfDay * kMinute;
        alarm.m_nKind = CAlarmInfo::Once;
        alarm.m_nNumber = nNumber;
        // The result is used without a check, so the call must return an array even for a new note
        // that has no alarms yet.
        pNote->GetAlarms(true)->Add(alarm);
        pNote->SaveAlarms();
    }

    CAlarmReminderDlg& Dialog()
    {
        // Creates the dialog on first use, also right after NewDialog. Stored lists that a test
        // prepares should be written before this call.
        if (!m_pDialog)
        {
            m_pDialog = std::make_unique<CAlarmReminderDlg>();
            // Counts the notifications, so tests can check that a change in the reminders was
            // reported.
            m_pDialog->SetRemindersChangedHandler([this] { ++m_nStatusUpdates; });
        }
        return *m_pDialog;
    }

    // The timer's call (not manual) or the reminders command's (manual).
    void Tick(bool bManual = false, bool bForce = true)
    {
        // The pointer is set before the call, and its address is passed on because the dialog sets
        // it to null when destroyed.
        m_pOwnerPtr = &Dialog();
        Dialog().ShowDueAlarms(Scheduler(), &m_pOwnerPtr, bManual, bForce);
    }

    // Only destroys the old dialog; the next call of Dialog() makes the new one, which reads the
    // stored lists again.
    void NewDialog() { m_pDialog.reset(); }

    // Counts how often the message occurs in the log by searching on from one past the last hit.
    // The log keeps growing during a test, so callers compare the count before and after.
    int LoggedLoadErrors() const
    {
        const CString strLog = m_host.ReadLog();
        int nCount = 0;
        for (int nAt = strLog.Find(L"snoozed/dismissed alarms"); nAt >= 0;
             nAt = strLog.Find(L"snoozed/dismissed alarms", nAt + 1))
        {
            ++nCount;
        }
        return nCount;
    }

    // Looks at the member directly, because going through Dialog() would create a dialog just by
    // asking.
    bool Visible() { return m_pDialog && m_pDialog->GetSafeHwnd() && ::IsWindowVisible(m_pDialog->GetSafeHwnd()); }
    bool Enabled(int nId) { return ::IsWindowEnabled(Dialog().GetButton(nId)->GetSafeHwnd()) != FALSE; }
    CAlarmReminderList& List() { return *Dialog().GetList(); }
    // Row -1 leaves the list without a current row.
    void SelectRow(int nRow) { List().SetCurRow(nRow); }
    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }
    CAlarmScheduler* Scheduler() { return m_pDataCenter->GetAlarmScheduler(); }

    ReminderHost m_host;
    CLanguage m_language;
    CSkin m_skin;
    TempFolder m_data;
    std::unique_ptr<CPrefs> m_pPrefs;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    std::unique_ptr<CAlarmReminderDlg> m_pDialog;
    // The slot a real owner would keep for the dialog. It has to be alive when the dialog is
    // destroyed, since the dialog writes null to it.
    CAlarmReminderDlg* m_pOwnerPtr = nullptr;
    int m_nStatusUpdates = 0;
};
} // namespace

TEST_F(AlarmReminderDlgTest, DueOccurrencesAreListedUnlessDismissedOrSnoozed)
{
    enum Seed
    {
        None,
        DismissA,
        SnoozeBAhead,
        SnoozeBOver
    };
    struct Case
    {
        std::vector<Seed> stored;
        int nRows;
        bool bShown;
        int nSnoozedAfter;
    };
    // At noon A (11:30) and B (11:45) are due. With A dismissed only B is left; B snoozed until
    // 12:05 leaves no row and a hidden window, while a snooze that ended at 11:59 brings B back
    // and removes its snooze entry.
    const Case cases[] = {{{None}, 2, true, 0},
                          {{DismissA}, 1, true, 0},
                          {{DismissA, SnoozeBAhead}, 0, false, 1},
                          {{DismissA, SnoozeBOver}, 1, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rows " << c.nRows << " stored " << c.stored.size());
        // The old dialog goes first, so that the lists stored for this case are read by a new one.
        NewDialog();
        Root()->DeleteChildNodes();
        CNoteItem* pA = AddNoteWithAlarm(L"A", 11 * 60 + 30);
        CNoteItem* pB = AddNoteWithAlarm(L"B", 11 * 60 + 45);
        AddNoteWithAlarm(L"Later", 13 * 60); // not due yet
        CDueAlarmArray dismissed;
        CDueAlarmArray snoozed;
        for (Seed s : c.stored)
        {
            if (s == DismissA)
            {
                dismissed.Add(Occurrence(pA, 1, kDay + (11 * 60 + 30) * kMinute));
            }
            else if (s != None)
            {
                DueAlarmEntry entry = Occurrence(pB, 1, kDay + (11 * 60 + 45) * kMinute);
                // Either 12:05, still ahead of the clock, or 11:59, already over.
                entry.m_second = COleDateTime(kNoon + (s == SnoozeBAhead ? 5 : -1) * kMinute);
                snoozed.Add(entry);
            }
        }
        Store(m_pPrefs->m_alarmsDismissed, dismissed);
        Store(m_pPrefs->m_alarmsSnoozed, snoozed);
        PlayedSounds().clear();

        Tick();
        EXPECT_EQ(c.nRows, Dialog().GetReminderCount());
        EXPECT_EQ(c.bShown, Visible());
        // One sound for the window as a whole, even when two rows arrive together.
        EXPECT_EQ(c.bShown ? 1 : 0, AlarmSounds());
        EXPECT_EQ(c.nSnoozedAfter, Dialog().GetSnoozed().GetSize());
        // The stored list must match the one in memory without an explicit save of the dialog.
        EXPECT_EQ(c.nSnoozedAfter, Stored(m_pPrefs->m_alarmsSnoozed).GetSize());

        // Reported again (also with another due time): not listed twice.
        Tick();
        EXPECT_EQ(c.nRows, Dialog().GetReminderCount());
    }
}

TEST_F(AlarmReminderDlgTest, ButtonsFollowTheRowsAndTheCurrentRow)
{
    // A manual call opens the window with no reminders, the one state in which even dismiss all is
    // disabled.
    Tick(true);
    EXPECT_FALSE(Enabled(CAlarmReminderDlg::kDismissAllId));
    EXPECT_FALSE(Enabled(CAlarmReminderDlg::kOpenId));

    AddNoteWithAlarm(L"A", 11 * 60);
    Tick();
    ASSERT_EQ(1, Dialog().GetReminderCount());
    // Dismiss all needs only rows, while open, dismiss and snooze act on the current row and need
    // one.
    SelectRow(-1);
    EXPECT_TRUE(Enabled(CAlarmReminderDlg::kDismissAllId));
    for (int nId : {CAlarmReminderDlg::kOpenId, CAlarmReminderDlg::kDismissId, CAlarmReminderDlg::kSnoozeId})
    {
        EXPECT_FALSE(Enabled(nId)) << nId;
    }
    SelectRow(0);
    for (int nId : {CAlarmReminderDlg::kOpenId, CAlarmReminderDlg::kDismissId, CAlarmReminderDlg::kSnoozeId})
    {
        EXPECT_TRUE(Enabled(nId)) << nId;
    }
    EXPECT_TRUE(::IsWindowEnabled(Dialog().GetSnoozeChoice()->GetSafeHwnd()));
}

TEST_F(AlarmReminderDlgTest, SnoozeChoicesAreThirteenDurationsInMinutes)
{
    Tick(true);
    CSDropButtonEx* pChoice = Dialog().GetSnoozeChoice();
    EXPECT_EQ(CAlarmReminderDlg::kDefaultSnoozeMinutes, pChoice->GetSelectedId());
    // The choices run from 2 minutes to 12 hours, and their ids are the minutes themselves.
    for (int nMinutes : {2, 5, 10, 15, 30, 60, 120, 180, 240, 360, 480, 600, 720})
    {
        pChoice->SelectItemById(nMinutes);
        EXPECT_EQ(nMinutes, pChoice->GetSelectedId());
    }
    pChoice->SelectItemById(7); // not a choice: stays
    EXPECT_EQ(720, pChoice->GetSelectedId());
}

TEST_F(AlarmReminderDlgTest, SnoozedOccurrenceReturnsOnceItsTimeHasCome)
{
    AddNoteWithAlarm(L"A", 11 * 60);
    Tick();
    ASSERT_EQ(1, Dialog().GetReminderCount());
    SelectRow(0);
    // Snoozing at 12:00 for ten minutes ends at 12:10. The tick at 12:09 must stay silent, and the
    // one at 12:11 must list the row again with a sound.
    Dialog().GetSnoozeChoice()->SelectItemById(10);
    const int nUpdates = m_nStatusUpdates;
    Dialog().OnSnooze();
    EXPECT_EQ(0, Dialog().GetReminderCount());
    EXPECT_FALSE(Visible());
    EXPECT_GT(m_nStatusUpdates, nUpdates);
    CDueAlarmArray stored = Stored(m_pPrefs->m_alarmsSnoozed);
    ASSERT_EQ(1, stored.GetSize());
    // Two seconds of tolerance, because the test clock keeps running between setting it and
    // snoozing.
    EXPECT_NEAR(kNoon + 10 * kMinute, static_cast<double>(stored[0].m_second), 2.0 / 86400);

    PlayedSounds().clear();
    SetClockTo(kNoon + 9 * kMinute);
    Tick(false, false);
    EXPECT_EQ(0, Dialog().GetReminderCount());
    EXPECT_FALSE(Visible());
    EXPECT_EQ(0, AlarmSounds());

    SetClockTo(kNoon + 11 * kMinute);
    Tick(false, false);
    EXPECT_EQ(1, Dialog().GetReminderCount());
    EXPECT_TRUE(Visible());
    EXPECT_EQ(1, AlarmSounds());
    // Once the row is back, its snooze entry must be gone from memory and from the preferences.
    EXPECT_EQ(0, Dialog().GetSnoozed().GetSize());
    EXPECT_EQ(0, Stored(m_pPrefs->m_alarmsSnoozed).GetSize());
}

TEST_F(AlarmReminderDlgTest, DismissAndSnoozeSurviveSavingAndLoadingThePreferences)
{
    CNoteItem* pA = AddNoteWithAlarm(L"A", 11 * 60);
    CNoteItem* pB = AddNoteWithAlarm(L"B", 11 * 60 + 10);
    Tick();
    ASSERT_EQ(2, Dialog().GetReminderCount());
    // Row 0 is A, due first; after it is dismissed B moves up to row 0.
    SelectRow(0);
    Dialog().OnDismiss();
    ASSERT_EQ(1, Dialog().GetReminderCount());
    EXPECT_TRUE(Visible());
    SelectRow(0);
    Dialog().GetSnoozeChoice()->SelectItemById(120);
    Dialog().OnSnooze();
    EXPECT_EQ(0, Dialog().GetReminderCount());
    EXPECT_FALSE(Visible());
    ASSERT_TRUE(m_pPrefs->Save());

    // The dialog goes before the preferences it works with. The cleared cache and the new object
    // then make sure that the lists come from storage and not from memory.
    NewDialog();
    m_pPrefs.reset();
    ResetPrefsLocationCache();
    m_pPrefs = MakePrefs();
    m_pPrefs->Load();
    ASSERT_EQ(1, Dialog().GetDismissed().GetSize());
    EXPECT_TRUE(Dialog().GetDismissed()[0].IsSame(Occurrence(pA, 1, kDay + 11 * 60 * kMinute)));
    // A dismissed entry has no end time, so its second time stays zero.
    EXPECT_EQ(0.0, static_cast<double>(Dialog().GetDismissed()[0].m_second));
    ASSERT_EQ(1, Dialog().GetSnoozed().GetSize());
    EXPECT_TRUE(Dialog().GetSnoozed()[0].IsSame(Occurrence(pB, 1, kDay + 11 * 60 * kMinute + 10 * kMinute)));
    // A is dismissed and B is snoozed until about 14:00, so nothing may be listed at noon.
    Tick();
    EXPECT_EQ(0, Dialog().GetReminderCount());

    // Read more than five days after the due times: both entries are dropped.
    NewDialog();
    // Noon on 7 March is a little over six days after the due times of 11:00 and 11:10.
    SetClockTo(kDay + 6.5);
    EXPECT_EQ(0, Dialog().GetDismissed().GetSize());
    EXPECT_EQ(0, Dialog().GetSnoozed().GetSize());
}

TEST_F(AlarmReminderDlgTest, DamagedStoredListStartsEmptyAndIsLogged)
{
    CNoteItem* pA = AddNoteWithAlarm(L"A", 11 * 60);
    const INT32 nHuge = 0x7FFFFFFF;
    const INT32 nNegative = -3;
    const INT32 nTwo = 2;
    struct Case
    {
        const char* pszName;
        const void* pCount;
    };
    // Each case must be rejected without reading past the data: a count of about two billion, a
    // count below zero, and a count of two with too few bytes behind it.
    const Case cases[] = {{"huge count", &nHuge}, {"negative count", &nNegative}, {"truncated entries", &nTwo}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        NewDialog();
        // Four bytes of count followed by 30 zero bytes of entry data.
        BYTE bytes[4 + 30] = {};
        std::memcpy(bytes, c.pCount, 4);
        m_pPrefs->m_alarmsDismissed.SetLength(0);
        m_pPrefs->m_alarmsDismissed.Write(bytes, sizeof(bytes));
        m_pPrefs->m_alarmsDismissed.SeekToBegin();
        CDueAlarmArray snoozed;
        DueAlarmEntry entry = Occurrence(pA, 1, kDay + 11 * 60 * kMinute);
        entry.m_second = COleDateTime(kNoon + kMinute);
        snoozed.Add(entry);
        Store(m_pPrefs->m_alarmsSnoozed, snoozed);

        // Taken before the first Dialog() call of this case, since the new dialog logs the error
        // when it loads the list.
        const int nLogged = LoggedLoadErrors();
        EXPECT_EQ(0, Dialog().GetDismissed().GetSize());
        EXPECT_EQ(1, Dialog().GetSnoozed().GetSize()); // the sound list still loads
        EXPECT_EQ(nLogged + 1, LoggedLoadErrors());
        // The snooze ended at 12:01, so at 12:02 the occurrence is due again and gives one row.
        SetClockTo(kNoon + 2 * kMinute);
        Tick();
        EXPECT_EQ(1, Dialog().GetReminderCount());
        // Back to noon, so that the snooze of the next case again lies ahead of the clock.
        SetClockTo(kNoon);
    }
}

TEST_F(AlarmReminderDlgTest, ManualCallShowsTheWindowWithoutSound)
{
    Tick(false);
    EXPECT_FALSE(Visible()); // the timer with nothing new
    EXPECT_EQ(0, AlarmSounds());

    Tick(true);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(0, Dialog().GetReminderCount());
    EXPECT_EQ(0, AlarmSounds());

    // Closing hides; the owner's pointer stays and the object lives on.
    Dialog().SendMessage(WM_CLOSE);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(&Dialog(), m_pOwnerPtr);

    AddNoteWithAlarm(L"A", 11 * 60);
    // A new reminder found by a manual call is listed without a sound, unlike one found by the
    // timer.
    Tick(true);
    EXPECT_EQ(1, Dialog().GetReminderCount());
    EXPECT_EQ(0, AlarmSounds());
    Dialog().OnCancel();
    // The hidden dialog still holds its row. A timer call finding only that row must neither
    // reopen the window nor play a sound.
    Tick(false, false);
    EXPECT_FALSE(Visible()); // nothing new
    EXPECT_EQ(0, AlarmSounds());
    Tick(true, false);
    EXPECT_TRUE(Visible()); // the rows stayed
    EXPECT_EQ(1, Dialog().GetReminderCount());

    NewDialog();
    // Destroying the dialog clears the owner's pointer, so the owner isn't left with a dangling
    // one.
    EXPECT_EQ(nullptr, m_pOwnerPtr);
}

TEST_F(AlarmReminderDlgTest, OpenSendsTheItemAndAlarmNumberAndKeepsTheRow)
{
    CNoteItem* pA = AddNoteWithAlarm(L"A", 11 * 60, 3);
    Tick();
    ASSERT_EQ(1, Dialog().GetReminderCount());
    OpenAlarmSink sink;
    Dialog().SendMessage(WM_COMMAND, CAlarmReminderDlg::kOpenId);
    EXPECT_TRUE(sink.m_events.empty()); // no current row

    SelectRow(0);
    Dialog().SendMessage(WM_COMMAND, CAlarmReminderDlg::kOpenId);
    ASSERT_EQ(1u, sink.m_events.size());
    const CAppEvent& event = sink.m_events[0];
    EXPECT_EQ(APPEVT_OPEN_ALARM_ITEM, event.m_nCode);
    CRecordId id;
    // The payload is the record id followed directly by the alarm number as a 32-bit integer;
    // copying the bytes avoids depending on their alignment.
    id.LoadFrom(event.m_payload);
    EXPECT_EQ(pA->GetId(), id);
    INT32 nNumber = 0;
    std::memcpy(&nNumber, event.m_payload + CRecordId::kByteSize, sizeof(nNumber));
    EXPECT_EQ(3, nNumber);
    // Opening an item is not dismissing it, so the reminder stays listed.
    EXPECT_EQ(1, Dialog().GetReminderCount());
    EXPECT_TRUE(Visible());

    // The list's go-to menu item does the same.
    ASSERT_NE(nullptr, List().GetGoToMenu());
    EXPECT_EQ(1, List().GetGoToMenu()->GetItemCount());
    EXPECT_EQ(0, List().GetGoToMenu()->IndexOf(CAlarmReminderList::kGoToId));
    List().SendMessage(WM_COMMAND, CAlarmReminderList::kGoToId);
    // One event from the button and one from the menu.
    EXPECT_EQ(2u, sink.m_events.size());
}

TEST_F(AlarmReminderDlgTest, DeletedItemTakesAllItsRows)
{
    CNoteItem* pA = AddNoteWithAlarm(L"A", 11 * 60, 1);
    AddAlarm(pA, 11 * 60 + 5, 2);
    AddNoteWithAlarm(L"B", 11 * 60 + 10);
    Tick();
    ASSERT_EQ(3, Dialog().GetReminderCount());
    const int nUpdates = m_nStatusUpdates;
    // Removing the note must take both of its alarms out of the list at once, leaving only B of
    // the three rows.
    Root()->RemoveChild(pA);
    EXPECT_EQ(1, Dialog().GetReminderCount());
    EXPECT_GT(m_nStatusUpdates, nUpdates);
    SelectRow(0);
    DueAlarmEntry entry;
    ASSERT_TRUE(List().GetRowAlarm(0, entry));
    // A row past the end answers false instead of giving an entry.
    EXPECT_FALSE(List().GetRowAlarm(1, entry));
}

TEST_F(AlarmReminderDlgTest, DismissAllStoresEveryRowAndHides)
{
    for (int i = 0; i < 5; ++i)
    {
        // Five separate notes, due from 10:00 to 10:04.
        AddNoteWithAlarm(L"N", 10 * 60 + i);
    }
    Tick();
    ASSERT_EQ(5, Dialog().GetReminderCount());
    const int nUpdates = m_nStatusUpdates;
    Dialog().SendMessage(WM_COMMAND, CAlarmReminderDlg::kDismissAllId);
    EXPECT_EQ(0, Dialog().GetReminderCount());
    EXPECT_FALSE(Visible());
    EXPECT_GT(m_nStatusUpdates, nUpdates);
    EXPECT_EQ(5, Stored(m_pPrefs->m_alarmsDismissed).GetSize());
    EXPECT_FALSE(Enabled(CAlarmReminderDlg::kDismissAllId));
}

TEST_F(AlarmReminderDlgTest, AlwaysOnTopMakesTheWindowTopmost)
{
    for (bool bOnTop : {false, true})
    {
        // A new window for each setting, so the styles checked below are those it was created
        // with.
        NewDialog();
        m_pPrefs->m_bAlwaysOnTop = bOnTop;
        Tick(true);
        const LONG_PTR nExStyle = ::GetWindowLongPtrW(Dialog().GetSafeHwnd(), GWL_EXSTYLE);
        EXPECT_EQ(bOnTop, (nExStyle & WS_EX_TOPMOST) != 0);
        // This style gives the window its own taskbar button.
        EXPECT_NE(0, nExStyle & WS_EX_APPWINDOW);
        // For a popup window GetParent returns the owner, so null means that it has none.
        EXPECT_EQ(nullptr, ::GetParent(Dialog().GetSafeHwnd()));
        wchar_t szClass[64] = {};
        ::GetClassNameW(Dialog().GetSafeHwnd(), szClass, 64);
        EXPECT_STREQ(L"AlarmReminderDlg", szClass);
    }
}

// Uses no fixture, so there is no skin to supply a sound and the fallback has to play.
TEST(AlarmReminderSound, WithoutAPlayableSoundTheTwentyBeepSweepPlays)
{
    Beeps().clear();
    CAlarmReminderDlg::SetBeepHook(&RecordBeep);
    CAlarmReminderDlg::PlayAlarmSound(); // no sound manager: nothing plays
    // The hook is static and would otherwise stay in place for later tests.
    CAlarmReminderDlg::SetBeepHook(nullptr);
    // Up from 500 to 2900 in steps of 200 (13 beeps), down from 3000 to 1000 in steps of 400 (6
    // beeps), then a last one at 1700: 20 in all.
    const std::vector<DWORD> expected = {500,  700,  900,  1100, 1300, 1500, 1700, 1900, 2100, 2300,
                                         2500, 2700, 2900, 3000, 2600, 2200, 1800, 1400, 1000, 1700};
    EXPECT_EQ(expected, Beeps());
}
