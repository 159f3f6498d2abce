/*
 * Checks the editor's undo history: steps are opened, filled with records, closed, replayed in
 * both directions, trimmed and joined. Most tests compare byte archives of the document before and
 * after, so that any difference in text, tables or objects shows up. Steps come from the helper
 * calls, from real typing, or from records added by hand where a test needs a damaged or unusual
 * step. The limits for trimming come from a preferences object that is alive during the test and
 * is not passed to the editor.
 */
#include "UndoTestSupport.h"

#include "Shared/core/Language.h"
#include "Shared/document/TableStructure.h"
#include "Shared/themes/ResourceFolders.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

using namespace undotest;

namespace
{
class UndoTest : public FxEditTest
{
protected:
    // An editor showing the sample note (paragraphs, a table, objects).
    CFxEdit* SampleEditor()
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        CRichTextDocument note;
        BuildSampleNote(note);
        if (pEdit == nullptr || !pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        return pEdit;
    }
    // One paragraph for each text, without tables, for tests that look at plain texts and labels.
    // Null when loading fails.
    CFxEdit* PlainEditor(const std::vector<std::wstring>& texts)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit == nullptr || !pEdit->LoadDocument(PlainDocument(texts), 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        return pEdit;
    }
};

// Preferences with the undo limits a test sets (unloaded ones are all 0).
class UndoPrefs : public CBareEnginePrefs
{
public:
    // The four limits a test cares about are parameters; the settings for kept histories get fixed
    // values, which a test can still change afterwards because the members are accessible.
    UndoPrefs(int nMinSteps, int nMaxSteps, int nEditedMb, int nSavedMb)
    {
        m_bUndoRedoEnableSavingHistoryOnSwithingNotes = true;
        m_nUndoRedoMaxDocsCountToKeepHistoryOnSwitchingNotes = 30;
        m_nUndoRedoMinStepsPerDoc = nMinSteps;
        m_nUndoRedoMaxStepsPerDoc = nMaxSteps;
        m_nUndoRedoMaxSizeInMbForEditedDoc = nEditedMb;
        m_nUndoRedoMaxSizeInMbForSavedDoc = nSavedMb;
        m_nUndoRedoMaxSizeInMbForAllSavedDocs = 200;
    }
};

// Labels from the oldest step to the newest, including undone steps that could still be redone.
std::vector<std::wstring> StepLabels(const CUndoStack& stack)
{
    std::vector<std::wstring> labels;
    for (int i = 0; i < stack.GetStepCount(); ++i)
    {
        labels.emplace_back(static_cast<LPCWSTR>(stack.GetStep(i)->label));
    }
    return labels;
}
} // namespace

TEST_F(UndoTest, EachStepUndoesToTheEarlierBytesAndRedoesToTheLater)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    // states[0] is the untouched note and states[i] the note after step i. Undoing step i must
    // therefore give states[i - 1], and redoing it states[i].
    std::vector<doctest::Bytes> states{Archive(*pEdit)};
    TypeAt(*pEdit, 0, L"New ");
    states.push_back(Archive(*pEdit));
    SplitAt(*pEdit, 1, 5);
    states.push_back(Archive(*pEdit));
    RemoveAt(*pEdit, 3);
    states.push_back(Archive(*pEdit));
    SwapAt(*pEdit, 0, 1);
    states.push_back(Archive(*pEdit));
    ASSERT_EQ(4, pEdit->GetUndoStack().GetStepCount());
    for (size_t i = 1; i < states.size(); ++i)
    {
        // Guards the loops below: if a step left the bytes alone, a replay that does nothing would
        // pass as well.
        EXPECT_NE(states[i - 1], states[i]) << "step " << i << " changed nothing";
    }

    for (size_t i = states.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE(pEdit->Undo()) << i;
        EXPECT_EQ(states[i - 1], Archive(*pEdit)) << "undo to state " << i - 1;
    }
    // With every step undone, a further call reports failure; Redo does the same at the other end.
    EXPECT_FALSE(pEdit->Undo());
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE(pEdit->Redo()) << i;
        EXPECT_EQ(states[i], Archive(*pEdit)) << "redo to state " << i;
    }
    EXPECT_FALSE(pEdit->Redo());
    EXPECT_EQ(1, pEdit->IsModified());
}

