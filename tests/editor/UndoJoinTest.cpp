/*
 * Checks that several undo steps can be merged into one that still restores paragraphs and tables
 * exactly. A mark is taken from the stack's open count, more steps follow, and JoinStepsSince
 * folds those into one; archives of the document taken around them are compared after undo and
 * redo.
 */
#include "UndoTestSupport.h"

#include "Shared/document/TableStructure.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

using namespace undotest;

namespace
{
class UndoJoinTest : public FxEditTest
{
protected:
    // Null when the editor or its document could not be set up, so callers assert on it first.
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
};

// A step that changes a table and adds no paragraph record.
void ColourFirstCell(CFxEdit& edit)
{
    CUndoStack& undo = edit.GetUndoStack();
    undo.OpenStep(L"cell colour");
    edit.GetTables().GetTable(0)->SetCellBackColor(0, 0, RGB(1, 2, 3));
    undo.CloseStep();
}
} // namespace

TEST_F(UndoJoinTest, StepsAfterTheMarkBecomeOneStepWithTheTablesAroundThemAll)
{
    CFxEdit* pEdit = SampleEditor();
    ASSERT_NE(nullptr, pEdit);
    CUndoStack& undo = pEdit->GetUndoStack();
    const doctest::Bytes original = Archive(*pEdit);
    TypeAt(*pEdit, 0, L"a");
    const doctest::Bytes beforeJoined = Archive(*pEdit);
    // Taken after the first step, which therefore stays separate: five steps become two.
    const unsigned nMark = undo.GetOpenCount();

    // A step without table change first: the joined step still restores
    // the tables as they were before it.
    TypeAt(*pEdit, 0, L"x");
    ColourFirstCell(*pEdit);
    SplitAt(*pEdit, 0, 1);
    TypeAt(*pEdit, 1, L"y", L"last");
    const doctest::Bytes after = Archive(*pEdit);
    ASSERT_EQ(5, undo.GetStepCount());

    undo.JoinStepsSince(nMark);
    ASSERT_EQ(2, undo.GetStepCount());
    EXPECT_EQ(1, undo.GetCurrentIndex());
    // The joined step takes its label from the last one.
    EXPECT_EQ(CString(L"last"), undo.GetStep(1)->label);
    EXPECT_TRUE(undo.GetStep(1)->tablesChanged);

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(beforeJoined, Archive(*pEdit));
    ASSERT_TRUE(pEdit->Redo());
    EXPECT_EQ(after, Archive(*pEdit));
    ASSERT_TRUE(pEdit->Undo());
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(original, Archive(*pEdit));

    // Nothing opened after the mark: nothing changes.
    ASSERT_TRUE(pEdit->Redo());
    // A mark equal to the present count has nothing after it.
    undo.JoinStepsSince(undo.GetOpenCount());
    EXPECT_EQ(2, undo.GetStepCount());
    EXPECT_EQ(0, undo.GetCurrentIndex());
}
