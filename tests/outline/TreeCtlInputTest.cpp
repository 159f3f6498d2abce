/*
 * Drives the tree with mouse and keyboard messages and checks the selection, the expanded folders,
 * the rename field and the notices to the parent window. Most tests build a small node tree, make
 * the control over it, send input and then read rows or titles back. Renaming opens an edit field
 * over the current row, and its text reaches the node when the field closes. Some notices travel
 * through the message queue, so those tests pump messages before they check. Tests with raw
 * messages depend on the simulated Ctrl and Shift state left by earlier input.
 */
#include "Shared/controls/PrivateMessages.h"
#include "Shared/outline/TreeRenameEdit.h"
#include "tests/outline/TreeCtlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Titles = std::vector<std::wstring>;

class TreeCtlInputTest : public TreeCtlTest
{
protected:
    static void TearDownTestSuite() { ReleaseSharedParent(); }
    // A flat list n0 .. n(count - 1) with multi-selection.
    CTreeCtl& FlatTree(int nCount, int cy = 300)
    {
        // Notes without a parent folder go directly under the root, so row numbers equal the
        // numbers in the titles.
        for (int i = 0; i < nCount; ++i)
        {
            Note(nullptr, (L"n" + std::to_wstring(i)).c_str());
        }
        CTreeCtl& tree = MakeTree(false, 200, cy);
        tree.EnableMultiSelection(true);
        tree.SetFocus();
        return tree;
    }
    // Walks the rows from top to bottom, so the result is ascending whatever the order of the
    // clicks, and the current row is part of it.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < m_pTree->GetRowCount(); ++r)
        {
            if (m_pTree->IsNodeSelected(m_pTree->GetRowNode(r)))
            {
                rows.push_back(r);
            }
        }
        return rows;
    }
};

TEST_F(TreeCtlInputTest, ClicksWithCtrlAndShiftBuildTheMultiSelection)
{
    CTreeCtl& tree = FlatTree(6);
    Click(1);
    EXPECT_EQ(1, tree.GetCurrentRow());
    EXPECT_EQ(1, m_pParent->Count(UWM_SELECTION_CHANGED));
    // Shift: the range from the current row; the current row stays. The
    // group survives the release only while the modifier is held, so the
    // clicks here press and release with it held.
    Click(3, false, true);
    EXPECT_EQ(1, tree.GetCurrentRow());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SelectedRows());
    EXPECT_EQ(3, tree.GetSelectedCount());
    // Ctrl adds a row and leaves the current row.
    Click(5, true);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), SelectedRows());
    EXPECT_EQ(1, tree.GetCurrentRow());
    // Ctrl on the current row with two or more others: the topmost of them
    // becomes current.
    Click(1, true);
    // Of the group {1, 2, 3, 5} row 1 drops out, and 2 is the topmost of the remaining rows.
    EXPECT_EQ(2, tree.GetCurrentRow());
    // Ctrl on a selected row removes it.
    Click(5, true);
    EXPECT_EQ((std::vector<int>{2, 3}), SelectedRows());

    // A plain click on another selected row keeps the group until the button
    // comes up without Ctrl or Shift.
    HoldKeys(false, false);
    const RECT title = tree.GetTitleRect(3);
    const LPARAM at = MAKELPARAM(title.left + 5, RowY(3));
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The press alone moves the current row; the group shrinks to that row at the release.
    EXPECT_EQ(3, tree.GetCurrentRow());
    EXPECT_EQ((std::vector<int>{2, 3}), SelectedRows());
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ((std::vector<int>{3}), SelectedRows());
}

TEST_F(TreeCtlInputTest, CtrlClickOnTheCurrentRowWithOneOtherChangesNothing)
{
    CTreeCtl& tree = FlatTree(4);
    Click(0);
    Click(2, true);
    // Unlike the case with two or more others, the current row does not pass on to row 2.
    Click(0, true);
    EXPECT_EQ(0, tree.GetCurrentRow());
}

