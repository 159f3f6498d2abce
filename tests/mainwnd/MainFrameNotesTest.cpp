/*
 * Checks the way of a note's text between the editor and the data file: leaving a note stores it,
 * entering one loads it, and a refused or failed store stops the step that asked for it. The tests
 * change the selection and type through the fixture's helpers, then compare EditorText, which
 * reads the window, with StoredText, which reads the note. Message boxes are answered by
 * ScriptedBoxes, and the number of recorded texts shows whether the user was asked or told. Undo
 * history and alarm lists are followed over the same selection changes.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/tree/AlarmInfoArray.h"
#include "app/mainwnd/FolderViewList.h"

namespace
{
// Reads the raw bytes of the alarm field from the database instead of the note's alarm list, so
// the tests see whether the field itself was rewritten.
CByteBuffer AlarmField(CDataCenter& dataCenter, CNoteItem* pNote)
{
    CByteBuffer data;
    dataCenter.GetDatabase().GetField(pNote->GetId(), CNoteItem::kPartAlarms, data);
    return data;
}

bool SameBytes(const CByteBuffer& first, const CByteBuffer& second)
{
    // Sizes are compared first, so memcmp never reads past the shorter buffer, and two empty
    // buffers count as equal without their data pointers being used.
    return first.GetSize() == second.GetSize() &&
           (first.GetSize() == 0 || memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0);
}
} // namespace

TEST_F(MainFrameTest, ASelectionChangeStoresTheLeftNoteAndLoadsTheNextWithItsUndoHistory)
{
    OpenFrame();
    Select(Note(0));
    EXPECT_EQ(Note(0), m_pFrame->GetCurrentItem());
    EXPECT_EQ(CString(L"one"), EditorText());
    EXPECT_TRUE(m_pFrame->GetEditor()->IsWindowVisible());
    Type(L" more");

    Select(Note(1));
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0)));
    EXPECT_EQ(CString(L"two"), EditorText());
    // The second note has its own history. If the first note's typing could be undone here, it
    // would change the wrong text.
    EXPECT_FALSE(m_pFrame->GetEditor()->CanUndo(nullptr));

    Select(Note(0));
    EXPECT_EQ(CString(L"one more"), EditorText());
    EXPECT_TRUE(m_pFrame->GetEditor()->CanUndo(nullptr)) << "the history survives the selection change";
    EXPECT_FALSE(m_pFrame->GetEditor()->IsModified());

    Select(Projects());
    EXPECT_FALSE(m_pFrame->GetEditor()->IsWindowVisible());
    EXPECT_TRUE(m_pFrame->GetFolderView()->IsWindowVisible());
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty());
}

// Yes stores, No drops the changes and moves on, Cancel (or closing the box)
// keeps the note open and modified.
TEST_F(MainFrameTest, TheSavePromptStoresDropsOrStopsTheSelectionChange)
{
    // One row for each answer: the text that the first note must have in the store afterwards, and
    // the index of the note that must then be selected.
    struct Case
    {
        int nAnswer;
        LPCWSTR pszStored;
        int nSelectedAfter;
    };
    const Case cases[] = {{IDYES, L"one more", 1}, {IDNO, L"one", 1}, {IDCANCEL, L"one", 0}};
    m_prefs.m_bPromptOnSavingChanges = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nAnswer);
        OpenFrame();
        Select(Note(0));
        Type(L" more");
        // The record is emptied right before the selection change, so the single box counted below
        // can only come from that step.
        ScriptedBoxes::Reset(c.nAnswer);
        Select(Note(1));
        ASSERT_EQ(1u, ScriptedBoxes::s_texts.size());
        EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION), ScriptedBoxes::s_styles[0]);
        EXPECT_EQ(CString(c.pszStored), StoredText(Note(0)));
        EXPECT_EQ(Note(c.nSelectedAfter), m_pFrame->GetCurrentItem());
        EXPECT_EQ(Note(c.nSelectedAfter), m_pFrame->GetTree()->GetSelectedNode());
        if (c.nAnswer == IDCANCEL)
        {
            EXPECT_EQ(CString(L"one more"), EditorText());
            EXPECT_TRUE(m_pFrame->GetEditor()->IsModified());
        }
        // Ctrl+S and the other silent stores never ask.
        ScriptedBoxes::Reset(IDCANCEL);
        // After Cancel the editor still holds unsaved text, so this call has something to store
        // and must do it without a box. After Yes and No it must succeed as well.
        EXPECT_TRUE(CommitEditorText(true));
        EXPECT_TRUE(ScriptedBoxes::s_texts.empty());
        m_pFrame.reset();
        CRichTextDocument document;
        SetDocumentPlainText(document, L"one");
        // The cases share one file on disk. Without putting "one" back, the round after Yes would
        // start from "one more" and its expected texts would not fit. The frame is already gone,
        // so no open editor takes part.
        Note(0)->SetDocument(document, false);
        m_pDataCenter.reset();
    }
}

TEST_F(MainFrameTest, AFailedSaveKeepsTheNoteOpenAndModifiedAndStopsTheStepThatAskedForIt)
{
    auto pPlan = std::make_shared<storetest::FaultPlan>();
    OpenFrame(pPlan);
    Select(Note(0));
    Type(L" more");
    pPlan->m_mode = storetest::FaultPlan::FailAlways;
    // Writes already made while opening stay good and the next one is the first to fail: after 7
    // counted writes m_nFailAt becomes 8.
    pPlan->m_nFailAt = pPlan->m_nWrites + 1;

    Select(Note(1));
    EXPECT_EQ(Note(0), m_pFrame->GetCurrentItem());
    EXPECT_EQ(Note(0), m_pFrame->GetTree()->GetSelectedNode()) << "the tree goes back to the note";
    EXPECT_EQ(CString(L"one more"), EditorText());
    EXPECT_TRUE(m_pFrame->GetEditor()->IsModified());
    ASSERT_EQ(1u, ScriptedBoxes::s_texts.size()) << "told once";
    EXPECT_GE(ScriptedBoxes::s_texts[0].Find(m_strPath), 0) << ScriptedBoxes::s_texts[0].GetString();

    EXPECT_FALSE(CommitEditorText(false));
    m_pFrame->SendMessage(WM_CLOSE);
    MSG msg;
    // Only looks for a quit message and leaves the queue as it is. A posted WM_QUIT would mean
    // that the window had closed in spite of the unsaved note.
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "closing stopped";
    EXPECT_TRUE(::IsWindow(m_pFrame->GetSafeHwnd()));
    // One box came from the selection change; the direct commit and the close request bring the
    // total to three.
    EXPECT_EQ(3u, ScriptedBoxes::s_texts.size());

    // With the fault lifted, the same selection change succeeds and stores the text that the
    // editor had kept through the failures.
    pPlan->m_mode = storetest::FaultPlan::None;
    Select(Note(1));
    EXPECT_EQ(Note(1), m_pFrame->GetCurrentItem());
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0)));
}

TEST_F(MainFrameTest, AnOutsideChangeReloadsTheOpenNoteButItsOwnSaveDoesNot)
{
    OpenFrame();
    Select(Note(0));
    Type(L" more");
    EXPECT_TRUE(m_pFrame->SaveEditorNote(true));
    EXPECT_FALSE(m_pFrame->GetEditor()->IsModified());
    EXPECT_TRUE(m_pFrame->GetEditor()->CanUndo(nullptr)) << "a reload would have emptied the history";

    CRichTextDocument document;
    SetDocumentPlainText(document, L"changed elsewhere");
    ASSERT_TRUE(Note(0)->SetDocument(document, true));
    EXPECT_EQ(CString(L"changed elsewhere"), EditorText());

    // A change of another note leaves the editor alone.
    SetDocumentPlainText(document, L"other");
    ASSERT_TRUE(Note(1)->SetDocument(document, true));
    EXPECT_EQ(CString(L"changed elsewhere"), EditorText());
}

// The stored alarm list changes only with the alarm objects of the text.
TEST_F(MainFrameTest, AlarmObjectsOfTheTextRewriteTheAlarmListOnlyWhenTheyChange)
{
    OpenFrame();
    CRichTextLine line;
    line.SetText(L"Call  now");
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_strDescription = L"Dentist";
    alarm.GetAlarm()->m_nNumber = 2;
    // The text has two spaces, at positions 4 and 5, so inserting at 5 puts the alarm between
    // them.
    line.InsertAttachment(5, alarm);
    CRichTextDocument document;
    document.InsertLine(line);
    ASSERT_TRUE(Note(1)->SetDocument(document, false));
    Select(Note(1));
    // Taken once the note is open, so anything that opening it might write is already part of the
    // bytes compared later.
    const CByteBuffer before = AlarmField(*m_pDataCenter, Note(1));

    Type(L" please");
    Select(Note(0));
    EXPECT_TRUE(SameBytes(before, AlarmField(*m_pDataCenter, Note(1))));

    Select(Note(1));
    m_pFrame->GetEditor()->SelectAll();
    // Everything is selected, so the inserted text replaces the alarm object along with the words
    // around it.
    m_pFrame->GetEditor()->InsertText(L"no alarm", true, false);
    Pump();
    EXPECT_EQ(0, Note(1)->GetAlarms(true)->GetSize()) << "the typed change reaches the list at once";
    Select(Note(0));
    EXPECT_FALSE(SameBytes(before, AlarmField(*m_pDataCenter, Note(1))));
    // The list is asked for again after the reload, so that the zero does not rest only on the
    // list changed while typing.
    Note(1)->ReloadAlarms();
    EXPECT_EQ(0, Note(1)->GetAlarms(true)->GetSize());
}
