#include "TreeFieldPrefetch.h"

#include "Shared/storage/RecordDatabase.h"

#include <algorithm>
#include <cstring>
#include <numeric>

// Cache record bytes (little-endian, no padding):
//   u32 magic, u32 version, u32 entry count, u32 0
//   entries sorted by item id, then field type, each:
//     item id[16] field record id[16] u64 head modification date
//     u32 size u16 item type u16 field type, then size bytes
//   u32 checksum of all bytes before it
namespace
{
const size_t kIdBytes = 16;
const UINT32 kMagic = 0x31435154;
const UINT32 kVersion = 1;
const size_t kHeadBytes = 16;
const size_t kEntryBytes = 16 + 16 + 8 + 4 + 2 + 2;
const size_t kChecksumBytes = 4;

UINT32 Checksum(const BYTE* pData, size_t nSize)
{
    ULONGLONG nHash = 0x9E3779B97F4A7C15ull ^ nSize;
    size_t i = 0;
    for (; i + 8 <= nSize; i += 8)
    {
        ULONGLONG nWord;
        memcpy(&nWord, pData + i, 8);
        nHash = (nHash ^ nWord) * 0xFF51AFD7ED558CCDull;
        nHash ^= nHash >> 32;
    }
    for (; i < nSize; ++i)
    {
        nHash = (nHash ^ pData[i]) * 0x100000001B3ull;
    }
    nHash ^= nHash >> 29;
    return static_cast<UINT32>(nHash ^ (nHash >> 32));
}

template <typename T> void Put(std::vector<BYTE>& out, T value)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

template <typename T> T Get(const BYTE* p)
{
    T value;
    memcpy(&value, p, sizeof(T));
    return value;
}

ULONGLONG FileTimeValue(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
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

int CTreeFieldPrefetch::SlotOf(WORD nFieldType)
{
    for (int i = 0; i < kSlots; ++i)
    {
        if (nFieldType == (1u << i))
        {
            return i;
        }
    }
    return -1;
}

bool CTreeFieldPrefetch::ReadStamp(const CRecordId& id, Stamp& stamp)
{
    stamp = Stamp();
    DatabaseRecordStamp head;
    if (id.IsZero() || !m_database.GetRecordStamp(id, head))
    {
        return false;
    }
    stamp.m_id = id;
    stamp.m_nType = head.m_nType;
    stamp.m_nModified = FileTimeValue(head.m_ftModified);
    for (size_t i = 0; i < head.m_nFields; ++i)
    {
        const int nSlot = SlotOf(head.m_pFields[i].m_nType);
        if (nSlot >= 0 && stamp.m_fields[nSlot].IsZero())
        {
            stamp.m_fields[nSlot] = head.m_pFields[i].m_id; // the first of a type counts, as for GetField
        }
    }
    return true;
}

bool CTreeFieldPrefetch::IsFolderType(WORD nItemType) const
{
    return nItemType == m_plan.m_nRootType || nItemType == m_plan.m_nFolderType;
}

void CTreeFieldPrefetch::Prefetch(const CRecordId& folderId)
{
    CDataFileLock lock(m_database.GetDataFile());
    IdSet seen;
    seen.insert(folderId);
    std::vector<CRecordId> items(1, folderId);
    std::vector<size_t> childLists;
    while (!items.empty())
    {
        std::vector<Entry> wanted;
        std::vector<CRecordId> fieldIds;
        LocateFields(items, m_plan.m_nFolderFields, m_plan.m_nNoteFields, wanted, fieldIds);
        childLists.clear();
        ReadWanted(wanted, fieldIds, &childLists);
        items.clear();
        CollectChildren(childLists, seen, items);
    }
    SortEntries();
}

bool CTreeFieldPrefetch::Restore(const CByteBuffer& bytes)
{
    CDataFileLock lock(m_database.GetDataFile());
    if (!Parse(bytes))
    {
        m_entries.clear();
        m_arena.clear();
        return false;
    }
    m_nRestoredSize = bytes.GetSize();
    m_nRestoredChecksum = Get<UINT32>(bytes.GetData() + bytes.GetSize() - kChecksumBytes);
    std::vector<CRecordId> folders;
    for (const Entry& entry : m_entries)
    {
        if (IsFolderType(entry.m_nItemType) && (folders.empty() || folders.back() != entry.m_itemId))
        {
            folders.push_back(entry.m_itemId);
        }
    }
    // The folder fields a writer may store without a new date: read now.
    std::vector<Entry> wanted;
    std::vector<CRecordId> fieldIds;
    LocateFields(folders, static_cast<WORD>(m_plan.m_nFolderFields & ~m_plan.m_nFolderCached), 0, wanted, fieldIds);
    ReadWanted(wanted, fieldIds, nullptr);
    SortEntries();
    return true;
}

WORD CTreeFieldPrefetch::SelectItem(const CRecordId& id)
{
    ReadStamp(id, m_current);
    return m_current.m_nType;
}

CTreeFieldPrefetch::FindResult CTreeFieldPrefetch::Find(const CRecordId& id, WORD nFieldType, CByteBuffer& data) const
{
    const int nSlot = SlotOf(nFieldType);
    if (nSlot < 0 || m_current.m_id.IsZero() || m_current.m_id != id)
    {
        return kUnknown;
    }
    if (m_current.m_fields[nSlot].IsZero())
    {
        return kAbsent;
    }
    const Entry* pEntry = FindEntry(id, nFieldType);
    if (pEntry == nullptr || pEntry->m_fieldId != m_current.m_fields[nSlot] ||
        pEntry->m_nModified != m_current.m_nModified)
    {
        return kUnknown;
    }
    data.Resize(pEntry->m_nSize);
    if (pEntry->m_nSize > 0)
    {
        memcpy(data.GetData(), m_arena.data() + pEntry->m_nOffset, pEntry->m_nSize);
    }
    return kFound;
}

const CTreeFieldPrefetch::Entry* CTreeFieldPrefetch::FindEntry(const CRecordId& id, WORD nFieldType) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [nFieldType](const Entry& entry, const CRecordId& key)
                               {
                                   int nOrder = entry.m_itemId.Compare(key);
                                   return nOrder != 0 ? nOrder < 0 : entry.m_nFieldType < nFieldType;
                               });
    if (it == m_entries.end() || it->m_itemId != id || it->m_nFieldType != nFieldType)
    {
        return nullptr;
    }
    return &*it;
}

