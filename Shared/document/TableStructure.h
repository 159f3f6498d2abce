#pragma once

#include "Shared/core/CIntArray.h"
#include "Shared/document/TableCellAttributes.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

using CTableCellArray = CArray<CTableCellAttributes, const CTableCellAttributes&>;
using CDoubleArray = CArray<double, double>;

// One table: an overlay on consecutive document paragraphs from m_nFirstLine.
// Cells are kept row-major (index = row x column count + column); each plain
// cell owns its line count of paragraphs, in cell order. Columns, rows and
// lines are 0-based. Relative column widths add up to 100.
// Colours of 0xFEFFFF in cells fall back to the table's colours.
class CTableStructure
{
public:
    static const int kReservedByteCount = 80;
    static const int kReservedStringCount = 10;
    // The minimum size of a table archive, to bound counts read from data.
    static const int kMinArchiveSize = 4 * 7 + kReservedByteCount + kReservedStringCount;
    // The most a table built from imported or pasted data may hold: spans
    // stop at these edges, builders cut or refuse what goes beyond them.
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxRows = 100000;
    static constexpr int kMaxCells = 200000;

    CTableStructure();
    CTableStructure(const CTableStructure& other);
    virtual ~CTableStructure();

    // Copies every member, then normalises.
    CTableStructure& operator=(const CTableStructure& other);

    void Reset();
    // columns x rows default cells with border colours 0xFEFFFF, equal widths,
    // first line 0.
    void Create(int nColumns, int nRows, int nWidth, bool bWidthInPercent, COLORREF crBack, COLORREF crBorder);
    // This table becomes the rectangle [first, last] (inclusive) of the source.
    void CopySubTable(const CTableStructure& source, int nFirstCol, int nFirstRow, int nLastCol, int nLastRow);
    // The same rectangle copy; pFillers (optional) receives, in ascending
    // order, the line of this table (0-based) of every cell that was merged
    // into a cell outside the rectangle and now needs a line of its own.
    void CopyCellRange(const CTableStructure& source, int nFirstCol, int nFirstRow, int nLastCol, int nLastRow,
                       CIntArray* pFillers);
    bool IsEqual(const CTableStructure& other) const;
    // Loads or stores the table archive. Returns 0 ok, 1 version above 100,
    // 2 data too short or an exception.
    int Serialize(CArchive& ar, WORD nVersion);

    // Geometry and colours of the whole table.
    int GetColumnCount() const { return m_nColumns; }
    int GetRowCount() const;
    int GetCellCount() const { return static_cast<int>(m_cells.GetSize()); }
    int GetLineCount() const;
    int GetFirstLine() const { return m_nFirstLine; }
    void SetFirstLine(int nLine) { m_nFirstLine = nLine; }
    int GetWidth() const { return m_nWidth; }
    bool IsWidthInPercent() const { return m_nPercent != 0; }
    void SetWidth(int nWidth, bool bPercent);
    COLORREF GetBackColor() const { return m_crBack; }
    void SetBackColor(COLORREF cr) { m_crBack = cr; }
    COLORREF GetBorderColor() const { return m_crBorder; }
    void SetBorderColor(COLORREF cr) { m_crBorder = cr; }

    // Cells; null outside the table.
    CTableCellAttributes* GetCell(int nCol, int nRow);
    const CTableCellAttributes* GetCell(int nCol, int nRow) const;
    CTableCellAttributes* GetCellAt(int nIndex);
    const CTableCellAttributes* GetCellAt(int nIndex) const;

    // Lines and cells.
    bool GetCellOfLine(int nLine, int* pCol, int* pRow, bool bToAreaEnd) const;
    void GetCellLines(int nCol, int nRow, int* pFirst, int* pCount) const;
    int GetRowFirstLine(int nRow) const;
    int GetCellLineCount(int nCol, int nRow) const; // -1 outside the table
    void SetCellLineCount(int nCol, int nRow, int nCount);
    bool IsPlainCell(int nCol, int nRow) const;

