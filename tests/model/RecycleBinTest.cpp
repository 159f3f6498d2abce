// Deleting items, the recycle bin and the passwords of files and folders.
#include "tests/model/ModelTestSupport.h"

#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"
#include "app/model/PasswordHash.h"

using RecycleBinTest = ModelTest;

namespace
{
// Keeps the order of the arguments, on which the order inside the bin depends.
CTreeNodeArray Items(std::initializer_list<CTreeNode*> nodes)
{
    CTreeNodeArray items;
    for (CTreeNode* pNode : nodes)
    {
        items.Add(pNode);
    }
    return items;
}
} // namespace

TEST_F(RecycleBinTest, ItemsMoveToTheBinAndSurviveReopening)
{
    CNoteItem* pA = AddNote(Root(), L"A");
    CNoteItem* pB = AddNote(Root(), L"B");
    CNoteItem* pC = AddNote(Root(), L"C");
    // Must be set before the deletion, since the default answer IDOK is not a yes.
    m_dialogs.m_nMessageAnswer = IDYES;
    CTreeNodeArray items = Items({pA, pB, pC});
    ASSERT_TRUE(m_pDataCenter->DeleteItems(items, true, nullptr, false, false, kTreeViewFull, nullptr));
    // Three selected items raise a single question, not one for each.
    ASSERT_EQ(1u, m_dialogs.m_messages.size());
    EXPECT_EQ(CString(m_language.GetString(L"MSG_MULTIPLE_ITEMS_DELETE_CONFIRM")), m_dialogs.m_messages[0]);

    Reopen();
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(false);
    ASSERT_NE(nullptr, pBin);
    // The three notes have left the root, and the one child there now is the bin.
    EXPECT_EQ(1, Root()->GetChildCount(false));
    ASSERT_EQ(3, pBin->GetChildCount(false));
    // The order is reversed in the bin: A, B, C were deleted and C, B, A are found, so the item
    // deleted last stands first.
    EXPECT_EQ(CString(L"C"), pBin->GetChild(0, false)->GetTitle(true));
    EXPECT_EQ(CString(L"A"), pBin->GetChild(2, false)->GetTitle(true));
    EXPECT_EQ(1019u, pBin->GetItemExtAttributes(false)->GetIcon());

    // Items inside the bin are deleted for good, records included.
    CRecordId id = pBin->GetChild(0, false)->GetId();
    // The id was read while the note was still there. After the deletion, index 0 is a different
    // note, so the record has to be looked up by the saved id.
    CTreeNodeArray inBin = Items({pBin->GetChild(0, false)});
    ASSERT_TRUE(m_pDataCenter->DeleteItems(inBin, true, nullptr, false, false, kTreeViewFull, nullptr));
    EXPECT_EQ(2, pBin->GetChildCount(false));
    DatabaseRecordInfo info;
    EXPECT_FALSE(Database().GetRecordInfo(id, info, false));
}

TEST_F(RecycleBinTest, QuestionAndTargetFollowTheSelection)
{
    CFolderItem* pFolder = AddFolder(Root(), L"Folder");
    AddNote(pFolder, L"1");
    AddNote(pFolder, L"2");
    AddNote(pFolder, L"3");
    m_dialogs.m_nMessageAnswer = IDYES;

    // Expanded with children: its contents are meant.
    pFolder->Expand(kTreeViewFull, false);
    bool bContents = false;
    CTreeNodeArray items = Items({pFolder});
    // The last argument receives whether the folder's contents were meant instead of the folder
    // itself. Here the folder stays in place, emptied, and its three notes go to the bin.
    ASSERT_TRUE(m_pDataCenter->DeleteItems(items, true, nullptr, false, false, kTreeViewFull, &bContents));
    EXPECT_TRUE(bContents);
    EXPECT_EQ(CString(m_language.GetString(L"MSG_FOLDER_SUBITEMS_DELETE_CONFIRM")), m_dialogs.m_messages.back());
    EXPECT_EQ(0, pFolder->GetChildCount(false));
    EXPECT_EQ(3, m_pDataCenter->GetRecycleBin(false)->GetChildCount(false));

    // A refused question changes nothing.
    m_dialogs.m_nMessageAnswer = IDNO;
    // The selection is the same, but the folder has no children now, so the question for an empty
    // folder is asked.
    EXPECT_FALSE(m_pDataCenter->DeleteItems(items, true, nullptr, false, false, kTreeViewFull, nullptr));
    EXPECT_EQ(CString(m_language.GetString(L"MSG_EMPTY_FOLDER_DELETE_CONFIRM")), m_dialogs.m_messages.back());

    // With Shift a note is deleted for good.
    m_dialogs.m_nMessageAnswer = IDYES;
    m_dialogs.m_bShift = true;
    CNoteItem* pNote = AddNote(Root(), L"Note");
    CRecordId noteId = pNote->GetId();
    CTreeNodeArray note = Items({pNote});
    ASSERT_TRUE(m_pDataCenter->DeleteItems(note, true, nullptr, false, false, kTreeViewFull, nullptr));
    EXPECT_EQ(CString(m_language.GetString(L"MSG_NOTE_DELETE_CONFIRM")), m_dialogs.m_messages.back());
    // Still the three notes from before: the note deleted with Shift did not pass through the bin.
    EXPECT_EQ(3, m_pDataCenter->GetRecycleBin(false)->GetChildCount(false));
    DatabaseRecordInfo info;
    EXPECT_FALSE(Database().GetRecordInfo(noteId, info, false));
}

