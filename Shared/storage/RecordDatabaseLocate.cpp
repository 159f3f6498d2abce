/*
 * Turns a batch of record ids into file positions for one field type, going from each id to its
 * head, the head's field entry and the store's position for that entry.
 */
#include "Shared/storage/RecordDatabase.h"

void CRecordDatabase::LocateFields(const CRecordId* pIds, size_t n, WORD nFieldType, DatabaseFieldSpot* pSpots)
{
    CDataFileLock lock(m_dataFile);
    const bool bOpen = m_dataFile.IsOpen();
    for (size_t i = 0; i < n; ++i)
    {
        DatabaseFieldSpot& spot = pSpots[i];
        // Cleared first, so an id that fails either check below reports position 0.
        spot = DatabaseFieldSpot();
        const DatabaseRecordEntry* pEntry = bOpen ? LookupHead(pIds[i]) : nullptr;
        const int nIndex = pEntry != nullptr ? pEntry->FindField(nFieldType) : -1;
        if (nIndex < 0)
        {
            continue;
        }
        const LONGLONG nPosition = m_dataFile.GetRecordPosition(pEntry->m_fields[nIndex].m_id);
        if (nPosition > 0)
        {
            spot.m_fieldId = pEntry->m_fields[nIndex].m_id;
            spot.m_nPosition = static_cast<ULONGLONG>(nPosition);
        }
    }
}
