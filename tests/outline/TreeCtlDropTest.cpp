/*
 * Checks where a drag over the tree would drop its data, what a drop does to the nodes, how the
 * edges scroll during a drag, and how far the mouse must move before a drag begins. The drop tests
 * turn a row and a tree level into a mouse point, ask the tree for a position and compare its
 * target, index and marker row, in both layout directions. The scroll tests record timer starts
 * and stops through a hook and send the ticks by hand. Hooks and the simulated mouse button
 * outlive a single tree, so the fixtures reset them in TearDown.
 */
#include "Shared/controls/SScrollBar.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/themes/UISound.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// A drop case on the sample A {a1, a2 {x}}, B (rows 0..4): the mouse over a
// row at a tree level (0 = the title), with the current item (null = none)
// and internal or external data; what the tree answers.
struct DropCase
{
    const char* name;
    int row;
    int level;
    bool external;
    // With -1 the test selects nothing, so the current row of the case before stays; the cases
    // that use -1 are external ones, which ignore it.
    int currentRow;
    bool ok;
    int targetRow; // -1: the hidden root
    int index;
    // The marker stands before this row; 5, one past the last row, is the end of the list.
    int markerRow;
};

// Where ok is false, the last three fields are fillers that the test does not compare. Worked case
// "two places on": a1 is dragged over a2 at level 2, a place directly in A. It goes after a2,
// index 2 counted with a1 still in its old place, and the marker is at row 4 because x, row 3,
// belongs to a2.
const DropCase kDropCases[] = {
    {"on a folder: its first child", 0, 0, true, -1, true, 0, 0, 1},
    {"on a note: after it in its folder", 1, 0, true, -1, true, 0, 1, 2},
    {"on the last note of a sub-folder", 3, 0, true, -1, true, 2, 1, 4},
    {"left to the folder's level", 3, 3, true, -1, true, 2, 1, 4},
    {"further left: after the sub-folder", 3, 2, true, -1, true, 0, 2, 4},
    {"at the edge: after the top folder", 3, 1, true, -1, true, -1, 1, 4},
    {"top-level note: after it in the root", 4, 0, true, -1, true, -1, 2, 5},
    {"below the last row: clamped", 99, 0, true, -1, true, -1, 2, 5},
    {"into a folder inside the dragged one", 3, 0, false, 0, false, 0, 0, 0},
    {"onto the dragged folder itself", 0, 0, false, 0, false, 0, 0, 0},
    {"right before itself", 0, 0, false, 1, false, 0, 0, 0},
    {"right after itself", 1, 0, false, 1, false, 0, 0, 0},
    {"two places on", 2, 2, false, 1, true, 0, 2, 4},
    {"external data ignores the selection", 0, 0, true, 1, true, 0, 0, 1},
};

class TreeCtlDropTest : public TreeCtlTest, public ::testing::WithParamInterface<bool>
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void TearDown() override
    {
        CTreeCtl::SetTimerHook(nullptr);
        // Undoes the direction that a mirrored run has set, before the base class tears down.
        m_host.SetRightToLeft(false);
        TreeCtlTest::TearDown();
    }
    // A point in the row (clamped rows below the last) at a tree level.
    CPoint At(int nRow, int nLevel)
    {
        const CTreeCtl& tree = *m_pTree;
        const int s = m_host.Skin().GetScale();
        // The vertical middle of the row. The scroll position is not taken into account, so this
        // fits a tree that is scrolled to its top.
        const int y = tree.GetRowsArea().top + nRow * tree.GetRowHeight() + tree.GetRowHeight() / 2;
        const RECT& area = tree.GetRowsArea();
        int nOffset = 0;
        if (nLevel == 0)
        {
            // Eight pixels short of the far edge, which lies in the title part: in an area 200
            // wide the offset is 192.
            nOffset = (area.right - area.left) - 8;
        }
        else if (nLevel > 1)
        {
            // The middle of a column 14 * s wide. At scale 1, level 2 gives 7 and level 3 gives
            // 21; level 1 keeps offset 0, the very edge.
            nOffset = (nLevel - 2) * 14 * s + 7 * s; // the root is hidden
        }
        // Mirrored rows start at the right edge, so the same offset is measured from there.
        return CPoint(IsMirroredLayout(false) ? area.right - nOffset : area.left + nOffset, y);
    }
};

