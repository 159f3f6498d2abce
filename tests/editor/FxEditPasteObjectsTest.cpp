/*
 * Checks what an editor makes of files, bitmaps, file links and rich formats that arrive by paste,
 * by direct call or by drop. Most tests put raw format blocks on the clipboard or in a data
 * source, let the editor choose a reader, and compare a text description of the result. Undo is
 * checked by comparing the stored document with the one saved before the change, so formatting and
 * objects count as well as text. The clipboard is shared by the whole desktop, so each paste test
 * fills it before pasting.
 */
#include "ClipboardTestSupport.h"
#include "FxEditObjectsTestSupport.h"

#include "Shared/core/PrefsBase.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/ClipboardBlock.h"
#include "tests/framework/BareEnginePrefs.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies the image's memory block into bytes of its own, because the block pointer must not be
// used once the local image is gone. A failed creation gives an empty result.
cliptest::Bytes DibBytes(int nWidth, int nHeight, int nBitCount)
{
    CDibImage image;
    if (!image.Create(nWidth, nHeight, nBitCount))
    {
        return {};
    }
    const auto* pBlock = static_cast<const BYTE*>(image.GetBlock());
    return cliptest::Bytes(pBlock, pBlock + image.GetBlockSize());
}

cliptest::Bytes HtmlBlock(const char* pszPage)
{
    const CStringA strText = MakeHtmlClipboardText(CStringA(pszPage));
    return cliptest::Narrow(std::string(strText.GetString(), strText.GetLength()));
}

// Files in a folder of their own: one.txt (2 bytes), two.txt (3 bytes),
// pic.png (3 x 2 pixels).
class FxEditPasteObjectsTest : public FxEditObjectsTest
{
protected:
    // The sizes show up in the expected texts: "12" makes one.txt read as "[file one.txt 2]". The
    // name gone.txt is never written, so cases can use it as a missing file.
    void SetUp() override
    {
        FxEditObjectsTest::SetUp();
        WriteFile(L"one.txt", "12");
        WriteFile(L"two.txt", "345");
        CDibImage picture;
        ASSERT_TRUE(picture.Create(3, 2, 24));
        ASSERT_TRUE(picture.SavePngFile(m_folder.File(L"pic.png")));
    }
    void WriteFile(LPCWSTR pszName, const char* pszContent)
    {
        CChunkedBuffer data;
        // strlen leaves out the terminating null, which keeps the files at exactly 2 and 3 bytes.
        data.AppendBlock(pszContent, static_cast<UINT32>(strlen(pszContent)));
        ASSERT_TRUE(data.SaveToFile(m_folder.File(pszName)));
    }
    // Returns a string of its own, since the CString from File is a temporary.
    std::wstring Path(LPCWSTR pszName) { return m_folder.File(pszName).GetString(); }

    // Undoes every step, checking that the start comes back; the number of
    // steps undone.
    static int UndoAll(CFxEdit& edit, const doctest::Bytes& before)
    {
        int nSteps = 0;
        // The limit of 10 ends the loop even if undo steps never run out; the comparison below
        // then tells whether the start was reached.
        while (edit.CanUndo(nullptr) && nSteps < 10)
        {
            // A function that returns a value cannot use ASSERT_TRUE, so a failed undo is reported
            // and the loop goes on.
            EXPECT_TRUE(edit.Undo());
            ++nSteps;
        }
        EXPECT_EQ(before, StoreOf(edit));
        return nSteps;
    }

    TempFolder m_folder;
};
} // namespace