TEST_F(RecycleBinTest, AnExceptionThatEndsTheDeletionReportsFailure)
{
    CNoteItem* pNote = AddNote(Root(), L"Note");
    // The scripted message box throws an int in the middle of the deletion. DeleteItems must turn
    // that into false instead of letting it out, and the note must remain in the root.
    m_dialogs.m_bThrowOnMessage = true;
    CTreeNodeArray items = Items({pNote});
    EXPECT_FALSE(m_pDataCenter->DeleteItems(items, true, nullptr, false, false, kTreeViewFull, nullptr));
    EXPECT_EQ(1, Root()->GetChildCount(false));
}

TEST_F(RecycleBinTest, FilePasswordIsSetCheckedAndRemoved)
{
    // Without a password the empty text is accepted and other text is refused.
    EXPECT_TRUE(m_pDataCenter->CheckPassword(CString()));
    EXPECT_FALSE(m_pDataCenter->CheckPassword(L"x"));
    // The arguments are the old password, the new one and the hint. The old one is empty because
    // none is set yet.
    ASSERT_TRUE(m_pDataCenter->SetPassword(CString(), L"secret", CString()));
    // Filled beforehand so that the check below proves that an empty hint overwrites the caller's
    // string.
    CString strHint = L"stale";
    EXPECT_TRUE(m_pDataCenter->HasPassword(&strHint));
    EXPECT_TRUE(strHint.IsEmpty());
    const CRecordId id = Database().GetRecordId(0, CDataCenter::kRecordSecurity);
    EXPECT_EQ(8u, Field(id, 1).GetSize());
    EXPECT_EQ(2u, Field(id, 2).GetSize()); // an empty hint is its NUL

    // Needed before Reopen: loading now asks for the password, and the default answer, cancel,
    // would not give the accepted result. The scripted dialog checks no password itself.
    m_dialogs.m_nAuthResult = CModelDialogs::kAuthAccepted;
    Reopen();
    // Loading asks exactly once, and for the file password.
    EXPECT_EQ(std::vector<int>{CModelDialogs::kAuthEnterFilePassword}, m_dialogs.m_authModes);
    EXPECT_FALSE(m_pDataCenter->CheckPassword(CString()));
    // Upper and lower case count as different.
    EXPECT_FALSE(m_pDataCenter->CheckPassword(L"Secret"));
    EXPECT_TRUE(m_pDataCenter->CheckPassword(L"secret"));
    // A wrong old password changes nothing, so the next call still has to give "secret".
    EXPECT_FALSE(m_pDataCenter->SetPassword(L"wrong", CString(), CString()));
    ASSERT_TRUE(m_pDataCenter->SetPassword(L"secret", L"new", L"hint"));
    EXPECT_TRUE(m_pDataCenter->HasPassword(&strHint));
    EXPECT_EQ(CString(L"hint"), strHint);
    // An empty new password removes the protection, and the security record goes with it.
    ASSERT_TRUE(m_pDataCenter->SetPassword(L"new", CString(), CString()));
    EXPECT_FALSE(m_pDataCenter->HasPassword(nullptr));
    EXPECT_EQ(0u, Database().GetRecordCount(CDataCenter::kRecordSecurity));
}

