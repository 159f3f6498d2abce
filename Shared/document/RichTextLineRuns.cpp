// Derived run lists of CRichTextLine (declared with the paragraph), built on
// demand for layout and painting.
#include "RichTextLine.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/FontCache.h"

#include <algorithm>

namespace
{
bool BlockCarriesLink(const CRichTextFormattingBlock& block)
{
    const BYTE* pFlag = block.GetLinkFlag();
    return pFlag != nullptr && *pFlag != 0;
}
} // namespace

// ---------------------------------------------------------------------------
// Derived runs

int CRichTextLine::GetRunCount(bool bFontRuns)
{
    // Both lists empty means not built yet: a successful BuildRuns leaves at least one run in
    // each, even for an empty line. Code that changes text, blocks or objects therefore has to
    // call ResetRuns.
    if (m_formatRuns.IsEmpty() && m_fontRuns.IsEmpty())
    {
        BuildRuns();
    }
    return static_cast<int>(bFontRuns ? m_fontRuns.GetSize() : m_formatRuns.GetSize());
}

const TextRun* CRichTextLine::GetRun(int nIndex, bool bFontRuns)
{
    // The reference is bound before GetRunCount may build the runs; it names the array member, not
    // its elements, so it still holds afterwards. The returned pointer lasts until ResetRuns.
    const CArray<TextRun, const TextRun&>& runs = bFontRuns ? m_fontRuns : m_formatRuns;
    if (nIndex < 0 || nIndex >= GetRunCount(bFontRuns))
    {
        return nullptr;
    }
    return &runs[nIndex];
}

void CRichTextLine::ResetRuns()
{
    m_formatRuns.RemoveAll();
    m_fontRuns.RemoveAll();
}

void CRichTextLine::BuildRuns()
{
    try
    {
        BuildFormatRuns();
        BuildFontRuns();
    }
    catch (...)
    {
        // Clears both lists, so a half-built pair is never handed out and the next request tries
        // again.
        ResetRuns();
    }
}

// Flags of a run governed by block nBlock (-1: no block governs it).
BYTE CRichTextLine::GetBlockRunFlags(int nBlock) const
{
    BYTE nFlags = 0;
    if (nBlock < 0 || m_blocks[nBlock]->GetStart() <= 0)
    {
        nFlags |= TextRunBaseFormat | TextRunFont;
    }
    if (nBlock < 0)
    {
        return nFlags;
    }
    const CRichTextFormattingBlock& block = *m_blocks[nBlock];
    if (block.GetTextColor() != nullptr || block.GetBackColor(false) != nullptr || block.GetHighlightColor() != nullptr)
    {
        nFlags |= TextRunColor;
    }
    if (block.GetFont() != nullptr)
    {
        nFlags |= TextRunFont;
    }
    if (BlockCarriesLink(block))
    {
        nFlags |= TextRunLink;
    }
    return nFlags;
}

// Cuts the line at block starts and on both sides of each object. With length 6, a block at 2 and
// an object at 4, the starts 0, 2, 4 and 5 give the runs 0-1, 2-3, 4-4 and 5-5.
void CRichTextLine::BuildFormatRuns()
{
    const int nLength = GetLength();
    CArray<int, int> starts;
    starts.Add(0);
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        starts.Add(m_blocks[i]->GetStart());
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        starts.Add(m_objects[i]->GetPosition());
        starts.Add(m_objects[i]->GetPosition() + 1);
    }
    int* pBegin = starts.GetData();
    int* pEnd = pBegin + starts.GetSize();
    std::sort(pBegin, pEnd);
    pEnd = std::unique(pBegin, pEnd);
    int nBlock = -1;
    for (int* p = pBegin; p != pEnd; ++p)
    {
        // Starts behind the text are dropped, but 0 is kept so that an empty line still gets the
        // run 0-0.
        if (*p < 0 || (*p >= nLength && *p != 0))
        {
            continue;
        }
        int nLast = nLength - 1;
        for (int* q = p + 1; q != pEnd; ++q)
        {
            if (*q > *p)
            {
                nLast = std::min(nLast, *q - 1);
                break;
            }
        }
        // Moves forward only, which relies on m_blocks being sorted by start. Of several blocks
        // with the same start the last one governs.
        while (nBlock + 1 < m_blocks.GetSize() && m_blocks[nBlock + 1]->GetStart() <= *p)
        {
            ++nBlock;
        }
        AddFormatRun(*p, std::max(nLast, *p), nBlock);
    }
}

void CRichTextLine::AddFormatRun(int nFirst, int nLast, int nBlock)
{
    TextRun run = {nFirst, nLast, GetBlockRunFlags(nBlock)};
    if (nFirst == nLast && nFirst < GetLength() && m_strText[nFirst] == ObjectCharacter &&
        GetAttachmentAt(nFirst) != nullptr)
    {
        const bool bLink = nBlock >= 0 && BlockCarriesLink(*m_blocks[nBlock]);
        // An object's run replaces the flags: the colour, font and base format bits are left out
        // and only the link bit is carried over.
        run.flags = static_cast<BYTE>(TextRunObject | (bLink ? TextRunLink : 0));
    }
    m_formatRuns.Add(run);
}

// Neighbouring blocks with the same font share a run. With length 10 and one block that brings
// another font at 4, the runs are 0-3 and 4-9.
void CRichTextLine::BuildFontRuns()
{
    const int nLength = GetLength();
    const LOGFONTW* pCurrent = GetFontAt(0);
    TextRun run = {0, std::max(nLength - 1, 0), static_cast<BYTE>(TextRunBaseFormat | TextRunFont)};
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        const CRichTextFormattingBlock& block = *m_blocks[i];
        const int nStart = block.GetStart();
        // A block at or before the current run's start cannot open a new run, since the run it
        // closes would be empty.
        if (block.GetFont() == nullptr || nStart <= run.first || nStart >= nLength ||
            CompareLogFont(*pCurrent, *block.GetFont()) == 0)
        {
            continue;
        }
        run.last = nStart - 1;
        m_fontRuns.Add(run);
        run.first = nStart;
        run.last = nLength - 1;
        run.flags = TextRunFont;
        pCurrent = block.GetFont();
    }
    m_fontRuns.Add(run);
}
