#pragma once

// A table cell of the editor's document: table index (-1 outside every
// table), 0-based column and row.
struct CellAddress
{
    int table = -1;
    int column = 0;
    int row = 0;

    CellAddress() = default;
    CellAddress(int nTable, int nColumn, int nRow) : table(nTable), column(nColumn), row(nRow) {}

    bool IsInTable() const { return table >= 0; }
    // Outside tables the column and row do not count.
    bool operator==(const CellAddress& other) const
    {
        return table == other.table && (table == -1 || (column == other.column && row == other.row));
    }
    bool operator!=(const CellAddress& other) const { return !(*this == other); }
};
