/*
 * Merges a local folder with its partner folder in a shared data center, both ways. Run pairs the
 * two relationships, gathers both trees into id lists and node maps, and walks the joined list
 * once per depth level. Each entry goes through ProcessEntry, Resolve, which finds its counterpart
 * and records, and Act, which copies, moves, deletes or leaves it. The two Side objects carry the
 * state that these steps share, and the index cache must be dropped wherever children change.
 * Pairing records are written after the actions they describe and saved at the end, also after a
 * failure.
 */
#include "SyncMerge.h"

#include "Shared/core/AppEvents.h"
#include "Shared/core/FileUtils.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/core/Logger.h"
#include "app/core/Prefs.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

#include <algorithm>

namespace
{
// A function-local static is built on first use, so the hook can be set at any point of the
// program's start. It is shared by all merges.
std::function<void(int)>& ActionHook()
{
    static std::function<void(int)> s_hook;
    return s_hook;
}

// Keeps the data centers' alarm schedules from searching the tree for
// every item the merge changes; marks them stale once at the end.
class BulkChangeScope
{
public:
    explicit BulkChangeScope(CDataCenter* pData) : m_pData(pData) { m_pData->BeginBulkChange(); }
    ~BulkChangeScope() { m_pData->EndBulkChange(); }

private:
    CDataCenter* m_pData;
};

// Ends the deferral of field-8 saves however the merge ends.
class DeferredSaveScope
{
public:
    DeferredSaveScope() { CSyncManagers::BeginDeferredSaves(); }
    ~DeferredSaveScope() { Flush(); }
    bool Flush()
    {
        // Run flushes explicitly to learn the result; the destructor's later call then finds
        // m_bDone set and does nothing. If an exception leaves Run before that, the destructor
        // does the flush.
        if (m_bDone)
        {
            return true;
        }
        m_bDone = true;
        return CSyncManagers::FlushDeferredSaves();
    }

private:
    bool m_bDone = false;
};

bool IsIdDeletedBy(const CFolderSyncInfo& rel, const CRecordId& id)
{
    // An id the merge deleted for this side stands in the list; an item the
    // user deleted does not. Only the latter travels as a delete: an item the
    // merge deleted that shows up again was restored by the user.
    return rel.FindDeletedId(id) >= 0;
}
} // namespace

// A null folder is accepted here and makes Run return false. The shared side gets its folder and
// relationship in Run, once the partner is found.
CSyncMerge::CSyncMerge(CFolderSyncInfo& local, CDataCenter& shared, CFolderItem* pLocalFolder) : m_R(local)
{
    m_local.m_pData = pLocalFolder != nullptr ? pLocalFolder->GetDataCenter() : nullptr;
    m_local.m_pFolder = pLocalFolder;
    m_local.m_pRel = &local;
    m_shared.m_pData = &shared;
}

void CSyncMerge::SetActionHook(std::function<void(int)> hook)
{
    ActionHook() = std::move(hook);
}

bool CSyncMerge::Run()
{
    // This test must come before the scopes below, because BulkChangeScope uses the data center
    // pointer at once.
    if (m_local.m_pFolder == nullptr || m_local.m_pData == nullptr)
    {
        return false;
    }
    DeferredSaveScope deferred;
    BulkChangeScope localBulk(m_local.m_pData);
    BulkChangeScope sharedBulk(m_shared.m_pData);
    bool bOk = false;
    bool bBroadcast = false;
    try
    {
        // A failed pairing stops the run before an item is touched. It sets neither the
        // stopped-early nor the partner-missing flag; a missing partner sets only the latter.
        bOk = PairRelationships();
        CFolderItem* G = nullptr;
        if (bOk && !FindRemoteRelationship(m_R, *m_shared.m_pData, G, m_pP))
        {
            bOk = false;
            m_bPartnerMissing = true;
        }
        if (bOk)
        {
            m_shared.m_pFolder = G;
            m_shared.m_pRel = m_pP;
            Gather(m_local, true);
            // Nobody unlocks folders of the shared file: its protected
            // folders travel (with their password) like any other.
            Gather(m_shared, false);
            const int nLocal = static_cast<int>(m_local.m_list.size());
            const int n = nLocal + static_cast<int>(m_shared.m_list.size());
            if (n > 0)
            {
                BroadcastAppEvent(APPEVT_FILE_CLOSING, nullptr, 0);
                bBroadcast = true;
            }
            int nMaxLevel = 1;
            // Levels go from the top down, so a folder copied in pass 1 exists before its children
            // come up in pass 2. nMaxLevel starts at 1 and is raised by ProcessEntry during the
            // first pass. Within a level the index runs backwards: shared entries first, then
            // local ones, last items before first ones.
            for (int nLevel = 1; bOk && nLevel <= nMaxLevel; ++nLevel)
            {
                for (int i = n - 1; bOk && i >= 0; --i)
                {
                    bOk = ProcessEntry(i, nLevel, nMaxLevel);
                }
            }
            m_bStoppedEarly = !bOk;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught during the Synchronization. Unable to proceed. Local folder "
                  L"name - %s",
                  static_cast<LPCWSTR>(m_R.GetDisplayName()));
        bOk = false;
        m_bStoppedEarly = true;
    }
    // Every action that landed keeps its pairing records, also when the run
    // stopped part-way: else the next run would copy or delete again.
    bool bSaved = SaveRelationships();
    bSaved = deferred.Flush() && bSaved;
    if (!bSaved)
    {
        LogPrintf(L"Error: Cannot store the synchronization information of %s",
                  static_cast<LPCWSTR>(m_R.GetDisplayName()));
    }
    // Once the closing event was sent, the opened event must follow, also when the merge failed. A
    // successful run with no items sends the opened event alone.
    if (bBroadcast || bOk)
    {
        BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr, 0);
    }
    if (CPrefs* pPrefs = GetAppPrefs())
    {
        pPrefs->m_nS1Counter += 1;
        pPrefs->m_nS2Counter += static_cast<UINT>(m_nChanges);
    }
    return bOk && bSaved;
}