TEST_P(TreeCtlDropTest, DropPositionsFollowTheRowAndTheLevelUnderTheMouse)
{
    ASSERT_TRUE(m_host.SetRightToLeft(GetParam()));
    MakeSample();
    CTreeCtl& tree = MakeTree();
    for (const DropCase& c : kDropCases)
    {
        SCOPED_TRACE(c.name);
        if (c.currentRow >= 0)
        {
            tree.SelectNode(tree.GetRowNode(c.currentRow), false, false);
        }
        const TreeDropPosition pos = tree.HitTestDrop(At(c.row, c.level), c.external);
        EXPECT_EQ(c.ok, pos.ok);
        // Without a position there is nothing to compare; continue, not a fatal check, lets the
        // remaining cases run.
        if (!c.ok || !pos.ok)
        {
            continue;
        }
        EXPECT_EQ(c.targetRow >= 0 ? tree.GetRowNode(c.targetRow) : m_pRoot.get(), pos.target);
        EXPECT_EQ(c.index, pos.index);
        EXPECT_EQ(c.markerRow, pos.markerRow);
    }
}

TEST_P(TreeCtlDropTest, ACollapsedFolderTakesTheItemsFirstAndAShownRootHasItsOwnRow)
{
    ASSERT_TRUE(m_host.SetRightToLeft(GetParam()));
    MakeSample();
    // Flag set 0 belongs to the unfiltered view. It is cleared before the tree is made, so the
    // first rows already show a2 collapsed.
    m_pA2->SetExpandedFlag(0, false);
    CTreeCtl& tree = MakeTree(true);
    // Rows: root, A, a1, a2 (collapsed), B.
    ASSERT_EQ(5, tree.GetRowCount());
    TreeDropPosition pos = tree.HitTestDrop(At(3, 0), true);
    ASSERT_TRUE(pos.ok);
    EXPECT_EQ(m_pA2, pos.target);
    EXPECT_EQ(0, pos.index);
    EXPECT_EQ(4, pos.markerRow);
    // Level 1 is the shown root's column: after A, before B.
    const RECT& area = tree.GetRowsArea();
    const int s = m_host.Skin().GetScale();
    // At() counts its levels for a hidden root, so the root's column is computed here by hand: 7 *
    // s is the middle of the first column.
    const int x = IsMirroredLayout(false) ? area.right - 7 * s : area.left + 7 * s;
    pos = tree.HitTestDrop(CPoint(x, At(3, 0).y), true);
    ASSERT_TRUE(pos.ok);
    EXPECT_EQ(m_pRoot.get(), pos.target);
    // A is child 0 of the root, so index 1 lies between A and B; the marker skips A's shown
    // children and stands before B, row 4.
    EXPECT_EQ(1, pos.index);
    EXPECT_EQ(4, pos.markerRow);
}

TEST_P(TreeCtlDropTest, DroppedItemsMoveInTheirOrderAndTheFirstIsSelected)
{
    using Titles = std::vector<std::wstring>;
    ASSERT_TRUE(m_host.SetRightToLeft(GetParam()));
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.EnableMultiSelection(true);
    tree.SetFocus();
    // a1 current, x in the group: both go after B, a1 first.
    tree.SelectNode(m_pA1, false, false);
    Click(3, true);
    ASSERT_EQ(2, tree.GetSelectedCount());
    // The point is on B, so the position is index 2 in the root. x leaves a2 for the root, and a2
    // stays as an empty folder in row 1.
    EXPECT_TRUE(tree.DropMovedItems({m_pA1->GetId(), m_pX->GetId()}, At(4, 0)));
    EXPECT_EQ((Titles{L"A", L"a2", L"B", L"a1", L"x"}), RowTitles());
    EXPECT_EQ(m_pA1, tree.GetSelectedNode());
    EXPECT_EQ(m_pRoot.get(), m_pX->GetParent());

    // A folder into its own child: no position, nothing moves.
    tree.SelectNode(m_pA, false, false);
    // After the first move row 1 is a2, a child of the dragged A.
    EXPECT_FALSE(tree.DropMovedItems({m_pA->GetId()}, At(1, 0)));
    EXPECT_EQ((Titles{L"A", L"a2", L"B", L"a1", L"x"}), RowTitles());

    // Into a collapsed folder: first, and the folder opens.
    m_pA->SetExpandedFlag(0, false);
    // Setting the flag on the node does not refresh the rows, so the tree must be rebuilt before
    // the row positions are used again.
    tree.RebuildRows(false, true);
    tree.SelectNode(m_pB, false, false);
    EXPECT_TRUE(tree.DropMovedItems({m_pB->GetId()}, At(0, 0)));
    EXPECT_TRUE(m_pA->IsExpanded(0));
    EXPECT_EQ((Titles{L"A", L"B", L"a2", L"a1", L"x"}), RowTitles());
    EXPECT_EQ(m_pB, tree.GetSelectedNode());
}

