#pragma once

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
};
