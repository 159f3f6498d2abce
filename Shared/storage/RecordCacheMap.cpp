/*
 * Indexes store records in memory by id, in a sorted vector plus an overflow multimap for ids that
 * arrive out of order, with a count and a lazily built position list per type. Removal only marks
 * an entry of the vector; Compact later drops the marked ones and merges the overflow, either when
 * enough have piled up or when a caller needs the plain array. An entry pointer therefore must not
 * be kept across an insertion or a compaction. Store and Load pass the array through a snapshot,
 * with small record data inline where allowed.
 */
#include "Shared/storage/RecordCacheMap.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/storage/DataFile.h"
#include "Shared/storage/SnapshotReader.h"

#include <algorithm>

namespace
{

// id, type, data size, total length, position, has-data byte
const ULONGLONG kMinStoredEntryBytes = 16 + 2 + 4 + 4 + 8 + 1;
// Overflow entries and removed ones tolerated before a merge: a fixed part
// plus a share of the sorted array, so merging costs O(1) per change.
const size_t kCompactionBase = 1024;
const size_t kCompactionShare = 16;

bool IdLess(const RecordCacheEntry& entry, const CRecordId& id)
{
    return entry.m_id.Compare(id) < 0;
}

} // namespace

RecordCacheMap::RecordCacheMap(CDataFile* pStore) : m_pStore(pStore)
{
}

RecordCacheMap::~RecordCacheMap()
{
    Clear();
}

const std::vector<RecordCacheEntry>& RecordCacheMap::GetEntries() const
{
    // Although the method is const, this may merge, so entry pointers obtained earlier can dangle
    // afterwards. The array returned holds no removed entries.
    Compact();
    return m_sorted;
}

std::vector<RecordCacheEntry>& RecordCacheMap::GetEntries()
{
    Compact();
    return m_sorted;
}

RecordCacheEntry* RecordCacheMap::Find(const CRecordId& id) const
{
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), id, IdLess);
    // A removed entry stays in the array until the next merge, and its id may have been entered
    // again behind it, so the scan goes on through equal ids.
    for (; it != m_sorted.end() && it->m_id == id; ++it)
    {
        if (it->m_nRemoved == 0)
        {
            return &*it;
        }
    }
    if (!m_overflow.empty())
    {
        auto found = m_overflow.find(id);
        if (found != m_overflow.end())
        {
            return &found->second;
        }
    }
    return nullptr;
}

// Ids at or above the last one (new records, loading) append to the sorted
// array while there is no overflow; the overflow only ever holds entries
// entered after all of the sorted array's, which keeps equal ids in order.
RecordCacheEntry* RecordCacheMap::Insert(const RecordCacheEntry& entry)
{
    // Merging moves entries, so it comes before any pointer or position is taken. It also empties
    // the overflow, which opens the append path again.
    if (NeedsCompaction())
    {
        Compact();
    }
    RecordCacheEntry* pStored = nullptr;
    TypeIndex& index = TypeFor(entry.m_nType);
    // With ids 5 and 9 in the array, 9 or 12 is appended but 7 goes to the overflow. After that 12
    // goes there too, until a merge.
    if (m_overflow.empty() && (m_sorted.empty() || m_sorted.back().m_id.Compare(entry.m_id) <= 0))
    {
        m_sorted.push_back(entry);
        pStored = &m_sorted.back();
        if (index.m_bBuilt)
        {
            // The new position is the highest so far, so the list stays ascending, as the binary
            // search in Remove requires.
            index.m_order.push_back(static_cast<UINT32>(m_sorted.size() - 1));
        }
    }
    else
    {
        // An equal key goes after the existing ones (multimap insert order).
        pStored = &m_overflow.emplace(entry.m_id, entry)->second;
        // An overflow entry has no array position to list, so the order is rebuilt after the next
        // merge.
        index.m_bBuilt = false;
    }
    // The copy may carry a removal mark from its source, which would hide it from Find and lose it
    // in the next merge.
    pStored->m_nRemoved = 0;
    ++index.m_nCount;
    ++m_nCount;
    return pStored;
}

void RecordCacheMap::Remove(RecordCacheEntry* pEntry)
{
    // The type is looked up first because the overflow branch destroys the entry.
    TypeIndex* pIndex = FindType(pEntry->m_nType);
    // The address alone tells where the entry lives: inside the vector's storage or in a multimap
    // node.
    const bool bSorted = !m_sorted.empty() && pEntry >= m_sorted.data() && pEntry < m_sorted.data() + m_sorted.size();
    if (bSorted)
    {
        if (pEntry->m_nRemoved != 0)
        {
            // Removing a marked entry again must not lower the counts twice.
            return;
        }
        pEntry->m_nRemoved = 1;
        ++m_nRemovedInSorted;
        if (pIndex != nullptr && pIndex->m_bBuilt)
        {
            const UINT32 nAt = static_cast<UINT32>(pEntry - m_sorted.data());
            auto it = std::lower_bound(pIndex->m_order.begin(), pIndex->m_order.end(), nAt);
            if (it != pIndex->m_order.end() && *it == nAt)
            {
                // Later positions in the list stay right, since the marked entry keeps its place
                // in the array.
                pIndex->m_order.erase(it);
            }
        }
    }
    else
    {
        auto range = m_overflow.equal_range(pEntry->m_id);
        auto it = range.first;
        // Several overflow entries can share the id, so the one to erase is picked by address.
        while (it != range.second && &it->second != pEntry)
        {
            ++it;
        }
        if (it == range.second)
        {
            return;
        }
        m_overflow.erase(it);
    }
    if (pIndex != nullptr && pIndex->m_nCount != 0)
    {
        --pIndex->m_nCount;
    }
    --m_nCount;
}

