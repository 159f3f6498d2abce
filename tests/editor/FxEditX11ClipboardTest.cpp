/*
 * Checks copy and paste between the rich editor and xclip, in both directions over the one
 * clipboard. For a copy, a test selects the whole document, copies it, and compares what the
 * Windows clipboard holds with what xclip reads for the matching X11 target. For a paste, xclip
 * offers bytes first, then an editor pastes them and its paragraphs, tables, fonts, links or
 * attachments are examined. The order matters: an offer replaces the editor's own copy, so
 * anything needed from a copy has to be read before xclip takes over.
 */
#include "ClipboardTestSupport.h"
#include "DialogTestSupport.h"
#include "FxEditTestSupport.h"
#include "UndoTestSupport.h"
#include "X11ClipboardTool.h"

#include "Shared/controls/ListRow.h"
#include "Shared/controls/SimpleTextList.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/core/TextEncoding.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string AsString(const cliptest::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The text before the first zero byte.
std::string UpToZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// Gives the number after the first occurrence of the key, or -1 when the key is absent. atoi stops
// at the first character that is no digit, so "StartFragment:0000000141" followed by a line break
// gives 141.
int HeaderNumber(const std::string& text, const char* pszKey)
{
    const size_t nAt = text.find(pszKey);
    return nAt == std::string::npos ? -1 : std::atoi(text.c_str() + nAt + std::strlen(pszKey));
}

// The part of an "HTML Format" block that its header marks as the fragment.
std::string MarkedFragment(const std::string& block)
{
    const int nStart = HeaderNumber(block, "StartFragment:");
    const int nEnd = HeaderNumber(block, "EndFragment:");
    // The offsets count bytes from the start of the block. A missing key arrives as -1 and is
    // caught here too: a missing start by the first test, a missing end by the second. Offsets
    // past the end are refused as well, so substr cannot throw.
    if (nStart < 0 || nEnd < nStart || static_cast<size_t>(nEnd) > block.size())
    {
        return std::string();
    }
    return block.substr(nStart, nEnd - nStart);
}

std::string Utf8(const CString& strText)
{
    const CStringA strUtf8 = WideToUtf8(strText);
    return std::string(strUtf8.GetString(), strUtf8.GetLength());
}

std::string WithoutCarriageReturns(std::string text)
{
    // Removes a carriage return only where a line feed follows; a lone one stays. After the erase
    // nAt points at the line feed, so the search goes on from there: "a\r\nb" becomes "a\nb" with
    // nAt at 1.
    size_t nAt = 0;
    while ((nAt = text.find("\r\n", nAt)) != std::string::npos)
    {
        text.erase(nAt, 1);
    }
    return text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// "Café Zürich" with "Zürich" bold, a line with a link, a 2 x 2 table of
// accented cells and a last line.
CRichTextDocument AccentedNote()
{
    CRichTextDocument note = undotest::PlainDocument({L"Caf\u00e9 Z\u00fcrich", L"see the example page", L"\u00e41",
                                                      L"b\u00e9", L"\u00df2", L"d\u00f6", L"the end"});
    LOGFONTW bold = doctest::KnownFont();
    bold.lfWeight = FW_BOLD;
    // Both ends of a range count as part of it: "Café " fills 0 to 4, so "Zürich" is 5 to 10. In
    // the same way "example" in the next paragraph is 8 to 14. The tests below probe fonts and
    // links at positions inside these ranges.
    note.GetLine(0)->SetFont(5, 10, &bold);
    const CString strTarget(L"https://example.org/");
    note.GetLine(1)->SetLink(8, 14, &strTarget);
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    // Ties the table to the paragraphs that already exist: with 2 x 2 cells from paragraph 2 on,
    // it covers 2 to 5. A change to the list of paragraphs above has to keep this number in step.
    table.SetFirstLine(2);
    note.GetTables().AddTable(table);
    return note;
}

// A 6 x 4 picture of 24 bits, each pixel its own colour.
CRichTextAttachment Picture()
{
    CDibImage* pImage = new CDibImage();
    pImage->Create(6, 4, 24);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            // The steps are small enough that no byte carries into the next: x adds at most 0xA0
            // to 0x30 and y at most 0x6000 to 0x2000. Pixel (5, 3) is 0x1080D0, and no two pixels
            // are alike, so a shifted or mirrored picture would have different bytes.
            pImage->SetPixel(x, y, static_cast<DWORD>(0x102030 + x * 0x20 + y * 0x2000));
        }
    }
    CRichTextAttachment object(AttachmentTypeImage);
    object.SetImage(pImage, 1);
    return object;
}

