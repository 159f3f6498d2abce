/*
 * Exercises CEditorLayout through a fixture that turns strings, and optionally a table over some
 * of them, into a document, loads it and runs a complete relayout. CFixedCharMeasure gives
 * characters known sizes, so expected tops, heights and hits are written in W and H. Edits go to a
 * paragraph first and reach the geometry through Relayout, which also turns the caret's text index
 * back into a caret index. Tables keep their own line positions and are told separately about
 * inserted or removed paragraphs. WalkFigures snapshots the geometry, so that one kept through
 * partial relayouts can be compared with one rebuilt after InvalidateCaches.
 */
#include "FixedCharMeasure.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/layout/EditorLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const int W = CFixedCharMeasure::kWidth;
const int H = CFixedCharMeasure::kHeight;
// A left edge other than 0 shows which results contain the view's offset. GetParagraphRect
// includes it, while points given to HitTest or returned by GetCaretPoint count from the view's
// corner: caret 4 of an unaligned line is at x = 4 * W.
const int kViewLeft = 5;
const int kViewWidth = 200; // 25 characters

class EditorLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both settings have to precede Load, because its Relayout measures characters and wraps
        // lines with them. The view is 310 - 10 = 300 pixels high, the figure the single-line test
        // centres its line in.
        m_layout.SetMeasure(&m_measure);
        m_layout.SetViewRect(RECT{kViewLeft, 10, kViewLeft + kViewWidth, 310});
    }

    // Paragraphs, then optionally a table whose cells hold the paragraphs
    // from nTableFirst on.
    void Load(const std::vector<std::wstring>& texts, const CTableStructure* pTable = nullptr)
    {
        CRichTextDocument document;
        for (const std::wstring& text : texts)
        {
            CRichTextLine line;
            line.SetText(CString(text.c_str()));
            document.InsertLine(line);
        }
        if (pTable != nullptr)
        {
            // The table holds no text, just a first line and a line count per cell. Its cells
            // claim existing paragraphs in row order, so a fresh 2 x 2 table from paragraph 1
            // takes paragraphs 1 to 4.
            document.GetTables().AddTable(*pTable);
        }
        // ASSERT_TRUE returns from the function it stands in, which is why Load has to return
        // void.
        ASSERT_TRUE(m_layout.LoadDocument(document));
        // A last paragraph of -1 means up to the end of the document.
        m_layout.Relayout(m_dc.Get(), 0, -1, nullptr, nullptr);
    }

    // 2 x 2, equal columns over the whole width, from paragraph nFirst.
    static CTableStructure MakeTable(int nFirst)
    {
        CTableStructure table;
        // Columns are given before rows, as in MergeCells, SetCellLineCount and CellAddress.
        table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
        table.SetFirstLine(nFirst);
        return table;
    }

    // Height a cell adds to its content: one inset above and one below. A row of one-line cells is
    // therefore H + Margin() high.
    int Margin() const { return 2 * CEditorLayout::GetCellInset(); }

    CEditorLayout m_layout;
    CFixedCharMeasure m_measure;
    CMemoryDC m_dc;
};

// Two lines in 25 characters: "aaaa bbbb cccc dddd " (caret stops 0-20) and
// "eeee ffff" (21-30).
const std::wstring kWrapped = L"aaaa bbbb cccc dddd eeee ffff";
} // namespace

