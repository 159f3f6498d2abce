#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/storage/RecordDatabase.h"

#include <set>

// Prints the tree of folders and notes of a data file, one line per item:
// indentation (two blanks per level), kind ("root", "folder", "note"), the
// record id and the caption in double quotes. Child lists that would repeat
// an item are reported, not followed.
class COutlinePrinter
{
public:
    explicit COutlinePrinter(CRecordDatabase& database);

    // False when the file has no root folder.
    bool Print();
    int GetItemCount() const { return m_nItems; }

    COutlinePrinter(const COutlinePrinter&) = delete;
    COutlinePrinter& operator=(const COutlinePrinter&) = delete;

private:
    void PrintItem(const CRecordId& id, WORD nType, int nDepth);
    CString ReadCaption(const CRecordId& id);

    CRecordDatabase& m_database;
    std::set<CRecordId> m_visited;
    int m_nItems;
};
