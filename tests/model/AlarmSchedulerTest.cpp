// Which alarms of the tree are due on a given day.
#include "tests/model/ModelTestSupport.h"

#include "Shared/framework/CMemFile.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/NoteItem.h"

#include <cmath>

namespace
{
// A day well inside the OLE range: 1 March 2027.
const double kDay = 46447.0;
// OLE dates count days, so a time of day is a fraction: 09:00 on kDay is 46447 + 9/24 = 46447.375.
const double kOneMinute = 1.0 / 1440;

// Start and end day are the same even for the repeating alarm below, which starts on kDay - 10 and
// is still expected on kDay - 1 and kDay. Those are 9 and 10 days after the start, so the interval
// left at its default has to be one day.
CAlarmInfo AlarmAt(int nDay, double dTimeOfDay, int nKind = CAlarmInfo::Once)
{
    CAlarmInfo alarm;
    alarm.m_nStartDay = nDay;
    alarm.m_nEndDay = nDay;
    alarm.m_dTimeOfDay = dTimeOfDay;
    alarm.m_nKind = nKind;
    return alarm;
}
} // namespace

class AlarmSchedulerTest : public ModelTest
{
protected:
    CAlarmScheduler& Scheduler() { return *m_pDataCenter->GetAlarmScheduler(); }
};

TEST_F(AlarmSchedulerTest, TodaysAlarmIsDueOnceItsTimeHasCome)
{
    CNoteItem* pNote = AddNote(Root(), L"Meeting");
    pNote->GetAlarms(true)->Add(AlarmAt(static_cast<int>(kDay), 9.0 / 24));
    pNote->SaveAlarms();

    CDueAlarmArray due;
    // The result tells that the list was built, not that something is due: a minute early it is
    // true with an empty list.
    EXPECT_TRUE(Scheduler().CollectDueAlarms(due, false, false, kDay + 9.0 / 24 - kOneMinute));
    EXPECT_EQ(0, due.GetSize());
    EXPECT_NEAR(kDay + 9.0 / 24, Scheduler().GetNextTime(), 1e-9);

    EXPECT_TRUE(Scheduler().CollectDueAlarms(due, false, false, kDay + 9.0 / 24 + 10.0 / 86400));
    ASSERT_EQ(1, due.GetSize());
    EXPECT_EQ(pNote->GetId(), due[0].m_itemId);
    EXPECT_EQ(1, due[0].m_nAlarmNumber);
    EXPECT_NEAR(kDay + 9.0 / 24, static_cast<double>(due[0].m_due), 1e-9);
}

TEST_F(AlarmSchedulerTest, YesterdaysOccurrencesComeFirstAndProtectedFoldersCount)
{
    CFolderItem* pPrivate = AddFolder(Root(), L"Private");
    pPrivate->SetPassword(L"pw", CString());
    pPrivate->GetAlarms(true)->Add(AlarmAt(static_cast<int>(kDay) - 1, 23.0 / 24));
    CNoteItem* pDaily = AddNote(pPrivate, L"Daily");
    pDaily->GetAlarms(true)->Add(AlarmAt(static_cast<int>(kDay) - 10, 6.0 / 24, CAlarmInfo::EveryNDays));

    CDueAlarmArray due;
    // At 05:00 the daily alarm's latest occurrence is yesterday's 06:00, as today's is still an
    // hour ahead. The 23:00 entry of the folder is expected before the 06:00 entry of the note
    // inside it, so the list is not in ascending order of time.
    ASSERT_TRUE(Scheduler().CollectDueAlarms(due, false, true, kDay + 5.0 / 24));
    ASSERT_EQ(2, due.GetSize());
    EXPECT_EQ(pPrivate->GetId(), due[0].m_itemId); // yesterday 23:00
    EXPECT_EQ(pDaily->GetId(), due[1].m_itemId);   // yesterday 06:00
    EXPECT_NEAR(kDay - 1 + 6.0 / 24, static_cast<double>(due[1].m_due), 1e-9);

    // Nothing changed and today's 06:00 still ahead: no rebuild, out left alone.
    CDueAlarmArray untouched;
    // The blank entry is a marker: clearing or rebuilding the array would change its size from 1.
    untouched.Add(DueAlarmEntry());
    EXPECT_FALSE(Scheduler().CollectDueAlarms(untouched, true, false, kDay + 5.5 / 24));
    EXPECT_EQ(1, untouched.GetSize());

    // Once it has passed, today's occurrence joins the list.
    ASSERT_TRUE(Scheduler().CollectDueAlarms(due, true, false, kDay + 7.0 / 24));
    // Time alone brought the rebuild, with no change in the tree. Yesterday's two entries are
    // still expected although the third argument is now false.
    ASSERT_EQ(3, due.GetSize());
    EXPECT_EQ(pDaily->GetId(), due[2].m_itemId);
}

