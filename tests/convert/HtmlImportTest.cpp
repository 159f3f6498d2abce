#include "Shared/convert/HtmlImport.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/HttpDownload.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/document/TableManager.h"
#include "tests/framework/BareEnginePrefs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable CString values in failure messages.
void PrintTo(const CString& str, std::ostream* os)
{
    *os << '"' << WideToUtf8(str).GetString() << '"';
}

namespace
{
using ImportPrefs = CBareEnginePrefs;

// Fills in fixed arguments so that a case states only its HTML. The false flag is the one
// SourceLinkParagraph sets to true, and the null before pTitle is where EvernoteResources passes
// its resources.
bool Import(CRichTextDocument& document, const wchar_t* pszHtml, CString* pTitle = nullptr)
{
    return ImportHtml(document, CString(pszHtml), CString(L"-"), -1, -1, false, 600, nullptr, pTitle);
}

// Collects the texts into a vector so that one comparison covers both the number of paragraphs and
// their order.
std::vector<CString> Lines(const CRichTextDocument& document)
{
    std::vector<CString> lines;
    for (int i = 0; i < document.GetLineCount(); ++i)
    {
        lines.push_back(document.GetLine(i)->GetText());
    }
    return lines;
}

// Uses EXPECT_TRUE because ASSERT_TRUE works only in functions returning void. After a failed
// import the lines are still returned, so the caller's comparison reports as well.
std::vector<CString> ImportLines(const wchar_t* pszHtml)
{
    CRichTextDocument document;
    EXPECT_TRUE(Import(document, pszHtml)) << pszHtml;
    return Lines(document);
}

// A page and the paragraph texts it gives.
struct LinesCase
{
    // Also printed when the case fails, so it identifies the case without a name or number.
    const wchar_t* html;
    std::vector<CString> lines;
};

// Taking the array by reference lets the compiler deduce N, so adding a case needs no count.
// EXPECT_EQ goes on after a mismatch, and one run reports every failing case.
template <size_t N> void ExpectLines(const LinesCase (&cases)[N])
{
    for (const LinesCase& c : cases)
    {
        EXPECT_EQ(c.lines, ImportLines(c.html)) << c.html;
    }
}

// Neither index is checked here: the line has to exist, which several tests assert through
// GetLineCount first.
const LOGFONTW* FontAt(const CRichTextDocument& document, int nLine, int nChar)
{
    return document.GetLine(nLine)->GetFontAt(nChar);
}

// A line past the end gives null instead of an access beyond the document; nIndex is passed on
// unchecked.
CRichTextAttachment* ObjectOf(const CRichTextDocument& document, int nLine, int nIndex = 0)
{
    return nLine < document.GetLineCount() ? document.GetLine(nLine)->GetAttachment(nIndex) : nullptr;
}

// Addresses seen by the download functions below, in call order. It outlives a single test, so
// each test that counts entries clears it first.
std::vector<CString> downloads;

// Answers each request with success and the same 12 bytes, which begin with a PNG signature, so no
// network is needed. DownloadsAreHttpOnlyAndBounded relies on that size.
bool RecordingDownload(const CString& strUrl, CByteBuffer& buffer)
{
    downloads.push_back(strUrl);
    const BYTE png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    // The buffer must have its size before memcpy writes into it.
    buffer.Resize(sizeof(png));
    memcpy(buffer.GetData(), png, sizeof(png));
    return true;
}

// Returns a path ending in a backslash, so callers append a file name directly. GetTempPathW
// already ends its result that way. CreateDirectoryW fails when a folder exists from an earlier
// run, and ignoring this lets the folder be used again.
CString MakeTempFolder()
{
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    CString strFolder = CString(szTemp) + L"qm-html-import\\";
    CreateDirectoryW(strFolder, nullptr);
    CreateDirectoryW(strFolder + L"page\\", nullptr);
    return strFolder;
}

// Returns void because ASSERT_NE needs it. The length comes from strlen, so content ends at its
// first zero byte; the PNG signature used by the callers contains none.
void WriteTestFile(const CString& strPath, const char* pszContent)
{
    // CREATE_ALWAYS replaces a file left by an earlier run, so old content never mixes with new.
    HANDLE h = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD nWritten = 0;
    ::WriteFile(h, pszContent, static_cast<DWORD>(strlen(pszContent)), &nWritten, nullptr);
    CloseHandle(h);
}
} // namespace

