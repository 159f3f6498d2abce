#pragma once

#include "Shared/controls/LayoutCell.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CObject.h"

#include <windows.h>

class CWnd;

// A list of cells measured and arranged as a unit, and the keyboard focus
// navigation between them. Every layout that exists is in one process-wide
// list; the first Attach installs the focus hook of this thread
// (LayoutFocusHookProc), the last layout destroyed removes it.
// Pixels throughout; cell indexes are 0-based. UI thread only.
class CUILayoutBase : public CObject
{
    DECLARE_DYNAMIC(CUILayoutBase)

public:
    ~CUILayoutBase() override;

    CUILayoutBase(const CUILayoutBase&) = delete;
    CUILayoutBase& operator=(const CUILayoutBase&) = delete;

    // ---- virtual operations (slot order) ----
    // The size the cells need, margins included.
    virtual SIZE Measure(SIZE sizeAvailable) = 0;
    virtual void Arrange(const RECT& rect) = 0;
    // A nested layout given as the control becomes this layout's child.
    virtual void AddCell(const CLayoutCell& cell);
    virtual void AddSpacer(int nAlign);
    // Removes every cell of the control (pointer comparison only: the
    // control may be in destruction).
    virtual void RemoveControl(CObject* pControl);
    // Removes the cells without a control.
    virtual void RemoveEmptyCells();
    virtual void RemoveAll();
    virtual CWnd* GetDefaultControl() const;

    // ---- cells and metrics ----
    // The same margin on all four sides.
    void SetSpacing(int nSpacing, int nMargin, bool bVisibleOnly);
    void SetSpacingAndMargins(int nSpacing, int nTop, int nBottom, int nLeft, int nRight, bool bVisibleOnly);
    int GetSpacing() const { return m_nSpacing; }
    // -1 when the control is in no cell.
    int IndexOf(const CObject* pControl) const;
    int GetCellCount() const { return static_cast<int>(m_cells.GetSize()); }
    // CInvalidArgException outside the cells.
    CLayoutCell& GetCell(int nIndex) { return m_cells.ElementAt(nIndex); }
    const CLayoutCell& GetCell(int nIndex) const { return m_cells.ElementAt(nIndex); }
    // Every cell, then this layout's own cell in its parent (not recursive).
    void SetVisible(bool bShow, bool bRecursive);
    bool HasVisibleCell() const;
    void SetCellWidthValue(CObject* pControl, double dValue);
    void SetMirrorable(bool bMirrorable) { m_bMirrorable = bMirrorable; }
    // Mirrorable and the language module reads right to left.
    bool IsMirrored() const;
    // The rectangle last given to Arrange.
    const RECT& GetRect() const { return m_rect; }
    CUILayoutBase* GetParent() const { return m_pParent; }
    CWnd* GetOwner() const { return m_pOwner; }

    // ---- focus ----
    // Makes this the root layout of the window and installs the focus hook.
    void Attach(CWnd* pOwner);
    // The last focused cell (a nested layout restores its own) when it is
    // still here, else the first focusable control. True when one took it.
    bool RestoreFocus();
    // The first (last) focusable control takes the focus.
    bool FocusEdge(bool bLast);
    // The next (previous) focusable control after pFrom's cell takes the
    // focus. Arrows wrap inside this layout; Tab goes on in the parent
    // layout and wraps at the root. True when the focus moved.
    bool MoveFocus(CObject* pFrom, bool bBackwards, bool bArrows);
    CObject* GetLastFocused() const { return m_pLastFocused; }

    // A live layout whose owner is the control (bIsOwner) or that holds it
    // as a cell; else the same for the control's parent window. The matched
    // object (the control or its parent) is handed back.
    static CUILayoutBase* FindLayoutOf(CObject* pControl, bool bIsOwner, CObject** ppMatched = nullptr);
    // The same without looking at the parent.
    static CUILayoutBase* FindLayoutExact(const CObject* pControl, bool bIsOwner);
    // Each layout from the control's up records the child the focus came
    // through, up to a layout whose default control that child is.
    static void RememberFocus(CObject* pControl);
    static int GetLiveCount();
    // Null outside the list.
    static CUILayoutBase* GetLiveAt(int nIndex);

protected:
    CUILayoutBase();

    // Not excluded and, for a visible-only layout, visible.
    bool IsCounted(const CLayoutCell& cell) const;

    RECT m_rect;
    int m_nSpacing;
    int m_nTopMargin;
    int m_nBottomMargin;
    int m_nLeftMargin;
    int m_nRightMargin;
    bool m_bVisibleOnly;
    bool m_bMirrorable;
    CUILayoutBase* m_pParent;
    CWnd* m_pOwner;
    CObject* m_pLastFocused;
    CArray<CLayoutCell> m_cells;

private:
    // The first focusable control from cell nStart on (inclusive) in the
    // direction, entering nested layouts whose cells are tab stops.
    CObject* FindFocusableFrom(int nStart, bool bBackwards) const;
    CObject* FindEdge(bool bLast) const;
    bool IsRoot() const { return m_pParent == nullptr && m_pOwner != nullptr; }
    void ForgetRelatives();
};
