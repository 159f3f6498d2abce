#pragma once

#include "Shared/controls/SButton.h"

class CSMenu;

// A push button with a drop arrow that opens its popup menu under it: on a
// click and on Page Up, Page Down, Up and Down. The menu is owned; it reports
// to the button, which passes the chosen commands on to the menu parent.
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
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

    CSMenu* m_pMenu;
    HWND m_hMenuParent; // where chosen commands go
    int m_nPlacement;
    bool m_bMenuOpen;
};
