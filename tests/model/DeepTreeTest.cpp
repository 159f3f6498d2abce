#include "ModelTestSupport.h"

#include "Shared/controls/ProgressStatus.h"
#include "Shared/core/SearchQuery.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/TreeDefaultFolder.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "app/model/AlarmScheduler.h"
#include "app/model/DueAlarmArray.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Trees far deeper than any call stack: every walk of the model must loop.
namespace
{
const int kLevels = 100000;

// A KeyNote file of one node per level 1..nLevels, each the only child of the
// one before; the last one is titled "bottom", the others are untitled.
void WriteNestedKeyNoteFile(const CString& strPath, int nLevels)
{
    std::string text = "#!GFKNT 2.0\r\n";
    text.reserve(static_cast<size_t>(nLevels) * 32);
    for (int n = 1; n <= nLevels; ++n)
    {
        text += "%-\r\nLV=" + std::to_string(n) + "\r\nND=" + (n == nLevels ? "bottom" : "") + "\r\n%:\r\n";
    }
    std::ofstream file(strPath.GetString(), std::ios::binary);
    file << text;
}

// A tree data stream (as the clipboard holds it) of nLevels nested folders
// titled "f" with a note "bottom" in the deepest one; the items' ids are
// taken from ids in order (top first) when given, else zero. The product's
// folders add a password hint behind their children.
std::vector<BYTE> MakeNestedStream(int nLevels, bool bHints, const std::vector<CRecordId>& ids = {})
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        size_t nItem = 0;
        auto writeCommon = [&](const CString& strTitle)
        {
            ar << strTitle;
            CRecordId id = nItem < ids.size() ? ids[nItem] : CRecordId();
            ++nItem;
            id.Serialize(ar);
            ar << 0; // no attribute block
            ar << 0; // no alarms
        };
        for (int n = 0; n < nLevels; ++n)
        {
            ar << 0; // a folder
            writeCommon(L"f");
            ar << static_cast<DWORD>(0);
            ar << CTreeFolderNode::kDefaultCategory;
        }
        ar << 1; // a note
        writeCommon(L"bottom");
        CRichTextDocument body;
        SerializeRichText(body, ar);
        for (int n = 0; n < nLevels; ++n)
        {
            ar << 2; // the end of the folder's children
            if (bHints)
            {
                ar << CString();
            }
        }
        ar << 2; // the end of the stream
        ar.Close();
    }
    const BYTE* pBytes = file.GetBuffer();
    return std::vector<BYTE>(pBytes, pBytes + file.GetLength());
}

// The node reached by following first children down from the folder, and the
// number of folders passed on the way.
CTreeNode* Deepest(CTreeFolderNode* pFolder, int& nFolders)
{
    nFolders = 0;
    CTreeNode* pNode = pFolder;
    while (pNode->IsFolder() && static_cast<CTreeFolderNode*>(pNode)->GetChildCount(false) > 0)
    {
        pNode = static_cast<CTreeFolderNode*>(pNode)->GetChild(0, false);
        nFolders += pNode->IsFolder() ? 1 : 0;
    }
    return pNode;
}

struct SearchHits : CAppEventSink
{
    std::vector<CTreeNode*> m_nodes;
    bool OnAppEvent(const CAppEvent& event) override
    {
        m_nodes.push_back(GetTreeNodeEventData(event).m_pNode);
        return false;
    }
};
} // namespace

class DeepTreeTest : public ModelTest
{
protected:
    std::vector<CTreeNode*> Search(LPCWSTR pszText)
    {
        SearchHits hits;
        CAppEventListener listener(&hits);
        listener.Subscribe(APPEVT_SEARCH_HIT);
        CProgressStatus progress;
        Root()->Search(CSearchQuery(pszText, false, false, false), progress, listener);
        return hits.m_nodes;
    }

    // The chain of kLevels - 1 folders under the root ending in the note.
    void ExpectImportedChain()
    {
        int nFolders = 0;
        CTreeNode* pBottom = Deepest(Root(), nFolders);
        EXPECT_EQ(kLevels - 1, nFolders);
        ASSERT_TRUE(pBottom->IsNote());
        EXPECT_EQ(CString(L"bottom"), pBottom->GetTitle(false));
        EXPECT_EQ(kLevels + 1, pBottom->GetDepth());
    }
};