bool CSyncMerge::SaveRelationships()
{
    // Both saves are tried even if the first one fails. The shared folder is null when the run
    // ended before the partner was found, and then the local file alone is saved.
    bool bOk = m_local.m_pFolder->SaveSyncInfo();
    if (m_shared.m_pFolder != nullptr)
    {
        bOk = m_shared.m_pFolder->SaveSyncInfo() && bOk;
    }
    return bOk;
}

// Makes sure that both relationships name each other, creating the shared one in the shared root
// folder if needed. Both files are saved here, before items are merged.
bool CSyncMerge::PairRelationships()
{
    if (!m_R.GetPartnerRelationshipId().IsZero())
    {
        return true;
    }
    CFolderItem* pRoot = m_shared.m_pData->GetRootFolder();
    if (pRoot == nullptr || !m_shared.m_pData->IsDataLoaded())
    {
        return true; // reported by FindRemoteRelationship
    }
    CSyncManagers& managers = pRoot->GetSyncManagers();
    CFolderSyncInfo* pFound = nullptr;
    for (int i = 0; i < managers.GetCount(); ++i)
    {
        // The shared file may already name this relationship although the local one has no partner
        // id, for instance when an earlier local save failed. Taking it over avoids a second
        // relationship; with several matches the last one counts.
        if (managers.GetAt(i)->GetPartnerRelationshipId() == m_R.GetOwnRelationshipId())
        {
            pFound = managers.GetAt(i);
        }
    }
    if (pFound == nullptr)
    {
        pFound = managers.GetAt(managers.GetCount(), true);
        pFound->SetPartnerRelationshipId(m_R.GetOwnRelationshipId());
        pFound->SetAddress(m_local.m_pData->GetFilePath());
        pFound->SetSyncType(m_R.GetSyncType());
        pFound->SetConfiguredHere(false);
    }
    m_R.SetPartnerRelationshipId(pFound->GetOwnRelationshipId());
    bool bSaved = m_local.m_pFolder->SaveSyncInfo();
    bSaved = pRoot->SaveSyncInfo() && bSaved;
    if (!bSaved)
    {
        LogPrintf(L"Error: Cannot store the pairing of the sync relationship %s",
                  static_cast<LPCWSTR>(m_R.GetDisplayName()));
    }
    return bSaved;
}

// Looks up the partner id from the shared root folder down. On false both G and P are null, so a
// caller cannot pick up a folder without its relationship.
bool CSyncMerge::FindRemoteRelationship(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem*& G,
                                        CFolderSyncInfo*& P)
{
    G = nullptr;
    P = nullptr;
    const LPCWSTR pszName = R.GetDisplayName();
    CFolderItem* pRoot = shared.IsDataLoaded() ? shared.GetRootFolder() : nullptr;
    if (pRoot == nullptr)
    {
        LogPrintf(L"Error: Cannot find any Root folder on remote database. Unable to proceed. Local folder name - %s",
                  pszName);
        return false;
    }
    CRecordId folderId;
    int nIndex = -1;
    if (R.GetPartnerRelationshipId().IsZero() ||
        !pRoot->FindSyncRelationship(R.GetPartnerRelationshipId(), folderId, nIndex))
    {
        LogPrintf(L"Error: Cannot find sync information on remote database. Unable to proceed. Local folder name - %s",
                  pszName);
        return false;
    }
    CTreeNode* pNode = pRoot->FindById(folderId, true);
    if (pNode != nullptr && pNode->IsKind(kTreeKindFolderItem))
    {
        G = static_cast<CFolderItem*>(pNode);
        P = G->GetSyncManagers().GetAt(nIndex);
    }
    if (P == nullptr)
    {
        LogPrintf(L"Error: Cannot find sync sync relationship on remote device, probably it was deleted there. Unable "
                  L"to proceed. Local folder name - %s",
                  pszName);
        G = nullptr;
        return false;
    }
    return true;
}

