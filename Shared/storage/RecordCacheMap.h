#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"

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

typedef CArray<RecordCacheEntry*, RecordCacheEntry*> RecordCacheEntryArray;

// The entries of one record type, sorted by id.
struct TypeGroup
{
    WORD m_nType = 0;
    RecordCacheEntryArray m_entries;
};

typedef CArray<TypeGroup*, TypeGroup*> TypeGroupArray;

// Entries sorted by id, plus one group per record type (in the order the
// types first appeared). The map owns its entries. Held data is accounted
// by the store, which adjusts its count whenever an entry's data changes.
class RecordCacheMap
{
public:
    explicit RecordCacheMap(CDataFile* pStore);
    ~RecordCacheMap();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    RecordCacheEntry* GetAt(INT_PTR nIndex) const { return m_entries[nIndex]; }

    // Index of the id, -1 when absent.
    INT_PTR Find(const CRecordId& id) const;
    // Takes ownership; an equal id goes right after the existing one.
    void Insert(RecordCacheEntry* pEntry);
    // Removes and frees the entry; the caller accounts for its held data.
    void RemoveAt(INT_PTR nIndex);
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
    // Bisection; bFound tells an exact hit. Without a hit, the index is the
    // insertion place.
    INT_PTR SearchIndex(const RecordCacheEntryArray& entries, const CRecordId& id, bool& bFound) const;
    TypeGroup* FindGroup(WORD nType) const;
    bool LoadEntry(CArchive& ar, const CRecordId& previous, bool bFirst, RecordCacheEntry*& pEntry);
    void StoreEntry(CArchive& ar, const RecordCacheEntry& entry, bool bInlineDataAllowed) const;

    CDataFile* m_pStore;
    RecordCacheEntryArray m_entries;
    TypeGroupArray m_groups;
};
