// How folders, notes and the tree state lie in the data file's fields, and
// that a file reads back as it was written.
#include "tests/model/ModelTestSupport.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

#include <cstring>

namespace
{
// Reads a field as UTF-16 text with a closing zero: half the bytes, less one for that zero. The 10
// bytes of "Work" give 5 - 1 = 4 characters. The field must hold at least the closing zero,
// because an empty one would give a length of -1.
CString FieldText(const CByteBuffer& data)
{
    return CString(reinterpret_cast<const WCHAR*>(data.GetData()), static_cast<int>(data.GetSize() / 2) - 1);
}

// Wraps plain text in a document, so that a test can hand it to SetDocument in one expression.
CRichTextDocument DocumentOf(const CString& strText)
{
    CRichTextDocument document;
    SetDocumentPlainText(document, strText);
    return document;
}

// Builds text of an exact length for the tests at a size limit. A count of zero or less gives an
// empty string.
CString Repeat(WCHAR ch, int nCount)
{
    CString strText;
    for (int i = 0; i < nCount; ++i)
    {
        strText += ch;
    }
    return strText;
}
} // namespace

using ItemStorageTest = ModelTest;

TEST_F(ItemStorageTest, NewFileHasTheRootWithCaptionIconAndFilteredExpansion)
{
    EXPECT_EQ(1u, Database().GetRecordCount(CDataCenter::kRecordRoot));
    const CRecordId rootId = Root()->GetId();
    EXPECT_EQ(CString(L"My Notes"), FieldText(Field(rootId, 1)));
    CByteBuffer attributes = Field(rootId, 2);
    // The long form is 8 bytes followed by the attribute block of 200 bytes. The icon lies at
    // offset 20 within the block, hence 8 + 20 below, and memcpy reads it without relying on
    // alignment.
    ASSERT_EQ(208u, attributes.GetSize());
    EXPECT_EQ(0, attributes.GetData()[0]);
    EXPECT_EQ(1, attributes.GetData()[1]);
    UINT32 nIcon = 0;
    memcpy(&nIcon, attributes.GetData() + 8 + 20, 4);
    EXPECT_EQ(1005u, nIcon);
    // A root without children has no ids to list, so its child list reads as zero bytes.
    EXPECT_EQ(0u, Field(rootId, 4).GetSize());
}

TEST_F(ItemStorageTest, FolderFieldsHoldCaptionShortAttributesAndChildIds)
{
    CFolderItem* pWork = AddFolder(Root(), L"Work");
    CNoteItem* pPlan = AddNote(pWork, L"Plan");
    CNoteItem* pIdeas = AddNote(pWork, L"Ideas");
    // All parts are saved on purpose: the checks below that fields 8, 16 and 32 are absent then
    // show that parts with no content leave no field behind.
    ASSERT_TRUE(m_pDataCenter->SaveFolder(pWork, CFolderItem::kPartAll, true, false));

    const CRecordId id = pWork->GetId();
    CByteBuffer caption = Field(id, 1);
    // Four characters of two bytes each and the closing zero make 10 bytes, and the comparison
    // below covers that zero too.
    ASSERT_EQ(2u * 4 + 2, caption.GetSize());
    EXPECT_EQ(0, memcmp(caption.GetData(), L"Work", 10));
    CByteBuffer attributes = Field(id, 2);
    ASSERT_EQ(3u, attributes.GetSize());
    EXPECT_EQ(1, attributes.GetData()[2]); // visible
    CByteBuffer children = Field(id, 4);
    // The child list is nothing but ids of 16 bytes in child order, so two notes take 32 bytes and
    // the second id starts at byte 16.
    ASSERT_EQ(32u, children.GetSize());
    CRecordId first;
    CRecordId second;
    first.LoadFrom(children.GetData());
    second.LoadFrom(children.GetData() + 16);
    EXPECT_EQ(pPlan->GetId(), first);
    EXPECT_EQ(pIdeas->GetId(), second);
    EXPECT_FALSE(HasField(id, 8));
    EXPECT_FALSE(HasField(id, 16));
    EXPECT_FALSE(HasField(id, 32));

    // Attributes take the long form; an invalid block is dropped again.
    pWork->GetItemExtAttributes(true)->SetFlag(CItemExtAttributes::kBold, true);
    pWork->SaveAttributes();
    EXPECT_EQ(208u, Field(id, 2).GetSize());
    // A priority of 101 makes the block invalid. Saving then falls back to the 3-byte form and
    // also drops the block from memory, so a pointer to it must not be kept across SaveAttributes.
    pWork->GetItemExtAttributes(false)->SetPriority(101);
    pWork->SaveAttributes();
    EXPECT_EQ(3u, Field(id, 2).GetSize());
    EXPECT_EQ(nullptr, pWork->GetItemExtAttributes(false));
}

