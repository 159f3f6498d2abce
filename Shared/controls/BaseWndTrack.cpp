// Tracking on the frame of a skinned window: hovered and pressed title
// buttons, moving and resizing with the minimum track size, snapping to the
// halves of the work area (live) and to the whole of it (on release).
#include "BaseWnd.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/UISound.h"

#include <windowsx.h>

namespace
{
bool IsTitleButton(int nZone)
{
    // Relies on the order of the zone constants: whatever lies from minimize to close counts as a
    // button.
    return nZone >= TitleZoneMinimize && nZone <= TitleZoneClose;
}

bool IsSizingHit(int nHit)
{
    // The system numbers its eight border and corner hit codes consecutively from HTLEFT to
    // HTBOTTOMRIGHT; HTCAPTION lies outside that range.
    return nHit >= HTLEFT && nHit <= HTBOTTOMRIGHT;
}
} // namespace

// The tracking state is allocated on first use, so a null m_pTrack means that nothing is tracked.
// The reference is good only until ReleaseTrack deletes the state.
FrameTrackState& CBaseWnd::Track()
{
    if (m_pTrack == nullptr)
    {
        m_pTrack = new FrameTrackState();
    }
    return *m_pTrack;
}

// Frees the state only when it is idle. References taken from Track() before this call may dangle
// after it.
void CBaseWnd::ReleaseTrack()
{
    if (m_pTrack != nullptr && m_pTrack->IsIdle())
    {
        delete m_pTrack;
        m_pTrack = nullptr;
    }
}

// ---- title buttons ----------------------------------------------------------------

void CBaseWnd::ShowTitleButtonStates(int nHoveredZone, int nPressedZone)
{
    FrameTrackState& track = Track();
    track.m_nHoveredZone = nHoveredZone;
    track.m_nPressedZone = nPressedZone;
    track.m_bPressedInside = nPressedZone != TitleZoneNone;
    const bool bShown = nHoveredZone != TitleZoneNone || nPressedZone != TitleZoneNone;
    track.m_nFrameHit = bShown ? HTOBJECT : 0;
    ReleaseTrack();
    RepaintFrame();
}

bool CBaseWnd::OnTrackNcMouseMove(const MSG& msg)
{
    // The signed macros matter here: screen coordinates are negative on a monitor left of or above
    // the primary one.
    const POINT screen = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    const int nHit = HitTestClientPoint(client);
    if (m_bResizable && (GetStyle() & WS_SYSMENU) != 0)
    {
        SetFrameCursor(nHit);
    }
    int nZone = TitleZoneNone;
    if (nHit == HTOBJECT)
    {
        const int nTitleZone = TitleZoneAt(client);
        nZone = IsTitleButton(nTitleZone) ? nTitleZone : TitleZoneNone;
    }
    const bool bButton = nZone != TitleZoneNone;
    // Without a change there is nothing to repaint and no state to allocate. Going from minimize
    // to close is a change; moving about the caption with no button hovered is not.
    if (bButton ? (m_pTrack != nullptr && m_pTrack->m_nHoveredZone == nZone)
                : (m_pTrack == nullptr || m_pTrack->m_nHoveredZone == TitleZoneNone))
    {
        return false;
    }
    FrameTrackState& track = Track();
    track.m_nHoveredZone = nZone;
    track.m_nFrameHit = nHit;
    if (bButton)
    {
        PlayUISound(L"Hoover", 0, kSoundInterval);
        // The cursor can leave the window straight from a button without another non-client move,
        // so a timer polls for that. Setting the same id again restarts the timer.
        m_nHoverTimer = SetTimer(kHoverTimerId, kHoverTimerMs);
    }
    else
    {
        ReleaseTrack();
    }
    RepaintFrame();
    return true;
}

bool CBaseWnd::OnTrackHoverTimer()
{
    if (m_pTrack != nullptr && m_pTrack->m_nHoveredZone != TitleZoneNone)
    {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::ScreenToClient(m_hWnd, &cursor);
        const RECT& title = m_rcTitleBar;
        // The test covers the whole title bar, not the hovered button; changes from one button to
        // another are found in OnTrackNcMouseMove.
        if (cursor.x < title.left || cursor.x > title.right || cursor.y < title.top || cursor.y > title.bottom)
        {
            m_pTrack->m_nHoveredZone = TitleZoneNone;
            ReleaseTrack();
            RepaintFrame();
        }
    }
    // Tested afresh because ReleaseTrack may just have freed the state. A hover that was ended
    // elsewhere also stops the timer here, at its next tick.
    if (m_pTrack == nullptr || m_pTrack->m_nHoveredZone == TitleZoneNone)
    {
        KillTimer(m_nHoverTimer != 0 ? m_nHoverTimer : kHoverTimerId);
        m_nHoverTimer = 0;
    }
    return true;
}