// Each inserted object is its own undo step after the deleted selection;
// a reader that inserts nothing hands over to the next one.
TEST_F(FxEditPasteObjectsTest, FilesAndBitmapsOnTheClipboardBecomeObjects)
{
    const UINT nFileName = GetFileNameClipboardFormat();
    CRichTextDocument own;
    CRichTextLine line;
    line.SetPlainText(L"own", 3);
    own.InsertLine(line);
    const cliptest::Bytes native = doctest::StoreDocument(own);
    struct Case
    {
        const char* name;
        // Format and bytes of each block. Several cases offer a second format to show which one
        // wins: with files and "uni" both present, only the files are inserted.
        std::vector<cliptest::Block> blocks;
        std::wstring text; // pasted over the "bc" of "abcd"
        // Two files dropped over "bc" give 3: one step for the deletion and one for each file. The
        // missing file adds none.
        int nSteps;        // undo steps, the deletion included
        // Expected number of entries in m_boxes. Only the file name that cannot be read expects
        // one; dropped files that are all gone and an empty name expect none.
        size_t nBoxes;
    } const cases[] = {
        {"dropped files, a missing one skipped",
         {{CF_HDROP, cliptest::DropFiles({Path(L"one.txt"), Path(L"gone.txt"), Path(L"two.txt")})},
          {CF_UNICODETEXT, cliptest::Wide(L"uni")}},
         L"a[file one.txt 2][file two.txt 3]d", 3, 0},
        {"a picture file shows its picture", {{CF_HDROP, cliptest::DropFiles({Path(L"pic.png")})}},
         L"a[image 3x2]d", 2, 0},
        {"a file list alone", {{CF_HDROP, cliptest::DropFiles({Path(L"one.txt")})}}, L"a[file one.txt 2]d", 2, 0},
        {"dropped files all gone, then the file name",
         {{CF_HDROP, cliptest::DropFiles({Path(L"gone.txt")})}, {nFileName, cliptest::Wide(Path(L"two.txt"))}},
         L"a[file two.txt 3]d", 2, 0},
        {"a file name", {{nFileName, cliptest::Wide(Path(L"one.txt"))}, {CF_UNICODETEXT, cliptest::Wide(L"uni")}},
         L"a[file one.txt 2]d", 2, 0},
        {"an unreadable file name hands over to the own format",
         {{nFileName, cliptest::Wide(Path(L"gone.txt"))}, {GetRichTextClipboardFormat(), native}},
         L"aownd", 2, 1},
        {"an empty file name hands over without a message",
         {{nFileName, cliptest::Wide(L"")}, {GetRichTextClipboardFormat(), native}}, L"aownd", 2, 0},
        {"a 32-bit bitmap", {{CF_DIB, DibBytes(4, 3, 32)}}, L"a[image 4x3]d", 2, 0},
        {"a 1-bit bitmap", {{CF_DIB, DibBytes(5, 2, 1)}}, L"a[image 5x2]d", 2, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The list belongs to the fixture and would otherwise carry entries over from the case
        // before.
        m_boxes.clear();
        ASSERT_TRUE(cliptest::SetBlocks(test.blocks));
        CFxEdit* pEdit = MakeLoadedEditor({L"abcd"}, {0, 1});
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition({0, 1}, {0, 3});
        const doctest::Bytes before = StoreOf(*pEdit);
        // Zero names no format and leaves the choice to the editor; the tests below also ask for a
        // format by its number.
        pEdit->Paste(0);
        EXPECT_EQ(std::vector<std::wstring>{test.text}, Describe(*pEdit));
        EXPECT_EQ(test.nBoxes, m_boxes.size());
        // Taken before the undo, so that the redo below has something to be compared with.
        const doctest::Bytes after = StoreOf(*pEdit);
        EXPECT_EQ(test.nSteps, UndoAll(*pEdit, before));
        // Replays the deletion as well as the insertions; the stored result must match the first
        // paste byte for byte.
        while (pEdit->CanRedo(nullptr))
        {
            ASSERT_TRUE(pEdit->Redo());
        }
        EXPECT_EQ(after, StoreOf(*pEdit));
    }
}

TEST_F(FxEditPasteObjectsTest, APastedBitmapIsStoredWithAtMost24Bits)
{
    for (int nBits : {32, 24, 8})
    {
        SCOPED_TRACE(nBits);
        ASSERT_TRUE(cliptest::SetBlocks({{CF_DIB, DibBytes(6, 2, nBits)}}));
        CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
        pEdit->Paste(CF_DIB);
        // The paragraph was empty, so the pasted object must stand at index 0.
        const CRichTextAttachment* pObject = pEdit->GetParagraph(0).GetAttachmentAt(0);
        ASSERT_NE(nullptr, pObject);
        CDibImage* pImage = const_cast<CRichTextAttachment*>(pObject)->GetImage();
        ASSERT_NE(nullptr, pImage);
        // Only deeper bitmaps are reduced: 32 becomes 24, while 24 and 8 stay as they are.
        EXPECT_EQ(std::min(nBits, 24), pImage->GetBitCount());
    }
}

// Objects need the rich mode: the plain modes paste the text instead and
// an explicit file request inserts nothing.
TEST_F(FxEditPasteObjectsTest, PlainEditorsTakeNoObjects)
{
    // All three formats are on offer at once, so the text is chosen although files and a bitmap
    // are there too.
    ASSERT_TRUE(cliptest::SetBlocks({{CF_HDROP, cliptest::DropFiles({Path(L"one.txt")})},
                                     {CF_DIB, DibBytes(2, 2, 24)},
                                     {CF_UNICODETEXT, cliptest::Wide(L"uni")}}));
    CFxEdit* pEdit = MakeLoadedEditor({L"x"}, {0, 1}, FxEditModePlain);
    pEdit->Paste(0);
    EXPECT_EQ(std::vector<std::wstring>{L"xuni"}, Describe(*pEdit));
    // A request for one format does not fall back to the text: the content stays "xuni" and gains
    // no second "uni".
    pEdit->Paste(CF_HDROP);
    pEdit->Paste(CF_DIB);
    EXPECT_EQ(std::vector<std::wstring>{L"xuni"}, Describe(*pEdit));
}

// The link text is the file's name as it stands; the address keeps its
// characters inside the attribute.
TEST_F(FxEditPasteObjectsTest, AFileLinkIsInsertedAsOneStep)
{
    struct Case
    {
        LPCWSTR pszPath;
        LPCWSTR pszText;
        LPCWSTR pszLink;
    } const cases[] = {
        {L"C:\\a&b\\x<y>\"z\".txt", L"x<y>\"z\".txt", L"file://C:\\a&b\\x%3Cy%3E%22z%22.txt"},
        {L"file://C:\\docs\\r&d.txt", L"r&d.txt", L"file://C:\\docs\\r&d.txt"},
        {L"\\\\server\\share\\", L"\\\\server\\share\\", L"file://\\\\server\\share\\"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pszPath);
        CFxEdit* pEdit = MakeLoadedEditor({L"abcd"}, {0, 1});
        pEdit->SetCaretPosition({0, 1}, {0, 3});
        const doctest::Bytes before = StoreOf(*pEdit);
        ASSERT_TRUE(pEdit->InsertFileLink(test.pszPath));
        const std::vector<std::wstring> texts = Describe(*pEdit);
        // Guards the access to the first and last entries below.
        ASSERT_GE(texts.size(), 2u);
        const std::wstring first = L"a" + std::wstring(test.pszText);
        EXPECT_EQ(first, texts[0]);
        EXPECT_EQ(L"d", texts.back());
        CString strVisible;
        // Index 1 is the first character after the "a". Together with the empty result for index 0
        // below, this shows that the link starts exactly where the selection did.
        EXPECT_EQ(CString(test.pszLink), pEdit->GetParagraph(0).GetLinkAt(1, &strVisible));
        EXPECT_EQ(CString(test.pszText), strVisible);
        EXPECT_TRUE(pEdit->GetParagraph(0).GetLinkAt(0).IsEmpty());
        // The selection's deletion and the link: two steps back to the start.
        EXPECT_EQ(2, UndoAll(*pEdit, before));
    }
    // A read-only editor refuses by returning false, and its text must stay untouched.
    CFxEdit* pLocked = MakeLoadedEditor({L"x"}, {0, 1});
    pLocked->SetReadOnly(true);
    EXPECT_FALSE(pLocked->InsertFileLink(L"C:\\a.txt"));
    EXPECT_EQ(std::vector<std::wstring>{L"x"}, Describe(*pLocked));
}

// Whatever the paste brings, the search marks go, unless the clipboard
// could not be read at all.
TEST_F(FxEditPasteObjectsTest, PasteClearsTheSearchMarks)
{
    // The editors get the search word through these preferences without being handed them, so the
    // object has to live as long as the loop. The word "beta" occurs in both paragraphs.
    CBareEnginePrefs prefs;
    prefs.m_strFindReplDlgFindLine = L"beta";
    struct Case
    {
        const char* name;
        std::vector<cliptest::Block> blocks;
        bool bHeld;
        bool bMarksAfter;
    } const cases[] = {
        {"text pasted", {{CF_UNICODETEXT, cliptest::Wide(L"uni")}}, false, false},
        {"a file pasted", {{CF_HDROP, cliptest::DropFiles({Path(L"one.txt")})}}, false, false},
        {"nothing readable", {{CF_HDROP, cliptest::DropFiles({Path(L"gone.txt")})}}, false, false},
        {"the clipboard held by another thread", {{CF_UNICODETEXT, cliptest::Wide(L"uni")}}, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(cliptest::SetBlocks(test.blocks));
        CFxEdit* pEdit = MakeLoadedEditor({L"alpha beta", L"beta"}, {0, 0});
        pEdit->EnableSearchHighlight();
        // The marks must be there before the paste, or finding none afterwards would prove
        // nothing.
        ASSERT_TRUE(pEdit->HighlightSearchHits());
        ASSERT_TRUE(pEdit->AreSearchMarksShown());
        if (test.bHeld)
        {
            // The holder lives only for this block, so the paste has to happen inside it. The
            // check that it is holding makes sure the paste really meets a busy clipboard.
            cliptest::CClipboardHolder holder;
            ASSERT_TRUE(holder.IsHolding());
            pEdit->Paste(0);
        }
        else
        {
            pEdit->Paste(0);
        }
        EXPECT_EQ(test.bMarksAfter, pEdit->AreSearchMarksShown());
        // Looks at the text itself as well as the editor's flag. The paste goes into the first
        // paragraph, so index 1 of the second is still inside its "beta", and the colour differs
        // from the default only while the mark is there.
        COLORREF crMark = DefaultColor;
        pEdit->GetParagraph(1).GetFormatAt(1, nullptr, nullptr, &crMark, nullptr, nullptr, nullptr);
        EXPECT_EQ(test.bMarksAfter, crMark != DefaultColor);
    }
}

// A drop hands HTML, RTF and the own format to the paste readers: the
// first format the editor reads wins, one it cannot read gives way to the
// next, and dropped HTML reads no local or network picture.
class FxEditDropReadersTest : public FxEditObjectsTest
{
protected:
    // Drag and drop needs OLE initialised on the thread. This is done once for the suite, and the
    // matching call below undoes it.
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    static HGLOBAL Global(const cliptest::Bytes& bytes)
    {
        return MakeClipboardBlock(bytes.data(), bytes.size(), 0);
    }

    // Drops the blocks (offered in their order) at the editor's top left.
    static DWORD Drop(CFxEdit& edit, const std::vector<cliptest::Block>& blocks)
    {
        // Plays the part of the drag source: the blocks are cached in a data object, and the
        // editor's own drop target is then called directly, with no mouse involved.
        COleDataSource source;
        for (const cliptest::Block& block : blocks)
        {
            source.CacheGlobalData(static_cast<CLIPFORMAT>(block.first), Global(block.second));
        }
        IDropTarget* pTarget = edit.GetDropTarget().GetDropTargetInterface();
        IDataObject* pData = source.GetDataObject();
        if (pTarget == nullptr || pData == nullptr)
        {
            // The failure is recorded here because the function returns a value. 0xFF differs from
            // DROPEFFECT_NONE, so the caller's check adds no second failure.
            ADD_FAILURE() << "no drop target or data";
            return 0xFF;
        }
        // The drop target interface takes screen coordinates, so the client point is converted
        // first.
        POINT pt = {2, 2};
        ::ClientToScreen(edit.GetSafeHwnd(), &pt);
        DWORD dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // OLE calls DragEnter before Drop, and the test keeps to that order. The effect is passed
        // in and out by both calls; what Drop leaves in it is the result.
        pTarget->DragEnter(pData, MK_LBUTTON, {pt.x, pt.y}, &dwEffect);
        pTarget->Drop(pData, MK_LBUTTON, {pt.x, pt.y}, &dwEffect);
        pData->Release();
        return dwEffect;
    }
};

TEST_F(FxEditDropReadersTest, RichFormatsAreDroppedThroughThePasteReaders)
{
    CRichTextDocument own;
    CRichTextLine line;
    line.SetPlainText(L"own", 3);
    own.InsertLine(line);
    const UINT nNative = GetRichTextClipboardFormat();
    const UINT nHtml = GetHtmlClipboardFormat();
    const UINT nRtf = GetRtfClipboardFormat();
    // In both "web page" and "rtf text" the bold word starts at index 4 and has four letters,
    // which is why the check below can use one fixed length.
    const cliptest::Bytes html = HtmlBlock("<html><body><p>web <b>page</b></p></body></html>");
    const cliptest::Bytes rtf = cliptest::Narrow("{\\rtf1\\ansi rtf {\\b text}}");
    const cliptest::Bytes broken = {1, 2, 3, 4, 5, 6, 7, 8};
    const cliptest::Bytes text = cliptest::Wide(L"plain");
    struct Case
    {
        const char* name;
        // The order of the blocks does not decide: text is offered ahead of HTML and RTF and still
        // loses to them, and HTML offered first loses to the own format.
        std::vector<cliptest::Block> blocks;
        std::wstring result; // dropped into "X" before its X
        int nBold;           // index of a bold character, -1: none
    } const cases[] = {
        {"HTML before text", {{CF_UNICODETEXT, text}, {nHtml, html}}, L"web pageX", 4},
        {"RTF before text", {{CF_UNICODETEXT, text}, {nRtf, rtf}}, L"rtf textX", 4},
        {"own format before HTML", {{nHtml, html}, {nNative, doctest::StoreDocument(own)}}, L"ownX", -1},
        {"broken own format gives way to RTF", {{nNative, broken}, {nRtf, rtf}}, L"rtf textX", 4},
        {"unreadable HTML gives way to text", {{nHtml, cliptest::Narrow("")}, {CF_UNICODETEXT, text}}, L"plainX", -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CFxEdit* pEdit = MakeLoadedEditor({L"X"}, {0, 1});
        const doctest::Bytes before = StoreOf(*pEdit);
        EXPECT_NE(static_cast<DWORD>(DROPEFFECT_NONE), Drop(*pEdit, test.blocks));
        EXPECT_EQ(std::vector<std::wstring>{test.result}, Describe(*pEdit));
        for (int i = 0; i < pEdit->GetParagraph(0).GetLength(); ++i)
        {
            const bool bBold = pEdit->GetParagraph(0).GetFontAt(i)->lfWeight >= FW_BOLD;
            // With nBold 4, indexes 4 to 7 must be bold and the old "X" at 8 must not. With -1 the
            // middle condition is false, so no character may be bold.
            EXPECT_EQ(i >= test.nBold && test.nBold >= 0 && i < test.nBold + 4, bBold) << i;
        }
        // Nothing was selected, so there is no deletion step and a single undo must bring back the
        // start.
        ASSERT_TRUE(pEdit->Undo());
        EXPECT_EQ(before, StoreOf(*pEdit));
    }
}

TEST_F(FxEditDropReadersTest, DroppedHtmlReadsNoLocalOrNetworkPicture)
{
    TempFolder folder;
    const std::string strPicture = CStringA(folder.File(L"pic.png")).GetString();
    CDibImage image;
    ASSERT_TRUE(image.Create(2, 2, 24));
    // The picture really exists on disk, so its absence from the result cannot be put down to a
    // missing file for the two full local paths.
    ASSERT_TRUE(image.SavePngFile(folder.File(L"pic.png")));
    // Four ways to name a picture: a file address, a bare local path, a network share and a
    // relative name.
    const std::string page = "<html><body><p>a<img src=\"file:///" + strPicture + "\"><img src=\"" + strPicture +
                             "\"><img src=\"\\\\qmtest\\share\\pic.png\"><img src=\"pic.png\">b</p></body></html>";
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    Drop(*pEdit, {{GetHtmlClipboardFormat(), HtmlBlock(page.c_str())}});
    // The letters on both sides of the images must meet with no object between them, while the
    // rest of the page is still inserted.
    EXPECT_EQ(std::vector<std::wstring>{L"ab"}, Describe(*pEdit));
}
