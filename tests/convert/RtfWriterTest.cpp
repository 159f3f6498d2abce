/*
 * Builds small documents in memory, writes them with WriteRtf and looks for expected fragments in
 * the result. Written turns the writer's output into a std::string and Contains searches it, so a
 * test pins down chosen control words and not the whole output. Where a round trip matters, the
 * same bytes go back through ImportRtf and the document read is compared with the one written.
 */
#include "ConvertTestSupport.h"

#include "Shared/convert/RtfReader.h"
#include "Shared/convert/RtfWriter.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using namespace converttest;

namespace
{
// The check does not stop the test, so after a failed write the caller still gets whatever text
// was produced.
std::string Written(const CRichTextDocument& document)
{
    CStringA rtf;
    EXPECT_TRUE(WriteRtf(document, rtf));
    return std::string(rtf.GetString(), rtf.GetLength());
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A table of the given shape over the document's last lines.
void AddTable(CRichTextDocument& document, int nColumns, int nRows, int nFirstLine)
{
    CTableStructure table;
    table.Create(nColumns, nRows, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(nFirstLine);
    for (int r = 0; r < nRows; ++r)
    {
        for (int c = 0; c < nColumns; ++c)
        {
            table.SetCellLineCount(c, r, 1);
        }
    }
    document.GetTables().AddTable(table);
}
} // namespace

TEST(RtfWriter, EmptyDocumentIsHeaderAndTablesOnly)
{
    CRichTextDocument document;
    const std::string rtf = Written(document);
    // A backward search that starts at position 0 can match only there, so this is a prefix test.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl\r\n{\\f0 ", 0), 0u);
    EXPECT_TRUE(Contains(rtf, "{\\colortbl\r\n"));
    EXPECT_TRUE(Contains(rtf, "\\red255\\green255\\blue254;\r\n}\r\n}"));
    EXPECT_FALSE(Contains(rtf, "\\kerning0"));
    EXPECT_EQ(rtf.back(), '}');
}

TEST(RtfWriter, RunsCharactersAndAttributeWords)
{
    struct Case
    {
        const wchar_t* pszText;
        const char* pszExpected;
    };
    const Case cases[] = {
        {L"ab", "\\ltrch ab}\\par\r\n"},
        {L"a\tb\\{}", "\\ltrch a\\tab b\\\\\\{\\}}"},
        {L"\x00E9", "\\uc1\\u233\xE9}"},
        {L"\x0416", "\\cpg1251\\lang1036\\langfe1036\\langnp1036\\langfenp1036\\noproof1251\\uc1\\u1046?}"},
        {L"\xF020", "\\u-4064?"},
        {L"x|~", "x\\uc1\\u124|\\uc1\\u126~"},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument document;
        AddLine(document, c.pszText);
        EXPECT_TRUE(Contains(Written(document), c.pszExpected)) << c.pszExpected << "\n" << Written(document);
    }

    CRichTextDocument styled;
    CRichTextLine* pLine = AddLine(styled, L"abcd", LineAlignCenter);
    // Sizes are written in half-points, so height -12 gives \fs24 and -16 gives \fs32. Weight 600
    // must add \b; 500 must not, so the code page follows its size directly.
    const LOGFONTW semibold = MakeFont(L"Arial", -12, 600);
    const LOGFONTW regular = MakeFont(L"Arial", -16, 500);
    pLine->SetFont(0, 1, &semibold);
    pLine->SetFont(2, 3, &regular);
    pLine->SetTextColor(0, 0, RGB(10, 0, 255));
    const std::string rtf = Written(styled);
    EXPECT_TRUE(Contains(rtf, "\\fs24\\b\\cf")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\fs32\\cpg1252")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\qc\\itap0"));
    // The same face in two sizes is two table entries.
    EXPECT_TRUE(Contains(rtf, "{\\f1 Arial;}\r\n{\\f2 Arial;}") || Contains(rtf, "{\\f0 Arial;}\r\n{\\f1 Arial;}")) << rtf;
}

TEST(RtfWriter, TableRowsEdgesAndMerges)
{
    CRichTextDocument document;
    for (const wchar_t* psz : {L"wide", L"", L"tall", L"x", L"", L"y"})
    {
        AddLine(document, psz);
    }
    AddTable(document, 2, 3, 0);
    CTableStructure& table = *document.GetTables().GetTable(0);
    // The six lines fill the grid row by row. The empty cell beside "wide" joins its left
    // neighbour and the empty one below "tall" joins the cell above. Each then owns no line, so
    // its count drops to 0 and its line must leave the document too.
    table.SetMergeFlags(1, 0, false, true);
    table.SetCellLineCount(1, 0, 0);
    table.SetMergeFlags(0, 2, true, false);
    table.SetCellLineCount(0, 2, 0);
    document.RemoveLine(1);
    // The first removal moved the later lines up by one, so the empty line from index 4 is now at
    // 3.
    document.RemoveLine(3);
    table.Normalize();
    ASSERT_TRUE(table.IsValid(document.GetLineCount()));

    const std::string rtf = Written(document);
    // Right edges add up across the row: two equal columns end at 4873, half of 9747 rounded down,
    // and at 9747.
    EXPECT_TRUE(Contains(rtf, "\\clmgf\\cellx9747")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\clmrg\\cellx9747")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\clvmgf\\cellx4873")) << rtf;
    EXPECT_TRUE(Contains(rtf, "\\clvmrg\\cellx4873")) << rtf;

