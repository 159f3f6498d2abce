/*
 * Reads a data file directly, without the record store, and prints or checks its structure.
 * PrintHeader, PrintRecords and Check each start with Load, which reads the file header and
 * collects the record headers in file order; record data is skipped. The walk notes in two flags
 * whether the chain broke off, and Check turns these and its own tests into counted problems. Load
 * adds to the collected records without clearing them, so a walker serves one command.
 */
#include "tools/ddbtool/FileWalker.h"

#include "tools/ddbtool/ToolOutput.h"

#include <algorithm>
#include <cstdarg>

namespace
{
CString IdText(const CRecordId& id)
{
    CString strText;
    return id.ToString(strText);
}

CString IdText(const BYTE* pBytes)
{
    CRecordId id;
    id.LoadFrom(pBytes);
    return IdText(id);
}

LPCWSTR StateName(UINT32 nState)
{
    switch (nState)
    {
    case RECSTATE_LIVE:
        return L"live";
    case RECSTATE_CACHE:
        return L"cache";
    case RECSTATE_DELETED:
        return L"free";
    default:
        return L"invalid";
    }
}

bool IsZero(const CRecordId& id)
{
    return id.CompareInt(0) == 0;
}
} // namespace

CFileWalker::CFileWalker(const CString& strPath) : m_strPath(strPath)
{
}

// Fails only if the file can't be opened or read, or is shorter than its header. A broken record
// chain still counts as loaded, so that the views can show what was found.
bool CFileWalker::Load()
{
    CFileException error;
    // Sharing is left fully open, so the walker doesn't itself keep other processes from reading
    // or writing the file.
    if (!m_file.Open(m_strPath, CFile::modeRead | CFile::shareDenyNone, &error))
    {
        PrintError(L"error: cannot open %s (cause %d)\n", static_cast<LPCWSTR>(m_strPath), error.m_cause);
        return false;
    }
    try
    {
        m_nLength = m_file.GetLength();
        // The bytes are read straight into m_header, so that structure has to match the layout on
        // disk. WalkRecords relies on both m_header and m_nLength being set here.
        if (m_nLength < kDataFileHeaderSize || m_file.Read(&m_header, kDataFileHeaderSize) != kDataFileHeaderSize)
        {
            PrintError(L"error: %s is shorter than a file header\n", static_cast<LPCWSTR>(m_strPath));
            return false;
        }
        WalkRecords();
        return true;
    }
    catch (CException& e)
    {
        PrintError(L"error: cannot read %s: %s\n", static_cast<LPCWSTR>(m_strPath),
                   static_cast<LPCWSTR>(e.GetErrorMessageText()));
    }
    return false;
}

// Follows the chain from the first record; stops at a partial header or at a
// record that runs past the end of the file.
void CFileWalker::WalkRecords()
{
    // A stated header size below the real structure is raised to it, so a size of 0 doesn't make
    // the walk read the file header as a record. A larger size is followed as written.
    ULONGLONG nPosition = std::max<ULONGLONG>(m_header.m_nHeaderSize, kDataFileHeaderSize);
    while (nPosition < m_nLength)
    {
        // The loop condition keeps nPosition below m_nLength, so this unsigned subtraction can't
        // wrap.
        if (m_nLength - nPosition < kRecordHeaderSize)
        {
            m_bPartialTail = true;
            return;
        }
        Record record;
        record.m_nPosition = nPosition;
        // The last read stopped right after a record header, so the walk has to seek past that
        // record's data.
        m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
        if (m_file.Read(&record.m_header, kRecordHeaderSize) != kRecordHeaderSize)
        {
            m_bPartialTail = true;
            return;
        }
        // Stored before the overrun test, so that the record running past the end is the last
        // element, where Check looks for it.
        m_records.push_back(record);
        // The sum is made in 64 bits, so a huge allocated size can't wrap to a small step. Even
        // with 0 allocated bytes the position moves on by one record header, so the loop ends.
        nPosition += kRecordHeaderSize + static_cast<ULONGLONG>(record.m_header.m_nAllocated);
        if (nPosition > m_nLength)
        {
            m_bOverrun = true;
            return;
        }
    }
}

