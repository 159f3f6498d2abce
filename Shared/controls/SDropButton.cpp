/*
 * Opens an owned popup menu from a push button and forwards its commands to another window. Clicks
 * and popup keys both end in ToggleMenu(), and m_bMenuOpen gives the button its checked look until
 * the menu reports that it has closed. The window must be created before the menu, and the menu
 * before entries are added.
 */
#include "Shared/controls/SDropButton.h"

#include "Shared/controls/ButtonPopups.h"
#include "Shared/controls/PrivateMessages.h"

IMPLEMENT_DYNAMIC(CSDropButton, CSButton)

BEGIN_MESSAGE_MAP(CSDropButton, CSButton)
ON_WM_SIZE()
ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
END_MESSAGE_MAP()

CSDropButton::CSDropButton() : m_pMenu(nullptr), m_hMenuParent(nullptr), m_nPlacement(0), m_bMenuOpen(false)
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
    // If only the menu fails, the button still works as a window, and ToggleMenu() does nothing.
    if (!CSButton::Create(pszText, -2, pParent, 0, 0))
    {
        return FALSE;
    }
    CreateMenu(pMenuParent, false);
    return TRUE;
}

bool CSDropButton::CreateMenu(CWnd* pMenuParent, bool bChoices)
{
    // A second call leaves the existing menu and its parent untouched.
    if (m_pMenu != nullptr)
    {
        return false;
    }
    m_hMenuParent = pMenuParent != nullptr ? pMenuParent->GetSafeHwnd() : nullptr;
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
    if (m_pMenu != nullptr)
    {
        TogglePopup(
            m_bMenuOpen, IsDropMenuVisible(m_pMenu),
            [this](const RECT& anchor) { ShowDropMenu(m_pMenu, anchor, m_nPlacement); },
            [this]() { CloseDropMenu(m_pMenu); });
    }
}

void CSDropButton::OnClicked()
{
    ClickWithPopup([this]() { ToggleMenu(); });
}

BOOL CSDropButton::PreTranslateMessage(MSG* pMsg)
{
    // The key is consumed, so the same press does not also reach the dialog or the base button.
    if (IsPopupKey(pMsg))
    {
        ToggleMenu();
        return TRUE;
    }
    return CSButton::PreTranslateMessage(pMsg);
}

// The comparison with m_hWnd prevents endless recursion: CSDropButtonEx names itself as menu
// parent, and forwarding would send the command straight back here.
BOOL CSDropButton::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A command of the menu (no control handle) goes on to the menu parent.
    if (lParam == 0 && m_hMenuParent != nullptr && m_hMenuParent != m_hWnd)
    {
        ::SendMessageW(m_hMenuParent, WM_COMMAND, wParam, 0);
        return TRUE;
    }
    return CSButton::OnCommand(wParam, lParam);
}

void CSDropButton::OnSize(UINT nType, int cx, int cy)
{
    CSButton::OnSize(nType, cx, cy);
    SetDropMenuMinWidth(m_pMenu, cx);
}

LRESULT CSDropButton::OnPopupClosed(WPARAM, LPARAM)
{
    // IsChecked() reads this flag, so the repaint must follow the reset.
    m_bMenuOpen = false;
    Invalidate(FALSE);
    return 1;
}