// Fills three views of one side: m_nodes maps ids to nodes for Find, m_list holds the ids to be
// processed, and m_unpaired holds the items without a record by parent and title for
// FindUnpairedTwin. The list keeps ids, not pointers, so that entries deleted during the run are
// noticed when they come up.
void CSyncMerge::Gather(Side& side, bool bHonourLocks)
{
    side.m_list.clear();
    side.m_nodes.clear();
    side.m_unpaired.clear();
    side.m_nBaseDepth = side.m_pFolder->GetDepth();
    CFolderItem* pBin = side.m_pData->GetRecycleBin(false);
    // Depth first, a folder before its children. Locked folders and their
    // content are looked up (so that nothing there counts as deleted) but
    // not listed; the recycle bin is neither.
    std::vector<std::pair<CTreeNode*, bool>> stack{{side.m_pFolder, false}};
    while (!stack.empty())
    {
        auto [pNode, bHidden] = stack.back();
        stack.pop_back();
        // The bin is skipped with its whole content, so an item the user moved there is not found
        // and counts as gone from this side.
        if (pNode == pBin && pNode != side.m_pFolder)
        {
            continue;
        }
        side.m_nodes[pNode->GetId()] = pNode;
        if (pNode != side.m_pFolder && side.m_pRel->FindItemInfo(pNode->GetId(), false) < 0)
        {
            side.m_unpaired.emplace(TwinKey(pNode->GetParent()->GetId(), pNode->GetTitle(false)), pNode->GetId());
        }
        bool bLocked = bHonourLocks && pNode->IsFolder() && static_cast<CTreeFolderNode*>(pNode)->IsLocked();
        if (pNode != side.m_pFolder && !bHidden && !bLocked)
        {
            side.m_list.push_back(pNode->GetId());
        }
        if (pNode->IsFolder())
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pNode)->GetChildren();
            // Children are pushed last to first so that the first is popped first. Folder A with
            // a1 and a2, followed by B, gives the list A, a1, a2, B.
            for (INT_PTR i = children.GetSize() - 1; i >= 0; --i)
            {
                stack.push_back({children[i], bHidden || bLocked});
            }
        }
    }
}

CTreeNode* CSyncMerge::Find(Side& side, const CRecordId& id)
{
    // Records without a partner give a zero id, which means no node.
    if (id.IsZero())
    {
        return nullptr;
    }
    auto it = side.m_nodes.find(id);
    return it != side.m_nodes.end() ? it->second : nullptr;
}

// Takes a node and everything below it out of the lookup map. It has to run while the subtree is
// still intact, before the delete or the move to the bin: it walks the children, and a later Find
// would otherwise return nodes that are gone.
void CSyncMerge::ForgetSubtree(Side& side, CTreeNode* pNode)
{
    std::vector<CTreeNode*> stack{pNode};
    while (!stack.empty())
    {
        CTreeNode* pItem = stack.back();
        stack.pop_back();
        side.m_nodes.erase(pItem->GetId());
        if (pItem->IsFolder())
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pItem)->GetChildren();
            for (INT_PTR i = 0; i < children.GetSize(); ++i)
            {
                stack.push_back(children[i]);
            }
        }
    }
    // The cache is keyed by folder pointers and holds sibling positions; a removal outdates both,
    // so it is dropped as a whole.
    m_indexCache.clear();
}

// Handles one index of the joined list in one pass. With 3 local and 2 shared entries, indexes 0
// to 2 are local and index 4 is entry 1 of the shared list. True also stands for an entry with
// nothing to do in this pass; false ends the run.
bool CSyncMerge::ProcessEntry(int nIndex, int nLevel, int& nMaxLevel)
{
    Entry e;
    const int nLocal = static_cast<int>(m_local.m_list.size());
    if (nIndex < nLocal)
    {
        e.W = Find(m_local, m_local.m_list[static_cast<size_t>(nIndex)]);
        if (e.W == nullptr)
        {
            return true; // gone with a deleted folder
        }
    }
    else
    {
        e.X = Find(m_shared, m_shared.m_list[static_cast<size_t>(nIndex - nLocal)]);
        if (e.X == nullptr)
        {
            return true;
        }
    }
    Resolve(e);
    int t = e.W != nullptr ? e.W->GetDepth() - m_local.m_nBaseDepth : 0;
    int u = e.X != nullptr ? e.X->GetDepth() - m_shared.m_nBaseDepth : 0;
    if (nLevel == 1)
    {
        nMaxLevel = std::max({nMaxLevel, t, u});
    }
    // An entry is acted on once, at the deeper of its two depths: an item at depth 2 locally and 4
    // in the shared file waits for pass 4. A pair can stand in both lists, and the processed sets
    // keep its second entry from acting again.
    if ((e.W != nullptr && m_local.m_processed.count(e.W->GetId()) > 0) ||
        (e.X != nullptr && m_shared.m_processed.count(e.X->GetId()) > 0) || std::max(t, u) != nLevel)
    {
        return true;
    }
    const int nChangesBefore = m_nChanges;
    bool bOk = Act(e);
    // The hook gets the running total, and is called once per entry even if the entry counted
    // several actions.
    if (m_nChanges != nChangesBefore && ActionHook())
    {
        ActionHook()(m_nChanges);
    }
    return bOk;
}

