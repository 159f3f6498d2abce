// The skinned window base: life cycle, showing, closing, keys, placements
// and sizes. The frame's painting and hit test are in BaseWndFrame.cpp, the
// tracking of title buttons, moves and resizes in BaseWndTrack.cpp.
#include "BaseWnd.h"

#include "Shared/controls/BaseWndSeams.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CWinApp.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <windowsx.h>

IMPLEMENT_DYNAMIC(CBaseWnd, CWnd)

namespace
{
// The array is built on the first call, so it is ready for a window constructed at any time, even
// during static initialisation.
CArray<CBaseWnd*, CBaseWnd*>& LiveWindows()
{
    static CArray<CBaseWnd*, CBaseWnd*> s_windows;
    return s_windows;
}

DWORD g_dwLastActivation = 0;
} // namespace

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_ACTIVATE()
ON_WM_GETMINMAXINFO()
ON_WM_NCRBUTTONUP()
ON_WM_MOUSEACTIVATE()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(UWM_FRAME_TRACK, OnFrameTrack)
ON_MESSAGE(UWM_DESTROY_SELF, OnDestroySelf)
END_MESSAGE_MAP()

CBaseWnd::CBaseWnd(int nTitleIconIndex, bool bResizable, bool bHasStatusBar)
    : m_bSavePlacement(false), m_pSkin(CSkin::GetSkin()), m_pRootLayout(nullptr), m_ppOwnerPtr(nullptr),
      m_pStatusBar(nullptr), m_nHoverTimer(0), m_bFrameInitialised(false), m_bResizable(bResizable),
      m_bShownModeless(false), m_bShowing(false), m_bInRecalc(false), m_bDestructing(false),
      m_nTitleIcon(nTitleIconIndex), m_rcWindow(), m_rcTitleBar(), m_rcNormal(), m_sizeContent{320, 240},
      m_pDefaultButton(nullptr), m_pTrack(nullptr), m_nLastSizeType(-1)
{
    // No HWND exists yet, so the layout is attached later, in OnInitFrame. The layout and the
    // status bar belong to m_owned, and the destructor frees them through DestroyAll, not through
    // the raw pointers.
    m_pRootLayout = CreateRootLayout(m_owned);
    if (bHasStatusBar)
    {
        m_pStatusBar = new CSStatusBar(this);
        m_owned.Add(m_pStatusBar);
    }
    LiveWindows().Add(this);
}

CBaseWnd::~CBaseWnd()
{
    // Set before anything is torn down: DestroyWindow below can still deliver size and position
    // messages, and OnSize would otherwise call RecalcLayout, which is pure virtual here and whose
    // subclass part is already gone.
    m_bDestructing = true;
    CArray<CBaseWnd*, CBaseWnd*>& windows = LiveWindows();
    for (INT_PTR i = 0; i < windows.GetSize(); ++i)
    {
        if (windows[i] == this)
        {
            windows.RemoveAt(i);
            break;
        }
    }
    delete m_pTrack;
    m_pTrack = nullptr;
    // The HWND goes before the owned controls, so handlers that run during its destruction still
    // find those objects alive.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    m_pStatusBar = nullptr;
    m_pRootLayout = nullptr;
    m_owned.DestroyAll();
}

int CBaseWnd::GetLiveWindowCount()
{
    return static_cast<int>(LiveWindows().GetSize());
}

CBaseWnd* CBaseWnd::GetLiveWindow(int nIndex)
{
    CArray<CBaseWnd*, CBaseWnd*>& windows = LiveWindows();
    return nIndex >= 0 && nIndex < windows.GetSize() ? windows[nIndex] : nullptr;
}

// ---- creation -------------------------------------------------------------------

int CBaseWnd::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    const int nResult = CWnd::OnCreate(lpCreateStruct);
    if (nResult != -1)
    {
        OnInitFrame();
    }
    return nResult;
}

void CBaseWnd::OnInitFrame()
{
    // SWP_FRAMECHANGED makes Windows recalculate the non-client area; without it the caption's
    // space could remain after the style is gone.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    AttachRootLayout(m_pRootLayout, this);
    // OnSize ignores messages until this flag is set, including any caused by the style change
    // above, so the frame rectangles are computed explicitly just below.
    m_bFrameInitialised = true;
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    UpdateFrameRects(rect.right, rect.bottom);
}

bool CBaseWnd::HasVisibleStatusBar() const
{
    return m_pStatusBar != nullptr && m_pStatusBar->IsVisible();
}