TEST_F(EditorLayoutTest, WalksParagraphsFromTopToBottom)
{
    // The blank at index 24 of kWrapped would bring its line to 25 * 8 = 200 pixels, the whole
    // view width. Content as wide as the line already wraps, so the break falls back to index 20.
    // The paragraphs take 1, 2, 1 and 1 lines, 5 together.
    Load({L"a", kWrapped, L"", L"b"});
    const int tops[] = {0, H, 3 * H, 4 * H};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(tops[i], m_layout.GetParagraphTop(i)) << i;
    }
    EXPECT_EQ(5 * H, m_layout.GetDocumentHeight());
    EXPECT_EQ(5, m_layout.GetTotalLineCount());
    // A y above the document still counts as a hit on the first line. From 5 * H on the result is
    // false, yet the outputs name the last line, so a caller can use them as the nearest place.
    struct
    {
        int y;
        bool hit;
        int paragraph, line, lineTop;
    } const cases[] = {
        {-4, true, 0, 0, 0},        {0, true, 0, 0, 0},         {H - 1, true, 0, 0, 0},
        {H, true, 1, 0, H},         {2 * H + 3, true, 1, 1, 2 * H}, {5 * H - 1, true, 3, 0, 4 * H},
        {5 * H, false, 3, 0, 4 * H}, {900, false, 3, 0, 4 * H},
    };
    for (const auto& c : cases)
    {
        // No valid answer is -1, so an output that was not written fails its comparison.
        int nParagraph = -1;
        int nLine = -1;
        LONGLONG nLineTop = -1;
        EXPECT_EQ(c.hit, m_layout.ParagraphFromY(10, c.y, &nParagraph, &nLine, &nLineTop)) << c.y;
        EXPECT_EQ(c.paragraph, nParagraph) << c.y;
        EXPECT_EQ(c.line, nLine) << c.y;
        EXPECT_EQ(c.lineTop, nLineTop) << c.y;
    }
}

TEST_F(EditorLayoutTest, HitsBelowTheTextAndBesideALine)
{
    Load({L"first", L"last line"});
    // The last argument asks for an exact hit. Without it the nearest caret is returned: "last
    // line" ends at 9 * 8 = 72 pixels, so x = 150 beside it gives caret 9. With it a miss has
    // position -1, and below the text the paragraph is 0 as well.
    EXPECT_EQ(EditPosition(1, 9), m_layout.HitTest(POINT{3, 500}, false));
    EXPECT_EQ(EditPosition(0, -1), m_layout.HitTest(POINT{3, 500}, true));
    EXPECT_EQ(EditPosition(1, 9), m_layout.HitTest(POINT{150, H + 2}, false));
    EXPECT_EQ(EditPosition(1, -1), m_layout.HitTest(POINT{150, H + 2}, true));
    // 2 * W + 3 is 3 pixels into the third character, less than half of its 8, so the caret stays
    // in front of it.
    EXPECT_EQ(EditPosition(0, 2), m_layout.HitTest(POINT{2 * W + 3, 4}, true));
    int nHeight = 0;
    const POINT pt = m_layout.GetCaretPoint(m_dc.Get(), EditPosition(1, 4), &nHeight, nullptr);
    EXPECT_EQ(4 * W, pt.x);
    EXPECT_EQ(H, pt.y);
    EXPECT_EQ(H, nHeight);
    // The point returned for a caret has to lead back to the same caret, even in exact mode.
    EXPECT_EQ(EditPosition(1, 4), m_layout.HitTest(pt, true));
}

