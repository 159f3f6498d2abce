/*
 * Keeps the text as a list of separately allocated paragraphs with the tables over them, and lays
 * each paragraph out in the width it gets. Changes of content, mode, view rectangle or fixed
 * metrics empty the cached tops and row heights but do not wrap the text again; line breaks follow
 * only when Relayout runs, so a caller makes its changes first and calls it afterwards. Relayout
 * takes each paragraph's extent from GetParagraphRect and passes the range to MarkRelaid, so that
 * the vertical structure can catch up.
 */
#include "EditorLayout.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CException.h"
#include "Shared/themes/ScreenMetrics.h"

#include <algorithm>

CEditorLayout::CEditorLayout()
{
    Clear();
}

CEditorLayout::~CEditorLayout() = default;

CEditorParagraph& CEditorLayout::GetParagraph(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetParagraphCount())
    {
        AfxThrowInvalidArgException();
    }
    return *m_paragraphs[static_cast<size_t>(nIndex)];
}

const CEditorParagraph& CEditorLayout::GetParagraph(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetParagraphCount())
    {
        AfxThrowInvalidArgException();
    }
    return *m_paragraphs[static_cast<size_t>(nIndex)];
}

void CEditorLayout::InsertParagraph(int nAt, const CRichTextLine& line)
{
    // Built before the list is touched, so a failed construction leaves the paragraphs as they
    // were.
    auto pParagraph = std::make_unique<CEditorParagraph>(line);
    // With 3 paragraphs, -1 and 7 both become 3, the end; 3 itself is a valid place to insert.
    if (nAt < 0 || nAt > GetParagraphCount())
    {
        nAt = GetParagraphCount();
    }
    m_paragraphs.insert(m_paragraphs.begin() + nAt, std::move(pParagraph));
    InvalidateCaches();
}

// Later paragraphs drop by one index and m_tables is not adjusted, so a caller holding positions
// behind nAt has to shift them itself.
void CEditorLayout::RemoveParagraph(int nAt)
{
    if (nAt < 0 || nAt >= GetParagraphCount())
    {
        AfxThrowInvalidArgException();
    }
    m_paragraphs.erase(m_paragraphs.begin() + nAt);
    InvalidateCaches();
}

void CEditorLayout::Clear()
{
    // The new list is complete before the swap, so a failed allocation keeps the old text. The
    // single empty paragraph makes position (0, 0) exist even without text.
    std::vector<std::unique_ptr<CEditorParagraph>> paragraphs;
    paragraphs.push_back(std::make_unique<CEditorParagraph>());
    m_paragraphs.swap(paragraphs);
    m_tables.RemoveAll();
    InvalidateCaches();
}

bool CEditorLayout::LoadDocument(const CRichTextDocument& document)
{
    try
    {
        std::vector<std::unique_ptr<CEditorParagraph>> paragraphs;
        const int nLines = document.GetLineCount();
        paragraphs.reserve(static_cast<size_t>(std::max(nLines, 1)));
        for (int i = 0; i < nLines; ++i)
        {
            paragraphs.push_back(std::make_unique<CEditorParagraph>(*document.GetLine(i)));
        }
        if (paragraphs.empty())
        {
            paragraphs.push_back(std::make_unique<CEditorParagraph>());
        }
        // Assigning the tables can fail halfway, so a copy is kept to put back. The paragraph swap
        // comes last because it cannot throw: once the tables are in, nothing can separate them
        // from their paragraphs.
        const CTableManager previous(m_tables);
        try
        {
            m_tables = document.GetTables();
        }
        catch (...)
        {
            m_tables = previous;
            throw;
        }
        m_paragraphs.swap(paragraphs);
    }
    catch (...)
    {
        return false;
    }
    InvalidateCaches();
    return true;
}

void CEditorLayout::SetMode(int nMode)
{
    m_nMode = nMode;
    InvalidateCaches();
}

void CEditorLayout::SetViewRect(const RECT& rect)
{
    m_viewRect = rect;
    InvalidateCaches();
}

void CEditorLayout::SetFixedMetrics(int nLineHeight, int nBlankWidth, int nMaskWidth)
{
    m_nLineHeight = nLineHeight;
    m_nBlankWidth = nBlankWidth;
    m_nMaskWidth = nMaskWidth;
    InvalidateCaches();
}

// Also drops the range of relaid paragraphs, since the next walk starts from nothing and has no
// old blocks to update. The paragraphs' own line breaks stay.
void CEditorLayout::InvalidateCaches()
{
    m_bWalkValid = false;
    m_tops.clear();
    m_blocks.clear();
    m_nDocumentHeight = 0;
    m_rowHeights.clear();
    m_nRelaidFirst = -1;
    m_nRelaidLast = -1;
    m_walkTableShape.clear();
}

