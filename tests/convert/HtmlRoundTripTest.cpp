#include "ConvertTestSupport.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"

#include <gtest/gtest.h>

using namespace converttest;

TEST(HtmlRoundTrip, ExportedPageReadsBackTheSame)
{
    CRichTextDocument document;
    MakeSampleDocument(document, L"Title \x00E9\x0416 & <tag>");
    CString strHtml;
    CString strFolder;
    CString strFiles;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(L"t"), strFolder, strFiles, false, false));
    CRichTextDocument back;
    ASSERT_TRUE(ImportHtml(back, strHtml, CString(), -1, -1, false, 800, nullptr, nullptr));
    ASSERT_EQ(LinesText(back), LinesText(document)) << strHtml.GetString();
    // Faces and sizes are not compared: the reader takes only installed faces.
    ExpectSameFormats(document, back, HtmlBoldWeight, false);
    ExpectSampleTable(back);
}