TEST_F(TreeCtlInputTest, ClickOnAFolderIconTogglesItAndDoubleClickTogglesTheCurrentFolder)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    // The icon has its own rectangle beside the title; a press inside it toggles the folder, while
    // the same press on the title would just select it.
    const RECT icon = tree.GetIconRect(0);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(icon.left + 2, RowY(0)));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(icon.left + 2, RowY(0)));
    EXPECT_EQ((Titles{L"A", L"B"}), RowTitles());
    // Row 0 is current after the icon click, so the double-click opens A again.
    Click(0, false, false, WM_LBUTTONDBLCLK);
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"x", L"B"}), RowTitles());
    // A click on the title only selects.
    Click(2);
    EXPECT_EQ(5, tree.GetRowCount());
    EXPECT_EQ(m_pA2, tree.GetSelectedNode());
}

TEST_F(TreeCtlInputTest, AttributeIconClickReachesTheVirtualWithTheIconNumber)
{
    // Logs each call as {row, icon number, 1 for the left button or 0 for the right}.
    struct CIconTree : CTreeCtl
    {
        using CTreeCtl::CTreeCtl;
        bool OnIconClicked(int nRow, int nIcon, CPoint, bool bLeft) override
        {
            clicks.push_back({nRow, nIcon, bLeft ? 1 : 0});
            return true;
        }
        std::vector<std::vector<int>> clicks;
    };
    CTestNote* pNote = Note(nullptr, L"n");
    pNote->m_look.icons = {7, 9};
    // A local object, so it is destroyed before the fixture tears down the nodes it shows.
    CIconTree tree(m_pRoot.get(), false, m_host.Language(), false);
    ASSERT_TRUE(tree.Create(m_pParent));
    tree.MoveWindow(10, 10, 200, 200);
    // The second argument is the position in the icon list, not the icon number: position 1 holds
    // icon 9, which is the number that OnIconClicked receives.
    const RECT second = tree.GetAttributeIconRect(0, 1);
    const int y = (second.top + second.bottom) / 2;
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 1, y));
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(tree.GetAttributeIconRect(0, 0).left + 1, y));
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 9, 1}, {0, 7, 0}}), tree.clicks);
}

TEST_F(TreeCtlInputTest, NavigationKeysMoveTheCurrentRowAndShiftExtendsTheSelection)
{
    // The height is 0 for now, because row height and border can be measured only once the control
    // exists.
    CTreeCtl& tree = FlatTree(20, 0);
    const int h = tree.GetRowHeight();
    const RECT area = tree.GetRowsArea();
    const int nBorder = area.top;
    // Room for exactly five rows, which sets the page size that the steps below count with.
    tree.MoveWindow(10, 10, 200, 5 * h + 2 * nBorder);
    tree.SetFocus();
    ASSERT_EQ(5, (tree.GetRowsArea().bottom - tree.GetRowsArea().top) / h);
    struct Step
    {
        UINT key;
        bool shift;
        int row;
    };
    // Each step starts from the row of the one before. Page Down goes 1 + 5 = 6 and Page Up 19 - 5
    // = 14; Down on the last row and Up on the first stay where they are.
    const Step steps[] = {{VK_DOWN, false, 1}, {VK_NEXT, false, 6}, {VK_END, false, 19}, {VK_DOWN, false, 19},
                          {VK_PRIOR, false, 14}, {VK_UP, false, 13}, {VK_HOME, false, 0}, {VK_UP, false, 0}};
    for (const Step& step : steps)
    {
        Key(step.key, false, step.shift);
        EXPECT_EQ(step.row, tree.GetCurrentRow()) << step.key;
    }
    // Shift with an arrow moves the current row as well, whereas a Shift click leaves it in place.
    Key(VK_DOWN, false, true);
    Key(VK_DOWN, false, true);
    EXPECT_EQ(2, tree.GetCurrentRow());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), SelectedRows());
    Key(VK_DOWN);
    EXPECT_EQ((std::vector<int>{3}), SelectedRows());
    // Selecting everything leaves row 3 current, which the last check of this test relies on.
    Key('A', true);
    EXPECT_EQ(20u, SelectedRows().size());
    EXPECT_EQ(20, tree.GetSelectedCount());

    // Less than three rows high: the page keys do nothing.
    tree.MoveWindow(10, 10, 200, 2 * h + 2 * nBorder);
    Key(VK_NEXT);
    EXPECT_EQ(3, tree.GetCurrentRow());
}

