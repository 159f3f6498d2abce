/*
 * Keeps typed records in a data file, each as one head record plus one store record per field; the
 * head carries the type, two dates and the list of field types and ids. Open and Create decode the
 * heads into a cache, and lookups by id go through that cache, while field contents are read from
 * the store on demand. A change is made to the cached head first and SaveHead then writes the
 * whole head back. The operations take the store's lock, apart from the two file queries marked
 * below, and helpers such as LookupHead, SaveHead and AddField count on it being held. Entry
 * pointers belong to the cache and are used only under that lock.
 */
#include "Shared/storage/RecordDatabase.h"

#include "Shared/core/Logger.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Byte layout of a head on disk: type in bytes 0-1, created date in 4-11, modified date in 12-19,
// field count in 20-23. The field entries start at kHeadFixedSize, each with its type in its bytes
// 0-1 and its id from byte 4. Existing files depend on these positions, so changing one makes
// their heads unreadable.
const size_t kTypeOffset = 0;
const size_t kCreatedOffset = 4;
const size_t kModifiedOffset = 12;
const size_t kCountOffset = 20;
const size_t kFieldTypeOffset = 0;
const size_t kFieldIdOffset = 4;

// Copies the bytes instead of casting the pointer, because the 8-byte dates sit at offsets 4 and
// 12, which are not multiples of 8. There is no bounds check here: the caller must have checked
// the size.
template <typename T> T ReadValue(const BYTE* pData, size_t nOffset)
{
    T value;
    std::memcpy(&value, pData + nOffset, sizeof(T));
    return value;
}

// Overwrites bytes in place and does not grow the vector, so it must already reach nOffset +
// sizeof(T). Callers name T explicitly, which fixes the width written whatever the argument's own
// type.
template <typename T> void WriteValue(std::vector<BYTE>& bytes, size_t nOffset, T value)
{
    std::memcpy(bytes.data() + nOffset, &value, sizeof(T));
}

// Splits the value into halves: 0x0000000100000002 becomes high 1 and low 2. FromFileTime is the
// exact inverse, so dates survive a save and load unchanged.
FILETIME ToFileTime(ULONGLONG nValue)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(nValue);
    ft.dwHighDateTime = static_cast<DWORD>(nValue >> 32);
    return ft;
}

