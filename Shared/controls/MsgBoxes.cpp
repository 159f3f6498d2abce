#include "MsgBoxes.h"

#include "Shared/core/AppConnector.h"

#include "Shared/framework/CWinApp.h"
#include "Shared/framework/CWnd.h"

namespace
{
AppMessageBoxHook g_pHook = nullptr;
const UINT kRetryQuestion = 0x0E;

// Owner: the active window of the main window's thread, or none.
HWND FindOwner()
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == nullptr || pMain->m_hWnd == nullptr)
    {
        return GetActiveWindow();
    }
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    DWORD thread = GetWindowThreadProcessId(pMain->m_hWnd, nullptr);
    return GetGUIThreadInfo(thread, &info) ? info.hwndActive : nullptr;
}

UINT SystemStyle(UINT nStyle)
{
    if ((nStyle & MB_TYPEMASK) == kRetryQuestion)
    {
        return (nStyle & ~MB_TYPEMASK) | MB_RETRYCANCEL;
    }
    return nStyle;
}
} // namespace

void SetAppMessageBoxHook(AppMessageBoxHook pHook)
{
    g_pHook = pHook;
}

int AppMessageBox(const CString& strText, UINT nStyle, const CString& strCaption, CLanguage*)
{
    CString caption = strCaption;
    if (caption.IsEmpty() && GetAppConnector() != nullptr)
    {
        caption = GetAppConnector()->GetAppTitle();
    }
    if (g_pHook != nullptr)
    {
        return g_pHook(strText, nStyle, caption);
    }
    return MessageBoxW(FindOwner(), strText, caption, SystemStyle(nStyle));
}
