#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/framework/CArray.h"

class CArchive;
class CTreeNode;

// Change marks of synchronisation: flag 1 an item's children or position
// changed, flag 2 its content or attributes.
enum SyncChangeFlags
{
    kSyncChangedChildren = 1,
    kSyncChangedContent = 2
};

// One synchronisation relationship of a folder: its id and the items changed
// since the last synchronisation, with their accumulated flags.
class CFolderSyncInfo
{
public:
    CRecordId m_id;
    CArray<CRecordId, const CRecordId&> m_changedIds;
    CArray<int, int> m_changedFlags;

    // Adds the flags to the item's entry; true when anything was new.
    bool RecordChange(const CRecordId& id, int nFlags);
    void Serialize(CArchive& ar);
};

// A folder's relationships. Archive: int32 count, then per relationship its
// id, int32 n and n x (id, int32 flags).
class CSyncManagers
{
public:
    CSyncManagers() = default;
    ~CSyncManagers();

    int GetCount() const { return static_cast<int>(m_relationships.GetSize()); }
    CFolderSyncInfo* GetAt(int nIndex) const { return m_relationships.GetAt(nIndex); }
    CFolderSyncInfo* Add(const CRecordId& id);
    void RemoveAll();
    void Serialize(CArchive& ar);
    // Every relationship records the change; true when any recorded it.
    bool RecordChange(const CRecordId& id, int nFlags);
    // Whether any folder in the process holds a relationship (UI thread).
    static bool AnyInProcess() { return s_nInProcess > 0; }

    CSyncManagers(const CSyncManagers&) = delete;
    CSyncManagers& operator=(const CSyncManagers&) = delete;

private:
    CArray<CFolderSyncInfo*, CFolderSyncInfo*> m_relationships;
    static int s_nInProcess; // relationships of all folders
};

// Walks from the item up through its ancestors; every folder item with
// relationships records the change and saves its synchronisation field.
// Without any relationship in the process nothing is walked, so that adding
// items to a deep tree stays linear.
void MarkItemChangedForSync(CTreeNode* pItem, int nFlags);