void CBaseWnd::SetTitleIcon(int nIndex)
{
    if (nIndex != m_nTitleIcon)
    {
        m_nTitleIcon = nIndex;
        RepaintFrame();
    }
}

// ---- showing --------------------------------------------------------------------

void CBaseWnd::ShowModeless(CBaseWnd** ppOwnerPtr, bool bRestorePlacement)
{
    m_bShownModeless = true;
    // While this is set OnSize updates the frame but does not lay out, so restoring and showing
    // lead to the one explicit RecalcLayout below. IsModal also answers true meanwhile.
    m_bShowing = true;
    m_bSavePlacement = bRestorePlacement;
    const bool bRestored = bRestorePlacement && RestoreWindowPlacement(true);
    if (!IsWindowVisible())
    {
        ShowWindow(SW_SHOW);
        ShowRootLayoutCells(m_pRootLayout);
    }
    RecalcLayout(true);
    // Centring follows RecalcLayout because it needs the final window size. A restored placement
    // already has its position.
    if (!bRestored)
    {
        CenterOnParent();
    }
    RestoreRootLayoutFocus(m_pRootLayout);
    if (ppOwnerPtr != nullptr)
    {
        m_ppOwnerPtr = ppOwnerPtr;
    }
    m_bShowing = false;
}

// After the loop only locals are used: a handler may have deleted the object.
int CBaseWnd::DoModal(bool bRestorePlacement)
{
    const HWND hWnd = m_hWnd;
    // For a popup window GetParent returns the owner, which is the window to block.
    const HWND hParent = hWnd != nullptr ? ::GetParent(hWnd) : nullptr;
    if (hParent != nullptr)
    {
        ::EnableWindow(hParent, FALSE);
    }
    ShowModeless(nullptr, bRestorePlacement);
    // ShowModeless has just set this flag; from here Escape and Enter depend on the modal loop's
    // state instead.
    m_bShownModeless = false;
    const DWORD dwFlags = (GetStyle() & DS_NOIDLEMSG) != 0 ? MLF_NOIDLEMSG : 0;
    const int nResult = RunModalLoop(dwFlags);
    if (hWnd != nullptr && ::IsWindow(hWnd) && ::IsWindowVisible(hWnd))
    {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    // Windows passes over a disabled window when it chooses the next active one, so hiding this
    // window may have activated some other. The parent is enabled first, then takes the activation
    // back if it is elsewhere.
    if (hParent != nullptr && ::IsWindow(hParent))
    {
        ::EnableWindow(hParent, TRUE);
        if (::GetActiveWindow() != hParent)
        {
            ::SetActiveWindow(hParent);
        }
    }
    return nResult;
}

void CBaseWnd::CenterOnParent()
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    RECT rect;
    GetWindowRect(&rect);
    RECT parent;
    const HWND hParent = ::GetParent(m_hWnd);
    ::GetWindowRect(hParent != nullptr ? hParent : ::GetDesktopWindow(), &parent);
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    // A window 400 wide over a parent from 0 to 1000 gets left = 0 + (1000 - 400) / 2 = 300.
    rect.left = parent.left + (parent.right - parent.left - cx) / 2;
    rect.top = parent.top + (parent.bottom - parent.top - cy) / 2;
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
    // The monitor is chosen by the centred rectangle, not by where the window is now, as the
    // parent may be on another screen. The shifts below keep the size: a bottom of 1100 against a
    // work area ending at 1040 moves the window up by 60.
    const RECT work = GetMonitorRectFromRect(rect, false, true);
    if (rect.bottom > work.bottom)
    {
        ::OffsetRect(&rect, 0, work.bottom - rect.bottom);
    }
    else if (rect.top < work.top)
    {
        ::OffsetRect(&rect, 0, work.top - rect.top);
    }
    if (rect.right > work.right)
    {
        ::OffsetRect(&rect, work.right - rect.right, 0);
    }
    else if (rect.left < work.left)
    {
        ::OffsetRect(&rect, work.left - rect.left, 0);
    }
    MoveWindow(&rect, TRUE);
}

// ---- placements -----------------------------------------------------------------

CString CBaseWnd::GetPlacementKey() const
{
    // Without a settings name, a window whose text changes saves and looks up its placement under
    // a different key.
    return m_strSettingsName.IsEmpty() ? GetWindowText() : m_strSettingsName;
}

