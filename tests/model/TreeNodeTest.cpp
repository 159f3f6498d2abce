// The engine's tree nodes: moving, indexing, counting, titles, paths and the
// tree data stream.
#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeRichTextNote.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Index -1 appends, so notes added in turn keep that order, which the index checks below rely on.
CTreeNode* AddNote(CTreeFolderNode& folder, LPCWSTR pszTitle)
{
    CTreeNode* pNote = folder.AddChildNote(false, CRecordId(), -1, 0, false);
    pNote->SetTitle(pszTitle, false);
    return pNote;
}

// Joins the direct children's titles in order, hidden ones included, so that with one-letter
// titles a whole child order compares as one string.
CString Titles(CTreeFolderNode& folder)
{
    CString strTitles;
    for (int i = 0; i < folder.GetChildCount(false); ++i)
    {
        strTitles += folder.GetChild(i, false)->GetTitle(false);
    }
    return strTitles;
}

std::vector<BYTE> Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers what it is given, so it is closed before the file's length is taken;
        // otherwise the tail of the stream could be missing.
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}
} // namespace

class TreeNodeTest : public ::testing::Test
{
protected:
    TreeNodeTest() : m_root(nullptr, false, CRecordId(1u))
    {
        m_root.SetTitle(L"Notes", false);
        for (LPCWSTR psz : {L"a", L"b", L"c", L"d", L"e", L"f"})
        {
            AddNote(m_root, psz);
        }
    }

    TestLogHost m_host;
    CTreeDefaultFolder m_root;
};

TEST_F(TreeNodeTest, MovingWithinAFolderSkipsItsOwnPosition)
{
    CTreeNode* pThird = m_root.GetChild(2, false);
    EXPECT_FALSE(pThird->MoveTo(&m_root, 2, false, false));
    EXPECT_EQ(CString(L"abcdef"), Titles(m_root));
    // The target index counts c in its old place: 5 means before f, and once c is taken out it
    // lands at index 4, giving abdecf.
    EXPECT_TRUE(pThird->MoveTo(&m_root, 5, false, false));
    EXPECT_EQ(CString(L"abdecf"), Titles(m_root));
    EXPECT_FALSE(m_root.MoveTo(&m_root, 0, false, false));
}

TEST_F(TreeNodeTest, RealIndexCountsOnlyVisibleChildren)
{
    m_root.GetChild(0, false)->ResetVisible(false);
    EXPECT_EQ(1, m_root.GetRealIndex(0, true, true));
    for (int i = 0; i < 6; ++i)
    {
        if (i != 1 && i != 3 && i != 4)
        {
            m_root.GetChild(i, false)->ResetVisible(false);
        }
    }
    // Only three children are visible, so 7 is past the end; the result is then 3, equal to the
    // visible count and not to the real count of 6.
    EXPECT_EQ(3, m_root.GetRealIndex(7, true, true));
    EXPECT_EQ(3, m_root.GetChildCount(true));
    EXPECT_EQ(m_root.GetChild(3, false), m_root.GetChild(1, true));
}

