#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const int kSoundIntervalMs = 170;

CString MenuItemText(CWnd* pPopup, int nId)
{
    CSMenu* pMenu = dynamic_cast<CSMenu*>(pPopup);
    CSMenuItem* pItem = pMenu != nullptr ? pMenu->FindItem(nId) : nullptr;
    return pItem != nullptr ? pItem->m_strText : CString();
}
} // namespace

void CFxEdit::SetChoicePopups(CWnd* pTextColor, CWnd* pBackColor, CWnd* pFontName, CWnd* pFontSize, CWnd* pHistory)
{
    m_pTextColorPopup = pTextColor;
    m_pBackColorPopup = pBackColor;
    m_pFontNamePopup = pFontName;
    m_pFontSizePopup = pFontSize;
    m_pHistoryPopup = pHistory;
}

// The selection, without the next paragraph when a drag of whole paragraphs
// ended at its start.
void CFxEdit::RangeForFormat(EditPosition* pStart, EditPosition* pEnd, bool* pCells)
{
    GetSelectionRange(pStart, pEnd, pCells, false);
    if (!*pCells && pEnd->paragraph > pStart->paragraph && pEnd->position == 0 &&
        m_layout.GetParagraph(pEnd->paragraph).GetLength() > 0)
    {
        const int nBefore = pEnd->paragraph - 1;
        *pEnd = EditPosition(nBefore, m_layout.GetParagraph(nBefore).GetLastCaretIndex());
    }
}

// Applies a character format to [from, to] of every paragraph of the
// selection as one step; a background of a cells selection colours the
// cells instead.
void CFxEdit::FormatRange(LPCWSTR pszLabelKey, const std::function<void(CEditorParagraph&, int, int)>& apply,
                          bool bBackColor, COLORREF crBack)
{
    EditPosition start;
    EditPosition end;
    bool bCells = false;
    RangeForFormat(&start, &end, &bCells);
    int nTable = -1;
    int nFirstColumn = 0;
    int nFirstRow = 0;
    int nLastColumn = -1;
    int nLastRow = -1;
    if (bCells && !GetSelectedCellRect(&nTable, &nFirstColumn, &nFirstRow, &nLastColumn, &nLastRow))
    {
        bCells = false;
    }
    RunRecordedStep(pszLabelKey, [&]() {
        for (int d = start.paragraph; d <= end.paragraph; ++d)
        {
            CEditorParagraph& paragraph = m_layout.GetParagraph(d);
            if (bCells)
            {
                const CellAddress cell = GetTableCellOf(d);
                if (cell.table != nTable || cell.column < nFirstColumn || cell.column > nLastColumn ||
                    cell.row < nFirstRow || cell.row > nLastRow)
                {
                    continue;
                }
                if (bBackColor)
                {
                    // The cell takes the colour; its other paragraphs are passed over.
                    CTableStructure* pGrid = m_layout.GetTables().GetTable(nTable);
                    int nFirst = d;
                    int nCount = 1;
                    pGrid->GetCellLines(cell.column, cell.row, &nFirst, &nCount);
                    pGrid->SetCellBackColor(cell.column, cell.row, crBack);
                    d = std::max(d, nFirst + nCount - 1);
                    continue;
                }
            }
            const int nFrom = d == start.paragraph ? paragraph.CaretToTextIndex(start.position) : 0;
            const int nEndIndex = d == end.paragraph ? paragraph.CaretToTextIndex(end.position) : paragraph.GetLength();
            const int nTo = std::max(nEndIndex - 1, 0);
            if (nTo < nFrom)
            {
                continue;
            }
            const CRichTextLine before(paragraph);
            apply(paragraph, nFrom, nTo);
            paragraph.ResetLayout();
            m_undo.AddChange(d, before, paragraph);
        }
    });
    Relayout(start.paragraph, end.paragraph, true, false);
    RepaintNow();
    NotifyModified(true, false);
    PlayUISound(L"Select", 0, kSoundIntervalMs);
}