TEST_F(EditorLayoutTest, TableRowsCellsAndTheirParagraphs)
{
    const CTableStructure table = MakeTable(1);
    // Cells take their paragraphs row by row: "x" is cell (0, 0), "y" (1, 0), "z" (0, 1) and "w"
    // (1, 1).
    Load({L"before", L"x", L"y", L"z", L"w", L"after"}, &table);
    const int nRow = H + Margin();
    std::vector<int> rows;
    EXPECT_EQ(2 * nRow, m_layout.GetRowHeights(0, rows));
    EXPECT_EQ((std::vector<int>{nRow, nRow}), rows);
    // Above the text of the second row lie "before" (H), one Margin() and the whole first row.
    EXPECT_EQ(H + Margin() + nRow, m_layout.GetParagraphTop(4)); // cell (1, 1)
    EXPECT_EQ(H + Margin() + nRow, m_layout.GetParagraphTop(3)); // cell (0, 1), beside it
    // Seen from outside, the table is as high as its two rows plus 2 * Margin(), so "after" starts
    // that far below the end of "before".
    EXPECT_EQ(H + 2 * Margin() + 2 * nRow, m_layout.GetParagraphTop(5));
    EXPECT_EQ(2 * H + 2 * Margin() + 2 * nRow, m_layout.GetDocumentHeight());

    EXPECT_EQ(CellAddress(0, 1, 0), m_layout.GetCellAddress(2, false, true));
    EXPECT_EQ(CellAddress(0, 1, 0), m_layout.GetCellAddress(2, false, false));
    EXPECT_FALSE(m_layout.GetCellAddress(5, false, true).IsInTable());

    // Extents: the cell's half of the view, inset on both sides.
    const RECT inset = m_layout.GetParagraphRect(2, true, true);
    // The right column runs from 5 + 100 = 105 to 205, and the inset is taken off at both ends.
    EXPECT_EQ(kViewLeft + kViewWidth / 2 + CEditorLayout::GetCellInset(), inset.left);
    EXPECT_EQ(kViewLeft + kViewWidth - CEditorLayout::GetCellInset(), inset.right);
    const RECT computed = m_layout.GetParagraphRect(2, true, false);
    EXPECT_EQ(inset.left, computed.left);
    EXPECT_EQ(inset.right, computed.right);
    // With the second argument false the inset is left out and the bare column edge, 105, comes
    // back.
    EXPECT_EQ(kViewLeft + kViewWidth / 2, m_layout.GetParagraphRect(2, false, true).left);

    // A point in a cell's margin hits that cell's line.
    int nParagraph = -1;
    // This y is just inside the table, above the text of its first row. The x of 199 picks the
    // right column, hence paragraph 2.
    EXPECT_TRUE(m_layout.ParagraphFromY(kViewWidth - 1, H + 1, &nParagraph, nullptr, nullptr));
    EXPECT_EQ(2, nParagraph);
    // The text of "z" starts at H + Margin() + nRow and is H high, so this point is just under it
    // but still within its cell.
    EXPECT_TRUE(m_layout.ParagraphFromY(3, H + Margin() + nRow + H + 1, &nParagraph, nullptr, nullptr));
    EXPECT_EQ(3, nParagraph);
}

TEST_F(EditorLayoutTest, AVerticalMergeGrowsItsLastRowOnlyWhenItsContentNeedsIt)
{
    struct
    {
        int masterLines;
        int row0, row1;
    } const cases[] = {
        {4, H + 4, 4 * H + 4 - (H + 4)}, // taller than both rows: the second row grows
        {1, H + 4, H + 4},               // shorter: the rows keep their other cells' heights
    };
    for (const auto& c : cases)
    {
        CTableStructure table = MakeTable(0);
        // Joins column 0 over both rows. With 4 lines the merged cell takes paragraphs 0 to 3, and
        // the right column's two cells take 4 and 5, which is where masterLines + 2 comes from.
        table.MergeCells(0, 0, 0, 1);
        table.SetCellLineCount(0, 0, c.masterLines);
        ASSERT_EQ(c.masterLines + 2, table.GetLineCount());
        std::vector<std::wstring> texts(static_cast<size_t>(c.masterLines + 2), L"t");
        Load(texts, &table);
        // With 2-pixel insets Margin() is 4 and nInset is 0. The four-line cell then needs 4 * H +
        // 4, the first row supplies H + 4, and the remaining 3 * H becomes the height of the
        // second row.
        const int nInset = Margin() - 4; // the cases are written for 2-pixel insets
        std::vector<int> rows;
        m_layout.GetRowHeights(0, rows);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(c.row0 + nInset, rows[0]) << c.masterLines;
        EXPECT_EQ(std::max(c.row1, H + 4) + nInset, rows[1]) << c.masterLines;

        // A click in the second row of the merged column lands in the merged cell.
        int nParagraph = -1;
        // The table is at the document's top, so this is two pixels below the start of the second
        // row's text.
        const int y = Margin() + rows[0] + 2;
        EXPECT_TRUE(m_layout.ParagraphFromY(10, y, &nParagraph, nullptr, nullptr));
        EXPECT_LT(nParagraph, c.masterLines) << c.masterLines;
        EXPECT_TRUE(m_layout.ParagraphFromY(kViewWidth - 10, y, &nParagraph, nullptr, nullptr));
        EXPECT_EQ(c.masterLines + 1, nParagraph);

        int fc = -1, fr = -1, lc = -1, lr = -1;
        // The range runs backwards along row 1, from column 1 to column 0. Cell (0, 1) is covered
        // by the merge that starts at (0, 0), so the range widens to the whole table: columns 0 to
        // 1, rows 0 to 1.
        EXPECT_TRUE(m_layout.ExpandCellRange(CellAddress(0, 1, 1), CellAddress(0, 0, 1), &fc, &fr, &lc, &lr));
        EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), (std::vector<int>{fc, fr, lc, lr}));
        // A default address at one end names no cell, so there is no range to expand.
        EXPECT_FALSE(m_layout.ExpandCellRange(CellAddress(0, 1, 1), CellAddress(), &fc, &fr, &lc, &lr));
    }
}

