#pragma once

#include "Shared/controls/FrameTrackState.h"
#include "Shared/core/OwnedControls.h"
#include "Shared/framework/CString.h"
#include "Shared/framework/CWnd.h"

#include <windows.h>

class CBufferedPaintDC;
class CSkin;
class CSStatusBar;
class CUILayout;

// The base of the main window and of every dialog: a frame drawn from the
// skin in place of the system's (title bar with icon, caption and title
// buttons, borders, optionally the status bar), its own hit test, button
// tracking, move, resize and snapping, a root layout that subclasses fill,
// modal and modeless showing, placements and one set of closing operations.
//
// The whole window is client area: the frame is painted in it, so rectangles
// of the frame are in client coordinates. The window rectangle and the title
// bar rectangle are inclusive (right = width - 1).
//
// A subclass creates the HWND (WS_POPUP with WS_SYSMENU; WS_CAPTION is taken
// away at creation), creates its controls in its Execute operation, lays them
// out in RecalcLayout and runs through ShowModeless (the window deletes itself
// when closed) or DoModal (the caller deletes it). Every live object is in
// the process-wide live-window array, in creation order. UI thread only.
class CBaseWnd : public CWnd
{
    DECLARE_DYNAMIC(CBaseWnd)
    DECLARE_MESSAGE_MAP()

public:
    static const UINT_PTR kHoverTimerId = 9988;
    static const UINT kHoverTimerMs = 30;
    static const int kSoundInterval = 170;

    CBaseWnd(int nTitleIconIndex, bool bResizable, bool bHasStatusBar);
    ~CBaseWnd() override;

    // ---- virtual operations (slot order) ----
    // Once, from WM_CREATE: takes WS_CAPTION away and attaches the root layout.
    virtual void OnInitFrame();
    // ppOwnerPtr (may be null) is where the creator keeps this window; it is
    // set to null when the window deletes itself.
    virtual void ShowModeless(CBaseWnd** ppOwnerPtr, bool bRestorePlacement);
    // The code that ended the modal loop (-1 when the window was destroyed
    // meanwhile). The object stays; the caller deletes it.
    virtual int DoModal(bool bRestorePlacement);
    virtual void PaintClientBackground(CBufferedPaintDC& dc);
    // Re-reads skin metrics when asked, measures and arranges the root layout
    // and fits the window to it.
    virtual void RecalcLayout(bool bRefreshMetrics) = 0;
    virtual bool CanClose(int nResult);
    virtual bool IsModal();
    virtual void OnClose();
    // A window's own handling of a key in any of its controls; true when used.
    virtual bool OnDialogKey(UINT nKey, LPARAM keyData);
    virtual void EndWindow(int nResult);
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- frame geometry ----
    RECT GetClientArea() const { return CalcClientArea(); }
    RECT CalcClientArea() const;
    const RECT& GetWindowRectInclusive() const { return m_rcWindow; }
    const RECT& GetTitleBarRect() const { return m_rcTitleBar; }
    const RECT& GetNormalRect() const { return m_rcNormal; }
    SIZE GetContentSize() const { return m_sizeContent; }
    SIZE GetMinTrackSize() const;
    // 0 none, 1 whole work area (or maximised), 2 left half, 3 right half.
    int GetSnapState() const;
    // The work area of the window's monitor without the taskbar, or its half.
    RECT GetSnapRect(int nKind) const;
    // The title zone (TitleZone) of a point in client coordinates.
    int TitleZoneAt(POINT point) const;
    // The title-button group's rectangle (inclusive), in client coordinates.
    RECT GetTitleButtonsRect() const;

    // Sizes the window so that its client area holds content; false when it
    // was left alone.
    bool FitToContent(SIZE content, bool bAlways, bool bExactHeight, bool bExactWidth);
    // Measures the root layout, places it at the client area's top left and
    // sizes the window to it exactly.
    void FitToRootLayout();