int CFileWalker::PrintHeader()
{
    if (!Load())
    {
        return 1;
    }
    // The length is bounded by the field, because a damaged file may hold no terminating NUL.
    CString strCreator(m_header.m_szCreator, static_cast<int>(wcsnlen(m_header.m_szCreator, kCreatorSignatureUnits)));
    PrintOut(L"signature       0x%08X\n", m_header.m_nSignature);
    PrintOut(L"header version  %u\n", m_header.m_nHeaderVersion);
    PrintOut(L"header size     %u\n", m_header.m_nHeaderSize);
    PrintOut(L"creator         %s\n", static_cast<LPCWSTR>(strCreator));
    PrintOut(L"read-only       %u\n", static_cast<UINT>(m_header.m_nReadOnly));
    PrintOut(L"data type       0x%08X\n", m_header.m_nDataType);
    PrintOut(L"data version    %u\n", m_header.m_nDataVersion);
    PrintOut(L"key checksum    %u\n", m_header.m_nKeyChecksum);
    PrintOut(L"next id         %s\n", static_cast<LPCWSTR>(IdText(m_header.GetNextRecordId())));
    PrintOut(L"resume id       %s\n", static_cast<LPCWSTR>(IdText(m_header.GetResumeId())));
    PrintOut(L"cache position  %I64u\n", m_header.m_nCachePosition);
    PrintOut(L"cache id        %s\n", static_cast<LPCWSTR>(IdText(m_header.GetCacheRecordId())));
    PrintOut(L"file length     %I64u\n", m_nLength);
    return 0;
}

int CFileWalker::PrintRecords()
{
    if (!Load())
    {
        return 1;
    }
    PrintOut(L"%12s  %-32s  %-7s  %5s  %10s  %10s  %5s\n", L"position", L"id", L"state", L"type", L"data", L"allocated",
             L"flags");
    for (const Record& record : m_records)
    {
        const RecordHeader& header = record.m_header;
        PrintOut(L"%12I64u  %s  %-7s  %5u  %10u  %10u  0x%03X\n", record.m_nPosition,
                 static_cast<LPCWSTR>(IdText(header.m_id)), StateName(header.m_nState),
                 static_cast<UINT>(header.m_nType), header.m_nDataSize, header.m_nAllocated, header.m_nFlags);
    }
    // A broken chain is only mentioned here and the exit code stays 0; Check is the command that
    // counts it as a problem.
    if (m_bPartialTail || m_bOverrun)
    {
        PrintOut(L"(the chain breaks off before the end of the file)\n");
    }
    PrintOut(L"%u records, file length %I64u\n", static_cast<UINT>(m_records.size()), m_nLength);
    return 0;
}

int CFileWalker::Check()
{
    if (!Load())
    {
        return 1;
    }
    CheckHeader();
    UINT nLive = 0;
    UINT nInternal = 0;
    UINT nFree = 0;
    ULONGLONG nFreeBytes = 0;
    // A record with an unknown state enters none of the three counts, so their sum can be below
    // the number of records; CheckRecord reports such a record.
    for (const Record& record : m_records)
    {
        CheckRecord(record);
        const UINT32 nState = record.m_header.m_nState;
        nLive += nState == RECSTATE_LIVE ? 1 : 0;
        nInternal += nState == RECSTATE_CACHE ? 1 : 0;
        if (nState == RECSTATE_DELETED)
        {
            ++nFree;
            nFreeBytes += record.m_header.GetTotalLength();
        }
    }
    if (m_bPartialTail)
    {
        Problem(L"fewer than %u bytes after the last record", kRecordHeaderSize);
    }
    // back() is valid here, because the overrun flag is set only after a record has been stored.
    if (m_bOverrun)
    {
        Problem(L"the record at %I64u runs past the end of the file", m_records.back().m_nPosition);
    }
    CheckDuplicates();
    CheckSnapshot();
    PrintOut(L"records: %u live, %u internal, %u free (%I64u bytes); file length %I64u\n", nLive, nInternal, nFree,
             nFreeBytes, m_nLength);
    // The verdict rests on m_nProblems alone, so all tests have to run before this point.
    if (m_nProblems == 0)
    {
        PrintOut(L"check: OK\n");
        return 0;
    }
    PrintOut(L"check: %d problem(s)\n", m_nProblems);
    return 1;
}

void CFileWalker::CheckHeader()
{
    if (m_header.m_nSignature != kDataFileSignature)
    {
        Problem(L"header signature 0x%08X", m_header.m_nSignature);
    }
    if (m_header.m_nHeaderVersion != kDataFileHeaderVersion)
    {
        Problem(L"header version %u", m_header.m_nHeaderVersion);
    }
    if (m_header.m_nHeaderSize < kDataFileHeaderSize)
    {
        Problem(L"header size %u", m_header.m_nHeaderSize);
    }
    // wcsnlen returns the full limit only when no NUL lies within the field.
    if (wcsnlen(m_header.m_szCreator, kCreatorSignatureUnits) == kCreatorSignatureUnits)
    {
        Problem(L"creator signature without terminating NUL");
    }
    if (m_header.m_nReadOnly > 1)
    {
        Problem(L"read-only flag %u", static_cast<UINT>(m_header.m_nReadOnly));
    }
    // Position and id must be both zero or both set: position 4096 with a zero id is a problem,
    // and so is position 0 with a nonzero id.
    if ((m_header.m_nCachePosition == 0) != IsZero(m_header.GetCacheRecordId()))
    {
        Problem(L"cache record position and id disagree");
    }
}

