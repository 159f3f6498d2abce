/*
 * Checks how the control turns the node tree into rows and keeps rows, current item and history in
 * step while nodes, expand flags and the filter change. Tests alter nodes directly and then call
 * RebuildRows, or send an item event and let the next paint rebuild. The rows depend on the filter
 * mode, since each mode reads its own expand flags and the filtered one also the visible marks.
 * Row depth counts the root as level 1 even when it is hidden. Deleted nodes stay referenced by
 * the rows until a rebuild, so nothing may use them in between.
 */
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/AppEvents.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/outline/TreeWalk.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Titles = std::vector<std::wstring>;

class TreeCtlModelTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    int Selections() const { return m_pParent->Count(UWM_SELECTION_CHANGED); }
};

TEST_F(TreeCtlModelTest, RowsFollowTheExpandFlagsOfEachFilterMode)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"x", L"B"}), RowTitles());
    // The hidden root takes level 1, so A and B are at 2 and x, inside A and a2, is at 4.
    const int depths[] = {2, 3, 3, 4, 2};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(depths[i], tree.GetRowDepth(i)) << i;
    }
    EXPECT_EQ(0, tree.GetCurrentRow());

    // The filtered view: only visible nodes, and its own expand flags.
    m_pRoot->ResetVisible(false);
    // Marking x also brings in its folders: the rows below show A and a2, but not a1.
    m_pX->SetVisible(true, false);
    m_pB->SetVisible(true, false);
    // The first argument is the filter mode whose flag is set. The root needs its flag in mode 1
    // too, or the filtered view would have no rows.
    m_pA->SetExpandedFlag(1, false);
    m_pRoot->SetExpandedFlag(1, true);
    tree.SetFilterMode(1);
    EXPECT_EQ((Titles{L"A", L"B"}), RowTitles());
    tree.SelectNode(m_pA, true, false);
    EXPECT_FALSE(tree.ActivateRow(true, 0)); // redraw asked: false
    EXPECT_TRUE(m_pA->IsExpanded(1));
    EXPECT_EQ((Titles{L"A", L"a2", L"x", L"B"}), RowTitles());

    // Collapsing in the normal view leaves the filtered flags alone.
    tree.SetFilterMode(0);
    tree.SelectNode(m_pA, true, false);
    // The row is looked up anew because the switch of mode has rebuilt the list.
    tree.ActivateRow(false, tree.RowOfNode(m_pA));
    EXPECT_EQ((Titles{L"A", L"B"}), RowTitles());
    EXPECT_TRUE(m_pA->IsExpanded(1));
    tree.SetFilterMode(1);
    EXPECT_EQ((Titles{L"A", L"a2", L"x", L"B"}), RowTitles());
}

TEST_F(TreeCtlModelTest, ShownRootIsTheFirstRowAndAnEmptyTreeHasNoCurrentRow)
{
    CTreeCtl& empty = MakeTree();
    EXPECT_EQ(0, empty.GetRowCount());
    EXPECT_EQ(-1, empty.GetCurrentRow());
    EXPECT_EQ(nullptr, empty.GetSelectedNode());
    Note(nullptr, L"n");
    empty.RebuildRows(false, true);
    EXPECT_EQ(0, empty.GetCurrentRow()); // none before: the first row

    m_pRoot->SetTitle(L"root", false);
    CTreeCtl& shown = MakeTree(true);
    EXPECT_EQ((Titles{L"root", L"n"}), RowTitles());
    // The same level as for a hidden root, so depths do not depend on whether the root is shown.
    EXPECT_EQ(1, shown.GetRowDepth(0));
}

