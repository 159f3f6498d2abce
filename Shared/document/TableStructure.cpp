/*
 * Models a table as a row-major array of cells laid over consecutive document paragraphs, with
 * column widths in percent. A plain cell owns its lines and a merged cell none, so line lookups
 * add up the plain cells' counts in array order. Methods that change the structure edit cells and
 * widths first and then call Normalize, which completes the grid, merges cells without lines and
 * keeps the widths at a sum of 100. Merging, unmerging and loading also drop columns and rows
 * without a plain cell. Inserting and unmerging can report the lines of new cells, so that the
 * document can get matching paragraphs.
 */
#include "TableStructure.h"

#include "Shared/core/Logger.h"
#include "Shared/core/StoredDouble.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
const WORD kMaxVersion = 100;
// In pixels: the least width a dragged border leaves to the column on either side of it.
const int kMinDragGap = 8;
// Widths whose sum lies this close to 100 are in normal form: rescaling them
// again would only move them by rounding, a little on every load.
const double kWidthSumTolerance = 1e-7;

// A count read from an archive must fit in the bytes left; anything else is
// damaged data and takes the exception path of the loader.
void CheckArchiveCount(const CArchive& ar, int nCount, ULONGLONG nMinElementSize)
{
    if (!ar.CanHold(nCount, nMinElementSize))
    {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}
} // namespace

CTableStructure::CTableStructure()
{
    Reset();
}

// Copies the members exactly as they are, without Normalize. The assignment does normalise, so a
// copy made that way can differ from its source.
CTableStructure::CTableStructure(const CTableStructure& other)
{
    CopyMembers(other);
}

CTableStructure::~CTableStructure() = default;

CTableStructure& CTableStructure::operator=(const CTableStructure& other)
{
    if (this != &other)
    {
        CopyMembers(other);
        Normalize();
    }
    return *this;
}

void CTableStructure::CopyMembers(const CTableStructure& other)
{
    m_nColumns = other.m_nColumns;
    m_nFirstLine = other.m_nFirstLine;
    m_nWidth = other.m_nWidth;
    m_nPercent = other.m_nPercent;
    m_widths.Copy(other.m_widths);
    m_crBack = other.m_crBack;
    m_crBorder = other.m_crBorder;
    m_cells.Copy(other.m_cells);
    memcpy(m_reservedBytes, other.m_reservedBytes, sizeof(m_reservedBytes));
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        m_reservedStrings[i] = other.m_reservedStrings[i];
    }
}

// Leaves a state that IsValid refuses: no columns, no cells and first line -1. Create,
// CopySubTable and a load fill it, and Normalize raises the column count and first line to usable
// values.
void CTableStructure::Reset()
{
    m_nColumns = 0;
    m_nFirstLine = -1;
    m_nWidth = 0;
    m_nPercent = 0;
    m_widths.RemoveAll();
    m_crBack = DefaultColor;
    m_crBorder = GetDefaultTableBorderColor();
    m_cells.RemoveAll();
    memset(m_reservedBytes, 0, sizeof(m_reservedBytes));
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        m_reservedStrings[i].Empty();
    }
}

void CTableStructure::Create(int nColumns, int nRows, int nWidth, bool bWidthInPercent, COLORREF crBack,
                             COLORREF crBorder)
{
    try
    {
        Reset();
        // A table has at least one cell: no division by zero further on.
        m_nColumns = nColumns > 0 ? nColumns : 1;
        int nRowCount = nRows > 0 ? nRows : 1;
        m_nWidth = nWidth;
        m_nPercent = bWidthInPercent ? 1 : 0;
        m_crBack = crBack;
        m_crBorder = crBorder;
        m_nFirstLine = 0;
        // A new cell starts with the skin's border colour; DefaultColor makes the borders follow
        // crBorder instead. Its line count of 1 means that a table of 2 columns and 3 rows covers
        // 6 paragraphs.
        CTableCellAttributes cell;
        cell.m_crBorderTop = DefaultColor;
        cell.m_crBorderBottom = DefaultColor;
        cell.m_crBorderLeft = DefaultColor;
        cell.m_crBorderRight = DefaultColor;
        m_cells.SetSize(0);
        // The product is formed in INT_PTR, so on 64-bit builds a large column and row count does
        // not overflow int.
        m_cells.InsertAt(0, cell, static_cast<INT_PTR>(m_nColumns) * nRowCount);
        ResetWidthsEqual();
        Normalize();
    }
    catch (...)
    {
    }
}

void CTableStructure::CopySubTable(const CTableStructure& source, int nFirstCol, int nFirstRow, int nLastCol,
                                   int nLastRow)
{
    try
    {
        // Reset would wipe the source if it is this very table, so the work is done from a copy.
        if (&source == this)
        {
            CTableStructure copy(source);
            CopySubTable(copy, nFirstCol, nFirstRow, nLastCol, nLastRow);
            return;
        }
        Reset();
        if (nFirstCol < 0 || nFirstRow < 0 || nLastCol >= source.m_nColumns || nLastRow >= source.GetRowCount() ||
            nFirstCol > nLastCol || nFirstRow > nLastRow)
        {
            return;
        }
        m_nColumns = nLastCol - nFirstCol + 1;
        m_nWidth = source.m_nWidth;
        m_nPercent = source.m_nPercent;
        m_crBack = source.m_crBack;
        m_crBorder = source.m_crBorder;
        m_nFirstLine = 0;
        for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow)
        {
            for (int nCol = nFirstCol; nCol <= nLastCol; ++nCol)
            {
                CTableCellAttributes cell(*source.GetCell(nCol, nRow));
                // A cell on the left or top edge of the rectangle has lost the neighbour it
                // continued, so that merge flag has to go.
                if (nCol == nFirstCol)
                {
                    cell.m_bMergedLeft = false;
                }
                if (nRow == nFirstRow)
                {
                    cell.m_bMergedUp = false;
                }
                // A cell that just became plain still has the 0 lines of a merged one. Without a
                // line of its own, Normalize would merge it into a neighbour again.
                if (cell.IsPlain() && cell.m_nLineCount < 1)
                {
                    cell.m_nLineCount = 1;
                }
                m_cells.Add(cell);
            }
        }
        // The source widths sum to 100 only as a full set; a part of the columns starts with equal
        // widths instead.
        if (m_nColumns == source.m_nColumns)
        {
            m_widths.Copy(source.m_widths);
        }
        else
        {
            ResetWidthsEqual();
        }
        Normalize();
    }
    catch (...)
    {
    }
}

