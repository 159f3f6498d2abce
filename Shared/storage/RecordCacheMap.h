#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"

#include <map>
#include <memory>
#include <vector>

class CArchive;
class CDataFile;

// What the store knows of one record in state 0 or 1 without reading it.
struct RecordCacheEntry
{
    CRecordId m_id;
    WORD m_nType = 0;
    ULONGLONG m_nPosition = 0; // of the record header
    UINT32 m_nTotalLength = 0; // allocated size + 40
    UINT32 m_nDataSize = 0;
    CByteBuffer m_data; // empty, or exactly the record's data in the clear
};

// Entries by id; an id entered twice keeps both, the later one after the
// earlier.
typedef std::multimap<CRecordId, RecordCacheEntry*> RecordCacheEntryMap;

// The entries of one record type by id, with a cursor that makes walking
// the group by ascending index cost O(1) per step.
struct TypeGroup
{
    WORD m_nType = 0;
    RecordCacheEntryMap m_entries;
    mutable bool m_bCursorValid = false;
    mutable UINT32 m_nCursor = 0;
    mutable RecordCacheEntryMap::const_iterator m_cursor;
};

// Entries by id, plus one group per record type (in the order the types
// first appeared). The map owns its entries, which come from its own pool.
// Lookups, inserts and removals are logarithmic. Held data is accounted by
// the store, which adjusts its count whenever an entry's data changes.
class RecordCacheMap
{
public:
    explicit RecordCacheMap(CDataFile* pStore);
    ~RecordCacheMap();

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_entries.size()); }
    // In ascending id order.
    const RecordCacheEntryMap& GetEntries() const { return m_entries; }

    // A blank entry from the pool, owned by the map; Insert it, or give it
    // back with Release.
    RecordCacheEntry* NewEntry();
    void Release(RecordCacheEntry* pEntry);

    // The (first) entry of the id; null when absent.
    RecordCacheEntry* Find(const CRecordId& id) const;
    // Takes ownership; an equal id goes right after the existing one.
    void Insert(RecordCacheEntry* pEntry);
    // Removes and frees the entry; the caller accounts for its held data.
    void Remove(RecordCacheEntry* pEntry);
    void Clear();

    UINT32 GetTypeCount(WORD nType) const;
    // Logs and returns the zero id for an unknown type or index.
    CRecordId GetTypeId(UINT32 nIndex, WORD nType) const;

    // Storing: count + entries; inline data only when allowed. Loading:
    // checks every entry against the file and returns false (map emptied)
    // on any invalid one. Archive exceptions pass to the caller.
    bool Serialize(CArchive& ar, bool bInlineDataAllowed);

    RecordCacheMap(const RecordCacheMap&) = delete;
    RecordCacheMap& operator=(const RecordCacheMap&) = delete;

private:
    static const size_t kPoolBlock = 4096;

    TypeGroup* FindGroup(WORD nType) const;
    TypeGroup* GroupFor(WORD nType);
    void Append(RecordCacheEntry* pEntry);
    bool LoadEntry(CArchive& ar, const CRecordId& previous, bool bFirst, RecordCacheEntry*& pEntry);
    void StoreEntry(CArchive& ar, const RecordCacheEntry& entry, bool bInlineDataAllowed) const;
    static void EraseEntry(RecordCacheEntryMap& entries, RecordCacheEntry* pEntry);

    CDataFile* m_pStore;
    RecordCacheEntryMap m_entries;
    std::vector<std::unique_ptr<TypeGroup>> m_groups;
    std::vector<std::unique_ptr<RecordCacheEntry[]>> m_pool;
    size_t m_nPoolUsed = 0; // entries handed out of the last pool block
    std::vector<RecordCacheEntry*> m_released;
};
