/*
 * Registers an icon with the shell on construction, updates its tip on request and deletes it on
 * destruction. One NOTIFYICONDATAW serves all three calls, and its window and id must stay the
 * same because the shell recognises the icon by them. Changes are written to the structure first
 * and then sent through the retrying Notify.
 */
#include "TrayIcon.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Logger.h"
#include "Shared/core/ShellLayer.h"
#include "Shared/framework/CWnd.h"

#include <cwchar>

namespace
{
const UINT kTrayIconId = 0x826;
const WORD kTrayIconResource = 133;
const int kMaxAttempts = 10;
} // namespace

CTrayIcon::CTrayIcon(CWnd* pOwner, CString strTooltip) : m_data(), m_bAdded(false)
{
    m_data.cbSize = sizeof(m_data);
    m_data.hWnd = pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
    m_data.uID = kTrayIconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | (strTooltip.IsEmpty() ? 0 : NIF_TIP);
    m_data.uCallbackMessage = UWM_TRAY_NOTIFY;
    m_data.hIcon = static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTrayIconResource), IMAGE_ICON, 0, 0, 0));
    // Both fields hold one handle, loaded without LR_SHARED and therefore owned here; the
    // destructor destroys it once, after the icon is deleted.
    m_data.hBalloonIcon = m_data.hIcon;
    StoreTip(strTooltip);
    m_bAdded = Notify(NIM_ADD, L"Error: Cannot insert system tray icon. Error code: %d");
}

CTrayIcon::~CTrayIcon()
{
    if (m_bAdded)
    {
        Notify(NIM_DELETE, L"Error: Cannot remove system tray icon. Error code: %d");
    }
    if (m_data.hBalloonIcon != nullptr)
    {
        ::DestroyIcon(m_data.hBalloonIcon);
    }
}

void CTrayIcon::SetTooltip(const CString& strText)
{
    // Cut before comparing, so setting the same overlong text again matches the stored tip and
    // causes no shell call.
    const CString strCut = strText.GetLength() > GetMaxTipLength() ? strText.Left(GetMaxTipLength()) : strText;
    if (strCut.Compare(m_data.szTip) == 0)
    {
        return;
    }
    StoreTip(strCut);
    if (m_bAdded)
    {
        Notify(NIM_MODIFY, L"Error: Cannot update system tray icon. Error code: %d");
    }
}

void CTrayIcon::StoreTip(const CString& strText)
{
    // The constructor passes its text uncut, so the limit is applied here too: 127 characters and
    // the terminator fill the 128 of szTip.
    const int nLength = strText.GetLength() < GetMaxTipLength() ? strText.GetLength() : GetMaxTipLength();
    ::wmemcpy(m_data.szTip, strText.GetString(), static_cast<size_t>(nLength));
    m_data.szTip[nLength] = L'\0';
}

// One line for a call that failed every attempt (a desktop without a
// notification area fails them all), none for one that came through.
bool CTrayIcon::Notify(DWORD nMessage, LPCWSTR pszFailure)
{
    CShellLayer& shell = GetShellLayer();
    DWORD nError = 0;
    for (int i = 0; i < kMaxAttempts; ++i)
    {
        if (shell.NotifyIcon(nMessage, m_data))
        {
            return true;
        }
        // Overwritten by each failed attempt, so the log shows the last error.
        nError = shell.GetLastError();
    }
    LogPrintf(pszFailure, static_cast<int>(nError));
    return false;
}
