#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Logger.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/Skin.h"

#include <algorithm>

namespace
{
const int kFallbackRequiredHeight = 50;
} // namespace

// ---- selection ----

void CFxEdit::SelectAll()
{
    const int nLast = m_layout.GetParagraphCount() - 1;
    m_anchor = EditPosition(0, 0);
    m_caret = EditPosition(nLast, m_layout.GetParagraph(nLast).GetLastCaretIndex());
    RepaintNow();
    UpdateCaret(false, false);
}

void CFxEdit::SelectParagraph()
{
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    m_anchor = EditPosition(m_caret.paragraph, 0);
    m_caret = EditPosition(m_caret.paragraph, paragraph.GetLastCaretIndex());
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
}

void CFxEdit::SetSelection(int nStart, int nEnd)
{
    if (m_layout.GetParagraphCount() > 0)
    {
        const int nLength = m_layout.GetParagraph(0).GetLength();
        if (nStart >= 0 && nStart <= nLength && nEnd >= 0 && nEnd <= nLength)
        {
            m_anchor = EditPosition(0, nStart);
            m_caret = EditPosition(0, nEnd);
        }
    }
    ScrollToCaret(true, nullptr);
}

void CFxEdit::SetCaretPosition(const EditPosition& anchor, const EditPosition& caret)
{
    m_anchor = anchor;
    m_caret = caret;
    RepaintNow();
    UpdateCaret(false, false);
}

void CFxEdit::GetSelectionRange(EditPosition* pStart, EditPosition* pEnd, bool* pCells, bool bExtendToCells)
{
    EditPosition start = std::min(m_anchor, m_caret);
    EditPosition end = std::max(m_anchor, m_caret);
    const CellAddress first = GetCellAddress(start.paragraph, false, true);
    const CellAddress last = GetCellAddress(end.paragraph, false, true);
    const bool bCells = first.IsInTable() && first.table == last.table && first != last;
    if (bCells && bExtendToCells)
    {
        // Whole cells: from the first paragraph of the range's first row to
        // the end of its last one.
        const CTableStructure* pTable = m_layout.GetTables().GetTable(first.table);
        if (pTable != nullptr)
        {
            start = EditPosition(pTable->GetFirstLine(), 0);
            const int nLast = pTable->GetFirstLine() + pTable->GetLineCount() - 1;
            end = EditPosition(nLast, m_layout.GetParagraph(nLast).GetLastCaretIndex());
        }
    }
    if (pStart != nullptr)
    {
        *pStart = start;
    }
    if (pEnd != nullptr)
    {
        *pEnd = end;
    }
    if (pCells != nullptr)
    {
        *pCells = bCells;
    }
}

// ---- setters ----

void CFxEdit::SetModified(int nValue)
{
    m_nModified = nValue;
    if (nValue != 0)
    {
        ClosePopups();
    }
}

void CFxEdit::SetBackgroundMode(int nMode)
{
    if (nMode != m_nBackgroundMode)
    {
        m_nBackgroundMode = nMode;
        if (m_hWnd != nullptr)
        {
            Invalidate(FALSE);
        }
    }
}

void CFxEdit::SetReadOnly(bool bReadOnly)
{
    if (bReadOnly != m_bReadOnly)
    {
        m_bReadOnly = bReadOnly;
        UpdateFormatState(false);
        if (m_hWnd != nullptr)
        {
            Invalidate(FALSE);
        }
    }
}

void CFxEdit::Lock()
{
    if (m_bPassword)
    {
        return;
    }
    m_bPassword = true;
    m_layout.SetMasked(true);
    Relayout(0, -1, true, false);
    RepaintNow();
}

void CFxEdit::SetSearchMarksShown(bool bShown)
{
    if (bShown != m_bSearchMarks)
    {
        m_bSearchMarks = bShown;
        RepaintNow();
    }
}

void CFxEdit::SetUnfocusedSelectionMode()
{
    m_bHideSelectionUnfocused = true;
    RepaintNow();
}

void CFxEdit::EnableCaretNotify()
{
    m_bCaretNotify = true;
    if (m_hWnd != nullptr)
    {
        NotifyCaretMoved();
    }
}

void CFxEdit::SetMargin(int nPixels)
{
    if (nPixels != m_nMargin)
    {
        m_nMargin = nPixels;
        // The margin moves the view's left edge.
        RecalcViewRect();
        if (m_hWnd != nullptr)
        {
            Invalidate(FALSE);
        }
    }
}

int CFxEdit::GetRequiredHeight()
{
    try
    {
        int nHeight = 0;
        if (m_bFramed && m_pSkin != nullptr)
        {
            nHeight = (m_pSkin->GetPieces().innerBorder.width * m_pSkin->GetScale() + m_nMargin) * 2;
        }
        nHeight += 2;
        if (m_nMode == FxEditModeRich && m_layout.GetParagraphCount() > 0 &&
            m_layout.GetParagraph(0).GetLineCount() > 0 && m_layout.GetParagraph(0).IsLaidOut() &&
            m_pFontCache != nullptr)
        {
            nHeight += m_pFontCache->GetCharSize(L'A', GetMetricsDC(this), *GetDefaultFont()).cy;
        }
        else
        {
            nHeight += m_nLineHeight;
        }
        if (m_nMode == FxEditModeAutoHeight)
        {
            nHeight += (std::min(GetTotalLineCount(), m_nMaxAutoHeightLines) - 1) * m_nLineHeight;
        }
        return nHeight;
    }
    catch (...)
    {
        return kFallbackRequiredHeight;
    }
}