void CTreeFieldPrefetch::SortEntries()
{
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b)
              {
                  int nOrder = a.m_itemId.Compare(b.m_itemId);
                  return nOrder != 0 ? nOrder < 0 : a.m_nFieldType < b.m_nFieldType;
              });
}

void CTreeFieldPrefetch::LocateFields(const std::vector<CRecordId>& items, WORD nFolderMask, WORD nNoteMask,
                                      std::vector<Entry>& wanted, std::vector<CRecordId>& fieldIds)
{
    Stamp stamp;
    for (const CRecordId& id : items)
    {
        if (!ReadStamp(id, stamp))
        {
            continue;
        }
        const WORD nMask = IsFolderType(stamp.m_nType) ? nFolderMask
                           : stamp.m_nType == m_plan.m_nNoteType ? nNoteMask
                                                                 : 0;
        for (int nSlot = 0; nSlot < kSlots; ++nSlot)
        {
            const WORD nType = static_cast<WORD>(1u << nSlot);
            if ((nMask & nType) != 0 && !stamp.m_fields[nSlot].IsZero())
            {
                Entry entry;
                entry.m_itemId = id;
                entry.m_fieldId = stamp.m_fields[nSlot];
                entry.m_nModified = stamp.m_nModified;
                entry.m_nItemType = stamp.m_nType;
                entry.m_nFieldType = nType;
                wanted.push_back(entry);
                fieldIds.push_back(entry.m_fieldId);
            }
        }
    }
}

void CTreeFieldPrefetch::ReadWanted(const std::vector<Entry>& wanted, const std::vector<CRecordId>& fieldIds,
                                    std::vector<size_t>* pChildLists)
{
    // Wanted entries by field record id, for the visits (in file order).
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
                entry.m_nSize = static_cast<UINT32>(data.GetSize());
                m_arena.insert(m_arena.end(), data.GetData(), data.GetData() + entry.m_nSize);
                if (pChildLists != nullptr && entry.m_nFieldType == m_plan.m_nChildrenField &&
                    IsFolderType(entry.m_nItemType))
                {
                    pChildLists->push_back(m_entries.size());
                }
                m_entries.push_back(entry);
                break;
            }
        });
}

// The items of the child lists not seen before.
void CTreeFieldPrefetch::CollectChildren(const std::vector<size_t>& childLists, IdSet& seen,
                                         std::vector<CRecordId>& items)
{
    for (size_t nEntry : childLists)
    {
        const Entry& list = m_entries[nEntry];
        const size_t nCount = list.m_nSize / kIdBytes;
        for (size_t i = 0; i < nCount; ++i)
        {
            CRecordId childId;
            childId.LoadFrom(m_arena.data() + list.m_nOffset + i * kIdBytes);
            if (seen.insert(childId).second)
            {
                items.push_back(childId);
            }
        }
    }
}

