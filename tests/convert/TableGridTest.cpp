/*
 * Drives the two table collectors directly, without RTF or HTML text, and checks the table each
 * one leaves in the document. Both work alongside the document: paragraphs are appended to it as
 * cells are filled, while the collector is told the line count at each cell or row boundary and so
 * learns which lines a cell owns. CImportTableRows gets its edges before the cells and is turned
 * into a table by AppendRtfRowsAsTable or by leaving the table; CHtmlTableGrid derives its columns
 * from the cells and builds the table in EndTable. Input that makes no valid table must keep its
 * paragraphs.
 */
#include "Shared/convert/HtmlTableGrid.h"
#include "Shared/convert/ImportTableRows.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <gtest/gtest.h>

namespace
{
void AddLine(CRichTextDocument& document, const wchar_t* pszText)
{
    CRichTextLine line;
    line.SetText(CString(pszText));
    document.InsertLine(line, -1);
}

// One RTF cell: its paragraph is appended, then the cell ends.
void RtfCell(CRichTextDocument& document, CImportTableRows& rows, const wchar_t* pszText)
{
    AddLine(document, pszText);
    // The count is read after the paragraph went in, so the cell's end lies just behind its own
    // line.
    rows.EndCell(document.GetLineCount());
}

// One row of two cells, the second merged into the first and holding the text.
void AppendMergedRow(CRichTextDocument& document, const wchar_t* pszMergedText)
{
    CImportTableRows rows;
    rows.OnRowDefinition();
    rows.SetCellRight(1000, 0);
    // As in RTF, a merge mark comes before the right edge of the cell it describes, so this one
    // applies to the cell that ends at 2000.
    rows.MergeCellLeft();
    rows.SetCellRight(2000, 0);
    RtfCell(document, rows, L"wide");
    RtfCell(document, rows, pszMergedText);
    rows.EndRow(document.GetLineCount());
    AppendRtfRowsAsTable(document, rows);
}

void HtmlCell(CRichTextDocument& document, CHtmlTableGrid& grid, const wchar_t* pszText, int nColSpan = 1,
              int nRowSpan = 1, const wchar_t* pszWidth = L"")
{
    // The count passed here is the index of the cell's first line, so this call must come before
    // the paragraph is added. A null text adds no paragraph at all, unlike an empty string, which
    // adds an empty one.
    grid.AddCell(document.GetLineCount(), DefaultColor, nColSpan, nRowSpan, CString(pszWidth), DefaultColor,
                 DefaultColor, DefaultColor, DefaultColor);
    if (pszText != nullptr)
    {
        AddLine(document, pszText);
    }
    grid.EndCell(document);
}

bool IsMergedLeft(const CTableStructure& table, int nCol, int nRow)
{
    bool bLeft = false;
    table.GetMergeFlags(nCol, nRow, &bLeft, nullptr, nullptr, nullptr);
    return bLeft;
}
} // namespace

TEST(ImportTableRows, TwoCellRowTakesWidthsFromEdges)
{
    CRichTextDocument document;
    CImportTableRows rows;
    rows.OnRowDefinition();
    rows.SetCellRight(1000, document.GetLineCount());
    rows.SetCellRight(3000, document.GetLineCount());
    RtfCell(document, rows, L"a");
    RtfCell(document, rows, L"b");
    rows.EndRow(document.GetLineCount());
    AppendRtfRowsAsTable(document, rows);

    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    EXPECT_EQ(pTable->GetColumnCount(), 2);
    EXPECT_EQ(pTable->GetRowCount(), 1);
    // Edges are positions, not widths: 1000 and 3000 give columns of 1000 and 2000, a third and
    // two thirds of the row.
    EXPECT_NEAR(pTable->GetColumnWidth(0), 33.33, 0.01);
    EXPECT_NEAR(pTable->GetColumnWidth(1), 66.67, 0.01);
    EXPECT_EQ(pTable->GetCellLineCount(0, 0), 1);
    EXPECT_EQ(pTable->GetCellLineCount(1, 0), 1);
    // Building the table uses up the collected rows, so the collector starts empty for the next
    // table.
    EXPECT_FALSE(rows.HasRows());
}

