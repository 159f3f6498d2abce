/*
 * Runs skinned popup menus as nested modal loops: Popup places and shows the window without
 * activating it, then RunMenuLoop pumps the thread's messages until the window is hidden or
 * destroyed. Queued messages go first to the innermost open menu, g_pActiveMenu, whose
 * PreTranslateMessage decides whether they close the chain, are swallowed or are dispatched
 * normally. A thread hook feeds focus changes to the same method. Close hides a menu and walks up
 * m_pParentMenu, and that hiding is what normally ends each loop. A menu may be deleted while its
 * loop runs, so a shared alive flag is checked before members are used again.
 */
#include "SMenuBase.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CSMenuBase, CWnd)

BEGIN_MESSAGE_MAP(CSMenuBase, CWnd)
ON_WM_TIMER()
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

namespace
{
const wchar_t kMenuClassName[] = L"QmSkinnedMenu";
const LPARAM kKeyWasDown = 0x40000000; // key message lParam bit 30: a repeat of a held key

// RunMenuLoop stops at its next check once this is null, and puts the parent menu back here when a
// sub-menu's loop ends.
CSMenuBase* g_pActiveMenu = nullptr;
HHOOK g_hMenuHook = nullptr;
// Set while the hook hands a message on, so that focus changes caused by closing a menu there do
// not re-enter PreTranslateMessage.
bool g_bInHook = false;

LPCWSTR MenuWindowClass()
{
    CWnd::RegisterClass(kMenuClassName, GetDropShadowClassStyle() | CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                        nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    return kMenuClassName;
}

// A click on these only closes the menu and is swallowed, so that the bar
// or the drop button that opened it does not open it again.
bool ClosesWithoutClick(HWND hWnd)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
    {
        return false;
    }
    // Compares names along the runtime class chain, so classes derived from these two match as
    // well.
    for (const CRuntimeClass* pClass = pWnd->GetRuntimeClass(); pClass != nullptr; pClass = pClass->m_pBaseClass)
    {
        if (std::strcmp(pClass->m_lpszClassName, "CMenuBar") == 0 ||
            std::strcmp(pClass->m_lpszClassName, "CSDropButton") == 0)
        {
            return true;
        }
    }
    return false;
}

bool IsButtonDown(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsNonClientButton(UINT message)
{
    // Releases such as WM_NCLBUTTONUP lie in this range too and are handled like presses.
    return message >= WM_NCLBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK && message != WM_NCMOUSEMOVE;
}

} // namespace

void CSMenuBase::StampUserActivity(UINT message)
{
    CPrefsBase* pPrefs = GetPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
    {
        pPrefs->StampDate(CPrefsBase::DateLastKey);
    }
    else if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    {
        pPrefs->StampDate(CPrefsBase::DateLastMouse);
    }
}

// The alive flag has its own shared allocation, so copies held by a running loop can still be read
// after this object is gone.
CSMenuBase::CSMenuBase(CSMenuBase* pParentMenu, bool bCloseOnForeignTopWindow)
    : m_pParentMenu(pParentMenu), m_bOpen(false), m_bLButtonDownSeen(false), m_bRButtonDownSeen(false),
      m_pOwner(nullptr), m_hWndOwner(nullptr), m_hTopWindow(nullptr),
      m_bCloseOnForeignTopWindow(bCloseOnForeignTopWindow), m_pAlive(std::make_shared<bool>(true))
{
}

// Marks the object dead before the window goes, so that a loop still on the stack leaves without
// touching members. Clearing g_pActiveMenu also ends the parent menu's loop, which stops on null.
CSMenuBase::~CSMenuBase()
{
    *m_pAlive = false;
    if (g_pActiveMenu == this)
    {
        g_pActiveMenu = nullptr;
    }
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

BOOL CSMenuBase::Create(CWnd* pOwner)
{
    return CreatePopup(pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr, pOwner);
}

// The window starts hidden and without a size; Popup gives it both. For a WS_POPUP window
// hWndParent becomes the Win32 owner, which GetParent returns and DeliverChoice falls back on when
// pOwner's window is gone.
BOOL CSMenuBase::CreatePopup(HWND hWndParent, CWnd* pOwner)
{
    m_pOwner = pOwner;
    m_hWndOwner = pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
    return CreateEx(WS_EX_TOPMOST, MenuWindowClass(), L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                    hWndParent);
}

BOOL CSMenuBase::CreateSubMenuWindow(CSMenuBase* pParentMenu)
{
    // An existing window is kept along with the owner recorded for it; SetMenuOwner is the way to
    // change that.
    if (m_hWnd != nullptr)
    {
        return TRUE;
    }
    return CreatePopup(pParentMenu->m_hWnd, pParentMenu->m_pOwner);
}

void CSMenuBase::SetMenuOwner(CWnd* pOwner)
{
    m_pOwner = pOwner;
    m_hWndOwner = pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
}

CSMenuBase* CSMenuBase::GetTopMenu()
{
    CSMenuBase* pMenu = this;
    while (pMenu->m_pParentMenu != nullptr)
    {
        pMenu = pMenu->m_pParentMenu;
    }
    return pMenu;
}

CSMenuBase* CSMenuBase::GetActiveMenu()
{
    return g_pActiveMenu;
}

// Works from the stored handle rather than m_pOwner, because the pointer cannot be tested once the
// owner object has been deleted.
HWND CSMenuBase::GetLiveOwner() const
{
    return m_hWndOwner != nullptr && ::IsWindow(m_hWndOwner) ? m_hWndOwner : nullptr;
}

// ---- placement ----

RECT CSMenuBase::CalcPopupRect(const RECT& anchor, int nPlacement, SIZE size, const RECT& rcMonitor, bool bMirrored,
                               bool bAtLeastAnchorWidth)
{
    // A monitor left of or above the primary one has negative coordinates, so the limits come from
    // m and not from 0.
    const RECT& m = rcMonitor;
    int cx = size.cx;
    // A popup taller than the monitor is cut to its height here, so the vertical clamps below can
    // make it fit.
    const int cy = std::min<int>(size.cy, m.bottom - m.top);
    int x = 0;
    int y = 0;
    if (nPlacement == MenuPlacementAbove || nPlacement == MenuPlacementBelow)
    {
        // Mirrored layouts line up the right edges instead. With an anchor starting at 1800, cx
        // 200 and a monitor ending at 1920, the unmirrored x of 1800 is pulled back to 1720 by the
        // clamp.
        x = bMirrored ? anchor.right - cx : anchor.left;
        x = std::max<int>(m.left, std::min<int>(x, m.right - cx));
        if (nPlacement == MenuPlacementBelow)
        {
            // Overlaps the anchor's last pixel row. With anchor.bottom 1000, cy 300 and m.bottom
            // 1080, y starts at 999 and is then moved up to 780: the popup slides over the anchor
            // rather than flipping above it.
            y = std::max<int>(m.top, anchor.bottom - 1);
            if (y + cy > m.bottom)
            {
                y = cy > m.bottom - m.top ? m.top : m.bottom - cy;
            }
            if (bAtLeastAnchorWidth)
            {
                // Measured from the clamped x: in an unmirrored layout an anchor from 100 to 300
                // widens a popup of 120 to 200.
                cx = std::max<int>(cx, anchor.right - x);
            }
        }
        else
        {
            // One row of overlap again: anchor.top 500 and cy 200 give a popup from 301 to 501. If
            // that crosses the monitor's top, it flips below only when it fits there whole;
            // otherwise it is pinned to the top and may cover the anchor.
            y = anchor.top - cy + 1;
            if (y < m.top && anchor.bottom - 1 + cy <= m.bottom)
            {
                y = anchor.bottom - 1;
            }
            y = std::max<int>(y, m.top);
        }
    }
    else
    {
        if (nPlacement == MenuPlacementRight)
        {
            x = anchor.right;
            // Flips to the left side when cx is less than the room there. On a monitor from 0 to
            // 1920 with an anchor from 1500 to 1800 and cx 300, the right edge would be 2100, so x
            // becomes 1200. Without enough room on the left, the popup is set against the
            // monitor's right edge.
            if (x + cx > m.right)
            {
                // Room on the left is measured from the monitor's edge.
                x = (cx < anchor.left - m.left ? anchor.left : m.right) - cx;
            }
        }
        else
        {
            x = anchor.left - cx;
            // The same rule for the other side: the popup goes right of the anchor if it ends
            // short of the monitor's right edge, else it is pinned to the left edge.
            if (x < m.left)
            {
                x = cx + anchor.right < m.right ? anchor.right : m.left;
            }
        }
        y = anchor.top;
        // Moves up to end one pixel short of the bottom. A popup as tall as the monitor would then
        // start at m.top - 1, which the clamp after it brings back to m.top.
        if (y + cy > m.bottom)
        {
            y = m.bottom - cy - 1;
        }
        y = std::max<int>(y, m.top);
    }
    // In the Above and Below placements a popup wider than the monitor already has x at m.left, so
    // cutting its width makes it fit.
    cx = std::min<int>(cx, m.right - m.left);
    return RECT{x, y, x + cx, y + cy};
}

// ---- showing and the loop ----

void CSMenuBase::Popup(const RECT& anchor, int nPlacement, bool bAtLeastAnchorWidth)
{
    // The window must have been created first. A menu already showing is left alone, since a
    // second call would nest another loop on the same window.
    if (m_hWnd == nullptr || IsWindowVisible())
    {
        return;
    }
    const SIZE size = CalcSize();
    const RECT monitor = GetMonitorRectFromRect(anchor, true, false);
    const RECT rect = CalcPopupRect(anchor, nPlacement, size, monitor, IsMirroredLayout(false), bAtLeastAnchorWidth);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOACTIVATE);
    m_bOpen = true;
    // Presses count from here on: the release of the click that opened the menu, or of an Alt held
    // since before, must not act on it.
    m_bLButtonDownSeen = false;
    m_bRButtonDownSeen = false;
    m_bAltDownSeen = false;
    PlayUISound(L"Hoover", 0, 170);
    ShowWindow(SW_SHOWNOACTIVATE);
    if (m_bCloseOnForeignTopWindow)
    {
        SetTimer(kTopWindowTimer, 50);
    }
    // Taken after the menu is shown, so that the menu's own arrival at the top is not mistaken for
    // a foreign window by OnTimer.
    RememberTopWindow();
    RunMenuLoop();
}

void CSMenuBase::RememberTopWindow()
{
    m_hTopWindow = ::GetTopWindow(nullptr);
}

void CSMenuBase::RunMenuLoop()
{
    // What the code after the loop needs is copied to the stack first, because a dispatched
    // message may delete this menu or its parent.
    const HWND hWnd = m_hWnd;
    const std::shared_ptr<bool> alive = m_pAlive;
    CSMenuBase* pParent = m_pParentMenu;
    const std::shared_ptr<bool> parentAlive = pParent != nullptr ? pParent->m_pAlive : nullptr;
    // One hook serves the whole chain: the outermost loop installs it and nested loops find it
    // set. It is needed because the system sends WM_SETFOCUS and WM_KILLFOCUS straight to the
    // window procedure, so PeekMessage does not return them.
    if (g_hMenuHook == nullptr)
    {
        g_hMenuHook = ::SetWindowsHookExW(WH_CALLWNDPROC, &CSMenuBase::MenuCallWndProcHook, nullptr,
                                          ::GetCurrentThreadId());
    }
    g_pActiveMenu = this;
    CWinThread* pThread = AfxGetThread();
    bool bIdle = true;
    LONG lIdleCount = 0;
    for (;;)
    {
        // The alive flag comes first, before anything of the object is relied on. Close hides the
        // window, and the WM_NULL it posts wakes WaitMessage so that this check runs again.
        if (!*alive || g_pActiveMenu == nullptr || !::IsWindow(hWnd) || !::IsWindowVisible(hWnd))
        {
            break;
        }
        MSG msg = {};
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            // With the queue empty, OnIdle is called with a rising count until it returns false;
            // then the loop sleeps until something arrives.
            if (bIdle && pThread != nullptr && pThread->OnIdle(lIdleCount++))
            {
                continue;
            }
            bIdle = false;
            ::WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT || !::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            break; // WM_QUIT stays for the outer loop
        }
        // The removing peek can return another message than the one just looked at. A WM_QUIT
        // taken that way is posted again for the outer loop.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        try
        {
            // Read anew for each message, since handling the previous one may have closed this
            // menu or changed the active one.
            CSMenuBase* pActive = g_pActiveMenu;
            if (pActive == nullptr || !pActive->PreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        catch (...)
        {
        }
        // Focus messages are normally sent and reach the hook; one that was posted ends this loop,
        // and the code below closes the menu.
        if (msg.message == WM_SETFOCUS)
        {
            break;
        }
        // Messages such as WM_PAINT do not count as idle messages in MFC, so they do not restart
        // the round of idle work.
        if (AfxIsIdleMessage(&msg))
        {
            bIdle = true;
            lIdleCount = 0;
        }
    }
    if (!*alive)
    {
        return; // deleted inside the loop; its destructor let the chain go
    }
    // While the parent menu is still visible its loop, further up the stack, needs the hook, so it
    // is removed only when no visible parent remains.
    const bool bParentRuns = pParent != nullptr && *parentAlive && pParent->m_hWnd != nullptr &&
                             ::IsWindowVisible(pParent->m_hWnd);
    if (!bParentRuns && g_hMenuHook != nullptr)
    {
        ::UnhookWindowsHookEx(g_hMenuHook);
        g_hMenuHook = nullptr;
    }
    g_pActiveMenu = pParent != nullptr && *parentAlive ? pParent : nullptr;
    // The window can still be showing here, for instance after a WM_QUIT. The owner is not told,
    // and the parent menus close too.
    if (::IsWindow(hWnd) && ::IsWindowVisible(hWnd))
    {
        Close(false, nullptr);
    }
}

LRESULT CALLBACK CSMenuBase::MenuCallWndProcHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION && !g_bInHook && g_pActiveMenu != nullptr)
    {
        const CWPSTRUCT* pCall = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (pCall->message == WM_KILLFOCUS || pCall->message == WM_SETFOCUS)
        {
            // Wraps the sent message so that PreTranslateMessage can treat it like a queued one.
            // The result is ignored, because a WH_CALLWNDPROC hook cannot stop a message.
            MSG msg = {pCall->hwnd, pCall->message, pCall->wParam, pCall->lParam, 0, {}};
            g_bInHook = true;
            // Exceptions end here: they must not pass through the system's call into the hook, and
            // g_bInHook has to be reset below or later focus changes would be ignored.
            try
            {
                g_pActiveMenu->PreTranslateMessage(&msg);
            }
            catch (...)
            {
            }
            g_bInHook = false;
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// ---- closing ----

bool CSMenuBase::IsInChain(HWND hWnd) const
{
    // Looks outwards from this menu, so a sub-menu opened from it does not count, while child
    // windows of each menu do. A null handle matches nothing, so focus going to no known window
    // closes the chain.
    for (const CSMenuBase* pMenu = this; pMenu != nullptr; pMenu = pMenu->m_pParentMenu)
    {
        if (hWnd != nullptr && (pMenu->m_hWnd == hWnd || ::IsChild(pMenu->m_hWnd, hWnd)))
        {
            return true;
        }
    }
    return false;
}

// Comparing top menus also accepts sub-menus further in, unlike IsInChain, but child windows
// inside a menu do not count. A window without a permanent CSMenuBase object gives false.
bool CSMenuBase::IsChainMenuWindow(HWND hWnd)
{
    CSMenuBase* pMenu = dynamic_cast<CSMenuBase*>(CWnd::FromHandlePermanent(hWnd));
    return pMenu != nullptr && pMenu->GetTopMenu() == GetTopMenu();
}

// Called on the innermost menu, by the loop for queued messages and by the hook for sent focus
// changes. TRUE keeps the loop from dispatching the message.
BOOL CSMenuBase::PreTranslateMessage(MSG* pMsg)
{
    StampUserActivity(pMsg->message);
    switch (pMsg->message)
    {
    case WM_KILLFOCUS:
    case WM_SETFOCUS:
    {
        // Both cases come down to the window that has the focus afterwards: wParam for
        // WM_KILLFOCUS, the receiver for WM_SETFOCUS.
        const HWND hFocus = pMsg->message == WM_KILLFOCUS ? reinterpret_cast<HWND>(pMsg->wParam) : pMsg->hwnd;
        if (!IsInChain(hFocus))
        {
            Close(true, CWnd::FromHandle(hFocus));
        }
        return FALSE;
    }
    default:
        break;
    }
    if (IsButtonDown(pMsg->message))
    {
        return HandleMouseDown(pMsg) ? TRUE : FALSE;
    }
    if (IsNonClientButton(pMsg->message))
    {
        // Posted again instead of dispatched here, so that it is handled after this loop has
        // ended. Pressing a caption can start Windows' own modal move loop, which would otherwise
        // run inside the menu's.
        Close(true, CWnd::FromHandle(pMsg->hwnd));
        ::PostMessageW(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    // Messages for the chain's own windows go straight to dispatch. In MFC, AfxPreTranslateMessage
    // calls PreTranslateMessage on the target window, which would lead back here.
    if (CWnd::FromHandlePermanent(pMsg->hwnd) != nullptr && IsChainMenuWindow(pMsg->hwnd))
    {
        return FALSE;
    }
    return AfxPreTranslateMessage(pMsg);
}

// True when the click is swallowed.
bool CSMenuBase::HandleMouseDown(MSG* pMsg)
{
    // While the mouse is captured, pMsg->hwnd is the capturing window wherever the click falls, so
    // the window under the cursor is looked up instead.
    HWND hUnder = ::WindowFromPoint(pMsg->pt);
    if (hUnder == nullptr)
    {
        hUnder = pMsg->hwnd;
    }
    if (ClosesWithoutClick(hUnder))
    {
        Close(true, CWnd::FromHandle(hUnder));
        return true;
    }
    if (!IsInChain(hUnder))
    {
        // The chain closes but the click goes on, so the window under the cursor still receives
        // it.
        Close(true, CWnd::FromHandle(hUnder));
        return false;
    }
    // The press is recorded on the menu that was clicked, which may be a parent of the active one.
    CSMenuBase* pMenu = dynamic_cast<CSMenuBase*>(CWnd::FromHandlePermanent(hUnder));
    if (pMenu != nullptr)
    {
        if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK)
        {
            pMenu->m_bLButtonDownSeen = true;
        }
        else if (pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONDBLCLK)
        {
            pMenu->m_bRButtonDownSeen = true;
        }
    }
    return false;
}

void CSMenuBase::Close(bool bNotify, CWnd* pTarget)
{
    if (m_hWnd == nullptr)
    {
        return;
    }
    KillTimer(kTopWindowTimer);
    // Makes a repeated Close harmless: a menu already hidden posts nothing and does not pass the
    // call on to its parents.
    if (!IsWindowVisible())
    {
        return;
    }
    const HWND hTarget = pTarget != nullptr ? pTarget->GetSafeHwnd() : nullptr;
    const HWND hOwner = GetLiveOwner();
    // Posted rather than sent, so the owner's handler does not run in the middle of the walk up
    // the chain.
    if (bNotify && m_pParentMenu == nullptr && hOwner != nullptr)
    {
        ::PostMessageW(hOwner, UWM_POPUP_CLOSED, reinterpret_cast<WPARAM>(hTarget), 0);
    }
    m_bOpen = false;
    ShowWindow(SW_HIDE);
    PostMessage(WM_NULL); // wakes the loop
    // A sub-menu's closing reaches the top menu, whose owner is the one to tell.
    if (m_pParentMenu != nullptr && m_pParentMenu != pTarget)
    {
        // For a top menu A with nested sub-menus B and C, C->Close(true, B) hides only C.
        // C->Close(true, nullptr) hides C, B and A, and A posts the notification.
        m_pParentMenu->Close(bNotify, pTarget);
    }
}

bool CSMenuBase::TakeLeftRelease()
{
    const bool bSeen = m_bLButtonDownSeen;
    m_bLButtonDownSeen = false;
    return bSeen;
}

// Mouse moves within one element return early without a repaint. Leaving for nNone repaints but
// makes no sound.
void CSMenuBase::SetHotElement(int& nHot, int nElement, int nNone)
{
    if (nElement == nHot)
    {
        return;
    }
    nHot = nElement;
    if (nElement != nNone)
    {
        PlayUISound(L"Hoover", 0, 0);
    }
    Invalidate(FALSE);
}

// Naming the parent as target stops the walk in Close after this menu.
void CSMenuBase::CloseLevel()
{
    Close(true, m_pParentMenu);
}

bool CSMenuBase::TakeKeyMessage(const MSG* pMsg, UINT* pKeyDown)
{
    *pKeyDown = 0;
    switch (pMsg->message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        *pKeyDown = static_cast<UINT>(pMsg->wParam);
        // Bit 30 is clear on a fresh press, so auto-repeat of an Alt held since before does not
        // count. The flag sits on the top menu so that press and release still match when
        // different levels see them.
        if (pMsg->wParam == VK_MENU && (pMsg->lParam & kKeyWasDown) == 0)
        {
            GetTopMenu()->m_bAltDownSeen = true;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // An Alt held since before the menu opened (Ctrl+Alt+P opening a
        // list) is released without closing it.
        if (pMsg->wParam == VK_MENU && GetTopMenu()->m_bAltDownSeen)
        {
            GetTopMenu()->Close(true, nullptr);
        }
        break;
    // Swallowed with no key reported, so a menu acts on the key press and not once more on its
    // character.
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        break;
    default:
        return false;
    }
    // A caller that swallows the key may not reach the stamp in PreTranslateMessage, so it is made
    // here as well.
    StampUserActivity(pMsg->message);
    return true;
}

// The order matters: the owner's handle and the alive flag are taken first, then the chain is
// hidden, and the choice is sent last, so a command that opens a dialog does not run with the menu
// on screen. The message carries this pointer and its handler may delete the menu, so no member is
// used after the send.
void CSMenuBase::DeliverChoice(UINT message, WPARAM wParam)
{
    HWND hOwner = GetLiveOwner();
    if (hOwner == nullptr)
    {
        hOwner = ::GetParent(m_hWnd);
    }
    const std::shared_ptr<bool> alive = m_pAlive;
    Close(true, nullptr);
    PlayUISound(L"Select", 0, 170);
    if (*alive && hOwner != nullptr && ::IsWindow(hOwner))
    {
        ::SendMessageW(hOwner, message, wParam, reinterpret_cast<LPARAM>(this));
    }
}

void CSMenuBase::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTopWindowTimer)
    {
        return;
    }
    const HWND hTop = ::GetTopWindow(nullptr);
    // Opening a sub-menu changes the top window as well, so windows of the same chain are let
    // through.
    if (hTop != m_hTopWindow && !IsChainMenuWindow(hTop))
    {
        Close(true, CWnd::FromHandle(hTop));
    }
}

// Keeps the owner's window active while the click itself is still delivered to the menu.
int CSMenuBase::OnMouseActivate(CWnd*, UINT, UINT)
{
    return MA_NOACTIVATE;
}

// Left empty to skip the default handling, which would give the menu the keyboard focus.
void CSMenuBase::OnActivate(UINT, CWnd*, BOOL)
{
}

// ---- skin access ----

CSkin* CSMenuBase::Skin()
{
    return CSkin::GetSkin();
}

// Raised to at least 1, so that sizes multiplied by it do not collapse to 0.
int CSMenuBase::Scale()
{
    const CSkin* pSkin = Skin();
    return pSkin != nullptr ? std::max(1, pSkin->GetScale()) : 1;
}

SIZE CSMenuBase::MenuIconSize()
{
    const CSkin* pSkin = Skin();
    return pSkin != nullptr ? pSkin->GetPieces().menu.iconSize : SIZE{16, 16};
}

int CSMenuBase::SelDistance()
{
    const CSkin* pSkin = Skin();
    return pSkin != nullptr ? pSkin->GetPieces().menu.selectionDistance : 1;
}

// Without a skin each index gives the system's menu text colour.
COLORREF CSMenuBase::SkinColor(int nIndex)
{
    const CSkin* pSkin = Skin();
    return pSkin != nullptr ? pSkin->GetColor(nIndex) : ::GetSysColor(COLOR_MENUTEXT);
}

HFONT CSMenuBase::MenuFont()
{
    CSkin* pSkin = Skin();
    CFont* pFont = pSkin != nullptr ? pSkin->GetMenuFont() : nullptr;
    HFONT hFont = pFont != nullptr ? static_cast<HFONT>(pFont->GetSafeHandle()) : nullptr;
    return hFont != nullptr ? hFont : GetDefaultPaintFont();
}

// The DC is shared by successive calls, so the old font is selected back: a font should not be
// deleted while it is selected into a DC.
SIZE CSMenuBase::MeasureText(const CString& strText)
{
    static HDC s_hMeasureDC = ::CreateCompatibleDC(nullptr); // kept for the process
    const HGDIOBJ hOld = ::SelectObject(s_hMeasureDC, MenuFont());
    SIZE size = {};
    ::GetTextExtentPoint32W(s_hMeasureDC, strText.GetString(), strText.GetLength(), &size);
    ::SelectObject(s_hMeasureDC, hOld);
    return size;
}