INSTANTIATE_TEST_SUITE_P(PlainAndMirrored, TreeCtlDropTest, ::testing::Values(false, true));

class TreeCtlAutoScrollTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    void SetUp() override
    {
        TreeCtlTest::SetUp();
        // The lambda holds this fixture's address, so TearDown has to remove it before the fixture
        // is destroyed.
        CTreeCtl::SetTimerHook([this](CTreeCtl*, UINT_PTR nId, bool bStart) { m_calls.emplace_back(nId, bStart); });
        SetUISoundHook([](LPCWSTR, int) {});
    }
    void TearDown() override
    {
        CTreeCtl::SetTimerHook(nullptr);
        SetUISoundHook(nullptr);
        TreeCtlTest::TearDown();
    }
    // In pixels: the tests compare it with multiples of the row height.
    INT64 Pos() const { return m_pTree->GetScrollBar()->GetPos(); }
    std::vector<std::pair<UINT_PTR, bool>> m_calls;
};

TEST_F(TreeCtlAutoScrollTest, EdgesRunTheirTimerAndEachTickScrollsOneNotch)
{
    for (int i = 0; i < 40; ++i)
    {
        Note(nullptr, (L"n" + std::to_wstring(i)).c_str());
    }
    CTreeCtl& tree = MakeTree(false, 200, 160);
    CSScrollBar* pBar = tree.GetScrollBar();
    ASSERT_TRUE(pBar->IsWindowVisible());
    // The position must change in full within the tick, and one line per notch makes a tick worth
    // exactly one row height; the sums with h below rest on both settings.
    pBar->EnableSmoothScrolling(false);
    pBar->SetWheelLinesSource([]() { return 1; });
    RECT client = {};
    tree.GetClientRect(&client);
    const int h = tree.GetRowHeight();
    const int x = (tree.GetRowsArea().left + tree.GetRowsArea().right) / 2;

    // At the top nothing scrolls up.
    EXPECT_TRUE(tree.UpdateDropMarker(CPoint(x, client.top + 1), true));
    EXPECT_TRUE(m_calls.empty());
    // The bottom zone: the down timer runs once; a tick scrolls a notch.
    EXPECT_TRUE(tree.UpdateDropMarker(CPoint(x, client.bottom - h), true));
    ASSERT_EQ(1u, m_calls.size());
    EXPECT_EQ(std::make_pair(CTreeCtl::kScrollDownTimer, true), m_calls[0]);
    EXPECT_TRUE(tree.IsTimerRunning(CTreeCtl::kScrollDownTimer));
    tree.UpdateDropMarker(CPoint(x, client.bottom - 1), true);
    EXPECT_EQ(1u, m_calls.size());
    tree.SendMessage(WM_TIMER, CTreeCtl::kScrollDownTimer, 0);
    tree.SendMessage(WM_TIMER, CTreeCtl::kScrollDownTimer, 0);
    EXPECT_EQ(2 * h, Pos());
    // Just above the zone both stop and the position stays.
    tree.UpdateDropMarker(CPoint(x, client.bottom - h - 1), true);
    EXPECT_FALSE(tree.IsTimerRunning(CTreeCtl::kScrollDownTimer));
    EXPECT_EQ(std::make_pair(CTreeCtl::kScrollDownTimer, false), m_calls.back());
    EXPECT_EQ(2 * h, Pos());
    // The top zone now scrolls up; the down timer is not started again.
    tree.UpdateDropMarker(CPoint(x, client.top + h - 1), true);
    EXPECT_TRUE(tree.IsTimerRunning(CTreeCtl::kScrollUpTimer));
    tree.SendMessage(WM_TIMER, CTreeCtl::kScrollUpTimer, 0);
    EXPECT_EQ(h, Pos());
    // Hiding the marker stops the timer; a late tick does nothing.
    tree.HideDropMarker();
    EXPECT_FALSE(tree.IsTimerRunning(CTreeCtl::kScrollUpTimer));
    EXPECT_FALSE(tree.IsDropMarkerShown());
    tree.SendMessage(WM_TIMER, CTreeCtl::kScrollUpTimer, 0);
    EXPECT_EQ(h, Pos());
    EXPECT_EQ(std::make_pair(CTreeCtl::kScrollUpTimer, false), m_calls.back());
}