ULONGLONG FromFileTime(const FILETIME& ft)
{
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The system time is UTC, so stored dates do not depend on the time zone of the machine.
FILETIME Now()
{
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    return ft;
}

// The head bytes of an entry.
std::vector<BYTE> EncodeHead(const DatabaseRecordEntry& entry)
{
    const size_t nFields = entry.m_fields.size();
    // The zero fill matters: bytes 2-3 of the head and of each field entry are not written below,
    // and this keeps them at a fixed value on disk.
    std::vector<BYTE> bytes(CRecordDatabase::kHeadFixedSize + CRecordDatabase::kFieldEntrySize * nFields, 0);
    WriteValue<WORD>(bytes, kTypeOffset, entry.m_nType);
    WriteValue<ULONGLONG>(bytes, kCreatedOffset, FromFileTime(entry.m_ftCreated));
    WriteValue<ULONGLONG>(bytes, kModifiedOffset, FromFileTime(entry.m_ftModified));
    WriteValue<UINT32>(bytes, kCountOffset, static_cast<UINT32>(nFields));
    for (size_t i = 0; i < nFields; ++i)
    {
        const size_t nAt = CRecordDatabase::kHeadFixedSize + CRecordDatabase::kFieldEntrySize * i;
        WriteValue<WORD>(bytes, nAt + kFieldTypeOffset, entry.m_fields[i].m_nType);
        entry.m_fields[i].m_id.CopyTo(bytes.data() + nAt + kFieldIdOffset);
    }
    return bytes;
}

// The field count a head's bytes must match; computed in 64 bits so a huge
// count cannot wrap around to a size that matches.
ULONGLONG ExpectedHeadSize(const CByteBuffer& data)
{
    // Reads up to byte 23, so callers test for kHeadFixedSize before they call this.
    const UINT32 nFields = ReadValue<UINT32>(data.GetData(), kCountOffset);
    return CRecordDatabase::kHeadFixedSize + static_cast<ULONGLONG>(CRecordDatabase::kFieldEntrySize) * nFields;
}

// Fills type, dates and all listed fields; the size was checked.
void DecodeHead(const CByteBuffer& data, DatabaseRecordEntry& entry)
{
    const BYTE* pData = data.GetData();
    entry.m_nType = ReadValue<WORD>(pData, kTypeOffset);
    entry.m_ftCreated = ToFileTime(ReadValue<ULONGLONG>(pData, kCreatedOffset));
    entry.m_ftModified = ToFileTime(ReadValue<ULONGLONG>(pData, kModifiedOffset));
    const UINT32 nFields = ReadValue<UINT32>(pData, kCountOffset);
    // The count has been matched against the real data size by now, so a damaged count cannot ask
    // for a huge allocation here.
    entry.m_fields.reserve(nFields);
    for (UINT32 i = 0; i < nFields; ++i)
    {
        const size_t nAt = CRecordDatabase::kHeadFixedSize + CRecordDatabase::kFieldEntrySize * i;
        FieldRef field;
        field.m_nType = ReadValue<WORD>(pData, nAt + kFieldTypeOffset);
        field.m_id.LoadFrom(pData + nAt + kFieldIdOffset);
        entry.m_fields.push_back(field);
    }
}

// Reserve percentage of a new head: room for about nExpectedFields entries.
int HeadReservePercent(int nExpectedFields)
{
    // Worked in 64 bits because 2000 times a large int would overflow 32. Integer division rounds
    // down: 0 expected fields give 6000 / 24 = 250 percent, 5 give 16000 / 24 = 666. A count below
    // -3 comes out negative and is turned into 0, and results beyond the int range are capped.
    const LONGLONG nPercent = (2000LL * (static_cast<LONGLONG>(nExpectedFields) + 3)) / 24;
    if (nPercent < 0)
    {
        return 0;
    }
    return nPercent > INT_MAX ? INT_MAX : static_cast<int>(nPercent);
}

// Tests before adding, so the test itself cannot wrap: for 0xFFFFFFF0 + 0x20 the limit is
// 0xFFFFFFDF, the left side is above it, and the result is UINT_MAX.
UINT32 SaturatedAdd(UINT32 nLeft, UINT32 nRight)
{
    return nLeft > UINT_MAX - nRight ? UINT_MAX : nLeft + nRight;
}
} // namespace

CRecordDatabase::CRecordDatabase() = default;

CRecordDatabase::~CRecordDatabase() = default;

// Whatever was open is closed first, so a failed Open does not bring the previous database back.
// pError is handed to the store's Open only; a failure in BuildCache shows just in the result and
// the log.
bool CRecordDatabase::Open(LPCWSTR pszPath, const CByteBuffer* pKey, CFileException* pError)
{
    CDataFileLock lock(m_dataFile);
    // Close takes the same lock again, so the lock has to allow nesting on one thread.
    Close(false);
    if (!m_dataFile.Open(pszPath, pKey, pError))
    {
        return false;
    }
    return BuildCache();
}

bool CRecordDatabase::Create(LPCWSTR pszPath, const CByteBuffer* pKey)
{
    CDataFileLock lock(m_dataFile);
    Close(false);
    if (!m_dataFile.Create(pszPath, pKey))
    {
        return false;
    }
    // Runs for a new file as well, so both ways of opening end in the same state: a cache that
    // matches the store, or a closed file.
    return BuildCache();
}

void CRecordDatabase::Close(bool bQuickDefragmentAllowed)
{
    CDataFileLock lock(m_dataFile);
    // The cache must not outlive the file: LookupHead answers from it before it asks whether the
    // store is open, so a leftover entry would be found after closing.
    m_cache.Clear();
    m_dataFile.Close(bQuickDefragmentAllowed);
}

bool CRecordDatabase::IsOpen()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.IsOpen();
}

bool CRecordDatabase::IsReadOnly()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.IsReadOnly();
}

