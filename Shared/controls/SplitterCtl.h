#pragma once

#include "Shared/framework/CWnd.h"

class CSkin;

// The draggable vertical bar between two panes. It keeps at least the
// minimum distances to the parent's client area edges and sends
// UWM_SPLITTER_MOVED (wParam = this) to the parent whenever it moved.
class CSplitterCtl : public CWnd
{
    DECLARE_DYNAMIC(CSplitterCtl)
    DECLARE_MESSAGE_MAP()

public:
    CSplitterCtl();

    BOOL Create(CWnd* pParent);
    void SetLimits(int nMinBefore, int nMinAfter);
    // (thickness, thickness).
    SIZE GetSize() const;
    // x of the left edge in parent coordinates.
    void SetPosition(int x);
    int GetPosition();
    // Moves the bar back inside the limits; true when it moved.
    bool ApplyLimits(bool bNotify);

    bool IsHover() const { return m_bHover; }
    bool IsDragging() const { return m_bDragging; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnCaptureChanged(CWnd* pWnd);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

private:
    int GetThickness() const;
    RECT GetRectInParent() const;
    RECT GetParentArea() const;
    // Limits x, moves the bar there; true when its rectangle changed.
    bool MoveTo(int x, bool bNotify);
    void EndDrag();

    int m_nMinBefore;
    int m_nMinAfter;
    int m_nDragStart;
    bool m_bHover;
    bool m_bDragging;
    bool m_bMoving; // guards against re-entrance while the bar moves
    int m_nVertical;
    CSkin* m_pSkin;
};
