#pragma once

#include "Shared/core/RecordId.h"

#include <windows.h>

#include <memory>
#include <vector>

// One field of a database record: the store record holding its bytes and the
// field number the data model gave it.
struct FieldRef
{
    CRecordId m_id;
    WORD m_nType = 0;
};

typedef std::vector<FieldRef> FieldRefArray;

// The in-memory copy of one database record head.
struct DatabaseRecordEntry
{
    CRecordId m_id; // the head's store record
    WORD m_nType = 0;
    FILETIME m_ftCreated = {};
    FILETIME m_ftModified = {};
    FieldRefArray m_fields; // in the head's order

    // Index of the first field of the type, -1 when there is none.
    int FindField(WORD nFieldType) const;
};

// All heads of the open database: entries sorted by id, plus one group per
// database record type (in the order the types first appeared), each sorted
// by id. A group outlives its last entry until the cache is cleared, so an
// emptied type still counts as known. Owns its entries.
class DatabaseRecordCache
{
public:
    DatabaseRecordCache() = default;

    void Clear();
    // Takes the entry; an equal id goes right after the existing one.
    DatabaseRecordEntry* Insert(std::unique_ptr<DatabaseRecordEntry> pEntry);
    DatabaseRecordEntry* Find(const CRecordId& id) const;
    void Remove(const CRecordId& id);

    size_t GetCount() const { return m_entries.size(); }
    bool HasType(WORD nType) const { return FindGroup(nType) != nullptr; }
    UINT32 GetTypeCount(WORD nType) const;
    // Null when the type has no group or the index lies outside it.
    const DatabaseRecordEntry* GetTypeEntry(WORD nType, UINT32 nIndex) const;

    DatabaseRecordCache(const DatabaseRecordCache&) = delete;
    DatabaseRecordCache& operator=(const DatabaseRecordCache&) = delete;

private:
    struct Group
    {
        WORD m_nType = 0;
        std::vector<DatabaseRecordEntry*> m_entries;
    };

    Group* FindGroup(WORD nType) const;

    std::vector<std::unique_ptr<DatabaseRecordEntry>> m_entries;
    std::vector<std::unique_ptr<Group>> m_groups;
};