    CRichTextDocument back;
    ASSERT_TRUE(ImportRtf(back, rtf.data(), rtf.size(), true));
    EXPECT_EQ(LinesText(back), L"wide|tall|x|y");
    ASSERT_EQ(back.GetTables().GetTableCount(), 1);
    const CTableStructure& read = *back.GetTables().GetTable(0);
    EXPECT_EQ(read.GetColumnCount(), 2);
    EXPECT_EQ(read.GetRowCount(), 3);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ(read.GetCell(c, r)->GetMergeFlags(), table.GetCell(c, r)->GetMergeFlags()) << c << "," << r;
            EXPECT_EQ(read.GetCellLineCount(c, r), table.GetCellLineCount(c, r)) << c << "," << r;
        }
    }
}

TEST(RtfWriter, RoundTripKeepsTextFormatsAndTables)
{
    CRichTextDocument document;
    // The title mixes characters that code page 1252 holds (U+00E9, U+20AC) with a Cyrillic one
    // that it lacks.
    MakeSampleDocument(document, L"Title \x00E9\x0416\x20AC");
    const std::string rtf = Written(document);
    CRichTextDocument back;
    ASSERT_TRUE(ImportRtf(back, rtf.data(), rtf.size(), true));
    ASSERT_EQ(LinesText(back), LinesText(document));
    ExpectSameFormats(document, back, RtfBoldWeight, true);
    ExpectSampleTable(back);
}

TEST(RtfWriter, ObjectsAsTextAndPictures)
{
    CRichTextDocument document;
    CRichTextLine* pLine = AddLine(document, L"");
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(1);
    pLine->InsertAttachment(0, box);
    CDibImage* pImage = new CDibImage();
    ASSERT_TRUE(pImage->Create(4, 3, 24));
    std::memset(pImage->GetBits(), 0x80, static_cast<size_t>(pImage->GetBlockSize() - 40));
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(pImage, 1);
    pLine->InsertAttachment(1, picture);
    const std::string rtf = Written(document);
    EXPECT_TRUE(Contains(rtf, "[X]")) << rtf;
    // The goal sizes are in twips, 15 to a pixel: 4 x 15 = 60 and 3 x 15 = 45.
    EXPECT_TRUE(Contains(rtf, "\r\n{\\pict\\wmetafile8\\picw4\\pich3\\picwgoal60\\pichgoal45 \r\n")) << rtf;

    CRichTextDocument back;
    ASSERT_TRUE(ImportRtf(back, rtf.data(), rtf.size(), true));
    ASSERT_EQ(back.GetLineCount(), 1);
    EXPECT_EQ(back.GetLine(0)->GetText().Left(3), CString(L"[X]"));
    // The check box comes back as the three characters [X], so the picture moves from position 1
    // to position 3.
    CRichTextAttachment* pRead = back.GetLine(0)->GetAttachmentAt(3);
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetImage(), nullptr);
    EXPECT_EQ(pRead->GetImage()->GetWidth(), 4);
}