// Each cell's height comes from its own paragraphs: a cell of two lines and
// a horizontal merge come before a cell whose paragraph wraps.
TEST_F(EditorLayoutTest, RowHeightsTakeEachCellsOwnParagraphs)
{
    CTableStructure table;
    table.Create(3, 2, 100, true, DefaultColor, DefaultColor);
    // Row 0 now has a two-line cell and one merged cell, and row 1 has three cells of one line: 2
    // + 1 + 3 = 6 paragraphs. Counting the covered cell (2, 0) as well would shift the later cells
    // by a paragraph, and kWrapped would no longer be found in cell (2, 1).
    table.MergeCells(1, 0, 2, 0);
    table.SetCellLineCount(1, 0, 1);
    table.SetCellLineCount(0, 0, 2);
    ASSERT_EQ(6, table.GetLineCount());
    Load({L"a", L"b", L"c", L"d", L"e", kWrapped}, &table);
    std::vector<int> rows;
    m_layout.GetRowHeights(0, rows);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(2 * H + Margin(), rows[0]);
    // A third of 200 pixels is no whole number of characters, so the line count is read from the
    // layout. The check for more than one line keeps the next comparison from passing without a
    // wrap.
    const int nWrappedLines = m_layout.GetParagraph(5).GetLineCount();
    EXPECT_GT(nWrappedLines, 1);
    EXPECT_EQ(nWrappedLines * H + Margin(), rows[1]);
}

TEST_F(EditorLayoutTest, MovesByCharacterWordLineAndVisually)
{
    Load({L"ab", kWrapped, L"end"});
    // Where a paragraph offers no further stop, the move goes on in its neighbour, or stays put at
    // either end of the document. The wrap in kWrapped has two stops for text index 20: caret 20
    // ends the upper line and caret 21 starts the lower one, so line start and line end differ
    // there.
    struct
    {
        EditPosition from;
        int unit;
        EditPosition to;
    } const cases[] = {
        {{0, 1}, CaretMoveNextChar, {0, 2}},  {{0, 2}, CaretMoveNextChar, {1, 0}},
        {{1, 0}, CaretMovePrevChar, {0, 2}},  {{0, 0}, CaretMovePrevChar, {0, 0}},
        {{0, 2}, CaretMoveNextWord, {1, 0}},  {{1, 0}, CaretMoveNextWord, {1, 5}},
        {{1, 0}, CaretMovePrevWord, {0, 2}},  {{2, 3}, CaretMoveNextChar, {2, 3}},
        {{1, 27}, CaretMoveLineStart, {1, 21}}, {{1, 2}, CaretMoveLineEnd, {1, 20}},
        {{1, 7}, CaretMoveParagraphEnd, {1, 30}},
    };
    for (const auto& c : cases)
    {
        const EditPosition to = m_layout.MovePosition(c.from, c.unit);
        EXPECT_EQ(c.to, to) << c.from.paragraph << "," << c.from.position << " unit " << c.unit;
    }
    // Vertical moves keep the x of the caret. Caret 3 of the upper line is 3 characters in, and so
    // is caret 21 + 3 = 24 of the lower one. Going up from "end" lands on the last line of
    // kWrapped, at 21 + 1 = 22.
    struct
    {
        EditPosition from;
        int direction;
        EditPosition to;
    } const visual[] = {
        {{0, 1}, VisualMoveUp, {0, 1}},     // the first line stays
        {{0, 1}, VisualMoveDown, {1, 1}},
        {{1, 3}, VisualMoveDown, {1, 24}},  // the wrapped line below: its 4th stop
        {{1, 24}, VisualMoveUp, {1, 3}},
        {{2, 1}, VisualMoveUp, {1, 22}},
        {{1, 3}, VisualMoveRight, {1, 4}},
        {{0, 0}, VisualMoveLeft, {0, 0}},
    };
    for (const auto& c : visual)
    {
        // The step is a distance in pixels: one line height for up and down, one character width
        // for left and right.
        const int nStep = (c.direction == VisualMoveUp || c.direction == VisualMoveDown) ? H : W;
        EXPECT_EQ(c.to, m_layout.MovePositionVisually(m_dc.Get(), c.from, c.direction, nStep))
            << c.from.paragraph << "," << c.from.position << " direction " << c.direction;
    }
}