// Line and highlight codes per level, for each choice of current row.
TEST_F(TreeCtlModelTest, ConnectorCodesAndTheHighlightedPath)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    // One list per row, one code per level. The last entry of a2 is 1 while it is open and becomes
    // 0 when it is collapsed at the end of the test.
    const std::vector<std::vector<int>> lines = {{6, 2}, {6, 4, 0}, {6, 5, 1}, {6, 6, 5, 0}, {6, 6}};
    struct Case
    {
        int current;
        std::vector<std::vector<int>> highlights;
    };
    // For the top-level items, rows 0 and 4, the expected codes are all 6: with the root hidden no
    // path leads to them. Between current x and current a2 only rows 2 and 3 differ, since the
    // path ends one level earlier.
    const Case cases[] = {
        {3, {{6, 2}, {6, 3, 6}, {6, 5, 1}, {6, 6, 5, 0}, {6, 6}}},
        {2, {{6, 2}, {6, 3, 6}, {6, 5, 0}, {6, 6, 6, 6}, {6, 6}}},
        {1, {{6, 2}, {6, 5, 0}, {6, 6, 6}, {6, 6, 6, 6}, {6, 6}}},
        {0, {{6, 6}, {6, 6, 6}, {6, 6, 6}, {6, 6, 6, 6}, {6, 6}}},
        {4, {{6, 6}, {6, 6, 6}, {6, 6, 6}, {6, 6, 6, 6}, {6, 6}}},
    };
    for (const Case& c : cases)
    {
        tree.SelectNode(tree.GetRowNode(c.current), false, false);
        for (int r = 0; r < tree.GetRowCount(); ++r)
        {
            // The bound comes from the tree, so each table row must have as many entries as the
            // row's depth, or the index runs past its end.
            for (int level = 0; level < tree.GetRowDepth(r); ++level)
            {
                EXPECT_EQ(lines[r][level], tree.GetLineCode(r, level)) << "row " << r << " level " << level;
                EXPECT_EQ(c.highlights[r][level], tree.GetHighlightCode(r, level))
                    << "current " << c.current << " row " << r << " level " << level;
            }
        }
    }
    // A collapsed folder with children: a plain stub, no line down.
    tree.SelectNode(m_pA2, false, false);
    tree.ActivateRow(false, 2);
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"B"}), RowTitles());
    EXPECT_EQ(0, tree.GetLineCode(2, 2));
    EXPECT_EQ(5, tree.GetLineCode(2, 1));
}

TEST_F(TreeCtlModelTest, SelectingNotifiesTheOwnerAndRevealsHiddenItemsOnlyWhenAsked)
{
    MakeSample();
    m_pA2->SetExpandedFlag(0, false);
    CTreeCtl& tree = MakeTree();
    EXPECT_TRUE(tree.SelectNode(m_pB, true, false));
    EXPECT_EQ(1, Selections());
    EXPECT_EQ(m_pB, tree.GetSelectedNode());
    EXPECT_TRUE(tree.SelectNode(m_pB, true, false)); // already current: nothing sent
    EXPECT_EQ(1, Selections());
    // Relies on no sample item having the id 999. A failed search leaves the current item alone.
    EXPECT_FALSE(tree.SelectNodeById(CRecordId(999), true, false));
    EXPECT_EQ(m_pB, tree.GetSelectedNode());

    // The last argument allows revealing. Without it an item that has no row is refused; with it
    // the collapsed folder is opened first.
    EXPECT_FALSE(tree.SelectNode(m_pX, true, false)); // inside a collapsed folder
    EXPECT_TRUE(tree.SelectNodeById(m_pX->GetId(), true, true));
    EXPECT_EQ(m_pX, tree.GetSelectedNode());
    EXPECT_TRUE(m_pA2->IsExpanded(0));

    // Hidden by filtering: revealing switches the filter off.
    m_pRoot->ResetVisible(false);
    m_pB->SetVisible(true, false);
    tree.SetFilterMode(1);
    EXPECT_EQ((Titles{L"B"}), RowTitles());
    EXPECT_FALSE(tree.SelectNode(m_pA1, true, false));
    EXPECT_EQ(1, tree.GetFilterMode());
    EXPECT_TRUE(tree.SelectNode(m_pA1, true, true));
    EXPECT_EQ(0, tree.GetFilterMode());
    EXPECT_EQ(m_pA1, tree.GetSelectedNode());
}

