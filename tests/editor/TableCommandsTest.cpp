/*
 * Runs the editor's row, column, merge, split and sort commands on small documents written as text
 * and compares the results in the same notation. A case from the table is loaded, checked to read
 * back unchanged, changed by one command and then taken through undo and redo, with the stored
 * bytes compared at both ends. Further tests cover the format of a new row, a failure in the
 * middle of a command, the conditions for sorting and a long seeded run. RunCommand turns a
 * command number into an editor call for the cases, the failure test and the random run.
 */
#include "FxEditTestSupport.h"
#include "TableTestSupport.h"

#include "Shared/document/RichTextAttachment.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tabletest;

namespace
{
// The order matters: the random run draws numbers below CommandCount and treats those up to
// ColumnLeft as the commands that grow a grid. A new command belongs before CommandCount, and a
// growing one before Merge.
enum TableCommand
{
    RowBelow,
    RowAbove,
    ColumnRight,
    ColumnLeft,
    Merge,
    Split,
    SortUp,
    SortDown,
    CommandCount
};

void RunCommand(CFxEdit& edit, int nCommand)
{
    switch (nCommand)
    {
    case RowBelow:
        edit.InsertTableRow(true);
        break;
    case RowAbove:
        edit.InsertTableRow(false);
        break;
    case ColumnRight:
        edit.InsertTableColumn(true);
        break;
    case ColumnLeft:
        edit.InsertTableColumn(false);
        break;
    case Merge:
        edit.MergeCells();
        break;
    case Split:
        edit.SplitCells();
        break;
    case SortUp:
        edit.SortLines(false);
        break;
    // SortDown arrives here, and so would a command added to the enumeration without a case of its
    // own.
    default:
        edit.SortLines(true);
        break;
    }
}

struct CommandCase
{
    const wchar_t* document;
    // Paragraphs are counted through the whole document, table cells included: in "x [A B | C D]
    // y" the cell A is paragraph 1 and C is paragraph 3.
    EditPosition anchor; // paragraph and text index
    EditPosition caret;
    int command;
    const wchar_t* expected; // null: the command changes nothing
};

using TableCommandsTest = TableEditorTest;

// A selection inside a table spans the rectangle between its two end cells. In "[A B X | C D Y]"
// paragraphs 0 and 4 are A and D, so the merge covers two columns and two rows but leaves X and Y
// alone. The expected grid has two columns, not three, because the column wholly swallowed by the
// merge is gone; the row stays, since Y still needs it, and its first cell becomes "^".
const CommandCase kCases[] = {
    // Rows and columns take their neighbour's place in the grid.
    {L"x [A B | C D] y", {1, 0}, {1, 0}, RowBelow, L"x [A B | _ _ | C D] y"},
    {L"x [A B | C D] y", {3, 0}, {3, 0}, RowAbove, L"x [A B | _ _ | C D] y"},
    {L"[A B | C D]", {0, 0}, {0, 0}, ColumnRight, L"[A _ B | C _ D]"},
    {L"[A B | C D]", {1, 0}, {1, 0}, ColumnLeft, L"[A _ B | C _ D]"},
    // Under a block merged over two rows, not inside it.
    {L"[A B | ^ D]", {0, 0}, {0, 0}, RowBelow, L"[A B | ^ D | _ _]"},
    // A vertical merge crossing the new row continues through it.
    {L"[A B | C ^ | E F]", {2, 0}, {2, 0}, RowAbove, L"[A B | _ ^ | C ^ | E F]"},
    {L"[A B | C ^ | E F]", {2, 0}, {2, 0}, RowBelow, L"[A B | C ^ | _ _ | E F]"},
    // A table right behind the grown one moves down with it.
    {L"[A | B] [C | D]", {1, 0}, {1, 0}, RowBelow, L"[A | B | _] [C | D]"},
    {L"[A B] [C D]", {1, 0}, {1, 0}, ColumnRight, L"[A B _] [C D]"},
    // Merging keeps every paragraph, master first, then row by row.
    {L"[A B | C D]", {0, 0}, {3, 0}, Merge, L"[A+B+C+D]"},
    {L"[A B X | C D Y]", {0, 0}, {4, 0}, Merge, L"[A+B+C+D X | ^ Y]"},
    {L"[A+a B | C D]", {0, 0}, {2, 0}, Merge, L"[A+a+B < | C D]"},
    {L"[A B | C D]", {0, 0}, {0, 0}, Merge, nullptr},
    // Splitting gives each freed cell one empty paragraph.
    {L"[A+B < | C D]", {0, 0}, {0, 0}, Split, L"[A+B _ | C D]"},
    {L"[A B | C D]", {0, 0}, {3, 0}, Split, nullptr},
    // Sorting rows moves whole rows; vertical merges keep theirs together.
    {L"[b 1 | a 2 | c 3]", {0, 0}, {4, 0}, SortUp, L"[a 2 | b 1 | c 3]"},
    {L"[b 1 | a 2 | c 3]", {0, 0}, {4, 0}, SortDown, L"[c 3 | b 1 | a 2]"},
    {L"[b 1 | ^ 2 | a 3]", {0, 0}, {3, 0}, SortUp, L"[a 3 | b 1 | ^ 2]"},
    {L"[x b | y a | z c]", {1, 0}, {5, 0}, SortUp, L"[y a | x b | z c]"},
    // Paragraphs: natural order, case ignored; equal keys may change places.
    {L"item10 item9 Item2", {0, 0}, {2, 5}, SortUp, L"Item2 item9 item10"},
    {L"b B a", {0, 0}, {2, 1}, SortUp, L"a B b"},
    // A selection ending at a paragraph's start leaves that paragraph out.
    {L"c b a 0", {0, 0}, {3, 0}, SortUp, L"a b c 0"},
    // Paragraphs of a table the selection did not start in stay put.
    {L"c [B A] b a", {0, 0}, {4, 1}, SortUp, L"a [B A] b c"},
};

class TableCommandCases : public TableCommandsTest, public ::testing::WithParamInterface<CommandCase>
{
};
} // namespace

