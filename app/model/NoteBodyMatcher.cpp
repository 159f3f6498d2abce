#include "app/model/NoteBodyMatcher.h"

#include "Shared/core/SearchQuery.h"
#include "Shared/storage/DataFileFormat.h"
#include "Shared/storage/ScrambleRuns.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"
#include "app/model/SearchWorkers.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kChunk = 32;       // jobs a worker takes at once
const size_t kLocateRun = 256;  // jobs located under one hold of the store's lock
const size_t kCallerOnly = 64;  // a batch this small is quicker than waking workers
const UINT32 kMaxText = 0x7FFFFFF0u; // bytes; a CString holds less
const DWORD kReadUnit = 4096;
const DWORD kMaxGuess = 65536;
const ULONGLONG kAskStore = ~0ull; // a spot's position when the store could not locate it
const ULONGLONG kMaxGap = 65536;   // bytes between records read at once
const ULONGLONG kMaxSpan = 1 << 20; // bytes of one read of several records

// Empties the text and keeps its buffer for the next one.
void ClearText(CString& strText)
{
    strText.GetBuffer(0);
    strText.ReleaseBuffer(0);
}

// The stored text up to its first NUL, as the data model reads it, from
// data in place (unscrambled here when pKey is given). Reuses the string's
// buffer: workers allocating per note wait on the heap's lock.
void TextFromData(const BYTE* pData, UINT32 nBytes, ULONGLONG nOffset, const CByteBuffer* pKey, CString& strText)
{
    const size_t nUnits = nBytes / sizeof(WCHAR);
    ClearText(strText);
    if (nUnits == 0)
    {
        return;
    }
    // Room for an odd last byte: the scrambling runs over all nBytes.
    WCHAR* pText = strText.GetBuffer(static_cast<int>((nBytes + 1) / sizeof(WCHAR)));
    memcpy(pText, pData, nBytes);
    if (pKey != nullptr)
    {
        ScrambleBufferRuns(reinterpret_cast<BYTE*>(pText), nBytes, nOffset, pKey->GetData(),
                           static_cast<UINT32>(pKey->GetSize()));
    }
    const size_t nLength = static_cast<size_t>(std::find(pText, pText + nUnits, L'\0') - pText);
    strText.ReleaseBuffer(static_cast<int>(nLength));
}

void TextFromBytes(const BYTE* pData, size_t nBytes, CString& strText)
{
    TextFromData(pData, static_cast<UINT32>(std::min<size_t>(nBytes, kMaxText)), 0, nullptr, strText);
}
} // namespace

CNoteBodyMatcher::CNoteBodyMatcher(CDataCenter* pDataCenter, int nThreads) : m_pDataCenter(pDataCenter)
{
    m_strPath = m_pDataCenter->GetDatabase().GetDataFile().GetFilePath();
    if (nThreads >= 0)
    {
        m_pOwnWorkers = std::make_unique<CSearchWorkers>(static_cast<size_t>(nThreads));
    }
    m_pWorkers = m_pOwnWorkers != nullptr ? m_pOwnWorkers.get() : &CSearchWorkers::Shared();
    m_files.resize(m_pWorkers->GetCount() + 1);
}

CNoteBodyMatcher::~CNoteBodyMatcher()
{
    for (WorkerFile& file : m_files)
    {
        if (file.m_hFile != INVALID_HANDLE_VALUE)
        {
            ::CloseHandle(file.m_hFile);
        }
    }
}

void CNoteBodyMatcher::MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs)
{
    m_pQuery = &query;
    m_pJobs = &jobs;
    TakeJobs(query, jobs);
    if (!m_order.empty())
    {
        m_nNext = 0;
        m_nLocated = 0;
        if (m_order.size() <= kCallerOnly)
        {
            LocateAll();
            RunTasks(0);
        }
        else
        {
            m_pWorkers->Run(
                [this](size_t nWorker)
                {
                    if (nWorker == 0)
                    {
                        LocateAll();
                    }
                    RunTasks(nWorker);
                });
        }
    }
    m_pQuery = nullptr;
    m_pJobs = nullptr;
}

// Matches here what needs no store and lists the rest in id order: the
// store's lookups then walk its index forwards.
void CNoteBodyMatcher::TakeJobs(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs)
{
    m_order.clear();
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        CTreeNoteNode* pNote = jobs[i].m_pNote;
        if (!pNote->IsKind(kTreeKindNoteItem) || static_cast<CNoteItem*>(pNote)->GetDataCenter() != m_pDataCenter)
        {
            // Not this file's note: its own reading, here.
            CString strText;
            pNote->GetPlainText(strText);
            jobs[i].m_nResult = query.Match(strText, &jobs[i].m_strSnippet);
        }
        else if (static_cast<CNoteItem*>(pNote)->GetBodyState() == CNoteItem::kBodyEmpty)
        {
            jobs[i].m_nResult = query.Match(CString(), &jobs[i].m_strSnippet);
        }
        else
        {
            m_order.push_back(i);
        }
    }
    std::sort(m_order.begin(), m_order.end(),
              [&jobs](size_t a, size_t b) { return jobs[a].m_pNote->GetId() < jobs[b].m_pNote->GetId(); });
    m_ids.resize(m_order.size());
    for (size_t k = 0; k < m_order.size(); ++k)
    {
        m_ids[k] = jobs[m_order[k]].m_pNote->GetId();
    }
    m_spots.assign(m_order.size(), DatabaseFieldSpot());
}

