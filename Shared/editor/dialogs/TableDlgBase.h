#pragma once

#include "Shared/controls/BaseWnd.h"

class CFxEdit;
class CLanguage;
class CSButton;
class CSColorButton;
class CSDropButtonEx;
class CStaticText;
class CUIGridLayout;
class CUILayout;

// Ids of the width unit choice.
enum TableWidthUnitChoice
{
    TableWidthUnitPercent = 1,
    TableWidthUnitPixels = 2
};

// What the table and cell dialogs share: a fixed-size skinned window (title
// icon 5) laid out in code as a grid of labelled rows over a button row
// with OK and Cancel at the right, texts from the language module. The
// subclass creates its controls between CreateFrame and BuildLayout.
class CTableDlgBase : public CBaseWnd
{
public:
    // pLanguage null: the program's language module.
    CTableDlgBase(CLanguage* pLanguage, LPCWSTR pszSettingsName);
    ~CTableDlgBase() override;

    void RecalcLayout(bool bRefreshMetrics) override;
    // OK takes the values (Accept) and ends with IDOK; Cancel and the close
    // box end with IDCANCEL.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    // The code the dialog ended with; 0 while it has not ended.
    int GetEndCode() const { return m_nEndCode; }

    CSButton* GetOkButton() const { return m_pOk; }
    CSButton* GetCancelButton() const { return m_pCancel; }

protected:
    // The window with its caption; false when it could not be created.
    bool CreateFrame(CWnd* pParent, LPCWSTR pszCaptionKey, int nGridColumns, int nGridRows);
    CString Text(LPCWSTR pszKey) const;
    CStaticText* AddLabel(int nRow, LPCWSTR pszKey);
    CFxEdit* AddNumberField(int nColumn, int nRow, int nValue);
    CSColorButton* AddColorButton(int nColumn, int nRow, COLORREF crColor);
    CSDropButtonEx* AddWidthUnitChoice(int nColumn, int nRow, int nSelectedId);
    // OK (the default button) and Cancel, and the root layout around the grid.
    void FinishLayout();
    // Reads the controls when OK is pressed; false keeps the dialog open.
    virtual bool Accept() { return true; }
    // Runs the built dialog modally, restoring its placement.
    int RunModal();
    // Ends a modal run with the code, else only hides the window (a dialog
    // built without running is driven and read by its creator).
    void EndDialog(int nResult);
    CUIGridLayout* GetGrid() const { return m_pGrid; }

    CLanguage* m_pLanguage;

private:
    CUIGridLayout* m_pGrid = nullptr;
    CUILayout* m_pButtonRow = nullptr;
    CUILayout* m_pButtonInner = nullptr;
    CSButton* m_pOk = nullptr;
    CSButton* m_pCancel = nullptr;
    int m_nEndCode = 0;
};
