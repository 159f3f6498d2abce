#include "Shared/editor/win32/FxEdit.h"

#include "Shared/core/Logger.h"
#include "Shared/document/RichTextFormattingBlock.h"

// ---- pending character format ----

void CFxEdit::PendingBlockDeleter::operator()(CRichTextFormattingBlock* pBlock) const
{
    delete pBlock;
}

int CFxEdit::SetPendingFormat(const LOGFONTW* pFont, const COLORREF* pTextColor, const COLORREF* pBackColor)
{
    try
    {
        // Built aside: a failure keeps the block as it was.
        std::unique_ptr<CRichTextFormattingBlock> pBlock = std::make_unique<CRichTextFormattingBlock>();
        if (m_pPendingBlock != nullptr && m_anchor == m_pendingPosition)
        {
            *pBlock = *m_pPendingBlock;
        }
        if (pFont != nullptr)
        {
            pBlock->SetFont(pFont);
        }
        if (pTextColor != nullptr)
        {
            pBlock->SetTextColor(pTextColor);
        }
        if (pBackColor != nullptr)
        {
            pBlock->SetBackColor(pBackColor);
        }
        m_pPendingBlock.reset(pBlock.release());
        m_pendingPosition = m_anchor;
        return 1;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SetPendingFormat");
        return 0;
    }
}

void CFxEdit::ApplyPendingFormat(CRichTextLine& line, int nParagraph, int nPosition, int nCount, bool bForce)
{
    const CRichTextFormattingBlock* pBlock = m_pPendingBlock.get();
    if (pBlock == nullptr || nCount <= 0 || (!bForce && m_pendingPosition != EditPosition(nParagraph, nPosition)))
    {
        return;
    }
    const int nLast = nPosition + nCount - 1;
    if (pBlock->GetFont() != nullptr)
    {
        line.SetFont(nPosition, nLast, pBlock->GetFont());
    }
    if (pBlock->GetTextColor() != nullptr)
    {
        line.SetTextColor(nPosition, nLast, *pBlock->GetTextColor());
    }
    if (pBlock->GetBackColor(false) != nullptr)
    {
        line.SetBackColor(nPosition, nLast, *pBlock->GetBackColor(false));
    }
}

void CFxEdit::DropPendingFormat()
{
    m_pPendingBlock.reset();
}

void CFxEdit::DropPendingFormatAwayFromAnchor()
{
    if (m_pPendingBlock != nullptr && (m_anchor != m_pendingPosition || m_caret != m_pendingPosition))
    {
        m_pPendingBlock.reset();
    }
}