// The first line counts as well, so two tables of the same content at different places in a
// document are not equal.
bool CTableStructure::IsEqual(const CTableStructure& other) const
{
    if (m_nColumns != other.m_nColumns || m_nFirstLine != other.m_nFirstLine || m_nWidth != other.m_nWidth ||
        m_nPercent != other.m_nPercent || m_crBack != other.m_crBack || m_crBorder != other.m_crBorder ||
        m_widths.GetSize() != other.m_widths.GetSize() || m_cells.GetSize() != other.m_cells.GetSize() ||
        memcmp(m_reservedBytes, other.m_reservedBytes, sizeof(m_reservedBytes)) != 0)
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
    {
        if (!SameStoredDouble(m_widths[i], other.m_widths[i]))
        {
            return false;
        }
    }
    for (int i = 0; i < kReservedStringCount; ++i)
    {
        if (m_reservedStrings[i].Compare(other.m_reservedStrings[i]) != 0)
        {
            return false;
        }
    }
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (!m_cells[i].IsEqual(other.m_cells[i]))
        {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Archive

int CTableStructure::Serialize(CArchive& ar, WORD nVersion)
{
    return ar.IsLoading() ? LoadFrom(ar, nVersion) : StoreTo(ar, nVersion);
}

// A refused version changes nothing, but a later failure leaves the table partly overwritten, so
// after a result other than 0 its contents are not to be used.
int CTableStructure::LoadFrom(CArchive& ar, WORD nVersion)
{
    if (nVersion > kMaxVersion)
    {
        LogPrintf(L"Error: Cannot load Table structure, version number is unsupported - %d",
                  static_cast<int>(nVersion));
        return 1;
    }
    try
    {
        ar >> m_nColumns >> m_nFirstLine >> m_nWidth >> m_nPercent;
        // The check comes before SetSize, so a damaged count ends the load instead of asking for a
        // huge allocation.
        CheckArchiveCount(ar, m_nColumns, sizeof(double));
        m_widths.SetSize(m_nColumns);
        for (int i = 0; i < m_nColumns; ++i)
        {
            ar >> m_widths[i];
        }
        int nCells = 0;
        ar >> m_crBack >> m_crBorder >> nCells;
        CheckArchiveCount(ar, nCells, CTableCellAttributes::kMinArchiveSize);
        m_cells.SetSize(nCells);
        for (int i = 0; i < nCells; ++i)
        {
            int nResult = m_cells[i].Serialize(ar, nVersion);
            if (nResult != 0)
            {
                return nResult;
            }
        }
        if (ar.Read(m_reservedBytes, kReservedByteCount) != static_cast<UINT>(kReservedByteCount))
        {
            LogPrintf(L"Error: Cannot load Table structure reserved fields, object size is too small in storage "
                      L"file/location");
            return 2;
        }
        for (int i = 0; i < kReservedStringCount; ++i)
        {
            ar >> m_reservedStrings[i];
        }
        // Must come before Normalize, which replaces widths whose sum is not near 100 by equal
        // ones. Stored widths of 1 and 3 become 25 and 75 here; Normalize alone would make them 50
        // and 50.
        NormalizeWidths();
        Normalize();
        // Comes after Normalize because it looks at whole rows and columns and needs a complete
        // grid with settled merge flags.
        RemoveMergedOnlyLines();
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on loading Table structure object");
        return 2;
    }
}

int CTableStructure::StoreTo(CArchive& ar, WORD nVersion)
{
    try
    {
        // The archive holds no count of widths: the loader reads one for each column. Normalize
        // first brings the width array to that size, so the loop below stays inside it.
        Normalize();
        ar << m_nColumns << m_nFirstLine << m_nWidth << m_nPercent;
        for (int i = 0; i < m_nColumns; ++i)
        {
            ar << m_widths[i];
        }
        ar << m_crBack << m_crBorder << static_cast<int>(m_cells.GetSize());
        for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
        {
            int nResult = m_cells[i].Serialize(ar, nVersion);
            if (nResult != 0)
            {
                return nResult;
            }
        }
        ar.Write(m_reservedBytes, kReservedByteCount);
        for (int i = 0; i < kReservedStringCount; ++i)
        {
            ar << m_reservedStrings[i];
        }
        return 0;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Table structure object");
        return 2;
    }
}

// ---------------------------------------------------------------------------
// Counts and cells

int CTableStructure::GetRowCount() const
{
    // An incomplete last row is not counted: 7 cells in 3 columns are 2 rows until CompleteLastRow
    // fills the third. Without columns the answer is 0 rather than a division by zero.
    return m_nColumns > 0 ? static_cast<int>(m_cells.GetSize() / m_nColumns) : 0;
}

int CTableStructure::GetLineCount() const
{
    const LONGLONG nLines = SumOfLineCounts();
    // Sums beyond int are cut to INT_MAX, so the result never wraps to a negative count.
    return nLines > INT_MAX ? INT_MAX : static_cast<int>(nLines);
}

// In 64 bits: counts come from stored data and may add up beyond int.
LONGLONG CTableStructure::SumOfLineCounts() const
{
    LONGLONG nLines = 0;
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        // A merged cell may still hold a count, for instance after SetMergeFlags; its lines do not
        // belong to the table's total.
        if (m_cells[i].IsPlain())
        {
            nLines += m_cells[i].m_nLineCount;
        }
    }
    return nLines;
}

// Stores the values as given; a percentage above 100 or a width below 1 is corrected by the next
// Normalize.
void CTableStructure::SetWidth(int nWidth, bool bPercent)
{
    m_nWidth = nWidth;
    m_nPercent = bPercent ? 1 : 0;
}

int CTableStructure::CellIndex(int nCol, int nRow) const
{
    // The column needs its own check, since a column past the end would land on a cell of the next
    // row. A row past the end is caught by the array size below.
    if (nCol < 0 || nRow < 0 || nCol >= m_nColumns)
    {
        return -1;
    }
    // With 4 columns, column 1 of row 2 is cell 2 * 4 + 1 = 9.
    INT_PTR nIndex = static_cast<INT_PTR>(nRow) * m_nColumns + nCol;
    return nIndex < m_cells.GetSize() ? static_cast<int>(nIndex) : -1;
}

CTableCellAttributes* CTableStructure::GetCell(int nCol, int nRow)
{
    return GetCellAt(CellIndex(nCol, nRow));
}

const CTableCellAttributes* CTableStructure::GetCell(int nCol, int nRow) const
{
    return GetCellAt(CellIndex(nCol, nRow));
}

CTableCellAttributes* CTableStructure::GetCellAt(int nIndex)
{
    return nIndex >= 0 && nIndex < m_cells.GetSize() ? &m_cells[nIndex] : nullptr;
}

const CTableCellAttributes* CTableStructure::GetCellAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_cells.GetSize() ? &m_cells[nIndex] : nullptr;
}

bool CTableStructure::GetCellOfLine(int nLine, int* pCol, int* pRow, bool bToAreaEnd) const
{
    int nOffset = nLine - m_nFirstLine;
    if (nLine < m_nFirstLine || nOffset >= GetLineCount() || m_nColumns < 1)
    {
        return false;
    }
    // Callers that pass neither pointer ask only whether the table covers the line.
    if (pCol == nullptr && pRow == nullptr)
    {
        return true;
    }
    int nStart = 0;
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (!m_cells[i].IsPlain())
        {
            continue;
        }
        nStart += m_cells[i].m_nLineCount;
        if (nOffset < nStart)
        {
            int nCol = static_cast<int>(i % m_nColumns);
            int nRow = static_cast<int>(i / m_nColumns);
            // The owner of a line is the top-left cell of a merged area; with bToAreaEnd the
            // area's last column and row are reported instead.
            if (bToAreaEnd)
            {
                GetMergeExtent(nCol, nRow, nullptr, nullptr, &nCol, &nRow);
            }
            if (pCol != nullptr)
            {
                *pCol = nCol;
            }
            if (pRow != nullptr)
            {
                *pRow = nRow;
            }
            return true;
        }
    }
    return false;
}

