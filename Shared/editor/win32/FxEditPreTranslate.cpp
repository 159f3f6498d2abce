#include "FxEdit.h"

#include "Shared/core/Logger.h"

namespace
{
const UINT kCompositionTimerMs = 1000;
} // namespace

// ---- pre-translation of keys and characters (compositions go through the message map) ----

BOOL CFxEdit::PreTranslateMessage(MSG* pMsg)
{
    try
    {
        if (pMsg == nullptr || pMsg->hwnd != m_hWnd || m_hWnd == nullptr)
        {
            return CWnd::PreTranslateMessage(pMsg);
        }
        int nResult = 0;
        if (pMsg->message == WM_CHAR)
        {
            nResult = OnChar(static_cast<UINT>(pMsg->wParam));
        }
        else if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
        {
            // A system key without Alt (F10) is the menu bar's.
            if (pMsg->message == WM_SYSKEYDOWN && (::GetKeyState(VK_MENU) & 0x8000) == 0)
            {
                return FALSE;
            }
            nResult = OnKeyDown(static_cast<UINT>(pMsg->wParam), pMsg->lParam);
        }
        if (nResult != 0)
        {
            return TRUE;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::PreTranslateMessage");
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// While a composition is open the caret (and with it the composition
// window) follows every change, and the IME timer repaints meanwhile.
void CFxEdit::HandleImeMessage(UINT nMessage)
{
    if (nMessage == WM_IME_ENDCOMPOSITION)
    {
        if (m_nImeTimer != 0 && m_hWnd != nullptr)
        {
            KillTimer(kImeTimer);
        }
        m_nImeTimer = 0;
        return;
    }
    UpdateCaret(true, false);
    if (m_nImeTimer == 0 && m_hWnd != nullptr)
    {
        m_nImeTimer = SetTimer(kImeTimer, kCompositionTimerMs);
    }
}

LRESULT CFxEdit::OnImeStartComposition(WPARAM, LPARAM)
{
    HandleImeMessage(WM_IME_STARTCOMPOSITION);
    return Default();
}

LRESULT CFxEdit::OnImeComposition(WPARAM, LPARAM)
{
    HandleImeMessage(WM_IME_COMPOSITION);
    return Default();
}

LRESULT CFxEdit::OnImeEndComposition(WPARAM, LPARAM)
{
    HandleImeMessage(WM_IME_ENDCOMPOSITION);
    return Default();
}
