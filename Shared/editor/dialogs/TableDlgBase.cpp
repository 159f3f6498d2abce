/*
 * Builds a dialog window row by row and runs it modally for subclasses that supply the controls.
 * The order is fixed: CreateFrame makes the window and the grid, the Add helpers put controls into
 * that grid, FinishLayout adds the buttons and does the first sizing, then RunModal shows it. OK
 * passes through Accept before EndDialog; Cancel and the close box go straight to EndDialog, which
 * keeps the end code.
 */
#include "Shared/editor/dialogs/TableDlgBase.h"

#include "Shared/editor/dialogs/DialogText.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/controls/StaticText.h"
#include "Shared/controls/UIGridLayout.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Language.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ScreenMetrics.h"
#include "Shared/themes/Skin.h"

namespace
{
const DWORD kDialogStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU;
const int kTitleIcon = 5;
const int kNumberFieldWidth = 50; // at 96 DPI
const int kCentredCaption = 1;
const int kColorMenuMode = 1;
} // namespace

CTableDlgBase::CTableDlgBase(CLanguage* pLanguage, LPCWSTR pszSettingsName)
    : CBaseWnd(kTitleIcon, false, false), m_pLanguage(pLanguage != nullptr ? pLanguage : GetLanguage())
{
    SetSettingsName(pszSettingsName);
}

CTableDlgBase::~CTableDlgBase()
{
    // A window that EndDialog merely hid still exists here. IsWindow covers a handle whose window
    // has already gone.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        DestroyWindow();
    }
}

bool CTableDlgBase::CreateFrame(CWnd* pParent, LPCWSTR pszCaptionKey, int nGridColumns, int nGridRows)
{
    const CString strClass = GetPlacementKey();
    RegisterClass(strClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, ::LoadCursorW(nullptr, IDC_ARROW));
    HWND hParent = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    // Created with zero size; the size comes from the layout once FinishLayout calls RecalcLayout.
    if (!CreateEx(0, strClass, Text(pszCaptionKey), kDialogStyle, 0, 0, 0, 0, hParent))
    {
        return false;
    }
    m_pGrid = new CUIGridLayout(nGridColumns, nGridRows);
    // The owned controls keep the object; m_pGrid, like the other control pointers here, is not
    // deleted by this class.
    GetOwnedControls().Add(m_pGrid);
    // Column 0 holds the labels, so spare width goes to the fields in column 1.
    m_pGrid->SetStretchColumn(1);
    return true;
}

CString CTableDlgBase::Text(LPCWSTR pszKey) const
{
    if (m_pLanguage == nullptr)
    {
        return CString();
    }
    return CString(m_pLanguage->GetString(pszKey));
}

// Needs the grid, so it and the other Add helpers may run only after CreateFrame returned true.
// The label goes into column 0 of the row.
CStaticText* CTableDlgBase::AddLabel(int nRow, LPCWSTR pszKey)
{
    CStaticText* pLabel = new CStaticText();
    GetOwnedControls().Add(pLabel);
    pLabel->Create(Text(pszKey), this);
    m_pGrid->SetCell(0, nRow, CLayoutCell(pLabel, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural));
    return pLabel;
}

CFxEdit* CTableDlgBase::AddNumberField(int nColumn, int nRow, int nValue)
{
    CFxEdit* pField = new CFxEdit(m_pLanguage);
    GetOwnedControls().Add(pField);
    pField->Create(this, FxEditModeNumber, true, true, false);
    pField->m_bTabsAllowed = false;
    pField->SetNumber(nValue);
    m_pGrid->SetCell(nColumn, nRow,
                     CLayoutCell(pField, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural,
                                 ScaleX(kNumberFieldWidth)));
    return pField;
}

CSColorButton* CTableDlgBase::AddColorButton(int nColumn, int nRow, COLORREF crColor)
{
    CSColorButton* pButton = new CSColorButton();
    GetOwnedControls().Add(pButton);
    pButton->Create(L"", crColor, this, kColorMenuMode);
    m_pGrid->SetCell(nColumn, nRow, CLayoutCell(pButton, LayoutAlignLeft, true, LayoutSizeFill, LayoutSizeNatural));
    return pButton;
}