TEST_F(EditorLayoutTest, EditsAndRelayoutKeepTopsAndRowHeightsInStep)
{
    const CTableStructure table = MakeTable(1);
    Load({L"top", L"x", L"y", L"z", L"w", L"after"}, &table);
    // Heights before the edits; the later expectations are written as differences from these.
    const int nAfter = m_layout.GetParagraphTop(5);
    std::vector<int> rows;
    m_layout.GetRowHeights(0, rows);
    const int nRow0 = rows[0];

    // Typing in a cell until its paragraph wraps makes the row, the table
    // and everything after it one line taller.
    EditPosition caret(2, 1);
    for (int i = 0; i < 12; ++i)
    {
        // InsertChar drops the paragraph's layout and leaves the caret as a text index. The
        // Relayout inside the loop turns it into a caret index again, which the next InsertChar
        // expects.
        m_layout.GetParagraph(2).InsertChar(L'q', &caret.position);
        m_layout.Relayout(m_dc.Get(), 2, 2, nullptr, &caret);
    }
    EXPECT_EQ(EditPosition(2, 14), caret); // 13 characters in 11-character lines, one wrap
    EXPECT_EQ(2, m_layout.GetParagraph(2).GetLineCount());
    m_layout.GetRowHeights(0, rows);
    EXPECT_EQ(nRow0 + H, rows[0]);
    EXPECT_EQ(nAfter + H, m_layout.GetParagraphTop(5));

    // A paragraph inserted above the table moves it down by one line.
    m_layout.InsertParagraph(0, CRichTextLine());
    m_layout.GetTables().OnLinesInserted(0, 1, -1);
    m_layout.Relayout(m_dc.Get(), 0, 0, nullptr, nullptr);
    // One H comes from the wrapped cell and one from the new paragraph. "after" is now paragraph 6
    // and the typed cell's paragraph is 3, still at cell (1, 0).
    EXPECT_EQ(nAfter + 2 * H, m_layout.GetParagraphTop(6));
    EXPECT_EQ(CellAddress(0, 1, 0), m_layout.GetCellAddress(3, false, false));

    // Removal needs the same order: paragraph, tables, relayout. The inserted line's height goes,
    // while the wrapped line's stays.
    m_layout.RemoveParagraph(0);
    m_layout.GetTables().OnLineRemoved(0, -1);
    m_layout.Relayout(m_dc.Get(), 0, -1, nullptr, nullptr);
    EXPECT_EQ(nAfter + H, m_layout.GetParagraphTop(5));
    EXPECT_EQ(m_layout.GetParagraphTop(5) + H, m_layout.GetDocumentHeight());
}

// Tops, heights, rows and hits as a complete walk gives them.
struct WalkFigures
{
    std::vector<int> tops;
    int height = 0;
    std::vector<std::vector<int>> rows;
    std::vector<int> hits;

    bool operator==(const WalkFigures& other) const
    {
        return tops == other.tops && height == other.height && rows == other.rows && hits == other.hits;
    }
};

