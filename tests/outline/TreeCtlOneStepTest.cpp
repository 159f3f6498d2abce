// Moves and pastes of tree items land whole or not at all: a save that fails
// half-way puts everything back where it was.
#include "Shared/document/ClipboardFormats.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/themes/UISound.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Titles = std::vector<std::wstring>;

// The tree as indented titles, every folder open or not.
void DumpTree(CTreeFolderNode* pFolder, int nDepth, std::wstring& out)
{
    // Starts at the children, so the folder passed in is not listed itself. The sample gives "A\n
    // a1\n  a2\n    x\nB\n", with two spaces per level.
    for (int i = 0; i < pFolder->GetChildCount(false); ++i)
    {
        CTreeNode* pChild = pFolder->GetChild(i, false);
        out += std::wstring(static_cast<size_t>(nDepth) * 2, L' ') + pChild->GetTitle(false).GetString() + L"\n";
        if (pChild->IsFolder())
        {
            DumpTree(static_cast<CTreeFolderNode*>(pChild), nDepth + 1, out);
        }
    }
}

std::vector<BYTE> StreamOf(CTreeNodeArray& nodes)
{
    CMemFile data, text;
    WriteItemsClipboardPayload(nodes, false, data, text, false);
    // The length is read before Detach, which hands the buffer to this function; it is copied into
    // the vector and then freed here.
    const UINT nSize = static_cast<UINT>(data.GetLength());
    BYTE* pBytes = data.Detach();
    std::vector<BYTE> bytes(pBytes, pBytes + nSize);
    free(pBytes);
    return bytes;
}

class TreeCtlOneStepTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void SetUp() override
    {
        // The base creates m_pRoot, which MakeSample fills.
        TreeCtlTest::SetUp();
        SetUISoundHook([](LPCWSTR, int) {});
        MakeSample();
    }
    void TearDown() override
    {
        SetUISoundHook(nullptr);
        TreeCtlTest::TearDown();
    }
    // The middle of a row, over its title (level of the row itself).
    CPoint AtRow(int nRow) const
    {
        const RECT& area = m_pTree->GetRowsArea();
        return CPoint(area.right - 8, RowY(nRow));
    }
    std::wstring Dump()
    {
        std::wstring out;
        DumpTree(m_pRoot.get(), 0, out);
        return out;
    }
};

TEST_F(TreeCtlOneStepTest, AMoveThatCannotBeStoredHalfWayPutsTheMovedItemsBack)
{
    struct Case
    {
        const char* name;
        bool showRoot;
        int row;          // drop row
        int failing;      // 0 root, 1 A, 2 a2
        int savesBefore;  // saves of that folder that still work
        bool sameParentB; // B (a root item) is dragged first instead of a1
    };
    // With the root hidden the rows are A 0, a1 1, a2 2, x 3, B 4, so a drop at row 4 goes after B
    // into the root. The first case lets the root store a1 and fails on x; the next two fail the
    // first save of a2 or A, the folder an item leaves. The last shows the root as row 0 and moves
    // B within its own folder before x fails.
    const Case cases[] = {
        {"second item's new folder fails", false, 4, 0, 1, false},
        {"second item's old folder fails", false, 4, 2, 0, false},
        {"first item's old folder fails", false, 4, 1, 0, false},
        {"an item moved earlier in its own folder goes back", true, 0, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old control goes first, because MakeTree constructs the new one before the
        // assignment to m_pTree would destroy the old.
        m_pTree.reset();
        CTreeCtl& tree = MakeTree(c.showRoot);
        tree.SelectNode(m_pX, false, false);
        const std::wstring before = Dump();
        CTreeFolderNode* folders[] = {m_pRoot.get(), m_pA, m_pA2};
        // Armed after the tree is built and the dump taken, so that no save during setup uses up
        // the count.
        CTestFolder::s_pFailingFolder = folders[c.failing];
        CTestFolder::s_nSavesBeforeFault = c.savesBefore;
        const CRecordId first = c.sameParentB ? m_pB->GetId() : m_pA1->GetId();
        EXPECT_FALSE(tree.DropMovedItems({first, m_pX->GetId()}, AtRow(c.row)));
        EXPECT_EQ(nullptr, CTestFolder::s_pFailingFolder) << "the fault was not reached";
        EXPECT_EQ(before, Dump());
        // Dump compares titles only; this checks that x itself, not a copy, is back in a2.
        EXPECT_EQ(m_pA2, m_pX->GetParent());
    }
    // Without a fault the same move lands whole.
    m_pTree.reset();
    CTreeCtl& tree = MakeTree(false);
    tree.SelectNode(m_pX, false, false);
    EXPECT_TRUE(tree.DropMovedItems({m_pA1->GetId(), m_pX->GetId()}, AtRow(4)));
    EXPECT_EQ(L"A\n  a2\nB\na1\nx\n", Dump());
}

TEST_F(TreeCtlOneStepTest, APasteThatCannotBeReadOrStoredWholeLeavesNothing)
{
    CTreeNodeArray nodes;
    nodes.Add(m_pA);
    nodes.Add(m_pB);
    const std::vector<BYTE> stream = StreamOf(nodes);
    const std::vector<BYTE> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() * 2 / 3));
    const std::wstring before = Dump();
    struct Case
    {
        const char* name;
        const std::vector<BYTE>* bytes;
        bool failSave;
    };
    const Case cases[] = {
        {"stream cut off inside the second item", &cut, false},
        {"target folder cannot be stored", &stream, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Null matches no folder in SaveToStorage, so the cut stream meets no save fault. In the
        // other case the count of 0 fails the first save of a2.
        CTestFolder::s_pFailingFolder = c.failSave ? m_pA2 : nullptr;
        CTestFolder::s_nSavesBeforeFault = 0;
        // Not a real node address, so the null check below proves that a failed paste writes the
        // out pointer.
        CTreeNode* pFirst = reinterpret_cast<CTreeNode*>(1);
        EXPECT_FALSE(
            m_pA2->PasteSerializedNodes(0, false, c.bytes->data(), static_cast<UINT32>(c.bytes->size()), &pFirst));
        EXPECT_EQ(nullptr, pFirst);
        EXPECT_EQ(before, Dump());
    }
    CTreeNode* pFirst = nullptr;
    // The fault disarmed itself when it fired, so the same paste can now be stored.
    ASSERT_TRUE(m_pA2->PasteSerializedNodes(0, false, stream.data(), static_cast<UINT32>(stream.size()), &pFirst));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(CString(L"A"), pFirst->GetTitle(false));
    // Index 0 puts both copies ahead of x. The stream was written before any paste, so the inner
    // a2 holds just x and not a further A.
    EXPECT_EQ(L"A\n  a1\n  a2\n    A\n      a1\n      a2\n        x\n    B\n    x\nB\n", Dump());
}
} // namespace
