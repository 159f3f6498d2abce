/*
 * Runs one CSyncMerge for a folder and its relationship and copies the merge's results into
 * pStats, also when it failed; the partner lookup is forwarded to the same class.
 */
#include "SyncFolderPair.h"

#include "app/sync/SyncMerge.h"

bool SyncFolderPair(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem* F, SyncPairStats* pStats)
{
    CSyncMerge merge(R, shared, F);
    bool bOk = merge.Run();
    if (pStats != nullptr)
    {
        pStats->m_nChanges = merge.GetChangeCount();
        pStats->m_bStoppedEarly = merge.IsStoppedEarly();
        pStats->m_bPartnerMissing = merge.IsPartnerMissing();
    }
    return bOk;
}

bool FindRemoteRelationship(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem*& G, CFolderSyncInfo*& P)
{
    return CSyncMerge::FindRemoteRelationship(R, shared, G, P);
}
