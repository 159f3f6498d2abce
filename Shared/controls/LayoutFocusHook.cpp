/*
 * Watches messages sent to this thread's windows and keeps the layouts in step with focus and
 * destruction. The hook procedure hands each one to Dispatch, which removes destroyed windows from
 * their layouts, rescues lost focus, and remembers or restores the focused control. Installing and
 * removing share g_hHook, which also serves as the installed flag.
 */
#include "Shared/controls/LayoutFocusHook.h"

#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/UIHelpers.h"
#include "Shared/controls/UILayoutBase.h"
#include "Shared/framework/CWnd.h"
#include "Shared/themes/UISound.h"

namespace
{
HHOOK g_hHook = nullptr;

const int kHooverIntervalMs = 170;

void OnDestroy(HWND hWnd)
{
    CObject* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A window may sit in more than one layout, so the search repeats until none is found. It ends
    // only because RemoveControl takes the window out of the layout just found.
    while (CUILayoutBase* pLayout = CUILayoutBase::FindLayoutExact(pWnd, false))
    {
        pLayout->RemoveControl(pWnd);
    }
}

// A child window that lost the focus to nothing while this process is in
// front gives it to its parent, so keys keep reaching the dialog.
void OnKillFocus(HWND hWnd, HWND hWndNew)
{
    if (hWndNew != nullptr || !IsOwnProcessWindow(hWnd) || !IsOwnProcessWindow(::GetForegroundWindow()))
    {
        return;
    }
    // Top-level windows are left out, as they have no parent window to take the focus.
    if ((::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
    {
        return;
    }
    const HWND hParent = ::GetAncestor(hWnd, GA_PARENT);
    if (hParent != nullptr && ::IsWindowVisible(hParent) && ::IsWindowEnabled(hParent))
    {
        ::SetFocus(hParent);
    }
}

void OnSetFocus(HWND hWnd)
{
    CObject* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr)
    {
        return;
    }
    if (CUILayoutBase* pRoot = CUILayoutBase::FindLayoutExact(pWnd, true))
    {
        // Returning here keeps the root's own window from being remembered as the focused control.
        pRoot->RestoreFocus();
        return;
    }
    if (CUILayoutBase::FindLayoutExact(pWnd, false) == nullptr)
    {
        return;
    }
    const LayoutControlClass* pClass = CLayoutControlClasses::Find(pWnd);
    if (pClass != nullptr && pClass->m_bFocusSound)
    {
        PlayUISound(L"Hoover", 0, kHooverIntervalMs);
    }
    CUILayoutBase::RememberFocus(pWnd);
}
void Dispatch(const CWPSTRUCT& msg)
{
    // The hook runs before the window's own procedure, so at WM_DESTROY the handle can still be
    // mapped to its object.
    switch (msg.message)
    {
    case WM_DESTROY:
        OnDestroy(msg.hwnd);
        break;
    case WM_KILLFOCUS:
        OnKillFocus(msg.hwnd, reinterpret_cast<HWND>(msg.wParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(msg.hwnd);
        break;
    default:
        break;
    }
}
} // namespace

LRESULT CALLBACK LayoutFocusHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        // An exception must not leave a callback that Windows calls.
        try
        {
            Dispatch(*reinterpret_cast<const CWPSTRUCT*>(lParam));
        }
        catch (...)
        {
            // The hooked message goes on whatever happened here.
        }
    }
    return ::CallNextHookEx(g_hHook, nCode, wParam, lParam);
}

void InstallLayoutFocusHook()
{
    if (g_hHook == nullptr)
    {
        // The hook covers only the calling thread, so call this on the thread that owns the
        // windows. A second call changes nothing.
        g_hHook = ::SetWindowsHookExW(WH_CALLWNDPROC, LayoutFocusHookProc, nullptr, ::GetCurrentThreadId());
    }
}

void RemoveLayoutFocusHook()
{
    if (g_hHook != nullptr)
    {
        ::UnhookWindowsHookEx(g_hHook);
        // Clearing the handle lets the hook be installed again later.
        g_hHook = nullptr;
    }
}

bool IsLayoutFocusHookInstalled()
{
    return g_hHook != nullptr;
}
