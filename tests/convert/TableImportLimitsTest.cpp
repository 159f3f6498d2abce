// Tables of imported and pasted data: large ones take time in proportion to
// their cells, oversized ones stop at the table limits.
#include "Shared/convert/CsvTable.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlTableGrid.h"
#include "Shared/convert/RtfReader.h"
#include "tests/convert/ConvertTestSupport.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace
{
const int kMaxColumns = CTableStructure::kMaxColumns;

// Callers ignore the result and check the document instead, which also shows what was imported.
bool ImportHtmlText(CRichTextDocument& document, const std::string& html)
{
    return ImportHtmlUtf8(document, reinterpret_cast<const BYTE*>(html.data()), static_cast<int>(html.size()), L"",
                          false, 800);
}

std::string RepeatText(const std::string& text, int nCount)
{
    std::string result;
    for (int i = 0; i < nCount; ++i)
    {
        result += text;
    }
    return result;
}

// Every cell of the first table owns one line, and its line says where it is.
void ExpectOneLineCells(const CRichTextDocument& document, int nColumns, int nRows)
{
    // A failed ASSERT leaves only this helper; the calling test goes on. The shape is settled
    // first because the loop below relies on it.
    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure& table = *document.GetTables().GetTable(0);
    ASSERT_EQ(table.GetColumnCount(), nColumns);
    ASSERT_EQ(table.GetRowCount(), nRows);
    ASSERT_EQ(table.GetLineCount(), nColumns * nRows);
    // Keeps each line index used below inside the document, so GetLine is not asked for a line
    // past its end.
    ASSERT_LE(table.GetFirstLine() + table.GetLineCount(), document.GetLineCount());
    // Mismatches are counted and reported once, since a broken import could otherwise print a
    // message for each of 80,000 cells.
    int nWrong = 0;
    int nLine = table.GetFirstLine();
    for (int r = 0; r < nRows; ++r)
    {
        // The line index advances with the columns, because lines lie row by row: with 10 columns,
        // r2c3 is 23 lines after the table's first.
        for (int c = 0; c < nColumns; ++c, ++nLine)
        {
            CString strExpected;
            strExpected.Format(L"r%dc%d", r, c);
            nWrong += (!table.IsPlainCell(c, r) || table.GetCellLineCount(c, r) != 1 ||
                       document.GetLine(nLine)->GetText() != strExpected)
                          ? 1
                          : 0;
        }
    }
    EXPECT_EQ(nWrong, 0);
}
} // namespace

TEST(TableImportLimits, LargeHtmlAndRtfTablesKeepEveryCell)
{
    const int nRows = 8000;
    const int nColumns = 10;
    std::string html = "<table>";
    std::string rtf = "{\\rtf1\\ansi ";
    for (int r = 0; r < nRows; ++r)
    {
        html += "<tr>";
        rtf += "\\trowd";
        for (int c = 0; c < nColumns; ++c)
        {
            rtf += "\\cellx" + std::to_string(500 * (c + 1));
        }
        for (int c = 0; c < nColumns; ++c)
        {
            const std::string text = "r" + std::to_string(r) + "c" + std::to_string(c);
            html += "<td>" + text + "</td>";
            // The space after \intbl ends the control word. Without it the cell text would be read
            // as part of the word's name.
            rtf += "\\pard\\intbl " + text + "\\cell ";
        }
        html += "</tr>";
        rtf += "\\row\n";
    }
    html += "</table>";
    // The plain paragraph after the last row takes the reader out of the table.
    rtf += "\\pard\\par}";

    CRichTextDocument fromHtml;
    ImportHtmlText(fromHtml, html);
    ExpectOneLineCells(fromHtml, nColumns, nRows);

    CRichTextDocument fromRtf;
    ImportRtf(fromRtf, rtf.data(), rtf.size(), true);
    ExpectOneLineCells(fromRtf, nColumns, nRows);
}

