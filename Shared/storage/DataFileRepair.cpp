#include "Shared/storage/DataFile.h"

#include "Shared/core/Logger.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <vector>

namespace
{

const UINT32 kMaxSaneFlags = 2048;

} // namespace

struct CDataFile::RepairState
{
    struct SeenRecord
    {
        ULONGLONG m_nPosition;
        RecordHeader m_header;
    };

    ULONGLONG m_nLength = 0;
    int m_nFixes = 0;
    std::vector<SeenRecord> m_seen;
    // Indexes into m_seen of records in use (state 0 or 1), by id.
    std::map<CRecordId, std::vector<size_t>> m_inUse;
};

// Walks the record chain from the fixed header length, fixing sizes, the id
// counter and duplicate ids in place. The records cache is not used; the
// caller rebuilds it afterwards.
void CDataFile::Repair()
{
    CDataFileLock lock(*this);
    const CString strPath = LogPath();
    LogPrintf(L"Strting data file %s repair sequence...", static_cast<LPCWSTR>(strPath));
    if (!IsOpen())
    {
        return;
    }
    try
    {
        RepairState state;
        state.m_nLength = m_file.GetLength();
        ULONGLONG nPosition = kDataFileHeaderSize;
        while (nPosition != 0 && nPosition < state.m_nLength)
        {
            if (!RepairRecord(nPosition, state))
            {
                return;
            }
        }
        if (state.m_nFixes > 0)
        {
            LogPrintf(L"Info: Database Scan for Errors is complete. Errors fixed: %d", state.m_nFixes);
        }
        else
        {
            LogPrintf(L"Info: Database Scan for Errors is complete. No errors detected.");
        }
    }
    catch (CFileException& e)
    {
        LogPrintf(L"Error: CFileException caught on Database Scan for Errors. File name - %s, cause - %d",
                  static_cast<LPCWSTR>(strPath), e.m_cause);
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on Database Scan for Errors. File name - %s",
                  static_cast<LPCWSTR>(strPath));
    }
}

// Checks and fixes the record at nPosition and moves on to the next one.
// False ends the repair (a record could not be read).
bool CDataFile::RepairRecord(ULONGLONG& nPosition, RepairState& state)
{
    const CString strPath = LogPath();
    const LPCWSTR pszPath = strPath;
    RecordHeader header;
    if (!TryReadRecordHeader(nPosition, header))
    {
        LogPrintf(L"Unable to read record while repairing data file %s", pszPath);
        return false;
    }
    bool bRewrite = false;
    const ULONGLONG nNext = nPosition + header.GetTotalLength();
    bool bPlausible = nNext == state.m_nLength;
    // A bare header (allocation 0) may end exactly at the end of the file.
    if (nNext + kRecordHeaderSize <= state.m_nLength)
    {
        RecordHeader next;
        if (!TryReadRecordHeader(nNext, next))
        {
            LogPrintf(L"ERROR: Unable to read next actual record while repairing data file %s", pszPath);
            return false;
        }
        bPlausible = IsPlausibleNext(header, next, nNext, state.m_nLength);
    }
    if (!bPlausible)
    {
        RelinkNextRecord(nPosition, header, bRewrite, state);
    }
    CheckRecordFields(nPosition, header, bRewrite, state);
    ResolveDuplicates(nPosition, header, bRewrite, state);
    state.m_seen.push_back({nPosition, header});
    if (bRewrite)
    {
        WriteRecordHeader(nPosition, header, false);
    }
    nPosition += header.GetTotalLength();
    return true;
}