UINT32 CRecordDatabase::GetDataVersion()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.GetDataVersion();
}

UINT32 CRecordDatabase::GetDataType()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.GetDataType();
}

void CRecordDatabase::GetCreatorSignature(CString& strSignature)
{
    CDataFileLock lock(m_dataFile);
    m_dataFile.GetCreatorSignature(strSignature);
}

// Like the store's, these two do not lock.
ULONGLONG CRecordDatabase::GetFileSize()
{
    return m_dataFile.GetFileLength();
}

void CRecordDatabase::GetFileTimes(FILETIME& creationTime, FILETIME& lastWriteTime)
{
    m_dataFile.GetFileTimes(creationTime, lastWriteTime);
}

bool CRecordDatabase::Defragment()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.DefragmentFull();
}

int CRecordDatabase::GetFragmentation()
{
    CDataFileLock lock(m_dataFile);
    return m_dataFile.GetFragmentationLevel();
}

void CRecordDatabase::SetCacheLimits()
{
    CDataFileLock lock(m_dataFile);
    m_dataFile.SetCacheLimits(kCacheTotalLimit, kCachePerRecordLimit);
}

// Collects the ids of all heads, then lets LoadHeads read them. A head that cannot be read or
// decoded is logged and left out, and the result is still true; only an exception makes the build
// fail. The caller holds the lock and has opened the file.
bool CRecordDatabase::BuildCache()
{
    m_cache.Clear();
    try
    {
        const UINT32 nHeads = m_dataFile.GetHeadRecordCount();
        std::vector<CRecordId> ids;
        ids.reserve(nHeads);
        for (UINT32 i = 0; i < nHeads; ++i)
        {
            const CRecordId id = m_dataFile.GetHeadRecordId(i);
            // The zero id means that the store could not name this head. It is skipped so that one
            // bad head does not keep the rest from loading.
            if (id.CompareInt(0) == 0)
            {
                LogPrintf(L"Error: Cannot get record ID on building DB records cache");
                continue;
            }
            ids.push_back(id);
        }
        LoadHeads(ids);
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on building DB records cache. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
    }
    // A partly filled cache is of no use, so it is dropped and the file closed. The caller of Open
    // or Create then sees false together with a database that is not open.
    m_cache.Clear();
    m_dataFile.Close(false);
    return false;
}

// Reads the heads (ids ascending) in file order and enters them in id order;
// a head the bulk read left out is read alone, which logs why it fails.
void CRecordDatabase::LoadHeads(const std::vector<CRecordId>& ids)
{
    // One slot per id, at the same index as in ids. The slots let heads arrive in any order and
    // still be entered in id order by the loop below; a slot left null marks a head to be read
    // alone.
    std::vector<std::unique_ptr<DatabaseRecordEntry>> entries(ids.size());
    size_t nNext = 0; // ids usually lie in file order too
    m_dataFile.ReadRecords(ids,
                           [&](const CRecordId& id, const CByteBuffer& data)
                           {
                               // nNext is only a guess at where the arriving id sits, so it is
                               // checked and replaced by a binary search when wrong. With ids A,
                               // B, C arriving as A, C, B: A matches slot 0, C is not at 1 and is
                               // found at 2, then nNext is 3, past the end, and B is found at 1.
                               // The search needs ids to be ascending.
                               if (nNext >= ids.size() || ids[nNext] != id)
                               {
                                   nNext = static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), id) -
                                                               ids.begin());
                               }
                               // Checked again because the search returns an insertion point,
                               // which for an id not in the list is the end or another id's slot.
                               if (nNext < ids.size() && ids[nNext] == id)
                               {
                                   entries[nNext] = DecodeEntry(id, data);
                               }
                               ++nNext;
                           });
    // Entering waits until the bulk read is over, as EnterHead queries the store again for the
    // type of each referenced record.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (entries[i] != nullptr)
        {
            EnterHead(std::move(entries[i]));
        }
        else
        {
            // Reached both for a head the bulk read did not deliver and for one whose data
            // DecodeEntry refused.
            LoadHead(ids[i]);
        }
    }
}

