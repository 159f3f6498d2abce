#include "Shared/controls/SDropButton.h"

#include "Shared/controls/ButtonPopups.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/themes/UISound.h"

IMPLEMENT_DYNAMIC(CSDropButton, CSButton)

BEGIN_MESSAGE_MAP(CSDropButton, CSButton)
ON_WM_SIZE()
ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
END_MESSAGE_MAP()

CSDropButton::CSDropButton() : m_pMenu(nullptr), m_nPlacement(0), m_bMenuOpen(false)
{
    m_bDropArrow = true;
}

CSDropButton::~CSDropButton()
{
    DeleteDropMenu(m_pMenu);
    m_pMenu = nullptr;
}

BOOL CSDropButton::Create(LPCWSTR pszText, CWnd* pParent, CWnd* pMenuParent)
{
    if (!CSButton::Create(pszText, -2, pParent, 0, 0))
    {
        return FALSE;
    }
    CreateMenu(pMenuParent, false);
    return TRUE;
}

bool CSDropButton::CreateMenu(CWnd* pMenuParent, bool bChoices)
{
    if (m_pMenu != nullptr)
    {
        return false;
    }
    m_pMenu = CreateDropMenu(this, pMenuParent, bChoices);
    return m_pMenu != nullptr;
}

void CSDropButton::AppendItem(const CString& strText, int nId, int nImage, bool bEnabled)
{
    AppendDropMenuItem(m_pMenu, strText, nId, nImage, bEnabled);
}

void CSDropButton::AppendSubMenu(const CString& strText, int nId, int nImage, bool bEnabled)
{
    AppendDropMenuSubMenu(m_pMenu, strText, nId, nImage, bEnabled);
}

void CSDropButton::RemoveAllItems()
{
    RemoveAllDropMenuItems(m_pMenu);
}

void CSDropButton::SetMenuBelow()
{
    m_nPlacement = 1;
    Invalidate(FALSE);
}

bool CSDropButton::IsChecked() const
{
    return CSButton::IsChecked() || m_bMenuOpen;
}

void CSDropButton::ToggleMenu()
{
    if (m_pMenu == nullptr)
    {
        return;
    }
    if (!m_bMenuOpen)
    {
        if (IsDropMenuVisible(m_pMenu))
        {
            return;
        }
        RECT anchor = {};
        GetClientRect(&anchor);
        ClientToScreen(&anchor);
        m_bMenuOpen = true;
        PlayUISound(L"Select", 0, 170);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ShowDropMenu(m_pMenu, anchor, m_nPlacement);
    }
    else if (IsDropMenuVisible(m_pMenu))
    {
        CloseDropMenu(m_pMenu);
    }
}

void CSDropButton::OnClicked()
{
    HWND hWnd = m_hWnd;
    ToggleMenu();
    // The menu's loop may have run a handler that destroyed this button.
    if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
    {
        CSButton::OnClicked();
    }
}

BOOL CSDropButton::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd &&
        (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN))
    {
        ToggleMenu();
        return TRUE;
    }
    return CSButton::PreTranslateMessage(pMsg);
}

void CSDropButton::OnSize(UINT nType, int cx, int cy)
{
    CSButton::OnSize(nType, cx, cy);
    SetDropMenuMinWidth(m_pMenu, cx);
}

LRESULT CSDropButton::OnPopupClosed(WPARAM, LPARAM)
{
    m_bMenuOpen = false;
    Invalidate(FALSE);
    return 1;
}
