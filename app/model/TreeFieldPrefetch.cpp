/*
 * Serves the field data of tree items from one cache record while a tree loads, and builds the
 * record for the next load. Restore parses the record and reads the folder fields it leaves out;
 * SelectItem then makes an item current, and Find and Keep work for that item alone. FinishLoad
 * merges the kept fields, and Compose takes over what still matches the database, reads the rest
 * and tells whether the record changed. Entries point by offset into one shared byte arena and are
 * held sorted by item id and field type, which the binary searches need.
 */
#include "TreeFieldPrefetch.h"

#include "Shared/storage/RecordDatabase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

// Cache record bytes (little-endian, no padding; v = LEB128 varint):
//   u32 magic, u32 version, u32 entry count, u32 0
//   entries sorted by item id, then field type, each:
//     v item: 0 = the previous entry's item; 1 = a new item, id[16] follows;
//       n >= 2 = a new item n - 1 above the previous one in the lowest word
//     (a new item) u64 head modification date, v item type
//     u8 field type's bit number
//     v field record id: 0 = id[16] follows, else that far above the item
//     v size, then size bytes
//   u32 checksum of all bytes before it
namespace
{
const size_t kIdBytes = 16;
const UINT32 kMagic = 0x31435154;
const UINT32 kVersion = 2;
const size_t kHeadBytes = 16;
const size_t kMinEntryBytes = 4; // item mark, slot, field id delta, size
const size_t kChecksumBytes = 4;

// Takes eight bytes at a time and the remaining up to seven singly: 20 bytes are two words and
// four bytes. The size is part of the start value. The result is stored in the record, so with any
// change to this arithmetic Parse refuses the records already written.
UINT32 Checksum(const BYTE* pData, size_t nSize)
{
    ULONGLONG nHash = 0x9E3779B97F4A7C15ull ^ nSize;
    size_t i = 0;
    for (; i + 8 <= nSize; i += 8)
    {
        ULONGLONG nWord;
        // Copied rather than read through a cast pointer, as the data need not be aligned for a
        // 64-bit word.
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

// Writes the value's bytes as they lie in memory. The type decides the stored width, so callers
// name it explicitly.
template <typename T> void Put(std::vector<BYTE>& out, T value)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// The caller has checked that sizeof(T) bytes remain; p may have any alignment.
template <typename T> T Get(const BYTE* p)
{
    T value;
    memcpy(&value, p, sizeof(T));
    return value;
}

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
void PutVarint(std::vector<BYTE>& out, ULONGLONG nValue)
{
    while (nValue >= 0x80)
    {
        out.push_back(static_cast<BYTE>(nValue | 0x80));
        nValue >>= 7;
    }
    out.push_back(static_cast<BYTE>(nValue));
}

// Fails when the data ends inside a number or when ten bytes bring no final one. nAt has moved
// even then, so a caller has to give up rather than try again from it.
bool GetVarint(const BYTE* p, size_t nEnd, size_t& nAt, ULONGLONG& nValue)
{
    nValue = 0;
    for (int nShift = 0; nShift < 64 && nAt < nEnd; nShift += 7)
    {
        const BYTE nByte = p[nAt++];
        nValue |= static_cast<ULONGLONG>(nByte & 0x7F) << nShift;
        if ((nByte & 0x80) == 0)
        {
            return true;
        }
    }
    return false;
}

void PutId(std::vector<BYTE>& out, const CRecordId& id)
{
    BYTE bytes[kIdBytes];
    id.CopyTo(bytes);
    out.insert(out.end(), bytes, bytes + kIdBytes);
}

bool GetId(const BYTE* p, size_t nEnd, size_t& nAt, CRecordId& id)
{
    // The difference is unsigned and relies on nAt never passing nEnd; comparing this way also
    // avoids a sum that could overflow.
    if (nEnd - nAt < kIdBytes)
    {
        return false;
    }
    id.LoadFrom(p + nAt);
    nAt += kIdBytes;
    return true;
}

// How far id lies above base in the lowest word, when the other words are
// the same; 0 when it cannot be told so (the full id is stored).
UINT32 WordDelta(const CRecordId& base, const CRecordId& id)
{
    for (int i = 0; i < 3; ++i)
    {
        if (base.GetWord(i) != id.GetWord(i))
        {
            return 0;
        }
    }
    // Lowest words 0x10 and 0x15 give 5. An equal or lower id gives 0, since a distance cannot be
    // negative here.
    return id.GetWord(3) > base.GetWord(3) ? id.GetWord(3) - base.GetWord(3) : 0;
}

bool AddDelta(const CRecordId& base, ULONGLONG nDelta, CRecordId& id)
{
    // Refuses a sum that would leave the 32-bit word: above a lowest word of 0xFFFFFFFE, 1 is
    // accepted and 2 is not.
    if (nDelta == 0 || nDelta > 0xFFFFFFFFull - base.GetWord(3))
    {
        return false;
    }
    // Parse passes the same object as base and id; the new id is built completely before it is
    // assigned.
    id = CRecordId(base.GetWord(0), base.GetWord(1), base.GetWord(2), base.GetWord(3) + static_cast<UINT32>(nDelta));
    return true;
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

// A field type is a single bit and its slot is that bit's number, so type 1 is slot 0. Zero or a
// combination such as 3 matches no slot and gives -1.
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
    // Reset first, so that a failed read does not leave the data of the item before.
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

bool CTreeFieldPrefetch::Restore(const CByteBuffer& bytes)
{
    CDataFileLock lock(m_database.GetDataFile());
    // Parse can fail after it has added entries, so both containers are emptied again; half a
    // cache is not used.
    if (!Parse(bytes))
    {
        m_entries.clear();
        m_arena.clear();
        return false;
    }
    m_nRestoredSize = bytes.GetSize();
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        // Entries of one item are neighbours, so an item is counted where the id differs from the
        // one before: A, A, B are two items.
        m_nRestoredItems += i == 0 || m_entries[i].m_itemId != m_entries[i - 1].m_itemId ? 1 : 0;
    }
    // Size and checksum stay behind for Compose to compare with.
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
    // The mask leaves the folder fields that are not cached: with fields 0x0F and cached 0x03,
    // 0x0C is read.
    LocateFields(folders, static_cast<WORD>(m_plan.m_nFolderFields & ~m_plan.m_nFolderCached), 0, wanted, fieldIds);
    const size_t nCached = m_entries.size();
    ReadWanted(wanted, fieldIds);
    // The new entries come in the order of the file visits. They are sorted by themselves and then
    // merged with the part before nCached, which Parse has found sorted.
    std::sort(m_entries.begin() + nCached, m_entries.end(), EntryBefore);
    std::inplace_merge(m_entries.begin(), m_entries.begin() + nCached, m_entries.end(), EntryBefore);
    return true;
}

// Has to come before Find or Keep for the item. When the item cannot be read, the stamp is a reset
// one and its type is returned.
WORD CTreeFieldPrefetch::SelectItem(const CRecordId& id)
{
    ReadStamp(id, m_current);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const Entry& entry, const CRecordId& key) { return entry.m_itemId < key; });
    // The item's first entry, or the place where it would stand; Find walks on from here instead
    // of searching for each field.
    m_nCurrentEntry = static_cast<size_t>(it - m_entries.begin());
    if (it != m_entries.end() && it->m_itemId == id)
    {
        ++m_nSelected;
    }
    return m_current.m_nType;
}

// Takes a field the caller has read, if the plan caches that type for this kind of item. The
// record id and date come from the stamp read in SelectItem, so the field must belong to the
// current item and be present in its stamp; otherwise nothing is kept.
void CTreeFieldPrefetch::Keep(const CRecordId& id, WORD nFieldType, const CByteBuffer& data)
{
    const int nSlot = SlotOf(nFieldType);
    const WORD nKept = IsFolderType(m_current.m_nType)              ? m_plan.m_nFolderCached
                       : m_current.m_nType == m_plan.m_nNoteType ? m_plan.m_nNoteFields
                                                                 : 0;
    if (nSlot < 0 || (nKept & nFieldType) == 0 || m_current.m_id != id || m_current.m_fields[nSlot].IsZero())
    {
        return;
    }
    Entry entry;
    entry.m_itemId = id;
    entry.m_fieldId = m_current.m_fields[nSlot];
    entry.m_nModified = m_current.m_nModified;
    entry.m_nItemType = m_current.m_nType;
    entry.m_nFieldType = nFieldType;
    entry.m_nOffset = m_arena.size();
    entry.m_nSize = static_cast<UINT32>(data.GetSize());
    m_arena.insert(m_arena.end(), data.GetData(), data.GetData() + entry.m_nSize);
    // Collected apart, as an insertion into m_entries would shift the position SelectItem has
    // stored.
    m_kept.push_back(entry);
}

// Entries change their positions here, so an item has to be selected again before the next Find.
void CTreeFieldPrefetch::FinishLoad()
{
    // A field read twice (an item named twice) is kept once.
    std::sort(m_kept.begin(), m_kept.end(), EntryBefore);
    // Sorting has brought equal keys together, as std::unique removes only neighbours. The bytes
    // of a removed entry stay in the arena, unused.
    m_kept.erase(std::unique(m_kept.begin(), m_kept.end(),
                             [](const Entry& a, const Entry& b)
                             { return a.m_itemId == b.m_itemId && a.m_nFieldType == b.m_nFieldType; }),
                 m_kept.end());
    std::vector<Entry> merged;
    merged.reserve(m_entries.size() + m_kept.size());
    std::merge(m_entries.begin(), m_entries.end(), m_kept.begin(), m_kept.end(), std::back_inserter(merged),
               EntryBefore);
    m_entries.swap(merged);
    // The swap with an empty vector releases the memory, which clear would keep.
    std::vector<Entry>().swap(m_kept);
}

// True when as many selections had cached entries as items were restored and no lookup missed. A
// cache without items is never exact.
bool CTreeFieldPrefetch::IsExact() const
{
    return m_nRestoredItems != 0 && m_nSelected == m_nRestoredItems && m_nMisses == 0;
}

// kAbsent means that the database shows no such field, so there is nothing to read. kUnknown means
// that the cache cannot answer: another item is current, the type has no slot, or the entry is
// missing or out of date.
CTreeFieldPrefetch::FindResult CTreeFieldPrefetch::Find(const CRecordId& id, WORD nFieldType, CByteBuffer& data)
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
    const Entry* pEntry = nullptr;
    for (size_t i = m_nCurrentEntry; i < m_entries.size() && m_entries[i].m_itemId == id; ++i)
    {
        if (m_entries[i].m_nFieldType == nFieldType)
        {
            pEntry = &m_entries[i];
            break;
        }
    }
    // Both must agree: the field's record id shows a field replaced by another record, the date a
    // change of the item. Only this case counts as a miss; an absent field does not.
    if (pEntry == nullptr || pEntry->m_fieldId != m_current.m_fields[nSlot] ||
        pEntry->m_nModified != m_current.m_nModified)
    {
        ++m_nMisses;
        return kUnknown;
    }
    data.Resize(pEntry->m_nSize);
    // For an empty field the pointers may be null, which memcpy does not permit even with size 0.
    if (pEntry->m_nSize > 0)
    {
        memcpy(data.GetData(), m_arena.data() + pEntry->m_nOffset, pEntry->m_nSize);
    }
    return kFound;
}