void RecordCacheMap::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<RecordCacheEntry>().swap(m_sorted);
    m_overflow.clear();
    m_types.clear();
    m_nRemovedInSorted = 0;
    m_nCount = 0;
}

void RecordCacheMap::Reserve(size_t nCount)
{
    m_sorted.reserve(m_sorted.size() + nCount);
}

bool RecordCacheMap::NeedsCompaction() const
{
    // With 16000 entries in the array the limit is 1024 + 1000, so 2024 leftovers are tolerated
    // and the next one makes a merge due.
    return m_overflow.size() + m_nRemovedInSorted > kCompactionBase + m_sorted.size() / kCompactionShare;
}

// Merges the overflow into the sorted array and drops removed entries;
// every pointer to an entry and every type order is invalid afterwards.
void RecordCacheMap::Compact() const
{
    // With nothing to merge, entry pointers and type orders stay valid.
    if (m_overflow.empty() && m_nRemovedInSorted == 0)
    {
        return;
    }
    // Both inputs are in id order, so one pass is enough: 3 and 7 in the array with 5 and 7 in the
    // overflow give 3, 5, 7, 7.
    std::vector<RecordCacheEntry> merged;
    merged.reserve(m_nCount);
    auto extra = m_overflow.begin();
    for (const RecordCacheEntry& entry : m_sorted)
    {
        if (entry.m_nRemoved != 0)
        {
            continue;
        }
        // Equal ids: the sorted array's entry was entered first.
        while (extra != m_overflow.end() && extra->first.Compare(entry.m_id) < 0)
        {
            merged.push_back(extra->second);
            ++extra;
        }
        merged.push_back(entry);
    }
    for (; extra != m_overflow.end(); ++extra)
    {
        merged.push_back(extra->second);
    }
    m_sorted.swap(merged);
    m_overflow.clear();
    m_nRemovedInSorted = 0;
    for (TypeIndex& index : m_types)
    {
        // Positions have shifted, so the lists are dropped. The counts stay, because they cover
        // live entries only and none was lost.
        index.m_bBuilt = false;
        std::vector<UINT32>().swap(index.m_order);
    }
}

RecordCacheMap::TypeIndex* RecordCacheMap::FindType(WORD nType) const
{
    for (TypeIndex& index : m_types)
    {
        if (index.m_nType == nType)
        {
            return &index;
        }
    }
    return nullptr;
}

RecordCacheMap::TypeIndex& RecordCacheMap::TypeFor(WORD nType)
{
    TypeIndex* pIndex = FindType(nType);
    if (pIndex == nullptr)
    {
        m_types.emplace_back();
        pIndex = &m_types.back();
        pIndex->m_nType = nType;
    }
    return *pIndex;
}

void RecordCacheMap::BuildTypeOrder(TypeIndex& index) const
{
    index.m_order.clear();
    index.m_order.reserve(index.m_nCount);
    for (size_t i = 0; i < m_sorted.size(); ++i)
    {
        if (m_sorted[i].m_nType == index.m_nType && m_sorted[i].m_nRemoved == 0)
        {
            index.m_order.push_back(static_cast<UINT32>(i));
        }
    }
    index.m_bBuilt = true;
}

UINT32 RecordCacheMap::GetTypeCount(WORD nType) const
{
    TypeIndex* pIndex = FindType(nType);
    return pIndex != nullptr ? pIndex->m_nCount : 0;
}

// The index counts live entries of the type in id order. A type whose last entry was removed keeps
// its count of 0, so it is reported as an index out of range and not as an unknown type.
CRecordId RecordCacheMap::GetTypeId(UINT32 nIndex, WORD nType) const
{
    TypeIndex* pIndex = FindType(nType);
    if (pIndex == nullptr)
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, invalid type value specified (%d)", nType);
        return CRecordId();
    }
    if (nIndex >= pIndex->m_nCount)
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, index value is out of valid range. Max possible index "
                  L"value - %d, requested index value - %d",
                  static_cast<int>(pIndex->m_nCount) - 1, nIndex);
        return CRecordId();
    }
    if (!m_overflow.empty())
    {
        // The position lists cover only the array, so overflow entries must be merged in first.
        // This also clears m_bBuilt, which leads to the rebuild below.
        Compact();
    }
    if (!pIndex->m_bBuilt)
    {
        BuildTypeOrder(*pIndex);
    }
    return m_sorted[pIndex->m_order[nIndex]].m_id;
}

