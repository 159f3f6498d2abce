#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

class CRichTextDocument;
class CTableStructure;

// One collected cell of an imported table. Line numbers are 0-based document
// paragraphs; a cell whose lines were never ended has lineCount 0.
struct CImportTableCell
{
    int firstLine = 0;
    int lineCount = 0;
    CString width;              // HTML: the width text of the cell
    int right = 0;              // RTF: the right edge in twips, 0 when not given
    COLORREF background = 0xFEFFFF;
    COLORREF borderTop = 0xFEFFFF; // HTML: 0xFEFFFF not set, 0xFFFEFF no border
    COLORREF borderBottom = 0xFEFFFF;
    COLORREF borderLeft = 0xFEFFFF;
    COLORREF borderRight = 0xFEFFFF;
    bool mergedUp = false;
    bool mergedLeft = false;
    int colSpan = 1; // HTML only
    int rowSpan = 1; // HTML only
};

struct CImportTableRow
{
    std::vector<CImportTableCell> cells;
    int left = 0;
    COLORREF background = 0xFEFFFF;

    // No cell, or one cell that holds no lines.
    bool IsEmpty() const;
};

// Collects the rows and cells of an RTF table while the reader appends the
// cells' paragraphs to the document. "lines" arguments are the document's
// current paragraph count.
class CImportTableRows
{
public:
    CImportTableRows();

    void Reset();
    void StartRow();
    void OnRowDefinition() { StartRow(); }
    void OnRowLeft();
    void SetCellRight(int nRight, int nLines);
    void MergeCellLeft();
    void MergeCellUp();
    void SetCellBackground(COLORREF cr);
    void EndCell(int nLines);
    void EndRow(int nLines);
    // Any N other than 1 ends the table collected so far.
    void OnInTable(int nValue, CRichTextDocument& document);

    bool HasRows() const { return !m_rows.empty(); }
    // Some cell received its paragraphs.
    bool HasEndedCell() const;
    const std::vector<CImportTableRow>& GetRows() const { return m_rows; }

    // Builds the table over the document's paragraphs; paragraphs of merged
    // cells are removed from the document. False leaves pTable reset.
    bool BuildTable(CRichTextDocument& document, CTableStructure& table);

private:
    CImportTableCell* GetPendingCell();
    bool CollectEdges(std::vector<int>& edges, int& nLargest);
    bool FillRow(CRichTextDocument& document, CTableStructure& table, int nRow, const std::vector<int>& edges);
    bool FillCell(CRichTextDocument& document, CTableStructure& table, int nRow, const CImportTableCell& cell,
                  int nFirstCol, int nLastCol);
    void RemoveDroppedLines(CRichTextDocument& document);

    std::vector<CImportTableRow> m_rows;
    int m_nCellIndex;
    int m_nNextStart;
    // Paragraphs of merged cells that BuildTable drops, descending.
    std::vector<int> m_droppedLines;
};

// Turns the collected rows into a document table when they form one; the
// collector is reset in every case.
void AppendRtfRowsAsTable(CRichTextDocument& document, CImportTableRows& rows);
