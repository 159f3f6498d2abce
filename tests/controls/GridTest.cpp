/*
 * Tests the grid's current row, keys, mouse, column resizing, scrolling and painting on a real
 * window. The fixture puts a recording grid in a parent window and gives its scroll bars a clock
 * and a wheel step that the tests control, so animations do not depend on real time. Tests fill
 * and place the grid first, then act by direct calls, sent messages or real input, and compare the
 * counters with the expected change. Counters are zeroed after the preparation where only the last
 * step should count.
 */
#include "Shared/controls/Grid.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/LayoutMeasureRules.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "tests/controls/GridTestSupport.h"
#include "tests/controls/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Shared by all the tests and set back to 5000 in SetUp. It moves only when a test adds to it, so
// an animation stands still until then.
DWORD g_dwNow = 5000;
DWORD FakeTicks()
{
    return g_dwNow;
}
// Fixes the wheel step, so the expected distances do not depend on the user's mouse settings.
int ThreeLines()
{
    return 3;
}

// A grid that records what reaches its virtual operations and the keys that
// pre-translation left to normal dispatch (the keys it did not use).
class CTestGrid : public CGrid
{
    DECLARE_MESSAGE_MAP()

public:
    void OnCurRowChanged() override { ++m_nCurRowChanged; }
    void OnContextMenu(CPoint point) override { m_menuPoints.push_back(point); }
    void OnColumnResized(int nColumn) override { m_resized.push_back(nColumn); }
    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override
    {
        CString strText;
        strText.Format(L"%d.%d", nRow, nColumn);
        RECT r = rect;
        // DrawText takes a RECT it may change, so it gets a copy of the constant one.
        pDC->DrawText(strText, strText.GetLength(), &r, DT_SINGLELINE | DT_VCENTER);
    }
    void DrawHeaderCell(int, const RECT& rect, CDC* pDC) override
    {
        RECT r = rect;
        pDC->DrawText(L"H", 1, &r, DT_SINGLELINE | DT_CENTER);
    }

    int m_nCurRowChanged = 0;
    int m_nUnusedKeys = 0;
    std::vector<CPoint> m_menuPoints;
    std::vector<int> m_resized;

protected:
    void OnUnusedKey(UINT nChar, UINT, UINT)
    {
        // Holding Alt sends a key message of its own. Counting it would make Alt+Right two unused
        // keys instead of one.
        m_nUnusedKeys += nChar == VK_MENU ? 0 : 1;
    }
};

// With Alt held a key arrives as WM_SYSKEYDOWN, which the grid never takes.
BEGIN_MESSAGE_MAP(CTestGrid, CGrid)
    AFX_ON_KEY(WM_KEYDOWN, OnUnusedKey)
    AFX_ON_KEY(WM_SYSKEYDOWN, OnUnusedKey)
END_MESSAGE_MAP()

class GridTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        // An earlier test may have moved the clock on.
        g_dwNow = 5000;
        m_pParent = std::make_unique<CListParent>();
        ASSERT_TRUE(m_pParent->Open(100, 100, 400, 300));
        m_pGrid = std::make_unique<CTestGrid>();
        ASSERT_TRUE(m_pGrid->Create(m_pParent.get(), true));
        // The sources are set before the first fill and placement, so no scrolling in a test uses
        // the real clock or wheel setting.
        m_pGrid->GetVScrollBar()->SetTickSource(&FakeTicks);
        m_pGrid->GetHScrollBar()->SetTickSource(&FakeTicks);
        m_pGrid->GetVScrollBar()->SetWheelLinesSource(&ThreeLines);
        m_pGrid->GetHScrollBar()->SetWheelLinesSource(&ThreeLines);
        Fill(2, 100, 0);
        Place(300, 200);
    }
    void TearDown() override
    {
        // The grid goes before the parent that holds its window, and the messages this leaves are
        // pumped before the base class cleans up.
        m_pGrid.reset();
        m_pParent.reset();
        PumpPending();
        ListTestBase::TearDown();
    }

    CTestGrid& Grid() { return *m_pGrid; }
    void Fill(int nColumns, int nWidth, int nRows)
    {
        // The columns must exist before their widths can be set.
        Grid().SetColumnCount(nColumns, false);
        for (int i = 0; i < nColumns; ++i)
        {
            Grid().SetColumnWidth(i, nWidth);
        }
        Grid().SetRowCount(nRows, false, true);
    }
    void Place(int cx, int cy)
    {
        Grid().MoveWindow(0, 0, cx, cy);
        // The bars are brought up to date with the new size at once, so that layout and positions
        // can be read right after this call.
        Grid().UpdateScrollBars(true);
        PumpPending();
    }
    static INT64 BarPos(CSScrollBar* pBar)
    {
        INT64 nPage, nLine, nMin, nMax, nPos;
        pBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        // While the bar animates this is the position it is heading for; GetPos gives the one it
        // has reached.
        return nPos;
    }
    // IsWindowVisible also needs every parent window to be visible, so this holds only while the
    // test parent is shown.
    static bool Shown(CSScrollBar* pBar) { return pBar->GetSafeHwnd() != nullptr && pBar->IsWindowVisible(); }
    // A client point in the middle of the row (rows start below the header).
    int RowY(int nRow)
    {
        // With the rows starting at 20, a row height of 18 and no scrolling, row 3 gives 20 + 54 +
        // 9 = 83. The row need not exist: tests use rows past the end to get points below the last
        // one.
        const CGrid::Layout layout = Grid().GetLayout();
        return layout.data.top + nRow * Grid().GetCommonRowHeight() + Grid().GetCommonRowHeight() / 2 -
               static_cast<int>(BarPos(Grid().GetVScrollBar()));
    }
    bool FocusGrid()
    {
        if (!ActivateWindow(m_pParent->m_hWnd))
        {
            return false;
        }
        Grid().SetFocus();
        // Asks the system instead of trusting the call, since focus can be refused. The key tests
        // stop here rather than send keys to another window.
        return ::GetFocus() == Grid().m_hWnd;
    }
    // Presses the key and waits until it was either used or dispatched.
    void Press(WORD vk, const std::vector<WORD>& modifiers = {})
    {
        // Messages left by earlier steps are handled first, so that the counters see only this
        // key.
        PumpTranslated();
        SendKeyWith(vk, modifiers);
        PumpTranslatedFor(60);
    }

    std::unique_ptr<CListParent> m_pParent;
    std::unique_ptr<CTestGrid> m_pGrid;
};

TEST_F(GridTest, SetRowCountKeepsTheCurrentRowInRange)
{
    struct Case
    {
        int nRows;
        int nCurBefore;
        int nNewRows;
        int nCurAfter;
        int nNotified;
    };
    const Case cases[] = {
        {10, 7, 5, 4, 1},  // current row past the new end: the new last row
        {10, 4, 5, 4, 0},  // still in range
        {10, 4, 20, 4, 0}, // growing
        {10, 3, 0, -1, 1}, // emptied
        {10, -1, 3, -1, 0},
        {10, 9, 10, 9, 0}, // unchanged count: nothing happens
    };
    for (const Case& c : cases)
    {
        // Emptying the grid first clears the current row left by the previous case.
        Grid().SetRowCount(0, false, true);
        Grid().SetRowCount(c.nRows, false, true);
        Grid().SetCurRow(c.nCurBefore);
        ASSERT_EQ(c.nCurBefore, Grid().GetCurRow());
        // Choosing the starting row may have notified already; only the change of the row count is
        // to be counted.
        Grid().m_nCurRowChanged = 0;
        Grid().SetRowCount(c.nNewRows, true, true);
        EXPECT_EQ(c.nCurAfter, Grid().GetCurRow()) << c.nRows << " -> " << c.nNewRows;
        EXPECT_EQ(c.nNotified, Grid().m_nCurRowChanged) << c.nRows << " -> " << c.nNewRows;
        // Holds for an empty grid too, where -1 is less than 0.
        EXPECT_LT(Grid().GetCurRow(), Grid().GetRowCount());
    }
    // SetCurRow: past the end is ignored, a negative row clears.
    Grid().SetRowCount(4, false, true);
    Grid().SetCurRow(2);
    Grid().SetCurRow(4);
    EXPECT_EQ(2, Grid().GetCurRow());
    // Any negative row is stored as -1, not as given.
    Grid().SetCurRow(-7);
    EXPECT_EQ(-1, Grid().GetCurRow());
}

