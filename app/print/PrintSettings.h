#pragma once

#include "Shared/outline/TreeNodeArray.h"

class CRichTextDocument;

// Print ranges of CPrintSettings::nRange.
enum PrintRange
{
    PrintRangeWholeTree = 0,
    PrintRangeSelectedItems = 1,
    PrintRangeSelectedText = 2
};

// What the print dialog edits. The item list and the document are the
// caller's and outlive the job.
struct CPrintSettings
{
    int nRange = PrintRangeSelectedItems;
    const CTreeNodeArray* pItems = nullptr;
    const CRichTextDocument* pSelectedText = nullptr;
    int nColumns = 1;     // 1..6
    int nScale = 100;     // percent, 30..300
    bool bOnlyCaptions = false;
    bool bOnlyFiltered = false;
    bool bOnlyVisible = false;
    bool bPrintCaptions = true;
    bool bPageFooters = true;
};