// On the calling thread: a run at a time, each published to the workers.
void CNoteBodyMatcher::LocateAll()
{
    for (size_t nFirst = 0; nFirst < m_order.size(); nFirst += kLocateRun)
    {
        const size_t n = std::min(kLocateRun, m_order.size() - nFirst);
        try
        {
            m_pDataCenter->GetDatabase().LocateFields(m_ids.data() + nFirst, n, CNoteItem::kPartText,
                                                      m_spots.data() + nFirst);
        }
        catch (...)
        {
            for (size_t k = nFirst; k < nFirst + n; ++k)
            {
                m_spots[k].m_nPosition = kAskStore;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nLocated = nFirst + n;
        }
        m_located.notify_all();
    }
}

void CNoteBodyMatcher::WaitLocated(size_t nEnd)
{
    if (m_nLocated < nEnd)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_located.wait(lock, [&]() { return m_nLocated >= nEnd; });
    }
}

void CNoteBodyMatcher::RunTasks(size_t nWorker)
{
    for (size_t nFirst = m_nNext.fetch_add(kChunk); nFirst < m_order.size(); nFirst = m_nNext.fetch_add(kChunk))
    {
        const size_t nEnd = std::min(m_order.size(), nFirst + kChunk);
        WaitLocated(nEnd);
        RunChunk(nWorker, nFirst, nEnd);
    }
}

// Records near each other in the file (in order, as written together) are
// read at once: a read costs more than the bytes between them.
void CNoteBodyMatcher::RunChunk(size_t nWorker, size_t nFirst, size_t nEnd)
{
    WorkerFile& file = m_files[nWorker];
    std::vector<size_t>& byPosition = file.m_byPosition;
    byPosition.clear();
    for (size_t k = nFirst; k < nEnd; ++k)
    {
        const ULONGLONG nPosition = m_spots[k].m_nPosition;
        if (nPosition != 0 && nPosition != kAskStore)
        {
            byPosition.push_back(k);
        }
        else
        {
            MatchOne(nWorker, k, nullptr, 0);
        }
    }
    std::sort(byPosition.begin(), byPosition.end(),
              [this](size_t a, size_t b) { return m_spots[a].m_nPosition < m_spots[b].m_nPosition; });
    auto position = [this, &byPosition](size_t i) { return m_spots[byPosition[i]].m_nPosition; };
    for (size_t a = 0; a < byPosition.size();)
    {
        const ULONGLONG nStart = position(a);
        size_t b = a + 1;
        while (b < byPosition.size() && position(b) - position(b - 1) <= kMaxGap &&
               position(b) + file.m_nGuess - nStart <= kMaxSpan)
        {
            ++b;
        }
        DWORD nRead = 0;
        const BYTE* pSpan = nullptr;
        if (b - a > 1)
        {
            pSpan = ReadSpan(file, nStart, static_cast<DWORD>(position(b - 1) + file.m_nGuess - nStart), nRead);
        }
        for (size_t i = a; i < b; ++i)
        {
            const ULONGLONG nOffset = position(i) - nStart;
            const bool bHave = pSpan != nullptr && nOffset < nRead;
            MatchOne(nWorker, byPosition[i], bHave ? pSpan + nOffset : nullptr, bHave ? nRead - nOffset : 0);
        }
        a = b;
    }
}

// pRecord: the record's bytes when read with others (nHave of them), else
// null. Never throws.
void CNoteBodyMatcher::MatchOne(size_t nWorker, size_t k, const BYTE* pRecord, size_t nHave)
{
    TreeBodyJob& job = (*m_pJobs)[m_order[k]];
    CString& strText = m_files[nWorker].m_strText;
    const DatabaseFieldSpot& spot = m_spots[k];
    try
    {
        if (pRecord == nullptr || !DecodeRecord(pRecord, nHave, spot, strText))
        {
            if (spot.m_nPosition == kAskStore || !ReadDirect(nWorker, spot, strText))
            {
                ReadThroughStore(m_ids[k], strText);
            }
        }
        job.m_nResult = m_pQuery->Match(strText, &job.m_strSnippet);
    }
    catch (...)
    {
        job.m_nResult = CSearchQuery::NotMatched;
    }
}

