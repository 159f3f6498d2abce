/*
 * Wraps menu handles, passes calls on to the Win32 menu functions and settles who destroys the
 * menu. An attached handle is destroyed by the destructor unless Detach takes it out first.
 * FromHandle instead returns a borrowed wrapper from a per-thread map: on one thread a handle
 * yields the same object until DeleteTempMap clears the map, and the pointer must not be kept
 * beyond that.
 */
#include "CMenu.h"

#include "CWnd.h"

#include <map>
#include <memory>

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace
{
// Names a menu it does not own.
class CBorrowedMenu : public CMenu
{
public:
    explicit CBorrowedMenu(HMENU hMenu) { m_hMenu = hMenu; }
    // Runs before the base destructor, which then finds no handle and leaves the menu alone.
    ~CBorrowedMenu() override { m_hMenu = nullptr; }
};

std::map<HMENU, std::unique_ptr<CMenu>>& TempMap()
{
    thread_local std::map<HMENU, std::unique_ptr<CMenu>> map;
    return map;
}
} // namespace

CMenu::CMenu() : m_hMenu(nullptr)
{
}

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu != nullptr || hMenu == nullptr)
    {
        return FALSE;
    }
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first empties the object, so a second call returns FALSE instead of destroying the
    // handle again.
    HMENU hMenu = Detach();
    return hMenu != nullptr && ::DestroyMenu(hMenu);
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<CMenu>& pMenu = TempMap()[hMenu];
    if (pMenu == nullptr)
    {
        pMenu = std::make_unique<CBorrowedMenu>(hMenu);
    }
    return pMenu.get();
}

void CMenu::DeleteTempMap()
{
    TempMap().clear();
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}