// Both an empty string and text without a tag make the import return false, and neither adds even
// an empty paragraph.
TEST(HtmlImport, NothingToReadLeavesTheDocument)
{
    CRichTextDocument document;
    EXPECT_FALSE(Import(document, L""));
    EXPECT_FALSE(Import(document, L"plain text without markup"));
    EXPECT_EQ(0, document.GetLineCount());
}

// A fragment needs neither a body nor a closing tag: the end of the input ends the open b and its
// paragraph.
TEST(HtmlImport, BoldFragment)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, L"<b>word"));
    ASSERT_EQ(1, document.GetLineCount());
    EXPECT_EQ(CString(L"word"), document.GetLine(0)->GetText());
    // The b element gives 900, while headings and font-weight:bold give 700 in the tests below.
    EXPECT_EQ(900, FontAt(document, 0, 0)->lfWeight);
    // Heights are negative, as LOGFONTW uses for character height, and here equal the point size:
    // 12 when the page names none, -24 for 24pt further down.
    EXPECT_EQ(-12, FontAt(document, 0, 0)->lfHeight);
}

// Covers which characters of the source reach the paragraph text, and which elements end a
// paragraph, are left out or are replaced by text.
TEST(HtmlImport, WhiteSpaceRules)
{
    // In the first case the break after "one" ends a paragraph, while the break after the closing
    // span follows ">" and becomes a blank, giving "one" and "two three". Two blanks shrink to
    // one, but a blank and a tab both stay. Unknown references such as &bogus; remain as written.
    // A script's content is dropped, yet the text after an unclosed style tag is read. In the
    // expected strings the blank after an escape such as \x00B7 also ends it, because \x takes all
    // hex digits that follow.
    const LinesCase cases[] = {
        // Without p, br or div tags source line breaks end paragraphs, except after ">".
        {L"<span>one\ntwo</span>\nthree", {L"one", L"two three"}},
        // With them, a line break is a blank, with or without indentation
        // behind it; a break before the closing markup adds nothing.
        {L"<p>word\n  word</p>", {L"word word"}},
        {L"<p>x\r\n   <b>y</b></p>", {L"x y"}},
        {L"<p><span>a</span>\n\t<span>b</span>\r\n  <i>c</i>\n<b>d</b></p>", {L"a b c d"}},
        {L"<ol start=3>\n  <li>\n    <b>with</b>\n    <i>words</i>\n  </li>\n</ol>", {L"3. with words"}},
        {L"<ul>\n  <li><i>one</i>\n    <b>two</b></li>\n</ul>", {L"\x00B7 one two"}},
        {L"<div>\n  <b>end</b>\n  </div>\n", {L"end"}},
        {L"<p>a  b</p>", {L"a b"}},
        {L"<p>a \tb</p>", {L"a \tb"}},
        // White space behind the last text shows nowhere; a tab between texts stays.
        {L"<body><span>end</span>\t\t</span>\t</body>\r\n</html>\r\n", {L"end"}},
        {L"<p>a <b>b</b> </p><!-- c -->", {L"a b"}},
        {L"<body><b>x</b>\ty</body>", {L"x\ty"}},
        {L"<pre>a  b\n\nc</pre>", {L"a  b", L"", L"c"}},
        {L"<p>a\x0001\x001F b</p>", {L"a b"}},
        {L"<p>&copy; &#128512; &amp;x &bogus; 1 &lt; 2</p>", {L"\x00A9 \xD83D\xDE00 &x &bogus; 1 < 2"}},
        {L"<p>a<br><br>b</p><p>c</p>", {L"a", L"", L"b", L"c"}},
        // Reading starts at the first tag of a fragment without body or html.
        {L"lost <p>kept</p>", {L"kept"}},
        {L"<p>a<hr>b</p>", {L"a", L"---", L"b"}},
        {L"<p>a<script>var s = '<b>x</b>';</script>b</p>", {L"ab"}},
        {L"<p>a<style>b", {L"ab"}},
        {L"<p>x<span style=\"position:absolute;top:3em\">Q</span>yyyyyyyyyy</p>", {L"xyyyyyyyyyy"}},
        {L"<div>a</div><div>b</div>", {L"a", L"b"}},
        {L"<p><span style=\"display:inline-block\">a</span><span>b</span></p>", {L"ab"}},
        {L"<p><div style=\"float:left\">a</div>b</p>", {L"a b"}},
        {L"<p>abc<b", {L"abc"}},
        {L"<select><option selected=\"1\">x</option><option>y</option></select>", {L"[+++x] [y] "}},
        {L"<p><input type=text value=\"v\"><textarea value=t></textarea></p>", {L"[v]t"}},
    };
    ExpectLines(cases);
}

