#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"

#include <windows.h>

#include <unordered_set>
#include <vector>

class CRecordDatabase;

// The fields a tree load reads, read ahead for a whole subtree: each level
// of folders and the items beneath it in one bulk read in file order, in
// place of one read per field. The load takes each field from here and asks
// the database for anything not held (a field the bulk read left out).
// Valid until the database changes.
class CTreeFieldPrefetch
{
public:
    // Record types of folders and notes, the field types read of each as
    // bits (every field type a power of two) and the folders' child list
    // field (16-byte ids).
    struct Plan
    {
        WORD m_nFolderType = 0;
        WORD m_nNoteType = 0;
        WORD m_nFolderFields = 0;
        WORD m_nNoteFields = 0;
        WORD m_nChildrenField = 0;
    };

    CTreeFieldPrefetch(CRecordDatabase& database, const Plan& plan);

    // Reads the fields of the folder and of every item beneath it; an item
    // named twice, or in a cycle, is read once.
    void Prefetch(const CRecordId& folderId);
    // True with the field's data when it was read ahead; false when the
    // caller must ask the database.
    bool Find(const CRecordId& id, WORD nFieldType, CByteBuffer& data) const;
    size_t GetFieldCount() const { return m_entries.size(); }

    CTreeFieldPrefetch(const CTreeFieldPrefetch&) = delete;
    CTreeFieldPrefetch& operator=(const CTreeFieldPrefetch&) = delete;

private:
    // One held field: its item, type and bytes in the arena.
    struct Entry
    {
        CRecordId m_itemId;
        WORD m_nFieldType = 0;
        size_t m_nOffset = 0;
        size_t m_nSize = 0;
    };

    struct IdHash
    {
        size_t operator()(const CRecordId& id) const;
    };
    typedef std::unordered_set<CRecordId, IdHash> IdSet;

    // Reads the fields of one level; childLists gets the entries of the
    // folders' child lists.
    void ReadLevel(const std::vector<CRecordId>& folders, const std::vector<CRecordId>& notes,
                   std::vector<size_t>& childLists);
    void LocateLevelFields(const std::vector<CRecordId>& items, WORD nFieldMask, std::vector<Entry>& wanted,
                           std::vector<CRecordId>& fieldIds);
    void CollectChildren(const std::vector<size_t>& childLists, IdSet& seen, std::vector<CRecordId>& folders,
                         std::vector<CRecordId>& notes);

    CRecordDatabase& m_database;
    Plan m_plan;
    std::vector<Entry> m_entries; // sorted by item id, then field type
    std::vector<BYTE> m_arena;
};