// Every row's second cell is merged into its first: each drops its empty
// paragraph, and the merged-only column goes.
TEST(TableImportLimits, LargeRtfTableDropsTheParagraphsOfItsMergedCells)
{
    const int nRows = 20000;
    std::string rtf = "{\\rtf1\\ansi ";
    for (int r = 0; r < nRows; ++r)
    {
        rtf += "\\trowd\\cellx1000\\clmrg\\cellx2000\\pard\\intbl r" + std::to_string(r) +
               "c0\\cell\\pard\\intbl\\cell\\row\n";
    }
    rtf += "\\pard\\par}";
    CRichTextDocument document;
    ImportRtf(document, rtf.data(), rtf.size(), true);
    // Each row keeps one line of its two, and the closing \par adds one: 20,001 lines instead of
    // 40,001.
    EXPECT_EQ(document.GetLineCount(), nRows + 1);
    ExpectOneLineCells(document, 1, nRows);
}

// Spans beyond the table limits stop there; a grid that would still be too
// large stays paragraphs. Each page is small and must be read at once.
TEST(TableImportLimits, HtmlSpansStopAtTheTableLimits)
{
    const std::string tallSpanRows = RepeatText("<tr><td>x</td></tr>", 1000);
    // Each case gives the lines expected in the whole document and the shape of its table. Columns
    // in which no cell begins are folded away, so a single cell with a huge span ends as 1 x 1. In
    // the third case cells begin in the first column ("a", "c"), the second ("d") and the last
    // ("b"), which leaves three. Rows are not invented for a tall span: the fourth case has only
    // the two that the page contains.
    const struct
    {
        std::string html;
        int nLines;
        int nColumns; // 0: no table
        int nRows;
    } cases[] = {
        {"<table><tr><td colspan=99999>x</td></tr></table>", 1, 1, 1},
        {"<table><tr><td colspan=2000000000 rowspan=2000000000>x</td></tr></table>", 1, 1, 1},
        // The wide cell leaves the last column to the cell behind it.
        {"<table><tr><td colspan=999999>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>", 4, 3, 2},
        {"<table><tr><td rowspan=99999>a</td><td>b</td></tr><tr><td>c</td></tr></table>", 3, 2, 2},
        // 1,001 rows as wide as the span would pass the cell limit.
        {"<table><tr><td colspan=99999 rowspan=99999>a</td></tr>" + tallSpanRows + "</table>", 1001, 0, 0},
    };
    for (const auto& c : cases)
    {
        CRichTextDocument document;
        ImportHtmlText(document, c.html);
        // The last page holds a thousand rows, so messages show just its first 80 characters.
        EXPECT_EQ(document.GetLineCount(), c.nLines) << c.html.substr(0, 80);
        ASSERT_EQ(document.GetTables().GetTableCount(), c.nColumns > 0 ? 1 : 0) << c.html.substr(0, 80);
        if (c.nColumns > 0)
        {
            const CTableStructure& table = *document.GetTables().GetTable(0);
            EXPECT_EQ(table.GetColumnCount(), c.nColumns) << c.html.substr(0, 80);
            EXPECT_EQ(table.GetRowCount(), c.nRows) << c.html.substr(0, 80);
            EXPECT_EQ(table.GetLineCount(), c.nLines) << c.html.substr(0, 80);
        }
    }
}

TEST(TableImportLimits, HtmlGridOfMoreColumnsThanATableHoldsStaysParagraphs)
{
    CRichTextDocument document;
    ImportHtmlText(document,
                   "<table><tr>" + RepeatText("<td>x</td>", kMaxColumns + 1) + "</tr><tr><td>y</td></tr></table>");
    // One paragraph for each cell of the wide row and one for "y"; none may be lost when the table
    // is refused.
    EXPECT_EQ(document.GetLineCount(), kMaxColumns + 2);
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);

    CRichTextDocument widest;
    // Exactly at the limit the table must still be built, which guards against an off-by-one in
    // the check.
    ImportHtmlText(widest, "<table><tr>" + RepeatText("<td>x</td>", kMaxColumns) + "</tr><tr><td>y</td></tr></table>");
    ASSERT_EQ(widest.GetTables().GetTableCount(), 1);
    EXPECT_EQ(widest.GetTables().GetTable(0)->GetColumnCount(), kMaxColumns);
}

