/*
 * Turns the paragraphs into a vertical stack and answers position questions from it, both from
 * paragraph to y and from y to paragraph and line. BuildWalk fills m_tops with one top per
 * paragraph and m_blocks with one entry per plain paragraph or whole table, in rising order of
 * position. GetParagraphTop and ParagraphFromY bring the walk up to date first, while the helpers
 * below them read it as it stands. Single-line and number modes bypass the walk, and only rich
 * mode recognises tables.
 */
#include "EditorLayout.h"

#include <algorithm>

// The vertical walk: paragraphs stacked in order, each table one block of
// margin, rows and margin placed where its first paragraph would be.

int CEditorLayout::GetParagraphHeight(int nParagraph) const
{
    // The index is not checked here. A paragraph not laid out has no line heights, so it counts as
    // 0 in rich mode, but as one fixed line in the other modes.
    const CEditorParagraph& paragraph = *m_paragraphs[static_cast<size_t>(nParagraph)];
    if (m_nMode != FxEditModeRich)
    {
        return paragraph.GetLineCount() * m_nLineHeight;
    }
    return paragraph.GetHeight();
}

bool CEditorLayout::IsWalkValid() const
{
    // The size comparison catches paragraphs added or removed since the walk was built, even if
    // nobody cleared the flag.
    return m_bWalkValid && m_tops.size() == m_paragraphs.size();
}

void CEditorLayout::BuildWalk()
{
    // A pending relaid range is worked in first. If that leaves the walk valid, the full pass is
    // skipped; otherwise everything is rebuilt below and the pending range is dropped, as the full
    // pass covers it.
    if (IsWalkValid() && m_nRelaidFirst >= 0)
    {
        UpdateWalk();
    }
    if (IsWalkValid())
    {
        return;
    }
    m_nRelaidFirst = -1;
    m_nRelaidLast = -1;
    const int nCount = GetParagraphCount();
    m_tops.assign(static_cast<size_t>(nCount), 0);
    m_blocks.clear();
    int y = 0;
    int i = 0;
    try
    {
        m_blocks.reserve(static_cast<size_t>(nCount));
        while (i < nCount)
        {
            const CellAddress cell = m_nMode == FxEditModeRich ? GetCellAddress(i, false, true) : CellAddress();
            const CTableStructure* pTable = cell.IsInTable() ? m_tables.GetTable(cell.table) : nullptr;
            // Only the table's first line opens a table block. The last paragraph is clamped
            // below, so a table claiming more lines than exist cannot run past the end of m_tops.
            if (pTable != nullptr && pTable->GetFirstLine() == i && pTable->GetLineCount() > 0)
            {
                const int nHeight = WalkTable(i, y);
                const int nLast = std::min(nCount - 1, i + pTable->GetLineCount() - 1);
                m_blocks.push_back(Block{i, nLast, y, nHeight, cell.table});
                y += nHeight;
                i = nLast + 1;
                continue;
            }
            // A paragraph of a table reached other than through its first
            // line (a damaged table) is stacked as plain text.
            const int nHeight = GetParagraphHeight(i);
            m_tops[static_cast<size_t>(i)] = y;
            m_blocks.push_back(Block{i, i, y, nHeight, -1});
            y += nHeight;
            ++i;
        }
        // The shape is stored together with the walk so that MarkRelaid can tell later whether the
        // blocks still match the tables.
        GetTableShape(m_walkTableShape);
        m_bWalkValid = true;
    }
    catch (...)
    {
        // What was summed so far stands; the rest sits at the end.
        std::fill(m_tops.begin() + i, m_tops.end(), y);
        m_bWalkValid = false;
    }
    m_nDocumentHeight = y;
}

