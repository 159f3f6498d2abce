#pragma once

#include "Shared/core/RecordId.h"
#include "app/sync/RecordIdHash.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDataCenter;
class CFolderItem;
class CFolderSyncInfo;
class CTreeFolderNode;
class CTreeNode;

// One merge of a local folder with its partner folder in a shared file, by
// levels. Items are kept by id and looked up through maps of the live items
// of each side, so a deleted subtree never leaves a dangling entry and every
// lookup is constant time.
class CSyncMerge
{
public:
    CSyncMerge(CFolderSyncInfo& local, CDataCenter& shared, CFolderItem* pLocalFolder);

    bool Run();
    int GetChangeCount() const { return m_nChanges; }
    bool IsStoppedEarly() const { return m_bStoppedEarly; }
    bool IsPartnerMissing() const { return m_bPartnerMissing; }

    static bool FindRemoteRelationship(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem*& G,
                                       CFolderSyncInfo*& P);
    // Test seam: called after every entry that took actions, with the change
    // count so far; it may throw to stop the run there.
    static void SetActionHook(std::function<void(int)> hook);

private:
    // One side of the merge: its folder, relationship and live items.
    struct Side
    {
        CDataCenter* m_pData = nullptr;
        CFolderItem* m_pFolder = nullptr;
        CFolderSyncInfo* m_pRel = nullptr;
        std::vector<CRecordId> m_list; // descendants in tree order, locked content left out
        std::unordered_map<CRecordId, CTreeNode*, RecordIdHash> m_nodes; // the folder's tree, folder included
        std::unordered_set<CRecordId, RecordIdHash> m_processed;
        // Items without a record at the start, by parent id and caption.
        std::unordered_multimap<std::wstring, CRecordId> m_unpaired;
        int m_nBaseDepth = 0;
    };
    // The decision for one entry.
    struct Entry
    {
        CTreeNode* W = nullptr;
        CTreeNode* X = nullptr;
        int V = -1; // index in R's records
        int U = -1; // index in P's records
    };

    bool PairRelationships();
    void Gather(Side& side, bool bHonourLocks);
    CTreeNode* Find(Side& side, const CRecordId& id);
    static std::wstring TwinKey(const CRecordId& parentId, const CString& strTitle);
    void ForgetSubtree(Side& side, CTreeNode* pNode);
    bool ProcessEntry(int nIndex, int nLevel, int& nMaxLevel);
    void Resolve(Entry& e);
    bool Act(Entry& e);
    bool ActOnPair(Entry& e, bool bLocalMoved, bool bSharedMoved, bool bLocalContent, bool bSharedContent);
    bool DeleteLocal(CTreeNode* W);
    void DeleteShared(CTreeNode* X);
    bool HasChangesBelow(Side& side, Side& other, CTreeNode* pFolder);
    bool IsChanged(Side& side, Side& other, CTreeNode* pItem);
    int IndexInParent(CTreeNode* pNode);
    bool PlaceLikeCounterpart(CTreeNode* Y, Side& sideY, CTreeNode* Z, Side& sideZ);
    // bOriginal: an earlier item of the target was taken over (a copy of
    // pItem's made by a run stopped before its records were stored, or
    // pItem itself is that copy).
    CTreeNode* CopyNodeInto(CTreeNode* pItem, Side& target, Side& source, bool& bOriginal);
    CFolderItem* CounterpartParent(CTreeNode* pItem, Side& target, Side& source);
    CTreeNode* FindUnpairedTwin(CTreeNode* pItem, Side& target, Side& source);
    bool IsLocal(const CTreeNode* pItem) const;
    bool MakeAttachmentNamesPlain(CTreeNode* pItem);
    bool CopyData(CTreeNode* pTarget, CTreeNode* pSource);
    void CountAction();
    UINT FailedSaves() const;
    bool SaveRelationships();

    Side m_local;
    Side m_shared;
    CFolderSyncInfo& m_R;
    CFolderSyncInfo* m_pP = nullptr;
    int m_nChanges = 0;
    bool m_bStoppedEarly = false;
    bool m_bPartnerMissing = false;
    // Child indexes of folders whose order the merge has not changed since.
    std::unordered_map<CTreeFolderNode*, std::unordered_map<CTreeNode*, int>> m_indexCache;
};