TEST(ImportTableRows, MergedCellLosesItsEmptyParagraph)
{
    CRichTextDocument document;
    AppendMergedRow(document, L"");

    EXPECT_EQ(document.GetLineCount(), 1);
    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    // A column of merged cells only is folded into its neighbour.
    EXPECT_EQ(pTable->GetColumnCount(), 1);
    EXPECT_EQ(pTable->GetLineCount(), 1);
}

TEST(ImportTableRows, RowsWithoutCellEdgesStayParagraphs)
{
    // Rows that define one edge but end four cells: the edges are missing.
    CRichTextDocument document;
    CImportTableRows rows;
    for (int r = 0; r < 2; ++r)
    {
        rows.OnRowDefinition();
        rows.SetCellRight(2000, document.GetLineCount());
        for (int c = 0; c < 4; ++c)
        {
            RtfCell(document, rows, L"x");
        }
        rows.EndRow(document.GetLineCount());
    }
    AppendRtfRowsAsTable(document, rows);
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);
    // All 2 x 4 paragraphs must survive even though no table could be built over them.
    EXPECT_EQ(document.GetLineCount(), 8);
}

TEST(ImportTableRows, MergedCellHoldingTextIsAFailure)
{
    CRichTextDocument document;
    AppendMergedRow(document, L"text");
    // A merged cell has no place for text of its own. Giving up the table keeps both paragraphs,
    // where folding the cell would lose one.
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);
    EXPECT_EQ(document.GetLineCount(), 2);
}

TEST(ImportTableRows, IntblZeroEndsTheTableAtOnce)
{
    CRichTextDocument document;
    CImportTableRows rows;
    rows.OnRowDefinition();
    rows.SetCellRight(500, 0);
    RtfCell(document, rows, L"a");
    rows.EndRow(document.GetLineCount());
    rows.OnInTable(1, document);
    EXPECT_TRUE(rows.HasRows());
    // Leaving the table builds it without a call to AppendRtfRowsAsTable; the value 1 before it
    // must leave the pending rows alone.
    rows.OnInTable(0, document);
    EXPECT_FALSE(rows.HasRows());
    EXPECT_EQ(document.GetTables().GetTableCount(), 1);
}

TEST(HtmlTableGrid, ColspanInFirstRowMergesOverBothColumns)
{
    CRichTextDocument document;
    CHtmlTableGrid grid;
    grid.BeginTable(true, DefaultColor, CString(), 0);
    grid.BeginRow(DefaultColor, document.GetLineCount());
    HtmlCell(document, grid, L"head", 2);
    grid.EndRow(document.GetLineCount());
    grid.BeginRow(DefaultColor, document.GetLineCount());
    HtmlCell(document, grid, L"a");
    HtmlCell(document, grid, L"b");
    grid.EndRow(document.GetLineCount());
    EXPECT_EQ(grid.EndTable(document, 600), 0);

    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    EXPECT_EQ(pTable->GetColumnCount(), 2);
    EXPECT_EQ(pTable->GetRowCount(), 2);
    // The heading covers both columns, so its second position is a merged cell, while "b" below it
    // stands on its own.
    EXPECT_TRUE(IsMergedLeft(*pTable, 1, 0));
    EXPECT_FALSE(IsMergedLeft(*pTable, 1, 1));
}

TEST(HtmlTableGrid, ShortRowWidensItsLastCell)
{
    CRichTextDocument document;
    CHtmlTableGrid grid;
    grid.BeginTable(true, DefaultColor, CString(), 0);
    grid.BeginRow(DefaultColor, 0);
    HtmlCell(document, grid, L"1");
    HtmlCell(document, grid, L"2");
    HtmlCell(document, grid, L"3");
    // No EndRow was called: starting a row also closes the one before it, and EndTable closes the
    // last.
    grid.BeginRow(DefaultColor, document.GetLineCount());
    HtmlCell(document, grid, L"4");
    HtmlCell(document, grid, L"5");
    grid.EndTable(document, 600);

    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    EXPECT_EQ(pTable->GetColumnCount(), 3);
    // The second row has two cells for three columns, so "5" stretches over the third. The filler
    // is a merged cell without a line, which leaves 3 + 2 = 5 lines.
    EXPECT_TRUE(IsMergedLeft(*pTable, 2, 1));
    EXPECT_EQ(pTable->GetLineCount(), 5);
}

