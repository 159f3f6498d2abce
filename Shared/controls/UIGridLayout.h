#pragma once

#include "Shared/controls/UILayoutBase.h"

#include <vector>

// Places its cells in a table of columns and rows: a column is as wide as
// its widest cell, a row as high as its highest. The stretch column and row
// take what the rectangle has beyond that. Cells enter only through SetCell;
// AddCell, AddSpacer, RemoveEmptyCells and RemoveAll do nothing. Column and
// row numbers are 0-based.
class CUIGridLayout : public CUILayoutBase
{
    DECLARE_DYNAMIC(CUIGridLayout)

public:
    CUIGridLayout(int nColumns, int nRows);
    ~CUIGridLayout() override;

    SIZE Measure(SIZE sizeAvailable) override;
    void Arrange(const RECT& rect) override;
    void AddCell(const CLayoutCell& cell) override;
    void AddSpacer(int nAlign) override;
    // Also empties the control's table slots.
    void RemoveControl(CObject* pControl) override;
    void RemoveEmptyCells() override;
    void RemoveAll() override;

    // Records the control in the slot and adds the cell; CInvalidArgException
    // for a slot outside the table.
    void SetCell(int nColumn, int nRow, const CLayoutCell& cell);
    // -1 for none.
    void SetStretchColumn(int nColumn) { m_nStretchColumn = nColumn; }
    void SetStretchRow(int nRow) { m_nStretchRow = nRow; }
    int GetColumnCount() const { return m_nColumns; }
    int GetRowCount() const { return m_nRows; }
    // The control in the slot; null when empty or outside the table.
    CObject* GetSlot(int nColumn, int nRow) const;

private:
    struct Tracks;

    // Column widths and row heights from every counted cell measured once
    // with nothing offered.
    Tracks MeasureTracks() const;
    // The index of the slot's counted cell; -1 when none.
    int SlotCellIndex(int nColumn, int nRow) const;
    std::vector<int> ColumnPositions(const Tracks& tracks, int nLeft, int nExtra, bool bMirrored) const;
    std::vector<int> RowPositions(const Tracks& tracks, int nTop, int nExtra) const;
    // The cell inside its column and row; a stretch dimension gets the extra.
    void PlaceCell(CLayoutCell& cell, const RECT& slot, SIZE extra, bool bMirrored);

    std::vector<CObject*> m_slots; // column + row * columns
    int m_nColumns;
    int m_nRows;
    int m_nStretchColumn;
    int m_nStretchRow;
};