TEST_F(TreeCtlAutoScrollTest, ThePaintedMarkerFollowsThePointAndAPlaceWithoutPositionHidesIt)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    // With false as the last argument of UpdateDropMarker the current item counts as the dragged
    // one, so this selection decides which places are refused.
    tree.SelectNode(m_pA, false, false);
    const RECT& area = tree.GetRowsArea();
    const int x = area.right - 8;
    // Over B with A dragged: after B in the root.
    EXPECT_TRUE(tree.UpdateDropMarker(CPoint(x, tree.GetRowTop(4) + 2), false));
    EXPECT_TRUE(tree.IsDropMarkerShown());
    // Over x, inside the dragged folder A: no position, the marker goes.
    EXPECT_FALSE(tree.UpdateDropMarker(CPoint(x, tree.GetRowTop(3) + 2), false));
    EXPECT_FALSE(tree.IsDropMarkerShown());
    EXPECT_FALSE(tree.UpdateDropMarker(CPoint(x, tree.GetRowTop(3) + 2), false));
}

// Records the drag that the control starts.
class CDragProbeTree : public CTreeCtl
{
public:
    using CTreeCtl::CTreeCtl;
    // Does not call the base, so the test sees just the counts; m_nNodes keeps the size of the
    // latest call.
    void OnStartDrag(const CTreeNodeArray& nodes) override
    {
        ++m_nStarts;
        m_nNodes = static_cast<int>(nodes.GetSize());
    }
    int m_nStarts = 0;
    int m_nNodes = 0;
};

class TreeCtlDragStartTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    static void HoldLeftButton(bool bDown)
    {
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // The high bit means pressed. Mouse messages sent by hand do not change this table, so the
        // button has to be set here as well; the other keys keep their state.
        state[VK_LBUTTON] = bDown ? 0x80 : 0;
        ::SetKeyboardState(state);
    }
    void TearDown() override
    {
        HoldLeftButton(false);
        TreeCtlTest::TearDown();
    }
};

TEST_F(TreeCtlDragStartTest, ADragStartsOnlyAfterMoreThanTwoPixelsWithTheButtonHeld)
{
    MakeSample();
    auto pProbe = std::make_unique<CDragProbeTree>(m_pRoot.get(), false, m_host.Language(), false);
    // Ownership moves to the fixture below, so the test keeps a plain pointer for the probe's own
    // members.
    CDragProbeTree* pTree = pProbe.get();
    AdoptTree(std::move(pProbe));
    pTree->EnableDrag(true);
    pTree->SetFocus();
    const RECT title = pTree->GetTitleRect(1);
    const CPoint press((title.left + title.right) / 2, RowY(1));
    auto move = [&](int dx, int dy)
    { pTree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + dx, press.y + dy)); };
    HoldLeftButton(true);
    pTree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_TRUE(pTree->IsDragArmed());
    // Offsets count from the press point, not from the last move. Two pixels on both axes are not
    // enough; three on one axis are.
    move(2, -2);
    move(-2, 2);
    EXPECT_EQ(0, pTree->m_nStarts);
    move(0, 3);
    EXPECT_EQ(1, pTree->m_nStarts);
    EXPECT_EQ(1, pTree->m_nNodes);
    EXPECT_FALSE(pTree->IsDragArmed());
    move(0, 9); // once per press
    EXPECT_EQ(1, pTree->m_nStarts);
    // Without the button held nothing starts.
    pTree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
    HoldLeftButton(false);
    pTree->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    // The distance is sufficient and the message still carries MK_LBUTTON; the released button in
    // the key state is what prevents the drag.
    move(6, 0);
    EXPECT_EQ(1, pTree->m_nStarts);
}
} // namespace
