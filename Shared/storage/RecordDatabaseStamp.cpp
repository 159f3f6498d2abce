/*
 * Copies a record's type and modification date from its head and lends out the head's own field
 * array.
 */
#include "Shared/storage/RecordDatabase.h"

#include "Shared/core/Logger.h"

bool CRecordDatabase::GetRecordStamp(const CRecordId& id, DatabaseRecordStamp& stamp)
{
    CDataFileLock lock(m_dataFile);
    stamp = DatabaseRecordStamp();
    const DatabaseRecordEntry* pEntry = m_dataFile.IsOpen() ? LookupHead(id) : nullptr;
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on querying for record information");
        return false;
    }
    stamp.m_nType = pEntry->m_nType;
    stamp.m_ftModified = pEntry->m_ftModified;
    // Borrowed from the entry's vector, which may reallocate when fields change; the lock ends
    // with this call.
    stamp.m_pFields = pEntry->m_fields.data();
    stamp.m_nFields = pEntry->m_fields.size();
    return true;
}