// The context points at this object's tables, measure and skin instead of copying them, so it must
// not outlive the layout. Outside rich mode the table pointer is null and paragraphs are laid out
// without cells.
ParagraphLayoutContext CEditorLayout::MakeContext(CDC* pDC) const
{
    ParagraphLayoutContext context;
    context.pDC = pDC;
    context.pMeasure = m_pMeasure;
    context.pTables = m_nMode == FxEditModeRich ? &m_tables : nullptr;
    context.pSkin = m_pSkin;
    context.editFont = m_editFont;
    context.nFixedGlyphWidth = m_bMasked ? m_nMaskWidth : m_nBlankWidth;
    context.nFixedGlyphHeight = m_nLineHeight;
    context.bWrap = m_nMode != FxEditModeSingleLine && m_nMode != FxEditModeNumber;
    context.bMasked = m_bMasked;
    context.nMode = m_nMode;
    return context;
}

bool CEditorLayout::Relayout(CDC* pDC, int nFirst, int nLast, EditPosition* pAnchor, EditPosition* pCaret)
{
    // False here means that nothing was laid out; the caller cannot tell it from a layout that
    // kept every line count.
    if (m_paragraphs.empty() || IsRectEmpty(&m_viewRect) || m_pMeasure == nullptr || pDC == nullptr)
    {
        return false;
    }
    const int nCount = GetParagraphCount();
    if (nLast < 0 || nLast >= nCount)
    {
        nLast = nCount - 1;
    }
    nFirst = std::max(nFirst, 0);
    bool bChanged = false;
    try
    {
        const ParagraphLayoutContext context = MakeContext(pDC);
        for (int i = nFirst; i <= nLast; ++i)
        {
            CEditorParagraph& paragraph = *m_paragraphs[static_cast<size_t>(i)];
            const int nLinesBefore = paragraph.GetLineCount();
            // The recorded extent belongs to the previous layout, so it is passed over in favour
            // of one worked out from the current view and tables.
            const RECT rect = GetParagraphRect(i, true, false);
            int* pAnchorIndex = (pAnchor != nullptr && pAnchor->paragraph == i) ? &pAnchor->position : nullptr;
            int* pCaretIndex = (pCaret != nullptr && pCaret->paragraph == i) ? &pCaret->position : nullptr;
            // Caret indexes count wrapped line ends, so they must become text indexes while the
            // old line breaks still exist. For example, caret index 13 behind one wrapped line end
            // is text index 12; Layout gets the same pointers and can place them among the new
            // breaks.
            paragraph.CaretsToTextIndices(pAnchorIndex, pCaretIndex, nullptr);
            paragraph.Layout(context, i, rect, pAnchorIndex, pCaretIndex);
            bChanged = bChanged || paragraph.GetLineCount() != nLinesBefore;
        }
    }
    catch (...)
    {
        // The paragraphs not reached keep their previous layout.
    }
    // Reached after a failure too, with the whole range, because paragraphs laid out before the
    // failure may already have new heights.
    MarkRelaid(nFirst, nLast);
    return bChanged;
}

RECT CEditorLayout::GetParagraphRect(int nParagraph, bool bInset, bool bUseRecorded) const
{
    RECT rect = m_viewRect;
    const CEditorParagraph& paragraph = GetParagraph(nParagraph);
    // Recorded extents match the lines as they were last wrapped, which hit testing and caret
    // placement need. Without a recorded layout the call falls through to the computed extent.
    if (bUseRecorded && paragraph.IsLaidOut())
    {
        if (bInset)
        {
            rect.left = paragraph.GetLayoutLeft();
            rect.right = rect.left + paragraph.GetLayoutWidth();
        }
        else
        {
            rect.left = paragraph.GetLayoutRect().left;
            rect.right = paragraph.GetLayoutRect().right;
        }
        return rect;
    }
    const CellAddress cell = GetCellAddress(nParagraph, false, false);
    const CTableStructure* pTable = cell.IsInTable() ? m_tables.GetTable(cell.table) : nullptr;
    // Paragraphs outside tables keep the full view width, with no inset even when bInset is set.
    // In a cell starting at 100 and 80 wide, an inset of 2 gives 102 to 178.
    if (pTable != nullptr)
    {
        int x = 0;
        int nWidth = 0;
        pTable->GetCellExtentX(cell.column, cell.row, m_viewRect, &x, &nWidth);
        rect.left = x;
        rect.right = x + nWidth;
        if (bInset)
        {
            rect.left += GetCellInset();
            rect.right -= GetCellInset();
        }
    }
    return rect;
}

int CEditorLayout::GetCellInset()
{
    return ScaleX(2);
}

// Counts lines as of each paragraph's last layout, so the sum is current only after a Relayout.
int CEditorLayout::GetTotalLineCount() const
{
    int nLines = 0;
    for (const auto& pParagraph : m_paragraphs)
    {
        nLines += pParagraph->GetLineCount();
    }
    return nLines;
}
