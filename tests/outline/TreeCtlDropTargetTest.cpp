/*
 * Puts data into an OLE data source and plays a drag against the tree control, calling its
 * registered drop target with a screen point over a chosen row. The helpers build global memory
 * blocks for text, bitmaps and tree nodes; Drag sends enter, then drop or leave, and hands back
 * the effects of both steps. The tests check those effects, the rows and the selection against a
 * sample whose five rows are A, a1, a2, x and B, numbered 0 to 4. OLE is initialized for the whole
 * suite and shut down only after the shared parent is released.
 */
#include "Shared/document/ClipboardFormats.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/framework/COleDataSource.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeDropTarget.h"
#include "Shared/themes/UISound.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Titles = std::vector<std::wstring>;

// Copies the bytes into a movable block, the kind OLE data transfer uses for global memory. The
// caller gets the handle; here each one goes to a COleDataSource.
HGLOBAL BlockOf(const void* pBytes, size_t nSize)
{
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
    std::memcpy(::GlobalLock(hData), pBytes, nSize);
    ::GlobalUnlock(hData);
    return hData;
}

HGLOBAL TextBlock(const std::wstring& text)
{
    // CF_UNICODETEXT data ends at a null character, so the terminator is part of the block: L"x"
    // takes 4 bytes.
    return BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// The tree data stream of the nodes.
HGLOBAL TreeDataBlock(CTreeNodeArray& nodes)
{
    CMemFile data, text;
    EXPECT_TRUE(WriteItemsClipboardPayload(nodes, false, data, text, false));
    // The length is read before Detach, which takes the buffer out of the file and leaves it to be
    // freed here.
    const UINT nSize = static_cast<UINT>(data.GetLength());
    BYTE* pBytes = data.Detach();
    HGLOBAL hData = BlockOf(pBytes, nSize);
    free(pBytes);
    return hData;
}

// Drags through the tree's registered drop target (OLE), as another window would.
class TreeCtlDropTargetTest : public TreeCtlTest
{
protected:
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite()
    {
        ReleaseSharedParent();
        ::OleUninitialize();
    }
    void SetUp() override
    {
        TreeCtlTest::SetUp();
        SetUISoundHook([](LPCWSTR, int) {});
        MakeSample();
        MakeTree();
        m_pTree->EnableDrag(true);
    }
    void TearDown() override
    {
        SetUISoundHook(nullptr);
        TreeCtlTest::TearDown();
    }
    // Enter at the row's title, then drop (or leave); the effects of both.
    std::pair<DWORD, DWORD> Drag(COleDataSource& source, int nRow, DWORD dwKeys, bool bDrop = true)
    {
        IDropTarget* pTarget = m_pTree->GetDropTarget()->GetDropTargetInterface();
        IDataObject* pData = source.GetDataObject();
        if (pTarget == nullptr || pData == nullptr)
        {
            ADD_FAILURE() << "no drop target or data";
            return {0xFF, 0xFF};
        }
        const RECT title = m_pTree->GetTitleRect(nRow);
        POINT pt = {(title.left + title.right) / 2, RowY(nRow)};
        m_pTree->ClientToScreen(&pt);
        const POINTL at = {pt.x, pt.y};
        // The effect goes in as what the source allows and comes out as what the tree chose.
        DWORD dwEnter = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        pTarget->DragEnter(pData, dwKeys, at, &dwEnter);
        // Sampled between enter and drop or leave, since the marker is gone afterwards.
        m_bMarkerWhileOver = m_pTree->IsDropMarkerShown();
        DWORD dwDrop = dwEnter;
        if (bDrop)
        {
            pTarget->Drop(pData, dwKeys, at, &dwDrop);
        }
        else
        {
            pTarget->DragLeave();
        }
        pData->Release();
        return {dwEnter, dwDrop};
    }
    bool m_bMarkerWhileOver = false;
};

TEST_F(TreeCtlDropTargetTest, EffectsFollowTheFormatsTheKeysAndThePosition)
{
    struct Case
    {
        const char* name;
        UINT format;
        bool enabled;
        DWORD keys;
        DWORD effect;
    };
    const Case cases[] = {
        {"text moves", CF_UNICODETEXT, true, MK_LBUTTON, DROPEFFECT_MOVE},
        {"text with Ctrl copies", CF_UNICODETEXT, true, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {"file names always copy", GetFileNameClipboardFormat(), true, MK_LBUTTON, DROPEFFECT_COPY},
        {"dropped files always copy", CF_HDROP, true, MK_LBUTTON, DROPEFFECT_COPY},
        {"a format the tree does not take", CF_OEMTEXT, true, MK_LBUTTON, DROPEFFECT_NONE},
        {"dragging not enabled", CF_UNICODETEXT, false, MK_LBUTTON, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pTree->EnableDrag(c.enabled);
        COleDataSource source;
        // The block is text whatever the format says; the drag leaves without dropping, so the
        // answer rests on the format, the keys and the drag setting.
        source.CacheGlobalData(static_cast<CLIPFORMAT>(c.format), TextBlock(L"x"));
        EXPECT_EQ(c.effect, Drag(source, 1, c.keys, false).first);
        EXPECT_EQ(c.effect != DROPEFFECT_NONE, m_bMarkerWhileOver);
        EXPECT_FALSE(m_pTree->IsDropMarkerShown()); // the leave hid it
    }
    // Tree data of the selected folder over its own child: no position.
    m_pTree->EnableDrag(true);
    // Row 3 is x, which lies inside a2, and a folder cannot be put into itself, so no effect is
    // offered.
    m_pTree->SelectNode(m_pA2, false, false);
    CTreeNodeArray nodes;
    nodes.Add(m_pA2);
    COleDataSource own;
    own.CacheGlobalData(static_cast<CLIPFORMAT>(GetTreeDataClipboardFormat(false)), TreeDataBlock(nodes));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Drag(own, 3, MK_LBUTTON, false).first);
}

TEST_F(TreeCtlDropTargetTest, DroppedTextBecomesANoteAtTheMarkerAndIsSelected)
{
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, TextBlock(L"first line\nsecond"));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Drag(source, 1, MK_LBUTTON).second);
    ASSERT_EQ(6, m_pTree->GetRowCount());
    CTreeNode* pNew = m_pTree->GetRowNode(2); // after a1, in A
    EXPECT_EQ(m_pA, pNew->GetParent());
    EXPECT_EQ(pNew, m_pTree->GetSelectedNode());
    CRichTextDocument body;
    ASSERT_TRUE(static_cast<CTreeNoteNode*>(pNew)->GetDocument(body));
    EXPECT_FALSE(body.IsEmpty());
    CString strText;
    static_cast<CTreeNoteNode*>(pNew)->GetPlainText(strText);
    EXPECT_NE(-1, strText.Find(L"second"));

    // Empty text adds nothing.
    COleDataSource empty;
    // The block is not empty: it holds just the terminator.
    empty.CacheGlobalData(CF_UNICODETEXT, TextBlock(L""));
    Drag(empty, 1, MK_LBUTTON);
    EXPECT_EQ(6, m_pTree->GetRowCount());
}