// Null when the data is no head.
std::unique_ptr<DatabaseRecordEntry> CRecordDatabase::DecodeEntry(const CRecordId& id, const CByteBuffer& data)
{
    // The order of the two tests matters: ExpectedHeadSize reads the field count, which is there
    // only if the fixed part is. The size must match exactly, so trailing bytes are refused as
    // well as missing ones.
    if (data.GetSize() < kHeadFixedSize || data.GetSize() != ExpectedHeadSize(data))
    {
        return nullptr;
    }
    auto pEntry = std::make_unique<DatabaseRecordEntry>();
    pEntry->m_id = id;
    DecodeHead(data, *pEntry);
    return pEntry;
}

// References to records that are not field records are dropped (the head
// on disk keeps them until saved).
DatabaseRecordEntry* CRecordDatabase::EnterHead(std::unique_ptr<DatabaseRecordEntry> pEntry)
{
    FieldRefArray& fields = pEntry->m_fields;
    // Filtering happens before the entry is cached, so deleting or sizing a record by its field
    // list cannot touch a record of another kind, such as another head.
    std::erase_if(fields,
                  [this](const FieldRef& field) { return m_dataFile.GetRecordType(field.m_id) != STOREREC_DB_FIELD; });
    return m_cache.Insert(std::move(pEntry));
}

// Reads one head from the store into the cache. References to records that
// are not field records are dropped (the head on disk keeps them until saved).
DatabaseRecordEntry* CRecordDatabase::LoadHead(const CRecordId& id)
{
    CByteBuffer data;
    // Makes the same checks as DecodeEntry, but separately, so that the log can tell an unreadable
    // or too short head from one whose field count disagrees with its size. Once both have passed,
    // DecodeEntry does not return null.
    if (!m_dataFile.ReadRecord(id, &data) || data.GetSize() < kHeadFixedSize)
    {
        LogPrintf(L"Error: Cannot get DB record header data.");
        return nullptr;
    }
    const ULONGLONG nExpected = ExpectedHeadSize(data);
    if (data.GetSize() != nExpected)
    {
        LogPrintf(L"Error: DB record header seems to be corrupted. Expected size - %I64u, actual size - %I64u",
                  nExpected, data.GetSize());
        return nullptr;
    }
    return EnterHead(DecodeEntry(id, data));
}

// On a miss, a head the store holds but the cache lacks is loaded; anything
// else is reported as an invalid id.
DatabaseRecordEntry* CRecordDatabase::LookupHead(const CRecordId& id)
{
    if (DatabaseRecordEntry* pEntry = m_cache.Find(id))
    {
        return pEntry;
    }
    // The open test also serves SetRecordDates and TouchRecord, which do not make one themselves:
    // after Close the cache is empty, so they arrive here and get null.
    if (m_dataFile.IsOpen() && m_dataFile.GetRecordType(id) == STOREREC_DB_HEAD)
    {
        // An exception while loading is swallowed and ends like any other miss, with the log line
        // below and null, so callers have just one failure to handle.
        try
        {
            if (DatabaseRecordEntry* pEntry = LoadHead(id))
            {
                return pEntry;
            }
        }
        catch (...)
        {
        }
    }
    LogPrintf(L"Error: Cannot get database record cache references, as record ID is invalid");
    return nullptr;
}

// Writes the complete head, not just the changed part, so fields that EnterHead dropped disappear
// from disk here too. With bTouch the cached modified date changes before the write and stays
// changed if the write fails; a caller that needs the old date must restore it, as AddField does.
bool CRecordDatabase::SaveHead(DatabaseRecordEntry& entry, bool bTouch)
{
    if (bTouch)
    {
        entry.m_ftModified = Now();
    }
    try
    {
        const std::vector<BYTE> bytes = EncodeHead(entry);
        return m_dataFile.ModifyRecord(entry.m_id, bytes.data(), static_cast<UINT32>(bytes.size()), 0);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving DB record header. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
    }
    return false;
}