// Markers are part of the paragraph text, so bullets and numbers are compared together with the
// words behind them.
TEST(HtmlImport, Lists)
{
    // Circle, disc and no style at all give three different bullets, and list-style-type:none
    // gives no marker. A p inside an item continues its paragraph, hence "1. ab". The start
    // 4294967291 would be -5 if cut to 32 bits, so expecting 99999999 shows that it is limited
    // without wrapping. Counting stops at the same end: from 99999998 the items get 99999998,
    // 99999999 and 99999999.
    const LinesCase cases[] = {
        {L"<ul style=\"list-style:circle\"><li>a<li>b</ul>", {L"\x25E6 a", L"\x25E6 b"}},
        {L"<ul style=\"list-style: disc inside\"><li>a</li></ul>", {L"\x2022 a"}},
        {L"<ul><li>a</li></ul>", {L"\x00B7 a"}},
        {L"<ol start=3><li>x</li><li>y</li></ol>", {L"3. x", L"4. y"}},
        {L"<ol><li value=7>x<li>y</ol>", {L"7. x", L"8. y"}},
        {L"<ol><li>a<p>b</p></li></ol>", {L"1. ab"}},
        {L"<ul><li style='list-style-type:none'>a<li style='list-style-type:none'>b</ul>", {L"a", L"b"}},
        // Starts and values outside what a numbered paragraph holds (0 to
        // 99999999) are brought to its nearest end.
        {L"<ol start=-5><li>x</li><li>y</li></ol>", {L"0. x", L"1. y"}},
        {L"<ol start=4294967291><li>x</li><li>y</li></ol>", {L"99999999. x", L"99999999. y"}},
        {L"<ol start=99999998><li>x<li>y<li>z</ol>", {L"99999998. x", L"99999999. y", L"99999999. z"}},
        {L"<ol><li value=-1>x<li value=123456789012>y</ol>", {L"0. x", L"99999999. y"}},
    };
    ExpectLines(cases);
}

