/*
 * Updates an existing walk after some paragraphs were laid out again, without stacking the whole
 * document anew. MarkRelaid compares the tables with the shape stored by the last full walk and
 * either widens a pending paragraph range or invalidates the caches. BuildWalk later hands that
 * range to UpdateWalk, which walks the affected blocks again and shifts everything after them.
 */
#include "EditorLayout.h"

#include <algorithm>

// Keeping the walk through a relayout: the blocks (a paragraph or a whole
// table) follow from the tables alone, so while their shape stays the same
// only the relaid blocks are walked again and those below move by the
// change of height.

void CEditorLayout::GetTableShape(std::vector<int>& shape) const
{
    shape.clear();
    const int nTables = m_tables.GetTableCount();
    shape.push_back(nTables);
    for (int t = 0; t < nTables; ++t)
    {
        const CTableStructure* pTable = m_tables.GetTable(t);
        if (pTable == nullptr)
        {
            shape.push_back(-1);
            continue;
        }
        const int nCells = pTable->GetCellCount();
        shape.push_back(pTable->GetFirstLine());
        shape.push_back(pTable->GetColumnCount());
        shape.push_back(nCells);
        for (int c = 0; c < nCells; ++c)
        {
            const CTableCellAttributes* pCell = pTable->GetCellAt(c);
            shape.push_back(pCell->m_nLineCount);
            shape.push_back((pCell->m_bMergedUp ? 1 : 0) | (pCell->m_bMergedLeft ? 2 : 0));
        }
    }
}

int CEditorLayout::FindBlockOfParagraph(int nParagraph) const
{
    // Blocks are ordered by first paragraph, so any paragraph inside a table finds the table's
    // block: with a block covering 3 to 8, paragraph 5 gives that block.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), nParagraph,
                               [](int value, const Block& block) { return value < block.nFirst; });
    return std::max(0, static_cast<int>(it - m_blocks.begin()) - 1);
}

void CEditorLayout::ForgetRowHeights(int nTable)
{
    m_rowHeights.erase(std::remove_if(m_rowHeights.begin(), m_rowHeights.end(),
                                      [nTable](const RowHeights& entry) { return entry.nTable == nTable; }),
                       m_rowHeights.end());
}

void CEditorLayout::MarkRelaid(int nFirst, int nLast)
{
    if (!IsWalkValid() || m_blocks.empty() || nFirst > nLast)
    {
        InvalidateCaches();
        return;
    }
    try
    {
        std::vector<int> shape;
        GetTableShape(shape);
        if (shape != m_walkTableShape)
        {
            InvalidateCaches();
            return;
        }
        const int nFirstBlock = FindBlockOfParagraph(nFirst);
        const int nLastBlock = FindBlockOfParagraph(nLast);
        for (int b = nFirstBlock; b <= nLastBlock; ++b)
        {
            const int nTable = m_blocks[static_cast<size_t>(b)].nTable;
            if (nTable >= 0)
            {
                // Without this, WalkTable would get the old row heights back from the cache and
                // the relaid text would not change the table's size.
                ForgetRowHeights(nTable);
            }
        }
        // Ranges are merged into one: 4 to 6 followed by 10 gives 4 to 10. Walking the untouched
        // paragraphs between them again gives the same heights. A first index of -1 means nothing
        // is pending.
        m_nRelaidFirst = m_nRelaidFirst < 0 ? nFirst : std::min(m_nRelaidFirst, nFirst);
        m_nRelaidLast = std::max(m_nRelaidLast, nLast);
    }
    catch (...)
    {
        InvalidateCaches();
    }
}

void CEditorLayout::UpdateWalk()
{
    try
    {
        const size_t nFirstBlock = static_cast<size_t>(FindBlockOfParagraph(m_nRelaidFirst));
        const size_t nLastBlock = static_cast<size_t>(FindBlockOfParagraph(m_nRelaidLast));
        const Block& last = m_blocks[nLastBlock];
        // Must be read before the loop, which overwrites the top and height of this same block.
        const int nOldEnd = last.nTop + last.nHeight;
        int y = m_blocks[nFirstBlock].nTop;
        for (size_t b = nFirstBlock; b <= nLastBlock; ++b)
        {
            Block& block = m_blocks[b];
            block.nTop = y;
            if (block.nTable >= 0)
            {
                block.nHeight = WalkTable(block.nFirst, y);
            }
            else
            {
                m_tops[static_cast<size_t>(block.nFirst)] = y;
                block.nHeight = GetParagraphHeight(block.nFirst);
            }
            y += block.nHeight;
        }
        // A block at 100 that grows from 40 to 55 ends at 155 instead of 140, so all later blocks
        // and paragraph tops move down by 15. With no difference they are already right.
        const int nDelta = y - nOldEnd;
        if (nDelta != 0)
        {
            for (size_t b = nLastBlock + 1; b < m_blocks.size(); ++b)
            {
                m_blocks[b].nTop += nDelta;
            }
            for (size_t p = static_cast<size_t>(last.nLast) + 1; p < m_tops.size(); ++p)
            {
                m_tops[p] += nDelta;
            }
            m_nDocumentHeight += nDelta;
        }
        m_nRelaidFirst = -1;
        m_nRelaidLast = -1;
    }
    catch (...)
    {
        InvalidateCaches();
    }
}