// Adds up the attachments of every paragraph, whatever their type, so a picture is counted
// wherever the paste put it.
int CountObjects(CFxEdit& edit)
{
    int nCount = 0;
    for (int i = 0; i < edit.GetParagraphCount(); ++i)
    {
        nCount += edit.GetParagraph(i).GetAttachmentCount();
    }
    return nCount;
}
} // namespace

// Copy and paste against xclip, a program on the other side of Wine's
// clipboard bridge, on the tests' display. The editor process stays alive
// (and pumps messages) while xclip reads: Wine fetches the data from it.
class FxEditX11ClipboardTest : public FxEditTest
{
protected:
    // The base class is set up first, then the tool is asked whether it can work. A skip in SetUp
    // keeps the test body from running, so the tests need no check of their own and a machine
    // without the tool reports skips, not failures.
    void SetUp() override
    {
        FxEditTest::SetUp();
        if (!m_xclip.IsReady())
        {
            GTEST_SKIP() << CStringA(m_xclip.GetMissingText()).GetString();
        }
    }

    // Gives null when the editor cannot be made or does not take the document, so callers assert
    // on the result before they use it.
    CFxEdit* Editor(const CRichTextDocument& document)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        return pEdit != nullptr && pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr) ? pEdit : nullptr;
    }

    static void SelectAll(CFxEdit& edit)
    {
        const int nLast = edit.GetParagraphCount() - 1;
        // The selection ends behind the last character of the last paragraph, not on it. The
        // document needs at least one paragraph, or nLast would be -1.
        edit.SetCaretPosition({0, 0}, {nLast, edit.GetParagraph(nLast).GetLength()});
    }

    std::string Read(const char* pszTarget)
    {
        std::string bytes;
        // A failed read is recorded with the target's name but does not stop the test; the caller
        // then goes on with whatever bytes arrived.
        EXPECT_TRUE(m_xclip.ReadTarget(pszTarget, bytes)) << pszTarget;
        return bytes;
    }

    // Google Test builds a new fixture object for each test, so no test inherits the tool object
    // of another.
    CX11ClipboardTool m_xclip;
};

TEST_F(FxEditX11ClipboardTest, ACopyReachesX11AsHtmlRtfAndUtf8Text)
{
    CFxEdit* pEdit = Editor(AccentedNote());
    ASSERT_NE(nullptr, pEdit);
    SelectAll(*pEdit);
    pEdit->Copy();
    // The Windows side of the clipboard is read here as the reference for the comparisons with X11
    // below.
    const std::string html = AsString(cliptest::Read(GetHtmlClipboardFormat()));
    const std::string rtf = AsString(cliptest::Read(GetRtfClipboardFormat()));
    const CString strText = cliptest::ReadUnicodeText();
    // Without this check an empty block would give an empty fragment, and the comparison with the
    // page could pass although nothing was copied.
    ASSERT_FALSE(html.empty());

    const std::string targets = Read("TARGETS");
    for (const char* pszTarget : {"text/html", "text/rtf", "UTF8_STRING"})
    {
        // The list has one target to a line. The line feed behind the name keeps a longer name
        // from passing, such as "text/html" followed by a character set.
        EXPECT_TRUE(Contains(targets, std::string(pszTarget) + "\n")) << pszTarget << " in\n" << targets;
    }

    // HTML: exactly the marked fragment, the whole UTF-8 page.
    const std::string page = Read("text/html");
    EXPECT_EQ(MarkedFragment(html), page);
    EXPECT_EQ(0u, page.find("<html"));
    // The pieces cover an accented word, bold text, the link, the table and its cells. Blanks are
    // expected as "&#32;". The string for "ß2" is split because a \x escape swallows all hex
    // digits that follow: "\x9f2" would be read as one character.
    for (const char* pszPart : {"Caf\xc3\xa9&#32;", "<b>Z\xc3\xbcrich</b>", "href=\"https://example.org/\"", "<table",
                                "\xc3\x9f"
                                "2",
                                "d\xc3\xb6", "the&#32;end"})
    {
        EXPECT_TRUE(Contains(page, pszPart)) << pszPart << " in\n" << page;
    }

    // Both sides are cut at their first zero byte, so a terminating zero, or bytes behind it, on
    // just one side makes no difference.
    EXPECT_EQ(UpToZero(rtf), UpToZero(Read("text/rtf")));
    EXPECT_EQ(0u, Read("text/rtf").find("{\\rtf"));

    // The program's own format travels under its clipboard name, byte for byte.
    wchar_t szNative[80] = {};
    // The name is looked up at run time from the registered format. The call returns the number of
    // characters copied and 0 on failure, hence the test for more than 0.
    ASSERT_GT(::GetClipboardFormatNameW(GetRichTextClipboardFormat(), szNative, 80), 0);
    EXPECT_TRUE(Contains(targets, Utf8(szNative) + "\n"));
    EXPECT_EQ(AsString(cliptest::Read(GetRichTextClipboardFormat())), Read(Utf8(szNative).c_str()));

    const std::string text = Read("UTF8_STRING");
    // Windows text separates lines with "\r\n" while X11 gets bare line feeds, so the carriage
    // returns are taken out before the two are compared.
    EXPECT_EQ(WithoutCarriageReturns(Utf8(strText)), text);
    EXPECT_EQ(0u, text.find("Caf\xc3\xa9 Z\xc3\xbcrich\nsee the example page\n"));
}

