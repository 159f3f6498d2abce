/*
 * Turns a cell's values and the space on offer into the natural size a control reports. Sizes take
 * the larger of the two, so a cell value acts as a minimum. The templates in the header fetch the
 * control's own figures and pass them here.
 */
#include "Shared/controls/LayoutMeasureRules.h"

#include <algorithm>

namespace
{
LONG WidthValue(const CLayoutCell& cell)
{
    // The cast drops the fraction, so a value of 0.5 counts as 0 in the test for unwrapped text.
    return static_cast<LONG>(cell.m_dWidthValue);
}

LONG HeightValue(const CLayoutCell& cell)
{
    return static_cast<LONG>(cell.m_dHeightValue);
}
} // namespace

int LayoutTextWrapWidth(const CLayoutCell& cell, SIZE sizeAvailable)
{
    if (cell.m_nWidthMode == LayoutSizeNatural && WidthValue(cell) == 0)
    {
        return 0;
    }
    // With a value of 200 and 150 available the text wraps at 200; with 300 available, at 300.
    return std::max(WidthValue(cell), sizeAvailable.cx);
}

int LayoutCheckBoxWrapWidth(const CLayoutCell& cell, SIZE sizeAvailable, bool bMultiLine)
{
    if (!bMultiLine || cell.m_nWidthMode == LayoutSizeFill)
    {
        return 0;
    }
    return std::max(WidthValue(cell), sizeAvailable.cx);
}

SIZE LayoutFillAreaSize(const CLayoutCell& cell, SIZE sizeAvailable)
{
    return SIZE{std::max(WidthValue(cell), sizeAvailable.cx), std::max(HeightValue(cell), sizeAvailable.cy)};
}

SIZE LayoutEditorSize(const CLayoutCell& cell, SIZE sizeAvailable, int nRequiredHeight)
{
    return SIZE{std::max(WidthValue(cell), sizeAvailable.cx),
                std::max(HeightValue(cell), static_cast<LONG>(nRequiredHeight))};
}

SIZE LayoutBarSize(const CLayoutCell& cell, SIZE sizeAvailable, int nBarHeight)
{
    return SIZE{std::max(WidthValue(cell), sizeAvailable.cx),
                std::max(HeightValue(cell), static_cast<LONG>(nBarHeight))};
}

SIZE MeasureFillArea(CObject*, const CLayoutCell& cell, SIZE sizeAvailable)
{
    return LayoutFillAreaSize(cell, sizeAvailable);
}
