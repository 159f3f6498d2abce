/*
 * Checks the two halves of CSV pasting: SplitCsvRows cuts text into rows of fields, and
 * PasteCsvAsTable turns CSV text into a table whose cells hold the fields as lines. Joined
 * flattens the rows into one string, so that a case can state its whole result; fields in the
 * cases must not contain "/" or "|", or the borders would be ambiguous.
 */
#include "Shared/convert/CsvTable.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Rows joined by "|", fields by "/".
std::wstring Joined(const std::vector<CsvRow>& rows)
{
    std::wstring result;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        result += r > 0 ? L"|" : L"";
        for (size_t f = 0; f < rows[r].size(); ++f)
        {
            result += f > 0 ? L"/" : L"";
            result += rows[r][f].GetString();
        }
    }
    return result;
}
} // namespace

TEST(CsvTable, SplitsFieldsAndQuotes)
{
    struct Case
    {
        const wchar_t* pszText;
        const wchar_t* pszSeparator;
        const wchar_t* pszExpected;
    };
    // In "a"b,c the second quote isn't followed by a separator, so it stays as text and the field
    // runs on to the end. A longer separator such as ";;" must match whole, and blank lines give
    // no row.
    const Case cases[] = {
        {L"a,b\r\n1,2", L",", L"a/b|1/2"},
        {L"\"x,y\",z", L",", L"x,y/z"},
        {L"\"\"\"hi\"\"\"", L",", L"\"hi\""},
        {L"\"two\r\nlines\",b", L",", L"two\r\nlines/b"},
        {L"a,b\n\n\r\nc", L",", L"a/b|c"},
        {L"a,b;c", L";", L"a,b/c"},
        {L"a,b", L";;", L"a,b"},
        {L"a,", L",", L"a/"},
        {L",", L",", L"/"},
        {L"a\n", L",", L"a"},
        {L"\"open,end", L",", L"open,end"},
        {L"\"a\"b,c", L",", L"a\"b,c"},
        {L"\r\n\na", L",", L"a"},
    };
    for (const Case& c : cases)
    {
        std::vector<CsvRow> rows;
        SplitCsvRows(CString(c.pszText), CString(c.pszSeparator), rows);
        EXPECT_EQ(Joined(rows), c.pszExpected) << c.pszText;
    }
}

TEST(CsvTable, PastesATableWithOneLinePerField)
{
    CRichTextDocument document;
    ASSERT_TRUE(PasteCsvAsTable(document, CString(L"a,b\r\n1\r\n\"x\ny\",2"), CString(L",")));
    ASSERT_EQ(document.GetTables().GetTableCount(), 1);
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    EXPECT_EQ(pTable->GetColumnCount(), 2);
    EXPECT_EQ(pTable->GetRowCount(), 3);
    // The missing field of the short row is one empty line; "x\ny" is two.
    EXPECT_EQ(document.GetLineCount(), 7);
    EXPECT_EQ(pTable->GetCellLineCount(1, 1), 1);
    // Lines run cell by cell along the rows: a, b, 1, then the empty field at index 3.
    EXPECT_EQ(document.GetLine(3)->GetLength(), 0);
    EXPECT_EQ(pTable->GetCellLineCount(0, 2), 2);
    EXPECT_TRUE(pTable->IsValid(document.GetLineCount()));
}

TEST(CsvTable, EmptyTextIsRefused)
{
    CRichTextDocument document;
    EXPECT_FALSE(PasteCsvAsTable(document, CString(), CString(L",")));
    // Line breaks alone give no rows, so there is nothing to build a table from.
    EXPECT_FALSE(PasteCsvAsTable(document, CString(L"\r\n\r\n"), CString(L",")));
    EXPECT_EQ(document.GetTables().GetTableCount(), 0);
}