// First document line of the cell at nIndex: the lines of the plain cells before it.
int CTableStructure::LineOfCellIndex(int nIndex) const
{
    int nLine = m_nFirstLine;
    for (int i = 0; i < nIndex && i < m_cells.GetSize(); ++i)
    {
        if (m_cells[i].IsPlain())
        {
            nLine += m_cells[i].m_nLineCount;
        }
    }
    return nLine;
}

// Gives a merged cell the lines of the plain cell it continues. Outside the table the outputs are
// the table's first line and a count of 1, not an error.
void CTableStructure::GetCellLines(int nCol, int nRow, int* pFirst, int* pCount) const
{
    int nFirst = m_nFirstLine;
    int nCount = 1;
    int nMasterCol = nCol;
    int nMasterRow = nRow;
    if (CellIndex(nCol, nRow) >= 0)
    {
        // Returns false for a plain cell and leaves the outputs alone, so the cell's own position
        // set above stays in use.
        GetMergeMaster(nCol, nRow, &nMasterCol, &nMasterRow, false);
        int nIndex = CellIndex(nMasterCol, nMasterRow);
        nFirst = LineOfCellIndex(nIndex);
        nCount = m_cells[nIndex].m_nLineCount;
    }
    if (pFirst != nullptr)
    {
        *pFirst = nFirst;
    }
    if (pCount != nullptr)
    {
        *pCount = nCount;
    }
}

// The row's lines begin at its first plain cell; a row whose first cell is
// merged still has a definite first line (-1 outside the table).
int CTableStructure::GetRowFirstLine(int nRow) const
{
    int nIndex = CellIndex(0, nRow);
    if (nIndex < 0)
    {
        return -1;
    }
    return LineOfCellIndex(nIndex);
}

// Gives the cell's own stored count, without looking up the master: normally 0 for a merged cell,
// and -1 outside the table.
int CTableStructure::GetCellLineCount(int nCol, int nRow) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    return pCell != nullptr ? pCell->m_nLineCount : -1;
}

// Does not normalise. A cell set to 0 lines keeps its place until the next Normalize merges it
// into a neighbour.
void CTableStructure::SetCellLineCount(int nCol, int nRow, int nCount)
{
    CTableCellAttributes* pCell = GetCell(nCol, nRow);
    if (pCell != nullptr)
    {
        pCell->m_nLineCount = nCount;
    }
}

bool CTableStructure::IsPlainCell(int nCol, int nRow) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    return pCell != nullptr && pCell->IsPlain();
}

// ---------------------------------------------------------------------------
// Merged areas

bool CTableStructure::IsMergedLeft(int nCol, int nRow) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    return pCell != nullptr && pCell->m_bMergedLeft;
}

bool CTableStructure::IsMergedUp(int nCol, int nRow) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    return pCell != nullptr && pCell->m_bMergedUp;
}

// Finds the cell that a merged cell continues. For a plain cell it returns true only with
// bIncludeMasters and if the cell to its right or below continues it. The outputs are written only
// on true, so callers can preset them with the cell itself.
bool CTableStructure::GetMergeMaster(int nCol, int nRow, int* pCol, int* pRow, bool bIncludeMasters) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    if (pCell == nullptr)
    {
        return false;
    }
    int nMasterCol = nCol;
    int nMasterRow = nRow;
    bool bFound = false;
    if (!pCell->IsPlain())
    {
        // Goes left first, then up. In an area from (1,1) to (2,2), cell (2,2) leads left to
        // (1,2), which is merged up only, and from there to (1,1).
        while (nMasterCol > 0 && IsMergedLeft(nMasterCol, nMasterRow))
        {
            --nMasterCol;
        }
        while (nMasterRow > 0 && IsMergedUp(nMasterCol, nMasterRow))
        {
            --nMasterRow;
        }
        bFound = true;
    }
    else if (bIncludeMasters)
    {
        bFound = IsMergedLeft(nCol + 1, nRow) || IsMergedUp(nCol, nRow + 1);
    }
    if (bFound)
    {
        if (pCol != nullptr)
        {
            *pCol = nMasterCol;
        }
        if (pRow != nullptr)
        {
            *pRow = nMasterRow;
        }
    }
    return bFound;
}

void CTableStructure::GetMergeFlags(int nCol, int nRow, bool* pMergedLeft, bool* pRightMergedLeft, bool* pMergedUp,
                                    bool* pBelowMergedUp) const
{
    if (pMergedLeft != nullptr)
    {
        *pMergedLeft = IsMergedLeft(nCol, nRow);
    }
    if (pRightMergedLeft != nullptr)
    {
        *pRightMergedLeft = IsMergedLeft(nCol + 1, nRow);
    }
    if (pMergedUp != nullptr)
    {
        *pMergedUp = IsMergedUp(nCol, nRow);
    }
    if (pBelowMergedUp != nullptr)
    {
        *pBelowMergedUp = IsMergedUp(nCol, nRow + 1);
    }
}

// Walks from the given cell along its own row and column until the merge flags stop. It does not
// look at the area's other cells, so WidenToWholeAreas asks from the master. A cell outside the
// table is returned as its own extent.
void CTableStructure::GetMergeExtent(int nCol, int nRow, int* pFirstCol, int* pFirstRow, int* pLastCol,
                                     int* pLastRow) const
{
    int nFirstCol = nCol;
    int nFirstRow = nRow;
    int nLastCol = nCol;
    int nLastRow = nRow;
    if (GetCell(nCol, nRow) != nullptr)
    {
        while (nFirstCol > 0 && IsMergedLeft(nFirstCol, nRow))
        {
            --nFirstCol;
        }
        while (nFirstRow > 0 && IsMergedUp(nCol, nFirstRow))
        {
            --nFirstRow;
        }
        while (IsMergedLeft(nLastCol + 1, nRow))
        {
            ++nLastCol;
        }
        while (IsMergedUp(nCol, nLastRow + 1))
        {
            ++nLastRow;
        }
    }
    if (pFirstCol != nullptr)
    {
        *pFirstCol = nFirstCol;
    }
    if (pFirstRow != nullptr)
    {
        *pFirstRow = nFirstRow;
    }
    if (pLastCol != nullptr)
    {
        *pLastCol = nLastCol;
    }
    if (pLastRow != nullptr)
    {
        *pLastRow = nLastRow;
    }
}

void CTableStructure::SetMergeFlags(int nCol, int nRow, bool bMergedUp, bool bMergedLeft)
{
    if (GetCell(nCol, nRow) != nullptr)
    {
        SetMergeBits(nCol, nRow, bMergedUp, bMergedLeft);
        Normalize();
    }
}

// Changes the flags without Normalize and without handing lines over: a cell that turns merged
// keeps its count, but its lines drop out of the table's total. MergeCells is the way to merge and
// keep the lines.
void CTableStructure::SetMergeBits(int nCol, int nRow, bool bMergedUp, bool bMergedLeft)
{
    CTableCellAttributes* pCell = GetCell(nCol, nRow);
    if (pCell == nullptr)
    {
        return;
    }
    // Clearing a flag is always accepted; setting it is ignored in the first row, which has no
    // cell above to continue. The same holds below for the first column.
    if (!bMergedUp || nRow > 0)
    {
        pCell->m_bMergedUp = bMergedUp;
    }
    if (!bMergedLeft || nCol > 0)
    {
        pCell->m_bMergedLeft = bMergedLeft;
    }
    // What Normalize makes of this cell: a plain cell without lines
    // continues its left neighbour, else the one above.
    if (pCell->IsPlain() && pCell->m_nLineCount <= 0)
    {
        // Cell (0,0) has neither neighbour, so both flags come out false and it stays plain with
        // no lines.
        pCell->m_nLineCount = 0;
        pCell->m_bMergedLeft = nCol > 0;
        pCell->m_bMergedUp = nCol == 0 && nRow > 0;
    }
}

