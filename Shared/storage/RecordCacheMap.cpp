#include "Shared/storage/RecordCacheMap.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/storage/DataFile.h"

namespace
{

const INT_PTR kEntryGrowBy = 5000;
const INT_PTR kGroupGrowBy = 2000;
// id, type, data size, total length, position, has-data byte
const ULONGLONG kMinStoredEntryBytes = 16 + 2 + 4 + 4 + 8 + 1;

} // namespace

RecordCacheMap::RecordCacheMap(CDataFile* pStore) : m_pStore(pStore)
{
    m_entries.SetSize(0, kEntryGrowBy);
}

RecordCacheMap::~RecordCacheMap()
{
    Clear();
}

INT_PTR RecordCacheMap::SearchIndex(const RecordCacheEntryArray& entries, const CRecordId& id, bool& bFound) const
{
    // Returns the first equal entry, else the insertion place.
    INT_PTR nLow = 0;
    INT_PTR nHigh = entries.GetSize();
    while (nLow < nHigh)
    {
        INT_PTR nMid = nLow + (nHigh - nLow) / 2;
        if (entries[nMid]->m_id.Compare(id) < 0)
        {
            nLow = nMid + 1;
        }
        else
        {
            nHigh = nMid;
        }
    }
    bFound = nLow < entries.GetSize() && entries[nLow]->m_id == id;
    return nLow;
}

INT_PTR RecordCacheMap::Find(const CRecordId& id) const
{
    bool bFound = false;
    INT_PTR nIndex = SearchIndex(m_entries, id, bFound);
    return bFound ? nIndex : -1;
}

// Place after every entry whose id is not greater than the new one.
static INT_PTR UpperPlace(const RecordCacheEntryArray& entries, const CRecordId& id)
{
    INT_PTR nLow = 0;
    INT_PTR nHigh = entries.GetSize();
    if (nHigh > 0 && entries[nHigh - 1]->m_id.Compare(id) <= 0)
    {
        return nHigh; // the common case: ids only grow
    }
    while (nLow < nHigh)
    {
        INT_PTR nMid = nLow + (nHigh - nLow) / 2;
        if (entries[nMid]->m_id.Compare(id) <= 0)
        {
            nLow = nMid + 1;
        }
        else
        {
            nHigh = nMid;
        }
    }
    return nLow;
}

void RecordCacheMap::Insert(RecordCacheEntry* pEntry)
{
    m_entries.InsertAt(UpperPlace(m_entries, pEntry->m_id), pEntry);
    TypeGroup* pGroup = FindGroup(pEntry->m_nType);
    if (pGroup == nullptr)
    {
        pGroup = new TypeGroup;
        pGroup->m_nType = pEntry->m_nType;
        pGroup->m_entries.SetSize(0, kGroupGrowBy);
        m_groups.Add(pGroup);
    }
    pGroup->m_entries.InsertAt(UpperPlace(pGroup->m_entries, pEntry->m_id), pEntry);
}

void RecordCacheMap::RemoveAt(INT_PTR nIndex)
{
    RecordCacheEntry* pEntry = m_entries[nIndex];
    TypeGroup* pGroup = FindGroup(pEntry->m_nType);
    if (pGroup != nullptr)
    {
        bool bFound = false;
        INT_PTR i = SearchIndex(pGroup->m_entries, pEntry->m_id, bFound);
        for (; i < pGroup->m_entries.GetSize() && pGroup->m_entries[i]->m_id == pEntry->m_id; ++i)
        {
            if (pGroup->m_entries[i] == pEntry)
            {
                pGroup->m_entries.RemoveAt(i);
                break;
            }
        }
    }
    m_entries.RemoveAt(nIndex);
    delete pEntry;
}

void RecordCacheMap::Clear()
{
    for (RecordCacheEntry* pEntry : m_entries)
    {
        delete pEntry;
    }
    m_entries.RemoveAll();
    for (TypeGroup* pGroup : m_groups)
    {
        delete pGroup;
    }
    m_groups.RemoveAll();
}

TypeGroup* RecordCacheMap::FindGroup(WORD nType) const
{
    for (TypeGroup* pGroup : m_groups)
    {
        if (pGroup->m_nType == nType)
        {
            return pGroup;
        }
    }
    return nullptr;
}

UINT32 RecordCacheMap::GetTypeCount(WORD nType) const
{
    TypeGroup* pGroup = FindGroup(nType);
    return pGroup != nullptr ? static_cast<UINT32>(pGroup->m_entries.GetSize()) : 0;
}

