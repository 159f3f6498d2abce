#pragma once

#include "Shared/convert/ImportTableRows.h"

// Collects the rows and cells of an HTML table while the reader appends the
// cells' paragraphs to the document. Depth 0 means no table is open; tables
// nested in a cell are read as paragraphs of that cell.
class CHtmlTableGrid
{
public:
    CHtmlTableGrid();

    void Reset();
    void BeginTable(bool bBorder, COLORREF crBack, const CString& strWidth, int nLines);
    void BeginRow(COLORREF crBack, int nLines);
    // Colours: 0xFEFFFF not set, 0xFFFEFF no border (a background of 0xFFFEFF
    // counts as not set).
    void AddCell(int nLines, COLORREF crBack, int nColSpan, int nRowSpan, const CString& strWidth, COLORREF crTop,
                 COLORREF crBottom, COLORREF crLeft, COLORREF crRight);
    // A cell that received no paragraph gets one empty paragraph.
    void EndCell(CRichTextDocument& document);
    void EndRow(int nLines);
    // Returns the new depth. nAvailableWidth: pixels the table may take.
    int EndTable(CRichTextDocument& document, int nAvailableWidth);

    int GetDepth() const { return m_nDepth; }
    void SetDepth(int nDepth) { m_nDepth = nDepth; }
    bool HasRows() const { return !m_rows.empty(); }
    const std::vector<CImportTableRow>& GetRows() const { return m_rows; }

    // False leaves the table reset. Merged cells must hold no paragraphs.
    bool BuildTable(int nAvailableWidth, int nDocumentLines, CTableStructure& table);

private:
    bool ExpandSpans();
    int ExpandColumn(int nCol, int& nCells);
    int FitColumnSpan(size_t r, size_t nLastBelow, int nColSpan) const;
    bool EvenOutRows(int& nColumns);
    int GetTablePercent(int nAvailableWidth) const;
    void SetColumnWidths(CTableStructure& table, int nAvailableWidth, int nPercent) const;
    bool FillCells(CTableStructure& table) const;

    std::vector<CImportTableRow> m_rows;
    int m_nCellIndex;
    int m_nNextStart;
    int m_nDepth;
    bool m_bBorder;
    CString m_strWidth;
    COLORREF m_crBack;
};

// Turns the collected grid into a document table when it forms one; the grid
// is reset (its depth stays).
void AppendGridAsTable(CRichTextDocument& document, CHtmlTableGrid& grid, int nAvailableWidth);
