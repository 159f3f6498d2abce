#pragma once

#include "Shared/controls/SDropButton.h"

// A drop button whose menu is a list of choices: the checked one is shown as
// the button's text. A choice (from the menu, or WM_COMMAND 1..65535 sent to
// the button) is told to the notify window with UWM_CHOICE_CHANGED, also
// when it was already selected.
class CSDropButtonEx : public CSDropButton
{
    DECLARE_DYNAMIC(CSDropButtonEx)
    DECLARE_MESSAGE_MAP()

public:
    CSDropButtonEx();
    ~CSDropButtonEx() override;

    // pParent is also the notify window.
    BOOL Create(LPCWSTR pszText, CWnd* pParent);
    void AddChoice(const CString& strText, int nId);
    void AppendSeparator();
    void RemoveAllChoices();
    void SelectItemById(int nId);
    int GetSelectedId() const { return m_nSelectedId; }

    // The menu's selection callback: acts only for a menu of a CSDropButtonEx.
    static void OnMenuChoice(CWnd* pMenuOwner, int nId);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Choose(int nId);

    int m_nSelectedId;
    CWnd* m_pNotify;
};