TEST_F(GridTest, SubclassedGridMeasuresItsRowHeightAndMakesItsBars)
{
    CWnd plain;
    ASSERT_TRUE(plain.Create(TestWindowClass(), L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 150}, m_pParent.get(), 9));
    // Detaching leaves the window alive without an owner object, so that the grid can take it
    // over. The grid thus never goes through its own Create.
    const HWND hWnd = plain.Detach();
    CTestGrid grid;
    ASSERT_TRUE(grid.SubclassWindow(hWnd));
    // The height must be measured on subclassing as well. Left at zero it would be a divisor in
    // the calls below.
    EXPECT_GE(grid.GetCommonRowHeight(), 18);
    EXPECT_EQ(WS_CLIPSIBLINGS | WS_CLIPCHILDREN, grid.GetStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    ASSERT_NE(nullptr, grid.GetVScrollBar()->GetSafeHwnd());
    EXPECT_EQ(hWnd, ::GetParent(grid.GetVScrollBar()->GetSafeHwnd()));
    grid.SetColumnCount(1, false);
    grid.SetRowCount(30, false, true);
    // Hit tests, page keys and painting divide by the row height.
    const int nRow = grid.RowFromPoint(100);
    EXPECT_GE(nRow, 0);
    grid.SetFocus();
    EXPECT_TRUE(grid.OnKeyDown(VK_NEXT, 0));
    grid.RedrawWindow();
}

