#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const int kSoundIntervalMs = 170;

CString MenuItemText(CSMenu* pMenu, int nId)
{
    CSMenuItem* pItem = pMenu != nullptr ? pMenu->FindItem(nId) : nullptr;
    return pItem != nullptr ? pItem->m_strText : CString();
}

bool IsMenu(LPARAM lParam, const void* pMenu)
{
    return pMenu != nullptr && reinterpret_cast<const void*>(lParam) == pMenu;
}
} // namespace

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
    RunRecordedStep(pszLabelKey, [&]() {
        for (int d = start.paragraph; d <= end.paragraph; ++d)
        {
            CEditorParagraph& paragraph = m_layout.GetParagraph(d);
            if (bCells)
            {
                if (!IsParagraphInSelectedCells(d, nullptr))
                {
                    continue;
                }
                const CellAddress cell = GetTableCellOf(d);
                CTableStructure* pGrid = m_layout.GetTables().GetTable(cell.table);
                if (bBackColor && pGrid != nullptr)
                {
                    // The cell takes the colour; its other paragraphs are passed over.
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
        const bool bText = IsMenu(lParam, m_pTextColorMenu);
        const bool bBack = IsMenu(lParam, m_pBackColorMenu);
        if (!bText && !bBack)
        {
            return 1;
        }
        const COLORREF cr = static_cast<COLORREF>(wParam);
        if (m_anchor == m_caret)
        {
            SetPendingFormat(nullptr, bText ? &cr : nullptr, bBack ? &cr : nullptr);
            UpdateFormatState(true);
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
        UpdateFormatState(true);
    }
    catch (...)
    {
    }
    return 1;
}

LRESULT CFxEdit::OnIconPicked(WPARAM wParam, LPARAM)
{
    if (m_bReadOnly || m_bPassword || m_nMode != FxEditModeRich)
    {
        return 0;
    }
    try
    {
        InsertItemIcon(static_cast<int>(wParam));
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
        const int nId = static_cast<int>(wParam);
        if (IsMenu(lParam, m_pFontSizeMenu) || IsMenu(lParam, m_pFontNameMenu))
        {
            const bool bSize = IsMenu(lParam, m_pFontSizeMenu);
            ChooseFont(bSize, MenuItemText(bSize ? m_pFontSizeMenu : m_pFontNameMenu, nId));
        }
        else if (IsMenu(lParam, m_pHistoryMenu) && nId >= 1 && nId <= m_history.GetSize())
        {
            ChooseHistoryEntry(nId);
        }
        UpdateFormatState(true);
    }
    catch (...)
    {
    }
    return 1;
}

void CFxEdit::ChooseFont(bool bSize, const CString& strValue)
{
    const int nSize = _wtoi(strValue);
    if ((bSize && nSize <= 0) || (!bSize && strValue.IsEmpty()))
    {
        return;
    }
    if (m_anchor == m_caret)
    {
        SetPendingFont(bSize, strValue);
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

// With nothing selected the font becomes the pending one: the pending
// block's font, else the font before the caret, with the size (stored
// positive, as chosen) or the face applied.
void CFxEdit::SetPendingFont(bool bSize, const CString& strValue)
{
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    const LOGFONTW* pBase = m_pPendingBlock != nullptr ? m_pPendingBlock->GetFont() : nullptr;
    if (pBase == nullptr)
    {
        const int nIndex = paragraph.CaretToTextIndex(m_caret.position);
        pBase = paragraph.GetFontAt(std::max(nIndex - 1, 0));
    }
    if (pBase == nullptr)
    {
        return;
    }
    LOGFONTW font = *pBase;
    if (bSize)
    {
        font.lfHeight = _wtoi(strValue);
    }
    else
    {
        CInstalledFontList fonts;
        fonts.Enumerate();
        fonts.ApplyToLogFont(font, strValue);
    }
    SetPendingFormat(&font, nullptr, nullptr);
}

// Entry n (1-based) of the history list replaces the field's text.
void CFxEdit::ChooseHistoryEntry(int nEntry)
{
    if (nEntry < 1 || nEntry > m_history.GetSize() || m_layout.GetParagraphCount() < 1)
    {
        return;
    }
    const CString strEntry = m_history[nEntry - 1];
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