// A snapped or maximised window saves its last free position.
void CBaseWnd::SaveWindowPlacement()
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr || m_hWnd == nullptr)
    {
        return;
    }
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(&placement);
    // To Windows a window snapped to one half is an ordinary one, so its reported normal position
    // is the snapped rectangle. UpdateNormalRect skips such states, and m_rcNormal therefore holds
    // the free position; it is empty until a first one was recorded.
    if (!::IsRectEmpty(&m_rcNormal))
    {
        placement.rcNormalPosition = m_rcNormal;
    }
    pPrefs->SetWindowPlacement(GetPlacementKey(), placement);
}

bool CBaseWnd::RestoreWindowPlacement(bool bNoMinimized)
{
    CPrefsBase* pPrefs = GetPrefs();
    WINDOWPLACEMENT placement = {};
    if (pPrefs == nullptr || m_hWnd == nullptr || !pPrefs->GetWindowPlacement(GetPlacementKey(), placement, bNoMinimized))
    {
        return false;
    }
    // Set again after the stored values have filled the structure, because SetWindowPlacement
    // relies on the length.
    placement.length = sizeof(placement);
    SetWindowPlacement(&placement);
    return true;
}

// ---- sizes ----------------------------------------------------------------------

SIZE CBaseWnd::GetMinTrackSize() const
{
    if (m_pSkin == nullptr)
    {
        return SIZE{500, 500};
    }
    const SkinPieces& pieces = m_pSkin->GetPieces();
    const int s = m_pSkin->GetScale();
    const bool bMaximized = m_hWnd != nullptr && ::IsZoomed(m_hWnd);
    SIZE size;
    // With content 320 wide, a border width of 4 and scale 2, the sides add 2 * 3 * 2 + 2 = 14,
    // giving 334. A maximised window has no side borders, so nothing is added.
    size.cx = m_sizeContent.cx + (bMaximized ? 0 : 2 * (pieces.border.width - 1) * s + 2);
    size.cy = m_sizeContent.cy + (pieces.title.height * s - 1) +
              m_pSkin->GetBottomFrameHeight(bMaximized, HasVisibleStatusBar());
    return size;
}

void CBaseWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    const SIZE minimum = GetMinTrackSize();
    const RECT work = GetMonitorRectFromWindow(m_hWnd, false, true);
    const RECT monitor = GetMonitorRectFromWindow(m_hWnd, true, false);
    const SIZE workSize = {work.right - work.left, work.bottom - work.top};
    lpMMI->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
    // Equal minimum and maximum tracking sizes keep a fixed window from being resized by dragging.
    lpMMI->ptMaxTrackSize = m_bResizable ? POINT{workSize.cx, workSize.cy} : POINT{minimum.cx, minimum.cy};
    // The maximised position is relative to the monitor, not the screen: a work area starting at
    // 1980 on a monitor starting at 1920 gives 60. Together with the work-area size this leaves
    // the taskbar uncovered.
    lpMMI->ptMaxPosition = POINT{work.left - monitor.left, work.top - monitor.top};
    lpMMI->ptMaxSize = POINT{workSize.cx, workSize.cy};
}

void CBaseWnd::FitToRootLayout()
{
    CUILayout* pRoot = GetRootLayout();
    if (pRoot == nullptr)
    {
        return;
    }
    const SIZE size = pRoot->Measure(SIZE{0, 0});
    const RECT area = GetClientArea();
    // The layout is placed before the window is resized. That works because just the top left of
    // the client area is used, and its current size plays no part.
    pRoot->Arrange(RECT{area.left, area.top, area.left + size.cx, area.top + size.cy});
    FitToContent(size, true, true, true);
}