// Grows the rectangle until every merged area it touches lies inside it, so
// that its top-left cell is a plain master and no area is cut in two.
void CTableStructure::WidenToWholeAreas(int& nFirstCol, int& nFirstRow, int& nLastCol, int& nLastRow) const
{
    // Each growth starts the scan over, because the added columns or rows may touch further areas.
    // If an area covers columns 1 and 2 of row 0, the rectangle of columns 0 to 1 grows to column
    // 2 and is then scanned again. It ends when a whole scan changes nothing.
    bool bGrown = true;
    while (bGrown)
    {
        bGrown = false;
        for (int nRow = nFirstRow; nRow <= nLastRow && !bGrown; ++nRow)
        {
            for (int nCol = nFirstCol; nCol <= nLastCol && !bGrown; ++nCol)
            {
                // Preset with the cell itself, since GetMergeMaster writes nothing for a plain
                // cell.
                int nMasterCol = nCol;
                int nMasterRow = nRow;
                GetMergeMaster(nCol, nRow, &nMasterCol, &nMasterRow, false);
                int nAreaFirstCol = 0;
                int nAreaFirstRow = 0;
                int nAreaLastCol = 0;
                int nAreaLastRow = 0;
                GetMergeExtent(nMasterCol, nMasterRow, &nAreaFirstCol, &nAreaFirstRow, &nAreaLastCol, &nAreaLastRow);
                nAreaFirstCol = nMasterCol < nAreaFirstCol ? nMasterCol : nAreaFirstCol;
                nAreaFirstRow = nMasterRow < nAreaFirstRow ? nMasterRow : nAreaFirstRow;
                bGrown = nAreaFirstCol < nFirstCol || nAreaFirstRow < nFirstRow || nAreaLastCol > nLastCol ||
                         nAreaLastRow > nLastRow;
                nFirstCol = nAreaFirstCol < nFirstCol ? nAreaFirstCol : nFirstCol;
                nFirstRow = nAreaFirstRow < nFirstRow ? nAreaFirstRow : nFirstRow;
                nLastCol = nAreaLastCol > nLastCol ? nAreaLastCol : nLastCol;
                nLastRow = nAreaLastRow > nLastRow ? nAreaLastRow : nLastRow;
            }
        }
    }
}

// Only plain cells own lines: the master takes theirs, so the table keeps
// covering the same paragraphs.
void CTableStructure::MergeCells(int nFirstCol, int nFirstRow, int nLastCol, int nLastRow)
{
    try
    {
        if (GetCell(nFirstCol, nFirstRow) == nullptr || GetCell(nLastCol, nLastRow) == nullptr ||
            nLastCol < nFirstCol || nLastRow < nFirstRow)
        {
            return;
        }
        WidenToWholeAreas(nFirstCol, nFirstRow, nLastCol, nLastRow);
        CTableCellAttributes* pMaster = GetCell(nFirstCol, nFirstRow);
        // The master has to be plain to own the lines. If widening ended on a merged corner,
        // nothing is changed.
        if (!pMaster->IsPlain())
        {
            return;
        }
        for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow)
        {
            for (int nCol = nFirstCol; nCol <= nLastCol; ++nCol)
            {
                if (nCol == nFirstCol && nRow == nFirstRow)
                {
                    continue;
                }
                CTableCellAttributes* pCell = GetCell(nCol, nRow);
                // Counts left in cells that are already merged belong to nobody and must not be
                // added. Four plain cells of one line each end as a master with 4 lines and three
                // cells with 0.
                if (pCell->IsPlain())
                {
                    pMaster->m_nLineCount += pCell->m_nLineCount;
                }
                pCell->m_nLineCount = 0;
                // Flags that were already set are kept. In a merge of two by two, the cell on the
                // right gets only the left flag, the cell below only the up flag and the last one
                // both.
                pCell->m_bMergedLeft = pCell->m_bMergedLeft || nCol > nFirstCol;
                pCell->m_bMergedUp = pCell->m_bMergedUp || nRow > nFirstRow;
            }
        }
        Normalize();
        // Merging the two cells of a one-row table leaves the second column without a plain cell.
        // It is removed here and its width goes to the first, so the table ends with one column.
        RemoveMergedOnlyLines();
    }
    catch (...)
    {
    }
}

// The parameters come as columns first, then rows, unlike MergeCells, which takes first column,
// first row, last column, last row.
void CTableStructure::UnmergeCells(int nFirstCol, int nLastCol, int nFirstRow, int nLastRow, CIntArray* pNewLines)
{
    try
    {
        for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow)
        {
            for (int nCol = nFirstCol; nCol <= nLastCol; ++nCol)
            {
                CTableCellAttributes* pCell = GetCell(nCol, nRow);
                if (pCell == nullptr || pCell->IsPlain())
                {
                    continue;
                }
                pCell->m_bMergedLeft = false;
                pCell->m_bMergedUp = false;
                // The former master keeps all its lines, so the freed cell needs a new paragraph,
                // which is what pNewLines reports.
                pCell->m_nLineCount = 1;
                if (pNewLines != nullptr)
                {
                    int nLine = 0;
                    GetCellLines(nCol, nRow, &nLine, nullptr);
                    pNewLines->Add(nLine);
                }
            }
        }
        Normalize();
        RemoveMergedOnlyLines();
    }
    catch (...)
    {
    }
}

// ---------------------------------------------------------------------------
// Structure

void CTableStructure::InsertColumn(int nIndex, CIntArray* pNewLines, bool bBefore)
{
    try
    {
        int nOldColumns = m_nColumns;
        int nRows = GetRowCount();
        if (nOldColumns < 1 || nRows < 1 || nIndex < 0 || nIndex > nOldColumns)
        {
            return;
        }
        // The new column takes its attributes and width from the column before nIndex, or from the
        // one now at nIndex if bBefore is false. At the edges the attributes come from the nearest
        // column instead.
        int nTemplate = bBefore ? nIndex - 1 : nIndex;
        int nSource = nTemplate < 0 ? 0 : (nTemplate >= nOldColumns ? nOldColumns - 1 : nTemplate);
        // Read before the arrays change. For a template past the last column this is 1.0, the
        // answer of GetColumnWidth outside the table.
        double dWidth = GetColumnWidth(nTemplate);
        // From the last row up, so that earlier insertions do not move later ones.
        for (int nRow = nRows - 1; nRow >= 0; --nRow)
        {
            CTableCellAttributes cell(m_cells[CellIndex(nSource, nRow)]);
            // If the cell now at nIndex continues its left neighbour, the new cell lies inside
            // that merged area and has to continue it too, or the area would be cut in two. The
            // rows still to be handled keep their old indexes, so this lookup is right.
            cell.m_bMergedLeft = nIndex > 0 && nIndex < nOldColumns && IsMergedLeft(nIndex, nRow);
            cell.m_nLineCount = cell.IsPlain() ? 1 : 0;
            m_cells.InsertAt(static_cast<INT_PTR>(nRow) * nOldColumns + nIndex, cell);
        }
        // Raised only now, because CellIndex in the loop above counts in the old columns.
        m_nColumns = nOldColumns + 1;
        if (nTemplate < 0)
        {
            // A column inserted before the first one has no template, so all widths become equal.
            m_widths.InsertAt(nIndex, 0.0);
            ResetWidthsEqual();
        }
        else
        {
            // Widths of 50 and 50 with a copy of the first become 50, 50 and 50, which rescaling
            // turns into about 33.3 each.
            m_widths.InsertAt(nIndex, dWidth);
            RescaleWidthsTo100();
        }
        if (pNewLines != nullptr)
        {
            // Needs the new column count and goes from the top row down, so that a reported line
            // includes the new cells above it.
            for (int nRow = 0; nRow < nRows; ++nRow)
            {
                AppendNewCellLine(nIndex, nRow, pNewLines);
            }
        }
        Normalize();
    }
    catch (...)
    {
    }
}

