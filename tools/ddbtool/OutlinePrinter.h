#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/storage/RecordDatabase.h"

#include <set>
#include <vector>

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
    // A folder whose children are being printed: its child list, the next
    // entry (0-based) and the indentation of its own line.
    struct Frame
    {
        CByteBuffer m_children;
        ULONGLONG m_nNext = 0;
        CString m_strIndent;
    };

    // Prints the line of the item; a folder is pushed to have its children
    // printed next.
    void PrintItem(const CRecordId& id, WORD nType, const CString& strIndent, std::vector<Frame>& stack);
    CString ReadCaption(const CRecordId& id);

    CRecordDatabase& m_database;
    std::set<CRecordId> m_visited;
    int m_nItems;
};