TEST_F(UndoTest, UndoingASplitRestoresBothParagraphsAndTheCaret)
{
    CFxEdit* pEdit = PlainEditor({L"first", L"second line", L"third"});
    ASSERT_NE(nullptr, pEdit);
    const doctest::Bytes before = Archive(*pEdit);
    // Offset 6 lies behind "second", so the space starts the new paragraph and the caret goes to
    // its beginning.
    SplitAt(*pEdit, 1, 6);
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second", L" line", L"third"}), Texts(*pEdit));
    EXPECT_EQ(EditPosition(2, 0), pEdit->GetCaret());

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, Archive(*pEdit));
    // Undo brings back the caret from before the split, and the anchor with it, so no selection is
    // left behind.
    EXPECT_EQ(EditPosition(1, 6), pEdit->GetCaret());
    EXPECT_EQ(EditPosition(1, 6), pEdit->GetAnchor());
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(EditPosition(2, 0), pEdit->GetCaret());
}

TEST_F(UndoTest, ATableChangeWithoutParagraphRecordsIsAStep)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    const doctest::Bytes before = Archive(*pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    // No paragraph record is added here. The step survives because the tables differ between
    // opening and closing it.
    undo.OpenStep(L"cell colour");
    pEdit->GetTables().GetTable(0)->SetCellBackColor(0, 0, RGB(1, 2, 3));
    undo.CloseStep();
    const doctest::Bytes after = Archive(*pEdit);
    ASSERT_NE(before, after);
    ASSERT_EQ(1, undo.GetStepCount());
    EXPECT_TRUE(undo.GetStep(0)->tablesChanged);

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, Archive(*pEdit));
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(after, Archive(*pEdit));
}

TEST_F(UndoTest, StepsWithoutTableChangesKeepNoSnapshots)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    TypeAt(*pEdit, 0, L"x");
    const UndoStep* pStep = pEdit->GetUndoStack().GetStep(0);
    ASSERT_NE(nullptr, pStep);
    // The table snapshots must stay empty for plain typing; the step then consists of a single
    // record for the changed paragraph.
    EXPECT_FALSE(pStep->tablesChanged);
    EXPECT_TRUE(pStep->tablesBefore.IsEmpty());
    EXPECT_TRUE(pStep->tablesAfter.IsEmpty());
    ASSERT_EQ(1u, pStep->records.size());
    EXPECT_EQ(UndoRecordChanged, pStep->records[0].GetKind());
}

TEST_F(UndoTest, AnEmptyStepLeavesNothingAndTheRedoStepsStayDiscarded)
{
    CFxEdit* pEdit = PlainEditor({L"a", L"b"});
    ASSERT_NE(nullptr, pEdit);
    TypeAt(*pEdit, 0, L"1", L"one");
    TypeAt(*pEdit, 0, L"2", L"two");
    TypeAt(*pEdit, 0, L"3", L"three");
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    CUndoStack& undo = pEdit->GetUndoStack();
    // "two" and "three" are waiting to be redone at this point. Opening and closing a step that
    // records nothing removes them and adds nothing, so "one" remains as the current step.
    undo.OpenStep(L"nothing");
    undo.CloseStep();
    EXPECT_EQ((std::vector<std::wstring>{L"one"}), StepLabels(undo));
    EXPECT_EQ(0, undo.GetCurrentIndex());
    EXPECT_FALSE(pEdit->Redo());

    // A new step after two undos drops both redo steps.
    TypeAt(*pEdit, 0, L"4", L"four");
    TypeAt(*pEdit, 0, L"5", L"five");
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    // After two undos the stack is at "one", with "four" and "five" still ahead; the new step
    // replaces both.
    TypeAt(*pEdit, 1, L"6", L"six");
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"six"}), StepLabels(undo));
    EXPECT_FALSE(pEdit->Redo());
    EXPECT_EQ((std::vector<std::wstring>{L"1a", L"6b"}), Texts(*pEdit));
}

