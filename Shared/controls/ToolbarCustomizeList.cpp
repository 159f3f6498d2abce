/*
 * Edits a private copy of one toolbar's preferences, m_prefs, as a grid with a row per entry.
 * Changes go to m_prefs first; Refresh then refills the three parallel lists that drawing reads,
 * sets the row count and rebuilds the tool tips, so whatever changes m_prefs must call it. The
 * commands take bTestOnly to answer whether they would do something without doing it. SetPrefs
 * brings the preferences in and GetPrefs hands them back; the list itself saves nothing.
 */
#include "ToolbarCustomizeList.h"

#include "Shared/controls/SToolTips.h"
#include "Shared/core/Language.h"
#include "Shared/framework/CDC.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
const int kMinDescriptionWidth = 100;
} // namespace

IMPLEMENT_DYNAMIC(CToolbarCustomizeList, CGrid)

BEGIN_MESSAGE_MAP(CToolbarCustomizeList, CGrid)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CToolbarCustomizeList::CToolbarCustomizeList(int nToolbar, int nStyle)
    : m_nStyle(nStyle), m_prefs(nToolbar), m_pLanguage(GetLanguage()), m_nIconRowHeight(0),
      m_pToolTips(std::make_unique<CSToolTips>(this))
{
    m_titles[0] = LanguageText(m_pLanguage, L"TOOLBAR_OPTIONS_LIST_HDR_VISIBLE");
    m_titles[1] = LanguageText(m_pLanguage, L"TOOLBAR_OPTIONS_LIST_HDR_ICON");
    m_titles[2] = LanguageText(m_pLanguage, L"TOOLBAR_OPTIONS_LIST_HDR_DESCRIPTION");
    m_strYes = LanguageText(m_pLanguage, L"YES");
    m_strNo = LanguageText(m_pLanguage, L"NO");
}

CToolbarCustomizeList::~CToolbarCustomizeList()
{
    m_pToolTips.reset();
}

SIZE CToolbarCustomizeList::PlainButtonSize() const
{
    const CSkin* pSkin = GetSkinPtr();
    return pSkin != nullptr ? pSkin->GetToolbarButtonSize(m_nStyle == 1, -1, false) : SIZE{};
}

const CString& CToolbarCustomizeList::GetDescription(int nRow) const
{
    static const CString s_empty;
    // The static empty string lets a reference be returned for a row out of range too.
    return nRow >= 0 && nRow < m_descriptions.GetSize() ? m_descriptions[nRow] : s_empty;
}

bool CToolbarCustomizeList::IsRowVisible(int nRow) const
{
    return nRow >= 0 && nRow < m_visible.GetSize() && m_visible[nRow] != 0;
}

// ---- operations ---------------------------------------------------------------------

void CToolbarCustomizeList::UpdateRowHeight()
{
    CSkin* pSkin = GetSkinPtr();
    if (pSkin != nullptr)
    {
        int nTop = 0, nBottom = 0, nLeft = 0, nRight = 0;
        pSkin->GetSelectionBarMargins(&nTop, &nBottom, &nLeft, &nRight);
        // A button 24 high with margins of 3 and 3 gives 30; GetRowHeight returns the larger of
        // this and the common row height. Without a skin the former value stays.
        m_nIconRowHeight = PlainButtonSize().cy + nTop + nBottom;
    }
    EnableVariableRowHeights();
    UpdateScrollBars(true);
}

void CToolbarCustomizeList::SetPrefs(const CToolbarPrefs& prefs)
{
    m_prefs.Assign(prefs);
    Refresh();
}

void CToolbarCustomizeList::GetPrefs(CToolbarPrefs& prefs) const
{
    prefs.Assign(m_prefs);
}

int CToolbarCustomizeList::GetSelectedButtonId() const
{
    // -2 means no current row; -1 is already taken as the id for which DrawCell shows no button.
    return GetCurRow() >= 0 ? m_prefs.GetId(GetCurRow()) : -2;
}

bool CToolbarCustomizeList::SetSelectedVisible(bool bVisible, bool bTestOnly)
{
    const int nRow = GetCurRow();
    if (nRow < 0 || nRow >= m_prefs.GetCount() || m_prefs.IsVisible(nRow) == bVisible)
    {
        return false;
    }
    if (!bTestOnly)
    {
        m_prefs.SetVisible(nRow, bVisible);
        Refresh();
    }
    return true;
}

bool CToolbarCustomizeList::InsertSeparator(bool bTestOnly)
{
    const int nRow = GetCurRow();
    // A separator needs an entry after it and may not touch another separator. The last row is
    // refused first, so nRow + 1 exists when it is tested: with 5 entries, row 4 fails on 4 >= 4.
    if (nRow < 0 || nRow >= m_prefs.GetCount() - 1 || m_prefs.IsSeparator(nRow) || m_prefs.IsSeparator(nRow + 1))
    {
        return false;
    }
    if (!bTestOnly)
    {
        m_prefs.InsertSeparatorAfter(nRow);
        Refresh();
        // The new row can be selected only after Refresh has raised the row count.
        SetCurRow(nRow + 1);
        CentreCurRow();
    }
    return true;
}

bool CToolbarCustomizeList::RemoveSeparator(bool bTestOnly)
{
    const int nRow = GetCurRow();
    if (!m_prefs.IsSeparator(nRow))
    {
        return false;
    }
    if (!bTestOnly)
    {
        m_prefs.RemoveSeparator(nRow);
        Refresh();
        CentreCurRow();
    }
    return true;
}

