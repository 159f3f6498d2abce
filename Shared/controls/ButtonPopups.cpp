#include "Shared/controls/ButtonPopups.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"

namespace
{
// A choice of a CSDropButtonEx's menu: the menu closes first, then the
// button takes the choice (which may delete the button and its menu).
bool OnDropChoice(CSMenu* pMenu, int nId)
{
    CWnd* pOwner = pMenu->GetMenuOwner();
    pMenu->Close(true, nullptr);
    CSDropButtonEx::OnMenuChoice(pOwner, nId);
    return false; // chosen here: no command to the owner as well
}

bool IsVisiblePopup(const CWnd* pMenu)
{
    return pMenu != nullptr && pMenu->GetSafeHwnd() != nullptr && ::IsWindowVisible(pMenu->GetSafeHwnd());
}
} // namespace

CSMenu* CreateDropMenu(CWnd* pButton, CWnd* pMenuParent, bool bChoices)
{
    CSMenu* pMenu = new CSMenu(nullptr, nullptr, nullptr, false, false);
    if (!pMenu->CreatePopup(pMenuParent != nullptr ? pMenuParent->GetSafeHwnd() : nullptr, pButton))
    {
        delete pMenu;
        return nullptr;
    }
    pMenu->SetCheckStyle(bChoices);
    if (bChoices)
    {
        pMenu->SetIconColumn(false);
        pMenu->SetSelectionCallback(&OnDropChoice);
    }
    return pMenu;
}

void DeleteDropMenu(CSMenu* pMenu)
{
    delete pMenu;
}

void AppendDropMenuItem(CSMenu* pMenu, const CString& strText, int nId, int nImage, bool bEnabled)
{
    if (pMenu != nullptr)
    {
        pMenu->AppendItem(strText, nId, nImage < 0 ? -1 : nImage, bEnabled);
    }
}

void AppendDropMenuSubMenu(CSMenu* pMenu, const CString& strText, int nId, int nImage, bool bEnabled)
{
    if (pMenu != nullptr)
    {
        pMenu->AppendSubMenu(strText, nId, nImage < 0 ? -1 : nImage, bEnabled);
    }
}

void AppendDropMenuSeparator(CSMenu* pMenu)
{
    if (pMenu != nullptr)
    {
        pMenu->AppendSeparator();
    }
}

void RemoveAllDropMenuItems(CSMenu* pMenu)
{
    if (pMenu != nullptr)
    {
        pMenu->RemoveAll();
    }
}

void SetDropMenuMinWidth(CSMenu* pMenu, int nWidth)
{
    if (pMenu != nullptr)
    {
        pMenu->SetMinWidth(nWidth);
    }
}

bool CheckDropMenuChoice(CSMenu* pMenu, int nId, CString& strText)
{
    if (pMenu == nullptr)
    {
        return false;
    }
    bool bFound = false;
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        pItem->m_bChecked = !pItem->IsSeparator() && pItem->m_nId == nId;
        if (pItem->m_bChecked && !bFound)
        {
            strText = pItem->m_strText;
            bFound = true;
        }
    }
    if (IsVisiblePopup(pMenu))
    {
        pMenu->Invalidate(FALSE);
    }
    return bFound;
}

bool IsDropMenuVisible(const CSMenu* pMenu)
{
    return IsVisiblePopup(pMenu);
}

void ShowDropMenu(CSMenu* pMenu, const RECT& anchor, int nPlacement)
{
    if (pMenu != nullptr)
    {
        pMenu->Popup(anchor, nPlacement, false);
    }
}

void CloseDropMenu(CSMenu* pMenu)
{
    if (pMenu != nullptr)
    {
        pMenu->Close(true, nullptr);
    }
}

CSColorMenu* CreateButtonColorMenu(CWnd* pButton, int nMode)
{
    CSColorMenu* pMenu = new CSColorMenu(nullptr, nMode != 0);
    if (!pMenu->Create(pButton))
    {
        delete pMenu;
        return nullptr;
    }
    return pMenu;
}

void DeleteButtonColorMenu(CSColorMenu* pMenu)
{
    delete pMenu;
}

void SelectButtonColor(CSColorMenu* pMenu, COLORREF crColor)
{
    if (pMenu != nullptr)
    {
        pMenu->SetSelectedColor(crColor);
    }
}

bool IsButtonColorMenuVisible(const CSColorMenu* pMenu)
{
    return IsVisiblePopup(pMenu);
}

void ShowButtonColorMenu(CSColorMenu* pMenu, const RECT& anchor, int nPlacement)
{
    if (pMenu != nullptr)
    {
        pMenu->Popup(anchor, nPlacement, false);
    }
}

void CloseButtonColorMenu(CSColorMenu* pMenu)
{
    if (pMenu != nullptr)
    {
        pMenu->Close(true, nullptr);
    }
}