TEST_F(UndoTest, RecordsOutsideAnOpenStepAreDropped)
{
    CFxEdit* pEdit = PlainEditor({L"a", L"b"});
    ASSERT_NE(nullptr, pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    // No step is open, so these calls and the CloseStep after them must leave the stack empty.
    undo.AddChange(0, CRichTextLine(), CRichTextLine());
    undo.AddRemoval(1);
    undo.MarkStructureChanged();
    undo.CloseStep();
    EXPECT_EQ(0, undo.GetStepCount());
    TypeAt(*pEdit, 0, L"x");
    // The previous step is closed by now, and a late record must not be attached to it.
    undo.AddSwap(0, 1);
    ASSERT_EQ(1, undo.GetStepCount());
    EXPECT_EQ(1u, undo.GetStep(0)->records.size());
    EXPECT_FALSE(undo.GetStep(0)->structureChanged);
}

TEST_F(UndoTest, LabelsAndAvailability)
{
    CLanguage language(GetDefaultResourceFolder(ResourceFolderLanguages));
    ASSERT_TRUE(language.Load(CLanguage::kDefaultDescription));
    CFxEdit* pEdit = PlainEditor({L"a"});
    ASSERT_NE(nullptr, pEdit);
    const CString strNone = language.GetString(L"EDITCTL_NO_UNDO");
    const CString strUndo = language.GetString(L"EDITCTL_UNDO");
    const CString strRedo = language.GetString(L"EDITCTL_REDO");
    // If this text were missing, the comparisons below would not show whether it is appended.
    ASSERT_FALSE(strNone.IsEmpty());
    CString strLabel;
    EXPECT_FALSE(pEdit->CanUndo(&strLabel));
    // The label is filled in even when the answer is false: the command's name followed by the
    // text for "nothing to undo".
    EXPECT_EQ(strUndo + L" " + strNone, strLabel);
    EXPECT_FALSE(pEdit->CanRedo(&strLabel));
    EXPECT_EQ(strRedo + L" " + strNone, strLabel);

    TypeAt(*pEdit, 0, L"x", L"Typing");
    EXPECT_TRUE(pEdit->CanUndo(&strLabel));
    EXPECT_EQ(strUndo + L" Typing", strLabel);
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_TRUE(pEdit->CanRedo(&strLabel));
    EXPECT_EQ(strRedo + L" Typing", strLabel);
    // The label is optional; a null pointer asks for the answer alone.
    EXPECT_FALSE(pEdit->CanUndo(nullptr));

    // Read-only: neither, though a step is there; the commands refuse.
    pEdit->SetReadOnly(true);
    EXPECT_FALSE(pEdit->CanRedo(&strLabel));
    // The label still names the waiting step, although the answer is false while the editor is
    // read-only.
    EXPECT_EQ(strRedo + L" Typing", strLabel);
    EXPECT_FALSE(pEdit->Redo());
    EXPECT_EQ((std::vector<std::wstring>{L"a"}), Texts(*pEdit));
    pEdit->SetReadOnly(false);
    EXPECT_TRUE(pEdit->Redo());
}

TEST_F(UndoTest, StructureStepsNotifyTheOwnerOnUndoAndRedo)
{
    CFxEdit* pEdit = PlainEditor({L"a"});
    ASSERT_NE(nullptr, pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    TypeAt(*pEdit, 0, L"plain");
    undo.OpenStep(L"object");
    const CRichTextLine before = pEdit->GetParagraph(0);
    CRichTextLine after(before);
    after.InsertText(0, L"o");
    // AddChange merely records the two versions of the line; the document itself changes through
    // ReplaceParagraphLine. Both are needed, or undo would not match what is shown.
    undo.AddChange(0, before, after);
    pEdit->ReplaceParagraphLine(0, after);
    // Has to come before CloseStep, since marks outside an open step are dropped.
    undo.MarkStructureChanged();
    undo.CloseStep();
    // Clears what making the steps has posted, so that the counts below belong to undo and redo
    // alone.
    m_host.TakePosted(UWM_EDITOR_STRUCTURE);
    m_host.TakePosted(UWM_EDITOR_MODIFIED);

    // Runs Undo and then Redo through member pointers; each must post both notifications exactly
    // once.
    for (bool (CFxEdit::*pfn)() : {&CFxEdit::Undo, &CFxEdit::Redo})
    {
        ASSERT_TRUE((pEdit->*pfn)());
        EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
        EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_MODIFIED));
    }
    ASSERT_TRUE(pEdit->Undo());
    m_host.TakePosted(UWM_EDITOR_STRUCTURE);
    m_host.TakePosted(UWM_EDITOR_MODIFIED);
    // The plain step before it does not.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(0, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_MODIFIED));
}

