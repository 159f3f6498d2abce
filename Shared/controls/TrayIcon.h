#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <shellapi.h>

class CWnd;

// The main window's icon in the taskbar's notification area, from
// construction to destruction. The shell reports mouse events to the owner
// as UWM_TRAY_NOTIFY with the mouse message in lParam. Every shell call is
// tried up to 10 times; a call that fails them all is logged once, never
// shown. An icon the shell did not take is neither changed nor removed.
class CTrayIcon
{
public:
    // An empty tooltip adds the icon without a tip.
    CTrayIcon(CWnd* pOwner, CString strTooltip);
    virtual ~CTrayIcon();

    // Longer texts are cut to this many characters.
    static int GetMaxTipLength() { return 127; }

    void SetTooltip(const CString& strText);
    const NOTIFYICONDATAW& GetData() const { return m_data; }
    // The shell took the icon.
    bool IsAdded() const { return m_bAdded; }

    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

private:
    bool Notify(DWORD nMessage, LPCWSTR pszFailure);
    void StoreTip(const CString& strText);

    NOTIFYICONDATAW m_data;
    bool m_bAdded;
};