TEST_F(GridTest, KeysFromOneTable)
{
    // The keys are real input and go to the focused window, so nothing here works without the
    // focus.
    ASSERT_TRUE(FocusGrid());
    enum Height
    {
        Tall,   // 200 pixels: many rows per page
        Short   // fewer than 3 rows fit
    };
    struct Case
    {
        const char* pszName;
        int nRows;
        int nColumnWidth;
        Height height;
        int nCurBefore;
        WORD vk;
        std::vector<WORD> modifiers;
        int nCurAfter; // -100: at least a page further down
        bool bUsed;
        int nNotified;
    };
    const std::vector<Case> cases = {
        {"no rows: Down", 0, 100, Tall, -1, VK_DOWN, {}, -1, true, 0},
        {"no rows: End", 0, 100, Tall, -1, VK_END, {}, -1, true, 0},
        {"no rows: Home", 0, 100, Tall, -1, VK_HOME, {}, -1, true, 0},
        {"no rows: other key", 0, 100, Tall, -1, 'Q', {}, -1, false, 0},
        {"Ctrl alone selects nothing", 5, 100, Tall, -1, VK_CONTROL, {}, -1, false, 0},
        {"Shift alone selects row 0", 5, 100, Tall, -1, VK_SHIFT, {}, 0, true, 1},
        {"Down", 5, 100, Tall, 1, VK_DOWN, {}, 2, true, 1},
        {"Down on the last row", 5, 100, Tall, 4, VK_DOWN, {}, 4, true, 0},
        {"Up on row 0", 5, 100, Tall, 0, VK_UP, {}, 0, true, 0},
        {"Home", 5, 100, Tall, 3, VK_HOME, {}, 0, true, 1},
        {"End on the last row", 5, 100, Tall, 4, VK_END, {}, 4, true, 0},
        {"End", 5, 100, Tall, 1, VK_END, {}, 4, true, 1},
        {"Page Down", 40, 100, Tall, 0, VK_NEXT, {}, -100, true, 1},
        {"Page Up stops at 0", 40, 100, Tall, 2, VK_PRIOR, {}, 0, true, 1},
        {"Page Down stops at the last row", 40, 100, Tall, 38, VK_NEXT, {}, 39, true, 1},
        {"Page Down, fewer than 3 rows shown", 40, 100, Short, 5, VK_NEXT, {}, 5, true, 0},
        {"Page Up, fewer than 3 rows shown", 40, 100, Short, 5, VK_PRIOR, {}, 5, true, 0},
        {"Left without a horizontal bar", 5, 100, Tall, 1, VK_LEFT, {}, 1, false, 0},
        {"Right with a horizontal bar", 5, 900, Tall, 1, VK_RIGHT, {}, 1, true, 0},
        {"Alt+Right with a horizontal bar", 5, 900, Tall, 1, VK_RIGHT, {VK_MENU}, 1, false, 0},
        {"unbound key", 5, 100, Tall, 1, 'Q', {}, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Clears the current row and the scroll range of the previous case before the new columns
        // and rows are set.
        Grid().SetRowCount(0, false, true);
        Fill(2, c.nColumnWidth, c.nRows);
        // Leaves room for two rows and 4 pixels at most: with a row height of 18 that is 40
        // pixels, and 40 / 18 gives 2 whole rows.
        const int nShortHeight = Grid().GetLayout().data.top + 2 * Grid().GetCommonRowHeight() + 4;
        Place(300, c.height == Tall ? 200 : nShortHeight);
        const CGrid::Layout placed = Grid().GetLayout();
        // Checked both ways: a tall grid that showed fewer than three rows would test the wrong
        // paging rule.
        ASSERT_EQ(c.height == Short, (placed.data.bottom - placed.data.top) / Grid().GetCommonRowHeight() < 3);
        Grid().SetCurRow(c.nCurBefore);
        // Zeroed after SetCurRow, which may itself have notified.
        Grid().m_nCurRowChanged = 0;
        Grid().m_nUnusedKeys = 0;
        const INT64 nHPos = BarPos(Grid().GetHScrollBar());
        Press(c.vk, c.modifiers);
        if (c.nCurAfter == -100)
        {
            const CGrid::Layout layout = Grid().GetLayout();
            // A page is the number of whole rows that fit. With 170 pixels and a row height of 18
            // that is 9, so Page Down from row 0 goes to row 9.
            EXPECT_EQ(c.nCurBefore + (layout.data.bottom - layout.data.top) / Grid().GetCommonRowHeight(),
                      Grid().GetCurRow());
        }
        else
        {
            EXPECT_EQ(c.nCurAfter, Grid().GetCurRow());
        }
        // A key that the grid takes never reaches the message map; one that it leaves arrives
        // there exactly once.
        EXPECT_EQ(c.bUsed ? 0 : 1, Grid().m_nUnusedKeys);
        EXPECT_EQ(c.nNotified, Grid().m_nCurRowChanged);
        // Right moves the bar only when the grid used it. With every other key, and with Alt held,
        // the bar must stay where it was.
        if (c.vk == VK_RIGHT && c.bUsed)
        {
            EXPECT_GT(BarPos(Grid().GetHScrollBar()), nHPos);
        }
        else
        {
            EXPECT_EQ(nHPos, BarPos(Grid().GetHScrollBar()));
        }
        EXPECT_TRUE(Grid().m_menuPoints.empty());
    }
}

TEST_F(GridTest, ContextMenuKeyOpensAtTheCurrentRowAsShown)
{
    ASSERT_TRUE(FocusGrid());
    Press(kMenuKey);
    ASSERT_EQ(1u, Grid().m_menuPoints.size());
    // With no row to open at, the menu gets a fixed point near the corner of the grid.
    EXPECT_EQ(CPoint(3, 3), Grid().m_menuPoints[0]); // no current row
    Fill(2, 100, 60);
    Place(300, 200);

    Grid().SetCurRow(40); // scrolls: the row is far below the first page
    ASSERT_GT(BarPos(Grid().GetVScrollBar()), 0);
    Grid().m_menuPoints.clear();
    Press(kMenuKey);
    ASSERT_EQ(1u, Grid().m_menuPoints.size());
    const CPoint point = Grid().m_menuPoints[0];
    const CGrid::Layout layout = Grid().GetLayout();
    // The bottom-left corner of the row's first cell where it is shown.
    EXPECT_GT(point.y, layout.data.top);
    EXPECT_LE(point.y, layout.data.bottom);
    // The clock stands still by itself, so it is moved past the animation's 77 milliseconds and
    // the timer message is sent by hand.
    g_dwNow += 100; // the scroll animation ends
    ::SendMessageW(Grid().GetVScrollBar()->m_hWnd, WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    // The point lies on the bottom edge of the row, which already belongs to the next one, so the
    // test looks one pixel higher.
    EXPECT_EQ(40, Grid().RowFromPoint(point.y - 1));
    EXPECT_GE(point.x, layout.data.left);
    EXPECT_LT(point.x, layout.data.left + 10);
}

TEST_F(GridTest, ClicksOnHeaderRowsAndBelow)
{
    Fill(2, 100, 5);
    Place(300, 200);
    const HWND hWnd = Grid().m_hWnd;
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, 3));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, PointParam(50, 3));
    // A press and release on the header leaves the grid without a current row.
    EXPECT_EQ(-1, Grid().GetCurRow());
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, RowY(3)));
    // The row is taken when the button goes down; no release has been sent yet.
    EXPECT_EQ(3, Grid().GetCurRow());
    EXPECT_EQ(1, Grid().m_nCurRowChanged);
    EXPECT_EQ(hWnd, ::GetFocus());
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, RowY(3)));
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, RowY(8))); // below the rows
    // Neither a second click on the same row nor a click below the last row changes the selection
    // or notifies again.
    EXPECT_EQ(3, Grid().GetCurRow());
    EXPECT_EQ(1, Grid().m_nCurRowChanged);

    // Double click activates; the owner hears of it.
    ::SendMessageW(hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(50, RowY(1)));
    EXPECT_EQ(1, Grid().GetCurRow());
    EXPECT_EQ(1, m_pParent->m_nActivated);
    ::SendMessageW(hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(50, RowY(8)));
    // A double click below the rows activates nothing, so the count stays at 1.
    EXPECT_EQ(1, m_pParent->m_nActivated);

    // Right click selects first, then asks for the menu at the point.
    ::SendMessageW(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, PointParam(60, RowY(2)));
    EXPECT_EQ(2, Grid().GetCurRow());
    ASSERT_EQ(1u, Grid().m_menuPoints.size());
    EXPECT_EQ(CPoint(60, RowY(2)), Grid().m_menuPoints[0]);
    ::SendMessageW(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, PointParam(60, RowY(9)));
    // A right click below the rows keeps the current row but still asks for the menu.
    EXPECT_EQ(2, Grid().GetCurRow());
    EXPECT_EQ(2u, Grid().m_menuPoints.size());
}

