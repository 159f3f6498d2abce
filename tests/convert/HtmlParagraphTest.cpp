/*
 * Collects text runs and objects in a CHtmlParagraph, flushes them into a document and checks
 * text, format, link and attachment position of each character. A flush adds one paragraph and
 * empties the text, while the alignment stays, so one paragraph object serves for several flushes.
 */
#include "Shared/convert/HtmlParagraph.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"

#include <gtest/gtest.h>

namespace
{
// Starts from the default font and changes only height and weight, so the formats compared here
// differ just in weight and color.
CRichTextFormattingBlock Format(int nWeight, COLORREF color)
{
    CRichTextFormattingBlock format;
    LOGFONTW font = *GetDefaultFont();
    font.lfHeight = -12;
    font.lfWeight = nWeight;
    format.SetFont(&font);
    format.SetTextColor(&color);
    return format;
}
} // namespace

// Runs collected in appending order become the same paragraph that formatting
// each character as it is appended would give.
TEST(HtmlParagraph, FlushBuildsTheFormattedLine)
{
    const CRichTextFormattingBlock bold = Format(900, RGB(255, 0, 0));
    const CRichTextFormattingBlock plain = Format(400, RGB(0, 0, 0));
    const CString strLink = L"http://x.test/";
    CHtmlParagraph paragraph;
    paragraph.SetAlignment(2);
    // The line break inside the run is dropped, leaving "ab".
    paragraph.AppendRun(L"a\r\nb", 4, bold, CString(), 5);
    paragraph.AppendRun(L"c", 1, plain, strLink, 6);
    paragraph.AppendObject(CRichTextAttachment(AttachmentTypeCheckBox));
    // Character 0x14 stands for an attachment in the line, so one arriving as text is turned into
    // a blank.
    paragraph.AppendRun(L"d\x0014", 2, plain, CString(), 7);
    paragraph.AppendRun(L"e", 1, plain, CString(), CHtmlParagraph::kUnknownFormatVersion);
    EXPECT_EQ(L'e', paragraph.GetLastChar());

    CRichTextDocument document;
    paragraph.FlushTo(document);
    EXPECT_FALSE(paragraph.HasText());
    EXPECT_EQ(2, paragraph.GetAlignment()); // kept for the next paragraph
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    // The literal is split because "d" is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(CString(L"abc\x0014" L"d e"), line.GetText());
    EXPECT_EQ(2, line.GetAlignment());
    // Index 3 is the object, which takes weight, color and link from the run "c" before it.
    const int weights[] = {900, 900, 400, 400, 400, 400, 400};
    const COLORREF colors[] = {RGB(255, 0, 0), RGB(255, 0, 0), 0, 0, 0, 0, 0};
    const bool linked[] = {false, false, true, true, false, false, false};
    for (int i = 0; i < line.GetLength(); ++i)
    {
        const LOGFONTW* pFont = nullptr;
        // Starts at 1, a color not expected anywhere, so an output left unwritten would fail.
        COLORREF color = 1;
        CString strTarget;
        line.GetFormatAt(i, &color, nullptr, nullptr, &pFont, nullptr, &strTarget);
        EXPECT_EQ(weights[i], pFont->lfWeight) << i;
        EXPECT_EQ(colors[i], color) << i;
        EXPECT_EQ(linked[i], strTarget == strLink) << i;
    }
    ASSERT_EQ(1, line.GetAttachmentCount());
    EXPECT_EQ(3, line.GetAttachment(0)->GetPosition());
    EXPECT_EQ(AttachmentTypeCheckBox, line.GetAttachment(0)->GetType());
}

TEST(HtmlParagraph, ObjectFirstAndEmptyParagraphs)
{
    CHtmlParagraph paragraph;
    CRichTextDocument document;
    // Flushing with nothing collected still adds a paragraph, an empty one.
    paragraph.FlushTo(document);
    // No run has set a format yet when the object arrives.
    paragraph.AppendObject(CRichTextAttachment(AttachmentTypeCheckBox));
    paragraph.AppendRun(L"x", 1, Format(700, RGB(0, 0, 255)), CString(), 3);
    paragraph.FlushTo(document);
    ASSERT_EQ(2, document.GetLineCount());
    EXPECT_EQ(CString(), document.GetLine(0)->GetText());
    const CRichTextLine& line = *document.GetLine(1);
    EXPECT_EQ(CString(L"\x0014x"), line.GetText());
    EXPECT_EQ(0, line.GetAttachment(0)->GetPosition());
    EXPECT_EQ(700, line.GetFontAt(1)->lfWeight);
}
