/*
 * Checks what deleting a selection leaves of an editor's paragraphs and tables, and that undo and
 * redo bring back both states exactly. A DocumentShape describes the starting note, BuildDocument
 * turns it into a document and Load puts that into a fresh editor. The tests then call
 * DeleteSelection and compare paragraph texts, the TableSummary string, caret, undo stack or the
 * messages posted to the host. Positions are a paragraph index and an offset in it, both from
 * zero, and the paragraphs of table cells count in the same sequence as those around the table.
 */
#include "UndoTestSupport.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/TableStructure.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace undotest;

namespace
{
// A document of paragraphs with at most one table: the table covers the
// paragraphs from tableFirst, cellLines gives each cell's paragraph count
// (row-major; empty: one each).
struct DocumentShape
{
    // Holds the cells' paragraphs too, in row-major order from tableFirst on, so the table covers
    // a range of this list and brings no text of its own.
    std::vector<std::wstring> texts;
    int tableFirst = -1;
    int columns = 0;
    int rows = 0;
    std::vector<int> cellLines;
};

CRichTextDocument BuildDocument(const DocumentShape& shape)
{
    CRichTextDocument document = PlainDocument(shape.texts);
    if (shape.tableFirst >= 0)
    {
        CTableStructure table;
        table.Create(shape.columns, shape.rows, 100, true, DefaultColor, DefaultColor);
        for (size_t i = 0; i < shape.cellLines.size(); ++i)
        {
            // Turns the row-major index into a cell: with 2 columns, entry 3 is column 1, row 1.
            // An empty list skips the loop and leaves the cells as Create made them.
            table.SetCellLineCount(static_cast<int>(i) % shape.columns, static_cast<int>(i) / shape.columns,
                                   shape.cellLines[i]);
        }
        table.SetFirstLine(shape.tableFirst);
        document.GetTables().AddTable(table);
    }
    return document;
}

// "columns x rows @ first line: cell line counts" per table.
std::string TableSummary(CFxEdit& edit)
{
    std::ostringstream out;
    CTableManager& tables = edit.GetTables();
    for (int t = 0; t < tables.GetTableCount(); ++t)
    {
        const CTableStructure* pTable = tables.GetTable(t);
        out << pTable->GetColumnCount() << "x" << pTable->GetRowCount() << "@" << pTable->GetFirstLine() << ":";
        for (int r = 0; r < pTable->GetRowCount(); ++r)
        {
            for (int c = 0; c < pTable->GetColumnCount(); ++c)
            {
                // Counts follow each other without a separator: a 2 x 3 table at paragraph 2 whose
                // first cell has two paragraphs reads "2x3@2:211111;". A count above 9 would blur
                // into its neighbours.
                out << pTable->GetCellLineCount(c, r);
            }
        }
        out << ";";
    }
    return out.str();
}

// alpha, bravo, a 2 x 3 table (A1 B1 / A2 B2 / A3 B3), charlie, delta.
DocumentShape TableNote(std::vector<int> cellLines = {})
{
    DocumentShape shape;
    shape.texts = {L"alpha", L"bravo"};
    const wchar_t* cells[] = {L"A1", L"B1", L"A2", L"B2", L"A3", L"B3"};
    for (int i = 0; i < 6; ++i)
    {
        // A list that is not empty must hold six counts. With {2, 1, 1, 1, 1, 1} the first cell
        // gives A1 and A1+1, which moves B1 from paragraph 3 to 4 and charlie from 8 to 9.
        const int nLines = cellLines.empty() ? 1 : cellLines[static_cast<size_t>(i)];
        for (int k = 0; k < nLines; ++k)
        {
            shape.texts.push_back(std::wstring(cells[i]) + (k > 0 ? L"+" + std::to_wstring(k) : L""));
        }
    }
    shape.texts.insert(shape.texts.end(), {L"charlie", L"delta"});
    shape.tableFirst = 2;
    shape.columns = 2;
    shape.rows = 3;
    shape.cellLines = cellLines;
    return shape;
}

DocumentShape PlainNote()
{
    DocumentShape shape;
    shape.texts = {L"p0 one", L"p1 two", L"p2 three", L"p3 four", L"p4 five", L"p5 six"};
    return shape;
}

// A one-column table of the given cell texts, each alone in its cell.
DocumentShape ColumnNote(std::vector<std::wstring> before, std::vector<std::wstring> cells)
{
    DocumentShape shape;
    shape.texts = before;
    shape.tableFirst = static_cast<int>(before.size());
    shape.texts.insert(shape.texts.end(), cells.begin(), cells.end());
    shape.texts.push_back(L"after");
    shape.columns = 1;
    shape.rows = static_cast<int>(cells.size());
    return shape;
}

class DeleteSelectionTest : public FxEditTest
{
protected:
    // Gives null when the editor or the load fails, so callers assert on the result before they
    // use it.
    CFxEdit* Load(const DocumentShape& shape)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit == nullptr || !pEdit->LoadDocument(BuildDocument(shape), 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        return pEdit;
    }
};
} // namespace

