/*
 * Offers start values for a new table in five rows and, on OK, turns the fields into a
 * CTableStructure that the dialog owns. Execute calls Build and then RunModal; Accept limits the
 * numbers and fills m_pTable before the dialog ends, so GetTable has the result once IDOK is
 * returned.
 */
#include "Shared/editor/dialogs/TablePropertiesDlg.h"

#include "Shared/controls/SColorButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/editor/win32/FxEdit.h"

#include <algorithm>

namespace
{
const int kStartColumns = 3;
const int kStartRows = 3;
const int kStartWidth = 100;
const COLORREF kStartBack = 0xFFFEFF;
const COLORREF kStartFrame = 0xFEFFFF;

// At most nMax; values below 2 become 1 (a count is never 0).
int ClampCount(int nValue, int nMax)
{
    // With nMax 50, 0 gives 1, 7 stays 7 and 60 gives 50.
    return nValue < 2 ? 1 : std::min(nValue, nMax);
}

int ReadNumber(const CFxEdit* pField)
{
    // A null field reads as 0, which Accept then raises to 1 for a count or to kMinWidth for the
    // width.
    int nValue = 0;
    if (pField != nullptr)
    {
        pField->GetNumber(&nValue);
    }
    return nValue;
}
} // namespace

CTablePropertiesDlg::CTablePropertiesDlg(CLanguage* pLanguage)
    : CTableDlgBase(pLanguage, L"TableProperties Dlg"), m_pTable(new CTableStructure())
{
}

CTablePropertiesDlg::~CTablePropertiesDlg()
{
    delete m_pTable;
}

bool CTablePropertiesDlg::Build(CWnd* pParent)
{
    // Built once: while the window exists, its controls and their values are kept.
    if (m_hWnd != nullptr)
    {
        return true;
    }
    // The third column is used only in the width row, for the unit.
    if (!CreateFrame(pParent, L"TABLE_PROP_DLG_CAPTION", 3, 5))
    {
        return false;
    }
    AddLabel(0, L"TABLE_PROP_DLG_COLUMNS_LABEL");
    m_pColumns = AddNumberField(1, 0, kStartColumns);
    AddLabel(1, L"TABLE_PROP_DLG_ROWS_LABEL");
    m_pRows = AddNumberField(1, 1, kStartRows);
    AddLabel(2, L"TABLE_PROP_DLG_WIDTH_LABEL");
    m_pWidth = AddNumberField(1, 2, kStartWidth);
    m_pUnit = AddWidthUnitChoice(2, 2, TableWidthUnitPercent);
    AddLabel(3, L"TABLE_COMMON_DLG_BACK_COL_LABEL");
    m_pBack = AddColorButton(1, 3, kStartBack);
    AddLabel(4, L"TABLE_COMMON_DLG_FRAME_COLOR_LABEL");
    m_pFrame = AddColorButton(1, 4, kStartFrame);
    FinishLayout();
    m_pColumns->SetFocus();
    return true;
}

int CTablePropertiesDlg::Execute(CWnd* pParent)
{
    if (!Build(pParent))
    {
        return IDCANCEL;
    }
    // Repeated here because Build returns early for a window that already exists.
    m_pColumns->SetFocus();
    return RunModal();
}

bool CTablePropertiesDlg::Accept()
{
    const COLORREF crBack = m_pBack->GetColor();
    const COLORREF crFrame = m_pFrame->GetColor();
    const bool bPercent = m_pUnit->GetSelectedId() == TableWidthUnitPercent;
    const int nColumns = ClampCount(ReadNumber(m_pColumns), kMaxColumns);
    const int nRows = ClampCount(ReadNumber(m_pRows), kMaxRows);
    const int nWidth = std::clamp(ReadNumber(m_pWidth), kMinWidth, kMaxWidth);
    m_pTable->Create(nColumns, nRows, nWidth, bPercent, crBack, crFrame);
    return true;
}