TEST_F(DeepTreeTest, AHundredThousandLevelsImportLoadSearchAndDeleteThroughTheBin)
{
    CStringArray paths;
    paths.Add(m_folder.File(L"deep.knt"));
    WriteNestedKeyNoteFile(paths[0], kLevels);
    CImportedItemArray items;
    ASSERT_TRUE(m_pDataCenter->ImportFiles(nullptr, paths, items));
    ASSERT_EQ(static_cast<size_t>(kLevels), items.size());
    m_pDataCenter->InsertImportedItems(items, nullptr, -1);
    items.clear();
    ExpectImportedChain();

    Reopen(); // the old tree goes, the saved one loads
    ExpectImportedChain();
    int nFolders = 0;
    int nNotes = 0;
    EXPECT_EQ(kLevels, Root()->CountItems(&nFolders, &nNotes, 0));
    EXPECT_EQ(kLevels - 1, nFolders);
    EXPECT_EQ(1, nNotes);
    CTreeNode* pBottom = Deepest(Root(), nFolders);
    EXPECT_EQ(pBottom, Root()->FindById(pBottom->GetId(), false));
    std::vector<CTreeNode*> hits = Search(L"bottom");
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(pBottom, hits[0]);
    CDueAlarmArray due;
    m_pDataCenter->GetAlarmScheduler()->CollectDueAlarms(due, false, true);
    EXPECT_EQ(0, due.GetSize());

    CTreeNodeArray top;
    top.Add(Root()->GetChild(0, false));

    // Deleted into the recycle bin, then the bin emptied: no record is left.
    m_dialogs.m_nMessageAnswer = IDYES;
    ASSERT_TRUE(m_pDataCenter->DeleteItems(top, true, nullptr, true, false, kTreeViewFull, nullptr));
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(false);
    ASSERT_NE(nullptr, pBin);
    ASSERT_EQ(1, pBin->GetChildCount(false));
    CTreeNodeArray bin;
    bin.Add(pBin);
    ASSERT_TRUE(m_pDataCenter->DeleteItems(bin, false, nullptr, false, true, kTreeViewFull, nullptr));
    EXPECT_EQ(0, pBin->GetChildCount(false));
    EXPECT_EQ(1u, Database().GetRecordCount(CDataCenter::kRecordFolder)); // the bin
    EXPECT_EQ(0u, Database().GetRecordCount(CDataCenter::kRecordNote));
    Reopen();
    ASSERT_EQ(1, Root()->GetChildCount(false));
    EXPECT_EQ(0, static_cast<CFolderItem*>(Root()->GetChild(0, false))->GetChildCount(false));
}

TEST_F(DeepTreeTest, NestedFoldersPasteIntoTheFileAndStoreTheSameStream)
{
    // Each pasted item gets a record: ten thousand levels keep this quick, far
    // beyond what a recursive walk could take; the engine's test below pastes
    // a hundred thousand.
    const int nLevels = 10000;
    const std::vector<BYTE> stream = MakeNestedStream(nLevels, true);
    CTreeNode* pFirst = nullptr;
    ASSERT_TRUE(Root()->PasteSerializedNodes(-1, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst));
    ASSERT_NE(nullptr, pFirst);
    int nFolders = 0;
    CTreeNode* pBottom = Deepest(Root(), nFolders);
    EXPECT_EQ(nLevels, nFolders);
    EXPECT_EQ(CString(L"bottom"), pBottom->GetTitle(false));
    EXPECT_FALSE(pBottom->GetId().IsZero()); // stored with a record of its own

    // Written again it is the same stream but for the new record ids.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << 0;
        pFirst->Serialize(ar, false, false, false);
        ar << 2;
        ar.Close();
    }
    std::vector<CRecordId> ids;
    for (CTreeNode* pNode = pFirst;; pNode = static_cast<CTreeFolderNode*>(pNode)->GetChild(0, false))
    {
        ids.push_back(pNode->GetId());
        if (!pNode->IsFolder())
        {
            break;
        }
    }
    const std::vector<BYTE> expected = MakeNestedStream(nLevels, true, ids);
    ASSERT_EQ(expected.size(), static_cast<size_t>(file.GetLength()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.GetBuffer()));

    Reopen(); // the saved tree loads back
    pBottom = Deepest(Root(), nFolders);
    EXPECT_EQ(nLevels, nFolders);
    EXPECT_EQ(CString(L"bottom"), pBottom->GetTitle(false));
}

