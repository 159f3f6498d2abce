#pragma once

#include "Shared/document/RichTextDocument.h"
#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

// One future folder or note of an import. The level is 0 for the top of the
// import; an empty title lets the note take its title from its first line.
// The date starts as the local time of construction.
class CImportedItem
{
public:
    CImportedItem();
    explicit CImportedItem(int nLevel, const CString& strTitle = CString());

    // The date from calendar values as they stand; invalid when they form
    // no date.
    void SetDate(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

    int m_nLevel;
    CString m_strTitle;
    CRichTextDocument m_body;
    FILETIME m_date;
    bool m_bDateValid;
};

// The items in the pre-order of their hierarchy.
using CImportedItemArray = std::vector<CImportedItem>;