TEST_F(TreeCtlInputTest, LeftAndRightCollapseExpandAndWalkTheLevels)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pX, false, false);
    // From a note, Left goes to its folder; from an open folder, the next Left closes it and stays
    // there.
    Key(VK_LEFT);
    EXPECT_EQ(m_pA2, tree.GetSelectedNode());
    Key(VK_LEFT);
    EXPECT_FALSE(m_pA2->IsExpanded(0));
    EXPECT_EQ((Titles{L"A", L"a1", L"a2", L"B"}), RowTitles());
    // The reverse in two steps: Right first opens the closed folder, and on the open one it enters
    // the first child.
    Key(VK_RIGHT);
    EXPECT_TRUE(m_pA2->IsExpanded(0));
    EXPECT_EQ(m_pA2, tree.GetSelectedNode());
    Key(VK_RIGHT);
    EXPECT_EQ(m_pX, tree.GetSelectedNode());
    // A top-level row with the root hidden: Left does nothing.
    tree.SelectNode(m_pB, false, false);
    // Counted here because the earlier moves have already sent notices.
    const int nSent = m_pParent->Count(UWM_SELECTION_CHANGED);
    Key(VK_LEFT);
    EXPECT_EQ(m_pB, tree.GetSelectedNode());
    EXPECT_EQ(nSent, m_pParent->Count(UWM_SELECTION_CHANGED));
    // Space toggles the current folder.
    tree.SelectNode(m_pA, false, false);
    Key(VK_SPACE);
    EXPECT_EQ((Titles{L"A", L"B"}), RowTitles());
}

TEST_F(TreeCtlInputTest, NoCurrentRowAnyKeySelectsTheFirstRow)
{
    CTreeCtl& tree = FlatTree(0);
    EXPECT_EQ(-1, tree.GetCurrentRow());
    // With no rows there is nothing to select, so the current row stays -1.
    Key(VK_DOWN);
    EXPECT_EQ(-1, tree.GetCurrentRow());
    Note(nullptr, L"late");
    Note(nullptr, L"later");
    tree.RebuildRows(false, true);
    // Passing null does not clear the current row.
    tree.SelectNode(nullptr, false, false);
    EXPECT_EQ(0, tree.GetCurrentRow()); // the rebuild chose the first row
}

TEST_F(TreeCtlInputTest, RenameCommitsWithEnterAndKeepsTheTitleWhenUnchanged)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pA1, false, false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    HWND hEdit = tree.GetRenameEdit()->GetHwnd();
    EXPECT_EQ(hEdit, ::GetFocus());
    for (wchar_t ch : std::wstring(L"b\tc"))
    {
        ::PostMessageW(hEdit, WM_CHAR, ch, 1);
    }
    // The characters were posted, so they reach the field only in this pump. They are appended to
    // the old title: a1 becomes a1bc.
    PumpPreTranslated();
    EXPECT_EQ(std::wstring(L"a1bc"), tree.GetRenameEdit()->GetText().GetString()); // the tab is not typed
    // Escape is not used by the tree: the field stays open and nothing is written.
    Key(VK_ESCAPE);
    ASSERT_TRUE(tree.IsRenaming());
    EXPECT_EQ(CString(L"a1"), m_pA1->GetTitle(false));
    Key(VK_RETURN);
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"a1bc"), m_pA1->GetTitle(false));
    // Closing with Enter gives the focus back to the tree, so further keys reach it.
    EXPECT_EQ(tree.GetSafeHwnd(), ::GetFocus());

    // Opened and closed without a change: nothing is written.
    m_pA1->SetTitle(L"same", false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    tree.BeginRename(); // a second call ends it
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"same"), m_pA1->GetTitle(false));
}