TEST_F(TreeCtlDropTargetTest, ADroppedBitmapBecomesANoteHoldingThePicture)
{
    // A packed 2 x 2 24-bit bitmap (rows padded to 4 bytes).
    struct
    {
        BITMAPINFOHEADER header;
        BYTE pixels[16];
    } dib = {};
    // A 24-bit row of 2 pixels is 6 bytes, padded to 8, so two rows fill the 16 bytes. With no
    // colour table at this depth, the pixels follow the header directly.
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 2;
    dib.header.biHeight = 2;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 24;
    dib.header.biCompression = BI_RGB;
    dib.header.biSizeImage = sizeof(dib.pixels);
    std::memset(dib.pixels, 0x80, sizeof(dib.pixels));
    COleDataSource source;
    source.CacheGlobalData(CF_DIB, BlockOf(&dib, sizeof(dib)));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Drag(source, 4, MK_LBUTTON).second);
    ASSERT_EQ(6, m_pTree->GetRowCount());
    auto* pNew = static_cast<CTreeNoteNode*>(m_pTree->GetRowNode(5));
    EXPECT_EQ(pNew, m_pTree->GetSelectedNode());
    CRichTextDocument body;
    ASSERT_TRUE(pNew->GetDocument(body));
    ASSERT_EQ(1, body.GetLineCount());
    EXPECT_EQ(1, body.GetLine(0)->GetAttachmentCount());

    // A block that is no bitmap adds nothing.
    COleDataSource broken;
    // 12 bytes are too few even for the 40-byte header.
    broken.CacheGlobalData(CF_DIB, BlockOf("not a bitmap", 12));
    Drag(broken, 4, MK_LBUTTON);
    EXPECT_EQ(6, m_pTree->GetRowCount());
}

TEST_F(TreeCtlDropTargetTest, TreeDataIsCopiedUnlessTheDragStartedHereAsAMove)
{
    CTreeNodeArray nodes;
    nodes.Add(m_pX);
    // From elsewhere: a copy after B, the original stays.
    COleDataSource copy;
    copy.CacheGlobalData(static_cast<CLIPFORMAT>(GetTreeDataClipboardFormat(false)), TreeDataBlock(nodes));
    Drag(copy, 4, MK_LBUTTON);
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"x", L"B", L"x"}), RowTitles());
    // The selection is on the new x in row 5, not on the original in row 3.
    EXPECT_NE(m_pX, m_pTree->GetSelectedNode());
    EXPECT_EQ(5, m_pTree->GetCurrentRow());

    // Started in this tree and moved: x itself goes after a1.
    m_pTree->SelectNode(m_pX, false, false);
    // No mouse drag began in this tree, so the test records the dragged ids by hand; with them and
    // the move form of the format, the tree moves the node instead of adding a copy. They are
    // cleared after the drop.
    m_pTree->SetDragSourceItems({m_pX->GetId()}, false);
    COleDataSource move;
    move.CacheGlobalData(static_cast<CLIPFORMAT>(GetTreeDataClipboardFormat(true)), TreeDataBlock(nodes));
    Drag(move, 1, MK_LBUTTON);
    m_pTree->ClearDragSourceItems();
    EXPECT_EQ((Titles{L"A", L"a1", L"x", L"a2", L"B", L"x"}), RowTitles());
    // x is the same node under a new parent, so m_pX stays valid; the last x in the list is the
    // copy from the first drop.
    EXPECT_EQ(m_pA, m_pX->GetParent());
    EXPECT_EQ(m_pX, m_pTree->GetSelectedNode());
}
} // namespace
