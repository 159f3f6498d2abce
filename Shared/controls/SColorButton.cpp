/*
 * Adds a colour and its popup menu to the skinned button. A click or a popup key toggles the menu,
 * the menu answers with UWM_COLOR_CHOSEN and UWM_POPUP_CLOSED, and the first of these is passed on
 * to the owner as UWM_CHOICE_CHANGED. The menu must be attached before a toggle has any effect.
 * The open flag links the two sides: TogglePopup sets it and the closing message clears it.
 */
#include "Shared/controls/SColorButton.h"

#include "Shared/controls/ButtonPopups.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
CString LanguageText(LPCWSTR pszKey)
{
    const CLanguage* pLanguage = GetLanguage();
    return pLanguage != nullptr ? CString(pLanguage->GetString(pszKey)) : CString();
}
} // namespace

IMPLEMENT_DYNAMIC(CSColorButton, CSButton)

BEGIN_MESSAGE_MAP(CSColorButton, CSButton)
ON_MESSAGE(UWM_COLOR_CHOSEN, OnColorChosen)
ON_MESSAGE(UWM_POPUP_CLOSED, OnPopupClosed)
END_MESSAGE_MAP()

CSColorButton::CSColorButton() : m_pMenu(nullptr), m_nPlacement(1), m_bMenuOpen(false), m_crColor(kAutomatic)
{
}

CSColorButton::~CSColorButton()
{
    // The menu goes first, while its owner window still exists; the base destructor destroys the
    // window afterwards.
    DeleteButtonColorMenu(m_pMenu);
    m_pMenu = nullptr;
}

BOOL CSColorButton::Create(LPCWSTR pszText, COLORREF crColor, CWnd* pParent, int nMenuMode)
{
    if (!CSButton::Create(pszText, -2, pParent, 0, 0))
    {
        return FALSE;
    }
    // The result is not passed on: if no menu could be made, the button still exists, keeps
    // kAutomatic as its colour and opens nothing.
    AttachMenu(pParent, crColor, nMenuMode);
    return TRUE;
}

bool CSColorButton::AttachMenu(CWnd*, COLORREF crColor, int nMenuMode)
{
    // A button takes one menu; a second call returns false and leaves colour and menu as they
    // were.
    if (m_pMenu != nullptr)
    {
        return false;
    }
    m_pMenu = CreateButtonColorMenu(this, nMenuMode);
    if (m_pMenu == nullptr)
    {
        return false;
    }
    m_crColor = crColor;
    SelectButtonColor(m_pMenu, crColor);
    return true;
}

CString CSColorButton::GetShownText() const
{
    CString strText = GetWindowText();
    CString strName;
    if (m_crColor == kAutomatic)
    {
        strName = LanguageText(L"MENU_AUTO_COLOR");
    }
    else if (m_crColor == kNone)
    {
        strName = LanguageText(L"NONE");
    }
    else if (m_crColor == kUndetermined)
    {
        strName = L"???";
    }
    else
    {
        // A real colour has no name and is left to the colour bar. The special values are spelled
        // out after the text, so "Text" with kAutomatic becomes "Text Automatic".
        return strText;
    }
    if (!strText.IsEmpty())
    {
        strText += L" ";
    }
    return strText + strName;
}

int CSColorButton::GetPreferredWidth()
{
    if (m_pSkin == nullptr)
    {
        return 0;
    }
    // The width is the largest of a scaled minimum of 45, both special names, the shown caption
    // and the plain text. Including the names leaves room for them before they are chosen.
    int nWidth = ScaleX(45);
    for (LPCWSTR pszKey : {L"NONE", L"MENU_AUTO_COLOR"})
    {
        nWidth = std::max(
            nWidth, m_pSkin->GetButtonWidth(nullptr, LanguageText(pszKey), m_bNoPrefix, m_nImage, HasDropArrow()));
    }
    // The shown caption too, so that "Text Automatic" is not cut.
    nWidth = std::max(nWidth, m_pSkin->GetButtonWidth(nullptr, GetShownText(), m_bNoPrefix, m_nImage, HasDropArrow()));
    return std::max(nWidth, CSButton::GetPreferredWidth());
}

bool CSColorButton::IsChecked() const
{
    // The open menu counts as checked, which gives the button its pressed look without making it a
    // toggle.
    return CSButton::IsChecked() || m_bMenuOpen;
}

void CSColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DrawSkinned(lpDrawItemStruct, GetShownText(), m_crColor);
}

void CSColorButton::ToggleMenu()
{
    if (m_pMenu != nullptr)
    {
        TogglePopup(
            m_bMenuOpen, IsButtonColorMenuVisible(m_pMenu),
            [this](const RECT& anchor) { ShowButtonColorMenu(m_pMenu, anchor, m_nPlacement); },
            [this]() { CloseButtonColorMenu(m_pMenu); });
    }
}

void CSColorButton::OnClicked()
{
    // Besides toggling the menu, a click also sends the base class's WM_COMMAND, provided the
    // button has survived the menu.
    ClickWithPopup([this]() { ToggleMenu(); });
}

BOOL CSColorButton::PreTranslateMessage(MSG* pMsg)
{
    if (IsPopupKey(pMsg))
    {
        // These keys toggle the menu without that command. Enter falls through to the base class
        // and comes back as a full click.
        ToggleMenu();
        return TRUE;
    }
    return CSButton::PreTranslateMessage(pMsg);
}

LRESULT CSColorButton::OnColorChosen(WPARAM wParam, LPARAM)
{
    // Stored before the notice goes out, so the receiver can read the new colour from the button
    // whose address it gets.
    m_crColor = static_cast<COLORREF>(wParam);
    Invalidate(FALSE);
    // Last: the receiver may destroy this button.
    ::SendMessageW(GetNotifyTarget(), UWM_CHOICE_CHANGED, reinterpret_cast<WPARAM>(this), 0);
    return 1;
}

LRESULT CSColorButton::OnPopupClosed(WPARAM, LPARAM)
{
    // Until this message arrives, further clicks do not open the menu again.
    m_bMenuOpen = false;
    Invalidate(FALSE);
    return 1;
}