TEST_F(UndoTest, AStepThatFailsPartWayIsTakenBackAndKept)
{
    CFxEdit* pEdit = PlainEditor({L"zero", L"one", L"two"});
    ASSERT_NE(nullptr, pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    // Undo replays from the last record: paragraph 1, then the missing 99.
    undo.OpenStep(L"broken");
    // The document has three paragraphs, so a record for 99 can never be replayed. It is added
    // first because undo works backwards: paragraph 1 is restored before the failure, and that
    // partial work then has to be reversed.
    undo.AddChange(99, CRichTextLine(), CRichTextLine());
    const CRichTextLine before = pEdit->GetParagraph(1);
    CRichTextLine after(before);
    after.InsertText(0, L"x");
    undo.AddChange(1, before, after);
    pEdit->ReplaceParagraphLine(1, after);
    undo.CloseStep();
    const doctest::Bytes state = Archive(*pEdit);

    EXPECT_FALSE(pEdit->Undo());
    EXPECT_EQ(state, Archive(*pEdit));
    // The step stays current after the failure; it is neither dropped nor counted as undone.
    EXPECT_EQ(0, undo.GetCurrentIndex());
    EXPECT_TRUE(m_pHost->LogContains(L"Undo stopped after 1 of 2 paragraph changes")) << m_pHost->ReadLog().GetString();
}

TEST_F(UndoTest, ARedoThatFailsPartWayIsTakenBack)
{
    CFxEdit* pEdit = PlainEditor({L"zero", L"one", L"two"});
    ASSERT_NE(nullptr, pEdit);
    TypeAt(*pEdit, 0, L"a");
    CUndoStack& undo = pEdit->GetUndoStack();
    undo.OpenStep(L"two paragraphs");
    // Records paragraph 0 before 2. Redo replays in this order, so it has already changed
    // paragraph 0 when it fails.
    for (int p : {0, 2})
    {
        const CRichTextLine before = pEdit->GetParagraph(p);
        CRichTextLine after(before);
        after.InsertText(0, L"b");
        undo.AddChange(p, before, after);
        pEdit->ReplaceParagraphLine(p, after);
    }
    undo.CloseStep();
    ASSERT_TRUE(pEdit->Undo());
    // Something outside the history shortens the text: the redo reaches
    // paragraph 0, then fails on 2.
    pEdit->RemoveParagraphLine(2);
    const doctest::Bytes state = Archive(*pEdit);

    EXPECT_FALSE(pEdit->Redo());
    EXPECT_EQ(state, Archive(*pEdit));
    // Index 0 is the typing step; the failed step stays ahead of it as one not yet redone.
    EXPECT_EQ(0, undo.GetCurrentIndex());
    // The earlier step is unaffected.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ((std::vector<std::wstring>{L"zero", L"one"}), Texts(*pEdit));
}

TEST_F(UndoTest, TrimKeepsTheStepsNearestTheCurrentOne)
{
    struct
    {
        int minSteps;
        int maxSteps;
        int editedMb;
        int steps;
        int paragraphChars; // 0: small steps
        int kept;
    } const cases[] = {
        {2, 3, 400, 6, 0, 3},        // step count
        {10, 5000, 1, 13, 300000, 10}, // size: the minimum survives
        {1, 5000, 1, 4, 300000, 1},
    };
    // With 300000 characters in the paragraph, the 1 MB budget alone leaves a single step, as the
    // last case shows. The case before it keeps ten because its minimum is ten, and the minimum
    // outranks the size. In the first case the sizes are small and the maximum of three decides.
    for (const auto& c : cases)
    {
        // Must exist before the typing starts, because the history is trimmed while steps are
        // added.
        UndoPrefs prefs(c.minSteps, c.maxSteps, c.editedMb, 50);
        CFxEdit* pEdit = PlainEditor({L"p"});
        ASSERT_NE(nullptr, pEdit);
        if (c.paragraphChars > 0)
        {
            CRichTextLine big;
            big.SetText(CString(L'w', c.paragraphChars));
            // Replaces the line outside any step, so the large text itself adds nothing to the
            // history.
            pEdit->ReplaceParagraphLine(0, big);
        }
        for (int i = 0; i < c.steps; ++i)
        {
            TypeAt(*pEdit, 0, L"x", std::to_wstring(i).c_str());
        }
        const CUndoStack& undo = pEdit->GetUndoStack();
        ASSERT_EQ(c.kept, undo.GetStepCount()) << c.minSteps << " " << c.steps;
        EXPECT_EQ(c.kept - 1, undo.GetCurrentIndex());
        // The newest steps remain.
        EXPECT_EQ(std::to_wstring(c.steps - 1), StepLabels(undo).back());
        // Labels count from 0, so keeping 3 of 6 steps leaves 3, 4 and 5, and the first label is 6
        // - 3.
        EXPECT_EQ(std::to_wstring(c.steps - c.kept), StepLabels(undo).front());
    }
}

TEST_F(UndoTest, TrimOfAKeptHistoryVisitsUndoThenRedoSteps)
{
    UndoPrefs prefs(3, 3, 400, 50);
    // Raised for now, so that all six steps survive the typing; the limit under test is set later.
    prefs.m_nUndoRedoMaxStepsPerDoc = 5000;
    CFxEdit* pEdit = PlainEditor({L"p"});
    ASSERT_NE(nullptr, pEdit);
    for (int i = 0; i < 6; ++i)
    {
        TypeAt(*pEdit, 0, L"x", std::to_wstring(i).c_str());
    }
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(pEdit->Undo());
    }
    CUndoStack copy;
    // A copy is trimmed and the editor's stack stays complete, so the later assignments start
    // again from six steps.
    copy = pEdit->GetUndoStack();
    ASSERT_EQ(2, copy.GetCurrentIndex());
    // Three steps at most: the undo steps 2, 1, 0 come first.
    prefs.m_nUndoRedoMaxStepsPerDoc = 3;
    ULONGLONG nTotal = 0;
    // Steps 0 to 2 can be undone and 3 to 5 redone. The undo side uses up the limit of three, so
    // the redo steps go and the current index stays at 2.
    copy.Trim(false, &nTotal);
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"1", L"2"}), StepLabels(copy));
    EXPECT_EQ(2, copy.GetCurrentIndex());
    EXPECT_GT(nTotal, 6u * 184u);

    // Not editing with kept histories switched off: the minimum stays.
    copy = pEdit->GetUndoStack();
    // Lifts the step limit, so that the switch for kept histories is the sole reason for cutting
    // down to the minimum of three.
    prefs.m_nUndoRedoMaxStepsPerDoc = 5000;
    prefs.m_bUndoRedoEnableSavingHistoryOnSwithingNotes = false;
    copy.Trim(false, nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"1", L"2"}), StepLabels(copy));
    copy = pEdit->GetUndoStack();
    // With true, the document counts as being edited: the switch has no effect and all six steps
    // stay.
    copy.Trim(true, nullptr);
    EXPECT_EQ(6, copy.GetStepCount());
}