// Checks that heading format and link target end with their elements and do not reach the text
// that follows.
TEST(HtmlImport, HeadingsLinksAndTitle)
{
    CRichTextDocument document;
    CString strTitle;
    ASSERT_TRUE(Import(document,
                       L"<html><head><title>T &amp; x</title></head><body><h2 align=center>Head</h2>"
                       L"<p><a href=\"http://x.test/\">go</a> on</p></body></html>",
                       &strTitle));
    // The title is handed over as it stands in the source, with its reference undecoded, unlike
    // body text.
    EXPECT_EQ(CString(L"T &amp; x"), strTitle);
    ASSERT_EQ(2, document.GetLineCount());
    const CRichTextLine& head = *document.GetLine(0);
    EXPECT_EQ(CString(L"Head"), head.GetText());
    // Alignment 1 is centered, and 0 is what paragraphs without a setting have in the tests below.
    EXPECT_EQ(1, head.GetAlignment());
    EXPECT_EQ(700, head.GetFontAt(0)->lfWeight);
    COLORREF color = 0;
    // Outputs that are not wanted are passed as null; the color is the second argument, the link
    // target the last.
    head.GetFormatAt(0, &color, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The page sets no color, so this one comes with the h2 element itself.
    EXPECT_EQ(RGB(0x51, 0x83, 0xBF), color);
    const CRichTextLine& link = *document.GetLine(1);
    EXPECT_EQ(CString(L"go on"), link.GetText());
    EXPECT_EQ(CString(L"http://x.test/"), link.GetLinkAt(0));
    EXPECT_EQ(CString(L"http://x.test/"), link.GetLinkAt(1));
    CString strAfter;
    // In "go on" the link covers positions 0 and 1, so position 3 is the "o" of the plain text
    // behind it.
    link.GetFormatAt(3, nullptr, nullptr, nullptr, nullptr, nullptr, &strAfter);
    EXPECT_EQ(CString(), strAfter); // the link ends with its element
    // The weight of 700 from the heading must not carry over into this paragraph.
    EXPECT_EQ(400, link.GetFontAt(0)->lfWeight);
}

// Three characters of one paragraph take their format from three sources: "a" from the rule for p,
// "f" from the font attributes, which win over that rule, and "g" from the class rule.
TEST(HtmlImport, FontsCenteringAndStyleRules)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, L"<html><head><style>\n.big {font-size: 24pt}\np {color: #00ff00}\n</style></head>"
                                 L"<body><p>a<font face=\"Courier New\" size=\"5\" color=\"#0000ff\">f</font>"
                                 L"<span class=big>g</span></p><center>c</center>after</body></html>"));
    ASSERT_EQ(3, document.GetLineCount());
    const CRichTextLine& first = *document.GetLine(0);
    EXPECT_EQ(CString(L"afg"), first.GetText());
    COLORREF color = 0;
    first.GetFormatAt(0, &color, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RGB(0, 255, 0), color); // the tag rule of p
    first.GetFormatAt(1, &color, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RGB(0, 0, 255), color);
    EXPECT_STREQ(L"Courier New", first.GetFontAt(1)->lfFaceName);
    // The font attribute size=5 stands for 18 points.
    EXPECT_EQ(-18, first.GetFontAt(1)->lfHeight);
    EXPECT_EQ(-24, first.GetFontAt(2)->lfHeight); // the class rule
    EXPECT_EQ(CString(L"c"), document.GetLine(1)->GetText());
    // The center element forms a paragraph of its own, and its alignment ends with it, so "after"
    // is back at 0.
    EXPECT_EQ(1, document.GetLine(1)->GetAlignment());
    EXPECT_EQ(0, document.GetLine(2)->GetAlignment());
}

// An inner table makes the importer give up the grid collected so far. The text of the outer cell
// stays as an ordinary paragraph, and the inner cells form the table.
TEST(HtmlImport, NestedTableStartsTheGridAgain)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, L"<table><tr><td>a</td><td><table><tr><td>x</td><td>y</td></tr></table></td>"
                                 L"</tr><tr><td>b</td><td>c</td></tr></table>"));
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas into several macro arguments.
    EXPECT_EQ((std::vector<CString>{L"a", L"x", L"y", L"b", L"c"}), Lines(document));
    // Only a lower bound, which leaves open whether the outer cells "b" and "c" behind the inner
    // table form another one.
    EXPECT_GE(document.GetTables().GetTableCount(), 1);
    int nTable = -1;
    EXPECT_FALSE(
        document.GetTables().FindCellOfLine(0, &nTable, nullptr, nullptr, false));         // the outer cell read so far
    EXPECT_TRUE(document.GetTables().FindCellOfLine(1, &nTable, nullptr, nullptr, false)); // the inner table
}

