#include "Shared/storage/DataFile.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/storage/ScrambleStream.h"
#include "Shared/storage/SnapshotReader.h"

#include <algorithm>
#include <cstring>

namespace
{

// A record or free block of the file.
struct FileBlock
{
    ULONGLONG m_nPosition;
    ULONGLONG m_nLength;
};

const UINT kSnapshotGrowBytes = 1000000;
const int kSnapshotArchiveBuffer = 4096;
const size_t kSnapshotReadChunk = 262144;
const int kSnapshotCreateReserve = 10;
const int kSnapshotRewriteReserve = 80;
const ULONGLONG kStoredFreeEntryBytes = 8 + 4;
const ULONGLONG kStoredEntryBytes = 16 + 2 + 4 + 4 + 8 + 1; // without inline data

const int kRadixBits = 11;

// Blocks are in id order, often close to position order: a check first,
// then a radix sort on the position (O(n), where a comparison sort of half
// a million blocks takes most of the open).
void SortByPosition(std::vector<FileBlock>& blocks, ULONGLONG nLimit)
{
    auto byPosition = [](const FileBlock& a, const FileBlock& b) { return a.m_nPosition < b.m_nPosition; };
    if (std::is_sorted(blocks.begin(), blocks.end(), byPosition))
    {
        return;
    }
    if (blocks.size() < (1u << kRadixBits))
    {
        std::sort(blocks.begin(), blocks.end(), byPosition);
        return;
    }
    std::vector<FileBlock> other(blocks.size());
    const size_t nBuckets = size_t(1) << kRadixBits;
    for (int nShift = 0; nShift < 64 && (nLimit >> nShift) != 0; nShift += kRadixBits)
    {
        std::vector<size_t> starts(nBuckets + 1, 0);
        for (const FileBlock& block : blocks)
        {
            ++starts[((block.m_nPosition >> nShift) & (nBuckets - 1)) + 1];
        }
        for (size_t i = 1; i <= nBuckets; ++i)
        {
            starts[i] += starts[i - 1];
        }
        for (const FileBlock& block : blocks)
        {
            other[starts[(block.m_nPosition >> nShift) & (nBuckets - 1)]++] = block;
        }
        blocks.swap(other);
    }
    if (!std::is_sorted(blocks.begin(), blocks.end(), byPosition)) // positions past the limit
    {
        std::sort(blocks.begin(), blocks.end(), byPosition);
    }
}

// Whether entry i continues the ascending run of positions (nLast, the run's
// last position, moves on when it does): above the run and below the next.
bool IsInOrder(const std::vector<RecordCacheEntry>& entries, size_t i, ULONGLONG& nLast)
{
    const ULONGLONG nPosition = entries[i].m_nPosition;
    if (nPosition > nLast && (i + 1 == entries.size() || nPosition < entries[i + 1].m_nPosition))
    {
        nLast = nPosition;
        return true;
    }
    return false;
}

// Blocks given in position order must follow each other without gap.
class TileCheck
{
public:
    explicit TileCheck(ULONGLONG nStart) : m_nEnd(nStart) {}

    void Add(ULONGLONG nPosition, ULONGLONG nLength)
    {
        m_bValid = m_bValid && nPosition == m_nEnd;
        m_nEnd += nLength;
    }
    bool IsValid() const { return m_bValid; }
    ULONGLONG GetEnd() const { return m_nEnd; }

private:
    ULONGLONG m_nEnd;
    bool m_bValid = true;
};

} // namespace

RecordCacheEntry* CDataFile::CacheRecord(const RecordHeader& header, ULONGLONG nPosition, const BYTE* pData,
                                         UINT32 nSize)
{
    if (header.m_nState == RECSTATE_DELETED)
    {
        m_freeList.Add(nPosition, static_cast<UINT32>(header.GetTotalLength()));
        return nullptr;
    }
    if (header.m_nState != RECSTATE_LIVE && header.m_nState != RECSTATE_CACHE)
    {
        return nullptr;
    }
    RecordCacheMap& map = header.m_nState == RECSTATE_LIVE ? m_external : m_internal;
    RecordCacheEntry entry;
    entry.m_id = header.GetId();
    entry.m_nType = header.m_nType;
    entry.m_nPosition = nPosition;
    entry.m_nTotalLength = static_cast<UINT32>(header.GetTotalLength());
    entry.m_nDataSize = header.m_nDataSize;
    if (FindCacheEntry(entry.m_id) != nullptr)
    {
        LogAssertion(L"Error: Attempt to cache already cached record (or duplicate record ID)", L"DataFile", __LINE__);
    }
    RecordCacheEntry* pEntry = map.Insert(entry);
    if (pData != nullptr && nSize != 0 && CanCacheData(nSize))
    {
        HoldData(pEntry, pData, nSize);
    }
    return pEntry;
}