// Completes an entry that has one node, W or X, with its counterpart and the record indexes V
// (local) and U (shared). An index stays negative where no record exists, and a node stays null
// where the item is not in the gathered tree.
void CSyncMerge::Resolve(Entry& e)
{
    CFolderSyncInfo& P = *m_pP;
    // The second argument of FindItemInfo selects the key: false looks up by the side's own id,
    // true by the partner's id.
    e.V = e.W != nullptr ? m_R.FindItemInfo(e.W->GetId(), false) : m_R.FindItemInfo(e.X->GetId(), true);
    e.U = e.X != nullptr ? P.FindItemInfo(e.X->GetId(), false) : P.FindItemInfo(e.W->GetId(), true);
    // An item found through the other side's record takes its own record by
    // its id: the one found by partner id may be left from an earlier pair.
    if (e.W == nullptr && e.U >= 0)
    {
        e.W = Find(m_local, P.GetItemInfo(e.U).m_partnerId);
        if (e.W != nullptr)
        {
            e.V = m_R.FindItemInfo(e.W->GetId(), false);
        }
    }
    if (e.X == nullptr && e.V >= 0)
    {
        e.X = Find(m_shared, m_R.GetItemInfo(e.V).m_partnerId);
        if (e.X != nullptr)
        {
            e.U = P.FindItemInfo(e.X->GetId(), false);
        }
    }
    // One side's records were not stored (a run stopped before it saved):
    // the other side's record still names the pair.
    if (e.W == nullptr && e.U < 0 && e.V >= 0)
    {
        e.W = Find(m_local, m_R.GetItemInfo(e.V).m_ownId);
    }
    if (e.X == nullptr && e.V < 0 && e.U >= 0)
    {
        e.X = Find(m_shared, P.GetItemInfo(e.U).m_ownId);
    }
}

// Decides from the two records what happens to an entry, carries it out and records the new pair.
// False means that an action or a save failed, and Run then stops.
bool CSyncMerge::Act(Entry& e)
{
    CFolderSyncInfo& P = *m_pP;
    const CSyncInfo* v = e.V >= 0 ? &m_R.GetItemInfo(e.V) : nullptr;
    const CSyncInfo* u = e.U >= 0 ? &P.GetItemInfo(e.U) : nullptr;
    // Gone means that the other side has a record of the item, the node is missing here and the
    // merge did not delete it. Say the merge deleted X and the user later restores W: X's id is in
    // P's deleted list, so bSharedGone is false and W is copied to the shared file again.
    const bool bLocalGone = e.W == nullptr && u != nullptr && !IsIdDeletedBy(m_R, u->m_partnerId);
    const bool bSharedGone = e.X == nullptr && v != nullptr && !IsIdDeletedBy(P, v->m_partnerId);
    const bool bBoth = v != nullptr && u != nullptr;
    const bool bLocalContent = bBoth && !bLocalGone && v->IsContentChangedSince(*u);
    const bool bSharedContent = bBoth && !bSharedGone && u->IsContentChangedSince(*v);
    const bool bLocalMoved = bBoth && !bLocalGone && v->IsPositionChangedSince(*u);
    const bool bSharedMoved = bBoth && !bSharedGone && u->IsPositionChangedSince(*v);
    // A change beats a delete: if the item is gone locally but its shared content or position
    // changed, bDelete stays false and the item is copied back below.
    bool bDelete = (bLocalGone && !bSharedContent && !bSharedMoved) ||
                   (bSharedGone && !bLocalContent && !bLocalMoved);
    // A folder is not deleted over changes inside it on the side that keeps
    // it: those come back with the folder, the unchanged rest goes.
    if (bDelete && bLocalGone && e.X != nullptr && e.X->IsFolder() && HasChangesBelow(m_shared, m_local, e.X))
    {
        bDelete = false;
    }
    if (bDelete && bSharedGone && e.W != nullptr && e.W->IsFolder() && HasChangesBelow(m_local, m_shared, e.W))
    {
        bDelete = false;
    }
    const bool bPaired = v != nullptr && u != nullptr && e.W != nullptr && e.X != nullptr;
    if (!bDelete)
    {
        // The item lives on, so its ids leave the deleted lists. If they stayed, a later delete by
        // the user would look like one made by the merge, and the item would be copied back.
        m_R.RemoveDeletedId(e.W != nullptr ? e.W->GetId() : (v != nullptr ? v->m_ownId : CRecordId()));
        P.RemoveDeletedId(e.X != nullptr ? e.X->GetId() : (u != nullptr ? u->m_ownId : CRecordId()));
    }

    // The ids are taken now because the nodes may be gone after the action, while the processed
    // sets still need them.
    const CRecordId wId = e.W != nullptr ? e.W->GetId() : CRecordId();
    const CRecordId xId = e.X != nullptr ? e.X->GetId() : CRecordId();
    // Some tree calls below report no failure of their own; comparing this count afterwards
    // reveals a save that failed in either file.
    const UINT nFailedBefore = FailedSaves();
    CTreeNode* N = nullptr;
    CTreeNode* M = nullptr;
    bool bOriginalN = false; // N is an earlier item taken over, not a copy
    bool bOriginalM = false;
    bool bOk = true;
    // Content changed on both sides: neither version is overwritten. W is copied to the shared
    // file and X to the local one, which leaves two pairs, W with N and X with M, in both files.
    if (bPaired && bLocalContent && bSharedContent)
    {
        N = CopyNodeInto(e.W, m_shared, m_local, bOriginalN);
        M = N != nullptr ? CopyNodeInto(e.X, m_local, m_shared, bOriginalM) : nullptr;
        bOk = N != nullptr && M != nullptr;
        CountAction();
    }
    else if (bPaired)
    {
        bOk = ActOnPair(e, bLocalMoved, bSharedMoved, bLocalContent, bSharedContent);
    }
    else if (bDelete)
    {
        if (e.W != nullptr && e.W != m_local.m_pFolder)
        {
            bOk = DeleteLocal(e.W);
            e.W = nullptr;
            CountAction();
        }
        if (bOk && e.X != nullptr && e.X != m_shared.m_pFolder)
        {
            // Noting the id before the delete marks it as the merge's own, which IsIdDeletedBy
            // checks in later runs.
            P.AddDeletedId(e.X->GetId());
            DeleteShared(e.X);
            e.X = nullptr;
            CountAction();
        }
    }
    else if (e.W != nullptr && e.X == nullptr)
    {
        N = CopyNodeInto(e.W, m_shared, m_local, bOriginalN);
        bOk = N != nullptr;
        CountAction();
    }
    else if (e.X != nullptr && e.W == nullptr)
    {
        M = CopyNodeInto(e.X, m_local, m_shared, bOriginalM);
        bOk = M != nullptr;
        CountAction();
    }

    if (!wId.IsZero())
    {
        m_local.m_processed.insert(wId);
    }
    if (!xId.IsZero())
    {
        m_shared.m_processed.insert(xId);
    }
    if (!bOk || FailedSaves() != nFailedBefore)
    {
        return false;
    }
    // Each copy is placed and its pair recorded before the next copy is
    // placed, so that the second placement sees the first pair. A pair is
    // recorded only when its action reached both files: a record over a
    // failed write would hide the change for good.
    if (N != nullptr)
    {
        // The copy's id is marked as processed too: a twin taken over may have an entry of its own
        // in the list and must not be acted on a second time.
        m_shared.m_processed.insert(N->GetId());
        // A fresh copy goes where its source stands. If the item found in the target is the
        // original, it keeps its place and the source is moved instead.
        bool bPlaced = bOriginalN ? PlaceLikeCounterpart(e.W, m_local, N, m_shared)
                                  : PlaceLikeCounterpart(N, m_shared, e.W, m_local);
        if (!bPlaced || FailedSaves() != nFailedBefore)
        {
            return false;
        }
        RecordSyncPair(e.W, N, m_R, P);
    }
    if (M != nullptr)
    {
        m_local.m_processed.insert(M->GetId());
        bool bPlaced = bOriginalM ? PlaceLikeCounterpart(e.X, m_shared, M, m_local)
                                  : PlaceLikeCounterpart(M, m_local, e.X, m_shared);
        if (!bPlaced || FailedSaves() != nFailedBefore)
        {
            return false;
        }
        RecordSyncPair(e.X, M, P, m_R);
    }
    // Reached by pairs without a content conflict, changed or not. A pair whose record was missing
    // on one side takes none of the branches above and is recorded here without counting an
    // action.
    if (N == nullptr && e.W != nullptr && e.X != nullptr)
    {
        RecordSyncPair(e.W, e.X, m_R, P);
    }
    return true;
}