TEST_F(GridTest, BorderDragClampsAndThePointerMustTravelBack)
{
    struct Move
    {
        int dx;        // from the press point
        int nExpected; // width after the move
    };
    struct Case
    {
        int nStartWidth;
        std::vector<Move> moves;
    };
    // The width is the starting width plus the distance from the press point, held between 0 and
    // 1500. From 100, a move of -150 would give -50 and stops at 0; at -120 it is still 0, and at
    // -90 it is 10. From 1400, a move of 150 would give 1550 and stops at 1500, and 70 gives 1470.
    const Case cases[] = {
        {100, {{-30, 70}, {-150, 0}, {-120, 0}, {-90, 10}}},
        {1400, {{50, 1450}, {150, 1500}, {120, 1500}, {70, 1470}}},
    };
    Grid().EnableColumnResize();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nStartWidth);
        Fill(2, 100, 5);
        Grid().SetColumnWidth(0, c.nStartWidth);
        Place(300, 200);
        // Wide columns are scrolled until their border shows.
        const int nHPos = std::max(0, c.nStartWidth - 200);
        // A column of 1400 is scrolled by 1200, which puts its border 200 pixels into a grid 300
        // wide. A column of 100 needs no scrolling.
        Grid().GetHScrollBar()->SetPos(nHPos, 0);
        Grid().m_resized.clear();
        const CGrid::Layout layout = Grid().GetLayout();
        const POINT client = {layout.data.left + c.nStartWidth - nHPos, 4};
        // The press point must hit the border of column 0, or the button would start no drag.
        ASSERT_EQ(0, Grid().ColumnBorderFromPoint(client.x));
        // The parent moves so that the border lies at screen x 600.
        m_pParent->MoveWindow(600 - client.x, 100, 300, 300);
        ASSERT_TRUE(ActivateWindow(m_pParent->m_hWnd));
        POINT screen = client;
        Grid().ClientToScreen(&screen);
        // From here the moves run between screen x 450 and 750, so the left edge of the screen
        // does not cut them short.
        ASSERT_EQ(600, screen.x);
        ::SetCursorPos(screen.x, screen.y);
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        ::SendInput(1, &input, sizeof(INPUT));
        // The press comes through the system's input queue, so the drag starts only after messages
        // are pumped.
        ASSERT_TRUE(PumpUntil([this] { return Grid().IsColumnResizing(); }));
        for (const Move& m : c.moves)
        {
            ::SetCursorPos(screen.x + m.dx, screen.y);
            // The result is not needed: if the wait runs out, the check below reports the width
            // that was reached.
            PumpUntil([this, &m] { return Grid().GetColumnWidth(0) == m.nExpected; }, 500);
            EXPECT_EQ(m.nExpected, Grid().GetColumnWidth(0)) << "dx " << m.dx;
        }
        input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &input, sizeof(INPUT));
        // The drag must be over before the next case changes the columns and moves the window.
        ASSERT_TRUE(PumpUntil([this] { return !Grid().IsColumnResizing(); }));
        // The owner is told once for the whole drag, not for each of the four moves.
        EXPECT_EQ(std::vector<int>{0}, Grid().m_resized);
    }
}