TEST_F(ItemStorageTest, NoteFieldsHoldAttributesTextBodyAndDropThemForAnEmptyBody)
{
    CNoteItem* pNote = AddNote(Root(), L"Plan");
    pNote->SetViewState(NoteViewState{7, 1, 2, 3, 4});
    ASSERT_TRUE(pNote->SetDocument(DocumentOf(L"Hello\r\nworld"), true));

    const CRecordId id = pNote->GetId();
    CByteBuffer attributes = Field(id, 2);
    // The short form of a note is 4 bytes and the five 32-bit view values: 4 + 5 * 4 = 24. The
    // first value is therefore read from byte 4.
    ASSERT_EQ(24u, attributes.GetSize());
    INT32 view[5];
    memcpy(view, attributes.GetData() + 4, sizeof(view));
    EXPECT_EQ(7, view[0]);
    EXPECT_EQ(4, view[4]);
    EXPECT_EQ(CString(L"Hello\r\nworld"), FieldText(Field(id, 4)));
    EXPECT_TRUE(HasField(id, 16));
    EXPECT_FALSE(HasField(id, 8));

    pNote->GetItemExtAttributes(true)->SetTask(100);
    pNote->SaveAttributes();
    // The same 200-byte block that folders use follows the 24 bytes: 24 + 200 = 224.
    EXPECT_EQ(224u, Field(id, 2).GetSize());

    // An empty document removes the fields for the body (16), the plain text (4) and the preview
    // (8), while the title and attributes stay, so the note itself survives.
    ASSERT_TRUE(pNote->SetDocument(CRichTextDocument(), true));
    EXPECT_FALSE(HasField(id, 16));
    EXPECT_FALSE(HasField(id, 4));
    EXPECT_FALSE(HasField(id, 8));
    EXPECT_TRUE(HasField(id, 1));
    EXPECT_TRUE(HasField(id, 2));
}

TEST_F(ItemStorageTest, PreviewIsStoredFrom3361Characters)
{
    CNoteItem* pNote = AddNote(Root(), L"Long");
    // 3360 characters is the longest text that gets no preview field; one character more, below,
    // creates it.
    ASSERT_TRUE(pNote->SetDocument(DocumentOf(Repeat(L'a', 3360)), false));
    EXPECT_FALSE(HasField(pNote->GetId(), 8));
    CString strPreview;
    pNote->GetPreviewText(strPreview);
    EXPECT_EQ(3360, strPreview.GetLength()); // the plain text stands in

    ASSERT_TRUE(pNote->SetDocument(DocumentOf(Repeat(L'a', 3361)), false));
    ASSERT_TRUE(HasField(pNote->GetId(), 8));
    pNote->GetPreviewText(strPreview);
    // Text without line breaks is cut to its first 60 characters, and the dots mark the cut.
    EXPECT_EQ(Repeat(L'a', 60) + L"...", strPreview);

    // 200 lines of 20 characters: the preview ends after its 40th line break.
    CString strLines;
    for (int i = 0; i < 200; ++i)
    {
        strLines += Repeat(L'b', 20) + L"\r";
    }
    // The text has 200 * 21 = 4200 characters, which is over the limit, so a preview is made.
    ASSERT_TRUE(pNote->SetDocument(DocumentOf(strLines), false));
    pNote->GetPreviewText(strPreview);
    // Each single carriage return comes back as a pair, so a line counts 20 + 2 = 22 characters
    // and 40 lines make 880. No dots follow when the cut falls on a line break.
    EXPECT_EQ(40 * 22, strPreview.GetLength());
    EXPECT_EQ(CString(L"\r\n"), strPreview.Right(2));
}

