#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CCriticalSection.h"
#include "Shared/framework/CString.h"
#include "Shared/storage/CachedFile.h"
#include "Shared/storage/DataFileFormat.h"
#include "Shared/storage/FreeSpaceList.h"
#include "Shared/storage/RecordCacheMap.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

class CArchive;
class SnapshotReader;

// The single-file record store. Records are identified by CRecordId, carry a
// 16-bit type chosen by the caller and variable-length data; every change
// goes to the file at once. An in-memory index of all records (persisted in
// the file at close) means no operation scans the file.
//
// Every public operation except GetFileLength and GetFileTimes runs under
// the store's recursive lock (GetLock, CDataFileLock). Nothing throws to the
// caller: failures are logged and reported as false, 0 or the zero id.
// All file access goes through one CCachedFile.
class CDataFile
{
public:
    static const UINT32 kDefaultCacheTotalLimit = 524288;
    static const UINT32 kDefaultCachePerRecordLimit = 2000;
    static const int kQuickDefragmentBudgetMs = 200;
    // The quick run at close runs when free space is at least 1/N of the file.
    static const int kQuickDefragmentMinFreeShare = 100;

    // Makes the (closed) system file beneath the cached file; the cached file
    // owns it. Unset: a plain CFile.
    typedef std::function<CFile*()> FileFactory;
    // True when the user asks for a repair before the file is read (the
    // Shift key by default).
    typedef bool (*RepairRequestProbe)();

    CDataFile();
    virtual ~CDataFile();

    // pKey may be null or empty (no key). pError receives the failure cause:
    // the system's when the file cannot be opened, invalidFile (6) when its
    // header or records cannot be read.
    bool Open(LPCWSTR pszPath, const CByteBuffer* pKey = nullptr, CFileException* pError = nullptr);
    // Creates or truncates the file and writes a new header.
    bool Create(LPCWSTR pszPath, const CByteBuffer* pKey = nullptr);
    void Close(bool bQuickDefragmentAllowed = true);
    // Copies the open file; unless bKeepCurrent, goes on with the copy.
    bool SaveAs(LPCWSTR pszNewPath, bool bKeepCurrent, CString* pErrorText = nullptr);

    // Asks the system to write the file's data to the disk. The store does so
    // itself at close and after every header or snapshot save; its write
    // order alone protects against a killed process, not a power loss.
    bool Flush();

    bool IsOpen() const;
    bool IsReadOnly();
    CString GetFilePath() const;
    ULONGLONG GetFileLength() const;
    void GetFileTimes(FILETIME& creationTime, FILETIME& lastWriteTime) const;
    UINT32 GetDataVersion();
    UINT32 GetDataType();
    void GetCreatorSignature(CString& strSignature);

    CRecordId GenerateRecordId();
    // nState: RECSTATE_LIVE or RECSTATE_CACHE. pData may be null when nSize is 0.
    CRecordId AddRecord(const void* pData, UINT32 nSize, WORD nType, UINT32 nState, int nReservePercent);
    CRecordId AddLiveRecord(const void* pData, UINT32 nSize, WORD nType, int nReservePercent);
    bool ModifyRecord(const CRecordId& id, const void* pData, UINT32 nSize, int nReservePercent);
    bool DeleteRecord(const CRecordId& id);
    // pData and pType are optional; without pData nothing is read from disk.
    bool ReadRecord(const CRecordId& id, CByteBuffer* pData = nullptr, WORD* pType = nullptr);
    // Reads the records in file order, neighbours in shared system reads,
    // and hands each one's data to visit (held data without a read). Ids the
    // store lacks or cannot read are left out; false on a file error, after
    // some records may have been visited. visit must not read records.
    typedef std::function<void(const CRecordId&, const CByteBuffer&)> RecordVisitor;
    bool ReadRecords(const std::vector<CRecordId>& ids, const RecordVisitor& visit);
    WORD GetRecordType(const CRecordId& id); // 0xFFFF when unknown
    void GetRecordSizes(const CRecordId& id, UINT32* pTotalLength, UINT32* pDataSize);
    UINT32 GetRecordCount(WORD nType, bool bInternal);
    // The nIndex-th (0-based) record of the type in ascending id order.
    CRecordId GetRecordIdByIndex(UINT32 nIndex, WORD nType, bool bInternal);
    UINT32 GetHeadRecordCount();
    CRecordId GetHeadRecordId(UINT32 nIndex);

    // Repair and defragmentation.
    void Repair();
    // What the repairs since the last open or create changed in the file,
    // one line per change (empty when nothing was changed).
    const std::vector<CString>& GetRepairChanges() const { return m_repairChanges; }
    ULONGLONG FindNextValidRecord(ULONGLONG nStart);
    bool DefragmentFull();
    // nBudgetMs -1 = no time limit; true when the walk reached the end.
    bool Defragment(int nBudgetMs);
    int GetFragmentationLevel();

    // Records cache.
    void SetCacheLimits(UINT32 nTotalBytes, UINT32 nPerRecordBytes);
    bool BuildCacheByScan();

