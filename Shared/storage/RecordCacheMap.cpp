#include "Shared/storage/RecordCacheMap.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/storage/DataFile.h"

namespace
{

// id, type, data size, total length, position, has-data byte
const ULONGLONG kMinStoredEntryBytes = 16 + 2 + 4 + 4 + 8 + 1;

} // namespace

RecordCacheMap::RecordCacheMap(CDataFile* pStore) : m_pStore(pStore)
{
}

RecordCacheMap::~RecordCacheMap()
{
    Clear();
}

RecordCacheEntry* RecordCacheMap::NewEntry()
{
    if (!m_released.empty())
    {
        RecordCacheEntry* pEntry = m_released.back();
        m_released.pop_back();
        return pEntry;
    }
    if (m_pool.empty() || m_nPoolUsed == kPoolBlock)
    {
        m_pool.emplace_back(new RecordCacheEntry[kPoolBlock]);
        m_nPoolUsed = 0;
    }
    return &m_pool.back()[m_nPoolUsed++];
}

void RecordCacheMap::Release(RecordCacheEntry* pEntry)
{
    pEntry->m_id = CRecordId();
    pEntry->m_nType = 0;
    pEntry->m_nPosition = 0;
    pEntry->m_nTotalLength = 0;
    pEntry->m_nDataSize = 0;
    pEntry->m_data.Free();
    m_released.push_back(pEntry);
}

RecordCacheEntry* RecordCacheMap::Find(const CRecordId& id) const
{
    auto it = m_entries.lower_bound(id);
    return it != m_entries.end() && it->first == id ? it->second : nullptr;
}

void RecordCacheMap::Insert(RecordCacheEntry* pEntry)
{
    m_entries.emplace(pEntry->m_id, pEntry);
    TypeGroup* pGroup = GroupFor(pEntry->m_nType);
    pGroup->m_entries.emplace(pEntry->m_id, pEntry);
    pGroup->m_bCursorValid = false;
}

// Loading: ids arrive in ascending order, so every entry goes at the end.
void RecordCacheMap::Append(RecordCacheEntry* pEntry)
{
    m_entries.emplace_hint(m_entries.end(), pEntry->m_id, pEntry);
    TypeGroup* pGroup = GroupFor(pEntry->m_nType);
    pGroup->m_entries.emplace_hint(pGroup->m_entries.end(), pEntry->m_id, pEntry);
    pGroup->m_bCursorValid = false;
}

void RecordCacheMap::EraseEntry(RecordCacheEntryMap& entries, RecordCacheEntry* pEntry)
{
    auto range = entries.equal_range(pEntry->m_id);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == pEntry)
        {
            entries.erase(it);
            return;
        }
    }
}

void RecordCacheMap::Remove(RecordCacheEntry* pEntry)
{
    TypeGroup* pGroup = FindGroup(pEntry->m_nType);
    if (pGroup != nullptr)
    {
        EraseEntry(pGroup->m_entries, pEntry);
        pGroup->m_bCursorValid = false;
    }
    EraseEntry(m_entries, pEntry);
    Release(pEntry);
}

void RecordCacheMap::Clear()
{
    m_entries.clear();
    m_groups.clear();
    m_released.clear();
    m_pool.clear();
    m_nPoolUsed = 0;
}

TypeGroup* RecordCacheMap::FindGroup(WORD nType) const
{
    for (const std::unique_ptr<TypeGroup>& pGroup : m_groups)
    {
        if (pGroup->m_nType == nType)
        {
            return pGroup.get();
        }
    }
    return nullptr;
}

TypeGroup* RecordCacheMap::GroupFor(WORD nType)
{
    TypeGroup* pGroup = FindGroup(nType);
    if (pGroup == nullptr)
    {
        m_groups.emplace_back(new TypeGroup);
        pGroup = m_groups.back().get();
        pGroup->m_nType = nType;
    }
    return pGroup;
}

UINT32 RecordCacheMap::GetTypeCount(WORD nType) const
{
    TypeGroup* pGroup = FindGroup(nType);
    return pGroup != nullptr ? static_cast<UINT32>(pGroup->m_entries.size()) : 0;
}

CRecordId RecordCacheMap::GetTypeId(UINT32 nIndex, WORD nType) const
{
    TypeGroup* pGroup = FindGroup(nType);
    if (pGroup == nullptr)
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, invalid type value specified (%d)", nType);
        return CRecordId();
    }
    if (nIndex >= static_cast<UINT32>(pGroup->m_entries.size()))
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, index value is out of valid range. Max possible index "
                  L"value - %d, requested index value - %d",
                  static_cast<int>(pGroup->m_entries.size()) - 1, nIndex);
        return CRecordId();
    }
    // Walks on from the last index asked for; callers enumerate in order.
    if (!pGroup->m_bCursorValid || nIndex < pGroup->m_nCursor)
    {
        pGroup->m_cursor = pGroup->m_entries.begin();
        pGroup->m_nCursor = 0;
        pGroup->m_bCursorValid = true;
    }
    pGroup->m_cursor = std::next(pGroup->m_cursor, nIndex - pGroup->m_nCursor);
    pGroup->m_nCursor = nIndex;
    return pGroup->m_cursor->second->m_id;
}

bool RecordCacheMap::Serialize(CArchive& ar, bool bInlineDataAllowed)
{
    if (ar.IsStoring())
    {
        ar << static_cast<UINT32>(m_entries.size());
        for (const auto& entry : m_entries)
        {
            StoreEntry(ar, *entry.second, bInlineDataAllowed);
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
        Append(pEntry);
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
    pEntry = NewEntry();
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
            Release(pEntry);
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