TEST_F(AlarmSchedulerTest, InvalidationFollowsRemovalsAndAlarmCarriers)
{
    CNoteItem* pPlain = AddNote(Root(), L"Plain");
    CDueAlarmArray due;
    // Collecting leaves the scheduler fresh, so each later check sees only the effect of the step
    // just before it.
    Scheduler().CollectDueAlarms(due, false, true, kDay);
    ASSERT_FALSE(Scheduler().IsDirty());
    pPlain->SetTitle(L"Renamed", true); // item changed, no alarms: stays fresh
    EXPECT_FALSE(Scheduler().IsDirty());

    pPlain->GetAlarms(true)->Add(AlarmAt(static_cast<int>(kDay), 0.5));
    // The notice is about the title, not the alarms; that the item carries an alarm is enough to
    // make the list stale.
    pPlain->NotifyChanged(kTreeChangeTitle);
    EXPECT_TRUE(Scheduler().IsDirty());

    Scheduler().CollectDueAlarms(due, false, true, kDay);
    ASSERT_FALSE(Scheduler().IsDirty());
    Root()->RemoveChild(pPlain); // item removed
    EXPECT_TRUE(Scheduler().IsDirty());
}

TEST(DueAlarmEntry, SamenessToleratesHalfASecond)
{
    DueAlarmEntry a;
    a.m_due = COleDateTime(kDay + 0.5);
    a.m_itemId = CRecordId(3u);
    a.m_nAlarmNumber = 2;
    DueAlarmEntry b;
    // Starting from a full copy, each check below differs from the original in one field only.
    b.CopyFrom(a);
    b.m_due = COleDateTime(kDay + 0.5 + 0.3 / 86400);
    EXPECT_TRUE(a.IsSame(b));
    b.m_due = COleDateTime(kDay + 0.5 + 0.6 / 86400);
    EXPECT_FALSE(a.IsSame(b));
    b.m_due = a.m_due;
    b.m_nAlarmNumber = 3;
    EXPECT_FALSE(a.IsSame(b));
}

TEST(DueAlarmArray, StoredListsDropOldEntriesOnLoad)
{
    TestLogHost host;
    double dNow = static_cast<double>(COleDateTime::GetCurrentTime());
    CDueAlarmArray list;
    for (double dAge : {6.0, 4.0})
    {
        DueAlarmEntry entry;
        entry.m_due = COleDateTime(dNow - dAge);
        // The id repeats the age in days, so the entry that survives shows which one it was: the
        // limit lies between 4 and 6 days.
        entry.m_itemId = CRecordId(static_cast<unsigned>(dAge));
        list.Add(entry);
    }
    CMemFile file;
    list.Serialize(file, true);
    // Writing leaves the position at the end, where a load would find nothing.
    file.SeekToBegin();
    CDueAlarmArray loaded;
    loaded.Serialize(file, false);
    ASSERT_EQ(1, loaded.GetSize());
    EXPECT_EQ(CRecordId(4u), loaded[0].m_itemId);

    CMemFile tiny;
    tiny.Write("abc", 3);
    tiny.SeekToBegin();
    // The array still holds an entry from the load above, so data too short to be a list has to
    // empty it, not just add nothing.
    loaded.Serialize(tiny, false);
    EXPECT_EQ(0, loaded.GetSize());
}
