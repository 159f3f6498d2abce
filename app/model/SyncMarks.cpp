/*
 * Records changed items in the synchronisation relationships of the folders above them, and reads
 * and writes those records. A change enters at the walk up the parents; a folder hands it to its
 * relationships and is saved only when one of them learned something new. Adding and removing
 * relationships keeps a process-wide count, which lets the walk end at once when it is zero.
 */
#include "SyncMarks.h"

#include "Shared/framework/CArchive.h"
#include "app/model/FolderItem.h"

// The two arrays run in parallel, one index for an id and its flags. Flag 1 and then 2 leave 3 and
// return true; another 1 leaves 3 and returns false, which spares the folder a save.
bool CFolderSyncInfo::RecordChange(const CRecordId& id, int nFlags)
{
    for (INT_PTR i = 0; i < m_changedIds.GetSize(); ++i)
    {
        if (m_changedIds[i] == id)
        {
            int nOld = m_changedFlags[i];
            m_changedFlags[i] = nOld | nFlags;
            return m_changedFlags[i] != nOld;
        }
    }
    m_changedIds.Add(id);
    m_changedFlags.Add(nFlags);
    return true;
}

void CFolderSyncInfo::Serialize(CArchive& ar)
{
    m_id.Serialize(ar);
    if (ar.IsStoring())
    {
        ar << static_cast<int>(m_changedIds.GetSize());
        for (INT_PTR i = 0; i < m_changedIds.GetSize(); ++i)
        {
            CRecordId id = m_changedIds[i];
            id.Serialize(ar);
            ar << m_changedFlags[i];
        }
        return;
    }
    int nCount = 0;
    ar >> nCount;
    m_changedIds.RemoveAll();
    m_changedFlags.RemoveAll();
    for (int i = 0; i < nCount; ++i)
    {
        CRecordId id;
        id.Serialize(ar);
        int nFlags = 0;
        ar >> nFlags;
        m_changedIds.Add(id);
        m_changedFlags.Add(nFlags);
    }
}

int CSyncManagers::s_nInProcess = 0;

CSyncManagers::~CSyncManagers()
{
    RemoveAll();
}

CFolderSyncInfo* CSyncManagers::Add(const CRecordId& id)
{
    CFolderSyncInfo* pInfo = new CFolderSyncInfo;
    pInfo->m_id = id;
    m_relationships.Add(pInfo);
    ++s_nInProcess;
    return pInfo;
}

void CSyncManagers::RemoveAll()
{
    for (INT_PTR i = 0; i < m_relationships.GetSize(); ++i)
    {
        delete m_relationships[i];
    }
    // Taken from the array's size, so this has to come before the array is emptied.
    s_nInProcess -= static_cast<int>(m_relationships.GetSize());
    m_relationships.RemoveAll();
}

void CSyncManagers::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << GetCount();
        for (INT_PTR i = 0; i < m_relationships.GetSize(); ++i)
        {
            m_relationships[i]->Serialize(ar);
        }
        return;
    }
    RemoveAll();
    int nCount = 0;
    ar >> nCount;
    for (int i = 0; i < nCount; ++i)
    {
        // The default id is only a placeholder: the object's own Serialize reads the stored one
        // over it.
        Add(CRecordId())->Serialize(ar);
    }
}

bool CSyncManagers::RecordChange(const CRecordId& id, int nFlags)
{
    bool bRecorded = false;
    for (INT_PTR i = 0; i < m_relationships.GetSize(); ++i)
    {
        // The call stands left of the || so that it runs for each relationship; the other way
        // round, the first success would skip the rest.
        bRecorded = m_relationships[i]->RecordChange(id, nFlags) || bRecorded;
    }
    return bRecorded;
}

void MarkItemChangedForSync(CTreeNode* pItem, int nFlags)
{
    if (pItem == nullptr || !CSyncManagers::AnyInProcess())
    {
        return;
    }
    CRecordId id = pItem->GetId();
    CTreeNode* pNode = pItem;
    // Starts at the item itself, so a folder with relationships also records its own change.
    for (; pNode != nullptr; pNode = pNode->GetParent())
    {
        if (!pNode->IsKind(kTreeKindFolderItem))
        {
            continue;
        }
        CFolderItem* pFolder = static_cast<CFolderItem*>(pNode);
        if (pFolder->GetSyncManagers().GetCount() > 0 && pFolder->GetSyncManagers().RecordChange(id, nFlags))
        {
            pFolder->SaveSyncInfo();
        }
    }
}
