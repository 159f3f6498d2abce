#pragma once

#include "Shared/controls/Grid.h"
#include "Shared/controls/ToolbarPrefs.h"
#include "Shared/framework/CString.h"

#include <memory>

class CLanguage;
class CSToolTips;

// The grid with which the options dialog edits a toolbar's button set:
// columns visible (yes/no), icon and description, one row per entry of its
// own copy of the set. Every editing operation takes a test-only flag: with
// it the operation only reports whether it would change anything.
class CToolbarCustomizeList : public CGrid
{
    DECLARE_DYNAMIC(CToolbarCustomizeList)
    DECLARE_MESSAGE_MAP()

public:
    // nToolbar: 1000 main, 1001 editor; nStyle: 0 big, 1 small buttons.
    CToolbarCustomizeList(int nToolbar, int nStyle);
    ~CToolbarCustomizeList() override;

    void UpdateRowHeight();
    void SetPrefs(const CToolbarPrefs& prefs);
    void GetPrefs(CToolbarPrefs& prefs) const;
    // -1 for a separator, -2 without a current row.
    int GetSelectedButtonId() const;

    bool SetSelectedVisible(bool bVisible, bool bTestOnly);
    bool InsertSeparator(bool bTestOnly);
    bool RemoveSeparator(bool bTestOnly);
    bool MoveUp(bool bTestOnly);
    bool MoveDown(bool bTestOnly);
    void ResetToDefaults();
    void Refresh();

    const CString& GetDescription(int nRow) const;
    bool IsRowVisible(int nRow) const;
    CSToolTips* GetToolTips() const { return m_pToolTips.get(); }

    void DrawHeaderCell(int nColumn, const RECT& rect, CDC* pDC) override;
    void DrawCell(int nColumn, int nRow, const RECT& rect, CDC* pDC) override;
    void OnBeforeDrawRows() override;
    void OnCurRowChanged() override;
    void OnRowActivated(CPoint point) override;
    int GetRowHeight(int nRow) override;
    bool OnKeyDown(UINT nVirtKey, LPARAM lFlags) override;

protected:
    void OnSize(UINT nType, int cx, int cy);

private:
    void RecalcColumnWidths();
    bool Move(int nDelta, bool bTestOnly);
    void CentreCurRow();
    SIZE PlainButtonSize() const;
    void Toggle();

    int m_nStyle;
    CToolbarPrefs m_prefs;
    CLanguage* m_pLanguage;
    CString m_titles[3];
    int m_nIconRowHeight;
    CString m_strYes;
    CString m_strNo;
    CStringArray m_descriptions;
    CArray<int, int> m_ids;
    CArray<BYTE, BYTE> m_visible;
    std::unique_ptr<CSToolTips> m_pToolTips;
};
