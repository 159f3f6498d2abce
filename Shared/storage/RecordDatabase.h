#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/RecordId.h"
#include "Shared/framework/CException.h"
#include "Shared/framework/CString.h"
#include "Shared/storage/DataFile.h"
#include "Shared/storage/DatabaseRecordCache.h"

#include <windows.h>

#include <memory>
#include <vector>

// What GetRecordInfo reports of one database record. The sizes are summed
// over the head and all field records and filled only when asked for.
struct DatabaseRecordInfo
{
    WORD m_nType = 0;
    FILETIME m_ftCreated = {};
    FILETIME m_ftModified = {};
    UINT32 m_nDataSize = 0;
    UINT32 m_nDiskSize = 0; // allocated sizes + 40 per store record
};

// Where a field's store record lies in the file (its header's offset; the
// header gives the data size), for readers with their own file handle.
struct DatabaseFieldSpot
{
    CRecordId m_fieldId;
    ULONGLONG m_nPosition = 0;
};

// A record's type, modification date and field list as its head holds them,
// for readers that check a kept copy of its fields. m_pFields points into the
// database: valid until its next change.
struct DatabaseRecordStamp
{
    WORD m_nType = 0;
    FILETIME m_ftModified = {};
    const FieldRef* m_pFields = nullptr;
    size_t m_nFields = 0;
};

// A database of records made of typed fields on top of the record store.
// A record is a head (store record of type STOREREC_DB_HEAD: its type, dates
// and field list) plus one store record of type STOREREC_DB_FIELD per field.
// All heads are kept in memory. Every public operation runs under the store's
// lock. Nothing throws: failures are logged and reported as false, 0 or the
// zero id.
//
// Head layout (little-endian): u16 type, u16 0, u64 created, u64 modified
// (FILETIME, UTC), u32 n, then n x { u16 field type, u16 0, id[16] }.
class CRecordDatabase
{
public:
    static const UINT32 kHeadFixedSize = 24;
    static const UINT32 kFieldEntrySize = 20;
    static const WORD kTextFieldType = 4; // the data model's plain-text field
    static const UINT32 kCacheTotalLimit = 10000000;
    static const UINT32 kCachePerRecordLimit = 1000;

    CRecordDatabase();
    ~CRecordDatabase();

    // Both close an open file first, without quick defragmentation.
    bool Open(LPCWSTR pszPath, const CByteBuffer* pKey = nullptr, CFileException* pError = nullptr);
    bool Create(LPCWSTR pszPath, const CByteBuffer* pKey = nullptr);
    void Close(bool bQuickDefragmentAllowed);

    bool IsOpen();
    bool IsReadOnly();
    UINT32 GetDataVersion();
    UINT32 GetDataType();
    void GetCreatorSignature(CString& strSignature);
    ULONGLONG GetFileSize();
    void GetFileTimes(FILETIME& creationTime, FILETIME& lastWriteTime);
    bool Defragment();
    int GetFragmentation();
    // The limits the database wants of the store; call before opening.
    void SetCacheLimits();

    // A new record with no fields; nExpectedFields sizes the head's reserve.
    CRecordId CreateRecord(WORD nType, int nExpectedFields);
    // Overwrites the given dates (null = keep) and saves the head untouched.
    bool SetRecordDates(const CRecordId& id, const FILETIME* pCreated, const FILETIME* pModified);
    // Sets the modification date to now and saves the head.
    bool TouchRecord(const CRecordId& id);
    bool DeleteRecord(const CRecordId& id);
    bool GetRecordInfo(const CRecordId& id, DatabaseRecordInfo& info, bool bWithSizes);
    bool HasTextField(const CRecordId& id);
    // One head lookup; false (logged) when the record is unknown.
    bool GetRecordStamp(const CRecordId& id, DatabaseRecordStamp& stamp);

    // False when the record or the field is missing.
    bool GetField(const CRecordId& id, WORD nFieldType, CByteBuffer& data);
    // The field's store record of each of n records, without reading them,
    // under one hold of the lock; a spot's position is 0 when GetField would
    // fail. Valid until the next change of the database.
    void LocateFields(const CRecordId* pIds, size_t n, WORD nFieldType, DatabaseFieldSpot* pSpots);
    // Rewrites the field (in place when it fits) or adds it; pData may be
    // null only when nSize is 0.
    bool SetField(const CRecordId& id, WORD nFieldType, const void* pData, UINT32 nSize, int nReservePercent,
                  bool bTouch);
    // True when the record has no such field.
    bool DeleteField(const CRecordId& id, WORD nFieldType);

    UINT32 GetRecordCount(WORD nType);
    // The nIndex-th record of the type in ascending id order (creation order).
    CRecordId GetRecordId(int nIndex, WORD nType);

    // The store beneath, for backups and tools.
    CDataFile& GetDataFile() { return m_dataFile; }

    CRecordDatabase(const CRecordDatabase&) = delete;
    CRecordDatabase& operator=(const CRecordDatabase&) = delete;

private:
    bool BuildCache();
    void LoadHeads(const std::vector<CRecordId>& ids);
    std::unique_ptr<DatabaseRecordEntry> DecodeEntry(const CRecordId& id, const CByteBuffer& data);
    DatabaseRecordEntry* EnterHead(std::unique_ptr<DatabaseRecordEntry> pEntry);
    DatabaseRecordEntry* LoadHead(const CRecordId& id);
    DatabaseRecordEntry* LookupHead(const CRecordId& id);
    bool SaveHead(DatabaseRecordEntry& entry, bool bTouch);
    bool AddField(DatabaseRecordEntry& entry, WORD nFieldType, const void* pData, UINT32 nSize, int nReservePercent,
                  bool bTouch);
    void AddRecordSizes(const CRecordId& id, DatabaseRecordInfo& info);

    CDataFile m_dataFile; // declared first: destroyed last
    DatabaseRecordCache m_cache;
};