void CDataFile::UncacheRecord(const CRecordId& id, bool bAddToFreeList)
{
    RecordCacheMap* pMap = nullptr;
    RecordCacheEntry* pEntry = LocateCacheEntry(id, pMap);
    if (pEntry == nullptr)
    {
        CString strId;
        LogPrintf(L"Warning: Attempt to delete non-existing data file cache record entry. Entry ID - %s",
                  static_cast<LPCWSTR>(id.ToString(strId)));
        return;
    }
    if (bAddToFreeList)
    {
        m_freeList.Add(pEntry->m_nPosition, pEntry->m_nTotalLength);
    }
    DropData(pEntry);
    pMap->Remove(pEntry);
}

RecordCacheEntry* CDataFile::FindCacheEntry(const CRecordId& id) const
{
    RecordCacheMap* pMap = nullptr;
    return LocateCacheEntry(id, pMap);
}

RecordCacheEntry* CDataFile::LocateCacheEntry(const CRecordId& id, RecordCacheMap*& pMap) const
{
    RecordCacheMap* maps[] = {const_cast<RecordCacheMap*>(&m_external), const_cast<RecordCacheMap*>(&m_internal)};
    for (RecordCacheMap* pCandidate : maps)
    {
        RecordCacheEntry* pEntry = pCandidate->Find(id);
        if (pEntry != nullptr)
        {
            pMap = pCandidate;
            return pEntry;
        }
    }
    return nullptr;
}

bool CDataFile::CanCacheData(UINT32 nSize) const
{
    return nSize != 0 && nSize <= m_nCachePerRecordLimit && m_nHeldBytes + nSize <= m_nCacheTotalLimit;
}

void CDataFile::HoldData(RecordCacheEntry* pEntry, const BYTE* pData, UINT32 nSize)
{
    DropData(pEntry);
    UINT32 nSlot = 0;
    if (!m_freeHeldSlots.empty())
    {
        nSlot = m_freeHeldSlots.back();
        m_freeHeldSlots.pop_back();
    }
    else
    {
        m_heldData.emplace_back();
        nSlot = static_cast<UINT32>(m_heldData.size());
    }
    CByteBuffer& held = m_heldData[nSlot - 1];
    if (held.Resize(nSize) == nullptr)
    {
        m_freeHeldSlots.push_back(nSlot);
        return;
    }
    memcpy(held.GetData(), pData, nSize);
    pEntry->m_nHeldSlot = nSlot;
    m_nHeldBytes += nSize;
}

void CDataFile::DropData(RecordCacheEntry* pEntry)
{
    if (pEntry->m_nHeldSlot == 0)
    {
        return;
    }
    CByteBuffer& held = m_heldData[pEntry->m_nHeldSlot - 1];
    m_nHeldBytes -= held.GetSize();
    held.Free();
    m_freeHeldSlots.push_back(pEntry->m_nHeldSlot);
    pEntry->m_nHeldSlot = 0;
}

const CByteBuffer& CDataFile::HeldData(const RecordCacheEntry& entry) const
{
    static const CByteBuffer s_none;
    return entry.m_nHeldSlot != 0 ? m_heldData[entry.m_nHeldSlot - 1] : s_none;
}

void CDataFile::ClearCache()
{
    m_external.Clear();
    m_internal.Clear();
    m_freeList.Clear();
    std::vector<CByteBuffer>().swap(m_heldData);
    std::vector<UINT32>().swap(m_freeHeldSlots);
    m_nHeldBytes = 0;
}

void CDataFile::SetCacheLimits(UINT32 nTotalBytes, UINT32 nPerRecordBytes)
{
    CDataFileLock lock(*this);
    RecordCacheMap* maps[] = {&m_external, &m_internal};
    if (nPerRecordBytes < m_nCachePerRecordLimit)
    {
        for (RecordCacheMap* pMap : maps)
        {
            for (RecordCacheEntry& entry : pMap->GetEntries())
            {
                if (HeldData(entry).GetSize() > nPerRecordBytes)
                {
                    DropData(&entry);
                }
            }
        }
    }
    m_nCachePerRecordLimit = nPerRecordBytes;
    if (nTotalBytes < m_nCacheTotalLimit)
    {
        for (RecordCacheMap* pMap : maps)
        {
            for (RecordCacheEntry& entry : pMap->GetEntries())
            {
                DropData(&entry);
            }
        }
        m_nHeldBytes = 0;
    }
    m_nCacheTotalLimit = nTotalBytes;
}