bool CBaseWnd::FitToContent(SIZE content, bool bAlways, bool bExactHeight, bool bExactWidth)
{
    // A maximised window is left alone, and so is m_sizeContent, which means its minimum size
    // stays as it was.
    if (m_hWnd == nullptr || IsZoomed())
    {
        return false;
    }
    // Stored before GetMinTrackSize is called, since that method adds the frame to this very size.
    m_sizeContent = content;
    const RECT client = CalcClientArea();
    const int nClientWidth = client.right - client.left;
    const int nClientHeight = client.bottom - client.top;
    // With no flag set, the window is left alone while the content fits on both sides.
    if (!bAlways && !bExactHeight && !bExactWidth && content.cx <= nClientWidth && content.cy <= nClientHeight)
    {
        return false;
    }
    const SIZE minimum = GetMinTrackSize();
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // Working on the placement instead of the current rectangle also suits a minimised window: its
    // restored size changes while the window stays minimised.
    GetWindowPlacement(&placement);
    RECT& normal = placement.rcNormalPosition;
    const RECT before = normal;
    // Without flags, each side that differs is set once the content exceeds the client area in
    // either direction: content of 500 by 200 in a client area of 400 by 300 widens the window and
    // lowers its height.
    if (bAlways || bExactWidth || content.cx != nClientWidth)
    {
        normal.right = normal.left + minimum.cx;
    }
    if (bAlways || bExactHeight || content.cy != nClientHeight)
    {
        normal.bottom = normal.top + minimum.cy;
    }
    if (!bAlways && ::EqualRect(&before, &normal))
    {
        return false;
    }
    // Fitting neither shows a hidden window nor activates a visible one.
    if (!IsWindowVisible())
    {
        placement.showCmd = SW_HIDE;
    }
    else if (!IsIconic())
    {
        placement.showCmd = SW_SHOWNA;
    }
    SetWindowPlacement(&placement);
    return true;
}

// ---- closing --------------------------------------------------------------------

bool CBaseWnd::CanClose(int)
{
    // EndWindow asks this before it closes; EndWithResult, which serves OnOK and OnCancel, does
    // not.
    return true;
}

bool CBaseWnd::IsModal()
{
    // ContinueModal is not yet true while DoModal is still showing the window, so m_bShowing
    // covers that stretch.
    return ContinueModal() || m_bShowing;
}

void CBaseWnd::OnClose()
{
    // The message is not passed on, as the default handling would destroy the window at once,
    // without CanClose, the saved placement or the modal result.
    EndWindow(IDCANCEL);
}

bool CBaseWnd::OnDialogKey(UINT, LPARAM)
{
    return false;
}

void CBaseWnd::EndWindow(int nResult)
{
    if (!CanClose(nResult))
    {
        return;
    }
    if (m_bSavePlacement)
    {
        SaveWindowPlacement();
    }
    if (ContinueModal())
    {
        // This makes RunModalLoop return nResult inside DoModal, which then hides the window; the
        // object is not deleted here.
        EndModalLoop(nResult);
        return;
    }
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain != this)
    {
        // Posted, not called, because the handler that led here is still running on this object
        // and must return before OnDestroySelf deletes it.
        PostMessage(UWM_DESTROY_SELF);
    }
    else
    {
        // The main window, or a window in an application without one, ends the message loop
        // instead of deleting itself.
        PostMessage(WM_QUIT);
    }
}

void CBaseWnd::OnOK()
{
    EndWithResult(IDOK);
}

void CBaseWnd::OnCancel()
{
    EndWithResult(IDCANCEL);
}

// OK and Cancel end a modal loop with their code, else destroy the window.
void CBaseWnd::EndWithResult(int nResult)
{
    if (m_bSavePlacement)
    {
        SaveWindowPlacement();
    }
    if (ContinueModal())
    {
        EndModalLoop(nResult);
    }
    else
    {
        PostMessage(UWM_DESTROY_SELF);
    }
}

LRESULT CBaseWnd::OnDestroySelf(WPARAM, LPARAM)
{
    // Cleared before the destruction, so code running during DestroyWindow no longer finds this
    // window through its creator's pointer.
    if (m_ppOwnerPtr != nullptr)
    {
        *m_ppOwnerPtr = nullptr;
    }
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
    // Must stay the last use of the object; only a constant is returned after it. The object
    // therefore has to come from new.
    delete this;
    return 0;
}

// ---- keys and activation ----------------------------------------------------------