// Starts one of two things: the press of a title button, or a drag by the caption or a border.
// OnTrackMouseMove and OnTrackLButtonUp carry it on.
bool CBaseWnd::OnTrackNcLButtonDown(const MSG& msg)
{
    const int nHit = static_cast<int>(msg.wParam);
    const POINT screen = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    const int nZone = nHit == HTOBJECT ? TitleZoneAt(client) : TitleZoneNone;
    if (IsTitleButton(nZone))
    {
        FrameTrackState& track = Track();
        track.m_nPressedZone = nZone;
        track.m_bPressedInside = true;
        RepaintFrame();
        // With the capture, the moves and the release arrive even when the cursor has left the
        // window. The button's command runs only on release.
        SetCapture();
        return true;
    }
    if (!m_bResizable || (GetStyle() & WS_SYSMENU) == 0 || (nHit != HTCAPTION && !IsSizingHit(nHit)))
    {
        return false; // a fixed window moves by the system's default handling
    }
    FrameTrackState& track = Track();
    track.m_nFrameHit = nHit;
    SetFrameCursor(nHit);
    SetCapture();
    ::GetCursorPos(&track.m_ptAnchor);
    GetWindowRect(&track.m_rcStart);
    // Drag steps add up in this rectangle and not in the window's own, since a snapped window is
    // shown somewhere else.
    track.m_rcTracked = track.m_rcStart;
    SetFocus();
    return true;
}

bool CBaseWnd::OnTrackNcLButtonDblClk(const MSG& msg)
{
    if (!m_bResizable || m_pTrack != nullptr)
    {
        return false;
    }
    const int nHit = static_cast<int>(msg.wParam);
    POINT client = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ::ScreenToClient(m_hWnd, &client);
    // Title zones other than the caption are refused, so that a double click on a button does not
    // also maximize the window.
    if (nHit == HTCAPTION || (nHit == HTOBJECT && TitleZoneAt(client) == TitleZoneCaption))
    {
        ToggleMaximize();
        return true;
    }
    return false;
}

// ---- dragging ---------------------------------------------------------------------

