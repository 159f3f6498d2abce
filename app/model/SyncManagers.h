#pragma once

#include "app/model/FolderSyncInfo.h"

class CArchive;
class CByteBuffer;
class CTreeNode;

// Change marks of synchronisation: flag 1 an item's place or the order of
// its children changed, flag 2 its content or attributes.
enum SyncChangeFlags
{
    kSyncChangedChildren = 1,
    kSyncChangedContent = 2
};

typedef std::vector<CFolderSyncInfo*> CFolderSyncInfoArray;

// The sync relationships of a folder (folder field 8). No array while the
// folder has none.
class CSyncManagers
{
public:
    CSyncManagers() = default;
    ~CSyncManagers();

    int GetCount() const;
    // With bCreate and nIndex == count, a new relationship is appended.
    // Null otherwise when out of range. The object stays owned here.
    CFolderSyncInfo* GetAt(int nIndex, bool bCreate = false);
    // Deleting the last one deletes the array.
    void RemoveAt(int nIndex);
    void RemoveAll();
    // Apply to every relationship; true when any changed.
    bool MarkContentChanged(CTreeNode* pItem);
    bool MarkPositionChanged(CTreeNode* pItem);

    // The stored form of field 8. A load that fails (damaged data, another
    // version) logs and leaves no relationship; a save that fails logs.
    // False then.
    bool Serialize(CArchive& ar);
    // An empty buffer loads as no relationships; saving none frees it.
    bool LoadFromBuffer(const CByteBuffer& data);
    bool SaveToBuffer(CByteBuffer& data);

    // While a sync run is under way, marks leave the saves of field 8 to the
    // run, which saves every folder marked (FlushDeferredSaves) at its end:
    // a field per mark would make the run quadratic. UI thread only.
    static void BeginDeferredSaves();
    // Ends the deferral and saves the folders marked meanwhile that are still
    // in their data center; false when a save failed.
    static bool FlushDeferredSaves();
    static bool AreSavesDeferred() { return s_nDeferred > 0; }

    // Whether any folder in the process holds a relationship (UI thread).
    static bool AnyInProcess() { return s_nInProcess > 0; }

    CSyncManagers(const CSyncManagers&) = delete;
    CSyncManagers& operator=(const CSyncManagers&) = delete;

private:
    CFolderSyncInfoArray* m_pArray = nullptr;
    static int s_nInProcess; // relationships of all folders
    static int s_nDeferred;  // nesting of BeginDeferredSaves
};

// Walks from the item up through its ancestors; every folder item's
// relationships mark the item (flags: SyncChangeFlags) and the folder saves
// its field 8 when any changed. Without any relationship in the process
// nothing is walked.
void MarkItemChangedForSync(CTreeNode* pItem, int nFlags);