// Brings a pair together when at most one side changed the content; Act handles the case of both.
// The place is settled first, and the content is copied only if that worked.
bool CSyncMerge::ActOnPair(Entry& e, bool bLocalMoved, bool bSharedMoved, bool bLocalContent, bool bSharedContent)
{
    bool bOk = true;
    // The two synchronised folders themselves are not moved; their content can still be copied.
    if (e.W != m_local.m_pFolder && e.X != m_shared.m_pFolder)
    {
        if (bLocalMoved && bSharedMoved)
        {
            // The later move wins; at equal times the shared file's place.
            const CSyncInfo& v = m_R.GetItemInfo(e.V);
            const CSyncInfo& u = m_pP->GetItemInfo(e.U);
            // With a local time of 5.0 and a shared time of 5.2 the local move is dropped and W is
            // placed like X. Clearing one flag leaves a single move for the code below.
            if (v.m_dPositionTime > u.m_dPositionTime)
            {
                bSharedMoved = false;
            }
            else
            {
                bLocalMoved = false;
            }
            CountAction();
        }
        if (bLocalMoved)
        {
            bOk = PlaceLikeCounterpart(e.X, m_shared, e.W, m_local);
            CountAction();
        }
        else if (bSharedMoved)
        {
            bOk = PlaceLikeCounterpart(e.W, m_local, e.X, m_shared);
            CountAction();
        }
    }
    if (bOk && bLocalContent)
    {
        bOk = CopyData(e.X, e.W);
        CountAction();
    }
    else if (bOk && bSharedContent)
    {
        bOk = CopyData(e.W, e.X);
        CountAction();
    }
    return bOk;
}

// Removes W from the local tree. Password-protected items are deleted directly, others go to the
// first place in the recycle bin. In both cases W has left the lookup map, so its children's
// entries are passed over later in the run.
bool CSyncMerge::DeleteLocal(CTreeNode* W)
{
    CTreeFolderNode* pParent = W->GetParent();
    ForgetSubtree(m_local, W);
    if (W->IsPasswordProtected(true, false))
    {
        pParent->DeleteChild(pParent->GetChildIndex(W, false), false);
        return true;
    }
    // As a delete by the user: into the recycle bin.
    CFolderItem* pBin = m_local.m_pData->GetRecycleBin(true);
    if (pBin == nullptr)
    {
        return false;
    }
    bool bFailed = false;
    W->MoveTo(pBin, 0, false, false, &bFailed);
    return !bFailed;
}

