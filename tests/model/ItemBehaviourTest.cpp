// Icons, display attributes, sorting, view state and synchronisation marks of
// the product's folders and notes.
#include "tests/model/ModelTestSupport.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/ItemExtAttributes.h"

using ItemBehaviourTest = ModelTest;

namespace
{
// Joins the child titles in order, each followed by a comma, so one string comparison checks both
// order and number. An empty folder gives an empty string.
CString Titles(CFolderItem* pFolder)
{
    CString strTitles;
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        strTitles += pFolder->GetChild(i, false)->GetTitle(true) + L",";
    }
    return strTitles;
}

// dTime is a fraction of a day, so 8.0 / 24 is eight o'clock. GetAlarms is called with true
// because the item may not have an alarm list yet.
void AddOwnAlarm(CTreeNode* pItem, int nDay, double dTime)
{
    CAlarmInfo alarm;
    alarm.m_nStartDay = nDay;
    alarm.m_dTimeOfDay = dTime;
    alarm.m_nNumber = 1;
    pItem->GetAlarms(true)->Add(alarm);
}
} // namespace

TEST_F(ItemBehaviourTest, StateIconsAndDisplayAttributesComeFromTheBlock)
{
    CNoteItem* pNote = AddNote(Root(), L"Task");
    EXPECT_EQ(0, pNote->GetIconCount());
    EXPECT_EQ(-1, pNote->GetIcon(0));
    // A new note has no attribute block, so the first access asks for one to be made. Later calls
    // pass false because the block then exists.
    pNote->GetItemExtAttributes(true)->SetTaskByte(201);
    bool bCompleted = false;
    pNote->GetDisplayAttributes(nullptr, nullptr, nullptr, &bCompleted);
    EXPECT_TRUE(bCompleted);
    EXPECT_EQ(5, pNote->GetIcon(0));
    pNote->GetItemExtAttributes(false)->SetTaskByte(1);
    EXPECT_EQ(6, pNote->GetIcon(0));
    EXPECT_EQ(0, pNote->GetIcon(1));

    CFolderItem* pFolder = AddFolder(Root(), L"Shared");
    pFolder->GetItemExtAttributes(true)->SetFlag(CItemExtAttributes::kReadOnly, true);
    // The result is ignored: the call is made for its effect on the folder, which then reports a
    // second icon.
    pFolder->GetSyncManagers().GetAt(0, true);
    EXPECT_EQ(2, pFolder->GetIconCount());
    EXPECT_EQ(8, pFolder->GetIcon(0));
    EXPECT_EQ(12, pFolder->GetIcon(1));
    EXPECT_EQ(-1, pFolder->GetIcon(-1));
    // Both colours start at 0, so the expected values show that the call filled them in. Outputs
    // that are not wanted are passed as null.
    int nText = 0;
    int nBack = 0;
    pFolder->GetDisplayAttributes(&nText, &nBack, nullptr, nullptr);
    EXPECT_EQ(0xFEFFFF, nText);
    EXPECT_EQ(0xFEFFFF, nBack);
}

TEST_F(ItemBehaviourTest, SortingKeepsTheRecycleBinLastAndFallsBackToNames)
{
    AddNote(Root(), L"b note");
    AddFolder(Root(), L"z folder");
    AddNote(Root(), L"a note 10");
    AddNote(Root(), L"a note 9");
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(true);
    // The bin starts at the front, so its later places can only come from the sort.
    pBin->MoveTo(Root(), 0, false, false);

    Root()->SortChildren(CFolderItem::kSortByName);
    // Numbers inside names compare by value: 9 comes before 10, where a comparison by character
    // would put "10" first.
    EXPECT_EQ(CString(L"a note 9,a note 10,b note,z folder,Recycle Bin,"), Titles(Root()));
    Root()->SortChildren(CFolderItem::kSortReverse);
    EXPECT_EQ(CString(L"z folder,b note,a note 10,a note 9,Recycle Bin,"), Titles(Root()));
    Root()->SortChildren(CFolderItem::kSortByType);
    // The bin is last among the folders here, not last of all. The notes stood as b, 10, 9 before
    // this sort, so 9, 10, b shows that equal types are ordered by name and do not just keep their
    // places.
    EXPECT_EQ(CString(L"z folder,Recycle Bin,a note 9,a note 10,b note,"), Titles(Root()));

    Reopen(); // the order is stored
    EXPECT_EQ(CString(L"z folder,Recycle Bin,a note 9,a note 10,b note,"), Titles(Root()));
}