bool CTreeFieldPrefetch::Compose(const std::vector<CRecordId>& items, CByteBuffer& bytes)
{
    CDataFileLock lock(m_database.GetDataFile());
    bytes.Free();
    // Kept fields still valid move over; the others are read.
    std::vector<Entry> kept;
    std::vector<BYTE> arena;
    std::vector<Entry> wanted;
    std::vector<CRecordId> fieldIds;
    std::vector<Entry> located;
    {
        std::vector<CRecordId> unused;
        LocateFields(items, m_plan.m_nFolderCached, m_plan.m_nNoteFields, located, unused);
    }
    {
        for (const Entry& entry : located)
        {
            const Entry* pOld = FindEntry(entry.m_itemId, entry.m_nFieldType);
            if (pOld != nullptr && pOld->m_fieldId == entry.m_fieldId && pOld->m_nModified == entry.m_nModified)
            {
                Entry copy = *pOld;
                copy.m_nItemType = entry.m_nItemType;
                copy.m_nOffset = arena.size();
                arena.insert(arena.end(), m_arena.data() + pOld->m_nOffset,
                             m_arena.data() + pOld->m_nOffset + pOld->m_nSize);
                kept.push_back(copy);
            }
            else
            {
                wanted.push_back(entry);
                fieldIds.push_back(entry.m_fieldId);
            }
        }
    }
    m_entries.swap(kept);
    m_arena.swap(arena);
    ReadWanted(wanted, fieldIds, nullptr);
    SortEntries();
    Serialize(m_entries, m_arena, bytes);
    const bool bChanged = bytes.GetSize() != m_nRestoredSize ||
                          Get<UINT32>(bytes.GetData() + bytes.GetSize() - kChecksumBytes) != m_nRestoredChecksum;
    if (!bChanged)
    {
        bytes.Free();
    }
    return bChanged;
}

void CTreeFieldPrefetch::Serialize(const std::vector<Entry>& entries, const std::vector<BYTE>& arena,
                                   CByteBuffer& bytes) const
{
    std::vector<BYTE> out;
    out.reserve(kHeadBytes + entries.size() * kEntryBytes + arena.size() + kChecksumBytes);
    Put<UINT32>(out, kMagic);
    Put<UINT32>(out, kVersion);
    Put<UINT32>(out, static_cast<UINT32>(entries.size()));
    Put<UINT32>(out, 0);
    BYTE id[kIdBytes];
    for (const Entry& entry : entries)
    {
        entry.m_itemId.CopyTo(id);
        out.insert(out.end(), id, id + kIdBytes);
        entry.m_fieldId.CopyTo(id);
        out.insert(out.end(), id, id + kIdBytes);
        Put<ULONGLONG>(out, entry.m_nModified);
        Put<UINT32>(out, entry.m_nSize);
        Put<WORD>(out, entry.m_nItemType);
        Put<WORD>(out, entry.m_nFieldType);
        out.insert(out.end(), arena.data() + entry.m_nOffset, arena.data() + entry.m_nOffset + entry.m_nSize);
    }
    Put<UINT32>(out, Checksum(out.data(), out.size()));
    bytes.Resize(out.size());
    memcpy(bytes.GetData(), out.data(), out.size());
}

bool CTreeFieldPrefetch::Parse(const CByteBuffer& bytes)
{
    m_entries.clear();
    m_arena.clear();
    const size_t nSize = static_cast<size_t>(bytes.GetSize());
    const BYTE* p = bytes.GetData();
    if (nSize < kHeadBytes + kChecksumBytes || Get<UINT32>(p) != kMagic || Get<UINT32>(p + 4) != kVersion ||
        Get<UINT32>(p + nSize - kChecksumBytes) != Checksum(p, nSize - kChecksumBytes))
    {
        return false;
    }
    const size_t nEnd = nSize - kChecksumBytes;
    const UINT32 nCount = Get<UINT32>(p + 8);
    if (nCount > nEnd / kEntryBytes)
    {
        return false;
    }
    m_arena.assign(p, p + nEnd);
    m_entries.reserve(nCount);
    size_t nAt = kHeadBytes;
    for (UINT32 i = 0; i < nCount; ++i)
    {
        if (nEnd - nAt < kEntryBytes)
        {
            return false;
        }
        Entry entry;
        entry.m_itemId.LoadFrom(p + nAt);
        entry.m_fieldId.LoadFrom(p + nAt + 16);
        entry.m_nModified = Get<ULONGLONG>(p + nAt + 32);
        entry.m_nSize = Get<UINT32>(p + nAt + 40);
        entry.m_nItemType = Get<WORD>(p + nAt + 44);
        entry.m_nFieldType = Get<WORD>(p + nAt + 46);
        nAt += kEntryBytes;
        if (nEnd - nAt < entry.m_nSize || SlotOf(entry.m_nFieldType) < 0)
        {
            return false;
        }
        entry.m_nOffset = nAt;
        nAt += entry.m_nSize;
        if (!m_entries.empty())
        {
            const Entry& last = m_entries.back();
            const int nOrder = last.m_itemId.Compare(entry.m_itemId);
            if (nOrder > 0 || (nOrder == 0 && last.m_nFieldType >= entry.m_nFieldType))
            {
                return false;
            }
        }
        m_entries.push_back(entry);
    }
    return nAt == nEnd;
}
