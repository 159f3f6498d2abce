/*
 * Lays out a note's text, or the selected text, at the printer's resolution and draws it column by
 * column onto the page being recorded. PrintBody loads the body into m_pBody and walks its
 * paragraphs, sending tables to PrintTable and the rest to PrintParagraph. When a column is full
 * the call returns false with the stopping point in CPrintPosition, and a later call with the same
 * node and a new column goes on from there.
 */
#include "PrintJob.h"

#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableStructure.h"
#include "Shared/editor/layout/EditorLayout.h"
#include "Shared/editor/layout/FontCacheMeasure.h"
#include "Shared/editor/view/ParagraphDrawArgs.h"
#include "Shared/framework/CDC.h"
#include "Shared/outline/TreeNoteNode.h"
#include "Shared/themes/FontCache.h"
#include "app/print/PrintJobFonts.h"

#include <algorithm>

// Fonts of every paragraph grow to the printer: |height| x dpi / 96 x 1.5 x scale.
bool CPrintJob::LoadBody(CTreeNode* pNode, CEditorLayout& layout)
{
    CRichTextDocument document;
    if (m_pSettings->nRange == PrintRangeSelectedText && m_pSettings->pSelectedText != nullptr)
    {
        document = *m_pSettings->pSelectedText;
    }
    else
    {
        auto* pNote = dynamic_cast<CTreeNoteNode*>(pNode);
        if (pNote == nullptr || !pNote->GetDocument(document))
        {
            return false;
        }
    }
    if (!layout.LoadDocument(document))
    {
        return false;
    }
    for (int p = 0; p < layout.GetParagraphCount(); ++p)
    {
        CEditorParagraph& paragraph = layout.GetParagraph(p);
        paragraph.EnsureFirstBlockHasFont();
        for (int b = 0; b < paragraph.GetBlockCount(); ++b)
        {
            CRichTextFormattingBlock* pBlock = paragraph.GetBlock(b);
            if (pBlock == nullptr || pBlock->GetFont() == nullptr)
            {
                continue;
            }
            LOGFONTW font = *pBlock->GetFont();
            // The first division is done in integers: height 13 at 600 dpi gives 7800 / 96 = 81,
            // then x 1.5 = 121 at scale 1.0. The result is stored negative, which Windows reads as
            // character height, not cell height; the minimum of 1 avoids 0, which would select a
            // default size.
            const int nHeight = static_cast<int>((std::abs(font.lfHeight) * m_metrics.nDpiY / 96) * 1.5 * m_dScale);
            font.lfHeight = -std::max(1, nHeight);
            font.lfWidth = 0;
            pBlock->SetFont(&font);
        }
    }
    return true;
}

bool CPrintJob::PrintBody(CTreeNode* pNode, CPrintPosition& pos, const RECT& column)
{
    // The layout is kept between calls for one node, so a paragraph and line saved at the end of
    // one column still point at the same text in the next.
    if (m_pBodyNode != pNode || m_pBody == nullptr)
    {
        m_pBody = std::make_unique<CEditorLayout>();
        m_pBodyNode = pNode;
        // A failed load is not returned as false, because false means that the column is full and
        // more remains.
        if (!LoadBody(pNode, *m_pBody))
        {
            m_pBody->Clear();
        }
    }
    CEditorLayout& layout = *m_pBody;
    while (pos.nParagraph < layout.GetParagraphCount())
    {
        const int nTable = layout.GetTables().GetTableOfLine(pos.nParagraph);
        const CTableStructure* pTable = nTable >= 0 ? layout.GetTables().GetTable(nTable) : nullptr;
        if (pTable != nullptr)
        {
            // A negative row means the table has not begun. A table resumed in a later column
            // skips this block, so its saved row and cells are kept.
            if (pos.nTableRow < 0)
            {
                pos.nTableRow = 0;
                pos.cells.clear();
                pos.y += pos.y != column.top ? m_nGapY : 0;
            }
            if (!PrintTable(layout, nTable, pos, column))
            {
                return false;
            }
            pos.y += m_nGapY;
            pos.nTableRow = -1;
            pos.cells.clear();
            pos.nParagraph = std::max(pos.nParagraph + 1, pTable->GetFirstLine() + pTable->GetLineCount());
            pos.nLine = 0;
            continue;
        }
        if (!PrintParagraph(layout, pos.nParagraph, pos, column))
        {
            return false;
        }
        ++pos.nParagraph;
        pos.nLine = 0;
    }
    // The position is reset for the next item, but pos.y stays where this body ended.
    pos.nParagraph = 0;
    pos.nLine = 0;
    pos.nTableRow = -1;
    pos.cells.clear();
    m_pBody.reset();
    m_pBodyNode = nullptr;
    return true;
}

