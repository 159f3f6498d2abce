/*
 * Builds small documents in memory, exports them with ExportHtml and examines the page. The folder
 * and files arguments are both input and output: empty strings ask for defaults, a given files
 * folder is completed with a backslash, and pictures and attached files are stored beneath it.
 * Where the export stores files or picks folders, a host object is kept alive during the call, and
 * temporary files are registered through it. Pages are searched for fragments, except that of an
 * empty document, which is compared whole.
 */
#include "ConvertTestSupport.h"

#include "Shared/convert/HtmlWriter.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableManager.h"
#include "Shared/document/TableStructure.h"
#include "Shared/images/DibImage.h"
#include "tests/core/TestLogHost.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using converttest::AddLine;

namespace
{
// Exports with both flags off and the folder names left empty, and drops the names the export
// chose. A failed export is recorded, but the text is still returned, so the caller's own checks
// run too.
std::wstring Exported(const CRichTextDocument& document, const wchar_t* pszTitle = L"")
{
    CString strHtml;
    CString strFolder;
    CString strFiles;
    EXPECT_TRUE(ExportHtml(document, strHtml, CString(pszTitle), strFolder, strFiles, false, false));
    return std::wstring(strHtml.GetString());
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// A host that remembers the temporary files registered with it.
class TempFileHost : public TestLogHost
{
public:
    // Returns the zero-based index of the new entry. m_bWipe keeps just the value of the latest
    // call.
    int AddTempFile(LPCWSTR pszPath, bool bWipe) override
    {
        m_paths.push_back(pszPath);
        m_bWipe = bWipe;
        return static_cast<int>(m_paths.size()) - 1;
    }
    std::vector<std::wstring> m_paths;
    bool m_bWipe = false;
};

// Removes the files of a folder and the folder.
void RemoveFolder(const CString& strFolder)
{
    // strFolder must end in a backslash, because "*" and the file names are appended to it
    // directly.
    WIN32_FIND_DATAW data = {};
    HANDLE hFind = ::FindFirstFileW(strFolder + L"*", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        // The search also yields "." and ".."; DeleteFileW fails on directories, and that result
        // is ignored. RemoveDirectoryW works on an empty folder alone, so a subfolder would keep
        // this one in place.
        do
        {
            ::DeleteFileW(strFolder + data.cFileName);
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strFolder);
}

// Builds a file attachment from a C string. strlen leaves out the terminating NUL, so "hello" is
// stored as five bytes. The buffer is handed to SetFileData and is not deleted here.
CRichTextAttachment MakeFile(const wchar_t* pszName, const char* pszContent)
{
    CChunkedBuffer* pData = new CChunkedBuffer();
    pData->AppendBlock(pszContent, static_cast<UINT32>(std::strlen(pszContent)));
    CRichTextAttachment file(AttachmentTypeFile);
    file.SetFileData(pData, pszName);
    return file;
}
} // namespace

TEST(HtmlWriter, SkeletonOfAnEmptyDocument)
{
    const COLORREF crText = GetDefaultTextColor();
    const COLORREF crBack = GetDefaultBackColor();
    CString strClose;
    // The body of the page is wrapped in this span. Taking it from the writer's own function keeps
    // the expected page right whatever the default font and colours are. The call also fills
    // strClose with the matching end tags.
    const CString strBody = HtmlSpanForFormat(GetDefaultFont(), &crText, &crBack, strClose);
    const std::wstring strExpected =
        std::wstring(L"<html>\r\n\t<head>\r\n\t<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\">\r\n"
                     L"\t</head>\r\n\t<body>\r\n") +
        strBody.GetString() + L"\t\t" + strClose.GetString() + L"\t</body>\r\n</html>\r\n";
    CRichTextDocument empty;
    EXPECT_EQ(Exported(empty), strExpected);
    // One empty line has to look like no line at all, without a span or break of its own.
    AddLine(empty, L"");
    EXPECT_EQ(Exported(empty), strExpected);
    // The title is escaped as text. With an empty title the element is left out, as the skeleton
    // above shows.
    EXPECT_TRUE(Contains(Exported(empty, L"A<b"), L"\t\t<title>A&#60;b</title>\r\n"));
}

TEST(HtmlWriter, LinesCharactersAndAlignment)
{
    CRichTextDocument document;
    AddLine(document, L"ab");
    AddLine(document, L"cd");
    const std::wstring html = Exported(document);
    // The break separates lines, so the last line has none before the end tag of the body's span.
    EXPECT_TRUE(Contains(html, L">ab</span><br />\r\n<span"));
    EXPECT_TRUE(Contains(html, L">cd</span>\t\t</span>"));

    CRichTextDocument symbols;
    AddLine(symbols, L"a 1<@z\x00E9", LineAlignCenter);
    AddLine(symbols, L"r", LineAlignRight);
    const std::wstring strSymbols = Exported(symbols);
    // Blanks, "<" and "@" become numeric references, while U+00E9 is written as it is, which the
    // UTF-8 declaration of the page allows. An aligned line ends with its div and gets no "<br
    // />".
    EXPECT_TRUE(Contains(strSymbols, L"<div style=\"text-align:center\">"));
    EXPECT_TRUE(Contains(strSymbols, L">a&#32;1&#60;&#64;z\x00E9</span></div>\r\n"));
    EXPECT_TRUE(Contains(strSymbols, L"<div style=\"text-align:right\"><span"));
}

TEST(HtmlWriter, SpansForFormats)
{
    LOGFONTW font = {};
    std::wcscpy(font.lfFaceName, L"O'Neil");
    // The magnitude of the height is written as points, so -11 becomes 11pt. The weight of 600
    // already counts as bold.
    font.lfHeight = -11;
    font.lfWeight = 600;
    font.lfItalic = TRUE;
    font.lfUnderline = TRUE;
    const COLORREF cr = RGB(0x0A, 0, 0xFF);
    // The "x" shows that end tags are appended to what strClose holds. They come in the reverse
    // order of the opening tags, which keeps the elements properly nested.
    CString strClose(L"x");
    const CString strOpen = HtmlSpanForFormat(&font, &cr, &cr, strClose);
    EXPECT_EQ(std::wstring(strOpen.GetString()),
              L"<span style=\"font-family:'O&#39;Neil';font-size:11pt;color:#0A00FF;background:#0A00FF;\"><i><b><u>");
    EXPECT_EQ(std::wstring(strClose.GetString()), L"x</u></b></i></span>");
    CString strPlain;
    // Null pointers leave out their style entries, but the span itself stays, so that start and
    // end tags still pair up.
    EXPECT_EQ(std::wstring(HtmlSpanForFormat(nullptr, nullptr, nullptr, strPlain).GetString()), L"<span style=\"\">");
    EXPECT_EQ(std::wstring(strPlain.GetString()), L"</span>");
}

TEST(HtmlWriter, LinkAddresses)
{
    struct Case
    {
        const wchar_t* pszTarget;
        const wchar_t* pszHref;
    };
    const Case cases[] = {
        {L"example.org", L"http://example.org"},     {L"a@b.org", L"mailto:a@b.org"},
        {L"MAILTO:a@b.org", L"MAILTO:a@b.org"},      {L"LINK://item", L"LINK://item"},
        {L"https://x.org/?a=1", L"https://x.org/?a=1"}, {L"+1 (555) 123-4567", L"call:+1 (555) 123-4567"},
    };
    for (const Case& c : cases)
    {
        CRichTextDocument document;
        CRichTextLine* pLine = AddLine(document, L"go here");
        const CString strTarget(c.pszTarget);
        pLine->SetLink(0, 6, &strTarget);
        const std::wstring html = Exported(document);
        // The writer escapes the address as an attribute, so the expected one goes through the
        // same function before the comparison.
        CString strHref = EscapeHtmlAttribute(CString(c.pszHref));
        EXPECT_TRUE(Contains(html, L"<a href=\"" + std::wstring(strHref.GetString()) + L"\" target=\"_blank\">"))
            << c.pszTarget << "\n" << html;
        EXPECT_TRUE(Contains(html, L"</span></a>")) << c.pszTarget;
    }
}

TEST(HtmlWriter, TablesCellsAndMerges)
{
    CRichTextDocument document;
    for (const wchar_t* psz : {L"wide", L"a", L"b", L"after"})
    {
        AddLine(document, psz);
    }
    CTableStructure table;
    // The column comes before the row: two columns and three rows. The line counts set below add
    // up to 3, so "wide", "a" and "b" lie in the table and "after" follows it.
    table.Create(2, 3, 80, true, RGB(1, 2, 3), DefaultColor);
    table.SetCellLineCount(0, 0, 1);
    // The flags join a cell to the one above and to the one on its left, in that order. Cell (0,
    // 0) thus absorbs its three neighbours, which get no lines of their own.
    table.SetMergeFlags(1, 0, false, true);
    table.SetMergeFlags(0, 1, true, false);
    table.SetMergeFlags(1, 1, true, true);
    table.SetCellLineCount(0, 2, 1);
    table.SetCellLineCount(1, 2, 1);
    const COLORREF crNone = 0xFFFEFF;
    const COLORREF crRed = RGB(255, 0, 0);
    // Two sides of the cell holding "b" get a colour: crNone comes out as "none" on the left, and
    // red as a solid line at the top. The sides passed as null do not appear in the style.
    table.SetCellBorderColors(1, 2, &crNone, nullptr, &crRed, nullptr, false);
    document.GetTables().AddTable(table);
    const std::wstring html = Exported(document);
    EXPECT_TRUE(Contains(html, L"\r\n<table border=1 width=\"80%\"  bgcolor=#010203 cellspacing=0 cellpadding=0 "
                               L"style='border-collapse:collapse;border:none;'><tr><td colspan=\"2\" bgcolor=#010203  "
                               L"align=\"left\" valign=\"top\">"))
        << html;
    // Both cells of the second row are merged away, and the wide cell is written with its colspan
    // but without a rowspan.
    EXPECT_FALSE(Contains(html, L"rowspan"));
    EXPECT_TRUE(Contains(html, L"</td>\r\n</tr>\r\n<tr><td"));
    EXPECT_TRUE(Contains(html, L"style='border-left: none ; border-top: solid #ff0000  1px; '")) << html;
    EXPECT_TRUE(Contains(html, L">b</span><br />\r\n</td>\r\n</tr>\r\n</table>\r\n<span")) << html;
}

TEST(HtmlWriter, PicturesAndFilesBesideThePage)
{
    // The export reaches this host without being given it, so it must exist before ExportHtml runs
    // and stay alive through both calls.
    TempFileHost host;
    TempFolder temp;
    CRichTextDocument document;
    CRichTextLine* pLine = AddLine(document, L"");
    CDibImage* pImage = new CDibImage();
    ASSERT_TRUE(pImage->Create(3, 2, 24));
    // The block size includes the 40-byte info header, which is not part of the bits. A row of 3
    // pixels takes 9 bytes, padded to 12, so two rows make 24 bytes.
    std::memset(pImage->GetBits(), 0x40, static_cast<size_t>(pImage->GetBlockSize() - 40));
    CRichTextAttachment picture(AttachmentTypeImage);
    picture.SetImage(pImage, 1);
    pLine->InsertAttachment(0, picture);
    for (int i = 0; i < 3; ++i)
    {
        // Inserting at the current length appends. The same name three times makes the writer find
        // other names for the second and third file.
        pLine->InsertAttachment(pLine->GetLength(), MakeFile(L"notes.txt", "hello"));
    }
    CRichTextAttachment box(AttachmentTypeCheckBox);
    pLine->InsertAttachment(pLine->GetLength(), box);

    CString strFolder = temp.Path();
    CString strFiles(L"page - files");
    CString strHtml;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(), strFolder, strFiles, true, true));
    // The name comes back with a trailing backslash, which the paths built below and RemoveFolder
    // rely on.
    EXPECT_EQ(strFiles, CString(L"page - files\\"));
    const CString strFilesPath = strFolder + L"\\" + strFiles;
    const std::wstring html(strHtml.GetString());
    EXPECT_TRUE(Contains(html, L"<img width=\"3\" height=\"2\" src=\"page - files\\_tmp_qrz_pic_")) << html;
    EXPECT_TRUE(Contains(html, L"notes.txt</a>]"));
    EXPECT_TRUE(converttest::FolderExists(strFilesPath));
    EXPECT_TRUE(Contains(html, std::wstring(L"file://") + (strFilesPath + L"notes.txt").GetString()));
    EXPECT_TRUE(Contains(html, std::wstring(L"file://") + (strFilesPath + L"_qrz_attached_file_[1]_notes.txt").GetString()));
    EXPECT_TRUE(Contains(html, std::wstring(L"file://") + (strFilesPath + L"_qrz_attached_file_[2]_notes.txt").GetString()));
    EXPECT_TRUE(Contains(html, L"<input type=\"checkbox\"></input>"));
    // One picture and three files; the check box needs no file.
    EXPECT_EQ(host.m_paths.size(), 4u);
    EXPECT_TRUE(host.m_bWipe);

