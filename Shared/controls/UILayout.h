#pragma once

#include "Shared/controls/UILayoutBase.h"

#include <vector>

// Docks its cells one after another against the sides of the space left
// (or, stacked, gives every cell the same rectangle). Measuring takes a
// second pass when a counted cell is stretchy, so that text wrapped in the
// width a later, wider cell sets gets its height for that width.
class CUILayout : public CUILayoutBase
{
    DECLARE_DYNAMIC(CUILayout)

public:
    explicit CUILayout(bool bStacked = false);
    ~CUILayout() override;

    SIZE Measure(SIZE sizeAvailable) override;
    void Arrange(const RECT& rect) override;
    CWnd* GetDefaultControl() const override;

    // A cell docked at the top (no tab stop, fill width, natural height)
    // whose control Alt and F9 focus.
    void AddDefaultControl(CWnd* pControl);
    void RemoveControl(CObject* pControl) override;

private:
    // One measuring pass from the previous pass's result; sets bStretchy
    // when a counted cell is stretchy. The first pass records each cell's
    // size in sizes (by cell index), the second reads them.
    SIZE MeasurePass(SIZE sizeAvailable, SIZE sizePrevious, std::vector<SIZE>& sizes, bool bFirst,
                     bool& bStretchy) const;
    SIZE MeasureStacked(SIZE sizeAvailable) const;
    // The sizes (by cell index) of the counted cells after nIndex.
    std::vector<SIZE> FollowingSizes(INT_PTR nIndex, SIZE sizeFree) const;
    // The sizes of the counted cells after nIndex that dock on the sides of
    // one axis (top and bottom, or left and right), with their gaps.
    int SumFollowing(INT_PTR nIndex, bool bVertical, const std::vector<SIZE>& sizes) const;
    void ArrangeCell(CLayoutCell& cell, INT_PTR nIndex, RECT& free, bool bMirrored);

    bool m_bStacked;
    CWnd* m_pDefaultControl;
};
