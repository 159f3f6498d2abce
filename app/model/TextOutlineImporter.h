#pragma once

#include "Shared/framework/CArray.h"
#include "Shared/framework/CString.h"
#include "app/model/ImportedItem.h"

#include <utility>
#include <vector>

// Turns plain text that other programs write for a tree of notes into
// imported items: parts cut by separator lines, outlines indented with TABs,
// and such outlines whose notes follow "[Note]" lines. Lines are CR LF
// separated and 0-based.
class CTextOutlineImporter
{
public:
    // strBreakMarker: the user's import separator (may be empty).
    CTextOutlineImporter(const CString& strText, const CString& strBreakMarker);

    // Appends the items; false (nothing appended) when no layout applies.
    bool Import(CImportedItemArray& items);

    static bool IsTabOutlineText(const CString& strText);
    static bool HasNoteMarkerLines(const CString& strText);
    static CString RemoveCommonIndent(const CString& strText, bool bDropMarker);
    static int CountLeadingTabs(LPCWSTR pszText);

private:
    CString FindSeparator() const;
    void ImportSeparated(const CString& strSeparator, CImportedItemArray& items);
    void ImportOutline(CImportedItemArray& items);
    int ReadItem(int nStart, CImportedItemArray& items);
    bool IsTitleOnly(int nStart, bool bTitleLine) const;
    int FindRunEnd(int nFirst, int nBase) const;
    void AddBodyLine(CString& strBody, int nLine) const;
    void AddItem(int nLevel, const CString& strTitle, const CString& strBody, CImportedItemArray& items) const;
    int Tabs(int nLine) const;

    CString m_strText;
    CString m_strMarker;
    CStringArray m_lines;
    bool m_bDropMarker;
    bool m_bMarked;
    // Per indent: where the last run search started and the line it ended at.
    mutable std::vector<std::pair<int, int>> m_runEnds;
};