// Works like InsertColumn, with rows for columns; the widths are not touched.
void CTableStructure::InsertRow(int nIndex, CIntArray* pNewLines, bool bBefore)
{
    try
    {
        int nOldRows = GetRowCount();
        if (m_nColumns < 1 || nOldRows < 1 || nIndex < 0 || nIndex > nOldRows)
        {
            return;
        }
        int nTemplate = bBefore ? nIndex - 1 : nIndex;
        int nSource = nTemplate < 0 ? 0 : (nTemplate >= nOldRows ? nOldRows - 1 : nTemplate);
        // The row is built aside and inserted in one go, so the cells it is copied from do not
        // move while they are read.
        CTableCellArray newRow;
        for (int nCol = 0; nCol < m_nColumns; ++nCol)
        {
            CTableCellAttributes cell(m_cells[CellIndex(nCol, nSource)]);
            // A row placed inside an area that spans rows has to continue it. With the area's
            // second row at nIndex, the new cell is merged up and owns no line.
            cell.m_bMergedUp = nIndex > 0 && nIndex < nOldRows && IsMergedUp(nCol, nIndex);
            cell.m_nLineCount = cell.IsPlain() ? 1 : 0;
            newRow.Add(cell);
        }
        m_cells.InsertAt(static_cast<INT_PTR>(nIndex) * m_nColumns, &newRow);
        if (pNewLines != nullptr)
        {
            for (int nCol = 0; nCol < m_nColumns; ++nCol)
            {
                AppendNewCellLine(nCol, nIndex, pNewLines);
            }
        }
        Normalize();
    }
    catch (...)
    {
    }
}

// A new cell inside a merged area owns no lines, so no paragraph is reported for it.
void CTableStructure::AppendNewCellLine(int nCol, int nRow, CIntArray* pNewLines) const
{
    if (IsPlainCell(nCol, nRow))
    {
        int nLine = 0;
        GetCellLines(nCol, nRow, &nLine, nullptr);
        pNewLines->Add(nLine);
    }
}

// Inserts the rows before nRow, or behind the last row if nRow equals the row count. Line counts
// and merge flags are taken over as they are, and no new lines are reported.
void CTableStructure::CopyRows(int nRow, const CTableStructure& source, int nFirstSourceRow, int nRowCount)
{
    try
    {
        if (&source == this)
        {
            // Inserting into the array would move the rows being read, so copying within one table
            // works from a copy.
            CTableStructure copy(source);
            CopyRows(nRow, copy, nFirstSourceRow, nRowCount);
            return;
        }
        // Rows of another column count would break the grid.
        if (source.m_nColumns != m_nColumns || m_nColumns < 1 || nRowCount < 1 || nFirstSourceRow < 0 ||
            nFirstSourceRow + nRowCount > source.GetRowCount() || nRow < 0 || nRow > GetRowCount())
        {
            return;
        }
        CTableCellArray rows;
        for (int r = nFirstSourceRow; r < nFirstSourceRow + nRowCount; ++r)
        {
            for (int c = 0; c < m_nColumns; ++c)
            {
                rows.Add(*source.GetCell(c, r));
            }
        }
        m_cells.InsertAt(static_cast<INT_PTR>(nRow) * m_nColumns, &rows);
        Normalize();
    }
    catch (...)
    {
    }
}

void CTableStructure::DeleteColumn(int nIndex)
{
    try
    {
        if (nIndex < 0 || nIndex >= m_nColumns || m_nColumns < 1)
        {
            return;
        }
        RemoveColumnAt(nIndex);
        // Rescaled before Normalize, so the remaining columns keep their proportions: 50, 25 and
        // 25 without the first become 50 and 50. Normalize would see a sum of 50 and make the
        // widths equal whatever they were.
        RescaleWidthsTo100();
        Normalize();
    }
    catch (...)
    {
    }
}

void CTableStructure::DeleteRows(int nFirstRow, int nCount)
{
    try
    {
        int nRows = GetRowCount();
        if (nFirstRow < 0 || nCount < 1 || nFirstRow >= nRows)
        {
            return;
        }
        // A count that reaches past the end is cut: from row 3 of 5, a count of 10 removes rows 3
        // and 4.
        int nLast = nFirstRow + nCount > nRows ? nRows : nFirstRow + nCount;
        // Removing from the last row up keeps the indexes of the rows still to go.
        for (int nRow = nLast - 1; nRow >= nFirstRow; --nRow)
        {
            RemoveRowAt(nRow);
        }
        // With all rows deleted the table stays empty and is not normalised.
        if (!m_cells.IsEmpty())
        {
            Normalize();
        }
    }
    catch (...)
    {
    }
}

// Removes a column's cells and width. A new first column cannot continue a
// cell to its left.
void CTableStructure::RemoveColumnAt(int nCol)
{
    int nRows = GetRowCount();
    // From the last row up, so a removed cell does not shift the rows still to be handled. The old
    // column count must hold until the loop ends.
    for (int nRow = nRows - 1; nRow >= 0; --nRow)
    {
        m_cells.RemoveAt(static_cast<INT_PTR>(nRow) * m_nColumns + nCol);
    }
    if (nCol < m_widths.GetSize())
    {
        m_widths.RemoveAt(nCol);
    }
    --m_nColumns;
    if (nCol == 0)
    {
        // Runs after the count was lowered, so the index finds the new first column.
        for (int nRow = 0; nRow < nRows && m_nColumns > 0; ++nRow)
        {
            m_cells[static_cast<INT_PTR>(nRow) * m_nColumns].m_bMergedLeft = false;
        }
    }
}

void CTableStructure::RemoveRowAt(int nRow)
{
    m_cells.RemoveAt(static_cast<INT_PTR>(nRow) * m_nColumns, m_nColumns);
    // The row that moves up to the top has no row above, so its cells must not stay merged up.
    if (nRow == 0)
    {
        for (int nCol = 0; nCol < m_nColumns && nCol < m_cells.GetSize(); ++nCol)
        {
            m_cells[nCol].m_bMergedUp = false;
        }
    }
}