// The first part compares text alone; the two documents after it check which formats survive a
// closing tag that does not match.
TEST(HtmlImport, StrayClosingTags)
{
    // A closing tag without an open element of its name is passed over, as
    // browsers do: it neither ends the reading nor another element's format.
    const LinesCase cases[] = {
        {L"<p>x</b>y</p>", {L"xy"}},
        {L"<p>a</p>b</i></u>c", {L"a", L"bc"}},
        {L"</b></i></u></span>x<b>y</b>", {L"xy"}},
        {L"</font></font></font></font><p>after</p></p></p>", {L"after"}},
    };
    ExpectLines(cases);
    // The text is "abc": the stray closing b must leave "b" at position 1 italic, and only the
    // closing i ends the format before "c".
    CRichTextDocument italic;
    ASSERT_TRUE(Import(italic, L"<p><i>a</b>b</i>c</p>"));
    EXPECT_TRUE(FontAt(italic, 0, 1)->lfItalic);
    EXPECT_FALSE(FontAt(italic, 0, 2)->lfItalic);
    // A closing tag ends the elements left open inside its own, as in
    // browsers; the text behind keeps the format from before it.
    CRichTextDocument open;
    // The text is "abcd": "c" at position 2 lies inside the u, and "d" at position 3 follows the
    // closing span, which has ended the i and u as well.
    ASSERT_TRUE(Import(open, L"<p>a<span style=\"color:#ff0000\"><i>b<u>c</span>d</p>"));
    EXPECT_TRUE(FontAt(open, 0, 2)->lfUnderline);
    EXPECT_FALSE(FontAt(open, 0, 3)->lfItalic);
    EXPECT_FALSE(FontAt(open, 0, 3)->lfUnderline);
    COLORREF color = 0;
    open.GetLine(0)->GetFormatAt(3, &color, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(RGB(255, 0, 0), color);
}

// Each cell becomes a paragraph, row by row, and the table is recorded separately in the
// document's table manager.
TEST(HtmlImport, Tables)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"));
    EXPECT_EQ((std::vector<CString>{L"a", L"b", L"c", L"d"}), Lines(document));
    EXPECT_EQ(1, document.GetTables().GetTableCount());

    CRichTextDocument open;
    ASSERT_TRUE(Import(open, L"<table border=0><tr><td>a</td><td>b</td>"));
    EXPECT_EQ((std::vector<CString>{L"a", L"b"}), Lines(open));
    EXPECT_EQ(1, open.GetTables().GetTableCount()); // added although never closed

    CRichTextDocument aligned;
    // One centered cell beside a plain one shows that the alignment belongs to the cell and does
    // not spread along the row.
    ASSERT_TRUE(Import(aligned, L"<table><tr><td style=\"text-align:center\">a</td><td>b</td></tr></table>"));
    ASSERT_EQ(2, aligned.GetLineCount());
    EXPECT_EQ(1, aligned.GetLine(0)->GetAlignment()); // kept by the cell's paragraph
    EXPECT_EQ(0, aligned.GetLine(1)->GetAlignment());

    // A table with a single cell gives just its paragraph and no table entry.
    CRichTextDocument single;
    ASSERT_TRUE(Import(single, L"<table><tr><td>only</td></tr></table>"));
    EXPECT_EQ(0, single.GetTables().GetTableCount());
}

// Pictures and check boxes both become attachments of the line, each in the order of its tag.
TEST(HtmlImport, ObjectsAndCheckBoxes)
{
    CRichTextDocument document;
    ASSERT_TRUE(Import(document, L"<p>a<img src=\"data:image/png;base64,iVBORw0KGgoAAAAN\">"
                                 L"<input type=checkbox checked><input type=\"checkbox\">"
                                 L"<img src=\"x/entodo_checked.png\"><en-todo checked=\"true\"></en-todo></p>"));
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    ASSERT_EQ(5, line.GetAttachmentCount());
    EXPECT_EQ(AttachmentTypeFile, line.GetAttachment(0)->GetType());
    // A data address has no file name, so the name is a fixed stem plus an extension matching the
    // media type.
    EXPECT_EQ(CString(L"---.png"), line.GetAttachment(0)->GetFileName());
    // Position 1 is directly behind the "a", counted in characters of the line.
    EXPECT_EQ(1, line.GetAttachment(0)->GetPosition());
    // Expected states of attachments 1 to 4, which is why the loop asks for i + 1: a bare checked
    // attribute counts, its absence gives 0, and the last two are checked by image name and by
    // checked="true".
    const int states[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(AttachmentTypeCheckBox, line.GetAttachment(i + 1)->GetType()) << i;
        EXPECT_EQ(states[i], line.GetAttachment(i + 1)->GetCheckState()) << i;
    }
}

