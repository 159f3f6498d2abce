/*
 * Turns separated text into a table at the end of a rich-text document. SplitCsvRows cuts the text
 * into rows of fields, FitCsvTable reduces their extent to the table limits, and PasteCsvAsTable
 * appends the lines of each kept cell, row by row, while recording how many lines the cell
 * received. The table learns where its text lies from its first line and these counts, so lines
 * and counts must follow the same cell order.
 */
#include "CsvTable.h"

#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <windows.h>

#include <algorithm>

namespace
{
bool IsLineBreak(wchar_t ch)
{
    return ch == L'\r' || ch == L'\n';
}

// Reads a quoted field from just behind its opening quote; returns the index
// behind its closing quote.
int ReadQuotedField(const CString& strText, int i, wchar_t chSeparator, CString& strField)
{
    const int nLength = strText.GetLength();
    while (i < nLength)
    {
        const wchar_t ch = strText[i];
        if (ch != L'"')
        {
            strField.AppendChar(ch);
            ++i;
            continue;
        }
        // A quote closes the field only before a separator, a line break or the end. The end is
        // tested first so that i + 1 is not read beyond the text.
        if (i + 1 >= nLength || strText[i + 1] == chSeparator || IsLineBreak(strText[i + 1]))
        {
            return i + 1;
        }
        // Other quotes are text: a doubled one is stored once, a lone one is kept. Behind the
        // opening quote, a""b"c" gives a"b"c.
        strField.AppendChar(L'"');
        i += strText[i + 1] == L'"' ? 2 : 1;
    }
    // Without a closing quote the field takes the rest of the text, line breaks included.
    return i;
}
} // namespace

void SplitCsvRows(const CString& strText, const CString& strSeparator, std::vector<CsvRow>& rows)
{
    rows.clear();
    // A separator that cannot occur in text stands for "none".
    const wchar_t chSeparator = strSeparator.GetLength() == 1 ? strSeparator[0] : L'\0';
    const int nLength = strText.GetLength();
    CsvRow row;
    int i = 0;
    while (i < nLength)
    {
        // Skips breaks only between rows, which also covers the second half of CR LF. In a started
        // row a break ends an empty last field instead.
        if (row.empty() && IsLineBreak(strText[i]))
        {
            ++i;
            continue;
        }
        CString strField;
        if (strText[i] == L'"')
        {
            i = ReadQuotedField(strText, i + 1, chSeparator, strField);
        }
        // After a quoted field, i already stands on a separator, a break or the end, so this adds
        // nothing.
        while (i < nLength && strText[i] != chSeparator && !IsLineBreak(strText[i]))
        {
            strField.AppendChar(strText[i++]);
        }
        row.push_back(strField);
        if (i < nLength && strText[i] == chSeparator && chSeparator != L'\0')
        {
            ++i;
            // A separator at the very end still opens a field: "a,b," gives three.
            if (i == nLength)
            {
                row.emplace_back();
            }
            continue;
        }
        rows.push_back(row);
        row.clear();
    }
    // A row is still open here only when the text ended with a separator.
    if (!row.empty())
    {
        rows.push_back(row);
    }
}

CString GetCsvListSeparator()
{
    wchar_t szSeparator[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, szSeparator, 4) == 0)
    {
        return CString(L",");
    }
    return CString(szSeparator);
}

bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText, CsvTableCut* pCut)
{
    return PasteCsvAsTable(document, strText, GetCsvListSeparator(), pCut);
}

// Splits the field through a scratch document. An empty result gets one blank line, so nCount is
// at least 1 and the cell owns a line.
static void AppendFieldLines(CRichTextDocument& document, const CString& strField, int& nCount)
{
    CRichTextDocument cell;
    SetDocumentPlainText(cell, strField);
    if (cell.GetLineCount() == 0)
    {
        cell.InsertLine(CRichTextLine(), -1);
    }
    for (int i = 0; i < cell.GetLineCount(); ++i)
    {
        document.InsertLine(*cell.GetLine(i), -1);
    }
    nCount = cell.GetLineCount();
}

// The part of the text's table that fits the table limits; a cut is logged.
static CsvTableCut FitCsvTable(const std::vector<CsvRow>& rows)
{
    CsvTableCut cut;
    // Starting at 1 keeps the divisor below from being zero if no row has a field.
    cut.nColumns = 1;
    for (const CsvRow& row : rows)
    {
        cut.nColumns = std::max(cut.nColumns, static_cast<int>(row.size()));
    }
    cut.nRows = static_cast<int>(rows.size());
    cut.nKeptColumns = std::min(cut.nColumns, CTableStructure::kMaxColumns);
    // The cell limit caps rows by the kept width: a limit of 1000 cells and 30 columns would allow
    // 33 rows.
    cut.nKeptRows = std::min({cut.nRows, CTableStructure::kMaxRows, CTableStructure::kMaxCells / cut.nKeptColumns});
    if (cut.IsCut())
    {
        LogPrintf(L"Warning: CSV table of %d columns and %d rows cut to %d columns and %d rows", cut.nColumns,
                  cut.nRows, cut.nKeptColumns, cut.nKeptRows);
    }
    return cut;
}

bool PasteCsvAsTable(CRichTextDocument& document, const CString& strText, const CString& strSeparator,
                     CsvTableCut* pCut)
{
    if (strText.IsEmpty())
    {
        return false;
    }
    CStatusMessageScope status(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
    try
    {
        std::vector<CsvRow> rows;
        SplitCsvRows(strText, strSeparator, rows);
        if (rows.empty())
        {
            return false;
        }
        const CsvTableCut cut = FitCsvTable(rows);
        if (pCut != nullptr)
        {
            *pCut = cut;
        }
        const int nColumns = cut.nKeptColumns;
        CTableStructure table;
        table.Create(nColumns, cut.nKeptRows, 100, true, DefaultColor, DefaultColor);
        // Must be read before the first cell is appended, while the line count is still the index
        // of the table's first line.
        table.SetFirstLine(document.GetLineCount());
        for (int r = 0; r < cut.nKeptRows; ++r)
        {
            for (int c = 0; c < nColumns; ++c)
            {
                int nCount = 0;
                // Rows shorter than the widest one are padded with empty cells.
                AppendFieldLines(document, c < static_cast<int>(rows[r].size()) ? rows[r][c] : CString(), nCount);
                table.SetCellLineCount(c, r, nCount);
            }
        }
        table.Normalize();
        table.RemoveMergedOnlyLines();
        document.GetTables().AddTable(table);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