TEST_F(ItemStorageTest, TreeStateRecordIs36BytesAndWrittenOnlyOnChange)
{
    TreeState state;
    state.m_nView = 1;
    state.m_fullSelection = CRecordId(5u);
    state.m_filteredSelection = CRecordId(9u);
    m_pDataCenter->WriteTreeState(state);
    ASSERT_EQ(1u, Database().GetRecordCount(CDataCenter::kRecordTreeState));
    const CRecordId id = Database().GetRecordId(0, CDataCenter::kRecordTreeState);
    CByteBuffer data = Field(id, 1);
    // The record is the view number in 4 bytes, then the two selected ids of 16 bytes each: 4 + 16
    // + 16 = 36. The selection of the full view comes first, at byte 4.
    ASSERT_EQ(36u, data.GetSize());
    UINT32 nView = 0;
    memcpy(&nView, data.GetData(), 4);
    EXPECT_EQ(1u, nView);
    CRecordId full;
    full.LoadFrom(data.GetData() + 4);
    EXPECT_EQ(CRecordId(5u), full);

    // The modification date is set to a known value before the same state is written again; it
    // would change if the record were touched.
    FILETIME modified = {1, 0};
    ASSERT_TRUE(Database().SetRecordDates(id, nullptr, &modified));
    m_pDataCenter->WriteTreeState(state);
    FILETIME after = {};
    m_pDataCenter->GetItemDates(id, nullptr, &after);
    EXPECT_EQ(1u, after.dwLowDateTime) << "an unchanged state is not written";

    TreeState read;
    m_pDataCenter->ReadTreeState(read, false);
    EXPECT_EQ(CRecordId(9u), read.m_filteredSelection);
    // With Shift held the stored state is ignored. The same struct was filled by the read before,
    // so the zero values show that the call resets it and does not merely leave it alone.
    m_dialogs.m_bShift = true;
    m_pDataCenter->ReadTreeState(read, false);
    EXPECT_EQ(0u, read.m_nView);
    EXPECT_TRUE(read.m_fullSelection.IsZero());
}

TEST_F(ItemStorageTest, TreeReadsBackAfterReopening)
{
    CFolderItem* pWork = AddFolder(Root(), L"Work");
    CNoteItem* pPlan = AddNote(pWork, L"Plan");
    pPlan->SetDocument(DocumentOf(L"Body text"), false);
    AddNote(Root(), CString());
    pWork->Expand(kTreeViewFull, false);
    CAlarmInfo alarm;
    alarm.m_strDescription = L"Call";
    pWork->GetAlarms(true)->Add(alarm);
    // The alarm was added to the list in memory, so the alarms part is saved explicitly before the
    // file is reopened.
    m_pDataCenter->SaveFolder(pWork, CFolderItem::kPartAlarms, true, false);
    Reopen();

    ASSERT_EQ(2, Root()->GetChildCount(false));
    // Items are looked up again after reopening; the pointers from before are not used any more.
    auto* pWork2 = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    EXPECT_EQ(kTreeKindFolderItem, pWork2->GetKind());
    EXPECT_EQ(CString(L"Work"), pWork2->GetTitle(true));
    EXPECT_TRUE(pWork2->IsExpanded(kTreeViewFull));
    ASSERT_NE(nullptr, pWork2->GetAlarms(false));
    EXPECT_EQ(CString(L"Call"), pWork2->GetAlarms(false)->GetAt(0).m_strDescription);
    auto* pPlan2 = static_cast<CNoteItem*>(pWork2->GetChild(0, false));
    CRichTextDocument body;
    ASSERT_TRUE(pPlan2->GetDocument(body));
    CString strText;
    DocumentToPlainText(body, strText);
    EXPECT_EQ(CString(L"Body text"), strText);
    EXPECT_TRUE(Root()->GetChild(1, false)->GetTitle(true).IsEmpty());
    // A link is accepted with or without its quotes. Its first part must be the root's title, so
    // "Other" finds nothing, and a path that goes on below a note finds nothing either.
    EXPECT_EQ(pWork2, m_pDataCenter->FindItemByLink(L"\"link://My Notes\\Work\""));
    EXPECT_EQ(pPlan2, m_pDataCenter->FindItemByLink(L"link://My Notes\\Work\\Plan"));
    EXPECT_EQ(nullptr, m_pDataCenter->FindItemByLink(L"link://Other\\Work"));
    EXPECT_EQ(nullptr, m_pDataCenter->FindItemByLink(L"link://My Notes\\Work\\Plan\\Deeper"));
}

TEST_F(ItemStorageTest, ChildListNamingAnAncestorDoesNotRecurse)
{
    CFolderItem* pA = AddFolder(Root(), L"A");
    CFolderItem* pB = AddFolder(pA, L"B");
    // B's child list names B itself, A and the root: each would loop.
    BYTE ids[48];
    pB->GetId().CopyTo(ids);
    pA->GetId().CopyTo(ids + 16);
    Root()->GetId().CopyTo(ids + 32);
    // The list is written straight into the record, past the tree in memory, so it takes effect
    // only when the file is loaded again.
    ASSERT_TRUE(Database().SetField(pB->GetId(), 4, ids, sizeof(ids), 0, false));
    Reopen();

    auto* pA2 = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    ASSERT_NE(nullptr, pA2);
    auto* pB2 = static_cast<CFolderItem*>(pA2->GetChild(0, false));
    ASSERT_NE(nullptr, pB2);
    // All three entries are refused, which leaves B empty, while B itself stays in its place below
    // A.
    EXPECT_EQ(0, pB2->GetChildCount(false));
    EXPECT_TRUE(m_host.LogContains(L"Error: Folder sub-item repeats an item already in the tree; skipped."));
}

