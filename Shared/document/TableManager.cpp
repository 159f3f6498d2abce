/*
 * Owns a list of heap-allocated tables and keeps their positions in step with a document's
 * paragraphs. Lookups and range checks ask the tables in list order which document lines they
 * cover. When paragraphs come or go, ShiftTables either moves a table or changes the line count of
 * the cell that holds the line, while OnTableGrew moves the tables behind one that gained cells.
 * Copying builds the list from fresh copies, so two managers do not share a table. Serialize wraps
 * Load and Store and turns exceptions into a result code.
 */
#include "TableManager.h"

#include "Shared/core/Logger.h"

#include <memory>

namespace
{
const WORD kMaxVersion = 100;

// Every table but nSkipTable that starts after nLine moves by nDelta lines;
// a cell that holds nLine gains nDelta lines instead.
void ShiftTables(CArray<CTableStructure*, CTableStructure*>& tables, int nLine, int nDelta, int nSkipTable)
{
    for (INT_PTR i = 0; i < tables.GetSize(); ++i)
    {
        CTableStructure* pTable = tables[i];
        if (i == nSkipTable)
        {
            continue;
        }
        int nCol = 0;
        int nRow = 0;
        if (nLine < pTable->GetFirstLine())
        {
            pTable->SetFirstLine(pTable->GetFirstLine() + nDelta);
        }
        else if (pTable->GetCellOfLine(nLine, &nCol, &nRow, false))
        {
            pTable->SetCellLineCount(nCol, nRow, pTable->GetCellLineCount(nCol, nRow) + nDelta);
        }
    }
}

// In 64 bits: a table read from damaged data may reach beyond int.
LONGLONG LastLineOf(const CTableStructure& table)
{
    return static_cast<LONGLONG>(table.GetFirstLine()) + table.GetLineCount() - 1;
}
} // namespace

CTableManager::CTableManager() = default;

CTableManager::CTableManager(const CTableManager& other)
{
    CopyFrom(other);
}

CTableManager::~CTableManager()
{
    RemoveAll();
}

CTableManager& CTableManager::operator=(const CTableManager& other)
{
    // CopyFrom empties this list first, so copying a manager onto itself would lose its tables.
    if (this != &other)
    {
        CopyFrom(other);
    }
    return *this;
}

void CTableManager::CopyFrom(const CTableManager& other)
{
    RemoveAll();
    for (INT_PTR i = 0; i < other.m_tables.GetSize(); ++i)
    {
        AddTable(*other.m_tables[i]);
    }
}

void CTableManager::RemoveAll()
{
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        delete m_tables[i];
    }
    m_tables.RemoveAll();
}

CTableStructure* CTableManager::GetTable(int nIndex)
{
    return nIndex >= 0 && nIndex < m_tables.GetSize() ? m_tables[nIndex] : nullptr;
}

const CTableStructure* CTableManager::GetTable(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_tables.GetSize() ? m_tables[nIndex] : nullptr;
}

int CTableManager::AddTable(const CTableStructure& table)
{
    // The unique_ptr owns the copy until the array holds the pointer; if Add throws, the copy is
    // still freed.
    auto pTable = std::make_unique<CTableStructure>(table);
    INT_PTR nIndex = m_tables.Add(pTable.get());
    pTable.release();
    return static_cast<int>(nIndex);
}

// Tables behind nIndex move down by one, so an index kept from before may name another table.
void CTableManager::RemoveTable(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_tables.GetSize())
    {
        delete m_tables[nIndex];
        m_tables.RemoveAt(nIndex);
    }
}

// Takes the first table that covers nLine. On a miss *pTable becomes -1 while *pCol and *pRow keep
// their old values.
bool CTableManager::FindCellOfLine(int nLine, int* pTable, int* pCol, int* pRow, bool bToAreaEnd) const
{
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        if (m_tables[i]->GetCellOfLine(nLine, pCol, pRow, bToAreaEnd))
        {
            if (pTable != nullptr)
            {
                *pTable = static_cast<int>(i);
            }
            return true;
        }
    }
    if (pTable != nullptr)
    {
        *pTable = -1;
    }
    return false;
}