TEST_F(FxEditX11ClipboardTest, ACopiedPictureReachesX11AsABitmapFile)
{
    CRichTextDocument note = undotest::PlainDocument({L"a picture: "});
    // "a picture: " has 11 characters, so position 11 puts the picture behind the last one.
    note.GetLine(0)->InsertAttachment(11, Picture());
    CFxEdit* pEdit = Editor(note);
    ASSERT_NE(nullptr, pEdit);
    SelectAll(*pEdit);
    pEdit->Copy();
    // CF_DIB holds the picture without a file header: an info header followed by the pixels. These
    // bytes are the reference for everything behind the file header below.
    const std::string dib = AsString(cliptest::Read(CF_DIB));
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));

    ASSERT_TRUE(Contains(Read("TARGETS"), "image/bmp\n"));
    const std::string bmp = Read("image/bmp");
    ASSERT_GT(bmp.size(), sizeof(BITMAPFILEHEADER));
    BITMAPFILEHEADER header = {};
    // Copied into a structure of its own because the bytes of a string need not be aligned for a
    // BITMAPFILEHEADER.
    std::memcpy(&header, bmp.data(), sizeof(header));
    EXPECT_EQ(0x4D42, header.bfType); // "BM"
    EXPECT_EQ(bmp.size(), header.bfSize);
    // The pixels start at 14 + 40 = 54. There is no colour table in between, since a picture of 24
    // bits stores its colours in the pixels.
    EXPECT_EQ(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER), header.bfOffBits);
    // The packed picture follows unchanged.
    EXPECT_EQ(dib, bmp.substr(sizeof(header)));
}

TEST_F(FxEditX11ClipboardTest, HtmlAndTextOfferedByXclipArePastedWithTheirFormat)
{
    struct Case
    {
        const char* pszTarget;
        std::string bytes;
        UINT nWindowsFormat;
        std::vector<std::wstring> paragraphs;
        int nTables;
    };
    // Table cells become paragraphs of their own, row by row, between the text before and after
    // the table. In the plain text the last line feed opens a third, empty paragraph.
    // "Stra\xc3\x9f" is split from "e" because e is a hex digit and would join the escape.
    const Case cases[] = {
        {"text/html",
         "<p>Caf&eacute; <b>Z\xc3\xbcrich</b> <a href=\"https://example.org/\">link</a></p>"
         "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table><p>end</p>",
         GetHtmlClipboardFormat(),
         {L"Caf\u00e9 Z\u00fcrich link", L"a1", L"b1", L"a2", L"b2", L"end"},
         1},
        {"UTF8_STRING",
         "Stra\xc3\x9f"
         "e\nzweite Zeile\n",
         CF_UNICODETEXT,
         {L"Stra\u00dfe", L"zweite Zeile", L""},
         0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pszTarget);
        ASSERT_TRUE(m_xclip.Offer(test.pszTarget, test.bytes, test.nWindowsFormat));
        // A fresh editor with one empty paragraph for each case: the expected lists have no extra
        // empty paragraph, so the paste has to use up the one that was there.
        CFxEdit* pEdit = Editor(undotest::PlainDocument({L""}));
        ASSERT_NE(nullptr, pEdit);
        pEdit->Paste(0);
        EXPECT_EQ(test.paragraphs, undotest::Texts(*pEdit));
        EXPECT_EQ(test.nTables, pEdit->GetTables().GetTableCount());
        m_xclip.StopOffering();
    }
    // The HTML case's formats: "Zürich" bold, "link" a link, "Café" plain.
    CFxEdit& html = *m_editors.front();
    // Each case made an editor, so the first one belongs to HTML. In "Café Zürich link" position 6
    // is the "ü" of the bold word, 1 and 2 lie in "Café", and 13 is the "i" of "link".
    EXPECT_GE(html.GetParagraph(0).GetFontAt(6)->lfWeight, FW_BOLD);
    EXPECT_LT(html.GetParagraph(0).GetFontAt(1)->lfWeight, FW_BOLD);
    EXPECT_EQ(CString(L"https://example.org/"), html.GetParagraph(0).GetLinkAt(13));
    EXPECT_TRUE(html.GetParagraph(0).GetLinkAt(2).IsEmpty());
}

