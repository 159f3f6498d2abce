#pragma once

#include "Shared/controls/SButton.h"

class CSColorMenu;

// A push button that chooses a colour through the colour picker under it;
// the caption names the special colours, the skin draws the colour as a bar.
// A new colour is told with UWM_CHOICE_CHANGED (wParam = this button).
class CSColorButton : public CSButton
{
    DECLARE_DYNAMIC(CSColorButton)
    DECLARE_MESSAGE_MAP()

public:
    static const COLORREF kAutomatic = 0xFEFFFF;
    static const COLORREF kNone = 0xFFFEFF;
    static const COLORREF kUndetermined = 0xFFFFFE;

    CSColorButton();
    ~CSColorButton() override;

    BOOL Create(LPCWSTR pszText, COLORREF crColor, CWnd* pParent, int nMenuMode);
    // Once per button; false when the picker could not be created.
    bool AttachMenu(CWnd* pParent, COLORREF crColor, int nMenuMode);
    COLORREF GetColor() const { return m_crColor; }
    // The caption as drawn: the window text and the name of a special colour.
    CString GetShownText() const;
    bool IsMenuOpen() const { return m_bMenuOpen; }

    int GetPreferredWidth() override;
    bool IsChecked() const override;
    void OnClicked() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void ToggleMenu();
    LRESULT OnColorChosen(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);

    CSColorMenu* m_pMenu;
    int m_nPlacement;
    bool m_bMenuOpen;
    COLORREF m_crColor;
};