// The header after the record does not look like a record: search for the
// next one and stretch the record up to it, or cut the file after the record
// when there is none.
void CDataFile::RelinkNextRecord(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state)
{
    const CString strPath = LogPath();
    const LPCWSTR pszPath = strPath;
    const int nPos = static_cast<int>(nPosition);
    const ULONGLONG nNext = nPosition + header.GetTotalLength();
    ULONGLONG nGuess = FindNextValidRecord(nPosition + kRecordHeaderSize);
    RecordHeader guessed;
    if (nGuess != 0 && !TryReadRecordHeader(nGuess, guessed))
    {
        LogPrintf(L"Unable to read next guessed record while repairing data file %s", pszPath);
        nGuess = 0;
    }
    ++state.m_nFixes;
    if (nGuess != 0)
    {
        LogPrintf(L"DB ERROR DETECTED: Next record is corrupted, likely the problem in this record size itself, "
                  L"searching for next record using binary signature search... Record pos #%d. File name - %s",
                  nPos, pszPath);
        NoteRepair(L"record at %I64u: allocation %u -> %u, up to the next record found at %I64u", nPosition,
                   header.m_nAllocated, static_cast<UINT32>(nGuess - nPosition - kRecordHeaderSize), nGuess);
        header.m_nAllocated = static_cast<UINT32>(nGuess - nPosition - kRecordHeaderSize);
        bRewrite = true;
        return;
    }
    LogPrintf(L"DB ERROR DETECTED: Next record is, reducing file size to current record as it seems to be the last "
              L"record here... Old file size %d, new file size %d. Record pos #%d. File name - %s",
              static_cast<int>(state.m_nLength), static_cast<int>(nNext), nPos, pszPath);
    if (nNext < state.m_nLength)
    {
        NoteRepair(L"file cut from %I64u to %I64u bytes after the record at %I64u", state.m_nLength, nNext, nPosition);
        m_file.SetLength(nNext);
        state.m_nLength = nNext;
    }
}

void CDataFile::CheckRecordFields(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state)
{
    const CString strPath = LogPath();
    const LPCWSTR pszPath = strPath;
    const int nPos = static_cast<int>(nPosition);
    const CRecordId id = header.GetId();
    if (id.CompareInt(0) == 0 && header.m_nState != RECSTATE_DELETED) // split-off free space has no id
    {
        LogPrintf(L"DB ERROR DETECTED: Record ID is wrong == 0. Don't know how to correct it... Record pos #%d. File "
                  L"name - %s",
                  nPos, pszPath);
    }
    if (id.Compare(m_header.GetNextRecordId()) >= 0)
    {
        LogPrintf(L"DB ERROR DETECTED: Invalid record ID... %d... Perahps DB header is corrupted... correcting it... "
                  L"Record pos #%d. File name - %s",
                  static_cast<int>(id.GetWord(3)), nPos, pszPath);
        ++state.m_nFixes;
        CRecordId next = id;
        next.Increment();
        CString strNext;
        NoteRepair(L"next record id raised to %s", static_cast<LPCWSTR>(next.ToString(strNext)));
        m_header.SetNextRecordId(next);
        SaveHeader();
    }
    if (header.m_nState > RECSTATE_DELETED)
    {
        // Its sizes led to a sound next record, so only this block is lost:
        // it becomes free space and the records around it stay reachable.
        LogPrintf(L"DB ERROR DETECTED: Record status is unknown - %d. Turning the record into free space... Record "
                  L"pos #%d. File name - %s",
                  header.m_nState, nPos, pszPath);
        NoteRepair(L"record at %I64u: unknown state %u, now free space", nPosition, header.m_nState);
        ++state.m_nFixes;
        header.m_nState = RECSTATE_DELETED;
        bRewrite = true;
    }
    if (nPosition + header.GetTotalLength() > state.m_nLength)
    {
        UINT32 nAvailable = static_cast<UINT32>(state.m_nLength - nPosition - kRecordHeaderSize);
        LogPrintf(L"DB ERROR DETECTED: Record size exceed data file boundary - expected size %d, while avilable size "
                  L"is %d!!! Record pos #%d. File name - %s",
                  header.m_nAllocated, nAvailable, nPos, pszPath);
        ++state.m_nFixes;
        NoteRepair(L"record at %I64u: allocation %u -> %u, the end of the file", nPosition, header.m_nAllocated,
                   nAvailable);
        header.m_nAllocated = nAvailable;
        bRewrite = true;
    }
    if (header.m_nDataSize > header.m_nAllocated)
    {
        LogPrintf(L"DB ERROR DETECTED: Invalid record size - actual size (%d) is smaller then saved on disk (%d)!!! "
                  L"Record pos #%d. File name - %s",
                  header.m_nDataSize, header.m_nAllocated, nPos, pszPath);
        ++state.m_nFixes;
        NoteRepair(L"record at %I64u: data size %u -> %u, its allocation", nPosition, header.m_nDataSize,
                   header.m_nAllocated);
        header.m_nDataSize = header.m_nAllocated;
        bRewrite = true;
    }
}