TEST_F(FxEditX11ClipboardTest, ACopyComesBackThroughX11WithItsTableAndFormats)
{
    CFxEdit* pSource = Editor(AccentedNote());
    ASSERT_NE(nullptr, pSource);
    SelectAll(*pSource);
    pSource->Copy();
    // The page has to be read while the editor's copy is still on the clipboard. The offer two
    // lines on puts the same bytes back with xclip as the owner, so the later paste gets its data
    // from another program.
    const std::string page = Read("text/html");
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(m_xclip.Offer("text/html", page, GetHtmlClipboardFormat()));
    // Wine puts a header of its own (with bare line feeds) before what xclip
    // serves and marks it as the fragment.
    // The first read after xclip took the selection may still come back empty.
    std::string block;
    // Tries up to 30 times with 100 ms between tries, about 3 seconds of waiting. A block counts
    // as complete once "Version:" stands at its very start; the check after the loop reports the
    // case where that never happened.
    for (int attempt = 0; attempt < 30 && block.find("Version:") != 0; ++attempt)
    {
        if (attempt > 0)
        {
            Sleep(100);
        }
        block = AsString(cliptest::Read(GetHtmlClipboardFormat()));
    }
    EXPECT_EQ(0u, block.find("Version:"));
    // Asks only that the fragment begins with the page, so extra bytes behind it are allowed. The
    // page is known not to be empty, so an empty fragment fails here.
    EXPECT_EQ(0u, MarkedFragment(block).find(page));

    CFxEdit* pTarget = Editor(undotest::PlainDocument({L""}));
    ASSERT_NE(nullptr, pTarget);
    pTarget->Paste(0);
    EXPECT_EQ(undotest::Texts(*pSource), undotest::Texts(*pTarget));
    ASSERT_EQ(1, pTarget->GetTables().GetTableCount());
    // The table has to start at paragraph 2 again, behind the two lines of text, with the size it
    // was copied with.
    EXPECT_EQ(2, pTarget->GetTables().GetTable(0)->GetFirstLine());
    EXPECT_EQ(2, pTarget->GetTables().GetTable(0)->GetColumnCount());
    EXPECT_EQ(2, pTarget->GetTables().GetTable(0)->GetRowCount());
    // Position 7 lies in "Zürich" (5 to 10), 2 in "Café", and 10 of the next paragraph in
    // "example" (8 to 14).
    EXPECT_GE(pTarget->GetParagraph(0).GetFontAt(7)->lfWeight, FW_BOLD);
    EXPECT_LT(pTarget->GetParagraph(0).GetFontAt(2)->lfWeight, FW_BOLD);
    EXPECT_EQ(CString(L"https://example.org/"), pTarget->GetParagraph(1).GetLinkAt(10));
}

