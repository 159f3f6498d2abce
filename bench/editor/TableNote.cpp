/*
 * Builds a note with a large table between a few plain lines. The cell texts are ordinary
 * paragraphs of the document, added row by row; the table structure refers to them by its first
 * line. Both therefore have to agree on order and count.
 */
#include "bench/editor/TableNote.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"

namespace
{
const int kColumns = 50;
const int kRows = 200;
const int kLinesAround = 5;

void AddLine(CRichTextDocument& document, const CString& strText)
{
    CRichTextLine line;
    line.SetText(strText);
    document.InsertLine(line);
}
} // namespace

int BuildTableNote(CRichTextDocument& document)
{
    for (int i = 0; i < kLinesAround; ++i)
    {
        AddLine(document, L"Text before the table");
    }
    CTableStructure table;
    table.Create(kColumns, kRows, 100, true, DefaultColor, RGB(90, 90, 90));
    // Read before the first cell is added, when the count equals the index that cell's paragraph
    // will get, here 5.
    table.SetFirstLine(document.GetLineCount());
    for (int r = 0; r < kRows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            CString strCell;
            strCell.Format(L"%d.%d", r, c);
            AddLine(document, strCell);
        }
    }
    int nMiddle = 0;
    // Cells lie row by row with one paragraph each, so row 100, column 25 is paragraph 5 + 100 *
    // 50 + 25 = 5030.
    table.GetCellLines(kColumns / 2, kRows / 2, &nMiddle, nullptr);
    document.GetTables().AddTable(table);
    for (int i = 0; i < kLinesAround; ++i)
    {
        AddLine(document, L"Text after the table");
    }
    return nMiddle;
}