int CTableManager::GetTableOfLine(int nLine) const
{
    int nTable = -1;
    // Without column and row pointers a table only checks its line range and skips the walk over
    // its cells.
    FindCellOfLine(nLine, &nTable, nullptr, nullptr, false);
    return nTable;
}

void CTableManager::OnLinesInserted(int nLine, int nCount, int nSkipTable)
{
    ShiftTables(m_tables, nLine, nCount, nSkipTable);
}

void CTableManager::OnLineRemoved(int nLine, int nSkipTable)
{
    ShiftTables(m_tables, nLine, -1, nSkipTable);
}

void CTableManager::OnTableGrew(int nTable, int nLine, int nCount)
{
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        CTableStructure* pTable = m_tables[i];
        // Unlike in ShiftTables, a table that starts exactly at nLine moves instead of growing,
        // and no cell's line count changes.
        if (i != nTable && pTable->GetFirstLine() >= nLine)
        {
            pTable->SetFirstLine(pTable->GetFirstLine() + nCount);
        }
    }
}

bool CTableManager::RemoveTablesInRange(int nFirstLine, int nLastLine)
{
    bool bRemoved = false;
    for (int i = GetTableCount() - 1; i >= 0; --i)
    {
        const CTableStructure* pTable = m_tables[i];
        const LONGLONG nLast = LastLineOf(*pTable);
        if (pTable->GetFirstLine() >= nFirstLine && nLast <= nLastLine)
        {
            RemoveTable(i);
            bRemoved = true;
        }
    }
    return bRemoved;
}

bool CTableManager::HasTableInRange(int nFirstLine, int nLastLine) const
{
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        const CTableStructure* pTable = m_tables[i];
        const LONGLONG nLast = LastLineOf(*pTable);
        if (pTable->GetFirstLine() <= nLastLine && nLast >= nFirstLine)
        {
            return true;
        }
    }
    return false;
}

bool CTableManager::IsEqual(const CTableManager& other) const
{
    if (m_tables.GetSize() != other.m_tables.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        if (!m_tables[i]->IsEqual(*other.m_tables[i]))
        {
            return false;
        }
    }
    return true;
}

// An exception anywhere in the load or store ends it with 2.
int CTableManager::Serialize(CArchive& ar, WORD nVersion)
{
    const bool bLoading = ar.IsLoading() != FALSE;
    try
    {
        return bLoading ? Load(ar, nVersion) : Store(ar, nVersion);
    }
    catch (...)
    {
        LogPrintf(bLoading ? L"Error: General exception caught on loading Table Manager object"
                           : L"Error: General exception caught on saving Table Manager object");
        return 2;
    }
}

int CTableManager::Load(CArchive& ar, WORD nVersion)
{
    if (nVersion > kMaxVersion)
    {
        LogPrintf(L"Error: Cannot load Table manager from document, version number is unsupported - %d",
                  static_cast<int>(nVersion));
        return 1;
    }
    // The old tables go only after the version check; a later failure leaves the tables read so
    // far in the list.
    RemoveAll();
    int nCount = 0;
    ar >> nCount;
    // A count the remaining data cannot hold is damaged data.
    if (!ar.CanHold(nCount, CTableStructure::kMinArchiveSize))
    {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    m_tables.SetSize(0, nCount);
    for (int i = 0; i < nCount; ++i)
    {
        // The empty table joins the list before it is read, so the list owns it even if reading
        // fails.
        AddTable(CTableStructure());
        int nResult = m_tables[i]->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}

// Not const, because storing a table normalises it first.
int CTableManager::Store(CArchive& ar, WORD nVersion)
{
    ar << static_cast<int>(m_tables.GetSize());
    for (INT_PTR i = 0; i < m_tables.GetSize(); ++i)
    {
        int nResult = m_tables[i]->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}
