#pragma once

class CDataCenter;
class CFolderItem;
class CFolderSyncInfo;

// What one merge did.
struct SyncPairStats
{
    int m_nChanges = 0; // actions taken
    bool m_bStoppedEarly = false;
    bool m_bPartnerMissing = false; // the shared file has no partner relationship
};

// Merges the local folder F of relationship R with the shared file's partner
// folder, both ways. The shared data center is open on the shared file and
// is not the global one. Whatever happens, the pairing records of every
// action that landed are saved in both files before it returns. False when
// the partner relationship was not found, an action failed or an exception
// ended the merge.
bool SyncFolderPair(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem* F, SyncPairStats* pStats = nullptr);

// Finds R's partner relationship in the shared file: the folder G holding it
// and the relationship P. False (logged) when there is none.
bool FindRemoteRelationship(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem*& G, CFolderSyncInfo*& P);