CRecordId RecordCacheMap::GetTypeId(UINT32 nIndex, WORD nType) const
{
    TypeGroup* pGroup = FindGroup(nType);
    if (pGroup == nullptr)
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, invalid type value specified (%d)", nType);
        return CRecordId();
    }
    if (nIndex >= static_cast<UINT32>(pGroup->m_entries.GetSize()))
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, index value is out of valid range. Max possible index "
                  L"value - %d, requested index value - %d",
                  static_cast<int>(pGroup->m_entries.GetSize()) - 1, nIndex);
        return CRecordId();
    }
    return pGroup->m_entries[nIndex]->m_id;
}

bool RecordCacheMap::Serialize(CArchive& ar, bool bInlineDataAllowed)
{
    if (ar.IsStoring())
    {
        ar << static_cast<UINT32>(m_entries.GetSize());
        for (const RecordCacheEntry* pEntry : m_entries)
        {
            StoreEntry(ar, *pEntry, bInlineDataAllowed);
        }
        return true;
    }
    Clear();
    UINT32 nCount = 0;
    ar >> nCount;
    if (!ar.CanHold(nCount, kMinStoredEntryBytes))
    {
        LogPrintf(L"Error: Cache record data is invalid. File name - %s.",
                  static_cast<LPCWSTR>(m_pStore->GetFilePath()));
        return false;
    }
    m_entries.SetSize(0, std::max<INT_PTR>(kEntryGrowBy, nCount));
    CRecordId previous;
    for (UINT32 i = 0; i < nCount; ++i)
    {
        RecordCacheEntry* pEntry = nullptr;
        if (!LoadEntry(ar, previous, i == 0, pEntry))
        {
            LogPrintf(L"Error: Cache record data is invalid. File name - %s.",
                      static_cast<LPCWSTR>(m_pStore->GetFilePath()));
            Clear();
            return false;
        }
        previous = pEntry->m_id;
        Insert(pEntry);
    }
    return true;
}

void RecordCacheMap::StoreEntry(CArchive& ar, const RecordCacheEntry& entry, bool bInlineDataAllowed) const
{
    BYTE id[16];
    entry.m_id.CopyTo(id);
    ar.Write(id, sizeof(id));
    ar << entry.m_nType << entry.m_nDataSize << entry.m_nTotalLength << entry.m_nPosition;
    bool bInline = bInlineDataAllowed && entry.m_nDataSize <= kMaxInlineCachedData &&
                   entry.m_data.GetSize() == entry.m_nDataSize && entry.m_nDataSize != 0;
    ar << static_cast<BYTE>(bInline ? 1 : 0);
    if (bInline)
    {
        ar.Write(entry.m_data.GetData(), entry.m_nDataSize);
    }
}

// Reads one entry and checks it against the file; the entry is the caller's
// on success. Archive exceptions (short data) pass to the caller.
bool RecordCacheMap::LoadEntry(CArchive& ar, const CRecordId& previous, bool bFirst, RecordCacheEntry*& pEntry)
{
    BYTE id[16];
    if (ar.Read(id, sizeof(id)) != sizeof(id))
    {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    RecordCacheEntry entry;
    entry.m_id.LoadFrom(id);
    BYTE nHasData = 0;
    ar >> entry.m_nType >> entry.m_nDataSize >> entry.m_nTotalLength >> entry.m_nPosition >> nHasData;
    const ULONGLONG nFileLength = m_pStore->m_file.GetLength();
    bool bValid = entry.m_nPosition >= m_pStore->m_header.m_nHeaderSize && entry.m_nTotalLength >= kRecordHeaderSize &&
                  entry.m_nPosition + entry.m_nTotalLength <= nFileLength &&
                  entry.m_nDataSize <= entry.m_nTotalLength - kRecordHeaderSize &&
                  (bFirst || previous.Compare(entry.m_id) < 0) && nHasData <= 1 &&
                  (nHasData == 0 || entry.m_nDataSize <= kMaxInlineCachedData);
    if (!bValid)
    {
        return false;
    }
    pEntry = new RecordCacheEntry;
    pEntry->m_id = entry.m_id;
    pEntry->m_nType = entry.m_nType;
    pEntry->m_nPosition = entry.m_nPosition;
    pEntry->m_nTotalLength = entry.m_nTotalLength;
    pEntry->m_nDataSize = entry.m_nDataSize;
    if (nHasData == 1 && entry.m_nDataSize != 0)
    {
        BYTE data[kMaxInlineCachedData];
        if (ar.Read(data, entry.m_nDataSize) != entry.m_nDataSize)
        {
            delete pEntry;
            pEntry = nullptr;
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
        if (m_pStore->CanCacheData(entry.m_nDataSize))
        {
            m_pStore->HoldData(pEntry, data, entry.m_nDataSize);
        }
    }
    return true;
}
