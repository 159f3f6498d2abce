// The drawn frame of a skinned window: geometry, hit test, cursors, painting,
// the system menu and the maximise and minimise operations.
#include "BaseWnd.h"

#include "Shared/controls/BaseWndSeams.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/framework/CMenu.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <vector>

namespace
{
// PtInRect would leave out the right and bottom edges, which belong to the frame's inclusive
// rectangles: in a window 800 wide, x = 799 is still inside. The rectangle {0, 0, -1, -1} contains
// no point.
bool PtInInclusive(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// The title zones that stand for a button: HTOBJECT in the hit test.
const LRESULT kHitTitleButton = HTOBJECT;
} // namespace

// ---- geometry -------------------------------------------------------------------

void CBaseWnd::UpdateFrameRects(int cx, int cy)
{
    // At 800 by 600 with a title height of 24 and scale 1, the title bar becomes 0, 0, 799, 23.
    // Without a skin its bottom is -1, so it is empty.
    const int nTitle = m_pSkin != nullptr ? m_pSkin->GetPieces().title.height * m_pSkin->GetScale() : 0;
    m_rcWindow = RECT{0, 0, cx - 1, cy - 1};
    m_rcTitleBar = RECT{0, 0, cx - 1, nTitle - 1};
}

void CBaseWnd::UpdateNormalRect()
{
    // Snapped and maximised states are skipped so that m_rcNormal keeps the last free position for
    // SaveWindowPlacement. A fixed window counts as not snapped and is recorded each time.
    if (GetSnapState() != SnapNone)
    {
        return;
    }
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(&placement))
    {
        m_rcNormal = placement.rcNormalPosition;
    }
}

RECT CBaseWnd::CalcClientArea() const
{
    if (m_pSkin == nullptr)
    {
        return m_rcWindow;
    }
    const bool bMaximized = m_hWnd != nullptr && ::IsZoomed(m_hWnd);
    return m_pSkin->GetClientAreaRect(m_rcWindow, HasVisibleStatusBar(), bMaximized);
}

int CBaseWnd::TitleZoneAt(POINT point) const
{
    return m_pSkin != nullptr ? m_pSkin->HitTestTitleBar(m_rcTitleBar, m_bResizable, point) : TitleZoneNone;
}

RECT CBaseWnd::GetTitleButtonsRect() const
{
    return m_pSkin != nullptr ? m_pSkin->GetTitleButtonsRect(nullptr, m_rcTitleBar, m_bResizable) : RECT{0, 0, -1, -1};
}

int CBaseWnd::CursorTitleZone() const
{
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    return TitleZoneAt(cursor);
}

int CBaseWnd::GetSnapState() const
{
    if (!m_bResizable || m_hWnd == nullptr || !::IsWindow(m_hWnd))
    {
        return SnapNone;
    }
    if (::IsZoomed(m_hWnd))
    {
        return SnapWorkArea;
    }
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    // The snap state is not stored but found by comparing rectangles exactly, so moving the window
    // by one pixel ends it. The loop relies on the three kinds having consecutive values.
    for (int nKind = SnapWorkArea; nKind <= SnapRightHalf; ++nKind)
    {
        const RECT snap = GetSnapRect(nKind);
        if (::EqualRect(&rect, &snap))
        {
            return nKind;
        }
    }
    return SnapNone;
}

RECT CBaseWnd::GetSnapRect(int nKind) const
{
    RECT rect = GetMonitorRectFromWindow(m_hWnd, false, true);
    // Both halves use the rounded-down width: a work area from 0 to 1367 gives 0 to 683 and 684 to
    // 1367, with one column left free between them.
    const int nHalf = (rect.right - rect.left) / 2;
    if (nKind == SnapLeftHalf)
    {
        rect.right = rect.left + nHalf;
    }
    else if (nKind == SnapRightHalf)
    {
        rect.left = rect.right - nHalf;
    }
    return rect;
}

void CBaseWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_nLastSizeType = static_cast<int>(nType);
    // A minimised window keeps its previous frame rectangles, and during creation or destruction
    // there is no layout that could follow the size.
    if (nType == SIZE_MINIMIZED || nType == SIZE_MAXHIDE || !m_bFrameInitialised || m_bDestructing)
    {
        return;
    }
    // The size is held to the work area, so the frame is not drawn beyond the limits given to
    // Windows in OnGetMinMaxInfo.
    if (nType == SIZE_MAXIMIZED)
    {
        MINMAXINFO info = {};
        OnGetMinMaxInfo(&info);
        cx = std::min<int>(cx, info.ptMaxSize.x);
        cy = std::min<int>(cy, info.ptMaxSize.y);
    }
    // Comes before the layout, because CalcClientArea works from m_rcWindow and would otherwise
    // return the old area.
    UpdateFrameRects(cx, cy);
    UpdateNormalRect();
    Invalidate(FALSE);
    // A resizable window arranges its controls in the new client area.
    if (m_bResizable && !m_bInRecalc && !m_bShowing && IsWindowVisible())
    {
        // RecalcLayout may resize the window and so bring OnSize back in; the nested call updates
        // the frame but does not lay out again.
        m_bInRecalc = true;
        RecalcLayout(false);
        m_bInRecalc = false;
    }
}

void CBaseWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CWnd::OnWindowPosChanged(lpwndpos);
    if (m_bFrameInitialised && !m_bDestructing)
    {
        // A plain move sends no WM_SIZE, so the new free position is picked up here.
        UpdateNormalRect();
    }
}

// ---- hit test and cursor ----------------------------------------------------------

LRESULT CBaseWnd::OnNcHitTest(CPoint point)
{
    POINT client = point;
    ::ScreenToClient(m_hWnd, &client);
    return HitTestClientPoint(client);
}

int CBaseWnd::HitTestClientPoint(POINT pt) const
{
    const RECT& w = m_rcWindow;
    // Edges are tested before title zones, and the order below decides wherever they overlap.
    // Without a skin there is no frame to hit, so everything is client area.
    if (!PtInInclusive(w, pt) || m_pSkin == nullptr)
    {
        return HTCLIENT;
    }
    const int s = m_pSkin->GetScale();
    const SkinPieces& pieces = m_pSkin->GetPieces();
    const int h = pieces.title.height * s - 1;
    const RECT buttons = GetTitleButtonsRect();
    auto byZone = [&]() -> int {
        switch (TitleZoneAt(pt))
        {
        case TitleZoneIcon:
            return HTSYSMENU;
        case TitleZoneCaption:
            return HTCAPTION;
        default:
            return kHitTitleButton;
        }
    };
    // Neither a fixed nor a maximised window can be resized by its edges, so this branch returns
    // no border codes.
    if (!m_bResizable || ::IsZoomed(m_hWnd))
    {
        if (PtInInclusive(buttons, pt))
        {
            return m_bResizable ? byZone() : kHitTitleButton;
        }
        return pt.y > h ? HTCLIENT : byZone();
    }
    // A border width of 4 gives b = 4 at scale 1 and 3 * 2 + 1 = 7 at scale 2.
    const int b = (pieces.border.width - 1) * s + 1;
    if (pt.x <= b)
    {
        // Corners reach as far as the title height, not just the border width, which makes
        // diagonal resizing easier to catch. With h = 23 and a bottom of 599, y up to 23 is the
        // top corner and y from 576 the bottom one.
        return pt.y <= h ? HTTOPLEFT : (pt.y + h >= w.bottom ? HTBOTTOMLEFT : HTLEFT);
    }
    if (pt.x + b >= w.right)
    {
        return pt.y <= h ? HTTOPRIGHT : (pt.y + h >= w.bottom ? HTBOTTOMRIGHT : HTRIGHT);
    }
    if (pt.y + b >= w.bottom)
    {
        return pt.x <= h ? HTBOTTOMLEFT : (pt.x + h >= w.right ? HTBOTTOMRIGHT : HTBOTTOM);
    }
    if (pt.y > h)
    {
        const SIZE& grip = pieces.statusBar.grip; // piece width - 1, height - 1
        // With a grip.cx of 15, scale 1 and a right edge of 799, the grip starts at x = 784. It
        // lies inside the borders, so it needs this test of its own.
        const bool bOnGrip = HasVisibleStatusBar() && pt.x + s * grip.cx >= w.right && pt.y + s * grip.cy >= w.bottom;
        return bOnGrip ? HTBOTTOMRIGHT : HTCLIENT;
    }
    // The top strip wins over the icon, caption and buttons that share its rows; otherwise the
    // window could not be resized from above.
    if (pt.y <= b)
    {
        return HTTOP;
    }
    const int nZone = TitleZoneAt(pt);
    if (nZone == TitleZoneIcon)
    {
        return HTSYSMENU;
    }
    if (nZone == TitleZoneCaption)
    {
        return HTCAPTION;
    }
    return PtInInclusive(buttons, pt) ? kHitTitleButton : HTCLIENT;
}

void SetFrameCursor(int nHitCode)
{
    // These are shared system cursors, loaded once and not to be destroyed.
    static const HCURSOR s_arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    static const HCURSOR s_sizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
    static const HCURSOR s_sizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
    static const HCURSOR s_sizeNWSE = ::LoadCursorW(nullptr, IDC_SIZENWSE);
    static const HCURSOR s_sizeNESW = ::LoadCursorW(nullptr, IDC_SIZENESW);
    HCURSOR hCursor = s_arrow;
    switch (nHitCode)
    {
    case HTLEFT:
    case HTRIGHT:
        hCursor = s_sizeWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        hCursor = s_sizeNS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        hCursor = s_sizeNWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        hCursor = s_sizeNESW;
        break;
    default:
        break;
    }
    if (::GetCursor() != hCursor)
    {
        ::SetCursor(hCursor);
    }
}

