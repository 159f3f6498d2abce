/*
 * Puts text and tree items on the system clipboard and reads them back as raw bytes, then pastes
 * the bytes of a copied folder into another folder and compares the two subtrees after reopening
 * the file. The clipboard is shared by the whole desktop, so another program using it during the
 * run can disturb the results. The tests copy first and read afterwards, and rely on nothing that
 * was there before.
 */
#include "ModelTestSupport.h"

#include "Shared/document/ClipboardFormats.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeNodeArray.h"

#include <vector>

namespace
{
// The clipboard's data in a format, copied out; empty when absent.
std::vector<BYTE> ReadClipboard(UINT nFormat)
{
    std::vector<BYTE> data;
    // Opening fails while another window holds the clipboard; the caller then gets the same empty
    // result as for an absent format.
    if (!OpenClipboard(nullptr))
    {
        return data;
    }
    // The handle stays the clipboard's property: it is not freed here, and the bytes are copied
    // before the clipboard is closed.
    HGLOBAL hData = GetClipboardData(nFormat);
    if (hData != nullptr)
    {
        const BYTE* pData = static_cast<const BYTE*>(GlobalLock(hData));
        // GlobalSize may be larger than the size asked for, so there can be extra bytes after the
        // real data.
        data.assign(pData, pData + GlobalSize(hData));
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return data;
}
} // namespace

TEST(ClipboardFormats, RegisteredOnceWithTheirNames)
{
    UINT nPlain = GetTreeDataClipboardFormat(false);
    ASSERT_NE(0u, nPlain);
    EXPECT_EQ(nPlain, GetTreeDataClipboardFormat(false));
    EXPECT_EQ(CString(L"Tarvessa Tree Data"), GetClipboardFormatDisplayName(nPlain));
    EXPECT_EQ(CString(L"Tarvessa Tree Data v100"), GetClipboardFormatDisplayName(GetTreeDataClipboardFormat(true)));
    EXPECT_EQ(CString(L"Tarvessa Rich Text Format"), GetClipboardFormatDisplayName(GetRichTextClipboardFormat()));
    EXPECT_EQ(CString(L"Unformatted Text"), GetClipboardFormatDisplayName(CF_UNICODETEXT));
    EXPECT_EQ(CString(L"Device-Independent Bitmap"), GetClipboardFormatDisplayName(CF_DIB));
    EXPECT_EQ(CString(), GetClipboardFormatDisplayName(CF_BITMAP));
}

TEST(ClipboardFormats, EmptyTextIsCopiedAsItsTerminator)
{
    CopyTextToClipboard(L"");
    std::vector<BYTE> data = ReadClipboard(CF_UNICODETEXT);
    // At least, not exactly, two bytes, because the block may be rounded up; the first two form
    // the terminator.
    ASSERT_GE(data.size(), 2u);
    EXPECT_EQ(0, data[0] | data[1]);
    CopyTextToClipboard(L"link://x");
    data = ReadClipboard(CF_UNICODETEXT);
    EXPECT_EQ(CString(L"link://x"), CString(reinterpret_cast<const wchar_t*>(data.data())));
}

class ClipboardTest : public ModelTest
{
};

TEST_F(ClipboardTest, CopiedFolderPastesBackAsTheSameTree)
{
    ASSERT_TRUE(m_pDataCenter->GenerateSampleTree(false, false, false, true, false));
    auto* pFamily = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    CTreeNodeArray items;
    items.Add(pFamily);
    ASSERT_TRUE(CopyItemsToClipboard(items, false));
    EXPECT_TRUE(IsTreeDataOnClipboard(false));
    // The two arguments stand for separate formats, and copying with false must not offer the v100
    // one.
    EXPECT_FALSE(IsTreeDataOnClipboard(true));

    std::vector<BYTE> text = ReadClipboard(CF_UNICODETEXT);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(-1, CString(reinterpret_cast<const wchar_t*>(text.data())).Find(L"Family Records"));

    std::vector<BYTE> stream = ReadClipboard(GetTreeDataClipboardFormat(false));
    ASSERT_FALSE(stream.empty());
    auto* pTarget = AddFolder(Root(), L"Target");
    CTreeNode* pFirst = nullptr;
    ASSERT_TRUE(pTarget->PasteSerializedNodes(0, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst));
    ASSERT_EQ(1, pTarget->GetChildCount(false));
    // The original stays in the same tree, so the copy needs an id of its own.
    EXPECT_NE(pFamily->GetId(), pFirst->GetId());

    // Comparing after a reload checks what was saved, not what is in memory. The nodes are looked
    // up again by position, with Target as the root's second child.
    Reopen();
    auto* pOriginal = static_cast<CFolderItem*>(Root()->GetChild(0, false));
    auto* pCopy = static_cast<CFolderItem*>(static_cast<CFolderItem*>(Root()->GetChild(1, false))->GetChild(0, false));
    std::wstring original;
    std::wstring pasted;
    DumpTree(pOriginal, 0, original);
    DumpTree(pCopy, 0, pasted);
    EXPECT_EQ(original, pasted);
    // Guards against two empty or nearly empty dumps passing as equal.
    EXPECT_GT(original.size(), 200u);
    CString strBody;
    auto* pPastedPets = static_cast<CFolderItem*>(pCopy->GetChild(3, false));
    // Note text is fetched separately by id, so this shows that the body was copied under the new
    // id too.
    ASSERT_TRUE(m_pDataCenter->GetNoteText(pPastedPets->GetChild(0, false)->GetId(), strBody));
    EXPECT_EQ(0, strBody.Find(L"Write here."));
}
