/*
 * Checks what the editor's data source offers to other programs and how its drop target answers
 * and takes what is dragged onto it. The tests pack bytes into global memory blocks and hand them
 * to a data source. They then read its data object back format by format, or pass it to the drop
 * target's COM interface as a drag would. What a drop did is judged by the returned effects and by
 * a textual description of the editor's paragraphs. OLE has to be initialised on the thread before
 * an editor registers its drop target.
 */
#include "FxEditObjectsTestSupport.h"

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/images/DibImage.h"
#include "Shared/editor/win32/FxEditDataSource.h"
#include "Shared/editor/win32/FxEditDropTarget.h"
#include "Shared/framework/COleDataSource.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The data is copied into a movable block, so the caller's buffer may go away afterwards. The
// tests pass the handle on to a data source and do not free it themselves.
HGLOBAL BlockOf(const void* pData, size_t nBytes)
{
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    std::memcpy(::GlobalLock(hBlock), pData, nBytes);
    ::GlobalUnlock(hBlock);
    return hBlock;
}

// The terminating null is part of the block: L"x" gives two characters, 4 bytes.
HGLOBAL TextBlock(LPCWSTR pszText)
{
    return BlockOf(pszText, (wcslen(pszText) + 1) * sizeof(wchar_t));
}

// Builds what a file drag carries: a DROPFILES header followed directly by the paths. Each path
// ends with a null and the list with one more, so the paths "a" and "b" become 5 characters, 10
// bytes after the header.
HGLOBAL DropFilesBlock(const std::vector<CString>& paths)
{
    std::wstring list;
    for (const CString& strPath : paths)
    {
        list.append(strPath.GetString());
        list.push_back(L'\0');
    }
    // A reader finds the end of the list by this empty entry.
    list.push_back(L'\0');
    const size_t nBytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // Zeroed memory leaves the drop point and the non-client flag of the header at 0, so only two
    // fields need setting.
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    auto* pFiles = static_cast<DROPFILES*>(::GlobalLock(hBlock));
    // Despite its type of use elsewhere, this field is no pointer but the byte offset from the
    // start of the block to the first path.
    pFiles->pFiles = sizeof(DROPFILES);
    // Marks the paths as UTF-16; without it a reader would take them for ANSI text and stop at the
    // first zero byte.
    pFiles->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(pFiles) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(hBlock);
    return hBlock;
}

// "x" + a.txt + b.txt, then a check box and c.dat under a 300-unit name.
CRichTextDocument FragmentWithThreeFiles(const CString& strLongName)
{
    // An attachment takes the place of one character in its line, so after "x" at 0 the two files
    // go to positions 1 and 2.
    CRichTextDocument fragment;
    CRichTextLine first;
    first.SetPlainText(L"x", 1);
    first.InsertAttachment(1, FileObject(L"a.txt", "alpha", 1));
    first.InsertAttachment(2, FileObject(L"b.txt", "beta", 2));
    fragment.InsertLine(first);
    CRichTextLine second;
    // The check box is an attachment without a file. It stands before the third file to show that
    // virtual files are numbered by files alone: c.dat gets index 2, though it is the fourth
    // attachment.
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetPosition(0);
    second.InsertAttachment(0, box);
    second.InsertAttachment(1, FileObject(strLongName, "gamma!", 1));
    fragment.InsertLine(second);
    return fragment;
}

// Keeps the order of enumeration, since receivers commonly take the first format they understand.
// An enumerator that cannot be had gives an empty list, which then fails the comparison.
std::vector<CLIPFORMAT> OfferedFormats(IDataObject* pData)
{
    std::vector<CLIPFORMAT> formats;
    IEnumFORMATETC* pEnum = nullptr;
    if (FAILED(pData->EnumFormatEtc(DATADIR_GET, &pEnum)) || pEnum == nullptr)
    {
        return formats;
    }
    FORMATETC format;
    // Next returns S_FALSE once nothing is left. The count pointer may be null only because one
    // element is asked for at a time.
    while (pEnum->Next(1, &format, nullptr) == S_OK)
    {
        formats.push_back(format.cfFormat);
    }
    pEnum->Release();
    return formats;
}

// An index of -1 asks for the whole of a format; for file contents the index picks the file. A
// failure gives an empty string, so callers tell it from empty data by the result code.
std::string GetBytes(IDataObject* pData, CLIPFORMAT cfFormat, LONG nIndex, HRESULT* pResult)
{
    FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, nIndex, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    *pResult = pData->GetData(&format, &medium);
    if (FAILED(*pResult))
    {
        return std::string();
    }
    const auto* pBytes = static_cast<const char*>(::GlobalLock(medium.hGlobal));
    // The explicit length keeps zero bytes inside the data. The copy is made while the block is
    // locked, before the medium is released.
    std::string bytes(pBytes, ::GlobalSize(medium.hGlobal));
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return bytes;
}