CSDropButtonEx* CTableDlgBase::AddWidthUnitChoice(int nColumn, int nRow, int nSelectedId)
{
    CSDropButtonEx* pChoice = new CSDropButtonEx();
    GetOwnedControls().Add(pChoice);
    pChoice->Create(L"", this);
    pChoice->AddChoice(Text(L"TABLE_COMMON_DLG_WIDTH_METRIC_PER_BTN"), TableWidthUnitPercent);
    pChoice->AddChoice(Text(L"TABLE_COMMON_DLG_WIDTH_METRIC_PIX_BTN"), TableWidthUnitPixels);
    pChoice->SelectItemById(nSelectedId);
    pChoice->SetMenuBelow();
    m_pGrid->SetCell(nColumn, nRow, CLayoutCell(pChoice, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    return pChoice;
}

void CTableDlgBase::FinishLayout()
{
    COwnedControls& owned = GetOwnedControls();
    m_pOk = new CSButton();
    owned.Add(m_pOk);
    m_pOk->Create(Text(L"OK_BUTTON"), -2, this, IDOK, kCentredCaption);
    m_pCancel = new CSButton();
    owned.Add(m_pCancel);
    m_pCancel->Create(Text(L"CANCEL_BUTTON"), -2, this, IDCANCEL, kCentredCaption);
    SetDefaultButton(m_pOk);

    m_pButtonRow = new CUILayout();
    owned.Add(m_pButtonRow);
    m_pButtonInner = new CUILayout();
    owned.Add(m_pButtonInner);
    // The button row fills the width and its single cell is aligned right; the inner layout keeps
    // its natural width, which is what pushes OK and Cancel to the right edge.
    CUILayout* pRoot = GetRootLayout();
    pRoot->AddCell(CLayoutCell(m_pGrid, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    pRoot->AddCell(CLayoutCell(m_pButtonRow, LayoutAlignTop, true, LayoutSizeFill, LayoutSizeNatural));
    m_pButtonRow->AddCell(CLayoutCell(m_pButtonInner, LayoutAlignRight, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonInner->AddCell(CLayoutCell(m_pOk, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    m_pButtonInner->AddCell(CLayoutCell(m_pCancel, LayoutAlignLeft, true, LayoutSizeNatural, LayoutSizeNatural));
    // True, because the spacing and margins have not been set yet.
    RecalcLayout(true);
}

void CTableDlgBase::RecalcLayout(bool bRefreshMetrics)
{
    CUILayout* pRoot = GetRootLayout();
    // Until FinishLayout has made the button layouts there is nothing to arrange, so an early call
    // returns.
    if (pRoot == nullptr || m_pGrid == nullptr || m_pButtonInner == nullptr)
    {
        return;
    }
    CSkin* pSkin = GetSkin();
    if (bRefreshMetrics && pSkin != nullptr)
    {
        const int nSpacing = DialogSpacing(pSkin);
        const int nMargin = DialogMargin(pSkin);
        m_pGrid->SetSpacingAndMargins(nSpacing, nMargin, nMargin, nMargin, nMargin, false);
        m_pButtonInner->SetSpacing(nSpacing, nMargin, false);
    }
    FitToRootLayout();
    // Centred only while hidden, so a new layout does not move a dialog the user already sees.
    if (!IsWindowVisible())
    {
        CenterOnParent();
    }
}

void CTableDlgBase::OnOK()
{
    if (Accept())
    {
        EndDialog(IDOK);
    }
}

void CTableDlgBase::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTableDlgBase::OnClose()
{
    EndDialog(IDCANCEL);
}

int CTableDlgBase::RunModal()
{
    if (m_hWnd == nullptr)
    {
        return IDCANCEL;
    }
    // Cleared so that a second run does not report the code of the first.
    m_nEndCode = 0;
    const int nResult = DoModal(true);
    // Any other result, such as 0, is reported as IDCANCEL, so callers need test only for IDOK.
    return nResult == IDOK ? IDOK : IDCANCEL;
}

void CTableDlgBase::EndDialog(int nResult)
{
    // Stored before the branch: a creator that drives the dialog without a modal loop learns the
    // outcome through GetEndCode.
    m_nEndCode = nResult;
    if (ContinueModal())
    {
        EndWindow(nResult);
    }
    else if (m_hWnd != nullptr)
    {
        ShowWindow(SW_HIDE);
    }
}