// ---- painting -------------------------------------------------------------------

void CBaseWnd::RepaintFrame()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CBaseWnd::OnPaint()
{
    CBufferedPaintDC dc(this, false, nullptr);
    if (m_pSkin == nullptr)
    {
        return;
    }
    bool hover[3] = {false, false, false};
    bool pressed[3] = {false, false, false};
    if (m_pTrack != nullptr)
    {
        // Subtracting the first button zone turns zones 2 to 4 into indexes 0 to 2. Icon, caption
        // and no zone fall outside that range and highlight nothing.
        const int nHovered = m_pTrack->m_nHoveredZone - TitleZoneMinimize;
        const int nPressed = m_pTrack->m_nPressedZone - TitleZoneMinimize;
        if (nHovered >= 0 && nHovered < 3)
        {
            hover[nHovered] = true;
        }
        // A pressed button looks pressed just while the cursor is over it, so dragging off it
        // shows that releasing there will not count.
        if (m_pTrack->m_bPressedInside && nPressed >= 0 && nPressed < 3)
        {
            pressed[nPressed] = true;
        }
    }
    // DrawWindowFrame gets an exclusive rectangle, hence the added 1: a right edge of 799 becomes
    // 800.
    const RECT frame = {0, 0, m_rcWindow.right + 1, m_rcWindow.bottom + 1};
    m_pSkin->DrawWindowFrame(&dc, frame, m_bResizable, hover, pressed, IsZoomed() != FALSE, GetWindowText(),
                             m_nTitleIcon, ::GetActiveWindow() == m_hWnd,
                             m_pStatusBar != nullptr ? m_pStatusBar->GetSkinStatusBar() : nullptr);
    PaintClientBackground(dc);
}

// The client area's bottom edge is inclusive, its right edge exclusive.
void CBaseWnd::PaintClientBackground(CBufferedPaintDC& dc)
{
    RECT area = CalcClientArea();
    area.bottom += 1;
    if (m_pSkin != nullptr && area.right > area.left && area.bottom > area.top)
    {
        dc.FillSolidRect(&area, m_pSkin->GetColor(SkinColorWindowBackground));
    }
}

// ---- system menu, maximise and minimise --------------------------------------------

void CBaseWnd::OnNcRButtonUp(UINT nHitTest, CPoint point)
{
    bool bMenu = nHitTest == HTCAPTION || nHitTest == HTSYSMENU;
    // HTOBJECT also covers title zones outside the button group; the menu opens there but not over
    // the buttons.
    if (nHitTest == HTOBJECT)
    {
        POINT client = point;
        ::ScreenToClient(m_hWnd, &client);
        const RECT buttons = GetTitleButtonsRect();
        bMenu = !PtInInclusive(buttons, client);
    }
    CMenu* pMenu = bMenu ? GetSystemMenu(FALSE) : nullptr;
    if (pMenu == nullptr || pMenu->GetSafeHmenu() == nullptr)
    {
        CWnd::OnNcRButtonUp(nHitTest, point);
        return;
    }
    const bool bMaximized = IsZoomed() != FALSE;
    auto grey = [pMenu](UINT nId, bool bGrey) { pMenu->EnableMenuItem(nId, MF_BYCOMMAND | (bGrey ? MF_GRAYED : MF_ENABLED)); };
    // The items are set before each showing because the maximised state may have changed since the
    // last one.
    grey(SC_RESTORE, !bMaximized);
    grey(SC_MOVE, bMaximized);
    grey(SC_MINIMIZE, !m_bResizable);
    grey(SC_MAXIMIZE, !m_bResizable || bMaximized);
    grey(SC_SIZE, !m_bResizable || bMaximized);
    POINT cursor;
    ::GetCursorPos(&cursor);
    // TPM_RETURNCMD hands the choice back instead of posting it, which lets Close go through
    // EndWindow with its CanClose check. Zero means the menu was dismissed.
    const UINT nCommand = static_cast<UINT>(
        ::TrackPopupMenu(pMenu->GetSafeHmenu(), TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr));
    if (nCommand == 0)
    {
        return;
    }
    if (nCommand == SC_CLOSE)
    {
        EndWindow(IDCANCEL);
        return;
    }
    PlayUISound(L"WndHide", 0, kSoundInterval);
    SendMessage(WM_SYSCOMMAND, nCommand);
}

void CBaseWnd::ToggleMaximize()
{
    if (IsZoomed())
    {
        PlayUISound(L"WndRest", 0, kSoundInterval);
        // Sent as a system command, the same route that the system menu's items take.
        SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    }
    else
    {
        PlayUISound(L"WndMax", 0, kSoundInterval);
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    }
}

void CBaseWnd::Minimize()
{
    PlayUISound(L"WndMin", 0, kSoundInterval);
    // SW_MINIMIZE also activates the next top-level window.
    ShowWindow(SW_MINIMIZE);
}
