/*
 * Hosts one CFxEdit for as long as a tree item is being renamed. Install hands Make to CTreeCtl,
 * Make builds the object in the tree's language, and Create opens the edit window over the given
 * rectangle. While no editor exists the queries answer null, false or empty text, so they may be
 * called before Create and after Destroy.
 */
#include "FxTreeRenameEdit.h"

#include "Shared/editor/layout/ParagraphLayoutContext.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeCtl.h"

CFxTreeRenameEdit::CFxTreeRenameEdit(CLanguage* pLanguage) : m_pLanguage(pLanguage)
{
}

CFxTreeRenameEdit::~CFxTreeRenameEdit()
{
    Destroy();
}

bool CFxTreeRenameEdit::Create(CWnd* pParent, const RECT& rect, const CString& strText)
{
    Destroy();
    auto pEdit = std::make_unique<CFxEdit>(m_pLanguage);
    pEdit->m_bTabsAllowed = false;
    if (!pEdit->Create(pParent, FxEditModeSingleLine, false, true, false))
    {
        // m_pEdit is still null here, so a failed Create leaves the object as if it had never been
        // opened.
        return false;
    }
    m_pEdit = std::move(pEdit);
    // MoveWindow wants a width and a height: a rect of 10, 20, 110, 40 becomes 100 by 20.
    m_pEdit->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_pEdit->SetBackgroundMode(FxEditBackView);
    m_pEdit->SetText(strText, true);
    m_pEdit->SetFocus();
    return true;
}

HWND CFxTreeRenameEdit::GetHwnd() const
{
    return m_pEdit != nullptr ? m_pEdit->GetSafeHwnd() : nullptr;
}

bool CFxTreeRenameEdit::IsModified() const
{
    return m_pEdit != nullptr && m_pEdit->IsModified() != 0;
}

CString CFxTreeRenameEdit::GetText() const
{
    CString strText;
    if (m_pEdit != nullptr)
    {
        m_pEdit->GetText(strText);
    }
    return strText;
}

void CFxTreeRenameEdit::Destroy()
{
    if (m_pEdit == nullptr)
    {
        return;
    }
    // Detached first: destroying the window reports the lost focus to the tree.
    std::unique_ptr<CFxEdit> pEdit = std::move(m_pEdit);
    if (pEdit->GetSafeHwnd() != nullptr)
    {
        pEdit->DestroyWindow();
    }
}

CTreeRenameEdit* CFxTreeRenameEdit::Make(CTreeCtl& tree)
{
    return new CFxTreeRenameEdit(tree.GetLanguage());
}

void CFxTreeRenameEdit::Install()
{
    CTreeCtl::SetRenameEditFactory(&CFxTreeRenameEdit::Make);
}