// Writes a head without fields and caches it under the id the store assigns. The zero id is
// returned on every failure. nExpectedFields affects only the space reserved for the head to grow,
// not how many fields it may get.
CRecordId CRecordDatabase::CreateRecord(WORD nType, int nExpectedFields)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot create new database record, as database is not open");
        return CRecordId();
    }
    if (m_dataFile.IsReadOnly())
    {
        LogPrintf(L"Warning: attempt to create record in read-only database file. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
        return CRecordId();
    }
    try
    {
        auto pEntry = std::make_unique<DatabaseRecordEntry>();
        pEntry->m_nType = nType;
        pEntry->m_ftCreated = pEntry->m_ftModified = Now();
        const std::vector<BYTE> bytes = EncodeHead(*pEntry);
        // The length can be kHeadFixedSize because the new entry has no fields, and EncodeHead
        // then produces exactly that many bytes.
        pEntry->m_id = m_dataFile.AddLiveRecord(bytes.data(), kHeadFixedSize, STOREREC_DB_HEAD,
                                                HeadReservePercent(nExpectedFields));
        // Copied out now because the entry is moved into the cache before the id is returned.
        const CRecordId id = pEntry->m_id;
        if (id.CompareInt(0) != 0)
        {
            m_cache.Insert(std::move(pEntry));
        }
        return id;
    }
    catch (...)
    {
        // A head already in the store is picked up by the next lookup.
        LogPrintf(L"Error: General exception caught on creating DB record. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
    }
    return CRecordId();
}

// Either pointer may be null, which leaves that date as it is. With both null the head is still
// rewritten, with its dates unchanged.
bool CRecordDatabase::SetRecordDates(const CRecordId& id, const FILETIME* pCreated, const FILETIME* pModified)
{
    CDataFileLock lock(m_dataFile);
    DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on updating record modification/creation date");
        return false;
    }
    if (pCreated != nullptr)
    {
        pEntry->m_ftCreated = *pCreated;
    }
    if (pModified != nullptr)
    {
        pEntry->m_ftModified = *pModified;
    }
    // No touch here: it would replace the modified date just set with the current time.
    return SaveHead(*pEntry, false);
}

bool CRecordDatabase::TouchRecord(const CRecordId& id)
{
    CDataFileLock lock(m_dataFile);
    DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on saving record header information");
        return false;
    }
    // The touch is the whole purpose of this call; the field list is written back as cached.
    return SaveHead(*pEntry, true);
}

bool CRecordDatabase::DeleteRecord(const CRecordId& id)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot delete database record, as database is not open");
        return false;
    }
    if (m_dataFile.IsReadOnly())
    {
        LogPrintf(L"Warning: attempt to delete record from read-only database file. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
        return false;
    }
    const DatabaseRecordEntry* pEntry = m_cache.Find(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Attempt to delete record by invalid record ID.");
        return false;
    }
    // Kept in a local because Remove takes the entry out of the cache, and the type is still
    // needed for the log line after it.
    const WORD nType = pEntry->m_nType;
    for (const FieldRef& field : pEntry->m_fields)
    {
        // A field that cannot be deleted is logged but does not stop the rest, and it does not
        // affect the result, which speaks for the head alone.
        if (!m_dataFile.DeleteRecord(field.m_id))
        {
            LogPrintf(L"Error: Cannot delete one of database record fields. Record type - %d, field type - %d",
                      static_cast<int>(nType), static_cast<int>(field.m_nType));
        }
    }
    const bool bDeleted = m_dataFile.DeleteRecord(id);
    // Done whatever the store answered. If the head is in fact still there, LookupHead can load it
    // again.
    m_cache.Remove(id);
    if (!bDeleted)
    {
        LogPrintf(L"Error: Unable to delete database record header. Record type - %d", static_cast<int>(nType));
    }
    return bDeleted;
}

