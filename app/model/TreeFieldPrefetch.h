#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"

#include <windows.h>

#include <unordered_set>
#include <vector>

class CRecordDatabase;

// The fields a tree load reads, at hand before the load asks for them: from
// the tree cache record written at the last close (one read). A kept field
// counts only while the item's head still names the same field record and
// the same modification date; the load asks the database for anything else
// and keeps what it read for the next record. The record holds only fields
// every writer stores with a new modification date (captions, child lists,
// hints, the notes' attributes and alarms); the folders' other fields are
// read in bulk at each load.
class CTreeFieldPrefetch
{
public:
    // Record types of the root, folders and notes, the field types kept of
    // each as bits (every field type a power of two, below 64) and the
    // folders' child list field (16-byte ids).
    struct Plan
    {
        WORD m_nRootType = 0;
        WORD m_nFolderType = 0;
        WORD m_nNoteType = 0;
        WORD m_nFolderFields = 0; // read at load
        WORD m_nFolderCached = 0; // of those, kept in the cache record
        WORD m_nNoteFields = 0;   // read at load and kept
        WORD m_nChildrenField = 0;
    };

    struct IdHash
    {
        size_t operator()(const CRecordId& id) const;
    };
    typedef std::unordered_set<CRecordId, IdHash> IdSet;

    enum FindResult
    {
        kFound,
        kAbsent, // the record has no such field
        kUnknown // ask the database
    };

    CTreeFieldPrefetch(CRecordDatabase& database, const Plan& plan);

    // Takes the fields of a cache record's bytes; false (nothing taken) when
    // they are damaged or of another version. Then reads in bulk the folder
    // fields the cache does not keep.
    bool Restore(const CByteBuffer& bytes);
    // Reads the item's head and makes it the current item of Find; 0 when
    // the record is unknown, else its type.
    WORD SelectItem(const CRecordId& id);
    // A field of the current item.
    FindResult Find(const CRecordId& id, WORD nFieldType, CByteBuffer& data);
    // Keeps a field of the current item that the load read from the
    // database, for the next Compose; FinishLoad makes the kept ones count.
    void Keep(const CRecordId& id, WORD nFieldType, const CByteBuffer& data);
    void FinishLoad();
    // True when the load selected every item of the restored record once and
    // found each field it asked for valid: the record is still what Compose
    // would write, as long as nothing was written since.
    bool IsExact() const;
    // The cache record's bytes for the items (any order): kept fields that
    // are still valid, the rest read in bulk. False when unchanged since
    // Restore (bytes then empty).
    bool Compose(const std::vector<CRecordId>& items, CByteBuffer& bytes);
    size_t GetFieldCount() const { return m_entries.size(); }

    CTreeFieldPrefetch(const CTreeFieldPrefetch&) = delete;
    CTreeFieldPrefetch& operator=(const CTreeFieldPrefetch&) = delete;

private:
    static const int kSlots = 6; // field types 1 << 0 .. 1 << 5

    // An item's head as the checks need it: zero ids for missing fields.
    struct Stamp
    {
        CRecordId m_id;
        WORD m_nType = 0;
        ULONGLONG m_nModified = 0;
        CRecordId m_fields[kSlots];
    };

    // One held field and the head it was read under; bytes in the arena.
    struct Entry
    {
        CRecordId m_itemId;
        CRecordId m_fieldId;
        ULONGLONG m_nModified = 0;
        size_t m_nOffset = 0;
        UINT32 m_nSize = 0;
        WORD m_nItemType = 0;
        WORD m_nFieldType = 0;
    };

    static int SlotOf(WORD nFieldType);
    bool ReadStamp(const CRecordId& id, Stamp& stamp);
    bool IsFolderType(WORD nItemType) const;
    const Entry* FindEntry(const CRecordId& id, WORD nFieldType) const;
    static bool EntryBefore(const Entry& a, const Entry& b);
    void SortEntries();
    // Adds to wanted/fieldIds the fields of the items (folders' of the first
    // mask, notes' of the second), as their heads name them.
    void LocateFields(const std::vector<CRecordId>& items, WORD nFolderMask, WORD nNoteMask,
                      std::vector<Entry>& wanted, std::vector<CRecordId>& fieldIds);
    // Bulk reads the wanted fields into the entries (unsorted).
    void ReadWanted(const std::vector<Entry>& wanted, const std::vector<CRecordId>& fieldIds);
    bool Parse(const CByteBuffer& bytes);
    void Serialize(const std::vector<Entry>& entries, const std::vector<BYTE>& arena, CByteBuffer& bytes) const;

    CRecordDatabase& m_database;
    Plan m_plan;
    std::vector<Entry> m_entries; // sorted by item id, then field type
    std::vector<Entry> m_kept;    // read by the load, until FinishLoad
    std::vector<BYTE> m_arena;
    Stamp m_current;
    size_t m_nCurrentEntry = 0; // the current item's first entry, or the end
    UINT32 m_nRestoredChecksum = 0;
    size_t m_nRestoredItems = 0;
    size_t m_nSelected = 0; // SelectItem calls on items of the restored record
    size_t m_nMisses = 0;   // Find calls that found a kept field stale
    ULONGLONG m_nRestoredSize = 0;
};
