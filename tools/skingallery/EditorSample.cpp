/*
 * Builds a fixed note paragraph by paragraph, each one made as a separate line and then added at
 * the document's end. The order of the insertions therefore decides the paragraph indexes, which
 * have to agree with the constants in the header. The table is laid over paragraphs already added,
 * so its first line must equal the number of paragraphs before it.
 */
#include "tools/skingallery/EditorSample.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"
#include "Shared/tree/AlarmInfo.h"

namespace
{
// The literal is split after the last accent because the next letter, e, is a hex digit and would
// otherwise be read as part of the escape.
const wchar_t kBoldLine[] = L"Sunday at the caf\x00E9: cr\x00E8me br\x00FBl\x00E9"
                            L"e for everyone";
const int kBoldFrom = 20; // "crème brûlée", inclusive range
const int kBoldTo = 31;
// The link starts a long line: its tooltip, which grows to the right of
// the pointer, stays inside the gallery's capture also when mirrored.
const wchar_t kLinkLine[] = L"The caf\x00E9's page lists the opening hours, the menu of the day and the prices.";
const int kLinkFrom = 0; // "The café's page"
const int kLinkTo = 14;
const COLORREF kHeadingColor = RGB(255, 236, 160);
const COLORREF kCellColor = RGB(214, 240, 210);
const int kImageWidth = 72;
const int kImageHeight = 48;

CRichTextLine TextLine(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(CString(pszText));
    return line;
}

CRichTextLine ObjectLine(const CRichTextAttachment& object, LPCWSTR pszText)
{
    CRichTextLine line = TextLine(pszText);
    // The object goes in front of the caption, whose leading space keeps the two apart.
    line.InsertAttachment(0, object);
    return line;
}

// A small landscape: sky, a sun, a green field.
CRichTextAttachment MakeImage()
{
    CRichTextAttachment image(AttachmentTypeImage);
    auto* pDib = new CDibImage();
    if (!pDib->Create(kImageWidth, kImageHeight, 24))
    {
        // The bitmap is freed here only on failure; once handed to SetImage it is no longer
        // deleted by this function.
        delete pDib;
        return image;
    }
    for (int y = 0; y < kImageHeight; ++y)
    {
        for (int x = 0; x < kImageWidth; ++x)
        {
            const int dx = x - 52;
            const int dy = y - 14;
            DWORD value = y < 30 ? 0x87C4F0u : 0x3C9A3Cu;
            // A disc of radius 8 (8 * 8 = 64) around (52, 14). It reaches down to row 22, so it
            // stays above the field that starts at row 30.
            if (dx * dx + dy * dy <= 64)
            {
                value = 0xF8D030u;
            }
            pDib->SetPixel(x, y, value);
        }
    }
    image.SetImage(pDib, 1);
    return image;
}

// Adds three paragraphs for the 2 x 2 table, as the merged top row needs only one. With nFirstLine
// 2 they are paragraphs 2 to 4, and the next one added is 5.
void AddTable(CRichTextDocument& document, int nFirstLine)
{
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(nFirstLine);
    // Cells are given as column, row: this joins columns 0 and 1 of row 0.
    table.MergeCells(0, 0, 1, 0);
    table.SetCellLineCount(0, 0, 1);
    table.SetCellBackColor(0, 0, kHeadingColor);
    table.SetCellBackColor(0, 1, kCellColor);
    document.InsertLine(TextLine(L"Menu \x00E0 la carte"));
    document.InsertLine(TextLine(L"Soupe \x00E0 l'oignon"));
    document.InsertLine(TextLine(L"Tarte Tatin"));
    document.GetTables().AddTable(table);
}
} // namespace

int BuildEditorSample(CRichTextDocument& document, bool bWithAlarm)
{
    document.Clear();
    CRichTextLine bold = TextLine(kBoldLine);
    // A copy of the default font, so the bold part differs from the rest in weight alone.
    LOGFONTW font = *GetDefaultFont();
    font.lfWeight = FW_BOLD;
    bold.SetFont(kBoldFrom, kBoldTo, &font);
    document.InsertLine(bold);
    CRichTextLine link = TextLine(kLinkLine);
    const CString strTarget(L"https://example.org/cafe");
    link.SetLink(kLinkFrom, kLinkTo, &strTarget);
    document.InsertLine(link);
    AddTable(document, kSampleTableFirst);
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(1);
    document.InsertLine(ObjectLine(box, L" Book a table for Saturday"));
    if (bWithAlarm)
    {
        CRichTextAttachment alarm(AttachmentTypeAlarm);
        if (CAlarmInfo* pAlarm = alarm.GetAlarm())
        {
            pAlarm->m_strDescription = L"Call Zo\x00EB";
            // The time is a fraction of a day: 18.0 / 24 is 0.75. With two integers the division
            // would give 0.
            pAlarm->m_dTimeOfDay = 18.0 / 24;
        }
        document.InsertLine(ObjectLine(alarm, L" Call Zo\x00EB at six"));
    }
    document.InsertLine(ObjectLine(MakeImage(), L" Sketch of the terrace"));
    // The image is added last, so its index is the count less one: 6 without the alarm, 7 with it.
    return document.GetLineCount() - 1;
}
