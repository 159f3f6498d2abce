#include "SyncMerge.h"

CSyncMerge::CSyncMerge(CFolderSyncInfo& local, CDataCenter& shared, CFolderItem* pLocalFolder)
    : m_R(local), m_shared(shared), m_pF(pLocalFolder)
{
}

bool CSyncMerge::Run()
{
    return false;
}

bool CSyncMerge::FindRemoteRelationship(CFolderSyncInfo&, CDataCenter&, CFolderItem*& G, CFolderSyncInfo*& P)
{
    G = nullptr;
    P = nullptr;
    return false;
}
