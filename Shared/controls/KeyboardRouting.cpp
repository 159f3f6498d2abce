/*
 * Turns navigation keys into focus moves within the layout around the focused window.
 * HandleLayoutNavigationKey tracks whether Alt was pressed by itself and hands ordinary key
 * presses to OnKeyDown. Tab and arrows end in MoveFocusByKey, F9 and a lone Alt release in
 * FocusDefaultControl. A false result leaves the message to normal dispatch.
 */
#include "KeyboardRouting.h"

#include "Shared/controls/UILayoutBase.h"
#include "Shared/framework/CWnd.h"

namespace
{
// Alt went down and no other key since.
bool g_bAltAlone = false;

bool IsKeyDown(int nVirtKey)
{
    return (::GetKeyState(nVirtKey) & 0x8000) != 0;
}

bool IsWindowsKeyDown()
{
    return IsKeyDown(VK_LWIN) || IsKeyDown(VK_RWIN);
}

// The object of the focused window, else of its parent (a control's inner window).
CObject* FocusedObject()
{
    const HWND hFocus = ::GetFocus();
    if (hFocus == nullptr)
    {
        return nullptr;
    }
    CWnd* pWnd = CWnd::FromHandlePermanent(hFocus);
    return pWnd != nullptr ? pWnd : CWnd::FromHandlePermanent(::GetAncestor(hFocus, GA_PARENT));
}

bool MoveFocusByKey(UINT nKey)
{
    CObject* pFocused = FocusedObject();
    // Shift reverses Tab only: Shift+Tab goes backwards, but Shift+Right still goes forwards.
    const bool bBackwards = nKey == VK_LEFT || nKey == VK_UP || (nKey == VK_TAB && IsKeyDown(VK_SHIFT));
    // Focus on the window of a root layout gives no cell to start from, so only the direction is
    // passed on.
    if (CUILayoutBase* pRoot = CUILayoutBase::FindLayoutExact(pFocused, true))
    {
        return pRoot->FocusEdge(bBackwards);
    }
    CObject* pCell = nullptr;
    CUILayoutBase* pLayout = CUILayoutBase::FindLayoutOf(pFocused, false, &pCell);
    // The last argument is true for arrows, which stay in the innermost layout, and false for Tab,
    // which walks the whole window.
    return pLayout != nullptr && pLayout->MoveFocus(pCell, bBackwards, nKey != VK_TAB);
}

// The default control of the focused window's layout, or of the nearest
// layout above it that has one.
bool FocusDefaultControl()
{
    CObject* pFocused = FocusedObject();
    CUILayoutBase* pLayout = CUILayoutBase::FindLayoutExact(pFocused, true);
    if (pLayout == nullptr)
    {
        pLayout = CUILayoutBase::FindLayoutOf(pFocused, false);
    }
    for (; pLayout != nullptr; pLayout = pLayout->GetParent())
    {
        if (CWnd* pDefault = pLayout->GetDefaultControl())
        {
            // A hidden or disabled default control ends the search; layouts further up are not
            // tried.
            if (!IsFocusableControl(pDefault))
            {
                return false;
            }
            pDefault->SetFocus();
            return true;
        }
    }
    return false;
}

bool OnKeyDown(UINT nKey)
{
    switch (nKey)
    {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Combinations with Alt or the Windows key belong to the system or the application.
        return !IsKeyDown(VK_MENU) && !IsWindowsKeyDown() && MoveFocusByKey(nKey);
    case VK_F9:
        return FocusDefaultControl();
    default:
        return false;
    }
}
} // namespace

bool HandleLayoutNavigationKey(const MSG& msg)
{
    const UINT nKey = static_cast<UINT>(msg.wParam);
    switch (msg.message)
    {
    case WM_SYSKEYDOWN:
        // In Alt+F the Alt press sets the flag and F clears it, so releasing Alt moves nothing.
        // Repeats of a held Alt are skipped, or they would set the flag again after F.
        if (nKey != VK_MENU)
        {
            g_bAltAlone = false;
        }
        else if ((msg.lParam & (1 << 30)) == 0) // not a repeat
        {
            g_bAltAlone = true;
        }
        return false;
    case WM_KEYDOWN:
        g_bAltAlone = false;
        return OnKeyDown(nKey);
    case WM_SYSKEYUP:
        if (nKey != VK_MENU || !g_bAltAlone || IsKeyDown(VK_SHIFT) || IsKeyDown(VK_CONTROL) || IsWindowsKeyDown())
        {
            return false;
        }
        g_bAltAlone = false;
        // A true result keeps the Alt release from being dispatched, so it does not also activate
        // the window's menu.
        return FocusDefaultControl();
    default:
        return false;
    }
}
