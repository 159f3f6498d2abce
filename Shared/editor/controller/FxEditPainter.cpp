#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/UISound.h"

#include <algorithm>

namespace
{
const int kSoundIntervalMs = 170;

} // namespace

// ---- format painter ----

void CFxEdit::PickUpFormat()
{
    CFormatPainterBuffer* pPicked = CFormatPainterBuffer::GetInstance();
    if (pPicked == nullptr || m_layout.GetParagraphCount() == 0)
    {
        return;
    }
    if (m_pPendingBlock != nullptr)
    {
        *pPicked = *m_pPendingBlock;
        return;
    }
    ClearFormatPainterBuffer();
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    const int nIndex = paragraph.CaretToTextIndex(m_caret.position);
    COLORREF crText = DefaultColor;
    COLORREF crBack = DefaultColor;
    const LOGFONTW* pFont = nullptr;
    paragraph.GetFormatAt(nIndex, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
    pPicked->SetFont(pFont);
    pPicked->SetTextColor(&crText);
    pPicked->SetBackColor(&crBack);
}

// Sets each picked attribute from the first character of [nFrom, nTo] that
// differs in it to nTo; true when anything was set.
bool CFxEdit::PaintParagraphRange(CRichTextLine& line, int nFrom, int nTo, const CRichTextFormattingBlock& picked)
{
    bool bFontSet = picked.GetFont() == nullptr;
    bool bTextSet = picked.GetTextColor() == nullptr;
    bool bBackSet = picked.GetBackColor(false) == nullptr;
    bool bChanged = false;
    for (int j = nFrom; j <= nTo && !(bFontSet && bTextSet && bBackSet); ++j)
    {
        COLORREF crText = DefaultColor;
        COLORREF crBack = DefaultColor;
        const LOGFONTW* pFont = nullptr;
        line.GetFormatAt(j, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
        if (!bFontSet && CompareLogFont(*pFont, *picked.GetFont()) != 0)
        {
            line.SetFont(j, nTo, picked.GetFont());
            bFontSet = bChanged = true;
        }
        if (!bTextSet && crText != *picked.GetTextColor())
        {
            line.SetTextColor(j, nTo, *picked.GetTextColor());
            bTextSet = bChanged = true;
        }
        if (!bBackSet && crBack != *picked.GetBackColor(false))
        {
            line.SetBackColor(j, nTo, *picked.GetBackColor(false));
            bBackSet = bChanged = true;
        }
    }
    return bChanged;
}

void CFxEdit::ApplyPickedFormat()
{
    const CFormatPainterBuffer* pPicked = CFormatPainterBuffer::GetInstance();
    if (pPicked == nullptr || pPicked->IsEmpty() || m_nMode != FxEditModeRich || m_bPassword || m_bReadOnly)
    {
        return;
    }
    try
    {
        EditPosition start;
        EditPosition end;
        bool bCells = false;
        GetSelectionRange(&start, &end, &bCells, true);
        if (!bCells && start.paragraph < end.paragraph && end.position == 0 &&
            m_layout.GetParagraph(end.paragraph).GetLength() > 0)
        {
            --end.paragraph;
            end.position = m_layout.GetParagraph(end.paragraph).GetLastCaretIndex();
        }
        if (start == end)
        {
            DropPendingFormat();
            SetPendingFormat(pPicked->GetFont(), pPicked->GetTextColor(), pPicked->GetBackColor(false));
            UpdateFormatState(false);
            return;
        }
        const int nFrom = m_layout.GetParagraph(start.paragraph).CaretToTextIndex(start.position);
        const int nTo = m_layout.GetParagraph(end.paragraph).CaretToTextIndex(end.position);
        bool bStepOpen = false;
        for (int i = start.paragraph; i <= end.paragraph; ++i)
        {
            if (bCells && !IsParagraphInSelectedCells(i, nullptr))
            {
                continue;
            }
            CEditorParagraph& paragraph = m_layout.GetParagraph(i);
            const int nFirst = i == start.paragraph ? nFrom : 0;
            const int nLast = std::max(0, i == end.paragraph ? nTo - 1 : paragraph.GetLength() - 1);
            CRichTextLine line(paragraph);
            if (!PaintParagraphRange(line, nFirst, nLast, *pPicked))
            {
                continue;
            }
            if (!bStepOpen)
            {
                m_undo.OpenStep(CFxEdit::LocalText(m_pLanguage, L"EDITCTL_UNDO_FONT_FORMATTING"));
                bStepOpen = true;
            }
            m_undo.AddChange(i, paragraph, line);
            ReplaceParagraphLine(i, line);
        }
        if (bStepOpen)
        {
            m_undo.CloseStep();
            Relayout(start.paragraph, end.paragraph, true, false);
            RepaintNow();
            NotifyModified(true, false);
            PlayUISound(L"Select", 0, kSoundIntervalMs);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ApplyPickedFormat");
    }
}

// ---- paragraph move ----

void CFxEdit::MoveParagraph(bool bUp)
{
    const int nCount = m_layout.GetParagraphCount();
    const int nParagraph = m_caret.paragraph;
    if (m_bReadOnly || m_bPassword || nCount < 2 || (bUp && nParagraph == 0) ||
        (!bUp && nParagraph == nCount - 1))
    {
        return;
    }
    try
    {
        const int nNeighbour = bUp ? nParagraph - 1 : nParagraph + 1;
        m_undo.OpenStep(CFxEdit::LocalText(m_pLanguage, L"EDITCTL_UNDO_REPLACEMENT"));
        const int nCaret = m_layout.GetParagraph(nParagraph).CaretToTextIndex(m_caret.position);
        const CRichTextLine moved(m_layout.GetParagraph(nParagraph));
        const CRichTextLine neighbour(m_layout.GetParagraph(nNeighbour));
        m_undo.AddChange(nNeighbour, neighbour, moved);
        m_undo.AddChange(nParagraph, moved, neighbour);
        ReplaceParagraphLine(nNeighbour, moved);
        ReplaceParagraphLine(nParagraph, neighbour);
        m_layout.GetParagraph(nNeighbour).ResetLayout();
        m_layout.GetParagraph(nParagraph).ResetLayout();
        m_caret = EditPosition(nNeighbour, nCaret);
        m_anchor = m_caret;
        m_undo.CloseStep();
        m_nModified = 1;
        Relayout(std::min(nParagraph, nNeighbour), std::max(nParagraph, nNeighbour), true, false);
        ScrollToCaret(false, nullptr);
        RepaintNow();
        UpdateCaret(false, false);
        StartCaretFlash();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::MoveParagraph");
    }
}
