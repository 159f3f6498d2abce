/*
 * Keeps database record heads in two views sorted by id: a vector that owns the entries, and one
 * vector of raw pointers per record type for counting and indexed access. Insert and Remove must
 * change both together, or a group would point at a destroyed entry. Lookups by id are binary
 * searches, while a group is found by a linear scan of the types.
 */
#include "Shared/storage/DatabaseRecordCache.h"

#include <algorithm>

namespace
{
bool IdLess(const CRecordId& left, const CRecordId& right)
{
    return left.Compare(right) < 0;
}

// First place whose id is above the id: equal ids keep their insertion order.
template <typename Vector> typename Vector::iterator UpperBound(Vector& entries, const CRecordId& id)
{
    return std::upper_bound(entries.begin(), entries.end(), id,
                            [](const CRecordId& key, const auto& pEntry) { return IdLess(key, pEntry->m_id); });
}

template <typename Vector> typename Vector::const_iterator LowerBound(const Vector& entries, const CRecordId& id)
{
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const auto& pEntry, const CRecordId& key) { return IdLess(pEntry->m_id, key); });
}
} // namespace

int DatabaseRecordEntry::FindField(WORD nFieldType) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        if (m_fields[i].m_nType == nFieldType)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DatabaseRecordCache::Clear()
{
    m_groups.clear();
    m_entries.clear();
}

DatabaseRecordEntry* DatabaseRecordCache::Insert(std::unique_ptr<DatabaseRecordEntry> pEntry)
{
    // The raw pointer is taken before the move below empties pEntry. It stays good while the
    // vectors shift, because only the owning pointers move and not the entry itself.
    DatabaseRecordEntry* pRaw = pEntry.get();
    Group* pGroup = FindGroup(pRaw->m_nType);
    if (pGroup == nullptr)
    {
        m_groups.push_back(std::make_unique<Group>());
        pGroup = m_groups.back().get();
        pGroup->m_nType = pRaw->m_nType;
    }
    pGroup->m_entries.insert(UpperBound(pGroup->m_entries, pRaw->m_id), pRaw);
    m_entries.insert(UpperBound(m_entries, pRaw->m_id), std::move(pEntry));
    return pRaw;
}

DatabaseRecordEntry* DatabaseRecordCache::Find(const CRecordId& id) const
{
    auto it = LowerBound(m_entries, id);
    // The search stops at the first entry not below the id, which may be a higher one, hence the
    // second test. Among equal ids the earliest inserted is returned.
    if (it == m_entries.end() || (*it)->m_id != id)
    {
        return nullptr;
    }
    return it->get();
}

void DatabaseRecordCache::Remove(const CRecordId& id)
{
    auto it = LowerBound(m_entries, id);
    if (it == m_entries.end() || (*it)->m_id != id)
    {
        return;
    }
    DatabaseRecordEntry* pRaw = it->get();
    // The group goes first, while the entry still exists to give its type. That type must be the
    // one it had at Insert, or the pointer stays behind in its old group.
    if (Group* pGroup = FindGroup(pRaw->m_nType))
    {
        auto& members = pGroup->m_entries;
        // Matching by pointer rather than id leaves other entries with an equal id in place.
        members.erase(std::remove(members.begin(), members.end(), pRaw), members.end());
    }
    m_entries.erase(it);
}

UINT32 DatabaseRecordCache::GetTypeCount(WORD nType) const
{
    const Group* pGroup = FindGroup(nType);
    return pGroup == nullptr ? 0 : static_cast<UINT32>(pGroup->m_entries.size());
}

const DatabaseRecordEntry* DatabaseRecordCache::GetTypeEntry(WORD nType, UINT32 nIndex) const
{
    const Group* pGroup = FindGroup(nType);
    if (pGroup == nullptr || nIndex >= pGroup->m_entries.size())
    {
        return nullptr;
    }
    return pGroup->m_entries[nIndex];
}

DatabaseRecordCache::Group* DatabaseRecordCache::FindGroup(WORD nType) const
{
    for (const auto& pGroup : m_groups)
    {
        if (pGroup->m_nType == nType)
        {
            return pGroup.get();
        }
    }
    return nullptr;
}
