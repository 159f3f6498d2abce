// The menu's window text: its items, one a line, for screen readers and
// programs that drive this one (WM_GETTEXT is carried across processes).
#include "SMenu.h"

#include <algorithm>
#include <cwchar>

CString CSMenu::GetItemsText() const
{
    CString strText;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    {
        const CSMenuItem* pItem = m_items[i];
        if (i > 0)
        {
            strText += L"\n";
        }
        if (pItem->IsSeparator())
        {
            strText += L"-";
            continue;
        }
        strText += pItem->m_strText;
        if (!pItem->m_bEnabled)
        {
            strText += L"\t(disabled)";
        }
        if (pItem->m_bChecked)
        {
            strText += L"\t(checked)";
        }
    }
    return strText;
}

// wParam: room in characters with the terminator; the count copied.
LRESULT CSMenu::OnGetTextMessage(WPARAM wParam, LPARAM lParam)
{
    auto* pszBuffer = reinterpret_cast<wchar_t*>(lParam);
    const size_t nRoom = static_cast<size_t>(wParam);
    if (pszBuffer == nullptr || nRoom == 0)
    {
        return 0;
    }
    const CString strText = GetItemsText();
    const size_t nCopy = std::min(nRoom - 1, static_cast<size_t>(strText.GetLength()));
    std::wmemcpy(pszBuffer, strText.GetString(), nCopy);
    pszBuffer[nCopy] = L'\0';
    return static_cast<LRESULT>(nCopy);
}

LRESULT CSMenu::OnGetTextLengthMessage(WPARAM, LPARAM)
{
    return GetItemsText().GetLength();
}
