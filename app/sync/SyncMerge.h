#pragma once

class CDataCenter;
class CFolderItem;
class CFolderSyncInfo;

// One merge of a local folder with its partner folder in a shared file.
class CSyncMerge
{
public:
    CSyncMerge(CFolderSyncInfo& local, CDataCenter& shared, CFolderItem* pLocalFolder);

    bool Run();
    int GetChangeCount() const { return m_nChanges; }
    bool IsStoppedEarly() const { return m_bStoppedEarly; }

    static bool FindRemoteRelationship(CFolderSyncInfo& R, CDataCenter& shared, CFolderItem*& G,
                                       CFolderSyncInfo*& P);

private:
    CFolderSyncInfo& m_R;
    CDataCenter& m_shared;
    CFolderItem* m_pF;
    int m_nChanges = 0;
    bool m_bStoppedEarly = false;
};