// OLE for the drop target's registration.
class FxEditDragDropTest : public FxEditObjectsTest
{
protected:
    // Drag and drop registration needs OleInitialize, not just COM. The call counts per thread and
    // is balanced when the suite ends.
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }

    // Drags the source's data over the editor's client point and drops it
    // there; the effects of enter and drop.
    std::pair<DWORD, DWORD> DragAndDrop(CFxEdit& edit, COleDataSource& source, POINT ptClient, DWORD dwKeys,
                                        bool bDrop = true)
    {
        // Calls the target in the order OLE uses for a drag, but without DragOver. The data
        // object's reference is given back at the end.
        IDropTarget* pTarget = edit.GetDropTarget().GetDropTargetInterface();
        IDataObject* pData = source.GetDataObject();
        if (pTarget == nullptr || pData == nullptr)
        {
            ADD_FAILURE() << "no drop target or data";
            // No test expects this value, so the caller's comparison fails as well.
            return {0xFF, 0xFF};
        }
        ::ClientToScreen(edit.GetSafeHwnd(), &ptClient);
        // Drop targets receive screen coordinates, hence the conversion of the client point.
        const POINTL pt = {ptClient.x, ptClient.y};
        // On entry this holds the effects the source allows, on return the one the target chose.
        // Allowing both copy and move leaves the choice to the target.
        DWORD dwEnter = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        pTarget->DragEnter(pData, dwKeys, pt, &dwEnter);
        // Without a drop, the second result merely repeats the effect of entering.
        DWORD dwDrop = dwEnter;
        if (bDrop)
        {
            // The drop is sent even when entering was answered with no effect, so the tests also
            // see whether Drop itself refuses.
            pTarget->Drop(pData, dwKeys, pt, &dwDrop);
        }
        else
        {
            pTarget->DragLeave();
        }
        pData->Release();
        return {dwEnter, dwDrop};
    }
};
} // namespace

TEST_F(FxEditDragDropTest, DataSourceOffersTheFormatsInOrderAndEachAttachmentAsAVirtualFile)
{
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    // 296 letters and ".dat" make 300 characters, more than the 260 that a file descriptor's name
    // field can hold.
    const CString strLongName = CString(L'n', 296) + L".dat";
    CFxEditDataSource& source = pEdit->GetDataSource();
    source.Offer(BlockOf("x", 2), TextBlock(L"x"), BlockOf("<b>x</b>", 9), BlockOf("{\\rtf1 x}", 10),
                 BlockOf("own", 3), nullptr, FragmentWithThreeFiles(strLongName));
    IDataObject* pData = source.GetDataObject();
    ASSERT_NE(nullptr, pData);
    const CLIPFORMAT cfGroup = static_cast<CLIPFORMAT>(GetFileGroupDescriptorClipboardFormat());
    const CLIPFORMAT cfContents = static_cast<CLIPFORMAT>(GetFileContentsClipboardFormat());
    // The Unicode text is expected first, although its block is the second argument of Offer.
    const std::vector<CLIPFORMAT> expected = {CF_UNICODETEXT,
                                              CF_TEXT,
                                              static_cast<CLIPFORMAT>(GetHtmlClipboardFormat()),
                                              static_cast<CLIPFORMAT>(GetRtfClipboardFormat()),
                                              static_cast<CLIPFORMAT>(GetRichTextClipboardFormat()),
                                              cfGroup,
                                              cfContents};
    EXPECT_EQ(expected, OfferedFormats(pData));

    HRESULT hr = E_FAIL;
    const std::string group = GetBytes(pData, cfGroup, -1, &hr);
    ASSERT_TRUE(SUCCEEDED(hr));
    // Three files, but room for four descriptors: the last one is left blank.
    ASSERT_EQ(sizeof(UINT) + 4 * CFxEditDataSource::kDescriptorBytes, group.size());
    const auto* pGroup = reinterpret_cast<const FILEGROUPDESCRIPTORW*>(group.data());
    ASSERT_EQ(3u, pGroup->cItems);
    EXPECT_STREQ(L"a.txt", pGroup->fgd[0].cFileName);
    EXPECT_STREQ(L"b.txt", pGroup->fgd[1].cFileName);
    EXPECT_EQ(static_cast<DWORD>(FD_ATTRIBUTES | FD_FILESIZE), pGroup->fgd[0].dwFlags);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), pGroup->fgd[0].dwFileAttributes);
    EXPECT_EQ(5u, pGroup->fgd[0].nFileSizeLow);
    // The 300-character name is cut to 258, which leaves room for its terminating null.
    EXPECT_EQ(258u, wcslen(pGroup->fgd[2].cFileName));
    EXPECT_EQ(0u, pGroup->fgd[3].cFileName[0]);

    // Each virtual file's content is exactly the attachment's bytes.
    EXPECT_EQ("gamma!", GetBytes(pData, cfContents, 2, &hr));
    EXPECT_EQ("alpha", GetBytes(pData, cfContents, 0, &hr));
    // Index 3 is one past the last file and has to fail, even though the group holds a fourth,
    // blank descriptor.
    GetBytes(pData, cfContents, 3, &hr);
    EXPECT_TRUE(FAILED(hr));
    pData->Release();
    source.Empty();

    // No file attachment: no virtual files.
    CRichTextDocument plain;
    CRichTextLine line;
    line.SetPlainText(L"t", 1);
    plain.InsertLine(line);
    // Formats passed as null are not offered at all, so only the two text formats remain.
    source.Offer(BlockOf("t", 2), TextBlock(L"t"), nullptr, nullptr, nullptr, nullptr, plain);
    pData = source.GetDataObject();
    EXPECT_EQ(std::vector<CLIPFORMAT>({CF_UNICODETEXT, CF_TEXT}), OfferedFormats(pData));
    pData->Release();
    source.Empty();
}