// The item is deleted directly, without the recycle bin. There is no return value, so Act relies
// on the FailedSaves count. The parent is read first, while X still exists.
void CSyncMerge::DeleteShared(CTreeNode* X)
{
    CTreeFolderNode* pParent = X->GetParent();
    ForgetSubtree(m_shared, X);
    pParent->DeleteChild(pParent->GetChildIndex(X, false), false);
}

// Tells whether an item has changes that the other side lacks. With a record on each side the two
// are compared; if the other one is missing, the item's own counters decide, so content 5 against
// 4 at the last sync counts as changed.
bool CSyncMerge::IsChanged(Side& side, Side& other, CTreeNode* pItem)
{
    int nOwn = side.m_pRel->FindItemInfo(pItem->GetId(), false);
    if (nOwn < 0 || side.m_pRel->GetItemInfo(nOwn).m_partnerId.IsZero())
    {
        return true; // never synchronised: new on this side
    }
    const CSyncInfo& own = side.m_pRel->GetItemInfo(nOwn);
    int nOther = other.m_pRel->FindItemInfo(own.m_partnerId, false);
    if (nOther < 0)
    {
        return own.m_nContent > own.m_nOwnContentAtSync || own.m_nPosition > own.m_nOwnPositionAtSync;
    }
    const CSyncInfo& partner = other.m_pRel->GetItemInfo(nOther);
    return own.IsContentChangedSince(partner) || own.IsPositionChangedSince(partner);
}

// Searches the whole subtree and stops at the first change. The folder itself is not tested, since
// Act has already looked at its own records.
bool CSyncMerge::HasChangesBelow(Side& side, Side& other, CTreeNode* pFolder)
{
    std::vector<CTreeNode*> stack;
    CTreeNodeArray& top = static_cast<CTreeFolderNode*>(pFolder)->GetChildren();
    for (INT_PTR i = 0; i < top.GetSize(); ++i)
    {
        stack.push_back(top[i]);
    }
    while (!stack.empty())
    {
        CTreeNode* pItem = stack.back();
        stack.pop_back();
        if (IsChanged(side, other, pItem))
        {
            return true;
        }
        if (pItem->IsFolder())
        {
            CTreeNodeArray& children = static_cast<CTreeFolderNode*>(pItem)->GetChildren();
            for (INT_PTR i = 0; i < children.GetSize(); ++i)
            {
                stack.push_back(children[i]);
            }
        }
    }
    return false;
}

// Returns the position among the siblings, or -1 if the node is not listed. The first question
// about a folder numbers all its children, which saves a scan per sibling during placement. Code
// that adds, moves or removes children must erase the folder's entry, or positions go stale. The
// node must have a parent.
int CSyncMerge::IndexInParent(CTreeNode* pNode)
{
    CTreeFolderNode* pParent = pNode->GetParent();
    auto it = m_indexCache.find(pParent);
    if (it == m_indexCache.end())
    {
        auto& indexes = m_indexCache[pParent];
        CTreeNodeArray& children = pParent->GetChildren();
        indexes.reserve(static_cast<size_t>(children.GetSize()));
        for (INT_PTR i = 0; i < children.GetSize(); ++i)
        {
            indexes[children[i]] = static_cast<int>(i);
        }
        it = m_indexCache.find(pParent);
    }
    auto found = it->second.find(pNode);
    return found != it->second.end() ? found->second : -1;
}

// Moves Y into the counterpart of Z's parent, at a position matching Z's among its siblings. False
// means that the target folder is unknown or the move failed.
bool CSyncMerge::PlaceLikeCounterpart(CTreeNode* Y, Side& sideY, CTreeNode* Z, Side& sideZ)
{
    try
    {
        CTreeFolderNode* Zp = Z->GetParent();
        if (Zp == nullptr)
        {
            return false;
        }
        // The parent's counterpart is sought in Y's records, then in Z's, as one of them may be
        // missing. The synchronised folders have no item record of their own here and are matched
        // directly.
        CRecordId targetId = sideY.m_pRel->GetOwnIdOfPartner(Zp->GetId());
        if (targetId.IsZero())
        {
            targetId = sideZ.m_pRel->GetPartnerIdOfOwn(Zp->GetId());
        }
        if (targetId.IsZero() && Zp == sideZ.m_pFolder)
        {
            targetId = sideY.m_pFolder->GetId();
        }
        CTreeNode* pTarget = Find(sideY, targetId);
        if (pTarget == nullptr || !pTarget->IsFolder())
        {
            return false;
        }
        auto* pTargetFolder = static_cast<CTreeFolderNode*>(pTarget);
        if (pTarget == Y || pTarget->IsAncestor(Y))
        {
            // Moves crossing on the two sides: never into itself; the item
            // stays where it is.
            LogPrintf(L"Sync: %s cannot move into itself; left in its place", static_cast<LPCWSTR>(Y->GetTitle(false)));
            return true;
        }
        // Y goes after the last child of the target whose counterpart comes
        // before Z; the scan stops at the first one whose counterpart comes
        // after Z (the same place while both orders agree, and no scan of the
        // whole folder on a first run, which places the last items first).
        const int nZ = IndexInParent(Z);
        int nPos = 0;
        CTreeNodeArray& children = pTargetFolder->GetChildren();
        for (INT_PTR k = 0; k < children.GetSize(); ++k)
        {
            CTreeNode* C = children[k];
            if (C == Y)
            {
                continue;
            }
            CRecordId m = sideY.m_pRel->GetPartnerIdOfOwn(C->GetId());
            if (m.IsZero())
            {
                m = sideZ.m_pRel->GetOwnIdOfPartner(C->GetId());
            }
            CTreeNode* pCounterpart = Find(sideZ, m);
            if (pCounterpart == nullptr || pCounterpart->GetParent() != Zp)
            {
                continue;
            }
            if (IndexInParent(pCounterpart) >= nZ)
            {
                break;
            }
            // Example: Z stands second in A, Z, B and the target holds A', B', Y. A' has index 0,
            // below 1, so nPos becomes 1; B' has index 2 and ends the scan, and Y is moved to
            // position 1. Children without a counterpart beside Z are passed over.
            nPos = static_cast<int>(k) + 1;
        }
        CTreeFolderNode* pOldParent = Y->GetParent();
        bool bFailed = false;
        Y->MoveTo(pTargetFolder, nPos, false, false, &bFailed);
        // Positions changed in the folder Y left and in the one it entered, which may be the same.
        m_indexCache.erase(pOldParent);
        m_indexCache.erase(pTargetFolder);
        return !bFailed;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on handling item move synchronization");
        return false;
    }
}

