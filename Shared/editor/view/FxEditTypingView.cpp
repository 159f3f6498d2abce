#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/core/Logger.h"

#include <algorithm>
#include <vector>

// ---- typing's relayout and paint ----

// A typed character shows in the paint that follows the key: a caret line
// pushed out of the view scrolls there at once, not over an animation that
// would show the line only later, and the view is painted once.
void CFxEdit::ShowTypedText(int p, const TypedExtent& before)
{
    if (m_pScrollBar == nullptr || m_layout.GetParagraphCount() == 0 || IsRectEmpty(&m_viewRect) ||
        m_hWnd == nullptr)
    {
        Relayout(p, p, false, false);
        NotifyModified(true, false);
        return;
    }
    bool bChanged = false;
    try
    {
        bChanged = m_layout.Relayout(GetRelayoutDC(this), p, p, &m_anchor, &m_caret);
        if (m_bDropCaretShown)
        {
            m_dropCaret.paragraph = std::min(m_dropCaret.paragraph, m_layout.GetParagraphCount() - 1);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ShowTypedText");
    }
    if (bChanged)
    {
        UpdateScrollBar();
    }
    // The caret and its flash are placed before the paint that shows them.
    const bool bScrolled = ScrollToTypedCaret();
    UpdateCaret(false, false);
    if (bScrolled)
    {
        StartCaretFlash();
        RepaintNow();
    }
    else
    {
        // Only the paragraph changed, or, when its height did, what lies
        // from its block down.
        const TypedExtent after = GetTypedExtent(p);
        const int nSlack = CEditorLayout::GetCellInset() + 1;
        if (after.nTop == before.nTop && after.nHeight == before.nHeight)
        {
            RepaintBand(before.nTop - nSlack, before.nTop + before.nHeight + nSlack);
        }
        else
        {
            RepaintBand(std::min(before.nBlockTop, after.nTop) - nSlack, m_viewRect.bottom);
        }
    }
    NotifyModified(false, false);
}

CFxEdit::TypedExtent CFxEdit::GetTypedExtent(int p)
{
    TypedExtent extent;
    try
    {
        extent.nTop = GetParagraphTop(p, true);
        extent.nBlockTop = extent.nTop;
        extent.nHeight = GetParagraphPaintHeight(p);
        const CellAddress cell = GetCellAddress(p, false, true);
        const CTableStructure* pTable = cell.IsInTable() ? m_layout.GetTables().GetTable(cell.table) : nullptr;
        if (pTable == nullptr)
        {
            return extent;
        }
        extent.nHeight += CEditorLayout::GetCellInset();
        std::vector<int> rows;
        m_layout.GetRowHeights(cell.table, rows);
        int nRowTop = GetParagraphTop(pTable->GetFirstLine(), true);
        for (int r = 0; r < cell.row && r < static_cast<int>(rows.size()); ++r)
        {
            nRowTop += rows[static_cast<size_t>(r)];
        }
        extent.nBlockTop = std::min(extent.nTop, nRowTop - CEditorLayout::GetCellInset());
    }
    catch (...)
    {
        // The whole view then.
        extent.nBlockTop = m_viewRect.top;
        extent.nHeight = -1;
    }
    return extent;
}

void CFxEdit::RepaintBand(int nTop, int nBottom)
{
    RECT client = {};
    GetClientRect(&client);
    const RECT band = {client.left, std::max<LONG>(nTop, m_viewRect.top), client.right,
                       std::min<LONG>(nBottom, m_viewRect.bottom)};
    if (band.bottom <= band.top)
    {
        return; // nothing in view changed
    }
    m_paintBand = band;
    RedrawWindow(&band, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_paintBand = RECT{0, 0, 0, 0};
}

bool CFxEdit::ScrollToTypedCaret()
{
    try
    {
        LONGLONG nTarget = 0;
        if (!GetCaretScrollTarget(m_bDropCaretShown ? m_dropCaret : m_caret, &nTarget))
        {
            return false;
        }
        m_pScrollBar->SetPos(nTarget, 0);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ScrollToTypedCaret");
        return false;
    }
}
