/*
 * Makes the drop button a selector: a menu choice becomes the button text and the stored id, then
 * the parent is notified. Choices come in through WM_COMMAND or the static callback and meet in
 * Choose(), while SelectItemById() changes the selection silently.
 */
#include "Shared/controls/SDropButtonEx.h"

#include "Shared/controls/ButtonPopups.h"
#include "Shared/controls/PrivateMessages.h"

IMPLEMENT_DYNAMIC(CSDropButtonEx, CSDropButton)

BEGIN_MESSAGE_MAP(CSDropButtonEx, CSDropButton)
END_MESSAGE_MAP()

CSDropButtonEx::CSDropButtonEx() : m_nSelectedId(0), m_pNotify(nullptr)
{
    m_nPlacement = 1;
}

CSDropButtonEx::~CSDropButtonEx() = default;

BOOL CSDropButtonEx::Create(LPCWSTR pszText, CWnd* pParent)
{
    m_pNotify = pParent;
    // Bypasses CSDropButton::Create(), which would build a menu without choices; since a menu is
    // created once per button, the choice menu would then be refused.
    if (!CSButton::Create(pszText, -2, pParent, 0, 0))
    {
        return FALSE;
    }
    CreateMenu(this, true);
    return TRUE;
}

void CSDropButtonEx::AddChoice(const CString& strText, int nId)
{
    AppendItem(strText, nId, -2, true);
}

void CSDropButtonEx::AppendSeparator()
{
    AppendDropMenuSeparator(m_pMenu);
}

void CSDropButtonEx::RemoveAllChoices()
{
    m_nSelectedId = 0;
    RemoveAllItems();
}

void CSDropButtonEx::SelectItemById(int nId)
{
    CString strText;
    // An id that the menu does not accept leaves both text and selected id as they were.
    if (CheckDropMenuChoice(m_pMenu, nId, strText))
    {
        SetWindowText(strText);
        m_nSelectedId = nId;
    }
}

void CSDropButtonEx::Choose(int nId)
{
    SelectItemById(nId);
    // Last: the notify window may destroy this button.
    if (m_pNotify != nullptr)
    {
        ::SendMessageW(m_pNotify->m_hWnd, UWM_CHOICE_CHANGED, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CSDropButtonEx::OnMenuChoice(CWnd* pMenuOwner, int nId)
{
    // The class check makes the cast below valid; other owners and null are ignored.
    if (pMenuOwner != nullptr && pMenuOwner->IsKindOf(RUNTIME_CLASS(CSDropButtonEx)))
    {
        static_cast<CSDropButtonEx*>(pMenuOwner)->Choose(nId);
    }
}

BOOL CSDropButtonEx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if (lParam == 0 && nId >= 1 && nId <= 65535)
    {
        Choose(nId);
        return TRUE;
    }
    return CSDropButton::OnCommand(wParam, lParam);
}
