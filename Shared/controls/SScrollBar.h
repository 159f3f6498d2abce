#pragma once

#include "Shared/controls/PaintTimeStats.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

class CSkin;

// The skinned scroll bar that scrolling views embed as a child: arrows with
// auto-repeat, page steps on the track, thumb dragging, the wheel (forwarded
// by the owner) and smooth scrolling that switches itself off while the
// owner paints slowly. Every position change the user makes is sent to the
// owner (else the parent) as UWM_SCROLLBAR_SCROLLED with the control id; the
// owner paints with GetPos. The bar never keeps the keyboard focus.
// Range values are 64-bit units; the minimum is always 0 after SetScrollInfo.
class CSScrollBar : public CWnd
{
    DECLARE_MESSAGE_MAP()

public:
    enum Orientation
    {
        Vertical = 0,
        Horizontal = 1
    };
    // Range mode 1: the position stops at maximum - page + 1 (the maximum is
    // the last unit that must become visible); 0: it may reach the maximum.
    enum RangeMode
    {
        RangeToMaximum = 0,
        RangeLastUnitVisible = 1
    };
    enum Part
    {
        PartUpArrow = 0,
        PartDownArrow = 1,
        PartThumb = 2,
        PartTrackBefore = 3,
        PartTrackAfter = 4,
        PartNone = 5
    };
    static const UINT_PTR kRepeatTimer = 1;
    static const UINT_PTR kAnimationTimer = 8734;
    static const UINT kAnimationStepMs = 25;

    // Millisecond clock of the animation and the paint statistics.
    using TickSource = DWORD (*)();
    // Lines per wheel notch; -1 scrolls a page per notch.
    using WheelLinesSource = int (*)();

    CSScrollBar(int nOrientation, int nRangeMode);
    ~CSScrollBar() override;

    // A child of pParent with an empty rectangle; the owner places it.
    using CWnd::Create;
    BOOL Create(CWnd* pParent, int nControlId, bool bVisible);
    // Width of a vertical bar, height of a horizontal one (pixels).
    static int GetThickness();

    // Stops a running animation without redrawing; the minimum becomes 0.
    // The position is stored as given: callers clamp it.
    void SetScrollInfo(INT64 nPage, INT64 nLine, INT64 nIgnored, INT64 nMax, INT64 nPos);
    void GetScrollInfo(INT64* pPage, INT64* pLine, INT64* pMin, INT64* pMax, INT64* pPos) const;
    // Stores the position (animated over nAnimationMs when allowed) and
    // repaints at once; sends no notification.
    void SetPos(INT64 nPos, int nAnimationMs);
    // The animated position while an animation runs, else the position.
    INT64 GetPos() const;
    INT64 ClampPos(INT64 nPos) const;

    void SetActive(int nActive);
    // With bRequireScrollable, true only when active and the range exceeds a page.
    bool IsShown(bool bRequireScrollable) const;

    // Owners call these around their WM_PAINT; slow paints stop the animation.
    void BeginOwnerPaint();
    void EndOwnerPaint();
    bool IsSmoothScrollingFast() const { return m_stats.IsFastEnough(); }
    void EnableSmoothScrolling(bool bEnable) { m_bSmoothAllowed = bEnable; }
    bool IsAnimating() const { return m_bAnimating; }

    // The owner's WM_MOUSEWHEEL; 1 when the bar is active and scrollable.
    int OnMouseWheel(UINT nFlags, short zDelta);

    int GetPart() const { return m_nPart; }
    bool IsCaptured() const { return m_bCaptured; }

    // For tests: null puts GetTickCount and the system's wheel setting back.
    void SetTickSource(TickSource pfnTicks) { m_pfnTicks = pfnTicks; }
    void SetWheelLinesSource(WheelLinesSource pfnLines) { m_pfnWheelLines = pfnLines; }

    CSScrollBar(const CSScrollBar&) = delete;
    CSScrollBar& operator=(const CSScrollBar&) = delete;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnKillFocus(CWnd* pNewWnd);
    void OnEnable(BOOL bEnable);
    void OnCaptureChanged(CWnd* pWnd);

private:
    // The range as the skin sees it, scaled into int when it is larger.
    struct SkinRange
    {
        int nMin;
        int nMax;
        int nPage;
        int nPos;
    };

    DWORD Now() const;
    void UpdateRangeState();
    INT64 SkinMaximum() const;
    SkinRange GetSkinRange(INT64 nPos) const;
    int HitTest(POINT point) const;
    int GetTrackLength() const;
    void StepAction();
    void DragTo(int nCoordinate);
    void EndCapture(int nPart);
    void StartAnimation(int nMs);
    void StopAnimation(bool bRedraw);
    void AnimationTick();
    void RepaintOwner();
    void Notify();
    void RepaintNow();
    CWnd* GetNotifyWindow() const;

    bool m_bHover;
    bool m_bCaptured;
    HWND m_hPrevCapture;
    bool m_bNothingToScroll;
    int m_nActive;
    UINT_PTR m_nRepeatTimer;
    int m_nPart;
    int m_nDragStartCoord;
    INT64 m_nDragStartPos;
    bool m_bSmoothAllowed;
    bool m_bAnimating;
    bool m_bAnimatingDrag;
    UINT_PTR m_nAnimationTimer;
    DWORD m_dwAnimStart;
    DWORD m_dwAnimEnd;
    INT64 m_nAnimStartPos;
    INT64 m_nAnimPos;
    CPaintTimeStats m_stats;
    INT64 m_nPage;
    INT64 m_nLine;
    INT64 m_nMin;
    INT64 m_nMax;
    INT64 m_nPos;
    int m_nControlId;
    int m_nOrientation;
    int m_nRangeMode;
    CSkin* m_pSkin;
    TickSource m_pfnTicks;
    WheelLinesSource m_pfnWheelLines;
};