TEST_F(RecycleBinTest, FolderPasswordLocksTheFolderWhenReopened)
{
    CFolderItem* pFolder = AddFolder(Root(), L"Private");
    AddNote(pFolder, L"Inside");
    EXPECT_TRUE(pFolder->CheckPassword(CString()));
    pFolder->SetPassword(CString(), CString()); // nothing to remove
    // Removing a password that was never set must not create attributes for the folder as a side
    // effect.
    EXPECT_EQ(nullptr, pFolder->GetItemExtAttributes(false));
    pFolder->SetPassword(L"pw", L"my hint");
    // Left open on purpose: after reopening, the password must have the folder locked again.
    pFolder->Expand(kTreeViewFull, false);
    EXPECT_TRUE(pFolder->CheckPassword(L"pw"));
    EXPECT_FALSE(pFolder->CheckPassword(L"PW"));

    Reopen();
    auto* pLocked = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    CString strHint;
    EXPECT_TRUE(pLocked->HasPassword(&strHint));
    EXPECT_EQ(CString(L"my hint"), strHint);
    EXPECT_TRUE(pLocked->IsLocked());
    // The lock does not hide the child from GetChildCount; it stops the folder from being
    // expanded.
    EXPECT_EQ(1, pLocked->GetChildCount(false));
    // Access is asked for; refused, the folder stays shut.
    EXPECT_FALSE(pLocked->Expand(kTreeViewFull, true));
    // The dialog's default answer is cancel, which is the refusal this step needs.
    EXPECT_EQ(std::vector<int>{CModelDialogs::kAuthEnterFolderPassword}, m_dialogs.m_authModes);
    EXPECT_FALSE(pLocked->IsExpanded(kTreeViewFull));
    // Unlike the file's SetPassword, the folder's takes no old password, so it also works on a
    // folder that is still locked.
    pLocked->SetPassword(CString(), CString());
    EXPECT_FALSE(pLocked->HasPassword(nullptr));
}

TEST(PasswordHash, EmptyTextHashesToZeroAndTheHashIsStable)
{
    EXPECT_EQ(0u, HashPassword(CString()));
    // The same letters in another order must give another value, so the hash depends on position.
    EXPECT_NE(HashPassword(L"ab"), HashPassword(L"ba"));
    EXPECT_TRUE(CheckPasswordHash(L"secret", HashPassword(L"secret")));
    // Stored files keep this value: a change of the routine or of its build
    // settings locks existing passwords out.
    EXPECT_EQ(0x007BF21901A38697ull, HashPassword(L"secret"));
}

// A folder with a subfolder and a note goes to the bin and is then deleted
// for good inside it: as a card (whole), as a collapsed tree row, with the
// note selected too, or by emptying the bin. After closing, no record of it
// is left.
TEST_F(RecycleBinTest, FolderDeletedForGoodInsideTheBinLeavesNoRecordAfterClose)
{
    enum Way
    {
        Whole,
        Row,
        WithItsNote,
        Emptying
    };
    for (Way way : {Whole, Row, WithItsNote, Emptying})
    {
        SCOPED_TRACE(static_cast<int>(way));
        // The framework has already run SetUp once before the body and runs TearDown again after
        // the last pass, so both must bear repetition. The dialogs are not reset between passes:
        // their answers stay and their messages pile up.
        SetUp();
        CFolderItem* pFolder = AddFolder(Root(), L"Old");
        CFolderItem* pSub = AddFolder(pFolder, L"Sub");
        CNoteItem* pNote = AddNote(pSub, L"Deep");
        AddNote(pFolder, L"Top");
        // Taken before the deletion, as the nodes are gone after Reopen. Top is not listed; the
        // record counts at the end cover it.
        const std::vector<CRecordId> ids{pFolder->GetId(), pSub->GetId(), pNote->GetId()};
        m_dialogs.m_nMessageAnswer = IDYES;
        CTreeNodeArray items = Items({pFolder});
        // The fourth argument treats the folder as a whole, so the folder itself moves to the bin
        // with its contents.
        ASSERT_TRUE(m_pDataCenter->DeleteItems(items, true, nullptr, true, false, kTreeViewFull, nullptr));
        Reopen();
        CFolderItem* pBin = m_pDataCenter->GetRecycleBin(false);
        ASSERT_NE(nullptr, pBin);
        ASSERT_EQ(1, pBin->GetChildCount(false));
        auto* pOld = static_cast<CFolderItem*>(pBin->GetChild(0, false));
        CTreeNodeArray inBin = Items({pOld});
        // The selection then holds a folder and one of its own children, so the child is covered
        // twice and must not upset the deletion.
        if (way == WithItsNote)
        {
            inBin.Add(pOld->GetChild(0, false));
        }
        // Here the bin itself is the selected item, and the fifth argument says that it is to be
        // emptied; the bin must still exist afterwards.
        if (way == Emptying)
        {
            inBin = Items({pBin});
        }
        ASSERT_TRUE(m_pDataCenter->DeleteItems(inBin, true, nullptr, way == Whole, way == Emptying, kTreeViewFull,
                                               nullptr));
        EXPECT_EQ(0, pBin->GetChildCount(false));
        // The records are checked in the file as it is after closing, not in the state right after
        // the deletion.
        Reopen();
        pBin = m_pDataCenter->GetRecycleBin(false);
        ASSERT_NE(nullptr, pBin);
        EXPECT_EQ(0, pBin->GetChildCount(false));
        for (const CRecordId& id : ids)
        {
            DatabaseRecordInfo info;
            EXPECT_FALSE(Database().GetRecordInfo(id, info, false));
        }
        EXPECT_EQ(1u, Database().GetRecordCount(2)); // the bin alone
        EXPECT_EQ(0u, Database().GetRecordCount(3));
        TearDown();
    }
}