// Returns the node in the target that now holds pItem's data, or null on failure and for other
// kinds of node. bOriginal tells Act that an existing item was the source and pItem received its
// data.
CTreeNode* CSyncMerge::CopyNodeInto(CTreeNode* pItem, Side& target, Side& source, bool& bOriginal)
{
    bOriginal = false;
    if (!pItem->IsKind(kTreeKindFolderItem) && !pItem->IsKind(kTreeKindNoteItem))
    {
        return nullptr;
    }
    if (CTreeNode* pTwin = FindUnpairedTwin(pItem, target, source))
    {
        // The later of the two is the copy: it takes the data and the place
        // of the earlier one.
        FILETIME itemCreated = {};
        FILETIME twinCreated = {};
        pItem->GetDates(&itemCreated, nullptr);
        pTwin->GetDates(&twinCreated, nullptr);
        // If the twin was created at 10:00 and the item at 10:05, the twin is the original and its
        // data goes into the item. At equal times the item's data goes into the twin.
        bOriginal = CompareFileTime(&twinCreated, &itemCreated) < 0;
        bool bCopied = bOriginal ? CopyData(pItem, pTwin) : CopyData(pTwin, pItem);
        return bCopied ? pTwin : nullptr;
    }
    const UINT nFailedBefore = FailedSaves();
    // Made at once in the folder it belongs to (the placement then only
    // orders it): a run stopped right after the copy leaves it where the
    // next run looks for it.
    CFolderItem* pFolder = CounterpartParent(pItem, target, source);
    if (pFolder == nullptr)
    {
        pFolder = target.m_pFolder;
    }
    CTreeNode* pNew = pItem->IsFolder() ? pFolder->AddChildFolder(false, CRecordId(), -1, 0, true)
                                        : pFolder->AddChildNote(false, CRecordId(), -1, 0, true);
    if (pNew == nullptr)
    {
        return nullptr;
    }
    m_indexCache.erase(pFolder);
    // The count is checked before CopyData for the creation and after it for the copying. A
    // half-made copy is deleted again, so that it is not left behind as an unpaired item.
    if (FailedSaves() != nFailedBefore || !CopyData(pNew, pItem) || FailedSaves() != nFailedBefore)
    {
        pFolder->DeleteChild(pFolder->GetChildIndex(pNew, false), false);
        return nullptr;
    }
    // Children processed in later passes find their new parent through this map. The copy does not
    // enter m_list and so gets no entry of its own.
    target.m_nodes[pNew->GetId()] = pNew;
    return pNew;
}

// Finds the folder in the target that matches the parent of pItem, or null if there is none.
// CopyNodeInto then falls back to the target's synchronised folder, while FindUnpairedTwin gives
// up.
CFolderItem* CSyncMerge::CounterpartParent(CTreeNode* pItem, Side& target, Side& source)
{
    CTreeFolderNode* pParent = pItem->GetParent();
    if (pParent == nullptr)
    {
        return nullptr;
    }
    CRecordId parentId = target.m_pRel->GetOwnIdOfPartner(pParent->GetId());
    if (parentId.IsZero())
    {
        parentId = source.m_pRel->GetPartnerIdOfOwn(pParent->GetId());
    }
    if (parentId.IsZero() && pParent == source.m_pFolder)
    {
        parentId = target.m_pFolder->GetId();
    }
    CTreeNode* pNode = Find(target, parentId);
    return pNode != nullptr && pNode->IsKind(kTreeKindFolderItem) ? static_cast<CFolderItem*>(pNode) : nullptr;
}