    CCriticalSection& GetLock() { return m_lock; }

    // Set before Create; default GetDefaultCreatorText().
    void SetCreatorText(LPCWSTR pszCreator);
    // The host's product word (first word of its title) and the maker's host.
    static CString GetDefaultCreatorText();

    // Seams for tests and tools.
    void SetFileFactory(FileFactory factory);
    static void SetRepairRequestProbe(RepairRequestProbe pProbe);
    const CCachedFile& GetCachedFile() const { return m_file; }
    // Record headers read from the file since the last open or create.
    ULONGLONG GetRecordHeaderReads() const { return m_nHeaderReads; }
    ULONGLONG GetHeldDataBytes() const { return m_nHeldBytes; }
    INT_PTR GetFreeSpaceCount() const { return m_freeList.GetCount(); }
    // -1 when the id has no entry.
    LONGLONG GetRecordPosition(const CRecordId& id);

    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

private:
    friend class RecordCacheMap;
    struct RepairState;

    enum class DefragmentResult
    {
        Continue,
        Complete,
        Rebuild
    };

    // Where a defragmentation run is.
    struct DefragmentWalk
    {
        ULONGLONG m_nPosition = 0;
        ULONGLONG m_nLength = 0;
        UINT32 m_nLastAllocated = 0;
        std::set<CRecordId> m_movedToEnd; // at most once per run
    };

    // Header and open/close steps (DataFile.cpp).
    bool LoadHeader();
    bool SaveHeader();
    bool ValidateHeader();
    void FillNewHeader();
    bool OpenCachedFile(LPCWSTR pszPath, UINT nFlags, CFileException* pError);
    void CloseStaleFile(LPCWSTR pszAction);
    bool OpenFileWithKey(LPCWSTR pszPath, UINT nFlags, const CByteBuffer* pKey, CFileException* pError);
    void GuardNamedSnapshot();
    void WithdrawSnapshot();
    bool HasChangedSinceOpen() const { return m_file.GetWriteCount() != m_nWritesAtOpen; }
    bool IsDefragmentWorthwhile() const;
    void AbortFile();
    void DropKey();
    void LogOpenException(const CException& e, LPCWSTR pszPath);
    bool CopyFileTo(LPCWSTR pszNewPath);
    void CopyContents(CCachedFile& copy);
    CFile* MakeSystemFile() const;
    bool IsRepairRequested() const;
    CString LogPath() const { return m_file.GetFilePath(); }

    // Key and data transfer (DataFile.cpp).
    UINT32 ComputeKeyChecksum() const;
    void ScrambleData(BYTE* pData, UINT32 nCount, ULONGLONG nOffset) const;
    bool UsesScrambling(UINT32 nFlags) const;
    void ReadData(BYTE* pData, UINT32 nCount, UINT32 nFlags);
    void WriteData(const BYTE* pData, UINT32 nCount, UINT32 nFlags);
    void ReadRecordHeader(ULONGLONG nPosition, RecordHeader& header);
    bool TryReadRecordHeader(ULONGLONG nPosition, RecordHeader& header);
    void WriteRecordHeader(ULONGLONG nPosition, const RecordHeader& header, bool bCompareFirst);

    // Records (DataFileRecords.cpp).
    void LogException(const CException& e, LPCWSTR pszFileLine, LPCWSTR pszGeneralLine) const;
    CRecordId AddRecordUnlocked(const BYTE* pData, UINT32 nSize, WORD nType, UINT32 nState, int nReservePercent);
    CRecordId PlaceNewRecord(const BYTE* pData, UINT32 nSize, WORD nType, UINT32 nState, UINT32 nReserve,
                             UINT32 nRoomFor, UINT32 nAllocated);
    bool ModifyRecordUnlocked(const CRecordId& id, const BYTE* pData, UINT32 nSize, int nReservePercent);
    void RelocateRecord(RecordCacheEntry* pEntry, RecordHeader& header, const BYTE* pData, UINT32 nSize,
                        UINT32 nReserve);
    void ModifyInPlace(RecordCacheEntry* pEntry, RecordHeader& header, const BYTE* pData, UINT32 nSize,
                       UINT32 nReserve);
    void WriteNewRecord(ULONGLONG nPosition, const RecordHeader& header, const BYTE* pData);
    void WriteRecordTail(ULONGLONG nPosition, const RecordHeader* pHeader, const BYTE* pData, UINT32 nSize,
                         UINT32 nAllocated, UINT32 nFlags);
    ULONGLONG FindFreeSpace(UINT32 nDataSize, UINT32& nAllocated);
    bool ReleaseRecord(const CRecordId& id);
    bool HeaderMatchesCache(const RecordHeader& header, const RecordCacheEntry& entry) const;
    void ExtendFileTo(ULONGLONG nLength);
    void RecoverAfterFailedWrite();

    // Bulk reads (DataFileBulkRead.cpp).
    struct BulkItem;
    void ReadRun(const BulkItem* pRun, size_t nCount, ULONGLONG nRunEnd, const RecordVisitor& visit);

