#pragma once

#include "Shared/outline/TreeRenameEdit.h"

#include <memory>

class CFxEdit;
class CLanguage;
class CTreeCtl;

// The tree's in-place rename field on the program's own editor: a CFxEdit in
// single-line mode, without frame or format bar, on the view background,
// that takes no tabs. The editor tells the tree Enter and the loss of the
// focus itself (UWM_EDIT_ENTER, UWM_EDIT_KILLFOCUS).
class CFxTreeRenameEdit : public CTreeRenameEdit
{
public:
    explicit CFxTreeRenameEdit(CLanguage* pLanguage);
    ~CFxTreeRenameEdit() override;

    bool Create(CWnd* pParent, const RECT& rect, const CString& strText) override;
    HWND GetHwnd() const override;
    bool IsModified() const override;
    CString GetText() const override;
    void Destroy() override;
    CFxEdit* GetEditor() const { return m_pEdit.get(); }

    // The factory for CTreeCtl::SetRenameEditFactory: a field in the tree's language.
    static CTreeRenameEdit* Make(CTreeCtl& tree);
    // Makes every tree rename through this field.
    static void Install();

private:
    CLanguage* m_pLanguage;
    std::unique_ptr<CFxEdit> m_pEdit;
};