// Reads the geometry through the layout's public queries, so it compares what callers would see
// and not how the walk is stored.
WalkFigures ReadWalk(CEditorLayout& layout)
{
    WalkFigures figures;
    for (int p = 0; p < layout.GetParagraphCount(); ++p)
    {
        figures.tops.push_back(layout.GetParagraphTop(p));
    }
    figures.height = layout.GetDocumentHeight();
    for (int t = 0; t < layout.GetTables().GetTableCount(); ++t)
    {
        std::vector<int> rows;
        layout.GetRowHeights(t, rows);
        figures.rows.push_back(rows);
    }
    // Steps of half a line touch each line of height H more than once, and the two extra lines at
    // the end probe below the document.
    for (int y = 0; y < figures.height + 2 * H; y += H / 2)
    {
        // One x near either edge, so both columns of the tables are probed.
        for (int x : {10, kViewWidth - 10})
        {
            int nParagraph = -1;
            int nLine = -1;
            layout.ParagraphFromY(x, y, &nParagraph, &nLine, nullptr);
            figures.hits.push_back(nParagraph * 100 + nLine);
        }
    }
    return figures;
}

// The walk kept through relayouts of some paragraphs matches the one built
// from scratch: paragraphs above, between, inside and below two tables (one
// with a vertical merge) grow and shrink by wrapped lines.
TEST_F(EditorLayoutTest, RelayoutOfSomeParagraphsKeepsTheWalkAsACompleteOneGivesIt)
{
    CTableStructure plain = MakeTable(2);
    CTableStructure merged;
    merged.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    merged.MergeCells(0, 0, 0, 1);
    merged.SetCellLineCount(0, 0, 2);
    // The plain table covers paragraphs 2 to 5 and "between" is 6. From 7 on, "m1" and "m2" share
    // the merged cell, "r" is cell (1, 0) and "s" is cell (1, 1).
    merged.SetFirstLine(7);
    ASSERT_EQ(4, merged.GetLineCount());
    CRichTextDocument document;
    const wchar_t* texts[] = {L"intro", kWrapped.c_str(), L"a", L"b", L"c", L"d", L"between",
                              L"m1", L"m2", L"r", L"s", L"end", kWrapped.c_str()};
    for (const wchar_t* text : texts)
    {
        CRichTextLine line;
        line.SetText(CString(text));
        document.InsertLine(line);
    }
    document.GetTables().AddTable(plain);
    document.GetTables().AddTable(merged);
    ASSERT_TRUE(m_layout.LoadDocument(document));
    m_layout.Relayout(m_dc.Get(), 0, -1, nullptr, nullptr);

    // 35 characters take 280 pixels, more than a full line of the view, so appending this text
    // adds at least one wrapped line.
    const std::wstring kLong = L" gggg hhhh iiii jjjj kkkk llll mmmm";
    struct
    {
        int first, last;
        bool grow; // append kLong, else cut the paragraph to one character
    } const cases[] = {
        {0, 0, true},  {1, 1, false}, {3, 3, true},  {3, 3, false}, {6, 6, true},   {8, 8, true},
        {7, 7, true},  {10, 10, true}, {8, 8, false}, {12, 12, true}, {12, 12, false}, {5, 7, true},
        {0, 12, false}, {4, 4, true}, {11, 12, true},
    };
    // The cases build on each other: a later one starts from the text and heights the earlier ones
    // left, so their order is part of the test.
    for (const auto& c : cases)
    {
        for (int p = c.first; p <= c.last; ++p)
        {
            CEditorParagraph& paragraph = m_layout.GetParagraph(p);
            if (c.grow)
            {
                paragraph.InsertText(paragraph.GetLength(), CString(kLong.c_str()));
            }
            else
            {
                // Leaves the first character. A paragraph already cut to one character deletes a
                // count of zero here.
                paragraph.DeleteText(1, paragraph.GetLength() - 1);
            }
        }
        m_layout.Relayout(m_dc.Get(), c.first, c.last, nullptr, nullptr);
        // The kept walk has to be read before InvalidateCaches, which makes the following read
        // build a new one.
        const WalkFigures kept = ReadWalk(m_layout);
        m_layout.InvalidateCaches();
        const WalkFigures built = ReadWalk(m_layout);
        EXPECT_TRUE(kept == built) << c.first << ".." << c.last;
        // A failed comparison of the structs reports just false; comparing the tops again prints
        // the values that differ.
        EXPECT_EQ(built.tops, kept.tops) << c.first << ".." << c.last;
    }

    // A table changed behind the layout's back (its lines now in the other
    // cells) and a relayout of a paragraph elsewhere: the walk is rebuilt.
    CTableStructure* pMerged = m_layout.GetTables().GetTable(1);
    // The counts change from 2, 1, 1 to 1, 1, 2, so the total stays 4 and "end" stays paragraph
    // 11. A walk that looked at the table's total alone would miss the change.
    pMerged->SetCellLineCount(0, 0, 1);
    pMerged->SetCellLineCount(1, 1, 2);
    m_layout.Relayout(m_dc.Get(), 7, 10, nullptr, nullptr);
    const WalkFigures kept = ReadWalk(m_layout);
    m_layout.InvalidateCaches();
    EXPECT_TRUE(kept == ReadWalk(m_layout));
    m_layout.GetParagraph(9).InsertText(0, CString(kLong.c_str()));
    pMerged->SetCellLineCount(0, 0, 2);
    pMerged->SetCellLineCount(1, 1, 1);
    // Paragraph 0 alone is named, although paragraph 9 was edited and the cells' shares were
    // changed back. The walk still has to match a newly built one.
    m_layout.Relayout(m_dc.Get(), 0, 0, nullptr, nullptr);
    const WalkFigures afterShape = ReadWalk(m_layout);
    m_layout.InvalidateCaches();
    EXPECT_TRUE(afterShape == ReadWalk(m_layout));
}

