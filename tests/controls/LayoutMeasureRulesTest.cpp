/*
 * Checks the rules that turn a cell's size mode, its values and the available space into a wrap
 * width or a control size. The cells hold no control, because these rules work from their
 * arguments alone. The last test runs a small class with its own measures through the measuring
 * templates.
 */
#include "Shared/controls/LayoutMeasureRules.h"

#include "tests/controls/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The height mode stays natural in each cell; only the values and the width mode vary.
CLayoutCell Cell(int nWidthMode, double dWidth, double dHeight = 0)
{
    return CLayoutCell(nullptr, LayoutAlignTop, false, nWidthMode, LayoutSizeNatural, dWidth, dHeight);
}

TEST(LayoutMeasureRulesTest, WrapWidths)
{
    const SIZE available = {120, 50};
    struct Case
    {
        int nWidthMode;
        double dWidth;
        int nText;
        int nMultiLineCheckBox;
        int nSingleLineCheckBox;
    };
    // A natural width of 150 wraps at 150 although only 120 are available. Fixed and percent cells
    // wrap at the available 120; the 50 percent is not applied to it again.
    const Case cases[] = {
        {LayoutSizeNatural, 0, 0, 120, 0}, // a text of natural width 0 stays on one line
        {LayoutSizeNatural, 150, 150, 150, 0}, {LayoutSizeFixed, 0, 120, 120, 0},
        {LayoutSizeFill, 0, 120, 0, 0}, // a filling check box is not wrapped
        {LayoutSizePercent, 50, 120, 120, 0},
    };
    for (const Case& c : cases)
    {
        const CLayoutCell cell = Cell(c.nWidthMode, c.dWidth);
        EXPECT_EQ(c.nText, LayoutTextWrapWidth(cell, available)) << c.nWidthMode << " " << c.dWidth;
        EXPECT_EQ(c.nMultiLineCheckBox, LayoutCheckBoxWrapWidth(cell, available, true)) << c.nWidthMode;
        EXPECT_EQ(c.nSingleLineCheckBox, LayoutCheckBoxWrapWidth(cell, available, false)) << c.nWidthMode;
    }
}

TEST(LayoutMeasureRulesTest, AreaEditorAndBarSizes)
{
    const SIZE available = {100, 50};
    const CLayoutCell plain = Cell(LayoutSizeNatural, 0, 0);
    // Values above 0 win over the available size, even where they exceed it.
    const CLayoutCell valued = Cell(LayoutSizeNatural, 150, 300);
    EXPECT_EQ((SIZE{100, 50}), LayoutFillAreaSize(plain, available));
    EXPECT_EQ((SIZE{150, 300}), LayoutFillAreaSize(valued, available));
    EXPECT_EQ((SIZE{100, 80}), LayoutEditorSize(plain, available, 80));
    EXPECT_EQ((SIZE{150, 300}), LayoutEditorSize(valued, available, 80));
    EXPECT_EQ((SIZE{100, 24}), LayoutBarSize(plain, available, 24));
    EXPECT_EQ((SIZE{100, 50}), MeasureFillArea(nullptr, plain, available));
}

// Own measures with and without the available size.
class COwnMeasured : public CObject
{
public:
    // Half the available width shows that the size really reached the member: 100 gives 50.
    SIZE Measure(SIZE available) const { return SIZE{available.cx / 2, 7}; }
    SIZE Fixed() const { return SIZE{3, 4}; }
    int BarHeight() const { return 22; }
};

TEST(LayoutMeasureRulesTest, TemplatesCallTheClassesMembers)
{
    COwnMeasured control;
    const CLayoutCell cell = Cell(LayoutSizeNatural, 0);
    EXPECT_EQ((SIZE{50, 7}), (MeasureOwn<COwnMeasured, &COwnMeasured::Measure>(&control, cell, SIZE{100, 9})));
    EXPECT_EQ((SIZE{3, 4}), (MeasureOwn<COwnMeasured, &COwnMeasured::Fixed>(&control, cell, SIZE{100, 9})));
    // The member supplies only the height of 22; the width of 100 comes from the available size.
    EXPECT_EQ((SIZE{100, 22}), (MeasureBar<COwnMeasured, &COwnMeasured::BarHeight>(&control, cell, SIZE{100, 9})));
    EXPECT_EQ((SIZE{100, 22}), (MeasureEditor<COwnMeasured, &COwnMeasured::BarHeight>(&control, cell, SIZE{100, 9})));
}
} // namespace