namespace
{
// The Wine prefix on the host: the folder that holds "dosdevices".
std::string PrefixFolder()
{
    const std::string drive = CX11ClipboardTool::HostPath(L"C:\\");
    const size_t nAt = drive.find("/dosdevices/");
    // Keeps the slash before "dosdevices": a host path of "/p/dosdevices/c:/" gives "/p/", so
    // callers can append a name directly. The result is empty when the path does not run through
    // that folder.
    return nAt == std::string::npos ? std::string() : drive.substr(0, nAt + 1);
}

// A folder with a picture, reachable from Windows programs as the share
// \\qmtest\share through a link in the prefix; the link and the folder
// go away with the object.
class CTestShare
{
public:
    explicit CTestShare(CX11ClipboardTool& xclip) : m_xclip(xclip)
    {
        // "share" is appended without a separator, here and to the host folder below, so both
        // folders must end in one.
        m_strFolder = m_xclip.GetFolder() + L"share";
        m_uncFolder = PrefixFolder() + "dosdevices/unc/qmtest";
        ::CreateDirectoryW(m_strFolder, nullptr);
        const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');
        const HANDLE hFile = ::CreateFileW(GetPicture(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD nWritten = 0;
        ::WriteFile(hFile, png.data(), static_cast<DWORD>(png.size()), &nWritten, nullptr);
        ::CloseHandle(hFile);
        // An empty prefix ends the condition before any command runs; otherwise the folder would
        // be made relative to the current one. With -n an old link to a folder is replaced, where
        // ln would else put the new link inside that folder.
        if (PrefixFolder().empty() || m_xclip.Run("mkdir -p '" + m_uncFolder + "' && ln -sfn '" +
                                                  m_xclip.GetHostFolder() + "share' '" + m_uncFolder + "/share'") != 0)
        {
            // An empty name marks the share as not linked: IsLinked reports it, and the destructor
            // then leaves the prefix alone.
            m_uncFolder.clear();
        }
    }
    ~CTestShare()
    {
        // The link is removed before its folder because rmdir takes only an empty folder, and the
        // picture is deleted before its own folder for the same reason. The closing "true" hides
        // the failure of the last rmdir when the "unc" folder holds something else.
        if (!m_uncFolder.empty())
        {
            // The "unc" folder goes too when nothing else is in it.
            m_xclip.Run("rm -f '" + m_uncFolder + "/share' && rmdir '" + m_uncFolder + "' && { rmdir '" +
                        m_uncFolder.substr(0, m_uncFolder.rfind('/')) + "' 2>/dev/null; true; }");
        }
        ::DeleteFileW(GetPicture());
        ::RemoveDirectoryW(m_strFolder);
    }

    // A copy would remove the same link and files a second time, while the other object still
    // relies on them.
    CTestShare(const CTestShare&) = delete;
    CTestShare& operator=(const CTestShare&) = delete;

    bool IsLinked() const { return !m_uncFolder.empty(); }
    const CString& GetFolder() const { return m_strFolder; }
    CString GetPicture() const { return m_strFolder + L"\\pic.png"; }

private:
    // Held by reference and used again in the destructor, so the tool must outlive the share. The
    // test below keeps that order: the share is a local, the tool a member of the fixture.
    CX11ClipboardTool& m_xclip;
    CString m_strFolder;
    std::string m_uncFolder;
};

bool CanOpen(const CString& strPath)
{
    const HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    ::CloseHandle(hFile);
    return true;
}

// The letters on both sides of the picture show that the text is pasted whether or not the picture
// is taken.
std::string Page(const CString& strSource)
{
    return "<p>a<img src=\"" + Utf8(strSource) + "\">b</p>";
}
} // namespace

TEST_F(FxEditX11ClipboardTest, PastedHtmlBringsNoPictureFromAShareOrALocalFile)
{
    CTestShare share(m_xclip);
    ASSERT_TRUE(share.IsLinked());
    // Proves that the share path really leads to the file. Without this, a paste that brings no
    // picture might merely have failed to find it.
    ASSERT_TRUE(CanOpen(L"\\\\qmtest\\share\\pic.png"));
    // The picture itself is readable: a file import from its folder takes it.
    const CString strPage = share.GetFolder() + L"\\page.htm";
    CRichTextDocument imported;
    // page.htm is never written; its path supplies the folder in which the relative "pic.png" is
    // found.
    ASSERT_TRUE(ImportHtml(imported, CString(Page(L"pic.png").c_str()), strPage, -1, -1, false, 600, nullptr, nullptr,
                           MakeFileImportPolicy(strPage)));
    ASSERT_EQ(1, imported.GetLine(0)->GetAttachmentCount());

    CString strForward = share.GetPicture();
    strForward.Replace(L'\\', L'/');
    struct Case
    {
        const char* name;
        CString strSource;
        int nObjects;
    };
    // Five ways to name a file that exists must bring no attachment. The embedded picture is the
    // counterpart: it carries its data in the page and must arrive, which shows that the zeros do
    // not come from a paste that drops pictures altogether.
    const Case cases[] = {
        {"share path", L"\\\\qmtest\\share\\pic.png", 0},
        {"share address", L"file://qmtest/share/pic.png", 0},
        {"local path", share.GetPicture(), 0},
        {"local address", L"file:///" + strForward, 0},
        {"relative to the current folder", L"pic.png", 0},
        {"embedded picture", L"data:image/png;base64,iVBORw0KGgoAAAAN", 1},
    };
    // With the share's folder as the current one, a bare "pic.png" names a real file. From another
    // folder the relative case would find nothing and prove nothing.
    wchar_t szCurrent[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szCurrent);
    ::SetCurrentDirectoryW(share.GetFolder());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(m_xclip.Offer("text/html", Page(test.strSource), GetHtmlClipboardFormat()));
        CFxEdit* pEdit = Editor(undotest::PlainDocument({L""}));
        ASSERT_NE(nullptr, pEdit);
        pEdit->Paste(0);
        EXPECT_EQ(test.nObjects, CountObjects(*pEdit));
        CString strText;
        pEdit->GetText(strText);
        // Character 0x14 is taken out before the comparison, so the same "ab" is expected with and
        // without a picture.
        strText.Remove(L'\x14');
        EXPECT_EQ(CString(L"ab"), strText);
    }
    ::SetCurrentDirectoryW(szCurrent);
    m_xclip.StopOffering();
}

TEST_F(FxEditX11ClipboardTest, PasteSpecialListsHtmlOfferedByXclipAndItsChoicePastes)
{
    const UINT nHtml = GetHtmlClipboardFormat();
    ASSERT_TRUE(m_xclip.Offer("text/html", "<p>from <b>xclip</b></p>", nHtml));
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L""}));
    ASSERT_NE(nullptr, pEdit);
    // Built after the offer, since its list of formats is checked before it is even shown.
    CPasteSpecialDlg dialog(nullptr, false, true, nullptr);
    // Wine makes "HTML Format" of text/html and nothing else.
    ASSERT_EQ(std::vector<UINT>{nHtml}, dialog.GetListedFormats());
    EXPECT_EQ(GetClipboardFormatDisplayName(nHtml), dialog.GetList()->GetRow(0)->m_columns[0]);
    // The driver has to exist before DoModal, which does not return until the dialog closes. Its
    // function gets the shown dialog, picks the first row and presses OK; the count of runs below
    // proves that it was really called.
    CModalDriver<CPasteSpecialDlg> driver(
        [](CPasteSpecialDlg& shown)
        {
            shown.GetList()->SetCurRow(0);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(IDOK, dialog.DoModal(true));
    EXPECT_EQ(1, driver.Runs());
    ASSERT_EQ(nHtml, dialog.GetChosenFormat());
    pEdit->Paste(dialog.GetChosenFormat());
    EXPECT_EQ(std::vector<std::wstring>{L"from xclip"}, undotest::Texts(*pEdit));
    // In "from xclip" the bold word starts at 5, so position 6 lies inside it.
    EXPECT_GE(pEdit->GetParagraph(0).GetFontAt(6)->lfWeight, FW_BOLD);
}

TEST_F(FxEditX11ClipboardTest, PasteSpecialInTheEditorPastesTheFormatChosenFromXclip)
{
    ASSERT_TRUE(m_xclip.Offer("text/html", "<p>from <b>xclip</b></p>", GetHtmlClipboardFormat()));
    CFxEdit* pEdit = Editor(undotest::PlainDocument({L"X"}));
    ASSERT_NE(nullptr, pEdit);
    // An empty selection behind the "X": the paste has to insert there and keep the letter.
    pEdit->SetCaretPosition({0, 1}, {0, 1});
    CModalDriver<CPasteSpecialDlg> driver(
        [](CPasteSpecialDlg& shown)
        {
            ASSERT_FALSE(shown.GetListedFormats().empty());
            EXPECT_EQ(GetHtmlClipboardFormat(), shown.GetListedFormats().front());
            shown.GetList()->SetCurRow(0);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
        });
    // Here the editor opens the dialog itself and pastes the chosen format, so the test never
    // calls Paste. The driver above closes the dialog, or this call would not return.
    pEdit->PasteSpecial();
    EXPECT_EQ(1, driver.Runs());
    EXPECT_EQ(std::vector<std::wstring>{L"Xfrom xclip"}, undotest::Texts(*pEdit));
    // The "X" in front moves the bold word one place on, to 6 to 10, hence position 7.
    EXPECT_GE(pEdit->GetParagraph(0).GetFontAt(7)->lfWeight, FW_BOLD);
}
