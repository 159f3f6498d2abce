#include "app/model/NoteBodyMatcher.h"

#include "Shared/core/SearchQuery.h"
#include "Shared/storage/DataFileFormat.h"
#include "app/model/DataCenter.h"
#include "app/model/NoteItem.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kMaxWorkers = 15;
const size_t kChunk = 16; // tasks located under one hold of the store's lock
const DWORD kReadUnit = 4096;
const DWORD kMaxGuess = 65536;
const UINT32 kMaxText = 0x7FFFFFF0u; // bytes; a CString holds less

// The stored text up to its first NUL, as the data model reads it.
void TextFromBytes(const BYTE* pData, size_t nBytes, CString& strText)
{
    const size_t nUnits = nBytes / sizeof(WCHAR);
    const auto* pText = reinterpret_cast<const WCHAR*>(pData);
    size_t nLength = 0;
    while (nLength < nUnits && pText[nLength] != 0)
    {
        ++nLength;
    }
    strText = nLength > 0 ? CString(pText, static_cast<int>(nLength)) : CString();
}

size_t WorkerCount(int nThreads)
{
    if (nThreads >= 0)
    {
        return std::min(static_cast<size_t>(nThreads), kMaxWorkers);
    }
    const unsigned nProcessors = std::thread::hardware_concurrency();
    return nProcessors > 1 ? std::min(static_cast<size_t>(nProcessors - 1), kMaxWorkers) : 0;
}
} // namespace

CNoteBodyMatcher::CNoteBodyMatcher(CDataCenter* pDataCenter, int nThreads) : m_pDataCenter(pDataCenter)
{
    m_strPath = m_pDataCenter->GetDatabase().GetDataFile().GetFilePath();
    const size_t nWorkers = WorkerCount(nThreads);
    m_files.assign(nWorkers + 1, INVALID_HANDLE_VALUE);
    m_buffers.resize(nWorkers + 1);
    m_guesses.assign(nWorkers + 1, kReadUnit * 2);
    try
    {
        for (size_t i = 1; i <= nWorkers; ++i)
        {
            m_threads.emplace_back(&CNoteBodyMatcher::WorkerLoop, this, i);
        }
    }
    catch (...)
    {
        // Fewer workers; the caller does the rest.
    }
}

CNoteBodyMatcher::~CNoteBodyMatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
    {
        thread.join();
    }
    for (HANDLE hFile : m_files)
    {
        if (hFile != INVALID_HANDLE_VALUE)
        {
            ::CloseHandle(hFile);
        }
    }
}

void CNoteBodyMatcher::MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs)
{
    m_tasks.assign(jobs.size(), Task());
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        CTreeNoteNode* pNote = jobs[i].m_pNote;
        if (!pNote->IsKind(kTreeKindNoteItem) || static_cast<CNoteItem*>(pNote)->GetDataCenter() != m_pDataCenter)
        {
            // Not this file's note: its own reading, here.
            CString strText;
            pNote->GetPlainText(strText);
            jobs[i].m_nResult = query.Match(strText, &jobs[i].m_strSnippet);
            m_tasks[i].m_bEmpty = true;
            continue;
        }
        m_tasks[i].m_id = pNote->GetId();
        m_tasks[i].m_bEmpty = static_cast<CNoteItem*>(pNote)->GetBodyState() == CNoteItem::kBodyEmpty;
        if (m_tasks[i].m_bEmpty)
        {
            jobs[i].m_nResult = query.Match(CString(), &jobs[i].m_strSnippet);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pQuery = &query;
        m_pJobs = &jobs;
        m_nNext = 0;
        m_bOpen = true;
        ++m_nGeneration;
    }
    m_wake.notify_all();
    RunTasks(0);
    // Every task is taken; wait for the workers still on theirs. A worker not
    // yet awake stays out of this batch.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bOpen = false;
    m_done.wait(lock, [&]() { return m_nActive == 0; });
    m_pQuery = nullptr;
    m_pJobs = nullptr;
}