bool CToolbarCustomizeList::Move(int nDelta, bool bTestOnly)
{
    const int nRow = GetCurRow();
    // The trial call with true decides whether the move is possible; only the later call with
    // false changes the order.
    if (nRow < 0 || !m_prefs.Move(nRow, nDelta, true))
    {
        return false;
    }
    if (!bTestOnly)
    {
        m_prefs.Move(nRow, nDelta, false);
        // The selection follows the moved entry. A move leaves the number of rows as it is, so
        // this can come before Refresh, which restores the current row.
        SetCurRow(nRow + nDelta);
        Refresh();
        CentreCurRow();
    }
    return true;
}

bool CToolbarCustomizeList::MoveUp(bool bTestOnly)
{
    return Move(-1, bTestOnly);
}

bool CToolbarCustomizeList::MoveDown(bool bTestOnly)
{
    return Move(1, bTestOnly);
}

void CToolbarCustomizeList::CentreCurRow()
{
    EnsureCurRowVisible(true, true);
}

void CToolbarCustomizeList::ResetToDefaults()
{
    m_prefs.ResetToDefaults();
    Refresh();
    SetCurRow(0);
    EnsureCurRowVisible(true, false);
}

void CToolbarCustomizeList::Refresh()
{
    m_prefs.FillList(m_descriptions, m_ids, m_visible);
    const int n = static_cast<int>(m_ids.GetSize());
    // Saved before the row count is set, so that RestoreCurRow gets the selection as it was.
    const int nOldCur = GetCurRow();
    SetRowCount(n, true, true);
    RestoreCurRow(nOldCur);
    RebuildRowTips(*m_pToolTips, m_descriptions.GetData(), n);
    if (m_hWnd != nullptr)
    {
        Invalidate(TRUE);
    }
}

// ---- grid overrides -----------------------------------------------------------------

void CToolbarCustomizeList::DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC)
{
    if (nColumn >= 0 && nColumn < 3)
    {
        DrawCentredText(pDC, m_titles[nColumn], rect);
    }
}

void CToolbarCustomizeList::DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC)
{
    if (nRow < 0 || nRow >= m_ids.GetSize())
    {
        return;
    }
    const bool bVisible = m_visible[nRow] != 0;
    if (!bVisible)
    {
        // Set on the DC, so the texts drawn below for a hidden entry come out faded in columns 0
        // and 2.
        pDC->SetTextColor(FadedTextColor(nRow, pDC->GetTextColor()));
    }
    if (nColumn == 0)
    {
        DrawCentredText(pDC, bVisible ? m_strYes : m_strNo, rect);
    }
    else if (nColumn == 1 && m_ids[nRow] != -1 && GetSkinPtr() != nullptr)
    {
        const SIZE size = PlainButtonSize();
        const POINT at = {(rect.left + rect.right - size.cx) / 2, (rect.top + rect.bottom - size.cy) / 2};
        GetSkinPtr()->DrawToolbarButton(m_nStyle == 1, pDC, at, m_ids[nRow], CString(), 0xFEFFFF, bVisible,
                                        nRow == GetCurRow(), false, false);
    }
    else if (nColumn == 2)
    {
        DrawRowText(pDC, m_descriptions[nRow], rect);
        // The tip area is recorded as the cell is drawn, and OnBeforeDrawRows clears the old ones,
        // so rows scrolled out of view keep none.
        m_pToolTips->SetToolRect(rect, nRow);
    }
}

void CToolbarCustomizeList::OnBeforeDrawRows()
{
    m_pToolTips->ClearToolRects();
}

void CToolbarCustomizeList::OnCurRowChanged()
{
    SendSelectionChanged();
}

void CToolbarCustomizeList::Toggle()
{
    if (GetCurRow() >= 0)
    {
        SetSelectedVisible(!m_prefs.IsVisible(GetCurRow()), false);
        // The current row is the same but its state is not, so the selection notice is sent again.
        OnCurRowChanged();
    }
}

void CToolbarCustomizeList::OnRowActivated(CPoint point)
{
    if (GetCurRow() >= 0 && RowFromPoint(point.y) == GetCurRow())
    {
        Toggle();
    }
}

int CToolbarCustomizeList::GetRowHeight(int)
{
    return std::max(GetCommonRowHeight(), m_nIconRowHeight);
}

bool CToolbarCustomizeList::OnKeyDown(UINT nVirtKey, LPARAM lFlags)
{
    if (IsToggleKey(nVirtKey))
    {
        Toggle();
        return true;
    }
    return CGrid::OnKeyDown(nVirtKey, lFlags);
}

void CToolbarCustomizeList::OnSize(UINT nType, int cx, int cy)
{
    // A zero size, as when minimised, leaves no room to divide, so the widths stay.
    if (cx != 0 && cy != 0)
    {
        RecalcColumnWidths();
    }
    CGrid::OnSize(nType, cx, cy);
}

void CToolbarCustomizeList::RecalcColumnWidths()
{
    const int nFree = PrepareColumns(3);
    if (nFree < 0)
    {
        return;
    }
    const int w0 = MaxTextWidth({&m_titles[0], &m_strYes, &m_strNo}) + 4;
    const int w1 = std::max(MaxTextWidth({&m_titles[1]}), static_cast<int>(PlainButtonSize().cx) + 4);
    SetColumnWidth(0, w0);
    SetColumnWidth(1, w1);
    // The description takes what is left, but at least 100: of 400 free with columns of 50 and 40,
    // 400 - 50 - 40 - 8 = 302; of 180 free, 82 is raised to 100.
    SetColumnWidth(2, std::max(kMinDescriptionWidth, nFree - w0 - w1 - 8));
}
