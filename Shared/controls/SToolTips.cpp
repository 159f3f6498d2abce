/*
 * Shows a short text beside the pointer while it rests on one of the rectangles registered inside
 * an owner window. The owner's mouse moves arrive through RelayMessage, PreTranslateMessage and
 * TrackMouse, which starts a delay timer; when it fires, the tip is sized, placed and shown.
 * Showing it runs a nested message loop that lasts until something hides the tip. The list of
 * tooltips, the current tip and the hook are shared by all instances without a lock. Changing a
 * tool hides the tip first, which also ends that loop.
 */
#include "SToolTips.h"

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
const wchar_t kClassName[] = L"QmSkinnedToolTip";

// Built on first use, so a tooltip constructed during static initialization still finds a ready
// list.
std::vector<CSToolTips*>& RegisteredTips()
{
    static std::vector<CSToolTips*> s_tips;
    return s_tips;
}

CSToolTips* g_pCurrentTip = nullptr; // the tip being shown, at most one
HHOOK g_hCallWndHook = nullptr;      // installed while a tip is shown

bool IsKeyboardMessage(UINT message)
{
    return message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR;
}

// These presses hide the tip whichever of the thread's windows they go to. The middle button is in
// the next list, which counts only for the owner.
bool IsButtonPress(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsOtherMouseButtonOrWheel(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return true;
    default:
        return false;
    }
}

bool IsEmptyRect(const RECT& rect)
{
    // An all-zero rectangle counts as empty; ClearToolRects and SetToolText use it for a tool that
    // has no place yet.
    return rect.right <= rect.left || rect.bottom <= rect.top;
}
} // namespace

IMPLEMENT_DYNAMIC(CSToolTips, CWnd)

BEGIN_MESSAGE_MAP(CSToolTips, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CSToolTips::CSToolTips(CWnd* pOwner)
    : m_nDelay(static_cast<int>(kDelayMs)), m_bRegistered(false), m_pOwner(pOwner), m_pSkin(CSkin::GetSkin()),
      m_ptLastMouse{-1, -1}, m_nDelayTimer(0), m_nShownId(-1), m_nLastShownId(-1), m_bSuppressed(false),
      m_pAlive(std::make_shared<bool>(true))
{
    CWnd::RegisterClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | GetDropShadowClassStyle(), nullptr, nullptr,
                        ::LoadCursorW(nullptr, IDC_ARROW));
    // The window starts with no size and hidden; Show gives it both place and size. If creation
    // fails, the object stays unregistered, so RelayMessage passes it by and PreTranslateMessage
    // returns at once.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                  0, 0, 0, nullptr))
    {
        LogPrintf(L"Error: Cannot create tooltip window");
        return;
    }
    Register();
}

CSToolTips::~CSToolTips()
{
    *m_pAlive = false;
    // The alive flag is cleared before this, so a RunLoop still on the stack knows not to touch
    // members again. Unregister hides only a registered tooltip; the separate Hide covers the
    // rest.
    Unregister();
    Hide();
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
}

void CSToolTips::Register()
{
    RegisteredTips().push_back(this);
    m_bRegistered = true;
}

void CSToolTips::Unregister()
{
    if (!m_bRegistered)
    {
        return;
    }
    Hide();
    std::vector<CSToolTips*>& tips = RegisteredTips();
    tips.erase(std::remove(tips.begin(), tips.end(), this), tips.end());
    m_bRegistered = false;
}

// ---- tools -------------------------------------------------------------------------------