TEST(TableImportLimits, RtfTableWiderThanATableHoldsStaysParagraphs)
{
    std::string rtf = "{\\rtf1\\ansi \\trowd";
    // The loop includes kMaxColumns itself and so writes one edge more than a table can hold,
    // matching the number of cells added below.
    for (int c = 0; c <= kMaxColumns; ++c)
    {
        rtf += "\\cellx" + std::to_string(10 * (c + 1));
    }
    rtf += RepeatText("\\pard\\intbl x\\cell ", kMaxColumns + 1) + "\\row\\pard\\par}";
    CRichTextDocument document;
    ImportRtf(document, rtf.data(), rtf.size(), true);
    // The cells give kMaxColumns + 1 paragraphs and the closing \par gives the last one.
    EXPECT_EQ(document.GetLineCount(), kMaxColumns + 2);
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);
}

// About 3 KB: one line of 999 separators among 999 lines of one field.
TEST(TableImportLimits, CsvBeyondTheLimitsIsCutAndTheCutReported)
{
    // 999 separators make 1000 empty fields, and the 999 lines added below make 1000 rows. Padded
    // to a full grid, these few characters would need a million cells.
    CString strText(L',', 999);
    for (int r = 0; r < 999; ++r)
    {
        strText += L"\na";
    }
    CRichTextDocument document;
    CsvTableCut cut;
    ASSERT_TRUE(PasteCsvAsTable(document, strText, CString(L","), &cut));
    // Columns are cut first, then rows to what the cell limit leaves at that width; the division
    // rounds down, so the product stays within it.
    const int nKeptRows = CTableStructure::kMaxCells / kMaxColumns;
    EXPECT_TRUE(cut.IsCut());
    EXPECT_EQ(cut.nColumns, 1000);
    EXPECT_EQ(cut.nRows, 1000);
    EXPECT_EQ(cut.nKeptColumns, kMaxColumns);
    EXPECT_EQ(cut.nKeptRows, nKeptRows);
    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure& table = *document.GetTables().GetTable(0);
    EXPECT_EQ(table.GetColumnCount(), kMaxColumns);
    EXPECT_EQ(table.GetRowCount(), nKeptRows);
    EXPECT_EQ(document.GetLineCount(), kMaxColumns * nKeptRows);
    EXPECT_EQ(document.GetLine(kMaxColumns)->GetText(), L"a");

    CRichTextDocument small;
    CsvTableCut none;
    ASSERT_TRUE(PasteCsvAsTable(small, CString(L"a,b\n1,2"), CString(L","), &none));
    EXPECT_FALSE(none.IsCut());
    // The kept sizes are filled in even when nothing was cut.
    EXPECT_EQ(none.nKeptColumns, 2);
    EXPECT_EQ(none.nKeptRows, 2);
}

// An empty buffer that ends where readable memory ends: not one byte of it
// may be read.
TEST(HtmlImportUtf8, EmptyBufferIsNotRead)
{
    // Protection works on whole pages, so two are reserved and the second is made inaccessible.
    // Any read at or past pEnd then faults at once, where an ordinary buffer would hide it.
    SYSTEM_INFO info = {};
    ::GetSystemInfo(&info);
    BYTE* pPages =
        static_cast<BYTE*>(::VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pPages, nullptr);
    DWORD nOld = 0;
    ASSERT_TRUE(::VirtualProtect(pPages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &nOld));
    BYTE* pEnd = pPages + info.dwPageSize;

    CRichTextDocument document;
    // An empty page is reported as not imported and leaves the document without a line.
    EXPECT_FALSE(ImportHtmlUtf8(document, pEnd, 0, L"", false, 800));
    EXPECT_EQ(document.GetLineCount(), 0);

    const char szPage[] = "<p>x</p>";
    // The terminating zero is left out, so the 8 bytes of the page end exactly at the barrier. The
    // import must go by the length it is given; looking for a terminator would fault.
    const int nPage = static_cast<int>(sizeof(szPage)) - 1;
    memcpy(pEnd - nPage, szPage, nPage);
    EXPECT_TRUE(ImportHtmlUtf8(document, pEnd - nPage, nPage, L"", false, 800));
    EXPECT_EQ(converttest::LinesText(document), L"x");
    ::VirtualFree(pPages, 0, MEM_RELEASE);
}