TEST_F(GridTest, AKeyEndsABorderDrag)
{
    Fill(2, 100, 5);
    Grid().EnableColumnResize();
    // The first column is 100 wide, so its right border lies 100 pixels from the left of the data
    // area.
    const int x = Grid().GetLayout().data.left + 100;
    ::SendMessageW(Grid().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, 4));
    ASSERT_TRUE(Grid().IsColumnResizing());
    // The key counts as used but only ends the drag: the current row stays at -1 and does not move
    // down.
    EXPECT_TRUE(Grid().OnKeyDown(VK_DOWN, 0));
    EXPECT_FALSE(Grid().IsColumnResizing());
    EXPECT_EQ(-1, Grid().GetCurRow());
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(GridTest, VerticalBarSideFollowsTheMirroredLayout)
{
    for (bool bMirrored : {false, true})
    {
        SCOPED_TRACE(bMirrored);
        // Declared inside the loop so that the right-to-left language is gone again at the end of
        // its pass.
        std::unique_ptr<CRightToLeftLanguage> pLanguage;
        if (bMirrored)
        {
            pLanguage = std::make_unique<CRightToLeftLanguage>();
            ASSERT_TRUE(pLanguage->IsLoaded());
        }
        // The rows are emptied and filled again after the language change, so that the bars are
        // laid out anew.
        Grid().SetRowCount(0, false, true);
        Fill(2, 100, 50);
        Place(300, 200);
        ASSERT_TRUE(Shown(Grid().GetVScrollBar()));
        RECT bar = {};
        Grid().GetVScrollBar()->GetWindowRect(&bar);
        Grid().ScreenToClient(&bar);
        const CGrid::Layout layout = Grid().GetLayout();
        if (bMirrored)
        {
            EXPECT_LT(bar.left, 20);
            // Being on the correct side is not enough; the bar must not cover the data area
            // either.
            EXPECT_LE(bar.right, layout.data.left);
        }
        else
        {
            EXPECT_GT(bar.right, 280);
            EXPECT_GE(bar.left, layout.data.right);
        }
        EXPECT_EQ(CSScrollBar::GetThickness(), bar.right - bar.left);
    }
}

TEST_F(GridTest, WheelWithShiftScrollsSideways)
{
    Fill(3, 400, 60);
    Place(300, 200);
    ASSERT_TRUE(Shown(Grid().GetVScrollBar()));
    ASSERT_TRUE(Shown(Grid().GetHScrollBar()));
    const HWND hWnd = Grid().m_hWnd;
    ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), PointParam(400, 300));
    EXPECT_EQ(0, BarPos(Grid().GetVScrollBar()));
    // One notch down is three steps of a row height each, sideways as well: with rows of 18 pixels
    // the bar moves to 54. The vertical bar has not moved.
    EXPECT_EQ(3 * Grid().GetCommonRowHeight(), BarPos(Grid().GetHScrollBar()));
    ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), PointParam(400, 300));
    EXPECT_EQ(3 * Grid().GetCommonRowHeight(), BarPos(Grid().GetVScrollBar()));
    // The notch without Shift went to the vertical bar alone.
    EXPECT_EQ(3 * Grid().GetCommonRowHeight(), BarPos(Grid().GetHScrollBar()));

    // Without a horizontal bar, Shift+wheel scrolls the rows.
    Fill(3, 20, 60);
    // Three columns of 20 need 60 of the 300 pixels, so the horizontal bar disappears.
    Place(300, 200);
    ASSERT_FALSE(Shown(Grid().GetHScrollBar()));
    // The vertical position may be left over from the first half of the test, so the move is
    // measured from here.
    const INT64 nBefore = BarPos(Grid().GetVScrollBar());
    ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), PointParam(400, 300));
    EXPECT_EQ(nBefore + 3 * Grid().GetCommonRowHeight(), BarPos(Grid().GetVScrollBar()));
}