CTreeNode* CSyncMerge::FindUnpairedTwin(CTreeNode* pItem, Side& target, Side& source)
{
    // A copy that reached its file in a run stopped before its records were
    // stored: the same kind, caption and text under the counterpart of the
    // item's parent, with no record. Taking it over keeps the next run from
    // making a second copy.
    CFolderItem* pTargetParent = CounterpartParent(pItem, target, source);
    if (pTargetParent == nullptr)
    {
        return nullptr;
    }
    const CString strTitle = pItem->GetTitle(false);
    auto range = target.m_unpaired.equal_range(TwinKey(pTargetParent->GetId(), strTitle));
    CString strText;
    bool bTextRead = false;
    for (auto it = range.first; it != range.second; ++it)
    {
        CTreeNode* C = Find(target, it->second);
        // The unpaired map dates from Gather. Since then a candidate may have been deleted, moved,
        // processed or paired, so these conditions are tested again.
        if (C == nullptr || C->GetParent() != pTargetParent || C->IsFolder() != pItem->IsFolder() ||
            target.m_processed.count(C->GetId()) > 0 || target.m_pRel->FindItemInfo(C->GetId(), false) >= 0)
        {
            continue;
        }
        if (pItem->IsFolder())
        {
            return C;
        }
        // The item's own text is read at most once, and not at all while no note qualifies as a
        // candidate.
        if (!bTextRead)
        {
            source.m_pData->GetNoteText(pItem->GetId(), strText);
            bTextRead = true;
        }
        CString strOther;
        target.m_pData->GetNoteText(C->GetId(), strOther);
        if (strOther == strText)
        {
            return C;
        }
    }
    return nullptr;
}

// Joins parent id and title into one key. Siblings with the same title share it, which is why the
// caller goes through a range and compares further.
std::wstring CSyncMerge::TwinKey(const CRecordId& parentId, const CString& strTitle)
{
    CString strId;
    parentId.ToString(strId);
    return std::wstring(static_cast<LPCWSTR>(strId)) + L"|" + static_cast<LPCWSTR>(strTitle);
}

// Makes pTarget's data equal to pSource's, attributes included. The target must already hang in
// its tree, because IsLocal finds its file by climbing to the root.
bool CSyncMerge::CopyData(CTreeNode* pTarget, CTreeNode* pSource)
{
    if (!pTarget->CopyFrom(*pSource))
    {
        return false;
    }
    if (!pTarget->IsFolder() && IsLocal(pTarget) && !MakeAttachmentNamesPlain(pTarget))
    {
        return false;
    }
    // CopyFrom leaves the target's attributes when the source has none.
    CItemExtAttributes* pSourceBlock = static_cast<CItemExtAttributes*>(pSource->GetExtAttributes(false));
    CItemExtAttributes* pTargetBlock = static_cast<CItemExtAttributes*>(pTarget->GetExtAttributes(false));
    if ((pSourceBlock == nullptr || pSourceBlock->IsAllZero()) && pTargetBlock != nullptr &&
        !pTargetBlock->IsAllZero())
    {
        // Without this an attribute removed on one side would live on in the other file.
        pTargetBlock->Clear();
        return pTarget->IsFolder() ? static_cast<CFolderItem*>(pTarget)->SaveAttributes()
                                   : static_cast<CNoteItem*>(pTarget)->SaveAttributes();
    }
    return true;
}

bool CSyncMerge::IsLocal(const CTreeNode* pItem) const
{
    const CTreeNode* pTop = pItem;
    while (pTop->GetParent() != nullptr)
    {
        pTop = pTop->GetParent();
    }
    return pTop == m_local.m_pData->GetRootFolder();
}

// Content from the shared file is data: file objects get plain names, as the
// importer gives them (a name is used later to write the file somewhere).
bool CSyncMerge::MakeAttachmentNamesPlain(CTreeNode* pItem)
{
    auto* pNote = static_cast<CNoteItem*>(pItem);
    CRichTextDocument document;
    if (!pNote->GetDocument(document))
    {
        return true;
    }
    bool bChanged = false;
    for (int nLine = 0; nLine < document.GetLineCount(); ++nLine)
    {
        CRichTextLine* pLine = document.GetLine(nLine);
        for (int k = 0; pLine != nullptr && k < pLine->GetAttachmentCount(); ++k)
        {
            CRichTextAttachment* pObject = pLine->GetAttachment(k);
            if (pObject == nullptr || pObject->GetType() != AttachmentTypeFile)
            {
                continue;
            }
            const CString strPlain = MakePlainFileName(pObject->GetFileName(), L"unnamed file");
            if (strPlain != pObject->GetFileName())
            {
                pObject->SetFileName(strPlain);
                bChanged = true;
            }
        }
    }
    // A note whose names were already plain is not written again.
    if (bChanged)
    {
        LogPrintf(L"Sync: file object names of a note from the shared file made plain");
    }
    return !bChanged || pNote->SetDocument(document, false);
}

// Counts attempts: Act and ActOnPair call it whether or not the action succeeded. ProcessEntry
// compares the total before and after to see if an entry did something.
void CSyncMerge::CountAction()
{
    ++m_nChanges;
}

// The sum alone says little; callers take it before an action and treat any difference afterwards
// as a failure in one of the two files.
UINT CSyncMerge::FailedSaves() const
{
    return m_local.m_pData->GetFailedSaves() + m_shared.m_pData->GetFailedSaves();
}