namespace
{
void ColourFirstCell(CFxEdit& edit)
{
    CUndoStack& undo = edit.GetUndoStack();
    undo.OpenStep(L"cell colour");
    edit.GetTables().GetTable(0)->SetCellBackColor(0, 0, RGB(1, 2, 3));
    undo.CloseStep();
}
} // namespace

TEST_F(UndoTest, StepsAfterTheMarkBecomeOneStepWithTheTablesAroundThemAll)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    const doctest::Bytes original = Archive(*pEdit);
    TypeAt(*pEdit, 0, L"a");
    const doctest::Bytes beforeJoined = Archive(*pEdit);
    // Steps opened from here on will be joined; the typed "a" lies before the mark and stays a
    // step of its own.
    const unsigned nMark = undo.GetOpenCount();

    // A step without table change first: the joined step still restores
    // the tables as they were before it.
    TypeAt(*pEdit, 0, L"x");
    ColourFirstCell(*pEdit);
    SplitAt(*pEdit, 0, 1);
    TypeAt(*pEdit, 1, L"y", L"last");
    const doctest::Bytes after = Archive(*pEdit);
    ASSERT_EQ(5, undo.GetStepCount());

    // Typing, colour, split and typing become one step, so the five steps turn into two.
    undo.JoinStepsSince(nMark);
    ASSERT_EQ(2, undo.GetStepCount());
    EXPECT_EQ(1, undo.GetCurrentIndex());
    EXPECT_EQ(CString(L"last"), undo.GetStep(1)->label);
    EXPECT_TRUE(undo.GetStep(1)->tablesChanged);

    // Going back to the bytes from before the first joined step needs its tables too, although
    // that step did not change any.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(beforeJoined, Archive(*pEdit));
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(after, Archive(*pEdit));
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(original, Archive(*pEdit));

    // Nothing opened after the mark: nothing changes.
    ASSERT_TRUE(pEdit->Redo());
    undo.JoinStepsSince(undo.GetOpenCount());
    EXPECT_EQ(2, undo.GetStepCount());
    EXPECT_EQ(0, undo.GetCurrentIndex());
}

