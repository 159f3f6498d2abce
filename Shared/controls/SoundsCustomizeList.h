#pragma once

#include "Shared/controls/Grid.h"
#include "Shared/framework/CString.h"
#include "Shared/themes/SoundTheme.h"

#include <memory>
#include <vector>

class CLanguage;
class CSToolTips;

// The grid with which the options dialog edits the active sound theme: a
// private copy of the theme, one row per entry (column 0 yes/no, column 1
// "SoundID - file name"). The copy goes back into the sound manager only by
// SaveToManager, and only when something changed.
class CSoundsCustomizeList : public CGrid
{
    DECLARE_DYNAMIC(CSoundsCustomizeList)
    DECLARE_MESSAGE_MAP()

public:
    CSoundsCustomizeList();
    ~CSoundsCustomizeList() override;

    void LoadFromManager();
    // True when something was modified (and written, with a manager).
    bool SaveToManager();
    // Rows as tall as a large toolbar button plus the selection margins.
    void UpdateRowHeight();
    // True when the value changed.
    bool SetSoundsEnabled(bool bEnabled);
    // Whether the current entry's flag differs from bEnabled; applied unless bTestOnly.
    bool SetSelectedEnabled(bool bEnabled, bool bTestOnly);
    void PlaySelected();
    void ChooseSelectedFile();
    void ResetToDefaults();
    void Refresh();

    bool IsModified() const { return m_bModified; }
    bool AreSoundsEnabled() const { return m_bSoundsEnabled; }
    const CSoundTheme& GetTheme() const { return m_theme; }
    const CString& GetRowText(int nRow) const;
    CSToolTips* GetToolTips() const { return m_pToolTips.get(); }
    // The text colour a row's cells are drawn with over the given colour.
    COLORREF GetCellTextColor(int nRow, COLORREF crText);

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
    void Toggle();

    bool m_bModified;
    bool m_bSoundsEnabled;
    CSoundTheme m_theme;
    CLanguage* m_pLanguage;
    CString m_titles[2];
    int m_nSoundRowHeight;
    CString m_strYes;
    CString m_strNo;
    std::vector<CString> m_rowTexts;
    std::unique_ptr<CSToolTips> m_pToolTips;
};
