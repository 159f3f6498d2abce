#pragma once

#include "Shared/framework/CObject.h"

#include <windows.h>

class CUILayoutBase;
class CWnd;

// Where a cell docks. Flow layouts: top, bottom, left, right side of the
// space left. Grid layouts: top or bottom of the row and centred in the
// column; left or right of the column and centred in the row.
enum LayoutAlign
{
    LayoutAlignTop = 0,
    LayoutAlignBottom = 1,
    LayoutAlignLeft = 2,
    LayoutAlignRight = 3,
};

// How a dimension is sized, with available space A, value V and natural size N.
enum LayoutSizeMode
{
    LayoutSizeFill = 0,    // max(N, V, A)
    LayoutSizeNatural = 1, // max(N, V)
    LayoutSizeFixed = 2,   // V
    LayoutSizePercent = 3, // floor(A / 100 * V)
};

// One entry of a layout: a child window, a nested layout or (no control) a
// spacer, with its docking side and size modes. Copied by value into
// layouts; the layout never owns the control.
class CLayoutCell : public CObject
{
    DECLARE_DYNAMIC(CLayoutCell)

public:
    // No control, no tab stop, visible, gap after, docked at the top, both
    // dimensions natural with value 0.
    CLayoutCell();
    CLayoutCell(CObject* pControl, int nAlign, bool bTabStop, int nWidthMode, int nHeightMode, double dWidthValue = 0,
                double dHeightValue = 0, bool bGapAfter = true);
    CLayoutCell(const CLayoutCell& other) = default;
    CLayoutCell& operator=(const CLayoutCell& other) = default;
    ~CLayoutCell() override;

    // The control's own size for the available size, with the cell's values
    // applied as minimums and fill dimensions grown to the available size.
    SIZE MeasureControl(SIZE sizeAvailable) const;
    // The cell's size under its size modes.
    SIZE GetSize(SIZE sizeAvailable) const;
    // A mode is fill or percent, or the height is natural and the control
    // wraps its text (registered with the static-text rank).
    bool IsStretchy() const;
    // The flag, and for windows: enabled and visible.
    bool IsTabStop() const;
    // The visible flag, refreshed from a window's WS_VISIBLE.
    bool IsVisible() const;
    // Sets the flag and shows or hides a window; a nested layout follows when
    // bRecursive is set.
    void SetVisible(bool bShow, bool bRecursive);
    void Exclude(bool bExclude) { m_bExcluded = bExclude; }
    bool IsExcluded() const { return m_bExcluded; }
    // Stores the rectangle; a window is moved there and redrawn, a nested
    // layout is arranged in it.
    void SetRect(const RECT& rect);
    const RECT& GetRect() const { return m_rect; }

    // The control as a window or as a nested layout; null otherwise.
    CWnd* GetWindow() const;
    CUILayoutBase* GetLayout() const;

    CObject* m_pControl;
    bool m_bTabStop;
    mutable bool m_bVisible;
    bool m_bExcluded;
    bool m_bGapAfter;
    int m_nAlign;         // LayoutAlign
    int m_nWidthMode;     // LayoutSizeMode
    double m_dWidthValue; // pixels for fill, natural and fixed; percent for percent
    int m_nHeightMode;
    double m_dHeightValue;
    RECT m_rect;

private:
    SIZE MeasureNatural(SIZE sizeAvailable) const;
};

// A window that exists, is visible and enabled; false for anything else.
bool IsFocusableControl(const CObject* pControl);
