// The tree cache record: the fields a tree load reads, kept in one store
// record of the store's own kind (older readers pass it by) and checked item
// by item against the heads at the next load.
#include "DataCenter.h"

#include "Shared/core/Logger.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"
#include "app/model/TreeFieldPrefetch.h"

namespace
{
const WORD kTreeCacheRecordType = 37582;
const int kTreeCacheReserve = 10; // percent, so a grown tree is rewritten in place

// What a tree load reads of folders and notes (bodies come on demand), and
// what of it the cache record keeps: the fields every save stores with a new
// modification date of the item.
CTreeFieldPrefetch::Plan LoadFieldsPlan()
{
    CTreeFieldPrefetch::Plan plan;
    plan.m_nRootType = CDataCenter::kRecordRoot;
    plan.m_nFolderType = CDataCenter::kRecordFolder;
    plan.m_nNoteType = CDataCenter::kRecordNote;
    plan.m_nFolderFields = CFolderItem::kPartAll;
    plan.m_nFolderCached = CFolderItem::kPartCaption | CFolderItem::kPartChildren | CFolderItem::kPartHint;
    plan.m_nNoteFields = CNoteItem::kPartCaption | CNoteItem::kPartAttributes | CNoteItem::kPartAlarms;
    plan.m_nChildrenField = CFolderItem::kPartChildren;
    return plan;
}
} // namespace

std::unique_ptr<CTreeFieldPrefetch> CDataCenter::MakeTreeFields()
{
    return std::make_unique<CTreeFieldPrefetch>(m_database, LoadFieldsPlan());
}

bool CDataCenter::RestoreTreeCache(CTreeFieldPrefetch& fields)
{
    CDataFile& file = m_database.GetDataFile();
    if (file.GetRecordCount(kTreeCacheRecordType, true) == 0)
    {
        return false;
    }
    CByteBuffer bytes;
    bool bRead = false;
    file.ReadRecords(std::vector<CRecordId>(1, file.GetRecordIdByIndex(0, kTreeCacheRecordType, true)),
                     [&](const CRecordId&, const CByteBuffer& data)
                     {
                         bytes = data;
                         bRead = true;
                     });
    if (!bRead || !fields.Restore(bytes))
    {
        LogPrintf(L"Warning: the tree cache record of %s is damaged; the tree is read item by item",
                  file.GetFilePath().GetString());
        return false;
    }
    return true;
}

void CDataCenter::WriteTreeCache()
{
    if (!IsDataLoaded() || m_database.IsReadOnly())
    {
        return;
    }
    CDataFile& file = m_database.GetDataFile();
    CDataFileLock lock(file);
    if (m_pTreeFields == nullptr)
    {
        m_pTreeFields = MakeTreeFields();
    }
    else if (m_pTreeFields->IsExact() && file.GetCachedFile().GetWriteCount() == m_nWritesAfterLoad)
    {
        return; // nothing written since a load that took every field from the record
    }
    CTreeNodeArray nodes;
    m_root.CollectNodes(nodes, false, true, false);
    std::vector<CRecordId> ids;
    ids.reserve(static_cast<size_t>(nodes.GetSize()));
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        ids.push_back(nodes[i]->GetId());
    }
    CByteBuffer bytes;
    if (!m_pTreeFields->Compose(ids, bytes))
    {
        return; // the record already holds these bytes
    }
    const UINT32 nSize = static_cast<UINT32>(bytes.GetSize());
    bool bDone = false;
    if (file.GetRecordCount(kTreeCacheRecordType, true) > 0)
    {
        bDone = file.ModifyRecord(file.GetRecordIdByIndex(0, kTreeCacheRecordType, true), bytes.GetData(), nSize,
                                  kTreeCacheReserve);
    }
    else
    {
        bDone = !file.AddRecord(bytes.GetData(), nSize, kTreeCacheRecordType, RECSTATE_CACHE, kTreeCacheReserve)
                     .IsZero();
    }
    if (!bDone)
    {
        LogPrintf(L"Warning: cannot store the tree cache record of %s", file.GetFilePath().GetString());
    }
}