// At open: restore the snapshot or scan (repairing when the scan fails). A
// restored snapshot stays named until the first change; after a scan the
// header names none, and the next clean close stores one.
bool CDataFile::LoadRecordsCache()
{
    bool bLoaded = false;
    bool bRestored = false;
    if (IsRepairRequested())
    {
        Repair();
        bLoaded = ScanWithRepair();
    }
    else
    {
        bool bNamed = m_header.m_nCachePosition != 0 && m_header.GetCacheRecordId().CompareInt(0) != 0;
        bRestored = bNamed && RestoreRecordsCache();
        bLoaded = bRestored || ScanWithRepair();
    }
    if (!bLoaded)
    {
        return false; // a partial cache would be stored as complete at the next close
    }
    if (bRestored)
    {
        GuardNamedSnapshot(); // withdrawn by the first change; unchanged, the file needs no write at close
        return true;
    }
    m_header.m_nCachePosition = 0;
    m_header.SetCacheRecordId(CRecordId());
    if (!SaveHeader())
    {
        LogPrintf(L"Error: Cannot save record header after loading cache record from %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    return true;
}

bool CDataFile::ScanWithRepair()
{
    if (BuildCacheByScan())
    {
        return true;
    }
    ClearCache();
    Repair();
    return BuildCacheByScan();
}

bool CDataFile::BuildCacheByScan()
{
    CDataFileLock lock(*this);
    ScannedRecords scanned;
    try
    {
        ClearCache();
        const ULONGLONG nLength = m_file.GetLength();
        ULONGLONG nPosition = m_header.m_nHeaderSize;
        bool bDone = false;
        bool bValid = true;
        while (nPosition < nLength && !bDone && bValid)
        {
            bValid = ScanRecord(nPosition, nLength, bDone, scanned);
        }
        if (bValid && CacheScannedRecords(scanned))
        {
            return true;
        }
    }
    catch (CException& e)
    {
        LogException(e, L"Error: CFileException caught on loading data file cache. File name - %s, cause - %d",
                     L"Error: General exception caught on loading %s data file cache.");
    }
    ClearCache();
    return false;
}

// Records in use are entered in id order, so the maps only ever append, and
// a repeated id (two records in use with one id) fails the scan.
bool CDataFile::CacheScannedRecords(ScannedRecords& scanned)
{
    std::stable_sort(scanned.begin(), scanned.end(),
                     [](const ScannedRecord& a, const ScannedRecord& b) { return a.first.GetId() < b.first.GetId(); });
    for (size_t i = 0; i < scanned.size(); ++i)
    {
        if (i > 0 && scanned[i].first.GetId() == scanned[i - 1].first.GetId())
        {
            return false;
        }
        CacheRecord(scanned[i].first, scanned[i].second, nullptr, 0);
    }
    return true;
}

// One step of the scan; false fails the scan, bDone ends it successfully.
// Free records go to the free list at once, records in use to scanned.
bool CDataFile::ScanRecord(ULONGLONG& nPosition, ULONGLONG nLength, bool& bDone, ScannedRecords& scanned)
{
    if (nLength - nPosition < kRecordHeaderSize)
    {
        LogPrintf(L"Error: Invalid record header size, seems like corrupted file (file name - %s)... Repairing...",
                  static_cast<LPCWSTR>(LogPath()));
        m_file.SetLength(nPosition);
        bDone = true;
        return true;
    }
    RecordHeader header;
    ReadRecordHeader(nPosition, header);
    const ULONGLONG nEnd = nPosition + header.GetTotalLength();
    if (nEnd > nLength || header.m_nAllocated > kMaxAllocatedSize)
    {
        LogPrintf(L"Error: Invalid file size or data corruption detected (file name - %s, record size - %d). Unable to "
                  L"proceed.",
                  static_cast<LPCWSTR>(LogPath()), header.m_nAllocated);
        return false;
    }
    if (header.m_nAllocated < header.m_nDataSize)
    {
        LogPrintf(L"Error: Invalid record size. Data size - %d, allocated size - %d, file name - %s",
                  header.m_nDataSize, header.m_nAllocated, static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    const CRecordId id = header.GetId();
    if (id.Compare(m_header.GetNextRecordId()) >= 0)
    {
        LogPrintf(L"Error: Invalid record ID detected in the data storage file.");
        // The counter fell behind the records: move it on rather than hide the
        // record (its id would be handed out again).
        CRecordId next = id;
        next.Increment();
        if (next.CompareInt(0) == 0)
        {
            nPosition = nEnd;
            return true;
        }
        m_header.SetNextRecordId(next);
    }
    if (header.m_nState > RECSTATE_DELETED)
    {
        LogPrintf(L"Error: Invalid record status. Status - %d, file name - %s", header.m_nState,
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    if (id.CompareInt(0) == 0 && header.m_nState != RECSTATE_DELETED)
    {
        nPosition = nEnd;
        return true;
    }
    if (header.m_nState == RECSTATE_DELETED)
    {
        CacheRecord(header, nPosition, nullptr, 0);
    }
    else
    {
        scanned.emplace_back(header, nPosition);
    }
    nPosition = nEnd;
    return true;
}

bool CDataFile::RestoreRecordsCache()
{
    try
    {
        const ULONGLONG nPosition = m_header.m_nCachePosition;
        const CRecordId cacheId = m_header.GetCacheRecordId();
        const ULONGLONG nLength = m_file.GetLength();
        RecordHeader header = {};
        bool bValid = nPosition >= m_header.m_nHeaderSize && nPosition + kRecordHeaderSize <= nLength;
        if (bValid)
        {
            ReadRecordHeader(nPosition, header);
            bValid = header.GetId() == cacheId && header.m_nState == RECSTATE_CACHE &&
                     header.m_nType == STOREREC_CACHE && header.m_nDataSize <= header.m_nAllocated &&
                     nPosition + header.GetTotalLength() <= nLength;
        }
        if (!bValid)
        {
            LogPrintf(L"Info: Invalid cache record header format (file name - %s). Trying to rebuild it.",
                      static_cast<LPCWSTR>(LogPath()));
            return false;
        }
        if (header.m_nDataSize == 0)
        {
            AfxThrowFileException(CFileException::endOfFile, -1, LogPath());
        }
        // Fetched in chunks through one buffer: the whole snapshot in memory
        // would cost as much again as the index it describes.
        ULONGLONG nOffset = nPosition + kRecordHeaderSize;
        const bool bScrambled = UsesScrambling(header.m_nFlags);
        ScrambleStream scramble(nOffset, header.m_nDataSize, bScrambled ? m_pKey->GetData() : nullptr,
                                bScrambled ? static_cast<UINT32>(m_pKey->GetSize()) : 0);
        SnapshotReader reader(
            [&](BYTE* pBuffer, size_t nCount)
            {
                m_file.Seek(static_cast<LONGLONG>(nOffset), CFile::begin);
                if (m_file.Read(pBuffer, static_cast<UINT>(nCount)) != nCount)
                {
                    AfxThrowFileException(CFileException::endOfFile, -1, LogPath());
                }
                scramble.Apply(pBuffer, static_cast<UINT32>(nCount));
                nOffset += nCount;
                return true;
            },
            header.m_nDataSize, kSnapshotReadChunk);
        if (!LoadRecordsSnapshot(reader))
        {
            return false;
        }
        const bool bTiles = CacheTilesFile(); // before the lookup: it may merge the index
        RecordCacheEntry* pOwn = FindCacheEntry(cacheId);
        if (pOwn == nullptr || pOwn->m_nPosition != nPosition || pOwn->m_nTotalLength != header.GetTotalLength() ||
            m_internal.Find(cacheId) == nullptr || !bTiles)
        {
            LogPrintf(L"Info: Invalid cache record data (file name - %s). Trying to rebuild it.",
                      static_cast<LPCWSTR>(LogPath()));
            ClearCache();
            return false;
        }
        pOwn->m_nDataSize = header.m_nDataSize; // the snapshot holds its size from before it was written
        DropData(pOwn);
        LogPrintf(L"Info: Cache was successfully restored from the cache record.");
        return true;
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception cought on reading cache record from %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        ClearCache();
        return false;
    }
}

// Whether the records and free blocks of the cache, in position order,
// cover the file from the first record to its end without gap or overlap.
// Records in id order mostly lie in position order: those that do are
// walked in place, the others are sorted apart and merged in.
bool CDataFile::CacheTilesFile() const
{
    const std::vector<RecordCacheEntry>& entries = m_external.GetEntries();
    std::vector<FileBlock> others;
    for (const auto& block : m_freeList.GetBlocks())
    {
        others.push_back({block.first, block.second});
    }
    for (const RecordCacheEntry& entry : m_internal.GetEntries())
    {
        others.push_back({entry.m_nPosition, entry.m_nTotalLength});
    }
    ULONGLONG nLast = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (!IsInOrder(entries, i, nLast))
        {
            others.push_back({entries[i].m_nPosition, entries[i].m_nTotalLength});
        }
    }
    SortByPosition(others, m_file.GetLength());
    TileCheck check(m_header.m_nHeaderSize);
    size_t nOther = 0;
    nLast = 0;
    for (size_t i = 0; i < entries.size() && check.IsValid(); ++i)
    {
        if (IsInOrder(entries, i, nLast))
        {
            for (; nOther < others.size() && others[nOther].m_nPosition < entries[i].m_nPosition; ++nOther)
            {
                check.Add(others[nOther].m_nPosition, others[nOther].m_nLength);
            }
            check.Add(entries[i].m_nPosition, entries[i].m_nTotalLength);
        }
    }
    for (; nOther < others.size(); ++nOther)
    {
        check.Add(others[nOther].m_nPosition, others[nOther].m_nLength);
    }
    return check.IsValid() && check.GetEnd() == m_file.GetLength();
}

bool CDataFile::StoreRecordsSnapshot(CArchive& ar)
{
    try
    {
        ar << kRecordsCacheFormatVersion << static_cast<UINT32>(m_freeList.GetCount());
        for (const auto& block : m_freeList.GetBlocks())
        {
            ar << block.first << block.second;
        }
        m_external.Store(ar, true);
        m_internal.Store(ar, false);
        return true;
    }
    catch (CException&)
    {
        LogPrintf(L"Error: Cannot save records cache record for %s data file.", static_cast<LPCWSTR>(LogPath()));
        return false;
    }
}

bool CDataFile::LoadRecordsSnapshot(SnapshotReader& reader)
{
    ClearCache();
    UINT32 nVersion = 0;
    reader.Get(nVersion);
    if (nVersion != kRecordsCacheFormatVersion)
    {
        LogPrintf(L"Warning: Unknown cache record format, skipping it. File name - %s, actual version - %d, expected "
                  L"version - %d.",
                  static_cast<LPCWSTR>(LogPath()), nVersion, kRecordsCacheFormatVersion);
        return false;
    }
    bool bLoaded = LoadFreeList(reader);
    if (bLoaded && !m_external.Load(reader))
    {
        LogPrintf(L"Error: Cannot serialize external records cache for %s data file.", static_cast<LPCWSTR>(LogPath()));
        bLoaded = false;
    }
    if (bLoaded && !m_internal.Load(reader))
    {
        LogPrintf(L"Error: Cannot serialize internal records cache for %s data file.", static_cast<LPCWSTR>(LogPath()));
        bLoaded = false;
    }
    if (!bLoaded)
    {
        ClearCache();
    }
    return bLoaded;
}

bool CDataFile::LoadFreeList(SnapshotReader& reader)
{
    UINT32 nCount = 0;
    bool bValid = reader.Get(nCount) && reader.CanHold(nCount, kStoredFreeEntryBytes);
    const ULONGLONG nLength = m_file.GetLength();
    for (UINT32 i = 0; i < nCount && bValid; ++i)
    {
        ULONGLONG nPosition = 0;
        UINT32 nBlock = 0;
        bValid = reader.Get(nPosition) && reader.Get(nBlock) && nPosition >= m_header.m_nHeaderSize && nBlock >= kRecordHeaderSize && nPosition + nBlock <= nLength;
        if (bValid)
        {
            m_freeList.Add(nPosition, nBlock);
        }
    }
    if (!bValid)
    {
        LogPrintf(L"Error: Cache record data is invalid. File name - %s.", static_cast<LPCWSTR>(LogPath()));
    }
    return bValid;
}

// At close: store the cache in the snapshot record and name it in the header,
// but only when the stored bytes describe the snapshot record where it ended up.
void CDataFile::SaveRecordsCache()
{
    if (!HasChangedSinceOpen())
    {
        return;
    }
    bool bSaved = false;
    for (int nAttempt = 0; nAttempt < 2 && !bSaved; ++nAttempt)
    {
        bool bConsistent = false;
        if (!TrySaveRecordsCache(bConsistent))
        {
            break;
        }
        bSaved = bConsistent;
    }
    if (!bSaved && IsOpen())
    {
        m_header.m_nCachePosition = 0;
        m_header.SetCacheRecordId(CRecordId());
        SaveHeader();
    }
}

// Bytes the snapshot takes with one more internal entry (its own record's)
// and one more free block (from a split), so that a new snapshot record can
// be made large enough to be written in place at once.
UINT32 CDataFile::MeasureSnapshot() const
{
    ULONGLONG nBytes = 4 + 4 + kStoredFreeEntryBytes * (m_freeList.GetCount() + 1) + 4 + 4;
    for (const RecordCacheMap* pMap : {&m_external, &m_internal})
    {
        for (const RecordCacheEntry& cached : pMap->GetEntries())
        {
            nBytes += kStoredEntryBytes;
            if (pMap == &m_external && cached.m_nDataSize <= kMaxInlineCachedData && IsDataHeld(cached))
            {
                nBytes += cached.m_nDataSize;
            }
        }
    }
    nBytes += kStoredEntryBytes;
    return nBytes > kMaxAllocatedSize ? kMaxAllocatedSize : static_cast<UINT32>(nBytes);
}

// The snapshot record, made with the room its first snapshot needs plus the
// rewrite reserve, so the first save neither moves it nor stores twice.
CRecordId CDataFile::AddSnapshotRecord()
{
    const UINT32 nMeasured = MeasureSnapshot();
    return PlaceNewRecord(nullptr, 0, STOREREC_CACHE, RECSTATE_CACHE, kSnapshotCreateReserve, nMeasured,
                          ComputeAllocatedSize(nMeasured, kSnapshotRewriteReserve));
}

bool CDataFile::TrySaveRecordsCache(bool& bConsistent)
{
    bConsistent = false;
    CRecordId cacheId =
        m_internal.GetTypeCount(STOREREC_CACHE) != 0 ? m_internal.GetTypeId(0, STOREREC_CACHE) : CRecordId();
    if (cacheId.CompareInt(0) == 0)
    {
        cacheId = AddSnapshotRecord();
    }
    if (cacheId.CompareInt(0) == 0)
    {
        LogPrintf(L"Error: Cannot create Cache record and therefore save records cache record for %s data file.",
                  static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    // Grown once to the measured size: growing in steps copies the snapshot
    // over and over.
    CMemFile memory(std::max<UINT>(MeasureSnapshot(), kSnapshotGrowBytes));
    {
        CArchive ar(&memory, CArchive::store, kSnapshotArchiveBuffer);
        bool bStored = StoreRecordsSnapshot(ar);
        try
        {
            ar.Close();
        }
        catch (CException&)
        {
            bStored = false;
        }
        if (!bStored)
        {
            LogPrintf(L"Error: Cannot serialize records cache record for %s data file.",
                      static_cast<LPCWSTR>(LogPath()));
            return false;
        }
    }
    RecordCacheEntry* pEntry = FindCacheEntry(cacheId);
    if (pEntry == nullptr)
    {
        return false;
    }
    const ULONGLONG nPosition = pEntry->m_nPosition;
    const UINT32 nTotal = pEntry->m_nTotalLength;
    const UINT32 nSize = static_cast<UINT32>(memory.GetLength());
    if (!ModifyRecordUnlocked(cacheId, memory.GetBuffer(), nSize, kSnapshotRewriteReserve))
    {
        LogPrintf(L"Error: Cannot save records cache record for %s data file.", static_cast<LPCWSTR>(LogPath()));
        return false;
    }
    pEntry = FindCacheEntry(cacheId);
    if (pEntry != nullptr && pEntry->m_nPosition == nPosition && pEntry->m_nTotalLength == nTotal)
    {
        LogPrintf(L"Info: Saved cache record size is %d bytes", nSize);
        m_file.Flush(); // the snapshot is on the disk before the header names it
        m_header.m_nCachePosition = nPosition;
        m_header.SetCacheRecordId(cacheId);
        bConsistent = SaveHeader();
        return bConsistent;
    }
    return true;
}
