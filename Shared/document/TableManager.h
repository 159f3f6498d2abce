#pragma once

#include "Shared/document/TableStructure.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CArray.h"

#include <windows.h>

// The tables of one document, in no particular order; lookups take the first
// table that matches. Keeps the tables' first lines and cell line counts in
// step with paragraphs inserted into or removed from the document.
class CTableManager
{
public:
    CTableManager();
    CTableManager(const CTableManager& other);
    virtual ~CTableManager();
    CTableManager& operator=(const CTableManager& other);

    void RemoveAll();
    bool IsEmpty() const { return m_tables.IsEmpty() != FALSE; }
    int GetTableCount() const { return static_cast<int>(m_tables.GetSize()); }
    // Null outside the list. The list owns its tables; a pointer stays valid
    // until that table is removed.
    CTableStructure* GetTable(int nIndex);
    const CTableStructure* GetTable(int nIndex) const;
    // Appends a copy; returns its index.
    int AddTable(const CTableStructure& table);
    void RemoveTable(int nIndex);

    bool FindCellOfLine(int nLine, int* pTable, int* pCol, int* pRow, bool bToAreaEnd) const;
    int GetTableOfLine(int nLine) const;
    // nSkipTable: index of a table to leave alone (-1 for none).
    void OnLinesInserted(int nLine, int nCount, int nSkipTable);
    void OnLineRemoved(int nLine, int nSkipTable);
    // A table grew by lines of its own (new cells): every other table that
    // starts at or after nLine moves by nCount, whatever line it starts at.
    void OnTableGrew(int nTable, int nLine, int nCount);
    bool RemoveTablesInRange(int nFirstLine, int nLastLine);
    bool HasTableInRange(int nFirstLine, int nLastLine) const;

    bool IsEqual(const CTableManager& other) const;
    // Loads or stores the table list. Returns 0 ok, 1 version above 100,
    // 2 data too short or an exception.
    int Serialize(CArchive& ar, WORD nVersion);

private:
    void CopyFrom(const CTableManager& other);
    // Both may throw; Serialize turns an exception into 2.
    int Load(CArchive& ar, WORD nVersion);
    int Store(CArchive& ar, WORD nVersion);

    CArray<CTableStructure*, CTableStructure*> m_tables;
};