LRESULT CFxEdit::OnColorChosen(WPARAM wParam, LPARAM lParam)
{
    try
    {
        CWnd* pPopup = reinterpret_cast<CWnd*>(lParam);
        const bool bText = pPopup != nullptr && pPopup == m_pTextColorPopup;
        const bool bBack = pPopup != nullptr && pPopup == m_pBackColorPopup;
        if (!bText && !bBack)
        {
            return 1;
        }
        const COLORREF cr = static_cast<COLORREF>(wParam);
        if (m_anchor == m_caret)
        {
            return 1;
        }
        FormatRange(
            L"EDITCTL_UNDO_FONT_FORMATTING",
            [bText, cr](CEditorParagraph& paragraph, int nFrom, int nTo) {
                if (bText)
                {
                    paragraph.SetTextColor(nFrom, nTo, cr);
                }
                else
                {
                    paragraph.SetBackColor(nFrom, nTo, cr);
                }
            },
            bBack, cr);
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CFxEdit::OnIconPicked(WPARAM, LPARAM)
{
    if (m_bReadOnly || m_bPassword || m_nMode != FxEditModeRich)
    {
        return 0;
    }
    try
    {
        if (m_hWnd != nullptr)
        {
            SetFocus();
        }
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CFxEdit::OnMenuItemChosen(WPARAM wParam, LPARAM lParam)
{
    try
    {
        CWnd* pPopup = reinterpret_cast<CWnd*>(lParam);
        const int nId = static_cast<int>(wParam);
        if (pPopup == nullptr)
        {
            return 1;
        }
        if (pPopup == m_pFontSizePopup || pPopup == m_pFontNamePopup)
        {
            ChooseFont(pPopup == m_pFontSizePopup, MenuItemText(pPopup, nId));
        }
        else if (pPopup == m_pHistoryPopup && nId >= 1)
        {
            ChooseHistoryEntry(nId);
        }
    }
    catch (...)
    {
    }
    return 1;
}

void CFxEdit::ChooseFont(bool bSize, const CString& strValue)
{
    if (m_anchor == m_caret)
    {
        return;
    }
    const int nSize = _wtoi(strValue);
    if (bSize && nSize <= 0)
    {
        return;
    }
    if (!bSize)
    {
        if (CPrefsBase* pPrefs = GetPrefs())
        {
            pPrefs->AddToRecentFonts(strValue);
        }
    }
    FormatRange(
        L"EDITCTL_UNDO_FONT_FORMATTING",
        [bSize, nSize, &strValue](CEditorParagraph& paragraph, int nFrom, int nTo) {
            if (bSize)
            {
                paragraph.SetFontSize(nFrom, nTo, nSize);
            }
            else
            {
                paragraph.SetFontFace(nFrom, nTo, strValue);
            }
        },
        false, 0);
}

// Entry n (1-based) of the history pop-up replaces the field's text.
void CFxEdit::ChooseHistoryEntry(int nEntry)
{
    CSMenu* pMenu = dynamic_cast<CSMenu*>(m_pHistoryPopup);
    if (pMenu == nullptr || pMenu->FindItem(nEntry) == nullptr || m_layout.GetParagraphCount() < 1)
    {
        return;
    }
    const CString strEntry = MenuItemText(m_pHistoryPopup, nEntry);
    RunRecordedStep(L"EDITCTL_UNDO_TXT_INSERT", [&]() {
        CEditorParagraph& paragraph = m_layout.GetParagraph(0);
        const CRichTextLine before(paragraph);
        paragraph.SetText(strEntry, strEntry.GetLength());
        m_undo.AddChange(0, before, paragraph);
        m_anchor = EditPosition(0, strEntry.GetLength());
        m_caret = m_anchor;
    });
    Relayout(0, 0, true, false);
    m_nHorizontalOffset = 0;
    ScrollCaretIntoView();
    RepaintNow();
    NotifyModified(true, false);
    PlayUISound(L"Keyboard", 0, kSoundIntervalMs);
}