// Each kind in one pass over the cells: a table may have thousands of them.
void CTableStructure::RemoveMergedOnlyLines()
{
    try
    {
        std::vector<bool> removed;
        // Columns go before rows, and the rows are then judged on the narrowed grid. Removed cells
        // own no lines, so the table still covers the same paragraphs.
        const int nRemoved = MarkMergedOnlyColumns(removed);
        if (nRemoved > 0)
        {
            RemoveMarkedColumns(removed, nRemoved);
        }
        RemoveMergedOnlyRows();
        NormalizeWidths();
    }
    catch (...)
    {
    }
}

// From the last column to the first, the columns without a plain cell, as
// long as one column is left; returns how many.
int CTableStructure::MarkMergedOnlyColumns(std::vector<bool>& removed) const
{
    removed.assign(static_cast<size_t>(m_nColumns > 0 ? m_nColumns : 0), false);
    int nLeft = m_nColumns;
    // If none of three columns has a plain cell, columns 2 and 1 are marked and column 0 is kept.
    for (int nCol = m_nColumns - 1; nCol >= 0 && nLeft > 1; --nCol)
    {
        if (!ColumnHasPlainCell(nCol))
        {
            removed[nCol] = true;
            --nLeft;
        }
    }
    return m_nColumns - nLeft;
}

// A removed column's width goes to the column on its left (through removed
// ones); a new first column cannot continue a cell to its left.
void CTableStructure::RemoveMarkedColumns(const std::vector<bool>& removed, int nRemoved)
{
    const int nOldColumns = m_nColumns;
    // Cells behind the last full row belong to no column here and are kept.
    const INT_PTR nFull = static_cast<INT_PTR>(GetRowCount()) * nOldColumns;
    int nColumnsNow = nOldColumns;
    for (int nCol = nOldColumns - 1; nCol >= 0; --nCol)
    {
        if (!removed[nCol])
        {
            continue;
        }
        const bool bHasWidth = nCol < m_widths.GetSize();
        const double dWidth = nCol < nColumnsNow && bHasWidth ? m_widths[nCol] : 1.0;
        if (bHasWidth)
        {
            m_widths.RemoveAt(nCol);
        }
        --nColumnsNow;
        if (nCol > 0 && nCol - 1 < m_widths.GetSize())
        {
            // Because the loop goes from right to left, a width can pass through several removed
            // columns. With 40, 30, 20 and 10 and columns 1 and 2 removed, 20 makes column 1 50,
            // which makes column 0 90, so 90 and 10 remain.
            m_widths[nCol - 1] += dWidth;
        }
    }
    // Moves the kept cells forward in one pass. The test uses the old column count, as index i
    // still refers to the old layout.
    INT_PTR nTo = 0;
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (i < nFull && removed[i % nOldColumns])
        {
            continue;
        }
        if (nTo != i)
        {
            m_cells[nTo] = m_cells[i];
        }
        ++nTo;
    }
    m_cells.SetSize(nTo);
    m_nColumns = nOldColumns - nRemoved;
    // If column 0 went, its width had no column to go to; NormalizeWidths in the caller makes up
    // for that. The loop then clears the left flag in the new first column.
    if (removed[0])
    {
        for (INT_PTR i = 0; i < nFull / nOldColumns && m_nColumns > 0; ++i)
        {
            m_cells[i * m_nColumns].m_bMergedLeft = false;
        }
    }
}

// From the last row to the first, rows without a plain cell go, as long as
// one row is left; a new first row cannot continue a cell above it.
void CTableStructure::RemoveMergedOnlyRows()
{
    const int nRows = GetRowCount();
    std::vector<bool> removed(static_cast<size_t>(nRows), false);
    int nLeft = nRows;
    // The count of rows left keeps the last one from going, so a table never loses its whole grid
    // here.
    for (int nRow = nRows - 1; nRow >= 0 && nLeft > 1; --nRow)
    {
        if (!RowHasPlainCell(nRow))
        {
            removed[nRow] = true;
            --nLeft;
        }
    }
    // Nothing is marked in the usual case, and the pass over the cells is saved.
    if (nLeft == nRows)
    {
        return;
    }
    const INT_PTR nFull = static_cast<INT_PTR>(nRows) * m_nColumns;
    INT_PTR nTo = 0;
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (i < nFull && removed[i / m_nColumns])
        {
            continue;
        }
        if (nTo != i)
        {
            m_cells[nTo] = m_cells[i];
        }
        ++nTo;
    }
    m_cells.SetSize(nTo);
    if (removed[0])
    {
        for (int nCol = 0; nCol < m_nColumns && nCol < m_cells.GetSize(); ++nCol)
        {
            m_cells[nCol].m_bMergedUp = false;
        }
    }
}

bool CTableStructure::ColumnHasPlainCell(int nCol) const
{
    for (int nRow = 0; nRow < GetRowCount(); ++nRow)
    {
        if (IsPlainCell(nCol, nRow))
        {
            return true;
        }
    }
    return false;
}