// Places the table's paragraphs; returns the block height.
int CEditorLayout::WalkTable(int nParagraph, int nTop)
{
    const CellAddress first = GetCellAddress(nParagraph, false, true);
    const CTableStructure* pTable = m_tables.GetTable(first.table);
    std::vector<int> rows;
    const int nRowsHeight = GetRowHeights(first.table, rows);
    const int nMargin = 2 * GetCellInset();
    // One more entry than rows: each row's top, then the bottom of the last. With an inset of 2,
    // nTop 100 and rows of 20 and 30, the tops are 104, 124 and 154, and the block height is 4 +
    // 50 + 4 = 58.
    std::vector<int> rowTops(rows.size() + 1, nTop + nMargin);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rowTops[r + 1] = rowTops[r] + rows[r];
    }
    const int nEnd = std::min(GetParagraphCount(), nParagraph + pTable->GetLineCount());
    CellAddress previous(-2, 0, 0);
    int y = nTop + nMargin;
    for (int p = nParagraph; p < nEnd; ++p)
    {
        const CellAddress cell = GetCellAddress(p, false, true);
        // Cells of a row stand side by side, so each new cell starts again at its row's top, while
        // further paragraphs of the same cell stack downwards.
        if (cell != previous)
        {
            // The row list can be shorter than the table if measuring was cut short. Such a row is
            // clamped to the last entry of rowTops, the bottom of the known rows.
            const size_t nRow = static_cast<size_t>(std::max(0, std::min(cell.row, static_cast<int>(rows.size()))));
            y = rowTops[nRow];
            previous = cell;
        }
        m_tops[static_cast<size_t>(p)] = y;
        y += GetParagraphHeight(p);
    }
    return nMargin + nRowsHeight + nMargin;
}

int CEditorLayout::GetParagraphTop(int nParagraph)
{
    if (m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber)
    {
        // The single line is centred in the view whatever the index: a view 30 high with a line of
        // 16 gives 7.
        return ((m_viewRect.bottom - m_viewRect.top) - m_nLineHeight) / 2;
    }
    GetParagraph(nParagraph); // range check
    BuildWalk();
    return m_tops[static_cast<size_t>(nParagraph)];
}

int CEditorLayout::GetDocumentHeight()
{
    if (m_nMode != FxEditModeRich)
    {
        return m_nLineHeight * GetTotalLineCount();
    }
    BuildWalk();
    return m_nDocumentHeight;
}

int CEditorLayout::FindBlock(LONGLONG y) const
{
    // Takes the last block whose top is at or above y: with tops 0, 20 and 50, y 20 gives block 1
    // and y -5 gives block 0. An empty list also gives 0, so the caller must check the index.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), y,
                               [](LONGLONG value, const Block& block) { return value < block.nTop; });
    return std::max(0, static_cast<int>(it - m_blocks.begin()) - 1);
}

bool CEditorLayout::HitInParagraph(int nParagraph, int nTop, LONGLONG y, int* pLine, LONGLONG* pLineTop) const
{
    const CEditorParagraph& paragraph = *m_paragraphs[static_cast<size_t>(nParagraph)];
    LONGLONG nLineTop = nTop;
    const int nLines = paragraph.GetLineCount();
    for (int nLine = 0; nLine < nLines; ++nLine)
    {
        const int nHeight = m_nMode == FxEditModeRich ? paragraph.GetLineHeight(nLine) : m_nLineHeight;
        if (y < nLineTop + nHeight || nLine + 1 == nLines)
        {
            *pLine = nLine;
            *pLineTop = nLineTop;
            return y < nLineTop + nHeight;
        }
        nLineTop += nHeight;
    }
    return false;
}

void CEditorLayout::LastLineOf(int nParagraph, int* pParagraph, int* pLine, LONGLONG* pLineTop)
{
    // Reads m_tops directly, so the walk must have been built for the current paragraphs.
    const CEditorParagraph& paragraph = *m_paragraphs[static_cast<size_t>(nParagraph)];
    const int nLine = paragraph.GetLineCount() - 1;
    *pParagraph = nParagraph;
    *pLine = nLine;
    *pLineTop = m_tops[static_cast<size_t>(nParagraph)] + paragraph.GetLineTop(nLine, m_nLineHeight, m_nMode);
}