// Searches all entries, whichever item is current. The pointer holds only until m_entries changes.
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

// The one order shared by sorting, merging and the check in Parse. SelectItem searches by item id
// alone, which works because the id is compared first.
bool CTreeFieldPrefetch::EntryBefore(const Entry& a, const Entry& b)
{
    const int nOrder = a.m_itemId.Compare(b.m_itemId);
    return nOrder != 0 ? nOrder < 0 : a.m_nFieldType < b.m_nFieldType;
}

void CTreeFieldPrefetch::SortEntries()
{
    std::sort(m_entries.begin(), m_entries.end(), EntryBefore);
}

// Reads stamps only, no field data. Both output arrays grow together, so index i means the same
// field in each, as ReadWanted expects. Items without a stamp and fields outside the mask for
// their type are passed over.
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

// Appends the data and entries of the fields visited, in visiting order, so the caller has to sort
// afterwards. A field that is not visited gets no entry.
void CTreeFieldPrefetch::ReadWanted(const std::vector<Entry>& wanted, const std::vector<CRecordId>& fieldIds)
{
    // Wanted entries by field record id, for the visits (in file order).
    std::vector<size_t> order(fieldIds.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes instead of the arrays, which keeps the wanted entries and their ids in step.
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
                // One field id may be wanted more than once. Each visit fills the next entry still
                // open and then stops, so a second visit finds the second one.
                if (taken[*it])
                {
                    continue;
                }
                taken[*it] = true;
                Entry entry = wanted[*it];
                entry.m_nOffset = m_arena.size();
                entry.m_nSize = static_cast<UINT32>(data.GetSize());
                m_arena.insert(m_arena.end(), data.GetData(), data.GetData() + entry.m_nSize);
                m_entries.push_back(entry);
                break;
            }
        });
}