TEST_F(DeleteSelectionTest, SelectionsOfTextAndTablesAndTheirUndo)
{
    // A selection with an end outside the table joins its two end paragraphs unless the caret's
    // end lies in a cell: "p2 three" cut at 3 and "p5 six" from 3 on give "p2 six", and bravo to
    // charlie across the table gives "brarlie". Ending in a cell, it clears the cells passed and
    // keeps the grid: from 1,2 to 4,1 bravo becomes "br", A1 and B1 become empty and A2 becomes
    // "2".
    struct
    {
        const char* name;
        DocumentShape document;
        // With the ends in two different cells, the selection is the rectangle of cells between
        // them, and the offsets do not matter. In the column case 2,0 to 7,1 runs from A1 to A3,
        // so B1 and B2 survive although their paragraphs lie between. Whole rows or columns are
        // removed; a smaller block is only emptied, each cell keeping one paragraph.
        EditPosition anchor;
        EditPosition caret;
        // Lets a bare caret in an empty cell of a one-column table remove that row; if it is the
        // only row, the table goes with it.
        bool deleteEmptyRow;
        std::vector<std::wstring> texts;
        std::string tables;
        // Expected for the anchor as well, since no selection may remain. It is the earlier end of
        // the selection, also when that was made backwards.
        EditPosition caretAfter;
    } const cases[] = {
        {"inside one paragraph", PlainNote(), {1, 1}, {1, 3}, false,
         {L"p0 one", L"ptwo", L"p2 three", L"p3 four", L"p4 five", L"p5 six"}, "", {1, 1}},
        {"middle of 2 to middle of 5", PlainNote(), {2, 3}, {5, 3}, false,
         {L"p0 one", L"p1 two", L"p2 six"}, "", {2, 3}},
        {"backwards", PlainNote(), {5, 3}, {2, 3}, false, {L"p0 one", L"p1 two", L"p2 six"}, "", {2, 3}},
        {"everything", PlainNote(), {0, 0}, {5, 6}, false, {L""}, "", {0, 0}},
        {"into a cell's second paragraph", TableNote({2, 1, 1, 1, 1, 1}), {1, 2}, {3, 2}, false,
         {L"alpha", L"br", L"+1", L"B1", L"A2", L"B2", L"A3", L"B3", L"charlie", L"delta"},
         "2x3@2:111111;", {1, 2}},
        {"into a later cell", TableNote(), {1, 2}, {4, 1}, false,
         {L"alpha", L"br", L"", L"", L"2", L"B2", L"A3", L"B3", L"charlie", L"delta"}, "2x3@2:111111;", {1, 2}},
        {"out of a cell", TableNote({1, 1, 1, 1, 1, 2}), {6, 1}, {9, 3}, false,
         {L"alpha", L"bravo", L"A1", L"B1", L"A2", L"B2", L"Arlie", L"", L"delta"}, "2x3@2:111111;", {6, 1}},
        {"across the whole table", TableNote(), {1, 2}, {8, 2}, false, {L"alpha", L"brarlie", L"delta"}, "",
         {1, 2}},
        {"two whole rows", TableNote(), {2, 0}, {5, 1}, false,
         {L"alpha", L"bravo", L"A3", L"B3", L"charlie", L"delta"}, "2x1@2:11;", {2, 0}},
        {"a whole column", TableNote({1, 2, 1, 1, 1, 1}), {2, 0}, {7, 1}, false,
         {L"alpha", L"bravo", L"B1", L"B1+1", L"B2", L"B3", L"charlie", L"delta"}, "1x3@2:211;", {2, 0}},
        {"every cell", TableNote(), {2, 0}, {7, 1}, false, {L"alpha", L"bravo", L"", L"charlie", L"delta"}, "",
         {2, 0}},
        {"a block of cells", TableNote({1, 2, 1, 1, 1, 1}), {3, 0}, {6, 1}, false,
         {L"alpha", L"bravo", L"A1", L"", L"A2", L"", L"A3", L"B3", L"charlie", L"delta"}, "2x3@2:111111;",
         {3, 0}},
        {"an empty row of a column", ColumnNote({L"x"}, {L"one", L"", L"three"}), {2, 0}, {2, 0}, true,
         {L"x", L"one", L"three", L"after"}, "1x2@1:11;", {2, 0}},
        {"the only row", ColumnNote({L"x"}, {L""}), {1, 0}, {1, 0}, true, {L"x", L"after"}, "", {1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFxEdit* pEdit = Load(c.document);
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition(c.anchor, c.caret);
        // Both archives are whole snapshots, so undo and redo are held to the full stored state
        // and not just to the texts compared above.
        const doctest::Bytes before = Archive(*pEdit);
        pEdit->DeleteSelection(true, true, nullptr, c.deleteEmptyRow);
        EXPECT_EQ(c.texts, Texts(*pEdit));
        EXPECT_EQ(c.tables, TableSummary(*pEdit));
        EXPECT_EQ(c.caretAfter, pEdit->GetCaret());
        EXPECT_EQ(c.caretAfter, pEdit->GetAnchor());
        EXPECT_EQ(1, pEdit->IsModified());
        const doctest::Bytes after = Archive(*pEdit);

        // However many paragraphs and cells were touched, one undo must bring them all back.
        ASSERT_EQ(1, pEdit->GetUndoStack().GetStepCount());
        ASSERT_TRUE(pEdit->Undo());
        EXPECT_EQ(before, Archive(*pEdit));
        // The ends return in their old roles: after the backwards case the anchor is again at 5,3
        // and the caret at 2,3.
        EXPECT_EQ(c.anchor, pEdit->GetAnchor());
        EXPECT_EQ(c.caret, pEdit->GetCaret());
        ASSERT_TRUE(pEdit->Redo());
        EXPECT_EQ(after, Archive(*pEdit));
    }
}

TEST_F(DeleteSelectionTest, NothingHappensWithoutASelection)
{
    struct
    {
        const char* name;
        DocumentShape document;
        EditPosition caret;
        bool deleteEmptyRow;
    } const cases[] = {
        {"plain text", PlainNote(), {1, 2}, true},
        {"empty cell without the key's flag", ColumnNote({L"x"}, {L"one", L""}), {2, 0}, false},
        {"cell that is not empty", ColumnNote({L"x"}, {L"one", L""}), {1, 1}, true},
        {"empty cell of two columns", TableNote(), {2, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFxEdit* pEdit = Load(c.document);
        ASSERT_NE(nullptr, pEdit);
        // Only the TableNote case has two columns, and its cells always start with text. Emptying
        // A1, paragraph 2, leaves the column count as the one reason for the row to stay.
        if (c.document.columns == 2)
        {
            CRichTextLine empty;
            pEdit->ReplaceParagraphLine(2, empty);
        }
        pEdit->SetCaretPosition(c.caret, c.caret);
        const doctest::Bytes before = Archive(*pEdit);
        // Takes away what loading and the replaced line may have posted, so that the count below
        // belongs to the deletion alone.
        m_host.TakePosted(UWM_EDITOR_MODIFIED);
        pEdit->DeleteSelection(true, true, nullptr, c.deleteEmptyRow);
        EXPECT_EQ(before, Archive(*pEdit));
        EXPECT_EQ(0, pEdit->GetUndoStack().GetStepCount());
        EXPECT_EQ(0, m_host.TakePosted(UWM_EDITOR_MODIFIED));
    }
}

TEST_F(DeleteSelectionTest, TheWholeTableAsTheWholeNoteLeavesOneEmptyParagraph)
{
    DocumentShape shape;
    shape.texts = {L""};
    shape.tableFirst = 0;
    shape.columns = 1;
    shape.rows = 1;
    CFxEdit* pEdit = Load(shape);
    ASSERT_NE(nullptr, pEdit);
    const doctest::Bytes before = Archive(*pEdit);
    // No caret is set, because the single empty paragraph offers just the position 0,0. The row
    // and its table vanish, but a note cannot be without a paragraph, so one empty text is left.
    pEdit->DeleteSelection(true, true, nullptr, true);
    EXPECT_EQ((std::vector<std::wstring>{L""}), Texts(*pEdit));
    EXPECT_EQ("", TableSummary(*pEdit));
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, Archive(*pEdit));
}

TEST_F(DeleteSelectionTest, DeletingAnAlarmReportsAStructureChangeOnce)
{
    CRichTextDocument document = PlainDocument({L"before", L"alarm here", L"after"});
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    document.GetLine(1)->InsertAttachment(5, alarm);
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    struct
    {
        EditPosition anchor;
        EditPosition caret;
        // Both cases run on the same editor and build on each other. The first removes four
        // characters, which moves the alarm from offset 5 to 1, and so the second, from 0,2 to
        // 1,6, reaches across it.
        int posted;
    } const cases[] = {
        {{1, 0}, {1, 4}, 0}, // text before the alarm
        {{0, 2}, {1, 6}, 1}, // across it
    };
    for (const auto& c : cases)
    {
        pEdit->SetCaretPosition(c.anchor, c.caret);
        m_host.TakePosted(UWM_EDITOR_STRUCTURE);
        pEdit->DeleteSelection(true, true, nullptr, false);
        EXPECT_EQ(c.posted, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
        // The undo step records the change too, and undoing the second deletion, which brings the
        // alarm back, posts the message once more.
        EXPECT_EQ(c.posted == 1, pEdit->GetUndoStack().GetStep(pEdit->GetUndoStack().GetCurrentIndex())->structureChanged);
    }
    EXPECT_FALSE(pEdit->GetParagraph(0).HasAttachmentOfType(AttachmentTypeAlarm));
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
}

TEST_F(DeleteSelectionTest, ATrackedPositionKeepsItsPlace)
{
    struct
    {
        const char* name;
        // With 2,3 to 5,3 deleted, a position in the end paragraph moves to paragraph 2 and keeps
        // its distance from the cut: 5,4 becomes 2,4 and 5,6 becomes 2,6. One inside the selection
        // falls back to its start, 2,3.
        EditPosition tracked;
        EditPosition expected;
    } const cases[] = {
        {"before the selection", {1, 2}, {1, 2}},
        {"behind it in the end paragraph", {5, 4}, {2, 4}},
        {"inside it", {3, 1}, {2, 3}},
        {"at the end of the end paragraph", {5, 6}, {2, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFxEdit* pEdit = Load(PlainNote());
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition(EditPosition(2, 3), EditPosition(5, 3));
        EditPosition tracked = c.tracked;
        // The position is passed by address and changed in place, so each case works on a copy.
        pEdit->DeleteSelection(true, false, &tracked, false);
        EXPECT_EQ(c.expected, tracked);
    }
}

TEST_F(DeleteSelectionTest, ReadOnlyTextStays)
{
    CFxEdit* pEdit = Load(PlainNote());
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(3, 1));
    // Set after loading and selecting, so the deletion is the only edit that meets the read-only
    // state.
    pEdit->SetReadOnly(true);
    pEdit->DeleteSelection(true, true, nullptr, false);
    EXPECT_EQ(PlainNote().texts, Texts(*pEdit));
}