// Typing records no tables: undo and redo through typed characters around
// table commands give back each earlier and later state byte for byte.
TEST_F(UndoTest, TypingAroundTableCommandsUndoesAndRedoesToEveryState)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    const int nCell = SampleTableFirst + 1;
    std::vector<doctest::Bytes> states = {Archive(*pEdit)};
    // Every character typed forms a step of its own, and the state after it is stored. An ASSERT
    // that fails in here leaves just the lambda, not the test.
    auto typeAt = [&](int p, LPCWSTR pszText)
    {
        pEdit->SetCaretPosition(EditPosition(p, 0), EditPosition(p, 0));
        for (LPCWSTR pch = pszText; *pch != 0; ++pch)
        {
            ASSERT_EQ(1, pEdit->OnChar(*pch));
            states.push_back(Archive(*pEdit));
        }
    };
    typeAt(nCell, L"ab");
    pEdit->SetCaretPosition(EditPosition(nCell, 0), EditPosition(nCell, 0));
    pEdit->InsertTableRow(true);
    states.push_back(Archive(*pEdit));
    ASSERT_NE(states[states.size() - 2], states.back());
    // Step k leads to states[k + 1], so the newest step has the index size - 2. The first state,
    // two characters and the row make four states, which gives 2.
    const int nRowStep = static_cast<int>(states.size()) - 2;
    typeAt(nCell + 3, L"cd");
    typeAt(0, L"e");
    // The paragraph count is read now because the inserted row has changed it.
    typeAt(pEdit->GetParagraphCount() - 1, L"f");
    const int nSteps = static_cast<int>(states.size()) - 1;
    ASSERT_EQ(nSteps, pEdit->GetUndoStack().GetStepCount());
    for (int i = 0; i < nSteps; ++i)
    {
        // The row command is the single step that may carry tables.
        EXPECT_EQ(i == nRowStep, pEdit->GetUndoStack().GetStep(i)->tablesChanged) << i;
    }

    for (int i = nSteps - 1; i >= 0; --i)
    {
        ASSERT_TRUE(pEdit->Undo()) << i;
        // Undoing step i returns to the state stored before it, which is states[i].
        EXPECT_EQ(states[static_cast<size_t>(i)], Archive(*pEdit)) << i;
    }
    for (int i = 1; i <= nSteps; ++i)
    {
        ASSERT_TRUE(pEdit->Redo()) << i;
        EXPECT_EQ(states[static_cast<size_t>(i)], Archive(*pEdit)) << i;
    }
}
