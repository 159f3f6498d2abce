#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"

#include <map>
#include <vector>

class CArchive;
class SnapshotReader;
class CDataFile;

// What the store knows of one record in state 0 or 1 without reading it.
// Plain data: held record data lives in the store's side table.
struct RecordCacheEntry
{
    CRecordId m_id;
    ULONGLONG m_nPosition = 0; // of the record header
    UINT32 m_nTotalLength = 0; // allocated size + 40
    UINT32 m_nDataSize = 0;
    UINT32 m_nHeldSlot = 0; // 1-based slot of the held data in the store; 0 none
    WORD m_nType = 0;
    WORD m_nRemoved = 0; // 1: a removed entry left in place until the next compaction
};

// Entries by id in one sorted array, with a small ordered overflow for ids
// that arrive out of order (merged on demand) and removed entries marked in
// place. An id entered twice keeps both, the later one after the earlier.
// The ids of one type in order are an index array built when first asked
// for. Lookups are logarithmic. Pointers to entries stay valid until the
// next Insert, GetEntries or GetTypeId; Remove invalidates only its own.
// Held data is accounted by the store, which frees an entry's held slot
// before removing it.
class RecordCacheMap
{
public:
    explicit RecordCacheMap(CDataFile* pStore);
    ~RecordCacheMap();

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_nCount); }
    // In ascending id order, without removed entries.
    const std::vector<RecordCacheEntry>& GetEntries() const;
    std::vector<RecordCacheEntry>& GetEntries();

    // The (first) entry of the id; null when absent.
    RecordCacheEntry* Find(const CRecordId& id) const;
    // An equal id goes right after the existing one. Returns the stored entry.
    RecordCacheEntry* Insert(const RecordCacheEntry& entry);
    // Removes the entry (which must be one of this map's); the caller has
    // freed its held data.
    void Remove(RecordCacheEntry* pEntry);
    void Clear();
    // Room for nCount entries in the sorted array (loading).
    void Reserve(size_t nCount);

    UINT32 GetTypeCount(WORD nType) const;
    // Logs and returns the zero id for an unknown type or index.
    CRecordId GetTypeId(UINT32 nIndex, WORD nType) const;

    // Count + entries; inline data only when allowed. Archive exceptions
    // pass to the caller.
    void Store(CArchive& ar, bool bInlineDataAllowed) const;
    // Replaces the contents with what Store wrote, checking every entry
    // against the file: false (map emptied) on any invalid entry or short
    // data.
    bool Load(SnapshotReader& reader);

    RecordCacheMap(const RecordCacheMap&) = delete;
    RecordCacheMap& operator=(const RecordCacheMap&) = delete;

private:
    // The ids of one type in ascending order, as indexes into m_sorted.
    struct TypeIndex
    {
        WORD m_nType = 0;
        UINT32 m_nCount = 0; // live entries of the type
        bool m_bBuilt = false;
        std::vector<UINT32> m_order;
    };
    typedef std::multimap<CRecordId, RecordCacheEntry> OverflowMap;

    TypeIndex* FindType(WORD nType) const;
    TypeIndex& TypeFor(WORD nType);
    void BuildTypeOrder(TypeIndex& index) const;
    void Compact() const;
    bool NeedsCompaction() const;
    bool LoadEntry(SnapshotReader& reader, bool bFirst, WORD& nLastType, TypeIndex*& pLastType);
    void StoreEntry(CArchive& ar, const RecordCacheEntry& entry, bool bInlineDataAllowed) const;

    CDataFile* m_pStore;
    // Mutable: merging the overflow changes the form, not the contents.
    mutable std::vector<RecordCacheEntry> m_sorted;
    mutable OverflowMap m_overflow;
    mutable size_t m_nRemovedInSorted = 0;
    size_t m_nCount = 0; // live entries
    mutable std::vector<TypeIndex> m_types; // in the order the types first appeared
};
