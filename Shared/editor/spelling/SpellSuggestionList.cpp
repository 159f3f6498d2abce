/*
 * Turns an activated suggestion row into the Correct command for the parent window and hands out
 * the current row's text, which is empty when no row is current or the row has no columns.
 */
#include "Shared/editor/spelling/SpellSuggestionList.h"

#include "Shared/controls/ListRow.h"

IMPLEMENT_DYNAMIC(CSpellSuggestionList, CSimpleTextList)

void CSpellSuggestionList::OnRowActivated(CPoint)
{
    CWnd* pParent = GetParent();
    if (GetCurRow() >= 0 && pParent != nullptr)
    {
        // Command ids above 16 bits arrive as their low word.
        pParent->SendMessage(WM_COMMAND, kCorrectCommand, 0);
    }
}

CString CSpellSuggestionList::GetCurrentText() const
{
    const int nRow = GetCurRow();
    const CListRow* pRow = nRow >= 0 ? GetRow(nRow) : nullptr;
    return pRow != nullptr && pRow->m_columns.GetSize() > 0 ? pRow->m_columns[0] : CString();
}