void RecordCacheMap::Store(CArchive& ar, bool bInlineDataAllowed) const
{
    // Fetching the entries merges first, so the count written matches the entries that follow and
    // their ids are in order.
    const std::vector<RecordCacheEntry>& entries = GetEntries();
    ar << static_cast<UINT32>(entries.size());
    for (const RecordCacheEntry& entry : entries)
    {
        StoreEntry(ar, entry, bInlineDataAllowed);
    }
}

bool RecordCacheMap::Load(SnapshotReader& reader)
{
    Clear();
    UINT32 nCount = 0;
    // The count comes from the snapshot, so it is tested against the smallest entry, 35 bytes,
    // before it sizes the reservation.
    bool bValid = reader.Get(nCount) && reader.CanHold(nCount, kMinStoredEntryBytes);
    if (bValid)
    {
        m_sorted.reserve(nCount);
    }
    // The last type and its index are carried from entry to entry, so a run of one type needs only
    // one search of the type list.
    WORD nLastType = 0;
    TypeIndex* pLastType = nullptr;
    for (UINT32 i = 0; i < nCount && bValid; ++i)
    {
        bValid = LoadEntry(reader, i == 0, nLastType, pLastType);
    }
    if (!bValid)
    {
        LogPrintf(L"Error: Cache record data is invalid. File name - %s.",
                  static_cast<LPCWSTR>(m_pStore->GetFilePath()));
        // One bad entry discards them all, so a failed load leaves the map empty rather than half
        // filled.
        Clear();
    }
    return bValid;
}

void RecordCacheMap::StoreEntry(CArchive& ar, const RecordCacheEntry& entry, bool bInlineDataAllowed) const
{
    BYTE id[16];
    entry.m_id.CopyTo(id);
    ar.Write(id, sizeof(id));
    ar << entry.m_nType << entry.m_nDataSize << entry.m_nTotalLength << entry.m_nPosition;
    const CByteBuffer& held = m_pStore->HeldData(entry);
    // Data goes inline only when the held bytes match the recorded size. An empty record gets flag
    // 0, so no bytes follow it.
    bool bInline = bInlineDataAllowed && entry.m_nDataSize <= kMaxInlineCachedData &&
                   held.GetSize() == entry.m_nDataSize && entry.m_nDataSize != 0;
    ar << static_cast<BYTE>(bInline ? 1 : 0);
    if (bInline)
    {
        ar.Write(held.GetData(), entry.m_nDataSize);
    }
}

// Reads one entry, checks it against the file and appends it: ids must
// arrive in ascending order.
bool RecordCacheMap::LoadEntry(SnapshotReader& reader, bool bFirst, WORD& nLastType, TypeIndex*& pLastType)
{
    BYTE id[16];
    RecordCacheEntry entry;
    BYTE nHasData = 0;
    if (!reader.Read(id, sizeof(id)) || !reader.Get(entry.m_nType) || !reader.Get(entry.m_nDataSize) ||
        !reader.Get(entry.m_nTotalLength) || !reader.Get(entry.m_nPosition) || !reader.Get(nHasData))
    {
        return false;
    }
    entry.m_id.LoadFrom(id);
    const ULONGLONG nFileLength = m_pStore->m_file.GetLength();
    // The total length is checked against the header size before the header size is subtracted
    // from it, as the unsigned result would otherwise wrap to a huge limit. Ids must strictly
    // rise, so a repeated id is refused as well.
    bool bValid = entry.m_nPosition >= m_pStore->m_header.m_nHeaderSize && entry.m_nTotalLength >= kRecordHeaderSize &&
                  entry.m_nPosition + entry.m_nTotalLength <= nFileLength &&
                  entry.m_nDataSize <= entry.m_nTotalLength - kRecordHeaderSize &&
                  (bFirst || m_sorted.back().m_id.Compare(entry.m_id) < 0) && nHasData <= 1 &&
                  (nHasData == 0 || entry.m_nDataSize <= kMaxInlineCachedData);
    if (!bValid)
    {
        return false;
    }
    BYTE data[kMaxInlineCachedData];
    // The size was limited above, so the read fits the buffer. The bytes are consumed even if they
    // are not kept, since the next entry starts right after them.
    if (nHasData == 1 && entry.m_nDataSize != 0 && !reader.Read(data, entry.m_nDataSize))
    {
        return false;
    }
    if (pLastType == nullptr || nLastType != entry.m_nType)
    {
        pLastType = &TypeFor(entry.m_nType);
        nLastType = entry.m_nType;
    }
    ++pLastType->m_nCount;
    ++m_nCount;
    // Load reserved room for the full count, so appending does not move the entries already
    // loaded.
    m_sorted.push_back(entry);
    if (nHasData == 1 && entry.m_nDataSize != 0 && m_pStore->CanCacheData(entry.m_nDataSize))
    {
        // The data is attached only now because the call takes the address of the entry in the
        // array, not of the local copy.
        m_pStore->HoldData(&m_sorted.back(), data, entry.m_nDataSize);
    }
    return true;
}
