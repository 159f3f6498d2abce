/*
 * Tests the layout that docks cells at the edges of an area, and the cells themselves. Each cell
 * refers to a control or a nested layout, or is an empty spacer, and has a size mode for width and
 * height. Measure adds up the sizes the cells ask for, and Arrange then places them in order, each
 * one taking its share of the remaining area. The tests use child windows of known natural size
 * and compare the rectangles they end up with. Hidden, destroyed and nested items, mirrored
 * languages and spacers from the skin are covered too.
 */
#include "Shared/controls/UILayout.h"

#include "Shared/framework/CException.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
TEST(LayoutCellTest, SizeModesTable)
{
    CLayoutHost host;
    CSizedTestControl* pControl = host.AddSized(50, 20); // natural 50 x 20
    struct Case
    {
        int nWidthMode;
        double dWidth;
        int nHeightMode;
        double dHeight;
        SIZE available;
        SIZE expected;
    };
    // A value given with the natural or fill mode is a lower limit: 400 wins over the 300
    // available. With fixed it is the size itself, even below the natural one. Percentages refer
    // to the available size and are rounded down: 33.3 percent of 200 is 66.6 and gives 66.
    const Case cases[] = {
        {LayoutSizeNatural, 0, LayoutSizeNatural, 0, {300, 200}, {50, 20}},
        {LayoutSizeNatural, 70.9, LayoutSizeNatural, 10, {300, 200}, {70, 20}}, // values truncate, act as minimums
        {LayoutSizeFill, 0, LayoutSizeFill, 0, {300, 200}, {300, 200}},
        {LayoutSizeFill, 0, LayoutSizeFill, 0, {30, 10}, {50, 20}}, // never below natural
        {LayoutSizeFill, 400, LayoutSizeNatural, 0, {300, 200}, {400, 20}},
        {LayoutSizeFixed, 10, LayoutSizeFixed, 5, {300, 200}, {10, 5}},          // below natural
        {LayoutSizePercent, 50, LayoutSizePercent, 33.3, {301, 200}, {150, 66}}, // floor
        {LayoutSizePercent, 50, LayoutSizeNatural, 0, {300, 200}, {150, 20}},
    };
    for (const Case& c : cases)
    {
        // The constructor takes both modes first and then both values, unlike the table, which
        // lists each mode next to its value.
        CLayoutCell cell(pControl, LayoutAlignTop, true, c.nWidthMode, c.nHeightMode, c.dWidth, c.dHeight);
        EXPECT_EQ(c.expected, cell.GetSize(c.available)) << c.nWidthMode << "/" << c.nHeightMode;
    }
}

