#include "Shared/storage/RecordDatabase.h"

bool CRecordDatabase::LocateField(const CRecordId& id, WORD nFieldType, DatabaseFieldSpot& spot)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        return false;
    }
    const DatabaseRecordEntry* pEntry = LookupHead(id);
    const int nIndex = pEntry != nullptr ? pEntry->FindField(nFieldType) : -1;
    if (nIndex < 0)
    {
        return false;
    }
    spot.m_fieldId = pEntry->m_fields[nIndex].m_id;
    const LONGLONG nPosition = m_dataFile.GetRecordPosition(spot.m_fieldId);
    if (nPosition < 0)
    {
        return false;
    }
    spot.m_nPosition = static_cast<ULONGLONG>(nPosition);
    m_dataFile.GetRecordSizes(spot.m_fieldId, nullptr, &spot.m_nDataSize);
    return true;
}
