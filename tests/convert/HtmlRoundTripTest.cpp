/*
 * Exports documents with ExportHtml and reads them back, or the other way round, to check that
 * writer and reader agree. The first test compares text, formats and a table after a full round
 * trip; the second follows one very long link through import and export.
 */
#include "ConvertTestSupport.h"

#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/HtmlWriter.h"

#include <gtest/gtest.h>

using namespace converttest;

TEST(HtmlRoundTrip, ExportedPageReadsBackTheSame)
{
    CRichTextDocument document;
    // The title mixes accented and Cyrillic letters with markup characters, so it survives only if
    // the writer escapes and the reader decodes.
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

// A 1 MB address as the target and the text of one link, the text in 2048
// alternating runs: reading and writing it stay linear in its length.
TEST(HtmlRoundTrip, MegabyteLinkOverManyRuns)
{
    const int kLength = 1 << 20;
    CString strAddress(L"http://example.com/");
    while (strAddress.GetLength() < kLength)
    {
        strAddress += L"abcdefghijklmnopqrstuvwxyz/";
    }
    // The loop adds whole pieces and can pass the target, so the address is cut to exactly 1048576
    // characters.
    strAddress.Truncate(kLength);
    CString strPage = L"<html><body><p>see <a href=\"" + strAddress + L"\">";
    for (int nStart = 0, k = 0; nStart < kLength; nStart += 512, ++k)
    {
        const CString strPart = strAddress.Mid(nStart, 512);
        // Bold on every second part gives neighboring parts different formats, so the link spans
        // many runs: 1048576 / 512 = 2048.
        strPage += k % 2 == 0 ? L"<b>" + strPart + L"</b>" : strPart;
    }
    strPage += L"</a> end</p></body></html>";

    CRichTextDocument document;
    ASSERT_TRUE(ImportHtml(document, strPage, CString(), -1, -1, false, 800, nullptr, nullptr));
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    // The 8 are "see " before the link and " end" behind it.
    ASSERT_EQ(kLength + 8, line.GetLength());
    int nFirst = -1;
    int nLast = -1;
    // Compares inside EXPECT_TRUE, so a failure does not print two strings of a megabyte.
    EXPECT_TRUE(line.GetLinkAt(kLength / 2, nullptr, &nFirst, &nLast) == strAddress);
    EXPECT_EQ(4, nFirst);
    // The last index is inclusive: 4 + kLength - 1.
    EXPECT_EQ(3 + kLength, nLast);

    CString strHtml;
    CString strFolder;
    CString strFiles;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(), strFolder, strFiles, false, false));
    const CString strHref = L"<a href=\"" + strAddress + L"\"";
    const int nHref = strHtml.Find(strHref);
    EXPECT_GE(nHref, 0);
    // The target is written once: runs that differ only in weight share one link element and do
    // not repeat the address.
    EXPECT_LT(strHtml.Find(strHref, nHref + 1), 0);
    int nClosings = 0;
    for (int n = strHtml.Find(L"</a>"); n >= 0; n = strHtml.Find(L"</a>", n + 1))
    {
        ++nClosings;
    }
    EXPECT_EQ(1, nClosings);
}