bool CNoteBodyMatcher::ReadNoteText(const CRecordId& id, CString& strText)
{
    DatabaseFieldSpot spot;
    m_pDataCenter->GetDatabase().LocateFields(&id, 1, CNoteItem::kPartText, &spot);
    if (ReadDirect(0, spot, strText))
    {
        return true;
    }
    ReadThroughStore(id, strText);
    return false;
}

// False when the file does not hold what the store says (the caller then
// asks the store); a note without the field reads as empty.
bool CNoteBodyMatcher::ReadDirect(size_t nWorker, const DatabaseFieldSpot& spot, CString& strText)
{
    ClearText(strText);
    if (spot.m_nPosition == 0)
    {
        return true;
    }
    WorkerFile& file = m_files[nWorker];
    if (!OpenFile(file))
    {
        return false;
    }
    // The header and a guess of the data at once (the last size read), the
    // rest when the header asks for more. Each worker has its own handle, so
    // its own file position (a read at an OVERLAPPED offset would also queue
    // a completion: a server call each under Wine).
    std::vector<BYTE>& buffer = file.m_buffer;
    buffer.resize(std::max<size_t>(buffer.size(), file.m_nGuess));
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(spot.m_nPosition);
    DWORD nRead = 0;
    if (!::SetFilePointerEx(file.m_hFile, position, nullptr, FILE_BEGIN) ||
        !::ReadFile(file.m_hFile, buffer.data(), file.m_nGuess, &nRead, nullptr) || nRead < kRecordHeaderSize)
    {
        return false;
    }
    RecordHeader header;
    memcpy(&header, buffer.data(), kRecordHeaderSize);
    if (header.GetId() != spot.m_fieldId || header.m_nState != RECSTATE_LIVE || header.m_nDataSize > kMaxText)
    {
        return false;
    }
    const DWORD nTotal = kRecordHeaderSize + header.m_nDataSize;
    if (nRead < nTotal)
    {
        const DWORD nHave = nRead;
        buffer.resize(nTotal);
        if (!::ReadFile(file.m_hFile, buffer.data() + nHave, nTotal - nHave, &nRead, nullptr) ||
            nRead != nTotal - nHave)
        {
            return false;
        }
    }
    file.m_nGuess = std::clamp<DWORD>((nTotal + kReadUnit - 1) / kReadUnit * kReadUnit, kReadUnit, kMaxGuess);
    return DecodeRecord(buffer.data(), nTotal, spot, strText);
}

// False when the bytes do not hold the whole record the spot names.
bool CNoteBodyMatcher::DecodeRecord(const BYTE* pRecord, size_t nHave, const DatabaseFieldSpot& spot,
                                    CString& strText)
{
    if (nHave < kRecordHeaderSize)
    {
        return false;
    }
    RecordHeader header;
    memcpy(&header, pRecord, kRecordHeaderSize);
    if (header.GetId() != spot.m_fieldId || header.m_nState != RECSTATE_LIVE || header.m_nDataSize > kMaxText ||
        nHave - kRecordHeaderSize < header.m_nDataSize)
    {
        return false;
    }
    const CByteBuffer& key = CDataCenter::GetDatabaseKeyBlock();
    const bool bScrambled = (header.m_nFlags & kRecordFlagClearData) == 0 && key.GetSize() > 0;
    TextFromData(pRecord + kRecordHeaderSize, header.m_nDataSize, spot.m_nPosition + kRecordHeaderSize,
                 bScrambled ? &key : nullptr, strText);
    return true;
}

// nBytes from nStart into the worker's span buffer; null when nothing could
// be read (nRead may be short at the end of the file).
const BYTE* CNoteBodyMatcher::ReadSpan(WorkerFile& file, ULONGLONG nStart, DWORD nBytes, DWORD& nRead)
{
    nRead = 0;
    if (!OpenFile(file))
    {
        return nullptr;
    }
    file.m_span.resize(std::max<size_t>(file.m_span.size(), nBytes));
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(nStart);
    if (!::SetFilePointerEx(file.m_hFile, position, nullptr, FILE_BEGIN) ||
        !::ReadFile(file.m_hFile, file.m_span.data(), nBytes, &nRead, nullptr))
    {
        nRead = 0;
        return nullptr;
    }
    return file.m_span.data();
}

bool CNoteBodyMatcher::OpenFile(WorkerFile& file) const
{
    if (file.m_hFile == INVALID_HANDLE_VALUE && !m_strPath.IsEmpty())
    {
        file.m_hFile = ::CreateFileW(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return file.m_hFile != INVALID_HANDLE_VALUE;
}

void CNoteBodyMatcher::ReadThroughStore(const CRecordId& id, CString& strText)
{
    CByteBuffer data;
    strText.Empty();
    if (m_pDataCenter->GetDatabase().GetField(id, CNoteItem::kPartText, data))
    {
        TextFromBytes(data.GetData(), static_cast<size_t>(data.GetSize()), strText);
    }
}