TEST_P(TableCommandCases, GiveTheExpectedStoreAndUndoAndRedoGiveTheBytesAround)
{
    const CommandCase& c = GetParam();
    CFxEdit* pEdit = Load(c.document, c.anchor, c.caret);
    ASSERT_NE(nullptr, pEdit);
    const std::vector<BYTE> before = StoredBytes(*pEdit);
    const std::wstring strBefore = Dump(*pEdit);
    // Guards the case itself: a document that does not survive Parse and Dump unchanged would make
    // the later comparisons meaningless.
    ASSERT_EQ(std::wstring(c.document), strBefore);

    RunCommand(*pEdit, c.command);
    EXPECT_EQ("", TableFaults(*pEdit));
    if (c.expected == nullptr)
    {
        EXPECT_EQ(strBefore, Dump(*pEdit));
        // A command without effect must not leave an undo step that the user would have to click
        // through.
        EXPECT_FALSE(pEdit->CanUndo(nullptr));
        return;
    }
    EXPECT_EQ(std::wstring(c.expected), Dump(*pEdit));
    // Bytes are kept besides the dump because they also hold what the notation cannot show, such
    // as fonts and alignment.
    const std::vector<BYTE> after = StoredBytes(*pEdit);

    ASSERT_TRUE(pEdit->CanUndo(nullptr));
    pEdit->Undo();
    EXPECT_EQ(before, StoredBytes(*pEdit));
    EXPECT_EQ("", TableFaults(*pEdit));
    // One undo has to use up the whole command; a second step here would mean that it was recorded
    // in pieces.
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
    pEdit->Redo();
    EXPECT_EQ(after, StoredBytes(*pEdit));
    EXPECT_EQ("", TableFaults(*pEdit));
}