TEST_F(ItemStorageTest, UnreadableBodyIsShownAsTextButNotSavedOverTheOriginal)
{
    CNoteItem* pNote = AddNote(Root(), L"Damaged");
    pNote->SetDocument(DocumentOf(L"Original text"), false);
    const BYTE garbage[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    ASSERT_TRUE(Database().SetField(pNote->GetId(), 16, garbage, sizeof(garbage), 0, false));
    Reopen();

    auto* pNote2 = static_cast<CNoteItem*>(Root()->GetChild(0, false));
    CRichTextDocument shown;
    ASSERT_TRUE(pNote2->GetDocument(shown));
    EXPECT_TRUE(pNote2->IsBodyDamaged());
    CString strText;
    DocumentToPlainText(shown, strText);
    EXPECT_EQ(CString(L"Original text"), strText);
    EXPECT_TRUE(m_host.LogContains(L"cannot be read"));

    // Saving the stand-in unchanged keeps the stored bytes.
    ASSERT_TRUE(pNote2->SetDocument(shown, true));
    CByteBuffer stored = Field(pNote2->GetId(), 16);
    ASSERT_EQ(sizeof(garbage), stored.GetSize());
    EXPECT_EQ(0, memcmp(garbage, stored.GetData(), sizeof(garbage)));

    // An edit the user saves replaces it.
    ASSERT_TRUE(pNote2->SetDocument(DocumentOf(L"Rewritten"), true));
    // Comparing sizes is enough here: the garbage has 7 bytes, and a real document takes a
    // different number.
    EXPECT_NE(sizeof(garbage), Field(pNote2->GetId(), 16).GetSize());
    EXPECT_FALSE(pNote2->IsBodyDamaged());
}

TEST_F(ItemStorageTest, LostItemsAreAttachedToTheRootWithShift)
{
    CFolderItem* pWork = AddFolder(Root(), L"Work");
    AddNote(pWork, L"Inside");
    CNoteItem* pLost = AddNote(Root(), L"Lost");
    // Forget both from the root's child list; only the records remain.
    ASSERT_TRUE(Database().SetField(Root()->GetId(), 4, nullptr, 0, 0, false));
    (void)pLost;
    // The file is opened by hand here so that Shift is held during the load, which is when lost
    // items are looked for.
    m_pDataCenter.reset();
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    m_dialogs.m_bShift = true;
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    // Shift is released at once, because other calls, such as reading the tree state, look at it
    // too.
    m_dialogs.m_bShift = false;

    // Only Work and Lost are attached to the root. Inside is still named by the child list of
    // Work, so it is not lost and comes back within its folder.
    ASSERT_EQ(2, Root()->GetChildCount(false));
    EXPECT_EQ(CString(L"Work"), Root()->GetChild(0, false)->GetTitle(true));
    EXPECT_EQ(1, static_cast<CFolderItem*>(Root()->GetChild(0, false))->GetChildCount(false));
    EXPECT_EQ(CString(L"Lost"), Root()->GetChild(1, false)->GetTitle(true));
    // Two ids of 16 bytes: the repaired list is also stored, not just rebuilt in memory.
    EXPECT_EQ(32u, Field(Root()->GetId(), 4).GetSize());
}

// An untitled root (as a file made without a language has) keeps its empty
// part in the path: the link still finds its item.
TEST_F(ItemStorageTest, LinkBelowAnUntitledRootFindsItsItem)
{
    Root()->SetTitle(L"", false);
    CFolderItem* pWork = AddFolder(Root(), L"Work");
    CNoteItem* pPlan = AddNote(pWork, L"Plan");
    CString strLink;
    pPlan->GetPath(strLink, true, true);
    EXPECT_EQ(CString(L"\"link://\\Work\\Plan\""), strLink);
    EXPECT_EQ(pPlan, m_pDataCenter->FindItemByLink(strLink));
    CString strPath;
    // Without the link form the path starts below the root, so the empty title leaves no backslash
    // at the front.
    pPlan->GetPath(strPath, false, false);
    EXPECT_EQ(CString(L"Work\\Plan"), strPath);
}
