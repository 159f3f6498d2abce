#pragma once

#include "Shared/controls/SButton.h"

class CSMenu;

// A push button with a drop arrow that opens its popup menu under it: on a
// click and on Page Up, Page Down, Up and Down. The menu is owned.
class CSDropButton : public CSButton
{
    DECLARE_DYNAMIC(CSDropButton)
    DECLARE_MESSAGE_MAP()

public:
    CSDropButton();
    ~CSDropButton() override;

    BOOL Create(LPCWSTR pszText, CWnd* pParent, CWnd* pMenuParent);
    void AppendItem(const CString& strText, int nId, int nImage, bool bEnabled);
    void AppendSubMenu(const CString& strText, int nId, int nImage, bool bEnabled);
    void RemoveAllItems();
    void SetMenuBelow();
    bool IsMenuOpen() const { return m_bMenuOpen; }
    CSMenu* GetMenu() const { return m_pMenu; }

    bool IsChecked() const override;
    void OnClicked() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // Once per button; bChoices as for CreateDropMenu.
    bool CreateMenu(CWnd* pMenuParent, bool bChoices);
    void ToggleMenu();
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

    CSMenu* m_pMenu;
    int m_nPlacement;
    bool m_bMenuOpen;
};