int CSToolTips::FindTool(int nId) const
{
    // Ids are unique because callers of AppendTool search here first. TrackMouse uses -1 for "no
    // tool", so a tool with that id gets no delay timer.
    for (size_t i = 0; i < m_tools.size(); ++i)
    {
        if (m_tools[i].id == nId)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CSToolTips::AppendTool(const CString& strText, const RECT& rect, int nId)
{
    m_tools.push_back(Tool{strText, rect, nId});
    // The index holds only until RemoveTool erases an earlier entry and shifts the later ones
    // down.
    return static_cast<int>(m_tools.size()) - 1;
}

// Hides the tip even when text and rectangle are unchanged, unlike SetToolText and SetToolRect,
// which leave it up if nothing differs.
int CSToolTips::AddTool(const CString& strText, const RECT& rect, int nId)
{
    Hide();
    const int nIndex = FindTool(nId);
    if (nIndex < 0)
    {
        return AppendTool(strText, rect, nId);
    }
    m_tools[nIndex].text = strText;
    m_tools[nIndex].rect = rect;
    return nIndex;
}

int CSToolTips::SetToolText(const CString& strText, int nId)
{
    const int nIndex = FindTool(nId);
    if (nIndex < 0)
    {
        Hide();
        // A tool created from its text alone has an empty rectangle and cannot be hit until
        // SetToolRect or AddTool places it.
        return AppendTool(strText, RECT{}, nId);
    }
    if (m_tools[nIndex].text.Compare(strText) != 0)
    {
        Hide();
        m_tools[nIndex].text = strText;
    }
    return nIndex;
}

void CSToolTips::SetToolRect(const RECT& rect, int nId)
{
    const int nIndex = FindTool(nId);
    // Repeating a layout with the same rectangle must not take down a tip the user is reading.
    if (nIndex >= 0 && ::EqualRect(&m_tools[nIndex].rect, &rect))
    {
        return;
    }
    Hide();
    if (nIndex < 0)
    {
        AppendTool(CString(), rect, nId);
        return;
    }
    m_tools[nIndex].rect = rect;
}

void CSToolTips::RemoveTool(int nId)
{
    Hide();
    const int nIndex = FindTool(nId);
    if (nIndex >= 0)
    {
        m_tools.erase(m_tools.begin() + nIndex);
    }
}

void CSToolTips::RemoveAllTools()
{
    Hide();
    m_tools.clear();
}

// Texts and ids stay, so a new layout only needs to call SetToolRect for the tools that are
// visible again.
void CSToolTips::ClearToolRects()
{
    Hide();
    for (Tool& tool : m_tools)
    {
        tool.rect = RECT{};
    }
}

bool CSToolTips::HasTool(int nId) const
{
    return FindTool(nId) >= 0;
}

int CSToolTips::ToolFromPoint(POINT screenPoint) const
{
    if (m_pOwner == nullptr || !::IsWindow(m_pOwner->GetSafeHwnd()))
    {
        return -1;
    }
    for (size_t i = 0; i < m_tools.size(); ++i)
    {
        if (IsEmptyRect(m_tools[i].rect))
        {
            continue;
        }
        RECT rect = m_tools[i].rect;
        ::MapWindowPoints(m_pOwner->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        // PtInRect would reject every point if left were greater than right.
        if (rect.left > rect.right) // mirrored owner
        {
            std::swap(rect.left, rect.right);
        }
        if (::PtInRect(&rect, screenPoint))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- showing and hiding -----------------------------------------------------------------

void CSToolTips::Hide()
{
    // A pending delay is cancelled too, so Hide also stops a tip that has not appeared yet.
    if (m_nDelayTimer != 0)
    {
        KillTimer(kDelayTimer);
        m_nDelayTimer = 0;
    }
    if (IsVisible())
    {
        ShowWindow(SW_HIDE);
    }
    // m_nLastShownId is kept on purpose: suppression compares against it after the tip is gone.
    // Clearing g_pCurrentTip below is what makes RunLoop stop.
    m_nShownId = -1;
    if (g_pCurrentTip == this)
    {
        g_pCurrentTip = nullptr;
    }
    RemoveHookWhenIdle();
}

// Works on the shared globals alone and uses no member. The hook stays while another tooltip is
// current.
void CSToolTips::RemoveHookWhenIdle()
{
    if (g_pCurrentTip == nullptr && g_hCallWndHook != nullptr)
    {
        ::UnhookWindowsHookEx(g_hCallWndHook);
        g_hCallWndHook = nullptr;
    }
}

bool CSToolTips::IsVisible() const
{
    return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd);
}

UINT CSToolTips::GetTextFormat() const
{
    // Measuring and drawing share this format, so the text fits the measured size. DT_NOPREFIX
    // shows an ampersand as itself.
    UINT nFormat = DT_EXPANDTABS | DT_NOPREFIX;
    if (IsMirroredLayout(false))
    {
        nFormat |= DT_RIGHT | DT_RTLREADING;
    }
    return nFormat;
}

SIZE CSToolTips::MeasureTip(const CString& strText)
{
    RECT text = {};
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC != nullptr)
    {
        CFont* pFont = m_pSkin != nullptr ? m_pSkin->GetHintFont() : nullptr;
        HGDIOBJ hOld = pFont != nullptr ? ::SelectObject(hDC, pFont->GetSafeHandle()) : nullptr;
        ::DrawTextW(hDC, strText, strText.GetLength(), &text, GetTextFormat() | DT_CALCRECT);
        if (hOld != nullptr)
        {
            ::SelectObject(hDC, hOld);
        }
        ::ReleaseDC(m_hWnd, hDC);
    }
    int nLeft = 0;
    int nRight = 0;
    int nTop = 0;
    int nBottom = 0;
    if (m_pSkin != nullptr)
    {
        m_pSkin->GetHintTextMargins(&nLeft, &nRight, &nTop, &nBottom);
    }
    // Text of 80 by 16 with margins 4, 4, 2 and 2 gives 80+1+8 = 89 by 16+1+4 = 21. Without a
    // device context the text counts as zero and only the margins and the extra pixel remain.
    return SIZE{text.right - text.left + 1 + nLeft + nRight, text.bottom - text.top + 1 + nTop + nBottom};
}

// Below the pointer, kept inside the work area of the owner's monitor.
POINT CSToolTips::PlaceTip(POINT point, SIZE size) const
{
    const RECT area = GetMonitorRectFromWindow(m_pOwner->GetSafeHwnd(), false, false);
    POINT at = {point.x, point.y + kPointerOffset};
    // With a work area ending at 1920, a tip 200 wide and the pointer at 1800, x becomes 1720.
    if (at.x + size.cx > area.right)
    {
        at.x = area.right - size.cx;
    }
    if (at.y + size.cy > area.bottom)
    {
        at.y = area.bottom - size.cy;
    }
    // Left and top are applied last, so a tip larger than the work area keeps its beginning in
    // view.
    at.x = std::max(at.x, area.left);
    at.y = std::max(at.y, area.top);
    return at;
}

// Does not return until the tip is hidden, because RunLoop pumps messages inside it. Callers must
// expect any state, even this object, to have changed by then.
void CSToolTips::Show(int nId, POINT point)
{
    if (m_nDelayTimer != 0 && m_hWnd != nullptr)
    {
        KillTimer(kDelayTimer);
    }
    m_nDelayTimer = 0;
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
    {
        LogPrintf(L"Error: Cannot display tooltip window - invalid window handler");
        return;
    }
    const int nIndex = FindTool(nId);
    if (nIndex < 0 || m_pOwner == nullptr || !::IsWindow(m_pOwner->GetSafeHwnd()))
    {
        return;
    }
    // At most one tip is current; hiding the other also ends its loop once control gets back
    // there.
    if (g_pCurrentTip != nullptr && g_pCurrentTip != this)
    {
        g_pCurrentTip->Hide();
    }
    const SIZE size = MeasureTip(m_tools[nIndex].text);
    const POINT at = PlaceTip(point, size);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    // Shown without activation, so the keyboard focus stays where it was.
    ShowWindow(SW_SHOWNA);
    m_nShownId = nId;
    m_nLastShownId = nId;
    // Must be set before RunLoop, whose condition would otherwise fail at once.
    g_pCurrentTip = this;
    RunLoop();
}

void CSToolTips::RunLoop()
{
    const std::shared_ptr<bool> pAlive = m_pAlive; // the owner may delete the tooltip meanwhile
    if (g_hCallWndHook == nullptr)
    {
        // Activation and focus messages are sent straight to window procedures and are not
        // returned by PeekMessage, so the loop needs this hook to notice them. It covers the
        // current thread only.
        g_hCallWndHook = ::SetWindowsHookExW(WH_CALLWNDPROC, &CSToolTips::CallWndProc, nullptr,
                                             ::GetCurrentThreadId());
    }
    LONG nIdleCount = 0;
    bool bIdle = true;
    MSG msg;
    // The alive flag is tested first because the other conditions read members of an object that
    // may have been deleted by the last dispatched message.
    while (*pAlive && g_pCurrentTip == this && IsVisible() && ::IsWindow(m_pOwner->GetSafeHwnd()))
    {
        // Removing WM_QUIT here would end only this nested loop and leave the application running.
        if (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        {
            break; // left in the queue for the outer loop
        }
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            CWinThread* pThread = AfxGetThread();
            // Idle work continues while OnIdle asks for more; after that the loop sleeps until a
            // message comes, and handling one starts the idle count again.
            if (bIdle && pThread != nullptr && pThread->OnIdle(nIdleCount++))
            {
                continue;
            }
            bIdle = false;
            ::WaitMessage();
            continue;
        }
        bIdle = true;
        nIdleCount = 0;
        // PreTranslateMessage returns FALSE on every path, so a click or key that hides the tip
        // still reaches its window.
        if (*pAlive && PreTranslateMessage(&msg))
        {
            continue;
        }
        if (msg.message == WM_KICKIDLE)
        {
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (!*pAlive)
    {
        RemoveHookWhenIdle(); // the tooltip went while its loop ran
        return;
    }
    Hide();
}

LRESULT CALLBACK CSToolTips::CallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // Copied first because the call below can hide the tip, which removes the hook and clears the
    // global.
    const HHOOK hHook = g_hCallWndHook;
    if (nCode == HC_ACTION && g_pCurrentTip != nullptr)
    {
        const CWPSTRUCT* pCall = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Time and position stay zero; TrackMouse asks for the cursor position itself.
        MSG msg = {pCall->hwnd, pCall->message, pCall->wParam, pCall->lParam, 0, {}};
        g_pCurrentTip->PreTranslateMessage(&msg);
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// ---- messages ----------------------------------------------------------------------------

BOOL CSToolTips::RelayMessage(MSG* pMsg)
{
    const std::vector<CSToolTips*> tips = RegisteredTips(); // a tooltip may go meanwhile
    for (CSToolTips* pTip : tips)
    {
        const std::vector<CSToolTips*>& live = RegisteredTips();
        // The pointer is looked up in the live list before it is dereferenced, as handling by an
        // earlier tooltip may have deleted it. Messages for the owner's child windows do not
        // match.
        if (std::find(live.begin(), live.end(), pTip) == live.end() || pTip->m_pOwner == nullptr ||
            pTip->m_pOwner->GetSafeHwnd() != pMsg->hwnd)
        {
            continue;
        }
        const BOOL bResult = pTip->PreTranslateMessage(pMsg);
        if (bResult)
        {
            return bResult;
        }
    }
    return FALSE;
}

BOOL CSToolTips::PreTranslateMessage(MSG* pMsg)
{
    // Messages to the tip's own window are ignored; otherwise the WM_SHOWWINDOW from hiding it
    // would come back through the hook and count as a reason to hide.
    if (m_hWnd == nullptr || m_pOwner == nullptr || pMsg->hwnd == m_hWnd)
    {
        return FALSE;
    }
    if (g_pCurrentTip == this && HidesShownTip(*pMsg))
    {
        SuppressAndHide();
        return FALSE;
    }
    if (pMsg->hwnd == m_pOwner->GetSafeHwnd() &&
        (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE))
    {
        TrackMouse();
    }
    return FALSE;
}

bool CSToolTips::HidesShownTip(const MSG& msg) const
{
    const UINT message = msg.message;
    const bool bForOwner = msg.hwnd == m_pOwner->GetSafeHwnd();
    switch (message)
    {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CLOSE:
    case WM_CANCELMODE:
    case WM_CREATE:
    case WM_SHOWWINDOW:
        return true;
    case WM_DESTROY:
        return bForOwner; // the tools' coordinates go with it
    default:
        break;
    }
    // A key press in any window of the thread hides the tip, but a wheel turn does so only when
    // sent to the owner.
    return IsKeyboardMessage(message) || IsButtonPress(message) || (bForOwner && IsOtherMouseButtonOrWheel(message));
}

// After this the same tool stays quiet until TrackMouse sees the pointer on another tool or on
// none.
void CSToolTips::SuppressAndHide()
{
    m_bSuppressed = true;
    Hide();
}

void CSToolTips::TrackMouse()
{
    POINT point = {};
    ::GetCursorPos(&point);
    const int nIndex = ToolFromPoint(point);
    const int nId = nIndex >= 0 ? m_tools[nIndex].id : -1;
    if (nId != -1 && nId == m_nShownId)
    {
        m_bSuppressed = false;
    }
    else
    {
        // Each move off the shown tool cancels the pending timer and starts it afresh, so a tip
        // appears only after the pointer has rested for m_nDelay milliseconds.
        Hide();
        // Say tool 7 was shown and a click hid it: moves within 7 start no timer. Moving to tool
        // 8, or off the tools and back to 7, lifts the suppression and the delay runs again.
        if (!m_bSuppressed || nId != m_nLastShownId)
        {
            m_bSuppressed = false;
            if (nId != -1)
            {
                m_nDelayTimer = SetTimer(kDelayTimer, static_cast<UINT>(m_nDelay));
            }
        }
    }
    m_ptLastMouse = point;
}

bool CSToolTips::IsOwnerActive() const
{
    const HWND hActive = ::GetActiveWindow();
    // Climbs from the owner through its parents, so a control inside the active dialog counts as
    // active. With no active window in this thread the result is false.
    for (HWND hWnd = m_pOwner->GetSafeHwnd(); hWnd != nullptr; hWnd = ::GetParent(hWnd))
    {
        if (hWnd == hActive)
        {
            return true;
        }
    }
    return false;
}

void CSToolTips::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDelayTimer)
    {
        OnDelayTimer();
    }
}

void CSToolTips::OnDelayTimer()
{
    const int nIndex = ToolFromPoint(m_ptLastMouse);
    // Suppression is tested again because KillTimer does not withdraw a WM_TIMER that is already
    // queued.
    if (nIndex < 0 || !IsOwnerActive() || (m_bSuppressed && m_tools[nIndex].id == m_nLastShownId))
    {
        Hide();
        return;
    }
    // A window timer repeats until killed, and Show would otherwise pump further ticks in its
    // loop.
    KillTimer(kDelayTimer);
    m_nDelayTimer = 0;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    // The pointer may have moved on since the last tracked message; the tip is shown only if it is
    // still over the same tool.
    if (ToolFromPoint(cursor) == nIndex)
    {
        Show(m_tools[nIndex].id, m_ptLastMouse);
    }
}

int CSToolTips::OnMouseActivate(CWnd* pDesktopWnd, UINT, UINT)
{
    const bool bSelf = pDesktopWnd != nullptr && pDesktopWnd->GetSafeHwnd() == m_hWnd;
    SuppressAndHide();
    // A click on the tip itself must not activate it and take the focus from the owner's window.
    return bSelf ? MA_NOACTIVATE : static_cast<int>(Default());
}

void CSToolTips::OnPaint()
{
    CBufferedPaintDC dc(this, false, nullptr);
    const int nIndex = FindTool(m_nShownId);
    if (m_pSkin == nullptr || nIndex < 0)
    {
        return;
    }
    RECT rect = {};
    GetClientRect(&rect);
    m_pSkin->DrawHintBackground(&dc, rect);
    int nLeft = 0;
    int nRight = 0;
    int nTop = 0;
    int nBottom = 0;
    m_pSkin->GetHintTextMargins(&nLeft, &nRight, &nTop, &nBottom);
    // Uses the margins that MeasureTip added. A client area of 89 by 21 with margins 4, 4, 2 and 2
    // leaves 81 by 17, one pixel more each way than the measured text.
    RECT text = {rect.left + nLeft, rect.top + nTop, rect.right - nRight, rect.bottom - nBottom};
    dc.SetTextColor(m_pSkin->GetColor(SkinColorHintText));
    dc.SetBkMode(TRANSPARENT);
    dc.Select(m_pSkin->GetHintFont()->GetSafeHandle());
    dc.DrawText(m_tools[nIndex].text, &text, GetTextFormat());
}