// Type and dates come from the cached head. The size members are set only when bWithSizes is true;
// otherwise they keep what the caller had in them.
bool CRecordDatabase::GetRecordInfo(const CRecordId& id, DatabaseRecordInfo& info, bool bWithSizes)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get database file record info, as database is not open");
        return false;
    }
    const DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on querying for record information");
        return false;
    }
    info.m_nType = pEntry->m_nType;
    info.m_ftCreated = pEntry->m_ftCreated;
    info.m_ftModified = pEntry->m_ftModified;
    if (bWithSizes)
    {
        // AddRecordSizes adds to these two, so they must start from zero. The totals cover the
        // head record itself as well as its fields.
        info.m_nDataSize = 0;
        info.m_nDiskSize = 0;
        AddRecordSizes(id, info);
        for (const FieldRef& field : pEntry->m_fields)
        {
            AddRecordSizes(field.m_id, info);
        }
    }
    return true;
}

// Sums saturate: a total beyond 4 GB reads as 4 GB rather than wrapping.
void CRecordDatabase::AddRecordSizes(const CRecordId& id, DatabaseRecordInfo& info)
{
    // Started at zero so that a record whose sizes the store does not fill in adds nothing to the
    // sums.
    UINT32 nTotal = 0;
    UINT32 nData = 0;
    m_dataFile.GetRecordSizes(id, &nTotal, &nData);
    info.m_nDataSize = SaturatedAdd(info.m_nDataSize, nData);
    info.m_nDiskSize = SaturatedAdd(info.m_nDiskSize, nTotal);
}

// Decided from the cached field list, without reading the field's data. False can also mean that
// the database is closed or the id unknown; only the log tells these apart.
bool CRecordDatabase::HasTextField(const CRecordId& id)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get database file record field presence status, as database is not open");
        return false;
    }
    const DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on querying for record field presence status");
        return false;
    }
    return pEntry->FindField(kTextFieldType) >= 0;
}

bool CRecordDatabase::GetField(const CRecordId& id, WORD nFieldType, CByteBuffer& data)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get database file record field data, as database is not open");
        return false;
    }
    const DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on querying for record field data");
        return false;
    }
    const int nIndex = pEntry->FindField(nFieldType);
    if (nIndex < 0)
    {
        // A record without this field is an ordinary case, so nothing is logged and data is left
        // as it was.
        return false;
    }
    return m_dataFile.ReadRecord(pEntry->m_fields[nIndex].m_id, &data);
}

// Replaces the field's data if the head lists the type, and adds a field otherwise. Since adding
// happens only when FindField finds nothing, this path does not list a type twice.
bool CRecordDatabase::SetField(const CRecordId& id, WORD nFieldType, const void* pData, UINT32 nSize,
                               int nReservePercent, bool bTouch)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get database file record field data, as database is not open");
        return false;
    }
    if (m_dataFile.IsReadOnly())
    {
        LogPrintf(L"Warning: attempt to set record field for read-only database file. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
        return false;
    }
    // A null pointer is accepted together with size 0, which stores an empty field.
    if (pData == nullptr && nSize != 0)
    {
        LogPrintf(L"Error: Cannot set database record field, no data given for %u bytes", nSize);
        return false;
    }
    DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on modifying for record's field");
        return false;
    }
    const int nIndex = pEntry->FindField(nFieldType);
    if (nIndex < 0)
    {
        return AddField(*pEntry, nFieldType, pData, nSize, nReservePercent, bTouch);
    }
    // The field keeps its record id when its data is replaced, so the head's list stays right and
    // the head is written only to move the date. The result reports the field write alone.
    const bool bModified = m_dataFile.ModifyRecord(pEntry->m_fields[nIndex].m_id, pData, nSize, nReservePercent);
    if (bTouch)
    {
        SaveHead(*pEntry, true);
    }
    return bModified;
}