bool CTableStructure::RowHasPlainCell(int nRow) const
{
    for (int nCol = 0; nCol < m_nColumns; ++nCol)
    {
        if (IsPlainCell(nCol, nRow))
        {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Colours

COLORREF CTableStructure::GetCellBackColor(int nCol, int nRow) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    // DefaultColor in the cell, or a position outside the table, gives the table's own colour.
    return pCell != nullptr && pCell->m_crBack != DefaultColor ? pCell->m_crBack : m_crBack;
}

void CTableStructure::SetCellBackColor(int nCol, int nRow, COLORREF cr)
{
    CTableCellAttributes* pCell = GetCell(nCol, nRow);
    if (pCell != nullptr)
    {
        pCell->m_crBack = cr;
    }
}

void CTableStructure::GetCellBorderColors(int nCol, int nRow, COLORREF* pLeft, COLORREF* pRight, COLORREF* pTop,
                                          COLORREF* pBottom) const
{
    const CTableCellAttributes* pCell = GetCell(nCol, nRow);
    // The pointer to member lets the four borders share one rule: the cell's own colour, unless it
    // is DefaultColor or there is no cell, else the table's border colour.
    auto effective = [this, pCell](COLORREF CTableCellAttributes::*member) {
        return pCell != nullptr && pCell->*member != DefaultColor ? pCell->*member : m_crBorder;
    };
    if (pLeft != nullptr)
    {
        *pLeft = effective(&CTableCellAttributes::m_crBorderLeft);
    }
    if (pRight != nullptr)
    {
        *pRight = effective(&CTableCellAttributes::m_crBorderRight);
    }
    if (pTop != nullptr)
    {
        *pTop = effective(&CTableCellAttributes::m_crBorderTop);
    }
    if (pBottom != nullptr)
    {
        *pBottom = effective(&CTableCellAttributes::m_crBorderBottom);
    }
}

// Ignores a null colour, which means that border stays as it is, and a cell outside the table. The
// mirroring in SetCellBorderColors relies on the latter when it reaches past the table's edge.
void CTableStructure::SetBorderColorOf(int nCol, int nRow, COLORREF CTableCellAttributes::*member,
                                       const COLORREF* pColor)
{
    CTableCellAttributes* pCell = GetCell(nCol, nRow);
    if (pCell != nullptr && pColor != nullptr)
    {
        pCell->*member = *pColor;
    }
}

// An edge between two cells has a colour on either side. With bMirror the cells next door get the
// same colour on their facing border, so both sides agree.
void CTableStructure::SetCellBorderColors(int nCol, int nRow, const COLORREF* pLeft, const COLORREF* pRight,
                                          const COLORREF* pTop, const COLORREF* pBottom, bool bMirror)
{
    if (GetCell(nCol, nRow) == nullptr)
    {
        return;
    }
    SetBorderColorOf(nCol, nRow, &CTableCellAttributes::m_crBorderLeft, pLeft);
    SetBorderColorOf(nCol, nRow, &CTableCellAttributes::m_crBorderRight, pRight);
    SetBorderColorOf(nCol, nRow, &CTableCellAttributes::m_crBorderTop, pTop);
    SetBorderColorOf(nCol, nRow, &CTableCellAttributes::m_crBorderBottom, pBottom);
    if (!bMirror)
    {
        return;
    }
    int nFirstCol = 0;
    int nFirstRow = 0;
    int nLastCol = 0;
    int nLastRow = 0;
    // The neighbours are those around the whole merged area. For an area over columns 1 and 2 of
    // row 1, pTop also goes to the bottom borders of (1,0) and (2,0).
    GetMergeExtent(nCol, nRow, &nFirstCol, &nFirstRow, &nLastCol, &nLastRow);
    for (int c = nFirstCol; c <= nLastCol; ++c)
    {
        SetBorderColorOf(c, nFirstRow - 1, &CTableCellAttributes::m_crBorderBottom, pTop);
        SetBorderColorOf(c, nLastRow + 1, &CTableCellAttributes::m_crBorderTop, pBottom);
    }
    for (int r = nFirstRow; r <= nLastRow; ++r)
    {
        SetBorderColorOf(nFirstCol - 1, r, &CTableCellAttributes::m_crBorderRight, pLeft);
        SetBorderColorOf(nLastCol + 1, r, &CTableCellAttributes::m_crBorderLeft, pRight);
    }
}

// ---------------------------------------------------------------------------
// Widths and geometry

double CTableStructure::GetColumnWidth(int nIndex) const
{
    // The 1.0 stands in for a missing width, so callers can add widths up without checking the
    // array.
    return nIndex >= 0 && nIndex < m_nColumns && nIndex < m_widths.GetSize() ? m_widths[nIndex] : 1.0;
}

// Sets one width without rescaling the others; the caller has to keep the sum at 100, as
// DragColumnBorder does by changing two columns together.
void CTableStructure::SetColumnWidth(int nIndex, double dWidth)
{
    if (nIndex >= 0 && nIndex < m_nColumns && nIndex < m_widths.GetSize())
    {
        m_widths[nIndex] = dWidth;
    }
}

double CTableStructure::SumOfWidths() const
{
    double dSum = 0.0;
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
    {
        dSum += m_widths[i];
    }
    return dSum;
}

void CTableStructure::ResetWidthsEqual()
{
    m_widths.SetSize(m_nColumns > 0 ? m_nColumns : 0);
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
    {
        // Four columns get 25.0 each. With no columns the array is empty and the division is not
        // reached.
        m_widths[i] = 100.0 / m_nColumns;
    }
}

void CTableStructure::RescaleWidthsTo100()
{
    double dSum = SumOfWidths();
    // Widths of 1 and 3 give the factor 25 and become 25 and 75. A sum of 0 would divide by zero;
    // the factor used then leaves zero widths at 0, and NormalizeCore makes them equal later.
    double dFactor = dSum != 0.0 ? 100.0 / dSum : 100.0;
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
    {
        m_widths[i] *= dFactor;
    }
}

void CTableStructure::NormalizeWidths()
{
    if (HasDamagedWidths())
    {
        ResetWidthsEqual();
    }
    else if (std::fabs(SumOfWidths() - 100.0) > kWidthSumTolerance)
    {
        RescaleWidthsTo100();
    }
}

// A width that is not a finite number of at least 0, or widths whose sum is
// not finite, cannot be laid out: they come from damaged data.
bool CTableStructure::HasDamagedWidths() const
{
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
    {
        if (!std::isfinite(m_widths[i]) || m_widths[i] < 0.0)
        {
            return true;
        }
    }
    return !std::isfinite(SumOfWidths());
}

int CTableStructure::GetTableWidthPx(const RECT& area) const
{
    int nWidth = m_nWidth;
    if (m_nPercent != 0)
    {
        // Computed in 64 bits, since width times percent can exceed int, and truncated: 50 percent
        // of 801 pixels are 400.
        nWidth = static_cast<int>(static_cast<LONGLONG>(area.right - area.left) * m_nWidth / 100);
    }
    return nWidth > 1 ? nWidth : 1;
}

// Gives a column's left edge and width in pixels. A column outside the table gets the whole area.
void CTableStructure::GetColumnPosition(int nCol, const RECT& area, int* pX, int* pWidth) const
{
    int nX = area.left;
    int nWidth = area.right - area.left;
    if (nCol >= 0 && nCol < m_nColumns)
    {
        double dTableWidth = GetTableWidthPx(area);
        double dBefore = 0.0;
        for (int i = 0; i < nCol; ++i)
        {
            dBefore += GetColumnWidth(i);
        }
        // Both edges are truncated from running sums rather than from single widths, so the end of
        // one column is the start of the next. In a table of 101 pixels with two columns of 50
        // percent, the first runs from 0 to 50 and the second from 50 to 101.
        int nStart = static_cast<int>(dTableWidth * dBefore / 100.0);
        int nEnd = static_cast<int>(dTableWidth * (dBefore + GetColumnWidth(nCol)) / 100.0);
        nX = area.left + nStart;
        nWidth = nEnd - nStart;
    }
    if (pX != nullptr)
    {
        *pX = nX;
    }
    if (pWidth != nullptr)
    {
        *pWidth = nWidth;
    }
}

void CTableStructure::GetCellExtentX(int nCol, int nRow, const RECT& area, int* pX, int* pWidth) const
{
    int nX = area.left;
    int nWidth = 1;
    if (GetCell(nCol, nRow) != nullptr)
    {
        GetColumnPosition(nCol, area, &nX, &nWidth);
        // Adds the columns to the right that continue this cell, so a master is as wide as its
        // whole area. A cell outside the table gets the area's left edge and a width of 1.
        for (int c = nCol + 1; c < m_nColumns && IsMergedLeft(c, nRow); ++c)
        {
            int nColumnWidth = 0;
            GetColumnPosition(c, area, nullptr, &nColumnWidth);
            nWidth += nColumnWidth;
        }
    }
    if (pX != nullptr)
    {
        *pX = nX;
    }
    if (pWidth != nullptr)
    {
        *pWidth = nWidth;
    }
}

// Moves the right border of column nCol and returns the position it really gets. A preview applies
// the same limits but changes nothing; an nCol outside the table returns x unchanged.
int CTableStructure::DragColumnBorder(int nCol, const RECT& area, int x, bool bPreview)
{
    if (nCol < 0 || nCol >= m_nColumns)
    {
        return x;
    }
    // The last column has no right neighbour to trade width with, so its border resizes the table.
    if (nCol == m_nColumns - 1)
    {
        return DragLastColumnBorder(area, x, bPreview);
    }
    int x0 = 0;
    int nWidth = 0;
    int nNextX = 0;
    int nNextWidth = 0;
    GetColumnPosition(nCol, area, &x0, &nWidth);
    GetColumnPosition(nCol + 1, area, &nNextX, &nNextWidth);
    // The right edge of the next column. It and x0 stay fixed, and only the border between them
    // moves.
    int e = nNextX + nNextWidth;
    // The two columns together are at most 16 pixels wide and cannot both keep the minimum gap, so
    // the border stays where it is.
    if (x0 + 2 * kMinDragGap >= e)
    {
        return x0 + nWidth;
    }
    int nResult = x;
    // The right limits come after the left one and therefore win in a conflict, with the area's
    // right edge last.
    nResult = nResult < x0 + kMinDragGap ? x0 + kMinDragGap : nResult;
    nResult = nResult > e - kMinDragGap ? e - kMinDragGap : nResult;
    nResult = nResult > area.right ? area.right : nResult;
    if (!bPreview)
    {
        double d = GetColumnWidth(nCol) + GetColumnWidth(nCol + 1);
        // Shares out the two widths by pixels. With x0 at 0, e at 200, both widths 50 and the
        // border at 50, the next column gets 150 / 200 * 100 = 75 and this one 25. Their sum is
        // kept, so the other columns do not move.
        double dNext = e != x0 ? static_cast<double>(e - nResult) / (e - x0) * d : 0.0;
        SetColumnWidth(nCol + 1, dNext);
        SetColumnWidth(nCol, d - dNext);
        Normalize();
    }
    return nResult;
}

int CTableStructure::DragLastColumnBorder(const RECT& area, int x, bool bPreview)
{
    // Leaves 8 pixels for each column: a table of 5 columns cannot be dragged narrower than 40,
    // unless the area itself ends before that.
    int nMin = area.left + kMinDragGap * m_nColumns;
    int nResult = x < nMin ? nMin : x;
    nResult = nResult > area.right ? area.right : nResult;
    if (!bPreview)
    {
        // The width keeps its unit. In an area of 400 pixels a border 100 from the left sets 25
        // for a percentage table and 100 for a pixel table. The column widths stay the same
        // percentages and scale with the table.
        if (m_nPercent != 0)
        {
            int nAvailable = area.right - area.left;
            m_nWidth = nAvailable != 0 ? static_cast<int>(static_cast<double>(nResult - area.left) / nAvailable * 100.0)
                                       : 100;
        }
        else
        {
            m_nWidth = nResult - area.left;
        }
        Normalize();
    }
    return nResult;
}

// ---------------------------------------------------------------------------
// Normal form and validity

int CTableStructure::Normalize(bool bReturnLineCount)
{
    try
    {
        NormalizeCore();
    }
    catch (...)
    {
    }
    // Counting the lines walks over all cells, so it is done on request only; otherwise the result
    // is 0 and says nothing about the table.
    return bReturnLineCount ? GetLineCount() : 0;
}

void CTableStructure::NormalizeCore()
{
    // Comes first because the steps below divide by the column count, which this raises to at
    // least 1.
    NormalizeSizes();
    bool bColumnsChanged = false;
    INT_PTR nCells = m_cells.GetSize();
    // A table without cells keeps its one column (no division by zero).
    if (nCells > 0 && nCells < m_nColumns)
    {
        // Two cells in a table of 3 columns become one row of 2 columns. The widths then no longer
        // fit and are made equal below.
        m_nColumns = static_cast<int>(nCells);
        bColumnsChanged = true;
    }
    if (nCells > 0)
    {
        CompleteLastRow();
    }
    // Must run before MergeEmptyCells, which looks for a count of exactly 0 and would miss a
    // negative one.
    ClampLineCounts();
    MergeEmptyCells();
    double dSum = SumOfWidths();
    bool bSumInRange = dSum >= 99.99 && dSum <= 100.01; // false for NaN
    // Widths that do not match the columns or stray from 100 by more than 0.01 are given up for
    // equal ones. Callers that want to keep the proportions therefore rescale before they
    // normalise.
    if (!bSumInRange || HasDamagedWidths() || m_widths.GetSize() != m_nColumns || bColumnsChanged)
    {
        ResetWidthsEqual();
    }
    else
    {
        // What is stored is then already what a load makes of it.
        NormalizeWidths();
    }
}

void CTableStructure::NormalizeSizes()
{
    if (m_nColumns < 1)
    {
        m_nColumns = 1;
    }
    // The limit holds for percentages only; a width in pixels may be larger than 100.
    if (m_nPercent != 0 && m_nWidth > 100)
    {
        m_nWidth = 100;
    }
    // A width of 0 or less has no meaning in either unit and becomes the full width of the area.
    if (m_nWidth < 1)
    {
        m_nWidth = 100;
        m_nPercent = 1;
    }
    if (m_nFirstLine < 0)
    {
        m_nFirstLine = 0;
    }
}

// Copies of the last cell, without lines, merged into their neighbours.
void CTableStructure::CompleteLastRow()
{
    // With 7 cells in 3 columns two cells are added, both merged up, so the grid has 9 cells and
    // the line count is unchanged.
    while (m_cells.GetSize() % m_nColumns != 0)
    {
        CTableCellAttributes cell(m_cells[m_cells.GetSize() - 1]);
        // In a first row that is not yet full there is no cell above, so the added cells continue
        // to the left instead.
        bool bFirstRow = m_cells.GetSize() < m_nColumns;
        cell.m_nLineCount = 0;
        cell.m_bMergedUp = !bFirstRow;
        cell.m_bMergedLeft = bFirstRow;
        m_cells.Add(cell);
    }
}

// A cell cannot own fewer than no lines; negative counts are damage.
void CTableStructure::ClampLineCounts()
{
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (m_cells[i].m_nLineCount < 0)
        {
            m_cells[i].m_nLineCount = 0;
        }
    }
}

// A plain cell without lines continues its left neighbour, else the one above.
void CTableStructure::MergeEmptyCells()
{
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        CTableCellAttributes& cell = m_cells[i];
        if (cell.m_nLineCount == 0 && cell.IsPlain())
        {
            // A cell in the first column has nothing to its left and turns to the one above. Cell
            // 0 has neither and stays plain with no lines.
            if (i % m_nColumns != 0)
            {
                cell.m_bMergedLeft = true;
            }
            else if (i / m_nColumns != 0)
            {
                cell.m_bMergedUp = true;
            }
        }
    }
}

// Checks the rules that Normalize sets up, without changing anything. The sum of the widths and
// the merge flags are not examined.
bool CTableStructure::IsValid(int nLineLimit) const
{
    bool bValid = m_nColumns >= 1 && m_widths.GetSize() == m_nColumns && m_nWidth > 0 &&
                  (m_nPercent == 0 || m_nWidth <= 100) && m_nFirstLine >= 0 && m_cells.GetSize() >= m_nColumns &&
                  m_cells.GetSize() % m_nColumns == 0;
    // A limit of 0 or less means that the caller has no line count to check against, and the form
    // alone decides.
    if (!bValid || nLineLimit <= 0)
    {
        return bValid;
    }
    // Every cell's lines must lie in [first line, nLineLimit).
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
    {
        if (m_cells[i].m_nLineCount < 0)
        {
            return false;
        }
    }
    return static_cast<LONGLONG>(m_nFirstLine) + SumOfLineCounts() <= nLineLimit;
}