TEST(DeepEngineTree, AHundredThousandNestedFoldersPasteWalkStoreAndGo)
{
    TestLogHost host;
    const std::vector<BYTE> stream = MakeNestedStream(kLevels, false);
    {
        CTreeDefaultFolder root(nullptr, false, CRecordId(1u));
        CTreeNode* pFirst = nullptr;
        ASSERT_TRUE(root.PasteSerializedNodes(0, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst));
        ASSERT_NE(nullptr, pFirst);
        int nFolders = 0;
        CTreeNode* pBottom = Deepest(&root, nFolders);
        EXPECT_EQ(kLevels, nFolders);
        EXPECT_EQ(CString(L"bottom"), pBottom->GetTitle(false));
        EXPECT_EQ(kLevels + 2, pBottom->GetDepth());

        int nNotes = 0;
        EXPECT_EQ(kLevels + 1, root.CountItems(&nFolders, &nNotes, 0));
        CTreeNodeArray nodes;
        root.CollectNodes(nodes, false, true, false);
        ASSERT_EQ(kLevels + 2, nodes.GetSize());
        EXPECT_EQ(pBottom, nodes[nodes.GetSize() - 1]);
        EXPECT_TRUE(root.CanBeCut());
        EXPECT_FALSE(root.ContainsProtectedFolder(false, false));
        EXPECT_GT(root.GetSizeEstimate(), kLevels * 56LL);

        // The store writes the stream it read, byte for byte.
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << 0;
            pFirst->Serialize(ar, false, false, false);
            ar << 2;
            ar.Close();
        }
        ASSERT_EQ(stream.size(), static_cast<size_t>(file.GetLength()));
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.GetBuffer()));
        // Filtered view: everything hidden, then the bottom note shown again
        // opens its whole chain.
        root.ResetVisible(false);
        EXPECT_FALSE(pFirst->IsVisible());
        pBottom->SetVisible(true, false);
        EXPECT_TRUE(pFirst->IsVisible());
        static_cast<CTreeFolderNode*>(pFirst)->SetExpandedFlag(kTreeViewFull, true);
        CTreeNodeArray rows;
        root.CollectDisplayedRows(rows, kTreeViewFiltered, false, false);
        EXPECT_EQ(kLevels + 1, rows.GetSize());
        EXPECT_EQ(kLevels + 1, root.GetDisplayedRowCount(kTreeViewFiltered, true));

        CString strText;
        pFirst->AppendPlainText(strText, false, false);
        EXPECT_EQ(84 * kLevels, strText.GetLength()); // a separator behind each child
    } // the tree goes without recursing
}

TEST_F(DeepTreeTest, DeepTreeExportsEveryLevel)
{
    // Five thousand levels lie beyond what a recursive walk could take and
    // keep the export quick.
    const int nLevels = 5000;
    CStringArray paths;
    paths.Add(m_folder.File(L"deep.knt"));
    WriteNestedKeyNoteFile(paths[0], nLevels);
    CImportedItemArray items;
    ASSERT_TRUE(m_pDataCenter->ImportFiles(nullptr, paths, items));
    m_pDataCenter->InsertImportedItems(items, nullptr, -1);
    CTreeNodeArray top;
    top.Add(Root()->GetChild(0, false));
    m_dialogs.m_strFileAnswer = m_folder.File(L"deep.txt");
    m_pDataCenter->ExportItems(nullptr, &top);
    std::string bytes;
    {
        std::ifstream in(m_dialogs.m_strFileAnswer.GetString(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_TRUE(m_dialogs.m_messages.empty()) << CStringA(m_dialogs.m_messages[0]).GetString();
    // Untitled folders add a backslash each to the paths below the root.
    const std::string strRoot = CStringA(Root()->GetTitle(true)).GetString();
    EXPECT_NE(std::string::npos, bytes.find(" , path: " + strRoot + "\\ (depth: 2)")) << bytes.substr(0, 80);
    EXPECT_NE(std::string::npos, bytes.find(" , path: " + strRoot + std::string(nLevels - 1, '\\') + " (depth: " +
                                            std::to_string(nLevels) + ")"));
    EXPECT_NE(std::string::npos, bytes.find("[Note] bottom, path: " + strRoot + std::string(nLevels, '\\') +
                                            "bottom (depth: " + std::to_string(nLevels + 1) + ")"));
}
