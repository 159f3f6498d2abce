/*
 * Builds a fixed demo document with a title, a highlighted hit, a link, a table, a check box, an
 * image and two closing paragraphs. Small helpers each make one line or object, and
 * BuildSampleNote inserts them in order. The kSample and SampleTable constants must agree with the
 * text and with that order.
 */
#include "SampleNote.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"

const wchar_t kSampleHitText[] = L"Plain text with search hit and a link to visit.";

namespace
{
const COLORREF kNoBorder = 0xFFFEFF;
const int kImageWidth = 48;
const int kImageHeight = 32;

CRichTextLine PlainLine(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(CString(pszText));
    return line;
}

CRichTextLine TitleLine()
{
    CRichTextLine line = PlainLine(L"Sample note");
    // Works on a copy, so the shared default font stays as it is. A negative lfHeight asks for a
    // character height, not a cell height.
    LOGFONTW font = *GetDefaultFont();
    font.lfHeight = -24;
    font.lfWeight = FW_BOLD;
    line.SetFont(0, line.GetLength() - 1, &font);
    line.SetTextColor(0, line.GetLength() - 1, kSampleTitleColor);
    return line;
}

CRichTextLine HitAndLinkLine()
{
    CRichTextLine line = PlainLine(kSampleHitText);
    // The range functions take an inclusive last index, while the constants hold the position
    // after the last character, hence the - 1.
    line.SetHighlightColor(kSampleHitFrom, kSampleHitTo - 1, kSampleHitColor);
    const CString strTarget(L"https://example.org/");
    line.SetLink(kSampleLinkFrom, kSampleLinkTo - 1, &strTarget);
    return line;
}

CRichTextLine ObjectLine(const CRichTextAttachment& object, LPCWSTR pszText)
{
    CRichTextLine line = PlainLine(pszText);
    line.InsertAttachment(0, object);
    return line;
}

CRichTextAttachment MakeImage()
{
    CRichTextAttachment image(AttachmentTypeImage);
    auto* pDib = new CDibImage();
    if (pDib->Create(kImageWidth, kImageHeight, 24))
    {
        // The diagonal runs from x = 8 in row 0 to x = 39 in row 31, inside the width of 48.
        for (int y = 0; y < kImageHeight; ++y)
        {
            for (int x = 0; x < kImageWidth; ++x)
            {
                // Blue, green, red: a green field with a red diagonal.
                pDib->SetPixel(x, y, (x == y + 8) ? 0xFF0000u : 0x00A040u);
            }
        }
        // On success the bitmap is handed to the attachment and not deleted here; on failure it is
        // deleted and the attachment returned without a picture.
        image.SetImage(pDib, 1);
    }
    else
    {
        delete pDib;
    }
    return image;
}
} // namespace

int BuildSampleNote(CRichTextDocument& document)
{
    document.Clear();
    document.InsertLine(TitleLine());
    document.InsertLine(HitAndLinkLine());
    document.InsertLine(PlainLine(L"-----"));
    CTableStructure table;
    table.Create(3, 2, 100, true, DefaultColor, DefaultColor);
    // Ties the table to the line of its first cell, so lines added above the table must be matched
    // in SampleTableFirst.
    table.SetFirstLine(SampleTableFirst);
    // Cells are given as column, row: this joins the first two cells of the top row.
    table.MergeCells(0, 0, 1, 0);
    table.SetCellBackColor(2, 0, kSampleCellColor);
    const COLORREF crNone = kNoBorder;
    table.SetCellBorderColors(2, 1, nullptr, &crNone, nullptr, nullptr, false);
    const int nTableLines = table.GetLineCount();
    // Row by row, in the order of the cell lines; the test for i < 6 below guards this array if
    // the table gets more lines.
    static const wchar_t* const kCells[] = {L"Merged cell", L"over two columns", L"Coloured",
                                             L"Left",        L"Middle",           L"No right border"};
    for (int i = 0; i < nTableLines; ++i)
    {
        document.InsertLine(PlainLine(i < 6 ? kCells[i] : L"cell"));
    }
    document.GetTables().AddTable(table);
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(1);
    document.InsertLine(ObjectLine(box, L" A check box"));
    document.InsertLine(ObjectLine(MakeImage(), L" An image"));
    // The index of the check box line. The image follows at nAfter + 1 and the two selection
    // paragraphs at nAfter + 2 and nAfter + 3.
    const int nAfter = SampleTableFirst + nTableLines;
    document.InsertLine(PlainLine(L"The first paragraph of a selection."));
    document.InsertLine(PlainLine(L"The second paragraph of a selection."));
    return nAfter;
}
