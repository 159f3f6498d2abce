#pragma once

#include "Shared/controls/BaseWnd.h"

class CDataCenter;
class CLanguage;
class CSButton;
class CStaticImage;
class CStaticText;
class CUILayout;

// Asked when a data file cannot be created or opened: open another file,
// create a new one, or cancel. The caller runs its loop on the answer.
class CCantOpenFileDlg : public CBaseWnd
{
    DECLARE_MESSAGE_MAP()

public:
    static const int kOpenOther = 4;
    static const int kCreateNew = 5;

    // The data center is not used by the dialog; a null language: the program's.
    CCantOpenFileDlg(CDataCenter* pDataCenter, CLanguage* pLanguage);
    ~CCantOpenFileDlg() override;

    // Builds the window (owned by pOwner's last active popup; a top-level
    // window with a taskbar button without an owner) and runs it modally:
    // kOpenOther, kCreateNew or IDCANCEL (Cancel, Esc, the title-bar close).
    int Execute(CWnd* pOwner);
    // The window and its controls, not shown; false when it cannot be made.
    bool Create(CWnd* pOwner);
    void RecalcLayout(bool bRefreshMetrics) override;

    CSButton* GetButton(int nId) const;
    CStaticText* GetLabel() const { return m_pLabel; }

private:
    void CreateControls();
    void BuildLayout();
    void OnChoice(UINT nId);

    CDataCenter* m_pDataCenter;
    CLanguage* m_pLanguage;
    CStaticImage* m_pIcon;
    CStaticText* m_pLabel;
    CSButton* m_pOpenOther;
    CSButton* m_pCreateNew;
    CSButton* m_pCancel;
    CUILayout* m_pUpper;
    CUILayout* m_pButtonRow;
    CUILayout* m_pButtons;
};

// The dialog as the data model asks it (SetCantOpenFileRunner): the answer
// as a CModelDialogs::CantOpenResult.
int RunCantOpenFileChoice(CDataCenter& dataCenter, CWnd* pParent);