TEST_F(GridTest, EnsureCurRowVisibleAnimatesOver77Milliseconds)
{
    Fill(2, 100, 60);
    Place(300, 200);
    CSScrollBar* pBar = Grid().GetVScrollBar();
    Grid().SetCurRow(30);
    const INT64 nTarget = BarPos(pBar);
    ASSERT_GT(nTarget, 0);
    // The row's bottom is the bottom of the view.
    const CGrid::Layout layout = Grid().GetLayout();
    // With rows of 18 pixels and a view of 170, the bottom of row 30 is at 31 * 18 = 558, so the
    // target is 558 - 170 = 388.
    EXPECT_EQ(31 * Grid().GetCommonRowHeight() - (layout.data.bottom - layout.data.top), nTarget);
    ASSERT_TRUE(pBar->IsAnimating());
    // The target is set at once, but the shown position has not left 0, as the clock has not
    // moved.
    EXPECT_EQ(0, pBar->GetPos());
    // About half of the time has passed, so the position must lie strictly between start and
    // target.
    g_dwNow += 38;
    ::SendMessageW(pBar->m_hWnd, WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_GT(pBar->GetPos(), 0);
    EXPECT_LT(pBar->GetPos(), nTarget);
    // 38 and 39 make the full 77 milliseconds, at which the bar must be exactly on target and
    // stop.
    g_dwNow += 39;
    ::SendMessageW(pBar->m_hWnd, WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_EQ(nTarget, pBar->GetPos());
    EXPECT_FALSE(pBar->IsAnimating());

    // Back above the view: the row's top becomes the top.
    Grid().SetCurRow(2);
    // Scrolling up aligns the other edge: row 2 starts at 2 * 18 = 36 with rows of 18 pixels.
    // BarPos reads the target, so the clock need not move.
    EXPECT_EQ(2 * Grid().GetCommonRowHeight(), BarPos(pBar));
}

TEST_F(GridTest, RowAndColumnHitTests)
{
    Fill(3, 50, 4);
    Place(300, 200);
    const int nLeft = Grid().GetLayout().data.left;
    // The header gives -2, which keeps it apart from the -1 for a point below the last row.
    EXPECT_EQ(-2, Grid().RowFromPoint(2));
    EXPECT_EQ(0, Grid().RowFromPoint(RowY(0)));
    EXPECT_EQ(3, Grid().RowFromPoint(RowY(3)));
    EXPECT_EQ(-1, Grid().RowFromPoint(RowY(4)));
    EXPECT_EQ(1, Grid().ColumnFromPoint(nLeft + 60, true));
    EXPECT_EQ(-1, Grid().ColumnFromPoint(nLeft + 200, true));
    // The three columns end at 150, so 200 is outside them. With true that is -1; with false the
    // nearest column is returned, the last one here and column 0 for a point to the left.
    EXPECT_EQ(2, Grid().ColumnFromPoint(nLeft + 200, false));
    EXPECT_EQ(0, Grid().ColumnFromPoint(nLeft - 5, false));
    // The border of column 1 lies about 100 pixels in and can still be caught a few pixels past
    // it. The middle of the column, at 75, catches none.
    EXPECT_EQ(1, Grid().ColumnBorderFromPoint(nLeft + 101 + 2));
    EXPECT_EQ(-1, Grid().ColumnBorderFromPoint(nLeft + 75));
}

TEST_F(GridTest, PaintsLeaveFreeGdiSlotsLevel)
{
    Fill(3, 150, 60);
    // The columns take 450 of 300 pixels and the 60 rows do not fit either, so the grid is painted
    // in its scrolled form.
    Place(300, 200);
    Grid().SetCurRow(5);
    Grid().EnableColumnResize();
    // A small difference is allowed, but the limit leaves no room for an object lost on each
    // paint.
    EXPECT_LE(GdiSlotsLostOverPaints(Grid(), 60), 2);
}

TEST(GridLayoutTest, GridsAndTheirSubclassesFillTheirAreaAndSoundOnFocus)
{
    // No window is created, so the entry must be found from the object alone. It is a class
    // derived from CGrid, which the table can match only because the entry covers subclasses.
    CTestGrid grid;
    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(&grid);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(&MeasureFillArea, pEntry->m_pfnMeasure);
    EXPECT_TRUE(pEntry->m_bSubclasses);
    EXPECT_TRUE(pEntry->m_bFocusSound);
}
} // namespace