    // Merged areas.
    bool GetMergeMaster(int nCol, int nRow, int* pCol, int* pRow, bool bIncludeMasters) const;
    void GetMergeFlags(int nCol, int nRow, bool* pMergedLeft, bool* pRightMergedLeft, bool* pMergedUp,
                       bool* pBelowMergedUp) const;
    void GetMergeExtent(int nCol, int nRow, int* pFirstCol, int* pFirstRow, int* pLastCol, int* pLastRow) const;
    void SetMergeFlags(int nCol, int nRow, bool bMergedUp, bool bMergedLeft);
    // The same bits, but only this cell is normalised (a plain cell without
    // lines is merged into a neighbour): for builders that set many cells and
    // normalise the table once at the end.
    void SetMergeBits(int nCol, int nRow, bool bMergedUp, bool bMergedLeft);
    void MergeCells(int nFirstCol, int nFirstRow, int nLastCol, int nLastRow);
    // Appends to pNewLines the document line of each paragraph the caller
    // must insert (one per cell that became plain).
    void UnmergeCells(int nFirstCol, int nLastCol, int nFirstRow, int nLastRow, CIntArray* pNewLines);

    // Structure. pNewLines (optional) receives the document lines where the
    // caller inserts one empty paragraph each, in ascending order.
    void InsertColumn(int nIndex, CIntArray* pNewLines, bool bBefore);
    void InsertRow(int nIndex, CIntArray* pNewLines, bool bBefore);
    void CopyRows(int nRow, const CTableStructure& source, int nFirstSourceRow, int nRowCount);
    void DeleteColumn(int nIndex);
    void DeleteRows(int nFirstRow, int nCount);
    void RemoveMergedOnlyLines();

    // Cell colours (effective: the table's colour where the cell has none).
    COLORREF GetCellBackColor(int nCol, int nRow) const;
    void SetCellBackColor(int nCol, int nRow, COLORREF cr);
    void GetCellBorderColors(int nCol, int nRow, COLORREF* pLeft, COLORREF* pRight, COLORREF* pTop,
                             COLORREF* pBottom) const;
    void SetCellBorderColors(int nCol, int nRow, const COLORREF* pLeft, const COLORREF* pRight, const COLORREF* pTop,
                             const COLORREF* pBottom, bool bMirror);

    // Column geometry in pixels of the available area.
    double GetColumnWidth(int nIndex) const;
    void SetColumnWidth(int nIndex, double dWidth);
    int GetTableWidthPx(const RECT& area) const;
    void GetColumnPosition(int nCol, const RECT& area, int* pX, int* pWidth) const;
    void GetCellExtentX(int nCol, int nRow, const RECT& area, int* pX, int* pWidth) const;
    // Returns the border position used; unless bPreview the widths change.
    int DragColumnBorder(int nCol, const RECT& area, int x, bool bPreview);

    void NormalizeWidths();
    // Repairs counts, sizes and merge bits; returns GetLineCount when asked, else 0.
    int Normalize(bool bReturnLineCount = false);
    bool IsValid(int nLineLimit = 0) const;

    // Reserved members: stored and compared, not interpreted.
    BYTE m_reservedBytes[kReservedByteCount];
    CString m_reservedStrings[kReservedStringCount];

private:
    void CopyMembers(const CTableStructure& other);
    int CellIndex(int nCol, int nRow) const;
    int LineOfCellIndex(int nIndex) const;
    bool IsMergedLeft(int nCol, int nRow) const;
    bool IsMergedUp(int nCol, int nRow) const;
    void WidenToWholeAreas(int& nFirstCol, int& nFirstRow, int& nLastCol, int& nLastRow) const;
    bool ColumnHasPlainCell(int nCol) const;
    bool RowHasPlainCell(int nRow) const;
    void AppendNewCellLine(int nCol, int nRow, CIntArray* pNewLines) const;
    void SetBorderColorOf(int nCol, int nRow, COLORREF CTableCellAttributes::*member, const COLORREF* pColor);
    int DragLastColumnBorder(const RECT& area, int x, bool bPreview);
    double SumOfWidths() const;
    bool HasDamagedWidths() const;
    LONGLONG SumOfLineCounts() const;
    void ClampLineCounts();
    void ResetWidthsEqual();
    void RescaleWidthsTo100();
    void RemoveColumnAt(int nCol);
    int MarkMergedOnlyColumns(std::vector<bool>& removed) const;
    void RemoveMarkedColumns(const std::vector<bool>& removed, int nRemoved);
    void RemoveMergedOnlyRows();
    void RemoveRowAt(int nRow);
    void NormalizeCore();
    void NormalizeSizes();
    void CompleteLastRow();
    void MergeEmptyCells();
    int LoadFrom(CArchive& ar, WORD nVersion);
    int StoreTo(CArchive& ar, WORD nVersion);

    int m_nColumns;
    int m_nFirstLine;
    int m_nWidth;
    int m_nPercent; // 0 or 1
    CDoubleArray m_widths;
    COLORREF m_crBack;
    COLORREF m_crBorder;
    CTableCellArray m_cells;
};