BOOL CBaseWnd::PreTranslateMessage(MSG* pMsg)
{
    const BOOL bDefault = CWnd::PreTranslateMessage(pMsg);
    // The tracking takes messages addressed to the window itself, not those of its child controls.
    // The handle is tested again because the base class's handling may have destroyed the window.
    if (!bDefault && pMsg->hwnd == m_hWnd && m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        bool bUsed = false;
        switch (pMsg->message)
        {
        case WM_NCMOUSEMOVE:
            bUsed = OnTrackNcMouseMove(*pMsg);
            break;
        case WM_TIMER:
            // The m_nHoverTimer != 0 test keeps a timer with id 0 from being taken for the hover
            // timer while none is recorded.
            bUsed = (pMsg->wParam == kHoverTimerId || (m_nHoverTimer != 0 && pMsg->wParam == m_nHoverTimer)) &&
                    OnTrackHoverTimer();
            break;
        case WM_NCLBUTTONDOWN:
            bUsed = OnTrackNcLButtonDown(*pMsg);
            break;
        case WM_MOUSEMOVE:
            bUsed = OnTrackMouseMove(*pMsg);
            break;
        case WM_LBUTTONUP:
            bUsed = OnTrackLButtonUp();
            break;
        case WM_NCLBUTTONDBLCLK:
            bUsed = OnTrackNcLButtonDblClk(*pMsg);
            break;
        case WM_LBUTTONDOWN:
            bUsed = HasVisibleStatusBar() &&
                    ClickStatusBar(m_pStatusBar, POINT{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)});
            break;
        default:
            break;
        }
        if (bUsed)
        {
            return TRUE;
        }
    }
    // Keys are offered even when the base class has used the message, and its result still counts
    // if PreTranslateKey declines.
    return PreTranslateKey(*pMsg) || bDefault;
}

// Keys of the window's own controls only: a key for another top-level window
// walks up through its owner and must not close this one.
bool CBaseWnd::PreTranslateKey(const MSG& msg)
{
    // F10 pressed alone also arrives as WM_SYSKEYDOWN, so the Alt key has to be down for such a
    // message to count.
    const bool bKey = msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && ::GetKeyState(VK_MENU) < 0);
    if (!bKey || m_hWnd == nullptr || msg.hwnd == m_hWnd || !::IsChild(m_hWnd, msg.hwnd))
    {
        return false;
    }
    const UINT nKey = static_cast<UINT>(msg.wParam);
    // The subclass comes first and can thereby replace the handling of Escape and Enter below.
    if (OnDialogKey(nKey, msg.lParam))
    {
        return true;
    }
    if (nKey == VK_ESCAPE || nKey == VK_CANCEL)
    {
        // A window shown by neither ShowModal-style path, such as one shown directly with
        // ShowWindow, lets Escape through.
        if (IsModal() || m_bShownModeless)
        {
            SendMessage(WM_COMMAND, IDCANCEL);
            return true;
        }
        return false;
    }
    if (nKey == VK_RETURN)
    {
        if (m_pDefaultButton != nullptr && ::IsWindow(m_pDefaultButton->GetSafeHwnd()))
        {
            // A default button that cannot be clicked receives the focus instead; Enter is used up
            // in both cases and does not end the loop with IDOK.
            if (!ClickDefaultButton(m_pDefaultButton))
            {
                m_pDefaultButton->SetFocus();
            }
            return true;
        }
        // A modeless window without a default button leaves Enter to the focused control.
        if (IsModal())
        {
            SendMessage(WM_COMMAND, IDOK);
            return true;
        }
    }
    return false;
}

void CBaseWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState != WA_INACTIVE)
    {
        g_dwLastActivation = ::GetTickCount();
        const HWND hParent = ::GetParent(m_hWnd);
        // SW_SHOWNA shows the parent without taking the activation away from this modal window.
        if (ContinueModal() && hParent != nullptr)
        {
            ::ShowWindow(hParent, SW_SHOWNA);
        }
    }
    // The title bar is drawn differently for the active window, so both gaining and losing
    // activation need a repaint.
    Invalidate(FALSE);
}

int CBaseWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // Answered here because the default handling would first ask the parent window, which could
    // refuse the activation.
    if (nHitTest == HTCLIENT && pDesktopWnd != nullptr && pDesktopWnd->GetSafeHwnd() == m_hWnd)
    {
        return MA_ACTIVATE;
    }
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

DWORD GetTimeSinceLastActivation()
{
    // Unsigned subtraction survives the tick counter's wrap after about 49.7 days: 0x10 -
    // 0xFFFFFFF0 gives 32. Before any activation the result is simply the tick count.
    return ::GetTickCount() - g_dwLastActivation;
}

UINT GetDropShadowClassStyle()
{
    static const bool s_bSupported = [] {
        OSVERSIONINFOW info = {};
        info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (!::GetVersionExW(&info))
        {
            return false;
        }
#pragma GCC diagnostic pop
        // Version 5.0 is excluded and 5.1, the first with drop shadows, is accepted. If the
        // version cannot be read the class just gets no shadow.
        return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0);
    }();
    return s_bSupported ? CS_DROPSHADOW : 0;
}