INSTANTIATE_TEST_SUITE_P(Tables, TableCommandCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             // The number is the zero-based place in kCases, so Case0 is the first
                             // entry and inserting an entry renames those behind it.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(TableCommandsTest, ANewRowTakesTheFormatOfTheCellAboveWithoutItsTextOrObjects)
{
    CFxEdit* pEdit = Load(L"[Above | Below]", {0, 0}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    // Works on a copy of the font, so that only the height differs from what the paragraph had.
    LOGFONTW font = *pEdit->GetParagraph(0).GetFontAt(0);
    font.lfHeight = -29;
    pEdit->GetParagraph(0).SetFont(0, 4, &font);
    pEdit->GetParagraph(0).SetAlignment(2);
    pEdit->GetParagraph(0).InsertAttachment(0, CRichTextAttachment(AttachmentTypeCheckBox));

    pEdit->InsertTableRow(true);

    // The checkbox stands in the text as character 0x14. A and b are written as escapes too,
    // because both are hexadecimal digits and would otherwise be read as part of the \x14 escape;
    // "o" is not one and ends it.
    ASSERT_EQ(L"[\x14\x41\x62ove | _ | Below]", Dump(*pEdit));
    const CEditorParagraph& made = pEdit->GetParagraph(1);
    EXPECT_EQ(0, made.GetAttachmentCount());
    EXPECT_EQ(2, made.GetAlignment());
    EXPECT_EQ(-29, made.GetFontAt(0)->lfHeight);
    // The caret has moved from the cell above into the new row.
    EXPECT_EQ(EditPosition(1, 0), pEdit->GetCaret());
}

TEST_F(TableCommandsTest, ACommandThatFailsMidwayLeavesTheDocumentAsItWasAndNoStep)
{
    struct Failure
    {
        int command;
        int failAt;
    };
    // The second number says at which change the command breaks off; Merge is stopped both at its
    // first change and at its fourth, when earlier ones have to be taken back.
    for (const Failure failure : {Failure{Merge, 1}, Failure{Merge, 4}, Failure{RowBelow, 2}, Failure{SortUp, 1}})
    {
        // The selection from d to w covers two columns and three rows. The rows begin with d, a
        // and x, so sorting upwards has something to move as well.
        CFxEdit* pEdit = Load(L"[d c b | a z y | x w v]", {0, 0}, {7, 0});
        ASSERT_NE(nullptr, pEdit);
        const std::vector<BYTE> before = StoredBytes(*pEdit);
        // Static storage lets the probe read the number without capturing it. The initialiser runs
        // only once, hence the separate assignment for each failure.
        static int s_nFailAt = 0;
        s_nFailAt = failure.failAt;
        CFxEdit::SetTableStepProbe([](int nChange) {
            if (nChange == s_nFailAt)
            {
                throw std::runtime_error("disk full");
            }
        });
        // The exception must be handled inside the command; if it came through here, the probe
        // would stay set and the test would end.
        RunCommand(*pEdit, failure.command);
        // The probe is set through the class, not through one editor, so it is removed before
        // anything else runs.
        CFxEdit::SetTableStepProbe(nullptr);

        EXPECT_EQ(before, StoredBytes(*pEdit)) << "command " << failure.command;
        EXPECT_EQ("", TableFaults(*pEdit));
        EXPECT_FALSE(pEdit->CanUndo(nullptr));
        // Taking back the partial work must not show up as a step that can be redone.
        EXPECT_FALSE(pEdit->CanRedo(nullptr));
    }
}

TEST_F(TableCommandsTest, CanSortNeedsTwoParagraphsOrTwoRowsAndAWritableEditor)
{
    CFxEdit* pEdit = Load(L"a b [c d | e f]", {0, 0}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    // The selection lies within the one-letter paragraph "a", so there is nothing to put in order.
    EXPECT_FALSE(pEdit->CanSort());
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(1, 0));
    EXPECT_TRUE(pEdit->CanSort());
    pEdit->SetReadOnly(true);
    EXPECT_FALSE(pEdit->CanSort());
    // SortLines is called although CanSort said no, to check that the command itself respects the
    // read-only state.
    pEdit->SortLines(false);
    EXPECT_EQ(L"a b [c d | e f]", Dump(*pEdit));
    pEdit->SetReadOnly(false);
    // Two cells of one table: rows to sort.
    pEdit->SetCaretPosition(EditPosition(2, 0), EditPosition(5, 0));
    EXPECT_TRUE(pEdit->CanSort());
}

// A bounded random run of grid commands and sorts on two tables and the
// paragraphs around them; after each command every table paragraph belongs
// to one cell, and undoing everything gives back the first bytes.
TEST_F(TableCommandsTest, ARandomRunKeepsParagraphsAndGridsInStepAndUndoesToTheStart)
{
    CFxEdit* pEdit = Load(L"top [a b c | d e f] mid 3 [g h | i j] 1 end", {0, 0}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    const std::vector<BYTE> start = StoredBytes(*pEdit);
    // The fixed seed makes a failing run repeat exactly, so the step number in the message can be
    // used to find it again.
    std::mt19937 random(20261217);
    int nSteps = 0;
    for (int i = 0; i < 160; ++i)
    {
        // Read anew at each step, since earlier commands may have added paragraphs and the
        // positions must stay below the present count.
        const int nCount = pEdit->GetParagraphCount();
        // The anchor and the caret are drawn independently, so selections also run backwards or
        // are empty.
        const int nAnchor = static_cast<int>(random() % static_cast<unsigned>(nCount));
        const int nCaret = static_cast<int>(random() % static_cast<unsigned>(nCount));
        int nCommand = static_cast<int>(random() % CommandCount);
        // Keeps the document small: beyond 120 paragraphs a command that would add a row or column
        // is replaced by a merge, which adds none.
        if (nCount > 120 && nCommand <= ColumnLeft)
        {
            nCommand = Merge;
        }
        pEdit->SetCaretPosition(EditPosition(nAnchor, 0), EditPosition(nCaret, 0));
        const int nBefore = pEdit->GetUndoStack().GetCurrentIndex();
        RunCommand(*pEdit, nCommand);
        // Many random commands do nothing, for example a split of plain cells; only those that
        // advanced the undo index are counted.
        nSteps += pEdit->GetUndoStack().GetCurrentIndex() > nBefore ? 1 : 0;
        const std::wstring strDump = Dump(*pEdit);
        ASSERT_EQ("", TableFaults(*pEdit)) << "after command " << nCommand << " at step " << i << ": "
                                           << std::string(strDump.begin(), strDump.end());
    }
    // Without this floor the test could pass on a run in which hardly any command took effect.
    EXPECT_GT(nSteps, 40);
    while (pEdit->CanUndo(nullptr))
    {
        pEdit->Undo();
        // Checked after every undo, so a grid that is wrong only at an intermediate state is found
        // too.
        ASSERT_EQ("", TableFaults(*pEdit));
    }
    EXPECT_EQ(start, StoredBytes(*pEdit));
}