TEST_F(EditorLayoutTest, ALayoutStoppedByAnExceptionLeavesEveryQuerySafe)
{
    Load({L"one", kWrapped, L"three", L"four"});
    const int nHeight = m_layout.GetDocumentHeight();
    // The second paragraph differs from the one loaded before, and the new document replaces the
    // old layout, so the failure meets paragraphs that are not yet laid out.
    std::vector<std::wstring> texts = {L"one", kWrapped + L" gggg hhhh iiii", L"three", L"four"};
    CRichTextDocument document;
    for (const std::wstring& text : texts)
    {
        CRichTextLine line;
        line.SetText(CString(text.c_str()));
        document.InsertLine(line);
    }
    ASSERT_TRUE(m_layout.LoadDocument(document));
    m_measure.FailAfter(20); // inside the second paragraph
    EditPosition caret(1, 40);
    EXPECT_NO_THROW(m_layout.Relayout(m_dc.Get(), 0, -1, nullptr, &caret));
    // Switches the failure off again before the queries, so that what follows tests the partial
    // layout and not further exceptions.
    m_measure.FailAfter(-1);
    EXPECT_TRUE(m_layout.GetParagraph(0).IsLaidOut());
    // Fewer glyphs than characters is the mark of a paragraph whose measuring stopped part-way.
    EXPECT_LT(m_layout.GetParagraph(1).GetGlyphCount(), m_layout.GetParagraph(1).GetLength());
    EXPECT_FALSE(m_layout.GetParagraph(2).IsLaidOut());

    int nSum = 0;
    for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
    {
        nSum += m_layout.GetParagraph(i).GetHeight();
    }
    // The document has no tables, so its height has to be the plain sum, with the unfinished
    // paragraphs counted as they report themselves.
    EXPECT_EQ(nSum, m_layout.GetDocumentHeight());
    for (int y = -5; y < nHeight + 40; y += 3)
    {
        // Spreads x over the view while y advances. The remainder keeps the sign of y, so -5 gives
        // x = -15 and points left of the view are tried too.
        const EditPosition hit = m_layout.HitTest(POINT{y * 3 % kViewWidth, y}, false);
        ASSERT_GE(hit.paragraph, 0);
        ASSERT_LT(hit.paragraph, m_layout.GetParagraphCount());
        const CEditorParagraph& paragraph = m_layout.GetParagraph(hit.paragraph);
        EXPECT_LE(hit.position, paragraph.GetLastCaretIndex());
        m_layout.GetCaretPoint(m_dc.Get(), hit, nullptr, nullptr);
    }
    for (int p = 0; p < m_layout.GetParagraphCount(); ++p)
    {
        for (int c = 0; c <= m_layout.GetParagraph(p).GetLastCaretIndex(); ++c)
        {
            m_layout.MovePosition(EditPosition(p, c), CaretMoveNextWord);
            m_layout.GetCaretPoint(m_dc.Get(), EditPosition(p, c), nullptr, nullptr);
        }
    }
    // The next complete layout repairs everything.
    m_layout.Relayout(m_dc.Get(), 0, -1, nullptr, &caret);
    EXPECT_EQ(m_layout.GetParagraph(1).GetLength(), m_layout.GetParagraph(1).GetGlyphCount());
}