void CNoteBodyMatcher::WorkerLoop(size_t nWorker)
{
    unsigned nSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&]() { return m_bStop || (m_bOpen && m_nGeneration != nSeen); });
        if (m_bStop)
        {
            return;
        }
        nSeen = m_nGeneration;
        ++m_nActive;
        lock.unlock();
        RunTasks(nWorker);
        lock.lock();
        if (--m_nActive == 0)
        {
            m_done.notify_one();
        }
    }
}

void CNoteBodyMatcher::RunTasks(size_t nWorker)
{
    CString strText;
    std::vector<CRecordId> ids;
    std::vector<size_t> indexes;
    std::vector<DatabaseFieldSpot> spots;
    for (size_t nFirst = m_nNext.fetch_add(kChunk); nFirst < m_tasks.size(); nFirst = m_nNext.fetch_add(kChunk))
    {
        const size_t nEnd = std::min(m_tasks.size(), nFirst + kChunk);
        ids.clear();
        indexes.clear();
        for (size_t i = nFirst; i < nEnd; ++i)
        {
            if (!m_tasks[i].m_bEmpty)
            {
                ids.push_back(m_tasks[i].m_id);
                indexes.push_back(i);
            }
        }
        spots.resize(ids.size());
        m_pDataCenter->GetDatabase().LocateFields(ids.data(), ids.size(), CNoteItem::kPartText, spots.data());
        for (size_t k = 0; k < ids.size(); ++k)
        {
            TreeBodyJob& job = (*m_pJobs)[indexes[k]];
            try
            {
                if (!ReadDirect(nWorker, spots[k], strText))
                {
                    ReadThroughStore(ids[k], strText);
                }
                job.m_nResult = m_pQuery->Match(strText, &job.m_strSnippet);
            }
            catch (...)
            {
                job.m_nResult = CSearchQuery::NotMatched;
            }
        }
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
    strText.Empty();
    if (spot.m_nPosition == 0)
    {
        return true;
    }
    HANDLE hFile = FileOf(nWorker);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    // The header and a guess of the data at once (the last size read), the
    // rest when the header asks for more. Each worker has its own handle, so
    // its own file position (a read at an OVERLAPPED offset would also queue
    // a completion: a server call each under Wine).
    std::vector<BYTE>& buffer = m_buffers[nWorker];
    DWORD& nGuess = m_guesses[nWorker];
    buffer.resize(std::max<size_t>(buffer.size(), nGuess));
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(spot.m_nPosition);
    DWORD nRead = 0;
    if (!::SetFilePointerEx(hFile, position, nullptr, FILE_BEGIN) ||
        !::ReadFile(hFile, buffer.data(), nGuess, &nRead, nullptr) ||
        nRead < kRecordHeaderSize)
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
        if (!::ReadFile(hFile, buffer.data() + nHave, nTotal - nHave, &nRead, nullptr) || nRead != nTotal - nHave)
        {
            return false;
        }
    }
    const UINT32 nSize = header.m_nDataSize;
    nGuess = std::clamp<DWORD>((nTotal + kReadUnit - 1) / kReadUnit * kReadUnit, kReadUnit, kMaxGuess);
    BYTE* pData = buffer.data() + kRecordHeaderSize;
    const CByteBuffer& key = CDataCenter::GetDatabaseKeyBlock();
    if ((header.m_nFlags & kRecordFlagClearData) == 0 && key.GetSize() > 0)
    {
        ScrambleBuffer(pData, nSize, spot.m_nPosition + kRecordHeaderSize, key.GetData(),
                       static_cast<UINT32>(key.GetSize()));
    }
    TextFromBytes(pData, nSize, strText);
    return true;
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

HANDLE CNoteBodyMatcher::FileOf(size_t nWorker)
{
    if (m_files[nWorker] == INVALID_HANDLE_VALUE && !m_strPath.IsEmpty())
    {
        m_files[nWorker] = ::CreateFileW(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return m_files[nWorker];
}
