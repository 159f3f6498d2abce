#pragma once

#include <vector>

// Where a table cell's text resumes in the next piece of its table. Keyed by
// table column; the state belongs to the cell whose top row is nCellRow.
struct PrintTableCellState
{
    int nCellRow = -1;  // top row of the cell, -1 none
    int nParagraph = -1; // resume paragraph (document line)
    int nLine = 0;      // resume line inside it
    bool bFinished = false;
};

// Pagination state carried from page to page.
struct CPrintPosition
{
    int nItem = 0;
    int nParagraph = 0;    // resume paragraph of the current note
    int nLine = 0;         // resume line inside it (lines of the print layout)
    int y = 0;             // device pixels on the current page
    int nColumnSerial = 0; // raised for every column started
    bool bCaptionPrinted = false;
    int nTableRow = -1;    // resume row of the table at nParagraph, -1 none
    std::vector<PrintTableCellState> cells; // of the table in progress
};
