#include "TreeFieldPrefetch.h"

#include "Shared/storage/RecordDatabase.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
const size_t kIdBytes = 16;
} // namespace

size_t CTreeFieldPrefetch::IdHash::operator()(const CRecordId& id) const
{
    ULONGLONG nHash = 0;
    for (int i = 0; i < 4; ++i)
    {
        nHash = (nHash ^ id.GetWord(i)) * 0x100000001B3ull;
    }
    return static_cast<size_t>(nHash ^ (nHash >> 29));
}

CTreeFieldPrefetch::CTreeFieldPrefetch(CRecordDatabase& database, const Plan& plan) : m_database(database), m_plan(plan)
{
}

void CTreeFieldPrefetch::Prefetch(const CRecordId& folderId)
{
    CDataFileLock lock(m_database.GetDataFile());
    IdSet seen;
    seen.insert(folderId);
    std::vector<CRecordId> folders(1, folderId);
    std::vector<CRecordId> notes;
    std::vector<size_t> childLists;
    while (!folders.empty() || !notes.empty())
    {
        childLists.clear();
        ReadLevel(folders, notes, childLists);
        folders.clear();
        notes.clear();
        CollectChildren(childLists, seen, folders, notes);
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b)
              {
                  int nOrder = a.m_itemId.Compare(b.m_itemId);
                  return nOrder != 0 ? nOrder < 0 : a.m_nFieldType < b.m_nFieldType;
              });
}

bool CTreeFieldPrefetch::Find(const CRecordId& id, WORD nFieldType, CByteBuffer& data) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [nFieldType](const Entry& entry, const CRecordId& key)
                               {
                                   int nOrder = entry.m_itemId.Compare(key);
                                   return nOrder != 0 ? nOrder < 0 : entry.m_nFieldType < nFieldType;
                               });
    if (it == m_entries.end() || it->m_itemId != id || it->m_nFieldType != nFieldType)
    {
        return false;
    }
    data.Resize(it->m_nSize);
    if (it->m_nSize > 0)
    {
        memcpy(data.GetData(), m_arena.data() + it->m_nOffset, it->m_nSize);
    }
    return true;
}

void CTreeFieldPrefetch::ReadLevel(const std::vector<CRecordId>& folders, const std::vector<CRecordId>& notes,
                                   std::vector<size_t>& childLists)
{
    std::vector<Entry> wanted;
    std::vector<CRecordId> fieldIds;
    LocateLevelFields(folders, m_plan.m_nFolderFields, wanted, fieldIds);
    const size_t nFolderFields = wanted.size(); // the folders' entries come first
    LocateLevelFields(notes, m_plan.m_nNoteFields, wanted, fieldIds);
    // Wanted entries by field id, for the visits (which come in file order).
    std::vector<size_t> order(fieldIds.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fieldIds[a] < fieldIds[b]; });
    std::vector<bool> taken(fieldIds.size(), false);
    m_database.GetDataFile().ReadRecords(
        fieldIds,
        [&](const CRecordId& fieldId, const CByteBuffer& data)
        {
            auto it = std::lower_bound(order.begin(), order.end(), fieldId,
                                       [&](size_t n, const CRecordId& key) { return fieldIds[n] < key; });
            for (; it != order.end() && fieldIds[*it] == fieldId; ++it)
            {
                if (taken[*it])
                {
                    continue;
                }
                taken[*it] = true;
                Entry entry = wanted[*it];
                entry.m_nOffset = m_arena.size();
                entry.m_nSize = static_cast<size_t>(data.GetSize());
                m_arena.insert(m_arena.end(), data.GetData(), data.GetData() + entry.m_nSize);
                if (entry.m_nFieldType == m_plan.m_nChildrenField && *it < nFolderFields)
                {
                    childLists.push_back(m_entries.size());
                }
                m_entries.push_back(entry);
                break;
            }
        });
}

void CTreeFieldPrefetch::LocateLevelFields(const std::vector<CRecordId>& items, WORD nFieldMask,
                                           std::vector<Entry>& wanted, std::vector<CRecordId>& fieldIds)
{
    std::vector<DatabaseFieldSpot> spots(items.size());
    for (WORD nType = 1; nType != 0 && nType <= nFieldMask; nType = static_cast<WORD>(nType << 1))
    {
        if ((nFieldMask & nType) == 0)
        {
            continue;
        }
        m_database.LocateFields(items.data(), items.size(), nType, spots.data());
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (spots[i].m_nPosition != 0)
            {
                Entry entry;
                entry.m_itemId = items[i];
                entry.m_nFieldType = nType;
                wanted.push_back(entry);
                fieldIds.push_back(spots[i].m_fieldId);
            }
        }
    }
}

// The not yet seen items of the child lists, split by record type; other
// types are left to the load (which reports them).
void CTreeFieldPrefetch::CollectChildren(const std::vector<size_t>& childLists, IdSet& seen,
                                         std::vector<CRecordId>& folders, std::vector<CRecordId>& notes)
{
    for (size_t nEntry : childLists)
    {
        const Entry& list = m_entries[nEntry];
        const size_t nCount = list.m_nSize / kIdBytes;
        for (size_t i = 0; i < nCount; ++i)
        {
            CRecordId childId;
            childId.LoadFrom(m_arena.data() + list.m_nOffset + i * kIdBytes);
            DatabaseRecordInfo info;
            if (!seen.insert(childId).second || !m_database.GetRecordInfo(childId, info, false))
            {
                continue;
            }
            if (info.m_nType == m_plan.m_nFolderType)
            {
                folders.push_back(childId);
            }
            else if (info.m_nType == m_plan.m_nNoteType)
            {
                notes.push_back(childId);
            }
        }
    }
}