void CPrintJob::LayoutParagraph(CEditorLayout& layout, int nParagraph, const RECT& rect)
{
    CEditorParagraph& paragraph = layout.GetParagraph(nParagraph);
    // A paragraph split over columns of equal width keeps its line breaks, so pos.nLine stays
    // valid; a different width forces a new layout.
    if (paragraph.IsLaidOut() && paragraph.GetLayoutWidth() == rect.right - rect.left)
    {
        return;
    }
    CFontCacheMeasure measure(m_pFontCache.get());
    ParagraphLayoutContext context;
    context.pDC = m_pPrinterDC.get();
    context.pMeasure = &measure;
    context.pSkin = m_pSkin;
    context.dObjectZoom = m_dScale;
    GetObjectW(m_pFonts->hNormal, sizeof(context.editFont), &context.editFont);
    paragraph.Layout(context, nParagraph, rect, nullptr, nullptr);
}

// Lines go down the column while they fit; the first line at a column's top
// is always placed so that pagination advances.
bool CPrintJob::PrintParagraph(CEditorLayout& layout, int nParagraph, CPrintPosition& pos, const RECT& column)
{
    LayoutParagraph(layout, nParagraph, column);
    const CEditorParagraph& paragraph = layout.GetParagraph(nParagraph);
    // The clamp covers a resume line past the end, which a new layout with fewer lines could
    // cause.
    const int nFirst = std::min(pos.nLine, paragraph.GetLineCount());
    int nLine = nFirst;
    int y = pos.y;
    while (nLine < paragraph.GetLineCount())
    {
        const int h = paragraph.GetLineHeight(nLine);
        // In a column from 0 to 100, a line of 20 at y 90 would end at 110 and waits for the next
        // column; a line of 150 at y 0 is placed although it overflows.
        if (y + h > column.bottom && y != column.top)
        {
            break;
        }
        y += h;
        ++nLine;
    }
    // Drawing needs the old pos.y as its top, so it comes before the update.
    DrawLines(layout, nParagraph, nFirst, nLine, POINT{column.left, pos.y}, column.right);
    pos.y = y;
    if (nLine < paragraph.GetLineCount())
    {
        pos.nLine = nLine;
        return false;
    }
    return true;
}

void CPrintJob::DrawLines(CEditorLayout& layout, int nParagraph, int nFirstLine, int nLastLine, POINT origin,
                          int nRight)
{
    const CEditorParagraph& paragraph = layout.GetParagraph(nParagraph);
    if (nLastLine <= nFirstLine)
    {
        return;
    }
    int nAbove = 0;
    for (int i = 0; i < nFirstLine; ++i)
    {
        nAbove += paragraph.GetLineHeight(i);
    }
    int nHeight = 0;
    for (int i = nFirstLine; i < nLastLine; ++i)
    {
        nHeight += paragraph.GetLineHeight(i);
    }
    ParagraphDrawArgs args;
    args.origin = POINT{origin.x, origin.y - nAbove};
    args.nParagraph = nParagraph;
    args.pFontCache = m_pFontCache.get();
    args.crText = RGB(0, 0, 0);
    args.crBack = RGB(255, 255, 255);
    // A line above the first one ends exactly at the clip's top: one pixel
    // down keeps it out of the page.
    args.clip = RECT{origin.x, origin.y + (nFirstLine > 0 ? 1 : 0), nRight, origin.y + nHeight};
    // Paragraph indexes start at 0, so -1 matches none of them.
    args.selectionStart.paragraph = -1;
    args.selectionEnd.paragraph = -1;
    args.pSkin = m_pSkin;
    GetObjectW(m_pFonts->hNormal, sizeof(args.editFont), &args.editFont);
    CDC dc;
    dc.Attach(m_hPageDC);
    paragraph.Draw(&dc, args);
    dc.Detach();
    // Draw leaves its last font selected.
    SelectObject(m_hPageDC, m_pFonts->hNormal);
    SetBkMode(m_hPageDC, TRANSPARENT);
    SetTextColor(m_hPageDC, RGB(0, 0, 0));
}