    // Records cache (DataFileCache.cpp).
    RecordCacheEntry* CacheRecord(const RecordHeader& header, ULONGLONG nPosition, const BYTE* pData, UINT32 nSize);
    void UncacheRecord(const CRecordId& id, bool bAddToFreeList);
    RecordCacheEntry* FindCacheEntry(const CRecordId& id) const;
    RecordCacheEntry* LocateCacheEntry(const CRecordId& id, RecordCacheMap*& pMap) const;
    bool CanCacheData(UINT32 nSize) const;
    void HoldData(RecordCacheEntry* pEntry, const BYTE* pData, UINT32 nSize);
    void DropData(RecordCacheEntry* pEntry);
    // The entry's held data; empty when none is held.
    const CByteBuffer& HeldData(const RecordCacheEntry& entry) const;
    // Whether the held data is the record's whole data (always for size 0).
    bool IsDataHeld(const RecordCacheEntry& entry) const { return HeldData(entry).GetSize() == entry.m_nDataSize; }
    void ClearCache();
    bool LoadRecordsCache();
    bool RestoreRecordsCache();
    void SaveRecordsCache();
    bool TrySaveRecordsCache(bool& bConsistent);
    UINT32 MeasureSnapshot() const;
    CRecordId AddSnapshotRecord();
    bool StoreRecordsSnapshot(CArchive& ar);
    // Replaces the cache; false (cache emptied) on any invalid or short part.
    bool LoadRecordsSnapshot(SnapshotReader& reader);
    bool LoadFreeList(SnapshotReader& reader);
    bool CacheTilesFile() const;
    bool ScanWithRepair();
    typedef std::pair<RecordHeader, ULONGLONG> ScannedRecord; // header and its position
    typedef std::vector<ScannedRecord> ScannedRecords;
    bool ScanRecord(ULONGLONG& nPosition, ULONGLONG nLength, bool& bDone, ScannedRecords& scanned);
    bool CacheScannedRecords(ScannedRecords& scanned);

    // Repair (DataFileRepair.cpp).
    bool RepairRecord(ULONGLONG& nPosition, RepairState& state);
    void RelinkNextRecord(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state);
    void CheckRecordFields(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state);
    void ResolveDuplicates(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state);
    bool IsPlausibleNext(const RecordHeader& current, const RecordHeader& next, ULONGLONG nNextPosition,
                         ULONGLONG nLength) const;
    void NoteRepair(LPCWSTR pszFormat, ...);
    bool LooksLikeRecord(const RecordHeader& header, ULONGLONG nPosition, ULONGLONG nLength) const;

    // Defragmentation (DataFileDefragment.cpp).
    bool DefragmentUnlocked(int nBudgetMs);
    DefragmentResult DefragmentStep(DefragmentWalk& walk);
    DefragmentResult DefragmentFreeRecord(DefragmentWalk& walk, RecordHeader& header, bool bHasNext,
                                          RecordHeader& next);
    DefragmentResult MoveRecordDown(DefragmentWalk& walk, RecordHeader& freeHeader, RecordHeader& next);
    DefragmentResult MoveRecordToEnd(DefragmentWalk& walk, RecordHeader& freeHeader, RecordHeader& next,
                                     RecordCacheEntry* pEntry, const CByteBuffer& data);
    DefragmentResult CutSurplus(DefragmentWalk& walk, RecordHeader& header);
    void TruncateWalk(DefragmentWalk& walk, ULONGLONG nLength);
    void LogBadDefragmentSize(ULONGLONG nExcess);
    void LogDefragmentCorruption(LPCWSTR pszWhat, LPCWSTR pszKeyName = L"Shift");
    void RebuildAfterCorruption();

    DataFileHeader m_header;
    CCachedFile m_file;
    CByteBuffer* m_pKey; // owned copy; null without a key
    RecordCacheMap m_external;
    RecordCacheMap m_internal;
    FreeSpaceList m_freeList;
    ULONGLONG m_nHeldBytes;
    std::vector<CByteBuffer> m_heldData; // slots of held record data, by RecordCacheEntry::m_nHeldSlot - 1
    std::vector<UINT32> m_freeHeldSlots;  // 1-based
    UINT32 m_nCacheTotalLimit;
    UINT32 m_nCachePerRecordLimit;
    CCriticalSection m_lock;
    CString m_strCreator;
    FileFactory m_fileFactory;
    ULONGLONG m_nHeaderReads;
    ULONGLONG m_nWritesAtOpen = 0; // the cached file's write count when the file was opened or created
    std::vector<CString> m_repairChanges;
    std::vector<BYTE> m_tailBuffer; // reused by WriteRecordTail
    std::vector<BYTE> m_readBuffer; // reused by ReadRecord
};

// Holds the store's lock for a scope.
class CDataFileLock
{
public:
    explicit CDataFileLock(CDataFile& store);
    ~CDataFileLock();

    CDataFileLock(const CDataFileLock&) = delete;
    CDataFileLock& operator=(const CDataFileLock&) = delete;

private:
    CCriticalSection& m_lock;
};