// The tests are independent of each other, so one damaged record can add several problems.
void CFileWalker::CheckRecord(const Record& record)
{
    const RecordHeader& header = record.m_header;
    const CRecordId id = header.GetId();
    if (header.m_nDataSize > header.m_nAllocated)
    {
        Problem(L"record at %I64u: data size %u above allocated size %u", record.m_nPosition, header.m_nDataSize,
                header.m_nAllocated);
    }
    // Relies on RECSTATE_DELETED being the highest valid state value.
    if (header.m_nState > RECSTATE_DELETED)
    {
        Problem(L"record at %I64u: state %u", record.m_nPosition, header.m_nState);
    }
    if ((header.m_nFlags & ~(kRecordFlagReserveMask | kRecordFlagClearData)) != 0)
    {
        Problem(L"record at %I64u: flag bits 11 to 31 set (flags 0x%08X)", record.m_nPosition, header.m_nFlags);
    }
    if (IsZero(id) && header.m_nState != RECSTATE_DELETED)
    {
        Problem(L"record at %I64u: zero id in state %u", record.m_nPosition, header.m_nState);
    }
    // Applies to free records too, since they keep their ids. With a next id of 5, id 4 passes and
    // id 5 is reported.
    if (id.Compare(m_header.GetNextRecordId()) >= 0)
    {
        Problem(L"record at %I64u: id %s not below the next record id", record.m_nPosition,
                static_cast<LPCWSTR>(IdText(id)));
    }
}

// Live and internal records must have distinct ids; free ones keep theirs.
void CFileWalker::CheckDuplicates()
{
    // Holds pointers into m_records, which must not grow or shrink while they are in use.
    std::vector<const Record*> used;
    for (const Record& record : m_records)
    {
        if (record.m_header.m_nState == RECSTATE_LIVE || record.m_header.m_nState == RECSTATE_CACHE)
        {
            used.push_back(&record);
        }
    }
    // Sorting by id puts equal ids side by side, so comparing neighbours is enough. Three records
    // with one id give two problems, and an empty or single-element list gives none.
    std::sort(used.begin(), used.end(),
              [](const Record* pLeft, const Record* pRight)
              { return pLeft->m_header.GetId() < pRight->m_header.GetId(); });
    for (size_t i = 1; i < used.size(); ++i)
    {
        if (used[i]->m_header.GetId() == used[i - 1]->m_header.GetId())
        {
            Problem(L"records at %I64u and %I64u share the id %s", used[i - 1]->m_nPosition, used[i]->m_nPosition,
                    static_cast<LPCWSTR>(IdText(used[i]->m_header.GetId())));
        }
    }
}

void CFileWalker::CheckSnapshot()
{
    const ULONGLONG nPosition = m_header.m_nCachePosition;
    // Zero stands for no cache record. CheckHeader has already compared it with the id, so there
    // is nothing more to test.
    if (nPosition == 0)
    {
        return;
    }
    // The binary search works because the walk stored the records by rising position. It finds the
    // first record at or after nPosition, so a position inside a record lands on the next one and
    // fails the equality test below.
    auto it = std::lower_bound(m_records.begin(), m_records.end(), nPosition,
                               [](const Record& record, ULONGLONG nAt) { return record.m_nPosition < nAt; });
    if (it == m_records.end() || it->m_nPosition != nPosition)
    {
        Problem(L"no record at the cache record position %I64u", nPosition);
        return;
    }
    const RecordHeader& header = it->m_header;
    if (header.m_nState != RECSTATE_CACHE || header.m_nType != STOREREC_CACHE ||
        header.GetId() != m_header.GetCacheRecordId())
    {
        Problem(L"the record at the cache record position %I64u is not the named cache record", nPosition);
    }
}

// Findings have to go through here, because the count raised at the end decides the result of
// Check. The arguments are printf-style, so a CString has to be cast to LPCWSTR by the caller.
void CFileWalker::Problem(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strText;
    strText.FormatV(pszFormat, args);
    va_end(args);
    PrintOut(L"problem: %s\n", static_cast<LPCWSTR>(strText));
    ++m_nProblems;
}