bool CBaseWnd::OnTrackMouseMove(MSG& msg)
{
    MSG newer;
    // Skips to the newest queued move, so a slow repaint does not leave the window trailing behind
    // the cursor. The caller's msg is overwritten with it.
    while (::PeekMessageW(&newer, m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
    {
        msg = newer;
    }
    // An exact comparison: Ctrl, Shift or a second mouse button adds bits to wParam, and such a
    // move is not taken as a drag step.
    if (msg.wParam != MK_LBUTTON || m_pTrack == nullptr || ::GetCapture() != m_hWnd)
    {
        return false;
    }
    FrameTrackState& track = *m_pTrack;
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (track.m_nPressedZone != TitleZoneNone)
    {
        // The button looks pressed only while the cursor is over it, and is repainted only when
        // the cursor crosses its edge.
        const bool bInside = CursorTitleZone() == track.m_nPressedZone;
        if (bInside != track.m_bPressedInside)
        {
            track.m_bPressedInside = bInside;
            RepaintFrame();
        }
        return true;
    }
    if (track.m_nFrameHit != 0)
    {
        DragStep(cursor);
    }
    return true;
}

void CBaseWnd::DragStep(POINT cursor)
{
    FrameTrackState& track = *m_pTrack;
    const int dx = cursor.x - track.m_ptAnchor.x;
    const int dy = cursor.y - track.m_ptAnchor.y;
    // Differences are counted from the previous step: with the anchor at (100, 100) and the cursor
    // at (105, 98), dx is 5, dy is -2, and (105, 98) is the next anchor.
    track.m_ptAnchor = cursor;
    const bool bCaption = track.m_nFrameHit == HTCAPTION;
    const RECT work = GetMonitorRectFromWindow(m_hWnd, false, true);
    bool bUnMaximize = false;
    if (bCaption && IsZoomed())
    {
        // A maximized window stays put while the cursor keeps to the top row of the work area, and
        // is restored once it leaves that row.
        bUnMaximize = cursor.y != work.top;
    }
    else
    {
        MoveTrackedSides(dx, dy);
    }
    if (bCaption)
    {
        // Snapping needs the cursor on the outermost pixel. The right side of a RECT is exclusive,
        // so a work area from 0 to 1920 snaps at x = 1919. The sides are tested before the top,
        // which gives a corner to the half.
        if (cursor.x == work.left)
        {
            track.m_nSnapKind = SnapLeftHalf;
        }
        else if (cursor.x == work.right - 1)
        {
            track.m_nSnapKind = SnapRightHalf;
        }
        else
        {
            track.m_nSnapKind = cursor.y == work.top ? SnapWorkArea : SnapNone;
        }
        // Applies when a maximized window is pulled off the top, or when a snapped one has left
        // the edge that held it.
        if (bUnMaximize || (track.m_nSnapKind == SnapNone && GetSnapState() != SnapNone))
        {
            RestoreFromSnap(cursor);
        }
    }
    // OnFrameTrack does nothing without this flag, so a plain click on the caption never moves the
    // window.
    track.m_bMoved = true;
    SetFrameCursor(track.m_nFrameHit);
    SendMessage(UWM_FRAME_TRACK);
}

void CBaseWnd::MoveTrackedSides(int dx, int dy)
{
    FrameTrackState& track = *m_pTrack;
    RECT& r = track.m_rcTracked;
    const int nHit = track.m_nFrameHit;
    // The caption moves all four sides by the same amount and keeps the size. A corner moves two:
    // HTTOPLEFT with dx 5 and dy -3 adds 5 to left and -3 to top.
    const bool bAll = nHit == HTCAPTION;
    if (bAll || nHit == HTLEFT || nHit == HTTOPLEFT || nHit == HTBOTTOMLEFT)
    {
        r.left += dx;
    }
    if (bAll || nHit == HTRIGHT || nHit == HTTOPRIGHT || nHit == HTBOTTOMRIGHT)
    {
        r.right += dx;
    }
    if (bAll || nHit == HTTOP || nHit == HTTOPLEFT || nHit == HTTOPRIGHT)
    {
        r.top += dy;
    }
    if (bAll || nHit == HTBOTTOM || nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT)
    {
        r.bottom += dy;
    }
    if (!bAll)
    {
        ClampTrackedToMinimum();
    }
}

namespace
{
// One axis of a resize: the moving side is put back at the minimum distance
// from the other one and the anchor moves with it.
void ClampAxis(LONG& nLow, LONG& nHigh, LONG& nAnchor, int nMinimum, bool bLowMoves)
{
    if (nHigh - nLow >= nMinimum)
    {
        return;
    }
    // With low 100, high 180 and a minimum of 120, a moving low side goes to 60 and the anchor
    // changes by -40; a moving high side goes to 220 and the anchor by +40.
    LONG& nSide = bLowMoves ? nLow : nHigh;
    const LONG nTarget = bLowMoves ? nHigh - nMinimum : nLow + nMinimum;
    nAnchor += nTarget - nSide;
    nSide = nTarget;
}
} // namespace

// A side dragged past the minimum size stays at the minimum distance from
// the opposite side; the anchor moves with it, so the cursor keeps its place
// relative to the edge.
void CBaseWnd::ClampTrackedToMinimum()
{
    FrameTrackState& track = *m_pTrack;
    RECT& r = track.m_rcTracked;
    const int nHit = track.m_nFrameHit;
    const SIZE minimum = GetMinTrackSize();
    // False stands for a moving right or bottom side, and also for an axis that is not being
    // dragged; that one is left alone as long as it has its minimum.
    ClampAxis(r.left, r.right, track.m_ptAnchor.x, minimum.cx,
              nHit == HTLEFT || nHit == HTTOPLEFT || nHit == HTBOTTOMLEFT);
    ClampAxis(r.top, r.bottom, track.m_ptAnchor.y, minimum.cy,
              nHit == HTTOP || nHit == HTTOPLEFT || nHit == HTTOPRIGHT);
}

// Back to the last free size: its top at the tracked top, its left where the
// free rectangle had it, kept inside the monitor horizontally.
void CBaseWnd::RestoreFromSnap(POINT)
{
    FrameTrackState& track = *m_pTrack;
    const RECT monitor = GetMonitorRectFromWindow(m_hWnd, true, false);
    RECT normal = m_rcNormal;
    const int cx = normal.right - normal.left;
    const int cy = normal.bottom - normal.top;
    normal.top = track.m_rcTracked.top;
    normal.bottom = normal.top + cy;
    // On a monitor from 0 to 1920, a rectangle from 1500 to 2300 shifts by -380 to 1120..1920. The
    // left side is checked last, so a rectangle wider than the monitor starts at its left edge.
    if (normal.right > monitor.right)
    {
        ::OffsetRect(&normal, monitor.right - normal.right, 0);
    }
    if (normal.left < monitor.left)
    {
        ::OffsetRect(&normal, monitor.left - normal.left, 0);
    }
    normal.right = normal.left + cx;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // Read first so that the fields not set below keep their values. Clearing the flag stops a
    // later restore from the minimized state from maximizing the window.
    GetWindowPlacement(&placement);
    placement.flags &= ~WPF_RESTORETOMAXIMIZED;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = normal;
    SetWindowPlacement(&placement);
    // The next drag steps must start from the restored rectangle, or the window would jump back to
    // the old one.
    track.m_rcTracked = normal;
    PlayUISound(L"WndStick", 0, kSoundInterval);
    RepaintFrame();
}

LRESULT CBaseWnd::OnFrameTrack(WPARAM, LPARAM)
{
    if (m_pTrack == nullptr || !m_pTrack->m_bMoved || IsZoomed())
    {
        return 1;
    }
    MSG pending;
    // Drops queued requests of the same kind: the single move below already uses the latest state.
    while (::PeekMessageW(&pending, m_hWnd, UWM_FRAME_TRACK, UWM_FRAME_TRACK, PM_REMOVE))
    {
    }
    // While snapped, the window takes the snap rectangle and m_rcTracked keeps the dragged
    // position.
    const RECT target = m_pTrack->m_nSnapKind != SnapNone ? GetSnapRect(m_pTrack->m_nSnapKind) : m_pTrack->m_rcTracked;
    MoveWindow(&target, TRUE);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
    return 1;
}

// ---- release ----------------------------------------------------------------------

bool CBaseWnd::OnTrackLButtonUp()
{
    if (m_pTrack == nullptr)
    {
        return false;
    }
    FrameTrackState& track = *m_pTrack;
    // Kept aside to check, after the messages sent below, whether the window still exists.
    const HWND hWnd = m_hWnd;
    if (track.m_nPressedZone != TitleZoneNone)
    {
        const int nPressed = track.m_nPressedZone;
        ::ReleaseCapture();
        const bool bInside = CursorTitleZone() == nPressed;
        // The pressed zone was copied before this clears it. The state is settled before the
        // command runs, because the command may change or end the window.
        track.Reset();
        ReleaseTrack();
        RepaintFrame();
        if (bInside)
        {
            if (nPressed == TitleZoneMinimize)
            {
                Minimize();
            }
            else if (nPressed == TitleZoneMaximize)
            {
                ToggleMaximize();
            }
            else
            {
                EndWindow(IDCANCEL); // may post the window's end; the object still lives
            }
        }
        return true;
    }
    if (track.m_nSnapKind == SnapWorkArea)
    {
        MaximizeOnRelease();
        ::ReleaseCapture();
    }
    else
    {
        if (track.m_bMoved)
        {
            // Brings the window to the last tracked position before the drag ends.
            SendMessage(UWM_FRAME_TRACK);
        }
        ::ReleaseCapture();
    }
    // The calls above may have destroyed the window or freed the state, so both are tested again
    // and the track reference is no longer used.
    if (::IsWindow(hWnd) && m_pTrack != nullptr)
    {
        m_pTrack->Reset();
        m_pTrack->m_nSnapKind = SnapNone;
        ReleaseTrack();
        RepaintFrame();
    }
    return true;
}

// The window keeps its last free rectangle to restore to.
void CBaseWnd::MaximizeOnRelease()
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(&placement);
    placement.flags |= WPF_RESTORETOMAXIMIZED;
    placement.showCmd = SW_SHOWMAXIMIZED;
    // An empty rectangle means that no free position was recorded; the one the system reported
    // then stays.
    if (!::IsRectEmpty(&m_rcNormal))
    {
        placement.rcNormalPosition = m_rcNormal;
    }
    SetWindowPlacement(&placement);
    PlayUISound(L"WndStick", 0, kSoundInterval);
}