TEST_F(ItemBehaviourTest, SortingByAlarmDatePutsEarlierAlarmsFirst)
{
    CFolderItem* pFolder = AddFolder(Root(), L"Alarms");
    AddNote(pFolder, L"none");
    // This alarm has an earlier time than "nine" but a later day, so a sort that looked at the
    // time alone would put it too early. The note without an alarm was added first and must still
    // end up last.
    AddOwnAlarm(AddNote(pFolder, L"next day"), 46001, 8.0 / 24);
    AddOwnAlarm(AddNote(pFolder, L"nine"), 46000, 9.0 / 24);
    AddOwnAlarm(AddNote(pFolder, L"eight"), 46000, 8.0 / 24);
    pFolder->SortChildren(CFolderItem::kSortByAlarm);
    EXPECT_EQ(CString(L"eight,nine,next day,none,"), Titles(pFolder));
}

TEST_F(ItemBehaviourTest, UnchangedViewStateAndTitleWriteNothing)
{
    CNoteItem* pNote = AddNote(Root(), CString());
    CRichTextDocument body;
    SetDocumentPlainText(body, L"Buy milk");
    pNote->SetDocument(body, false);
    pNote->SetViewState(NoteViewState{1, 2, 3, 4, 5});
    const CRecordId id = pNote->GetId();
    // A recognisable modification date serves as the probe: a write to the record would replace
    // it, so finding 1 again at the end proves that nothing was stored.
    FILETIME old = {1, 0};
    ASSERT_TRUE(Database().SetRecordDates(id, nullptr, &old));

    pNote->SetViewState(NoteViewState{1, 2, 3, 4, 5});
    EXPECT_EQ(CString(L"\"Buy milk\""), pNote->GetTitle(true));
    // The quoted text is only the title shown for an untitled note. Setting it back must not turn
    // it into a real title, so the stored title stays empty.
    pNote->SetTitle(L"\"Buy milk\"", true);
    FILETIME modified = {};
    m_pDataCenter->GetItemDates(id, nullptr, &modified);
    EXPECT_EQ(1u, modified.dwLowDateTime);
    EXPECT_TRUE(pNote->GetTitle(false).IsEmpty());
}

TEST_F(ItemBehaviourTest, FindOrAddMatchesTheKindAndSetsOnlyCustomIcons)
{
    AddNote(Root(), L"Ideas");
    // The note of the same name must not count as a match, so a folder is added and the root then
    // has two children.
    CFolderItem* pFolder = m_pDataCenter->FindOrAddFolder(Root(), L"Ideas", true, 999, false, false);
    ASSERT_NE(nullptr, pFolder);
    EXPECT_EQ(2, Root()->GetChildCount(false));
    EXPECT_EQ(nullptr, pFolder->GetItemExtAttributes(false));
    EXPECT_TRUE(pFolder->IsExpanded(kTreeViewFull));
    // A repeated call with another icon and other flags still returns the existing folder and
    // makes no duplicate.
    EXPECT_EQ(pFolder, m_pDataCenter->FindOrAddFolder(Root(), L"Ideas", false, 1001, true, true));

    CNoteItem* pNote = m_pDataCenter->FindOrAddNote(pFolder, L"Plan", L"first line", 1016, true);
    ASSERT_NE(nullptr, pNote->GetItemExtAttributes(false));
    EXPECT_EQ(1016u, pNote->GetItemExtAttributes(false)->GetIcon());
    EXPECT_EQ(1, pNote->GetItemExtAttributes(false)->GetTaskByte());
    CString strText;
    pNote->GetPlainText(strText);
    EXPECT_EQ(CString(L"first line"), strText);
}