bool CEditorLayout::ParagraphFromY(int x, LONGLONG y, int* pParagraph, int* pLine, LONGLONG* pLineTop)
{
    int nParagraph = 0;
    int nLine = 0;
    LONGLONG nLineTop = 0;
    bool bHit = false;
    try
    {
        if (m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber)
        {
            nLineTop = GetParagraphTop(0);
            bHit = true;
        }
        else if (!m_paragraphs.empty())
        {
            BuildWalk();
            // The checked access throws if a failed walk left no blocks, and the handler below
            // turns that into a miss.
            const Block& block = m_blocks.at(static_cast<size_t>(FindBlock(y)));
            bHit = y < m_nDocumentHeight;
            if (!bHit)
            {
                // Below the document the answer is the last line of the last paragraph, so the
                // caller still gets a usable position along with false.
                LastLineOf(m_blocks.back().nLast, &nParagraph, &nLine, &nLineTop);
            }
            else if (block.nTable < 0)
            {
                nParagraph = block.nFirst;
                HitInParagraph(nParagraph, block.nTop, y, &nLine, &nLineTop);
            }
            else
            {
                HitInTable(block, x, y, &nParagraph, &nLine, &nLineTop);
            }
        }
    }
    catch (...)
    {
        bHit = false;
    }
    if (pParagraph != nullptr)
    {
        *pParagraph = nParagraph;
    }
    if (pLine != nullptr)
    {
        *pLine = nLine;
    }
    if (pLineTop != nullptr)
    {
        *pLineTop = nLineTop;
    }
    return bHit;
}

int CEditorLayout::FindColumn(const CTableStructure& table, int x) const
{
    const int nClientX = x + m_viewRect.left;
    int nColumn = 0;
    for (int c = 0; c < table.GetColumnCount(); ++c)
    {
        int nLeft = 0;
        int nWidth = 0;
        table.GetColumnPosition(c, m_viewRect, &nLeft, &nWidth);
        // Remembers the last column starting at or left of x, so x before the first column gives 0
        // and x beyond the last gives the last. On an edge shared by two columns the left one
        // wins, because the loop stops there.
        if (nLeft <= nClientX)
        {
            nColumn = c;
        }
        if (nLeft + nWidth >= nClientX)
        {
            break;
        }
    }
    return nColumn;
}

void CEditorLayout::HitInTable(const Block& block, int x, LONGLONG y, int* pParagraph, int* pLine,
                               LONGLONG* pLineTop)
{
    const CTableStructure* pTable = m_tables.GetTable(block.nTable);
    std::vector<int> rows;
    GetRowHeights(block.nTable, rows);
    const int nRowCount = static_cast<int>(rows.size());
    // These row tops must follow the same margin rule as WalkTable, or clicks would land in a
    // different row than the one where the text was placed.
    std::vector<LONGLONG> rowTops(rows.size() + 1, block.nTop + 2 * GetCellInset());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rowTops[r + 1] = rowTops[r] + rows[r];
    }
    int nRow = 0;
    while (nRow + 1 < nRowCount && y >= rowTops[static_cast<size_t>(nRow + 1)])
    {
        ++nRow;
    }
    int nColumn = FindColumn(*pTable, x);
    int nMasterColumn = nColumn;
    int nMasterRow = nRow;
    // A merged cell is answered by its master, whose lines are then searched.
    if (pTable->GetMergeMaster(nColumn, nRow, &nMasterColumn, &nMasterRow, false))
    {
        nColumn = nMasterColumn;
        nRow = nMasterRow;
    }
    int nFirst = 0;
    int nCount = 0;
    pTable->GetCellLines(nColumn, nRow, &nFirst, &nCount);
    // A cell without usable lines falls back to the last line of the table's first paragraph.
    if (nCount <= 0 || nFirst < 0 || nFirst >= GetParagraphCount())
    {
        LastLineOf(block.nFirst, pParagraph, pLine, pLineTop);
        return;
    }
    const int nLast = std::min(GetParagraphCount() - 1, nFirst + nCount - 1);
    for (int p = nFirst; p <= nLast; ++p)
    {
        if (HitInParagraph(p, m_tops[static_cast<size_t>(p)], y, pLine, pLineTop))
        {
            *pParagraph = p;
            return;
        }
    }
    // Below the cell's text: its last line.
    LastLineOf(nLast, pParagraph, pLine, pLineTop);
}
