#pragma once

#include "Shared/editor/dialogs/TableDlgBase.h"

// Edits the background and frame colours of selected table cells. It only
// reports what the user picked; the caller applies what changed. A colour
// of several cells that differ shows as CSColorButton::kUndetermined.
class CCellPropertiesDlg : public CTableDlgBase
{
    DECLARE_MESSAGE_MAP()

public:
    static const UINT kPrevButtonId = 80000;
    static const UINT kNextButtonId = 80001;

    explicit CCellPropertiesDlg(CLanguage* pLanguage = nullptr);
    ~CCellPropertiesDlg() override;

    // Builds the window and its controls without showing them; false when
    // the window could not be created. nWidthUnit: 0 percent, 1 pixels.
    bool Build(CWnd* pParent, bool bFrameMixed, COLORREF crFrame, bool bBackMixed, COLORREF crBack, bool bWidthMixed,
               double dWidth, int nWidthUnit);
    // Builds and runs modally: IDOK or IDCANCEL.
    int Execute(CWnd* pParent, bool bFrameMixed, COLORREF crFrame, bool bBackMixed, COLORREF crBack,
                bool bWidthMixed, double dWidth, int nWidthUnit);

    COLORREF GetFrameColor() const { return m_crFrame; }
    bool IsFrameColorChanged() const { return m_bFrameChanged; }
    COLORREF GetBackColor() const { return m_crBack; }
    bool IsBackColorChanged() const { return m_bBackChanged; }
    // The width row is never shown, so its unit never changes.
    bool IsWidthUnitChanged() const { return m_bWidthUnitChanged; }

    CSColorButton* GetBackColorButton() const { return m_pBackButton; }
    CSColorButton* GetFrameColorButton() const { return m_pFrameButton; }

protected:
    LRESULT OnChoiceChanged(WPARAM wParam, LPARAM lParam);

private:
    void CreateHiddenWidthRow();

    COLORREF m_crFrame = 0xFEFFFF;
    bool m_bFrameChanged = false;
    bool m_bFrameMixed = false;
    COLORREF m_crBack = 0xFEFFFF;
    bool m_bBackMixed = false;
    bool m_bBackChanged = false;
    double m_dWidth = 0.0;
    int m_nWidthUnit = 0;
    bool m_bWidthUnitChanged = false;
    bool m_bWidthMixed = false;
    CSColorButton* m_pBackButton = nullptr;
    CSColorButton* m_pFrameButton = nullptr;
};