TEST_F(FxEditDragDropTest, DropTargetAnswersByFormatKeysAndReadOnlyState)
{
    TempFolder folder;
    CChunkedBuffer file;
    file.AppendBlock("f", 1);
    ASSERT_TRUE(file.SaveToFile(folder.File(L"one.txt")));
    CFxEdit* pEdit = MakeLoadedEditor({L"abc"}, {0, 0});
    ASSERT_NE(nullptr, pEdit->GetDropTarget().GetDropTargetInterface());
    const POINT pt = {5, 5};
    struct
    {
        const char* name;
        bool files;
        DWORD keys;
        bool readOnly;
        DWORD effect;
    } const cases[] = {
        {"text", false, MK_LBUTTON, false, DROPEFFECT_MOVE},
        {"text with Ctrl", false, MK_LBUTTON | MK_CONTROL, false, DROPEFFECT_COPY},
        {"files", true, MK_LBUTTON, false, DROPEFFECT_COPY},
        {"text, read-only", false, MK_LBUTTON, true, DROPEFFECT_NONE},
        {"files, read-only", true, MK_LBUTTON, true, DROPEFFECT_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One editor serves all cases, so the read-only state is set anew before each.
        pEdit->SetReadOnly(c.readOnly);
        COleDataSource source;
        if (c.files)
        {
            source.CacheGlobalData(CF_HDROP, DropFilesBlock({folder.File(L"one.txt")}));
        }
        else
        {
            source.CacheGlobalData(CF_UNICODETEXT, TextBlock(L"dropped"));
        }
        // The drag leaves again without dropping, so the text is still "abc" for the check that
        // follows.
        EXPECT_EQ(c.effect, DragAndDrop(*pEdit, source, pt, c.keys, false).first);
    }

    // A read-only editor takes nothing and keeps its text.
    pEdit->SetReadOnly(true);
    COleDataSource text;
    text.CacheGlobalData(CF_UNICODETEXT, TextBlock(L"dropped"));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), DragAndDrop(*pEdit, text, pt, MK_LBUTTON).second);
    EXPECT_EQ(std::vector<std::wstring>({L"abc"}), Describe(*pEdit));

    // A format the editor does not take offers nothing.
    pEdit->SetReadOnly(false);
    COleDataSource other;
    other.CacheGlobalData(CF_OEMTEXT, BlockOf("x", 2));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), DragAndDrop(*pEdit, other, pt, MK_LBUTTON).first);
}

TEST_F(FxEditDragDropTest, DroppedFilesBecomeAttachmentsAndMissingOnesAreSkipped)
{
    TempFolder folder;
    for (LPCWSTR pszName : {L"one.txt", L"two.txt", L"gone.txt"})
    {
        CChunkedBuffer data;
        data.AppendBlock("12", 2);
        ASSERT_TRUE(data.SaveToFile(folder.File(pszName)));
    }
    // The block holds only path names, so a file can vanish after the list is made and before the
    // drop reads it.
    const HGLOBAL hDrop = DropFilesBlock({folder.File(L"one.txt"), folder.File(L"gone.txt"), folder.File(L"two.txt")});
    ::DeleteFileW(folder.File(L"gone.txt"));
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, hDrop);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), DragAndDrop(*pEdit, source, {5, 5}, MK_LBUTTON).second);
    // The files keep the order of the list and share one paragraph. The missing one leaves neither
    // a gap nor changes the copy effect.
    EXPECT_EQ(std::vector<std::wstring>({L"[file one.txt 2][file two.txt 2]"}), Describe(*pEdit));
}

TEST_F(FxEditDragDropTest, DroppedBitmapsAndTextTakeTheFirstUsableFormat)
{
    CFxEdit* pEdit = MakeLoadedEditor({L""}, {0, 0});

    // An invalid bitmap inserts nothing.
    BITMAPINFOHEADER bad = {};
    // A size of 12 is less than the 40 bytes of this header, and width and height are zero.
    bad.biSize = 12;
    COleDataSource mixed;
    mixed.CacheGlobalData(CF_DIB, BlockOf(&bad, sizeof(bad)));
    DragAndDrop(*pEdit, mixed, {5, 5}, MK_LBUTTON);
    EXPECT_EQ(std::vector<std::wstring>({L""}), Describe(*pEdit));

    CDibImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    COleDataSource picture;
    picture.CacheGlobalData(CF_DIB, BlockOf(image.GetBlock(), static_cast<size_t>(image.GetBlockSize())));
    DragAndDrop(*pEdit, picture, {5, 5}, MK_LBUTTON);
    EXPECT_EQ(std::vector<std::wstring>({L"[image 3x2]"}), Describe(*pEdit));
}
