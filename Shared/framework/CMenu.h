#pragma once

#include "CObject.h"

#include <windows.h>

class CWnd;

// A menu handle. An object made by FromHandle (a window's system menu) only
// names the handle; one that was attached destroys its menu when deleted.
class CMenu : public CObject
{
    DECLARE_DYNAMIC(CMenu)

public:
    CMenu();
    ~CMenu() override;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();

    // A temporary object of the calling thread, deleted when that thread idles.
    static CMenu* FromHandle(HMENU hMenu);
    static void DeleteTempMap();

    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    // With TPM_RETURNCMD the chosen command (0: none), else success.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    HMENU m_hMenu;

    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
};
