/*
 * Sets up a sortable two-column text list that opens its own popup menu at the point it is given;
 * CreateList makes the menu last, so the menu pointer is null until the list exists.
 */
#include "app/dialogs/LanguageStringList.h"

#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuBase.h"

IMPLEMENT_DYNAMIC(CLanguageStringList, CSimpleTextList)

CLanguageStringList::CLanguageStringList() = default;

CLanguageStringList::~CLanguageStringList() = default;

bool CLanguageStringList::CreateList(CWnd* pParent)
{
    if (!Create(pParent, true))
    {
        return false;
    }
    SetColumnCount(2, false);
    SetColumnWidth(0, true, 30);
    SetColumnWidth(1, true, 70);
    EnableSorting();
    m_pMenu = std::make_unique<CSMenu>(nullptr, nullptr, nullptr, false, false);
    return true;
}

void CLanguageStringList::OnRowActivated(CPoint)
{
}

void CLanguageStringList::OnContextMenu(CPoint point)
{
    if (m_pMenu == nullptr || GetSafeHwnd() == nullptr)
    {
        return;
    }
    ClientToScreen(&point);
    // A rectangle without width or height makes the point itself the menu's anchor.
    const RECT anchor{point.x, point.y, point.x, point.y};
    m_pMenu->Popup(anchor, MenuPlacementBelow, false);
}