// Two records in use with one id: the one with less data (on a tie the
// earlier one) becomes free. Free records keep the ids of deleted or moved
// records by design, so they never count as duplicates.
void CDataFile::ResolveDuplicates(ULONGLONG nPosition, RecordHeader& header, bool& bRewrite, RepairState& state)
{
    if (header.m_nState > RECSTATE_CACHE || header.GetId().CompareInt(0) == 0)
    {
        return;
    }
    std::vector<size_t>& earlier = state.m_inUse[header.GetId()];
    for (auto it = earlier.begin(); it != earlier.end();)
    {
        RepairState::SeenRecord& seen = state.m_seen[*it];
        LogPrintf(L"DB ERROR DETECTED: Duplicate record found at pos #%d and #%d. File name - %s",
                  static_cast<int>(nPosition), static_cast<int>(seen.m_nPosition), static_cast<LPCWSTR>(LogPath()));
        ++state.m_nFixes;
        if (header.m_nDataSize < seen.m_header.m_nDataSize)
        {
            NoteRepair(L"record at %I64u: same id as the record at %I64u, now free space", nPosition,
                       seen.m_nPosition);
            header.m_nState = RECSTATE_DELETED;
            bRewrite = true;
            return;
        }
        NoteRepair(L"record at %I64u: same id as the record at %I64u, now free space", seen.m_nPosition, nPosition);
        seen.m_header.m_nState = RECSTATE_DELETED;
        WriteRecordHeader(seen.m_nPosition, seen.m_header, false);
        it = earlier.erase(it);
    }
    earlier.push_back(state.m_seen.size());
}

// Whether the header after the current record is a record boundary. Its id
// and state are judged: wrong sizes of a sound header are fixed in its own
// step, rather than the current record swallowing it. A header whose state
// is unknown counts when its id and sizes are sound (it is salvaged as free
// space in its own step).
bool CDataFile::IsPlausibleNext(const RecordHeader& current, const RecordHeader& next, ULONGLONG nNextPosition,
                                ULONGLONG nLength) const
{
    const CRecordId id = next.GetId();
    // Free space split off by the store carries the zero id.
    bool bIdValid = id.CompareInt(0) != 0 || next.m_nState == RECSTATE_DELETED;
    bool bStateValid = next.m_nState <= RECSTATE_DELETED ||
                       (next.m_nDataSize <= next.m_nAllocated && nNextPosition + next.GetTotalLength() <= nLength);
    return bIdValid && (id.Compare(m_header.GetNextRecordId()) < 0 || id.Compare(current.GetId()) < 0) && bStateValid;
}

void CDataFile::NoteRepair(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strChange;
    strChange.FormatV(pszFormat, args);
    va_end(args);
    m_repairChanges.push_back(strChange);
}

bool CDataFile::LooksLikeRecord(const RecordHeader& header, ULONGLONG nPosition, ULONGLONG nLength) const
{
    const CRecordId id = header.GetId();
    bool bIdValid = id.CompareInt(0) != 0 || header.m_nState == RECSTATE_DELETED;
    bool bStateValid = header.m_nState == RECSTATE_LIVE || header.m_nState == RECSTATE_DELETED ||
                       (header.m_nState == RECSTATE_CACHE && header.m_nType == STOREREC_CACHE);
    return bIdValid && id.Compare(m_header.GetNextRecordId()) < 0 && bStateValid &&
           header.m_nDataSize <= header.m_nAllocated && nPosition + header.GetTotalLength() <= nLength &&
           header.m_nFlags < kMaxSaneFlags && header.m_nReserved == 0;
}

// The first position at or after nStart holding a plausible record header;
// 0 when there is none. Records of any data size qualify, 0 included.
ULONGLONG CDataFile::FindNextValidRecord(ULONGLONG nStart)
{
    CDataFileLock lock(*this);
    const ULONGLONG nSaved = m_file.GetPosition();
    ULONGLONG nFound = 0;
    try
    {
        const ULONGLONG nLength = m_file.GetLength();
        for (ULONGLONG nCandidate = nStart; nCandidate + kRecordHeaderSize <= nLength; ++nCandidate)
        {
            RecordHeader header;
            m_file.Seek(static_cast<LONGLONG>(nCandidate), CFile::begin);
            if (m_file.Read(&header, sizeof(header)) != sizeof(header))
            {
                break;
            }
            if (LooksLikeRecord(header, nCandidate, nLength))
            {
                nFound = nCandidate;
                break;
            }
        }
    }
    catch (CException&)
    {
        LogPrintf(L"Error: General exception caught on searching for valid records in DB - %s",
                  static_cast<LPCWSTR>(LogPath()));
        nFound = 0;
    }
    try
    {
        m_file.Seek(static_cast<LONGLONG>(nSaved), CFile::begin);
    }
    catch (CException&)
    {
    }
    return nFound;
}
