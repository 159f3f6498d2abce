// CTreeCtl: the connector codes of every row, computed after each rebuild and
// selection change (never while painting).
#include "TreeCtl.h"

#include "Shared/outline/TreeNode.h"

#include <algorithm>
#include <climits>

namespace
{
// Levels further right than this many pixels are never drawn (the tree does
// not scroll sideways), so their codes are not stored.
const int kStoredWidth = 16384;
const int kLevelCell = 14;
} // namespace

// Stores for each row only the levels that can carry a line: its own and its
// parent's level, the levels of through lines (which only a later row of
// that depth or less draws across the row), and none beyond the widest view.
// A deep chain thus stores two levels per row instead of its depth.
void CTreeCtl::AssignCodeStorage()
{
    const int nRows = GetRowCount();
    const int nMaxLevels = kStoredWidth / (kLevelCell * Scale()) + 2;
    const int nWalkFrom = TopDepth() + 1; // rows that start a walk
    int nSuffixMin = INT_MAX;              // least depth of the rows below
    for (int r = nRows - 1; r >= 0; --r)
    {
        Row& row = m_rows[r];
        const int nThrough = std::max(nSuffixMin, nWalkFrom) - 2;
        row.low = std::max(0, std::min(row.depth - 2, nThrough));
        row.count = std::max(0, std::min(row.depth, nMaxLevels) - row.low);
        nSuffixMin = std::min(nSuffixMin, row.depth);
    }
    size_t nCodes = 0;
    for (Row& row : m_rows)
    {
        row.codes = nCodes;
        nCodes += 2 * static_cast<size_t>(row.count);
    }
    m_codes.assign(nCodes, kNone);
}

uint8_t& CTreeCtl::CodeAt(int nRow, int nLevel, int nWhich)
{
    const Row& row = m_rows[nRow];
    const int k = nLevel - row.low;
    if (k < 0 || k >= row.count)
    {
        m_nSpareCode = kNone;
        return m_nSpareCode;
    }
    return m_codes[row.codes + 2 * k + nWhich];
}

void CTreeCtl::ComputeConnectors()
{
    std::fill(m_codes.begin(), m_codes.end(), static_cast<uint8_t>(kNone));
    ComputeLineCodes();
    ComputeHighlightCodes();
}

void CTreeCtl::ComputeLineCodes()
{
    const int nTop = TopDepth();
    const int nRows = GetRowCount();
    for (int r = nRows - 1; r >= 0; --r)
    {
        const int d = m_rows[r].depth;
        if (d <= nTop)
        {
            // A line down when children are displayed below it.
            if (d == nTop && r + 1 < nRows && m_rows[r + 1].depth > d)
            {
                LineCode(r, d - 1) = kLineDown;
            }
            continue;
        }
        if (LineCode(r, d - 1) == kNone)
        {
            LineCode(r, d - 1) = kStub;
        }
        uint8_t& parentLevel = LineCode(r, d - 2);
        if (parentLevel != kNone)
        {
            parentLevel = kBranch; // a later sibling's walk passed here
            continue;
        }
        parentLevel = kLastBranch;
        for (int j = r - 1; j >= 0; --j)
        {
            const int dj = m_rows[j].depth;
            if (dj >= d)
            {
                uint8_t& code = LineCode(j, d - 2);
                if (code == kNone)
                {
                    code = kThrough;
                    continue;
                }
                code = code == kStub || code == kStubDown ? kStubDown : kBranch;
                break;
            }
            if (dj == d - 1)
            {
                LineCode(j, d - 2) = kStubDown;
            }
            break;
        }
    }
}

void CTreeCtl::ComputeHighlightCodes()
{
    if (m_nCurrentRow < 0)
    {
        return;
    }
    const int nTop = TopDepth();
    int nColumn = m_rows[m_nCurrentRow].depth - 1;
    for (int r = m_nCurrentRow; r >= 0 && nColumn >= 0; --r)
    {
        const int d = m_rows[r].depth;
        if (nColumn >= d)
        {
            if (d <= nTop)
            {
                break;
            }
            continue;
        }
        bool bMovedLeft = false;
        while (nColumn >= 0 && (LineCode(r, nColumn) == kStub || LineCode(r, nColumn) == kStubDown))
        {
            const bool bOwnLevelOfCurrent = r == m_nCurrentRow && nColumn == d - 1;
            HighlightCode(r, nColumn) = bOwnLevelOfCurrent ? static_cast<uint8_t>(kStub) : LineCode(r, nColumn);
            --nColumn;
            bMovedLeft = true;
        }
        if (nColumn < 0)
        {
            break;
        }
        const uint8_t code = LineCode(r, nColumn);
        if (code == kNone)
        {
            break;
        }
        if (code == kThrough || code == kLastBranch)
        {
            HighlightCode(r, nColumn) = code;
        }
        else if (code == kBranch)
        {
            HighlightCode(r, nColumn) = bMovedLeft ? kLastBranch : kThrough;
        }
        else if (code == kLineDown && r != m_nCurrentRow)
        {
            HighlightCode(r, nColumn) = code;
        }
        if (d <= nTop)
        {
            break;
        }
    }
}