TEST_F(TreeCtlModelTest, RebuildAfterTheCurrentItemWentAwayClampsOrResets)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SelectNode(m_pB, true, false);
    // The folder deletes the node, so m_pB must not be used after this.
    m_pRoot->DeleteChild(1, false); // B, the last row
    tree.RebuildRows(false, true);
    EXPECT_EQ(3, tree.GetCurrentRow()); // x, clamped to the last row
    const int nSent = Selections();
    EXPECT_GT(nSent, 1);
    tree.SelectNode(m_pA1, true, false);
    m_pA->DeleteChild(0, false);
    // With true the current row goes back to the first one, although row 1 still exists after a1
    // is gone.
    tree.RebuildRows(true, true);
    EXPECT_EQ(0, tree.GetCurrentRow());
}

TEST_F(TreeCtlModelTest, HistoryGoesBackAndForwardAndDropsDeletedItems)
{
    MakeSample();
    CTestNote* pC = Note(nullptr, L"C");
    CTestNote* pD = Note(nullptr, L"D");
    CTreeCtl& tree = MakeTree();
    // Removes what making the tree has recorded, so the history holds just the selections below.
    tree.ClearHistory();
    EXPECT_FALSE(tree.CanGoBack());
    tree.SelectNode(m_pA1, true, false);
    tree.SelectNode(m_pB, true, false);
    tree.SelectNode(pC, true, false);
    EXPECT_TRUE(tree.CanGoBack());
    EXPECT_FALSE(tree.CanGoForward());
    tree.GoBack();
    EXPECT_EQ(m_pB, tree.GetSelectedNode());
    EXPECT_TRUE(tree.CanGoForward());
    tree.GoForward();
    EXPECT_EQ(pC, tree.GetSelectedNode());
    tree.GoBack();
    // The cursor is on B, so the new entry replaces everything after it: {a1, B, C} becomes {a1,
    // B, D}.
    tree.SelectNode(pD, true, false); // drops C from the forward history
    EXPECT_FALSE(tree.CanGoForward());
    EXPECT_EQ((std::vector<CRecordId>{m_pA1->GetId(), m_pB->GetId(), pD->GetId()}), tree.GetHistory());

    // B, next to the cursor, is deleted: going back skips to a1.
    m_pRoot->DeleteChild(tree.RowOfNode(m_pB) == 4 ? 1 : 1, false);
    tree.RebuildRows(false, true);
    tree.GoBack();
    EXPECT_EQ(m_pA1, tree.GetSelectedNode());
    // The entry of B is removed, not merely skipped, which leaves a1 and D.
    EXPECT_EQ(2u, tree.GetHistory().size());
    // Moving through the history never adds to it.
    tree.GoForward();
    EXPECT_EQ(pD, tree.GetSelectedNode());
    EXPECT_EQ(2u, tree.GetHistory().size());
}

TEST_F(TreeCtlModelTest, ItemEventsMarkTheRowsForRebuildingExceptTheTitleBeingRenamed)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    CAppEvent children = MakeTreeNodeEvent(APPEVT_ITEM_CHANGED, m_pA, kTreeChangeChildren, nullptr);
    CAppEvent body = MakeTreeNodeEvent(APPEVT_ITEM_CHANGED, m_pA, kTreeChangeBody, nullptr);
    CAppEvent hidden = MakeTreeNodeEvent(APPEVT_ITEM_CHANGED, m_pRoot.get(), kTreeChangeChildren, nullptr);
    // Rows do not show the body, so this change needs no rebuild.
    EXPECT_FALSE(tree.OnAppEvent(body));
    EXPECT_FALSE(tree.OnAppEvent(hidden)); // the hidden root is no row
    EXPECT_FALSE(tree.IsNeedsRebuild());
    Note(m_pA, L"a3");
    // The event just marks the rows as outdated; the list itself is still the old one here.
    EXPECT_TRUE(tree.OnAppEvent(children));
    EXPECT_TRUE(tree.IsNeedsRebuild());
    // Paints at once instead of waiting for the message loop, so the next checks see the new rows.
    tree.UpdateWindow(); // the paint rebuilds
    EXPECT_FALSE(tree.IsNeedsRebuild());
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"x", L"a3", L"B"}), RowTitles());
}