// An en-media element names its content only by hash; the importer looks the hash up in the passed
// array and takes file name and data from there.
TEST(HtmlImport, EvernoteResources)
{
    EnexResourceArray resources(1);
    resources[0].strFileName = L"doc.pdf";
    resources[0].strHash = L"0123456789abcdef0123456789abcdef";
    resources[0].data.Resize(3);
    memcpy(resources[0].data.GetData(), "PDF", 3);
    CRichTextDocument document;
    // The second element carries the same hash in capital letters. It finds no resource and leaves
    // no attachment.
    ASSERT_TRUE(ImportHtml(document,
                           CString(L"<en-note>x<en-media hash=\"0123456789abcdef0123456789abcdef\"/>"
                                   L"<en-media hash=\"0123456789ABCDEF0123456789ABCDEF\"/></en-note>"),
                           CString(), -1, -1, false, 600, &resources, nullptr));
    ASSERT_EQ(1, document.GetLine(0)->GetAttachmentCount()); // the hash compares exactly
    const CRichTextAttachment* pObject = ObjectOf(document, 0);
    EXPECT_EQ(CString(L"doc.pdf"), pObject->GetFileName());
    EXPECT_EQ(3, pObject->GetFileSize());
}

// Every address but the data picture has to be ignored, although the import succeeds and the text
// is kept.
TEST(HtmlImport, ClipboardReadsNoFilesSharesOrNetwork)
{
    downloads.clear();
    SetDownloadFunction(RecordingDownload);
    const CString strFolder = MakeTempFolder();
    // The picture really exists, so a missing attachment means that it was not read, not that it
    // was not found.
    WriteTestFile(strFolder + L"pic.png", "\x89PNG\r\n\x1a\n");
    const CString strFileUrl = L"file:///" + strFolder + L"pic.png";
    // The SourceURL header points into the folder of the picture, so the relative "./pic.png"
    // would lead to the existing file if it were resolved and opened.
    CStringA strHtml = "Version:0.9\r\nSourceURL:" + CStringA(strFileUrl) +
                       "\r\n<html><body><p><img src=\"./pic.png\"><img src=\"" + CStringA(strFileUrl) +
                       "\"><img src=\"\\\\server\\share\\a.png\"><img src=\"http://x.test/a.png\">"
                       "<link rel=stylesheet type=text/css href=\"http://x.test/s.css\">"
                       "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">x</p></body></html>";
    CRichTextDocument document;
    ASSERT_TRUE(ImportHtmlUtf8(document, reinterpret_cast<const BYTE*>(strHtml.GetString()), strHtml.GetLength(),
                               CString(), true, 600));
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    ASSERT_EQ(1, line.GetAttachmentCount()); // only the data picture
    EXPECT_EQ(CString(L"---.gif"), line.GetAttachment(0)->GetFileName());
    // Covers the linked style sheet as well as the http picture, since both would have been logged
    // here.
    EXPECT_TRUE(downloads.empty());
    SetDownloadFunction(nullptr);
}