TEST(LayoutCellTest, NaturalSizeByKindOfControl)
{
    CLayoutHost host;
    CWnd* pPlain = host.AddPlain();
    // The text is 300 wide on one line, and each line is 20 high, as the sizes below show.
    CWrapTestText* pText = host.AddText(300, 0);
    const SIZE available = {120, 90};
    // Any other window takes what is offered.
    EXPECT_EQ(available, CLayoutCell(pPlain, 0, true, LayoutSizeNatural, LayoutSizeNatural).GetSize(available));
    // A text of natural width 0 is measured unwrapped, any other width wraps
    // at max(value, available).
    EXPECT_EQ((SIZE{300, 20}), CLayoutCell(pText, 0, false, LayoutSizeNatural, LayoutSizeNatural).GetSize(available));
    // The wrap width is max(150, 120) = 150, so the 300 of the text fill two lines.
    EXPECT_EQ((SIZE{150, 40}),
              CLayoutCell(pText, 0, false, LayoutSizeNatural, LayoutSizeNatural, 150).GetSize(available));
    // Fill wraps at the available 120, and 300 / 120 rounds up to three lines.
    EXPECT_EQ((SIZE{120, 60}), CLayoutCell(pText, 0, false, LayoutSizeFill, LayoutSizeNatural).GetSize(available));
    // A nested flow layout is offered the cell's values, not the space.
    CUILayout nested;
    nested.AddCell(CLayoutCell(pPlain, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    // The nested layout is offered 0 by 0, and the plain window inside takes exactly what it is
    // offered. With the values 40 and 30 it takes those instead.
    EXPECT_EQ((SIZE{0, 0}), CLayoutCell(&nested, 0, true, LayoutSizeNatural, LayoutSizeNatural).GetSize(available));
    EXPECT_EQ((SIZE{40, 30}),
              CLayoutCell(&nested, 0, true, LayoutSizeNatural, LayoutSizeNatural, 40, 30).GetSize(available));
}

// A cell is stretchy when its size depends on the space it gets. That holds for fill and percent
// in either direction, and also for a text of natural height, because its height follows from the
// width. A fixed height removes this dependence.
TEST(LayoutCellTest, StretchyCells)
{
    CLayoutHost host;
    CSizedTestControl* pButton = host.AddSized(50, 20);
    CWrapTestText* pText = host.AddText(300, 0);
    struct Case
    {
        CObject* pControl;
        int nWidthMode;
        int nHeightMode;
        bool bStretchy;
    };
    const Case cases[] = {
        {pButton, LayoutSizeNatural, LayoutSizeNatural, false}, {pButton, LayoutSizeFixed, LayoutSizeFixed, false},
        {pButton, LayoutSizeFill, LayoutSizeNatural, true},     {pButton, LayoutSizeNatural, LayoutSizePercent, true},
        {pText, LayoutSizeNatural, LayoutSizeNatural, true},    {pText, LayoutSizeNatural, LayoutSizeFixed, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bStretchy, CLayoutCell(c.pControl, 0, false, c.nWidthMode, c.nHeightMode).IsStretchy())
            << c.nWidthMode << "/" << c.nHeightMode;
    }
}

TEST(UILayoutTest, FillCellLeavesExactlyTheRightDockedButtonsFree)
{
    CLayoutHost host;
    CSizedTestControl* pField = host.AddSized(40, 20);
    CSizedTestControl* pOk = host.AddSized(80, 24);
    CSizedTestControl* pCancel = host.AddSized(70, 24);
    CUILayout layout;
    layout.SetSpacing(4, 6, false);
    layout.AddCell(CLayoutCell(pField, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pOk, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pCancel, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    // The widths add up with a gap of 4 between neighbours and a margin of 6 on both sides. Only
    // the highest of the three counts for the height.
    EXPECT_EQ((SIZE{6 + 40 + 4 + 80 + 4 + 70 + 6, 6 + 24 + 6}), layout.Measure(SIZE{0, 0}));

    layout.Arrange(RECT{0, 0, 400, 36});
    // Cells docked right are placed from the edge inwards in the order they were added: the first
    // ends at 400 - 6 = 394, the next one gap before 314.
    EXPECT_EQ((RECT{314, 6, 394, 30}), CLayoutHost::ChildRect(pOk));
    EXPECT_EQ((RECT{240, 6, 310, 30}), CLayoutHost::ChildRect(pCancel));
    // The field ends one gap before the last button.
    EXPECT_EQ((RECT{6, 6, 236, 26}), CLayoutHost::ChildRect(pField));
    // The cell remembers the same rectangle that its control received.
    EXPECT_EQ((RECT{6, 6, 236, 26}), layout.GetCell(0).GetRect());
}

// The width of a layout can be set by one row while the height of a text depends on that width.
// This needs a second measuring pass once the common width is known.
TEST(UILayoutTest, WrappedTextGetsItsHeightForTheWidthOfAWiderRow)
{
    CLayoutHost host;
    // The natural width is 600, so a wrap width of 200 gives three lines of 20 each.
    CWrapTestText* pText = host.AddText(600, 200); // 3 lines at its own wrap width
    CSizedTestControl* pRow = host.AddSized(400, 30);
    CUILayout layout;
    layout.SetSpacing(5, 10, false);
    layout.AddCell(CLayoutCell(pText, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pRow, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));

    const SIZE size = layout.Measure(SIZE{0, 0});
    // Second pass: the text wraps in the 400 pixels the row set: 2 lines.
    EXPECT_EQ((SIZE{10 + 400 + 10, 10 + 40 + 5 + 30 + 10}), size);
    ASSERT_GE(pText->GetRequests().size(), 2u);
    // The last width the text was asked to wrap at must be the final one, or its height would not
    // match the arranged width.
    EXPECT_EQ(400, pText->GetRequests().back());

    layout.Arrange(RECT{0, 0, size.cx, size.cy});
    // Arranging in the measured size gives the text the same 40 pixels of height that measuring
    // had promised.
    EXPECT_EQ((RECT{10, 10, 410, 50}), CLayoutHost::ChildRect(pText));
    EXPECT_EQ((RECT{10, 55, 410, 85}), CLayoutHost::ChildRect(pRow));
}

TEST(UILayoutTest, WithoutStretchyCellsOnePassIsMeasured)
{
    CLayoutHost host;
    CWrapTestText* pText = host.AddText(600, 200);
    CUILayout layout;
    layout.AddCell(CLayoutCell(pText, LayoutAlignTop, false, LayoutSizeFixed, LayoutSizeFixed, 100, 20));
    layout.AddCell(CLayoutCell(host.AddSized(50, 10), LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    // Without SetSpacing there are no gaps or margins. The text takes 20 at the top, the control
    // below adds 10, and the wider of the two sets the width.
    EXPECT_EQ((SIZE{100, 30}), layout.Measure(SIZE{0, 0}));
    EXPECT_TRUE(pText->GetRequests().empty()); // fixed in both directions: not measured
}

// The list fills what the later cells leave over. The note is docked at the top, but it comes
// after the list and so lands below it; its height must be reserved just like that of the buttons
// at the bottom.
TEST(UILayoutTest, FillHeightReservesTheFollowingBottomCells)
{
    CLayoutHost host;
    CSizedTestControl* pList = host.AddSized(100, 50);
    CSizedTestControl* pNote = host.AddSized(100, 16);
    CSizedTestControl* pButtons = host.AddSized(100, 24);
    CUILayout layout;
    layout.SetSpacing(4, 0, false);
    layout.AddCell(CLayoutCell(pList, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeFill));
    layout.AddCell(CLayoutCell(pNote, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pButtons, LayoutAlignBottom, true, LayoutSizeFill, LayoutSizeNatural));
    layout.Arrange(RECT{0, 0, 200, 300});
    EXPECT_EQ((RECT{0, 0, 200, 252}), CLayoutHost::ChildRect(pList)); // 300 - (16 + 4) - (24 + 4)
    EXPECT_EQ((RECT{0, 256, 200, 272}), CLayoutHost::ChildRect(pNote));
    EXPECT_EQ((RECT{0, 276, 200, 300}), CLayoutHost::ChildRect(pButtons));
}

// In a right-to-left language, left and right change places: pA ends at the right edge and starts
// at 300 - 50 = 250, pB follows one gap further left at 250 - 5 - 60 = 185, and pC goes to the
// left edge. A layout that is not mirrorable keeps its normal order even then.
TEST(UILayoutTest, MirroredLanguageDocksLeftCellsFromTheRight)
{
    CLayoutHost host;
    CSizedTestControl* pA = host.AddSized(50, 20);
    CSizedTestControl* pB = host.AddSized(60, 20);
    CSizedTestControl* pC = host.AddSized(40, 20);
    CUILayout layout;
    layout.SetSpacing(5, 0, false);
    layout.AddCell(CLayoutCell(pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pB, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pC, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    const RECT area = {0, 0, 300, 20};
    struct Case
    {
        bool bRightToLeft;
        bool bMirrorable;
        RECT a, b, c;
    };
    const Case cases[] = {
        {false, true, {0, 0, 50, 20}, {55, 0, 115, 20}, {260, 0, 300, 20}},
        {true, true, {250, 0, 300, 20}, {185, 0, 245, 20}, {0, 0, 40, 20}},
        {true, false, {0, 0, 50, 20}, {55, 0, 115, 20}, {260, 0, 300, 20}},
    };
    for (const Case& c : cases)
    {
        // Destroyed at the end of each pass, so the language does not carry over to the next case.
        std::unique_ptr<CRightToLeftLanguage> pLanguage;
        if (c.bRightToLeft)
        {
            pLanguage = std::make_unique<CRightToLeftLanguage>();
            ASSERT_TRUE(pLanguage->IsLoaded());
        }
        layout.SetMirrorable(c.bMirrorable);
        layout.Arrange(area);
        EXPECT_EQ(c.a, CLayoutHost::ChildRect(pA)) << c.bRightToLeft << c.bMirrorable;
        EXPECT_EQ(c.b, CLayoutHost::ChildRect(pB)) << c.bRightToLeft << c.bMirrorable;
        EXPECT_EQ(c.c, CLayoutHost::ChildRect(pC)) << c.bRightToLeft << c.bMirrorable;
    }
}

TEST(UILayoutTest, HiddenAndExcludedCellsTakeNoSpace)
{
    CLayoutHost host;
    CSizedTestControl* pA = host.AddSized(50, 20);
    CSizedTestControl* pB = host.AddSized(60, 30);
    CUILayout layout;
    layout.SetSpacing(5, 0, true);
    layout.AddCell(CLayoutCell(pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pB, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    EXPECT_EQ((SIZE{115, 30}), layout.Measure(SIZE{0, 0}));
    pB->ShowWindow(SW_HIDE);
    // The hidden cell takes its gap with it: the width is 50, not 55.
    EXPECT_EQ((SIZE{50, 20}), layout.Measure(SIZE{0, 0}));
    // Brings the hidden control back, so the next measurement can depend on the excluded cell
    // alone.
    layout.SetVisible(true, false);
    EXPECT_NE(0u, pB->GetStyle() & WS_VISIBLE);
    layout.GetCell(0).Exclude(true);
    // Excluding works like hiding: neither the first control nor its gap counts, and the second
    // remains.
    EXPECT_EQ((SIZE{60, 30}), layout.Measure(SIZE{0, 0}));
}

TEST(UILayoutTest, StackedCellsShareTheRectangle)
{
    CLayoutHost host;
    CSizedTestControl* pA = host.AddSized(50, 40);
    CSizedTestControl* pB = host.AddSized(80, 20);
    // Passing true stacks the cells on top of each other instead of docking them one after
    // another.
    CUILayout layout(true);
    layout.SetSpacing(5, 2, false);
    layout.AddCell(CLayoutCell(pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddCell(CLayoutCell(pB, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    // The largest width and the largest height count, each plus a margin of 2 on both sides. The
    // spacing of 5 plays no part, because the cells do not lie side by side.
    EXPECT_EQ((SIZE{84, 44}), layout.Measure(SIZE{0, 0}));
    layout.Arrange(RECT{0, 0, 100, 60});
    // Both get the whole area inside the margins, whatever their alignment and natural size.
    EXPECT_EQ((RECT{2, 2, 98, 58}), CLayoutHost::ChildRect(pA));
    EXPECT_EQ((RECT{2, 2, 98, 58}), CLayoutHost::ChildRect(pB));
}

TEST(UILayoutTest, NestedLayoutIsArrangedInItsCell)
{
    CLayoutHost host;
    CSizedTestControl* pLabel = host.AddSized(30, 20);
    CSizedTestControl* pA = host.AddSized(50, 20);
    CSizedTestControl* pB = host.AddSized(60, 25);
    CUILayout root;
    CUILayout row;
    root.SetSpacing(4, 0, false);
    row.SetSpacing(3, 0, false);
    row.AddCell(CLayoutCell(pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    row.AddCell(CLayoutCell(pB, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    root.AddCell(CLayoutCell(pLabel, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural));
    root.AddCell(CLayoutCell(&row, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    // Adding a layout as a cell makes the outer layout its parent.
    EXPECT_EQ(&root, row.GetParent());
    // The row measures 50 + 3 + 60 = 113 by 25 with its own spacing; the root adds the label and
    // its gap of 4 above it.
    EXPECT_EQ((SIZE{113, 20 + 4 + 25}), root.Measure(SIZE{0, 0}));
    root.Arrange(RECT{0, 0, 113, 49});
    EXPECT_EQ((RECT{0, 24, 113, 49}), row.GetRect());
    // Nested rectangles are in the coordinates of the window, not relative to the row: x is 50 +
    // 3, y is 20 + 4.
    EXPECT_EQ((RECT{53, 24, 113, 49}), CLayoutHost::ChildRect(pB));
}

TEST(UILayoutTest, DestroyedControlLosesItsCellAndItsSpace)
{
    CLayoutHost host;
    CSizedTestControl* pA = host.AddSized(50, 20);
    CSizedTestControl* pB = host.AddSized(60, 20);
    CSizedTestControl* pC = host.AddSized(40, 20);
    CUILayout layout;
    layout.Attach(&host.Window()); // installs the hook
    layout.SetSpacing(5, 0, false);
    for (CWnd* pWnd : {static_cast<CWnd*>(pA), static_cast<CWnd*>(pB), static_cast<CWnd*>(pC)})
    {
        layout.AddCell(CLayoutCell(pWnd, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    }
    EXPECT_EQ((SIZE{160, 20}), layout.Measure(SIZE{0, 0}));
    // Nothing tells the layout about this directly; the hook has to notice the destroyed window
    // and drop its cell, or the layout would go on using a dead control.
    pB->DestroyWindow();
    EXPECT_EQ(-1, layout.IndexOf(pB));
    EXPECT_EQ(2, layout.GetCellCount());
    EXPECT_EQ((SIZE{95, 20}), layout.Measure(SIZE{0, 0}));
    layout.Arrange(RECT{0, 0, 95, 20});
    // The cells close up: pC now follows pA at 50 + 5 = 55.
    EXPECT_EQ((RECT{55, 0, 95, 20}), CLayoutHost::ChildRect(pC));
}

// A layout that is deleted must disappear from its parent and also release its own children, so
// that no pointer to it remains on either side.
TEST(UILayoutTest, DeletedNestedLayoutLeavesItsParent)
{
    CUILayout root;
    auto pNested = std::make_unique<CUILayout>();
    root.AddCell(CLayoutCell(pNested.get(), LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    CUILayout* pChild = new CUILayout;
    pNested->AddCell(CLayoutCell(pChild, LayoutAlignTop, true, LayoutSizeNatural, LayoutSizeNatural));
    pNested.reset();
    EXPECT_EQ(0, root.GetCellCount());
    // The child outlives the layout that contained it: cells do not own nested layouts, so the
    // test deletes it itself.
    EXPECT_EQ(nullptr, pChild->GetParent());
    delete pChild;
}

TEST(UILayoutTest, SpacerMeasuresTheSkinsDistanceBetweenControls)
{
    CLayoutHost host;
    CSizedTestControl* pA = host.AddSized(50, 20);
    CUILayout layout;
    // An empty cell takes its size from the skin, so without one it measures nothing. This has to
    // run before the test skin is created.
    EXPECT_EQ((SIZE{0, 0}), CLayoutCell().GetSize(SIZE{100, 100})); // no skin
    CSpacingTestSkin skin(7);
    if (!skin.HasDefaultSkin())
    {
        GTEST_SKIP() << "the default skin is missing";
    }
    ASSERT_TRUE(skin.IsLoaded()) << CStringA(skin.ReadLog()).GetString();
    // The distance given to the skin is multiplied by its scale, so the expected value has to be
    // scaled as well.
    const LONG n = 7 * skin.Skin().GetScale();
    EXPECT_EQ((SIZE{n, n}), CLayoutCell().GetSize(SIZE{100, 100}));
    layout.AddCell(CLayoutCell(pA, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    layout.AddSpacer(LayoutAlignLeft);
    layout.AddCell(CLayoutCell(host.AddSized(30, 10), LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    // No spacing is set, so the spacer alone separates the controls. It is as high as it is wide,
    // and at a large scale it can be higher than the control of 20.
    EXPECT_EQ((SIZE{50 + n + 30, std::max(20L, n)}), layout.Measure(SIZE{0, 0}));
}

TEST(UILayoutTest, CellIndexOutsideTheArrayThrows)
{
    CUILayout layout;
    layout.AddSpacer(LayoutAlignTop);
    EXPECT_NO_THROW(layout.GetCell(0));
    EXPECT_THROW(layout.GetCell(1), CInvalidArgException);
    // A spacer has no control, so searching for a null pointer finds it.
    EXPECT_EQ(0, layout.IndexOf(nullptr));
    // Spacers count as empty cells and are removed with them.
    layout.RemoveEmptyCells();
    EXPECT_EQ(0, layout.GetCellCount());
}
} // namespace