TEST_F(TreeCtlModelTest, ScrollBarAppearsExactlyWhenTheRowsDoNotFitAndBannerPushesRowsDown)
{
    for (int i = 0; i < 10; ++i)
    {
        Note(nullptr, L"n");
    }
    CTreeCtl& tree = MakeTree(false, 200, 100);
    const int h = tree.GetRowHeight();
    // A copy, so area.top still holds the place without a banner when it is compared at the end.
    const RECT area = tree.GetRowsArea();
    RECT client = {};
    tree.GetClientRect(&client);
    const int nBorder = area.top - client.top;
    // Exactly fitting: no bar; one pixel short: the bar.
    for (int extra : {0, -1})
    {
        tree.MoveWindow(10, 10, 200, 10 * h + 2 * nBorder + extra);
        EXPECT_EQ(extra < 0, tree.GetScrollBar()->IsWindowVisible() != FALSE) << extra;
    }
    tree.MoveWindow(10, 10, 200, 300);
    tree.EnableBanner(true, L"Filtered view");
    tree.SetFilterMode(1);
    const RECT banner = tree.GetBannerRect();
    EXPECT_GT(banner.bottom, banner.top);
    // Three pixels separate the banner from the first row.
    EXPECT_EQ(banner.bottom + 3, tree.GetRowsArea().top);
    tree.SetFilterMode(0);
    EXPECT_EQ(area.top, tree.GetRowsArea().top);
}

// Explicit stacks: a chain far deeper than the call stack would allow.
TEST_F(TreeCtlModelTest, AVeryDeepChainBuildsAndFindsWithoutRecursion)
{
    CTestFolder* pParent = nullptr;
    const int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i)
    {
        pParent = Folder(pParent, L"f");
    }
    // Released from the bottom at the end: a folder deletes its children.
    struct ReleaseChain
    {
        CTreeFolderNode* bottom;
        CTreeFolderNode* root;
        ~ReleaseChain()
        {
            // Starts above the bottom folder, which is empty, and stops below the root, which is
            // left with a single childless folder.
            for (CTreeFolderNode* p = bottom->GetParent(); p != nullptr && p != root;)
            {
                CTreeFolderNode* pUp = p->GetParent();
                p->DeleteChildNodes();
                p = pUp;
            }
        }
    } release{pParent, m_pRoot.get()};
    m_pRoot->SetExpandedFlag(0, true);
    std::vector<TreeWalkRow> rows;
    CollectTreeRows(m_pRoot.get(), 0, false, rows);
    ASSERT_EQ(static_cast<size_t>(kDepth), rows.size());
    // The hidden root is level 1 and the first folder level 2, so the last one is at 20001.
    EXPECT_EQ(kDepth + 1, rows.back().depth);
    EXPECT_EQ(pParent, FindTreeNodeById(m_pRoot.get(), pParent->GetId(), true));
    // Leaves the control a single row at first; revealing the bottom folder then has to open the
    // chain from the top.
    static_cast<CTreeFolderNode*>(m_pRoot->GetChild(0, false))->SetExpandedFlag(0, false);
    CTreeCtl& tree = MakeTree();
    EXPECT_EQ(1, tree.GetRowCount());
    EXPECT_TRUE(tree.SelectNodeById(pParent->GetId(), false, true));
    EXPECT_EQ(kDepth, tree.GetRowCount());
    EXPECT_EQ(kDepth - 1, tree.GetCurrentRow());
    // The tree must go before release runs, because its rows point to the nodes that are deleted
    // there.
    m_pTree.reset();
}
} // namespace
