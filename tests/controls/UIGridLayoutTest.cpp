/*
 * Tests a layout that places controls in a fixed grid of columns and rows. The fixture fills a
 * grid of two by two with controls of known natural size; the tests then measure it, arrange it in
 * a given area and read back the rectangles of the child windows. They cover a column or row that
 * takes up spare space, mirroring for right-to-left languages, removed controls and a grid nested
 * in another layout.
 */
#include "Shared/controls/UIGridLayout.h"

#include "Shared/controls/UILayout.h"
#include "Shared/framework/CException.h"
#include "tests/controls/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Two columns, two rows: a (left) and b (right) in the first row, c (top,
// centred) and d (bottom, centred) in the second. Columns 50 and 60 wide,
// rows 20 and 30 high, spacing 4, margins 5.
class UIGridLayoutTest : public ::testing::Test
{
protected:
    // A column is as wide as its widest control and a row as high as its highest: max(50, 41) and
    // max(30, 60) give 50 and 60, max(20, 10) and max(30, 16) give 20 and 30.
    UIGridLayoutTest()
        : m_grid(2, 2), m_pA(m_host.AddSized(50, 20)), m_pB(m_host.AddSized(30, 10)), m_pC(m_host.AddSized(41, 30)),
          m_pD(m_host.AddSized(60, 16))
    {
        m_grid.SetSpacing(4, 5, false);
        m_grid.SetCell(0, 0, CLayoutCell(m_pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
        m_grid.SetCell(1, 0, CLayoutCell(m_pB, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
        m_grid.SetCell(0, 1, CLayoutCell(m_pC, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
        m_grid.SetCell(1, 1, CLayoutCell(m_pD, LayoutAlignBottom, true, LayoutSizeNatural, LayoutSizeNatural));
    }

    // Has to stay the first member: members are initialised in the order of declaration, and the
    // controls below are created through this host.
    CLayoutHost m_host;
    CUIGridLayout m_grid;
    CSizedTestControl* m_pA;
    CSizedTestControl* m_pB;
    CSizedTestControl* m_pC;
    CSizedTestControl* m_pD;
};

TEST_F(UIGridLayoutTest, MeasureSumsColumnsAndRowsAndStretchesToTheSpace)
{
    EXPECT_EQ((SIZE{5 + 50 + 4 + 60 + 5, 5 + 20 + 4 + 30 + 5}), m_grid.Measure(SIZE{300, 200}));
    m_grid.SetStretchColumn(1);
    // The stretch column takes the whole offered width, while the height stays natural until a
    // stretch row is set as well.
    EXPECT_EQ((SIZE{300, 64}), m_grid.Measure(SIZE{300, 200}));
    m_grid.SetStretchRow(0);
    EXPECT_EQ((SIZE{300, 200}), m_grid.Measure(SIZE{300, 200}));
    // Stretching never goes below the natural size, even when no space is offered.
    EXPECT_EQ((SIZE{124, 64}), m_grid.Measure(SIZE{0, 0}));
}

TEST_F(UIGridLayoutTest, ArrangeAlignsInsideColumnsAndRows)
{
    struct Case
    {
        bool bRightToLeft;
        int nStretchColumn;
        int nStretchRow;
        RECT area;
        RECT a, b, c, d;
    };
    // In the first case column 1 runs from 5 + 50 + 4 = 59 to 119, so b, 30 wide and aligned
    // right, starts at 89 and is centred in its row at 5 + (20 - 10) / 2 = 10. Centring rounds
    // down: c starts at 5 + (50 - 41) / 2 = 9. In the second case 200 - 124 = 76 is spare, and b
    // grows by it from 119 to 195 instead of moving.
    const Case cases[] = {
        {false, -1, -1, {0, 0, 124, 64}, {5, 5, 55, 25}, {89, 10, 119, 20}, {9, 29, 50, 59}, {59, 43, 119, 59}},
        // The stretch cells get the extra size; later rows move down.
        {false, 1, 0, {0, 0, 200, 100}, {5, 5, 55, 61}, {89, 10, 195, 56}, {9, 65, 50, 95}, {59, 79, 195, 95}},
        // Columns after the stretch column move right.
        {false, 0, -1, {0, 0, 200, 64}, {5, 5, 131, 25}, {165, 10, 195, 20}, {9, 29, 126, 59}, {135, 43, 195, 59}},
        // Mirrored: columns in reverse order, left and right exchanged,
        // centring measured from the right.
        {true, -1, -1, {0, 0, 124, 64}, {69, 5, 119, 25}, {5, 10, 35, 20}, {74, 29, 115, 59}, {5, 43, 65, 59}},
        {true, 0, -1, {0, 0, 200, 64}, {69, 5, 195, 25}, {5, 10, 35, 20}, {74, 29, 191, 59}, {5, 43, 65, 59}},
    };
    for (const Case& c : cases)
    {
        // Lives for a single case, so the next one starts again with the normal direction.
        std::unique_ptr<CRightToLeftLanguage> pLanguage;
        if (c.bRightToLeft)
        {
            pLanguage = std::make_unique<CRightToLeftLanguage>();
            ASSERT_TRUE(pLanguage->IsLoaded());
        }
        m_grid.SetStretchColumn(c.nStretchColumn);
        m_grid.SetStretchRow(c.nStretchRow);
        m_grid.Arrange(c.area);
        const int nCase = static_cast<int>(&c - cases);
        EXPECT_EQ(c.a, CLayoutHost::ChildRect(m_pA)) << nCase;
        EXPECT_EQ(c.b, CLayoutHost::ChildRect(m_pB)) << nCase;
        EXPECT_EQ(c.c, CLayoutHost::ChildRect(m_pC)) << nCase;
        EXPECT_EQ(c.d, CLayoutHost::ChildRect(m_pD)) << nCase;
    }
}

TEST_F(UIGridLayoutTest, CellsEnterOnlyThroughSetCell)
{
    // None of these four calls may change the grid, whose cells are addressed by column and row
    // and not by order of insertion.
    m_grid.AddCell(CLayoutCell(m_host.AddSized(10, 10), LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    m_grid.AddSpacer(LayoutAlignTop);
    m_grid.RemoveAll();
    m_grid.RemoveEmptyCells();
    EXPECT_EQ(4, m_grid.GetCellCount());
    // With two columns and two rows, the valid indexes are 0 and 1.
    EXPECT_THROW(m_grid.SetCell(2, 0, CLayoutCell()), CInvalidArgException);
    EXPECT_THROW(m_grid.SetCell(0, -1, CLayoutCell()), CInvalidArgException);
}

TEST_F(UIGridLayoutTest, RemovedControlEmptiesItsSlot)
{
    m_grid.RemoveControl(m_pD);
    // The slot stays in the grid but is empty. The height remains 64 because c still keeps the
    // second row 30 high.
    EXPECT_EQ(nullptr, m_grid.GetSlot(1, 1));
    EXPECT_EQ(3, m_grid.GetCellCount());
    // Column 1 is now only as wide as b.
    EXPECT_EQ((SIZE{5 + 50 + 4 + 30 + 5, 64}), m_grid.Measure(SIZE{0, 0}));
}

TEST_F(UIGridLayoutTest, NestedGridIsOfferedTheSpaceOfItsCell)
{
    m_grid.SetStretchColumn(1);
    CUILayout root;
    root.AddCell(CLayoutCell(&m_grid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    EXPECT_EQ((SIZE{124, 64}), root.Measure(SIZE{0, 0}));
    root.Arrange(RECT{0, 0, 300, 64});
    EXPECT_EQ((RECT{0, 0, 300, 64}), m_grid.GetRect());
    // The root passes its full width of 300 on to the grid. Column 1 gets the spare 300 - 124 =
    // 176, and b grows by that amount.
    EXPECT_EQ((RECT{89, 10, 119 + 176, 20}), CLayoutHost::ChildRect(m_pB)); // stretched to the right
}
} // namespace
