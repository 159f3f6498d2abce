// Times the import of large and oversized tables through the HTML reader,
// the RTF reader and the CSV paste.
//   bench_tables [CASE...]   runs the named cases (all when none is named):
//                            html-span, html-rows, rtf-rows, csv-rows, csv-wide
// A report only: the exit code is 0 whatever the numbers.
#include "Shared/convert/CsvTable.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include "bench/Stopwatch.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
// Together with kColumns this makes 80,000 cells in each of the row cases.
const int kRows = 8000;
const int kColumns = 10;

// One cell far wider than any table can be: 48 bytes.
std::string MakeSpanPage()
{
    return "<table><tr><td colspan=99999>x</td></tr></table>";
}

std::string MakeHtmlRows()
{
    std::string html = "<html><body><table>";
    for (int r = 0; r < kRows; ++r)
    {
        html += "<tr>";
        for (int c = 0; c < kColumns; ++c)
        {
            html += "<td>r" + std::to_string(r) + "c" + std::to_string(c) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</table></body></html>";
}

// Each row repeats the full row definition before its cells, so the reader has to parse the column
// edges 8,000 times.
std::string MakeRtfRows()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    std::string definition = "\\trowd";
    for (int c = 0; c < kColumns; ++c)
    {
        // Each \cellx gives a cell's right edge, measured from the same origin and not from the
        // previous cell, hence 1000, 2000 and so on up to 10000.
        definition += "\\cellx" + std::to_string(1000 * (c + 1));
    }
    for (int r = 0; r < kRows; ++r)
    {
        rtf += definition + "\n";
        for (int c = 0; c < kColumns; ++c)
        {
            // The space after \intbl and after \cell ends the control word and is not part of the
            // cell text.
            rtf += "\\pard\\intbl r" + std::to_string(r) + "c" + std::to_string(c) + "\\cell ";
        }
        rtf += "\\row\n";
    }
    // \pard clears the in-table property, so the last paragraph stands outside the table.
    return rtf + "\\pard\\par}";
}

CString MakeCsvRows()
{
    CString strText;
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            // The comma goes before every field but the first, so a row has ten fields and no
            // empty one at its end.
            strText.AppendFormat(c == 0 ? L"r%dc%d" : L",r%dc%d", r, c);
        }
        strText += L"\r\n";
    }
    return strText;
}

// About 3 KB: one line of 999 commas among 999 one-field lines.
CString MakeCsvWide()
{
    // 999 commas separate 1,000 empty fields. With the 999 short lines below, a full rectangle
    // would be 1,000 x 1,000, a million cells from 2,998 characters.
    CString strText(L',', 999);
    strText += L"\n";
    for (int r = 0; r < 999; ++r)
    {
        strText += L"a\n";
    }
    return strText;
}

void Report(const char* pszCase, size_t nBytes, double dMs, const CRichTextDocument& document)
{
    // A null table is printed as 0 x 0, so an import that made no table still gets its line.
    const CTableStructure* pTable = document.GetTables().GetTable(0);
    std::printf("%-10s %9zu bytes  %10.1f ms  %7d paragraphs  table %d x %d\n", pszCase, nBytes, dMs,
                document.GetLineCount(), pTable != nullptr ? pTable->GetColumnCount() : 0,
                pTable != nullptr ? pTable->GetRowCount() : 0);
}

void TimeHtml(const char* pszCase, const std::string& html)
{
    CRichTextDocument document;
    Stopwatch watch;
    ImportHtmlUtf8(document, reinterpret_cast<const BYTE*>(html.data()), static_cast<int>(html.size()), L"", false,
                   800);
    // The time is read while the arguments are evaluated, before Report runs, so neither the
    // printing nor the table lookup is counted. The document is destroyed later still.
    Report(pszCase, html.size(), watch.Milliseconds(), document);
}

void TimeRtf(const char* pszCase, const std::string& rtf)
{
    CRichTextDocument document;
    Stopwatch watch;
    ImportRtf(document, rtf.data(), rtf.size(), true);
    Report(pszCase, rtf.size(), watch.Milliseconds(), document);
}

void TimeCsv(const char* pszCase, const CString& strText)
{
    CRichTextDocument document;
    Stopwatch watch;
    PasteCsvAsTable(document, strText, CString(L","));
    Report(pszCase, static_cast<size_t>(strText.GetLength()), watch.Milliseconds(), document);
}

// Names must match exactly, including case. A name that matches no case is ignored, so a run with
// only such names prints just the heading.
bool IsWanted(int argc, wchar_t** argv, const wchar_t* pszCase)
{
    if (argc < 2)
    {
        return true;
    }
    for (int i = 1; i < argc; ++i)
    {
        if (std::wstring(argv[i]) == pszCase)
        {
            return true;
        }
    }
    return false;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::printf("Table import (%d rows x %d cells where not said otherwise):\n", kRows, kColumns);
    if (IsWanted(argc, argv, L"html-span"))
    {
        // The input is built as an argument, before the stopwatch inside TimeHtml starts; the
        // other cases do the same.
        TimeHtml("html-span", MakeSpanPage());
    }
    if (IsWanted(argc, argv, L"html-rows"))
    {
        TimeHtml("html-rows", MakeHtmlRows());
    }
    if (IsWanted(argc, argv, L"rtf-rows"))
    {
        TimeRtf("rtf-rows", MakeRtfRows());
    }
    if (IsWanted(argc, argv, L"csv-rows"))
    {
        TimeCsv("csv-rows", MakeCsvRows());
    }
    if (IsWanted(argc, argv, L"csv-wide"))
    {
        TimeCsv("csv-wide", MakeCsvWide());
    }
    return 0;
}