TEST_F(TreeNodeTest, CountingTitlesAndPaths)
{
    CTreeDefaultFolder root(nullptr, false, CRecordId(1u));
    root.SetTitle(L"Notes", false);
    auto* pWork = static_cast<CTreeFolderNode*>(root.AddChildFolder(false, CRecordId(2u), -1, 0, false));
    pWork->SetTitle(L"Work", false);
    CTreeNode* pPlan = AddNote(*pWork, L"Plan");
    AddNote(*pWork, L"Other");
    CTreeNode* pUntitled = AddNote(root, L"");
    int nFolders = 0;
    int nNotes = 0;
    EXPECT_EQ(4, root.CountItems(&nFolders, &nNotes, 0));
    EXPECT_EQ(1, nFolders);
    EXPECT_EQ(3, nNotes);

    CString strPath;
    pPlan->GetPath(strPath, false, false);
    EXPECT_EQ(CString(L"Work\\Plan"), strPath);
    strPath.Empty();
    pPlan->GetPath(strPath, true, true);
    EXPECT_EQ(CString(L"\"link://Notes\\Work\\Plan\""), strPath);
    strPath.Empty();
    // The root is left out of its descendants' plain paths, but its own path is its title rather
    // than an empty string.
    root.GetPath(strPath, false, false);
    EXPECT_EQ(CString(L"Notes"), strPath);

    // A note with neither title nor text gives an empty string; once it has a body, the title
    // falls back to the first paragraph in quotes, here just the two quotes.
    EXPECT_TRUE(pUntitled->GetTitle(true).IsEmpty());
    CRichTextDocument body;
    SetDocumentPlainText(body, L"\r\nHello world");
    static_cast<CTreeNoteNode*>(pUntitled)->SetDocument(body, false);
    EXPECT_EQ(CString(L"\"\""), pUntitled->GetTitle(true)); // the first paragraph is empty
    EXPECT_EQ(pWork, root.FindById(CRecordId(2u), true));
    EXPECT_EQ(&root, root.FindById(CRecordId(1u), true));
    // An empty id finds nothing, even though the notes here were added with one.
    EXPECT_EQ(nullptr, root.FindById(CRecordId(), true));
}

TEST_F(TreeNodeTest, StreamEndsAtAnUnknownRecordAndKeepsWhatWasRead)
{
    CTreeDefaultFolder source(nullptr, false, CRecordId(1u));
    source.SetTitle(L"Copied", false);
    AddNote(source, L"child");
    std::vector<BYTE> bytes = Stored(
        [&](CArchive& ar)
        {
            // Each item in the stream follows an int saying what it is: 0 for a folder, 1 for a
            // note as in the next test. 7 is neither, so reading stops there and the paste still
            // succeeds.
            ar << 0;
            source.Serialize(ar, false, false, false);
            ar << 7;
            ar << 1; // never read
        });
    CTreeNode* pFirst = nullptr;
    ASSERT_TRUE(m_root.PasteSerializedNodes(1, false, bytes.data(), static_cast<UINT32>(bytes.size()), &pFirst));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(CString(L"Copied"), pFirst->GetTitle(false));
    EXPECT_EQ(pFirst, m_root.GetChild(1, false));
    EXPECT_EQ(7, m_root.GetChildCount(false));
    EXPECT_EQ(1, static_cast<CTreeFolderNode*>(pFirst)->GetChildCount(false));
}

TEST_F(TreeNodeTest, OverlongAttributeDataIsSkippedOnLoad)
{
    std::vector<BYTE> bytes = Stored(
        [](CArchive& ar)
        {
            // A note's fields in stream order: title, id, attribute length and bytes, alarm count,
            // text and a closing int. The loader has to pass over exactly 201 bytes, or the alarm
            // count and the text would be read from the wrong place.
            ar << CString(L"note");
            CRecordId id(9u);
            id.Serialize(ar);
            ar << 201;
            std::vector<BYTE> skipped(201, 0xAB);
            ar.Write(skipped.data(), 201);
            ar << 0; // no alarms
            CRichTextDocument empty;
            SerializeRichText(empty, ar);
            ar << 2;
        });
    // The int 1 in little-endian bytes, announcing a note; it is put in front by hand because the
    // lambda above writes only the note's own fields.
    std::vector<BYTE> stream = {1, 0, 0, 0};
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    CTreeNode* pFirst = nullptr;
    ASSERT_TRUE(m_root.PasteSerializedNodes(-1, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(CString(L"note"), pFirst->GetTitle(false));
    EXPECT_EQ(nullptr, pFirst->GetExtAttributes(false));
    EXPECT_EQ(nullptr, pFirst->GetAlarms(false));
    EXPECT_EQ(7, m_root.GetChildCount(false));
}