    void SetTitleIcon(int nIndex);
    int GetTitleIcon() const { return m_nTitleIcon; }
    // The control pressed by Enter (null: Enter ends a modal loop with IDOK).
    void SetDefaultButton(CWnd* pControl) { m_pDefaultButton = pControl; }
    CWnd* GetDefaultButton() const { return m_pDefaultButton; }

    void CenterOnParent();
    // The key is the settings name, else the window text.
    CString GetPlacementKey() const;
    void SetSettingsName(const CString& strName) { m_strSettingsName = strName; }
    void SaveWindowPlacement();
    bool RestoreWindowPlacement(bool bNoMinimized);

    void ToggleMaximize();
    void Minimize();

    CUILayout* GetRootLayout() const { return m_pRootLayout; }
    CSStatusBar* GetStatusBar() const { return m_pStatusBar; }
    bool HasVisibleStatusBar() const;
    bool IsResizable() const { return m_bResizable; }
    bool IsShownModeless() const { return m_bShownModeless; }
    bool IsFrameInitialised() const { return m_bFrameInitialised; }
    const FrameTrackState* GetTrackState() const { return m_pTrack; }
    CSkin* GetSkin() const { return m_pSkin; }
    COwnedControls& GetOwnedControls() { return m_owned; }

    // The live-window array, in creation order.
    static int GetLiveWindowCount();
    static CBaseWnd* GetLiveWindow(int nIndex);

protected:
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    void OnPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnNcRButtonUp(UINT nHitTest, CPoint point);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    LRESULT OnFrameTrack(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroySelf(WPARAM wParam, LPARAM lParam);

    // Where the frame of the window lies on the screen: the hit code of a
    // point in client coordinates.
    int HitTestClientPoint(POINT point) const;
    // Shows title buttons as the tracking does (zones 2 to 4, TitleZoneNone
    // for none), for previews of the frame; the next mouse move takes over.
    void ShowTitleButtonStates(int nHoveredZone, int nPressedZone);

    CString m_strSettingsName;
    bool m_bSavePlacement;

private:
    // Frame tracking (BaseWndTrack.cpp); each true when the message was used.
    bool OnTrackNcMouseMove(const MSG& msg);
    bool OnTrackHoverTimer();
    bool OnTrackNcLButtonDown(const MSG& msg);
    bool OnTrackMouseMove(MSG& msg);
    bool OnTrackLButtonUp();
    bool OnTrackNcLButtonDblClk(const MSG& msg);
    void DragStep(POINT cursor);
    void MoveTrackedSides(int dx, int dy);
    void ClampTrackedToMinimum();
    void RestoreFromSnap(POINT cursor);
    void MaximizeOnRelease();
    bool PreTranslateKey(const MSG& msg);
    void EndWithResult(int nResult);
    FrameTrackState& Track();
    void ReleaseTrack();
    void RepaintFrame();
    void UpdateFrameRects(int cx, int cy);
    void UpdateNormalRect();
    int CursorTitleZone() const;

    CSkin* m_pSkin;
    COwnedControls m_owned;
    CUILayout* m_pRootLayout;  // owned through m_owned
    CBaseWnd** m_ppOwnerPtr;
    CSStatusBar* m_pStatusBar; // owned through m_owned; null without a bar
    UINT_PTR m_nHoverTimer;
    bool m_bFrameInitialised;
    bool m_bResizable;
    bool m_bShownModeless;
    bool m_bShowing;        // ShowModeless is running
    bool m_bInRecalc;       // RecalcLayout runs from a size change
    bool m_bDestructing;
    int m_nTitleIcon;
    RECT m_rcWindow;
    RECT m_rcTitleBar;
    RECT m_rcNormal;
    SIZE m_sizeContent;
    CWnd* m_pDefaultButton;
    FrameTrackState* m_pTrack;
    int m_nLastSizeType;
};

// Milliseconds since any skinned window was last activated.
DWORD GetTimeSinceLastActivation();
// CS_DROPSHADOW where the system has drop shadows, else 0 (tested once).
UINT GetDropShadowClassStyle();
// The system cursor for a non-client hit code; set only when it differs
// from the current one.
void SetFrameCursor(int nHitCode);
