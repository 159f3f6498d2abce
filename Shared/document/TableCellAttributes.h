#pragma once

#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CString.h"

#include <windows.h>

// Merge bits of a table cell.
enum TableCellMergeFlags
{
    CellMergedUp = 1,   // the cell continues the cell above it
    CellMergedLeft = 2, // the cell continues the cell to its left
};

// The skin's table border colour (skin colour 39), DefaultColor when no skin
// can be read.
COLORREF GetDefaultTableBorderColor();

// One cell of a table (CTableStructure). A cell owns m_nLineCount consecutive
// document paragraphs; a merged cell owns none (line count 0) and its
// paragraphs belong to the plain cell that heads the merged area.
// A colour of DefaultColor means "the table's colour".
class CTableCellAttributes
{
public:
    static const int kReservedByteCount = 28;
    static const int kReservedStringCount = 3;

    CTableCellAttributes();
    CTableCellAttributes(const CTableCellAttributes& other);
    virtual ~CTableCellAttributes();

    CTableCellAttributes& operator=(const CTableCellAttributes& other);

    void Reset();
    bool IsPlain() const { return !m_bMergedUp && !m_bMergedLeft; }
    bool IsEqual(const CTableCellAttributes& other) const;

    // Loads or stores the cell archive. Returns 0 ok, 1 version above 100,
    // 2 data too short or an exception.
    int Serialize(CArchive& ar, WORD nVersion);

    // Merge bits as CellMergedUp | CellMergedLeft.
    int GetMergeFlags() const;

    // The minimum size of a cell archive, to bound counts read from data.
    static const int kMinArchiveSize = 71;

    // Keeps the low 30 bits, sign-extended.
    void SetReservedValue(int nValue);
    int GetReservedValue() const { return m_nReservedValue; }

    int m_nLineCount;
    COLORREF m_crBack;
    COLORREF m_crBorderTop;
    COLORREF m_crBorderBottom;
    COLORREF m_crBorderLeft;
    COLORREF m_crBorderRight;
    bool m_bMergedUp;
    bool m_bMergedLeft;
    // Reserved members travel unchanged through copying, comparing and storing.
    int m_nReservedInt;
    BYTE m_reservedBytes[kReservedByteCount];
    CString m_reservedStrings[kReservedStringCount];

private:
    int Load(CArchive& ar, WORD nVersion);
    int Store(CArchive& ar) const;

    int m_nReservedValue; // 30-bit signed
};