TEST_F(EditorLayoutTest, SingleLineFieldsCentreTheirOneLine)
{
    // Mode and metrics have to be set before Load, since they decide whether the text wraps. The
    // doubled text is 58 characters or 464 pixels long and still has to stay on one line.
    m_layout.SetMode(FxEditModeSingleLine);
    m_layout.SetFixedMetrics(H, W, 7);
    Load({kWrapped + kWrapped});
    EXPECT_EQ(1, m_layout.GetParagraph(0).GetLineCount());
    EXPECT_EQ((300 - H) / 2, m_layout.GetParagraphTop(0));
    // With a single line, y is irrelevant even to an exact hit: points above and below the centred
    // line find the same caret.
    EXPECT_EQ(EditPosition(0, 3), m_layout.HitTest(POINT{3 * W, -50}, true));
    EXPECT_EQ(EditPosition(0, 3), m_layout.HitTest(POINT{3 * W, 290}, true));
    int nHeight = 0;
    EXPECT_EQ((300 - H) / 2, m_layout.GetCaretPoint(m_dc.Get(), EditPosition(0, 3), &nHeight, nullptr).y);
    EXPECT_EQ(H, nHeight);
}

TEST_F(EditorLayoutTest, AnEmptyDocumentLoadsAsOneEmptyParagraph)
{
    // Loading two paragraphs first shows that an empty document replaces them and does not merely
    // leave the layout as it was.
    Load({L"a", L"b"});
    CRichTextDocument empty;
    ASSERT_TRUE(m_layout.LoadDocument(empty));
    EXPECT_EQ(1, m_layout.GetParagraphCount());
    EXPECT_EQ(0, m_layout.GetParagraph(0).GetLength());
    EXPECT_EQ(0, m_layout.GetTables().GetTableCount());
}

TEST_F(EditorLayoutTest, PlainFieldsStackFixedHeightLinesInTheEditFont)
{
    m_layout.SetMode(FxEditModePlain);
    const int nLine = 20;
    m_layout.SetFixedMetrics(nLine, W, 7);
    LOGFONTW font = {};
    font.lfHeight = -30; // taller than the fixed line: lines still take the fixed height
    m_layout.SetEditFont(font);
    Load({L"ab", kWrapped, L"c"});
    EXPECT_EQ(nLine, m_layout.GetParagraphTop(1));
    EXPECT_EQ(3 * nLine, m_layout.GetParagraphTop(2));
    EXPECT_EQ(4 * nLine, m_layout.GetDocumentHeight());
    // Paragraph 1 starts at 20, so y = 41 is on its second line. That line's first caret is 21,
    // and one character further is 22.
    EXPECT_EQ(EditPosition(1, 22), m_layout.HitTest(POINT{W + 1, 2 * nLine + 1}, true));
    int nHeight = 0;
    EXPECT_EQ(2 * nLine, m_layout.GetCaretPoint(m_dc.Get(), EditPosition(1, 22), &nHeight, nullptr).y);
    EXPECT_EQ(nLine, nHeight);

    // Colours still come from the paragraph; the font never changes.
    CEditorParagraph& paragraph = m_layout.GetParagraph(0);
    // Both ends of the range are inclusive, so this colours the "b" alone. The relayout is needed
    // because the glyph colours read below are produced by the layout.
    paragraph.SetTextColor(1, 1, RGB(200, 0, 0));
    m_layout.Relayout(m_dc.Get(), 0, 0, nullptr, nullptr);
    EXPECT_EQ(RGB(200, 0, 0), paragraph.GetGlyphTextColor(1));
    EXPECT_NE(RGB(200, 0, 0), paragraph.GetGlyphTextColor(0));
    EXPECT_FALSE(paragraph.IsGlyphNewFont(0));
    // The glyph keeps the font's own height of 30, though its line is 20 high.
    EXPECT_EQ(30, paragraph.GetGlyphSize(0).cy);
}