// Returns false with an empty buffer when the result equals the restored record, so the caller has
// nothing to store. Each id should be in items once: repeated ones give equal entries, which Parse
// refuses.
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
        // The field ids of all located fields are not needed; the loop below collects only those
        // that have to be read.
        LocateFields(items, m_plan.m_nFolderCached, m_plan.m_nNoteFields, located, unused);
    }
    {
        for (const Entry& entry : located)
        {
            const Entry* pOld = FindEntry(entry.m_itemId, entry.m_nFieldType);
            // The same test as in Find: a kept field is reused only while its record id and the
            // item's date are unchanged.
            if (pOld != nullptr && pOld->m_fieldId == entry.m_fieldId && pOld->m_nModified == entry.m_nModified)
            {
                Entry copy = *pOld;
                // The type is not part of that test, so it is taken from the fresh stamp.
                copy.m_nItemType = entry.m_nItemType;
                copy.m_nOffset = arena.size();
                // Copying into a new arena leaves behind the bytes that no valid entry uses, such
                // as the entry heads Parse brought in.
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
    // Only after the loop, as pOld and the copied ranges lie in the old containers, and before
    // ReadWanted, which appends to the new ones.
    m_entries.swap(kept);
    m_arena.swap(arena);
    ReadWanted(wanted, fieldIds);
    SortEntries();
    Serialize(m_entries, m_arena, bytes);
    // Size and checksum stand for the content here; the restored bytes themselves are not kept for
    // a comparison.
    const bool bChanged = bytes.GetSize() != m_nRestoredSize ||
                          Get<UINT32>(bytes.GetData() + bytes.GetSize() - kChecksumBytes) != m_nRestoredChecksum;
    if (!bChanged)
    {
        bytes.Free();
    }
    return bChanged;
}

// Needs sorted entries: an item's head is written once, and its further fields refer to the entry
// just before. In ascending order the id distances are also positive, which allows the short form.
void CTreeFieldPrefetch::Serialize(const std::vector<Entry>& entries, const std::vector<BYTE>& arena,
                                   CByteBuffer& bytes) const
{
    std::vector<BYTE> out;
    out.reserve(kHeadBytes + entries.size() * 8 + arena.size() + kChecksumBytes);
    Put<UINT32>(out, kMagic);
    Put<UINT32>(out, kVersion);
    Put<UINT32>(out, static_cast<UINT32>(entries.size()));
    Put<UINT32>(out, 0);
    // Starts as a default id, like the entry in Parse, so both sides measure a first distance from
    // the same base.
    CRecordId previous;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& entry = entries[i];
        if (i > 0 && entry.m_itemId == previous)
        {
            PutVarint(out, 0);
        }
        else
        {
            const UINT32 nDelta = WordDelta(previous, entry.m_itemId);
            // Marks 0 and 1 are taken, so the distance is stored one higher: from lowest word 0x20
            // to 0x25 the mark is 6, and Parse subtracts 1 again. The sum is 64 bits wide, so the
            // largest distance does not wrap to 0.
            PutVarint(out, nDelta != 0 ? static_cast<ULONGLONG>(nDelta) + 1 : 1);
            if (nDelta == 0)
            {
                PutId(out, entry.m_itemId);
            }
            Put<ULONGLONG>(out, entry.m_nModified);
            PutVarint(out, entry.m_nItemType);
            previous = entry.m_itemId;
        }
        out.push_back(static_cast<BYTE>(SlotOf(entry.m_nFieldType)));
        // Measured from the field's own item, not from the previous field, so Parse must know the
        // item id first.
        const UINT32 nFieldDelta = WordDelta(entry.m_itemId, entry.m_fieldId);
        PutVarint(out, nFieldDelta);
        if (nFieldDelta == 0)
        {
            PutId(out, entry.m_fieldId);
        }
        PutVarint(out, entry.m_nSize);
        out.insert(out.end(), arena.data() + entry.m_nOffset, arena.data() + entry.m_nOffset + entry.m_nSize);
    }
    // Computed before it is appended, so it covers the head and all entries but not itself.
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
    // The size is tested first, because the reads after it need the head and the checksum to be
    // there.
    if (nSize < kHeadBytes + kChecksumBytes || Get<UINT32>(p) != kMagic || Get<UINT32>(p + 4) != kVersion ||
        Get<UINT32>(p + nSize - kChecksumBytes) != Checksum(p, nSize - kChecksumBytes))
    {
        return false;
    }
    const size_t nEnd = nSize - kChecksumBytes;
    const UINT32 nCount = Get<UINT32>(p + 8);
    // An entry takes at least four bytes, so a larger count cannot be true and is refused before
    // memory is reserved for it.
    if (nCount > nEnd / kMinEntryBytes)
    {
        return false;
    }
    // The arena is the record itself without its checksum, so a position in the record serves
    // directly as a field's offset and no field is copied singly.
    m_arena.assign(p, p + nEnd);
    m_entries.reserve(nCount);
    size_t nAt = kHeadBytes;
    // Lives across the loop: after mark 0 the item id, date and type of the entry before still
    // stand in it.
    Entry entry;
    for (UINT32 i = 0; i < nCount; ++i)
    {
        ULONGLONG nValue = 0;
        // The first entry has none before it and so cannot carry mark 0.
        if (!GetVarint(p, nEnd, nAt, nValue) || (i == 0 && nValue == 0))
        {
            return false;
        }
        if (nValue != 0)
        {
            if (nValue == 1 ? !GetId(p, nEnd, nAt, entry.m_itemId)
                            : !AddDelta(entry.m_itemId, nValue - 1, entry.m_itemId))
            {
                return false;
            }
            ULONGLONG nType = 0;
            if (nEnd - nAt < 8)
            {
                return false;
            }
            entry.m_nModified = Get<ULONGLONG>(p + nAt);
            nAt += 8;
            if (!GetVarint(p, nEnd, nAt, nType) || nType > 0xFFFF)
            {
                return false;
            }
            entry.m_nItemType = static_cast<WORD>(nType);
        }
        ULONGLONG nFieldDelta = 0;
        ULONGLONG nFieldSize = 0;
        // The range check comes before the shift and keeps the type to one that has a slot.
        if (nAt >= nEnd || p[nAt] >= kSlots)
        {
            return false;
        }
        entry.m_nFieldType = static_cast<WORD>(1u << p[nAt++]);
        // The order of the tests is the order of the bytes, since each read moves nAt. The size is
        // compared in 64 bits with what remains, before it is narrowed below.
        if (!GetVarint(p, nEnd, nAt, nFieldDelta) ||
            (nFieldDelta == 0 ? !GetId(p, nEnd, nAt, entry.m_fieldId)
                              : !AddDelta(entry.m_itemId, nFieldDelta, entry.m_fieldId)) ||
            !GetVarint(p, nEnd, nAt, nFieldSize) || nFieldSize > nEnd - nAt)
        {
            return false;
        }
        entry.m_nSize = static_cast<UINT32>(nFieldSize);
        entry.m_nOffset = nAt;
        nAt += entry.m_nSize;
        // Each entry must lie strictly after the one before. This refuses repeated and unsorted
        // ones, on which the binary searches would go wrong.
        if (!m_entries.empty() && !EntryBefore(m_entries.back(), entry))
        {
            return false;
        }
        m_entries.push_back(entry);
    }
    // Bytes left over mean that the count and the content disagree, and the record is refused.
    return nAt == nEnd;
}