TEST_F(TreeCtlInputTest, RenameCommitsWhenTheFieldLosesTheFocusOrTheSelectionMoves)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pB, false, false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    ::SendMessageW(tree.GetRenameEdit()->GetHwnd(), WM_CHAR, L'2', 1);
    m_pParent->SetFocus();
    // The loss of focus is acted on after this pump; the click further down ends the rename
    // without one.
    PumpPending();
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"B2"), m_pB->GetTitle(false));

    tree.BeginRename();
    ::SendMessageW(tree.GetRenameEdit()->GetHwnd(), WM_CHAR, L'3', 1);
    Click(0);
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"B23"), m_pB->GetTitle(false));
    EXPECT_EQ(m_pA, tree.GetSelectedNode());
}

TEST_F(TreeCtlInputTest, AnEnterOrFocusLossOfAClosedFieldLeavesTheNextRenameOpen)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SetFocus();
    tree.SelectNode(m_pB, false, false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    // Kept because the messages below name their field by this handle, which is how the tree can
    // tell the closed field from the new one.
    HWND hOld = tree.GetRenameEdit()->GetHwnd();
    // An editor posts its Enter; the field is closed before it arrives.
    tree.PostMessage(UWM_EDIT_ENTER, reinterpret_cast<WPARAM>(hOld), 0);
    tree.EndRename(false, true);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    ::SendMessageW(tree.GetRenameEdit()->GetHwnd(), WM_CHAR, L'7', 1);
    PumpPreTranslated();
    EXPECT_TRUE(tree.IsRenaming());
    tree.SendMessage(UWM_EDIT_KILLFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
    EXPECT_TRUE(tree.IsRenaming());
    EXPECT_EQ(CString(L"B"), m_pB->GetTitle(false));
    Key(VK_RETURN);
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_EQ(CString(L"B7"), m_pB->GetTitle(false));
}

TEST_F(TreeCtlInputTest, PastedTabsBecomeSpacesInTheRenameField)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    tree.SelectNode(m_pB, false, false);
    tree.BeginRename();
    ASSERT_TRUE(tree.IsRenaming());
    HWND hEdit = tree.GetRenameEdit()->GetHwnd();
    // The edit window becomes the clipboard owner; without an owner, SetClipboardData fails after
    // EmptyClipboard.
    ASSERT_TRUE(::OpenClipboard(hEdit));
    ::EmptyClipboard();
    const wchar_t text[] = L"p\tq";
    // The clipboard needs movable memory, and sizeof includes the closing zero. Once
    // SetClipboardData succeeds the system owns the block, so the test does not free it.
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    memcpy(::GlobalLock(hData), text, sizeof(text));
    ::GlobalUnlock(hData);
    ::SetClipboardData(CF_UNICODETEXT, hData);
    ::CloseClipboard();
    ::SendMessageW(hEdit, WM_PASTE, 0, 0);
    EXPECT_EQ(std::wstring(L"Bp q"), tree.GetRenameEdit()->GetText().GetString());
    tree.EndRename(false, true);
    EXPECT_EQ(CString(L"Bp q"), m_pB->GetTitle(false));
}

TEST_F(TreeCtlInputTest, FocusAndBannerClicksReachTheParent)
{
    MakeSample();
    CTreeCtl& tree = MakeTree();
    // The focus has to be elsewhere first, or setting it on the tree would be no change and send
    // no notice.
    m_pParent->SetFocus();
    tree.SetFocus();
    EXPECT_EQ(1, m_pParent->Count(UWM_CHILD_FOCUS));
    tree.EnableBanner(true, L"Filter on");
    tree.SetFilterMode(1);
    // Read after both calls: the banner takes up room in the filtered view.
    const RECT banner = tree.GetBannerRect();
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(banner.left + 3, banner.top + 2));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(banner.left + 3, banner.top + 2));
    PumpPending();
    EXPECT_EQ(1, m_pParent->Count(UWM_TREE_CLICKED));
}
} // namespace
