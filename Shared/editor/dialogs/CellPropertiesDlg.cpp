/*
 * Lets the user pick a background and a frame colour for table cells in a modal dialog. Execute
 * calls Build, which stores the starting values, clears the change flags and creates the controls,
 * and then runs the dialog. Each pick arrives in OnChoiceChanged, which stores the colour and sets
 * its flag, so the caller can tell a picked colour from a starting value.
 */
#include "Shared/editor/dialogs/CellPropertiesDlg.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/editor/win32/FxEdit.h"

namespace
{
const int kWidthRow = 2;
const COLORREF kMixed = CSColorButton::kUndetermined;
} // namespace

BEGIN_MESSAGE_MAP(CCellPropertiesDlg, CTableDlgBase)
ON_MESSAGE(UWM_CHOICE_CHANGED, OnChoiceChanged)
END_MESSAGE_MAP()

CCellPropertiesDlg::CCellPropertiesDlg(CLanguage* pLanguage) : CTableDlgBase(pLanguage, L"CellProperties Dlg")
{
}

CCellPropertiesDlg::~CCellPropertiesDlg() = default;

bool CCellPropertiesDlg::Build(CWnd* pParent, bool bFrameMixed, COLORREF crFrame, bool bBackMixed, COLORREF crBack,
                               bool bWidthMixed, double dWidth, int nWidthUnit)
{
    // A window that already exists is kept with its values and change flags; the arguments of this
    // call are then ignored.
    if (m_hWnd != nullptr)
    {
        return true;
    }
    m_bFrameMixed = bFrameMixed;
    m_crFrame = crFrame;
    m_bBackMixed = bBackMixed;
    m_crBack = crBack;
    m_bWidthMixed = bWidthMixed;
    m_dWidth = dWidth;
    m_nWidthUnit = nWidthUnit;
    m_bFrameChanged = false;
    m_bBackChanged = false;
    m_bWidthUnitChanged = false;
    if (!CreateFrame(pParent, L"TABLE_CELL_PROP_DLG_CAPTION", 3, 3))
    {
        return false;
    }
    AddLabel(0, L"TABLE_COMMON_DLG_BACK_COL_LABEL");
    // For differing cells the button starts on the undetermined entry, while m_crBack still holds
    // the colour passed in; the change flag tells whether it counts.
    m_pBackButton = AddColorButton(1, 0, bBackMixed ? kMixed : crBack);
    AddLabel(1, L"TABLE_COMMON_DLG_FRAME_COLOR_LABEL");
    m_pFrameButton = AddColorButton(1, 1, bFrameMixed ? kMixed : crFrame);
    CreateHiddenWidthRow();
    FinishLayout();
    return true;
}

// The width row and the paging buttons exist for the cell width, which the
// dialog does not offer: they are created hidden and stay so.
void CCellPropertiesDlg::CreateHiddenWidthRow()
{
    CStaticText* pLabel = AddLabel(kWidthRow, L"TABLE_CELL_PROP_DLG_COL_WIDTH_LABEL");
    // The cast drops the fraction, so a width of 12.7 is entered as 12; m_dWidth keeps the full
    // value.
    CFxEdit* pWidth = AddNumberField(1, kWidthRow, static_cast<int>(m_dWidth));
    CSDropButtonEx* pUnit = AddWidthUnitChoice(2, kWidthRow, m_nWidthUnit == 1 ? TableWidthUnitPixels
                                                                               : TableWidthUnitPercent);
    // The casts give the list a single element type, which a range-based loop over braces needs.
    for (CWnd* pWnd : {static_cast<CWnd*>(pLabel), static_cast<CWnd*>(pWidth), static_cast<CWnd*>(pUnit)})
    {
        pWnd->ShowWindow(SW_HIDE);
    }
    for (UINT nId : {kPrevButtonId, kNextButtonId})
    {
        CSButton* pButton = new CSButton();
        GetOwnedControls().Add(pButton);
        pButton->Create(Text(nId == kPrevButtonId ? L"PREV_BUTTON" : L"NEXT_BUTTON"), -2, this, static_cast<int>(nId),
                        1);
        pButton->ShowWindow(SW_HIDE);
    }
}

int CCellPropertiesDlg::Execute(CWnd* pParent, bool bFrameMixed, COLORREF crFrame, bool bBackMixed, COLORREF crBack,
                                bool bWidthMixed, double dWidth, int nWidthUnit)
{
    if (!Build(pParent, bFrameMixed, crFrame, bBackMixed, crBack, bWidthMixed, dWidth, nWidthUnit))
    {
        return IDCANCEL;
    }
    return RunModal();
}

LRESULT CCellPropertiesDlg::OnChoiceChanged(WPARAM wParam, LPARAM)
{
    // The message carries its sender as a pointer, which is only compared with the two buttons;
    // other senders change nothing.
    const CWnd* pSender = reinterpret_cast<const CWnd*>(wParam);
    // The "several values" entry is no colour to apply.
    if (pSender == m_pBackButton && m_pBackButton->GetColor() != CSColorButton::kUndetermined)
    {
        m_crBack = m_pBackButton->GetColor();
        m_bBackChanged = true;
    }
    else if (pSender == m_pFrameButton && m_pFrameButton->GetColor() != CSColorButton::kUndetermined)
    {
        m_crFrame = m_pFrameButton->GetColor();
        m_bFrameChanged = true;
    }
    return 1;
}