TEST(HtmlTableGrid, RowspanReachesTheRowBelow)
{
    CRichTextDocument document;
    CHtmlTableGrid grid;
    grid.BeginTable(true, DefaultColor, CString(), 0);
    grid.BeginRow(DefaultColor, 0);
    HtmlCell(document, grid, L"tall", 1, 2);
    HtmlCell(document, grid, L"b");
    grid.BeginRow(DefaultColor, document.GetLineCount());
    // Column 0 of this row is already taken by the cell from above, so "c" lands in column 1. Its
    // line is 2, behind "tall" at 0 and "b" at 1.
    HtmlCell(document, grid, L"c");
    grid.EndTable(document, 600);

    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    bool bUp = false;
    pTable->GetMergeFlags(0, 1, nullptr, nullptr, &bUp, nullptr);
    EXPECT_TRUE(bUp);
    int nFirst = -1;
    int nCount = 0;
    pTable->GetCellLines(1, 1, &nFirst, &nCount);
    EXPECT_EQ(nFirst, 2);
}

TEST(HtmlTableGrid, SingleCellIsNoTable)
{
    CRichTextDocument document;
    CHtmlTableGrid grid;
    grid.BeginTable(true, DefaultColor, CString(), 0);
    grid.BeginRow(DefaultColor, 0);
    HtmlCell(document, grid, L"alone");
    grid.EndTable(document, 600);
    // A table of one plain cell, often mere page layout, is dropped and its paragraph stays as
    // ordinary text.
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);
    EXPECT_EQ(document.GetLineCount(), 1);
}

TEST(HtmlTableGrid, EmptyCellGetsOneParagraph)
{
    CRichTextDocument document;
    CHtmlTableGrid grid;
    // The grid also accepts a row that no BeginTable came before.
    grid.BeginRow(DefaultColor, 0);
    HtmlCell(document, grid, nullptr);
    HtmlCell(document, grid, L"x");
    grid.BeginRow(DefaultColor, document.GetLineCount());
    HtmlCell(document, grid, L"y");
    HtmlCell(document, grid, nullptr);
    grid.EndTable(document, 600);
    // Two cells bring text and EndCell adds a paragraph for each of the other two, since a cell
    // that is not merged needs a line.
    EXPECT_EQ(document.GetLineCount(), 4);
    EXPECT_EQ(document.GetTables().GetTableCount(), 1);
}

TEST(HtmlTableGrid, WidthsFollowPixelAndPercentTexts)
{
    struct Case
    {
        const wchar_t* pszTable;
        const wchar_t* pszFirst;
        const wchar_t* pszSecond;
        int nPercent;
        double dFirst;
    };
    // Pixels of the table are measured against the 600 given to EndTable, so 300 is 50 percent.
    // Pixels of a column are measured against the table if it has a width in pixels (100 of 300 is
    // 33.33), otherwise against the sum of the columns (100 of 150 is 66.67). Percentages of a
    // column are taken as they are, a table above 100 percent is held at 100, and columns without
    // a width share equally.
    const Case cases[] = {
        {L"", L"25%", L"", 100, 25.0},
        {L"50%", L"", L"", 50, 50.0},
        {L"300px", L"100", L"", 50, 33.33},
        {L"", L"100px", L"50px", 100, 66.67},
        {L"300", L"30%", L"70%", 50, 30.0},
        {L"120%", L"", L"", 100, 50.0},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument document;
        CHtmlTableGrid grid;
        grid.BeginTable(true, DefaultColor, CString(c.pszTable), 0);
        for (int r = 0; r < 2; ++r)
        {
            grid.BeginRow(DefaultColor, document.GetLineCount());
            HtmlCell(document, grid, L"a", 1, 1, c.pszFirst);
            HtmlCell(document, grid, L"b", 1, 1, c.pszSecond);
        }
        grid.EndTable(document, 600);
        ASSERT_EQ(document.GetTables().GetTableCount(), 1) << c.pszTable;
        const CTableStructure* pTable = document.GetTables().GetTable(0);
        EXPECT_EQ(pTable->GetWidth(), c.nPercent) << c.pszTable;
        EXPECT_NEAR(pTable->GetColumnWidth(0), c.dFirst, 0.01) << c.pszTable << " " << c.pszFirst;
    }
}
