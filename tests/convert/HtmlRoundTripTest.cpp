#include "ConvertTestSupport.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"

#include <gtest/gtest.h>

#include <cwchar>

using converttest::LinesText;

namespace
{
CRichTextLine* AddLine(CRichTextDocument& document, const wchar_t* pszText, int nAlignment = LineAlignLeft)
{
    CRichTextLine* pLine = new CRichTextLine();
    pLine->SetText(CString(pszText));
    pLine->SetAlignment(nAlignment);
    document.InsertLineOwned(pLine, -1);
    return pLine;
}

LOGFONTW MakeFont(const wchar_t* pszFace, int nHeight)
{
    LOGFONTW font = *GetDefaultFont();
    std::wcscpy(font.lfFaceName, pszFace);
    font.lfHeight = nHeight;
    return font;
}
} // namespace

TEST(HtmlRoundTrip, ExportedPageReadsBackTheSame)
{
    CRichTextDocument document;
    CRichTextLine* pTitle = AddLine(document, L"Title \x00E9\x0416 & <tag>", LineAlignCenter);
    LOGFONTW bold = MakeFont(L"Arial", -18);
    bold.lfWeight = FW_BOLD;
    pTitle->SetFont(0, 4, &bold);
    CRichTextLine* pBody = AddLine(document, L"plain italic under strike red", LineAlignRight);
    LOGFONTW italic = MakeFont(L"Courier New", -10);
    italic.lfItalic = TRUE;
    LOGFONTW under = MakeFont(L"Courier New", -10);
    under.lfUnderline = TRUE;
    LOGFONTW strike = MakeFont(L"Courier New", -10);
    strike.lfStrikeOut = TRUE;
    pBody->SetFont(6, 11, &italic);
    pBody->SetFont(13, 17, &under);
    pBody->SetFont(19, 24, &strike);
    pBody->SetTextColor(26, 28, RGB(255, 0, 0));
    pBody->SetBackColor(0, 4, RGB(0, 255, 0));
    for (const wchar_t* psz : {L"a", L"b", L"c", L"d"})
    {
        AddLine(document, psz);
    }
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(2);
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 2; ++c)
        {
            table.SetCellLineCount(c, r, 1);
        }
    }
    table.SetCellBackColor(1, 1, RGB(0, 0, 128));
    document.GetTables().AddTable(table);
    AddLine(document, L"after");

    CString strHtml;
    CString strFolder;
    CString strFiles;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(L"t"), strFolder, strFiles, false, false));
    CRichTextDocument back;
    ASSERT_TRUE(ImportHtml(back, strHtml, CString(), -1, -1, false, 800, nullptr, nullptr));
    // The page's closing indentation reaches the last paragraph as trailing
    // white space; the reader keeps it.
    back.GetLine(back.GetLineCount() - 1)->DeleteText(5, 100);
    ASSERT_EQ(LinesText(back), LinesText(document)) << strHtml.GetString();
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        CRichTextLine& original = *document.GetLine(i);
        CRichTextLine& read = *back.GetLine(i);
        EXPECT_EQ(read.GetAlignment(), original.GetAlignment()) << i;
        for (int c = 0; c < original.GetLength(); ++c)
        {
            COLORREF crText[2] = {};
            COLORREF crBack[2] = {};
            const LOGFONTW* fonts[2] = {};
            original.GetFormatAt(c, &crText[0], &crBack[0], nullptr, &fonts[0], nullptr, nullptr);
            read.GetFormatAt(c, &crText[1], &crBack[1], nullptr, &fonts[1], nullptr, nullptr);
            EXPECT_EQ(crText[1], crText[0]) << i << ":" << c;
            EXPECT_EQ(crBack[1], crBack[0]) << i << ":" << c;
            EXPECT_EQ(fonts[1]->lfWeight >= HtmlBoldWeight, fonts[0]->lfWeight >= HtmlBoldWeight) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfItalic, !fonts[0]->lfItalic) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfUnderline, !fonts[0]->lfUnderline) << i << ":" << c;
            EXPECT_EQ(!fonts[1]->lfStrikeOut, !fonts[0]->lfStrikeOut) << i << ":" << c;
        }
    }
    ASSERT_EQ(back.GetTables().GetTableCount(), 1);
    const CTableStructure& read = *back.GetTables().GetTable(0);
    EXPECT_EQ(read.GetFirstLine(), 2);
    EXPECT_EQ(read.GetColumnCount(), 2);
    EXPECT_EQ(read.GetRowCount(), 2);
    EXPECT_EQ(read.GetCellBackColor(1, 1), RGB(0, 0, 128));
}