    // A second export into the same folder keeps the first one's picture.
    CString strSecond;
    // With both flags off the new files are not registered, so the count stays at 4.
    ASSERT_TRUE(ExportHtml(document, strSecond, CString(), strFolder, strFiles, false, false));
    EXPECT_EQ(host.m_paths.size(), 4u);
    int nPictures = 0;
    WIN32_FIND_DATAW data = {};
    HANDLE hFind = ::FindFirstFileW(strFilesPath + L"_tmp_qrz_pic_*.png", &data);
    // FindFirstFileW has already delivered an entry when the loop starts, so a valid handle stands
    // for the first match. The two matches are one picture from each export.
    for (BOOL bMore = hFind != INVALID_HANDLE_VALUE; bMore; bMore = ::FindNextFileW(hFind, &data))
    {
        ++nPictures;
    }
    if (hFind != INVALID_HANDLE_VALUE)
    {
        ::FindClose(hFind);
    }
    EXPECT_EQ(nPictures, 2);
    RemoveFolder(strFilesPath);
}

TEST(HtmlWriter, DefaultFolders)
{
    TestLogHost host;
    CRichTextDocument document;
    CString strHtml;
    CString strFolder;
    CString strFiles;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(), strFolder, strFiles, false, false));
    EXPECT_EQ(strFiles, CString(L"Test exported files\\"));
    EXPECT_FALSE(strFolder.IsEmpty());
    // The name of the page without its extension gives the name of the files folder. The document
    // is empty, so there is nothing to store beside the page.
    CString strNamed(L"C:\\out\\notes.html");
    CString strNamedFiles;
    ASSERT_TRUE(ExportHtml(document, strHtml, CString(), strNamed, strNamedFiles, false, false));
    EXPECT_EQ(strNamedFiles, CString(L"notes - files\\"));
}