// A field the head cannot list is deleted again, so no head names a field
// that was not stored and no stored field is missing from its head.
bool CRecordDatabase::AddField(DatabaseRecordEntry& entry, WORD nFieldType, const void* pData, UINT32 nSize,
                               int nReservePercent, bool bTouch)
{
    // The field record is stored first because the head needs its id. Until SaveHead succeeds, no
    // head on disk refers to it.
    const CRecordId fieldId = m_dataFile.AddLiveRecord(pData, nSize, STOREREC_DB_FIELD, nReservePercent);
    if (fieldId.CompareInt(0) == 0)
    {
        LogPrintf(L"Error: Cannot create database record field");
        return false;
    }
    // Remembered because SaveHead with bTouch changes the cached date before it is known whether
    // the write succeeds.
    const FILETIME ftModified = entry.m_ftModified;
    bool bSaved = false;
    try
    {
        // If push_back throws, the list is unchanged, so there is nothing to pop; bSaved is still
        // false and the cleanup below deletes the stored field.
        entry.m_fields.push_back(FieldRef{fieldId, nFieldType});
        bSaved = SaveHead(entry, bTouch);
        if (!bSaved)
        {
            entry.m_fields.pop_back();
        }
    }
    catch (...)
    {
    }
    if (!bSaved)
    {
        LogPrintf(L"Error: Cannot add database record field (cannot save header changes)");
        // Puts the cached date back, so that after a failure the entry again matches the head on
        // disk.
        entry.m_ftModified = ftModified;
        m_dataFile.DeleteRecord(fieldId);
    }
    return bSaved;
}

bool CRecordDatabase::DeleteField(const CRecordId& id, WORD nFieldType)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot delete database file record field, as database is not open");
        return false;
    }
    if (m_dataFile.IsReadOnly())
    {
        LogPrintf(L"Warning: attempt to delete record field from read-only database file. File name - %s",
                  static_cast<LPCWSTR>(m_dataFile.GetFilePath()));
        return false;
    }
    DatabaseRecordEntry* pEntry = LookupHead(id);
    if (pEntry == nullptr)
    {
        LogPrintf(L"Error: Cannot get database record cache info on deletion record's field");
        return false;
    }
    const int nIndex = pEntry->FindField(nFieldType);
    if (nIndex < 0)
    {
        // The field is already absent, which is what the caller wanted, so this counts as success;
        // neither the head nor its modified date changes.
        return true;
    }
    // The id is taken from the list here, before the erase below removes the entry that holds it.
    const bool bDeleted = m_dataFile.DeleteRecord(pEntry->m_fields[nIndex].m_id);
    if (!bDeleted)
    {
        LogPrintf(L"Error: Cannot to delete database field record");
    }
    pEntry->m_fields.erase(pEntry->m_fields.begin() + nIndex);
    if (bDeleted)
    {
        SaveHead(*pEntry, true);
    }
    return bDeleted;
}

UINT32 CRecordDatabase::GetRecordCount(WORD nType)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get records count by type in the database file, as database is not open");
        return 0;
    }
    // Counts cached heads, so a head that failed to load is not included. The 0 returned for a
    // closed database differs from a real 0 only by the log line.
    return m_cache.GetTypeCount(nType);
}

CRecordId CRecordDatabase::GetRecordId(int nIndex, WORD nType)
{
    CDataFileLock lock(m_dataFile);
    if (!m_dataFile.IsOpen())
    {
        LogPrintf(L"Error: Cannot get record ID in the database file, as database is not open");
        return CRecordId();
    }
    // Tested apart from the index so that an unknown type and an index out of range get different
    // log messages.
    if (!m_cache.HasType(nType))
    {
        LogPrintf(L"Error: Cannot get record ID by typed index, invalid type value specified (%d) [DB]",
                  static_cast<int>(nType));
        return CRecordId();
    }
    // Indexes start at 0. A negative one is caught here and does not reach the cache; it then
    // shares the out-of-range message with an index that is too large.
    const DatabaseRecordEntry* pEntry = nIndex < 0 ? nullptr : m_cache.GetTypeEntry(nType, nIndex);
    if (pEntry == nullptr)
    {
        // With 3 records of the type the message gives 2 as the largest valid index.
        LogPrintf(L"Error: Cannot get record ID by typed index, index value is out of valid range. "
                  L"Max possible index value - %d, requested index value - %d [DB]",
                  static_cast<int>(m_cache.GetTypeCount(nType)) - 1, nIndex);
        return CRecordId();
    }
    return pEntry->m_id;
}