// With the policy made from the page's path, local files are read only from the page's folder,
// while network pictures go through the download function.
TEST(HtmlImport, FileImportStaysInsideItsFolder)
{
    downloads.clear();
    SetDownloadFunction(RecordingDownload);
    const CString strFolder = MakeTempFolder();
    // Placed one level above the page. It exists, so the three addresses leading to it fail
    // because of where it lies.
    WriteTestFile(strFolder + L"outside.png", "\x89PNG\r\n\x1a\n");
    WriteTestFile(strFolder + L"page\\in.png", "\x89PNG\r\n\x1a\n");
    WriteTestFile(strFolder + L"page\\s.css", ".c {font-weight:bold}");
    WriteTestFile(strFolder + L"page\\my pic.png", "\x89PNG\r\n\x1a\n");
    const CString strPage = strFolder + L"page\\page.htm";
    const CString strHtml = L"<html><head><link type=\"text/css\" href=\"s.css\"></head><body><p>"
                            L"<img src=\"in.png\"><img src=\"./in.png\"><img src=\"../outside.png\">"
                            L"<img src=\"" +
                            strFolder +
                            L"outside.png\"><img src=\"file:///C:/windows/win.ini\">"
                            L"<img src=\"//x.test/r.png\"><img src=\"my%20pic.png\"><img src=\"%2E%2E/outside.png\">"
                            L"<span class=c>b</span></p></body></html>";
    CRichTextDocument document;
    // The page path is passed twice: as the base for relative addresses and as the source of the
    // policy.
    ASSERT_TRUE(
        ImportHtml(document, strHtml, strPage, -1, -1, false, 600, nullptr, nullptr, MakeFileImportPolicy(strPage)));
    ASSERT_EQ(1, document.GetLineCount());
    const CRichTextLine& line = *document.GetLine(0);
    // Four of the eight pictures remain. The refused ones are "../outside.png", its full path, the
    // file address, and "%2E%2E/outside.png", which shows that escapes are decoded before the
    // folder is judged.
    ASSERT_EQ(4, line.GetAttachmentCount());
    EXPECT_EQ(CString(L"in.png"), line.GetAttachment(0)->GetFileName());
    EXPECT_EQ(CString(L"in.png"), line.GetAttachment(1)->GetFileName());
    EXPECT_EQ(CString(L"r.png"), line.GetAttachment(2)->GetFileName());
    EXPECT_EQ(CString(L"my%20pic.png"), line.GetAttachment(3)->GetFileName()); // escapes decoded, still inside
    ASSERT_EQ(1u, downloads.size());
    // An address starting with "//" names no scheme and is completed with http.
    EXPECT_EQ(CString(L"http://x.test/r.png"), downloads[0]);
    // The last character is the "b" in the span of class c, so 700 shows that s.css was read from
    // the page's folder.
    EXPECT_EQ(700, line.GetFontAt(line.GetLength() - 1)->lfWeight); // the linked style sheet
    SetDownloadFunction(nullptr);
}

// With the preference on and the flag true, the SourceURL header line becomes a paragraph before
// the body, linked to the address it shows.
TEST(HtmlImport, SourceLinkParagraph)
{
    ImportPrefs prefs;
    prefs.m_bRichTextPasteSourcePageURL = true;
    CRichTextDocument document;
    ASSERT_TRUE(ImportHtml(document, CString(L"SourceURL:https://x.test/p\r\n<body>b</body>"), CString(), -1, -1, true,
                           600, nullptr, nullptr));
    ASSERT_EQ(2, document.GetLineCount());
    EXPECT_EQ(CString(L"https://x.test/p"), document.GetLine(0)->GetText()); // not fetched from the clipboard
    EXPECT_EQ(CString(L"https://x.test/p"), document.GetLine(0)->GetLinkAt(0));
    EXPECT_EQ(CString(L"b"), document.GetLine(1)->GetText());
}

namespace
{
// Reports success for data one byte over the limit, so the refusal has to come from the size check
// in DownloadImage.
bool OversizedDownload(const CString& strUrl, CByteBuffer& buffer)
{
    downloads.push_back(strUrl);
    return buffer.Resize(kMaxDownloadBytes + 1) != nullptr;
}
} // namespace

// Calls DownloadImage directly, first with addresses that must never reach the download function,
// then with ones that do.
TEST(HtmlImport, DownloadsAreHttpOnlyAndBounded)
{
    downloads.clear();
    SetDownloadFunction(OversizedDownload);
    CByteBuffer buffer;
    EXPECT_FALSE(DownloadImage(L"file:///C:/windows/win.ini", buffer));
    EXPECT_FALSE(DownloadImage(L"\\\\server\\share\\a.png", buffer));
    EXPECT_FALSE(DownloadImage(L"ftp://x.test/a.png", buffer));
    EXPECT_TRUE(downloads.empty());
    // The scheme is matched regardless of case: this call reaches the download function, as the
    // single log entry below shows, and fails only on size.
    EXPECT_FALSE(DownloadImage(L"HTTPS://x.test/big.png", buffer)); // over the size limit
    // Refused data is not left behind in the caller's buffer.
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_EQ(1u, downloads.size());
    SetDownloadFunction(RecordingDownload);
    // The same buffer is used again after the refusal and then holds just the 12 bytes of
    // RecordingDownload.
    EXPECT_TRUE(DownloadImage(L"http://x.test/a.png", buffer));
    EXPECT_EQ(12u, buffer.GetSize());
    SetDownloadFunction(nullptr);
}
