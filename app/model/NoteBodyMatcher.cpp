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
        m_nIdle = 0;
        ++m_nGeneration;
    }
    m_wake.notify_all();
    RunTasks(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&]() { return m_nIdle == m_threads.size(); });
    m_pQuery = nullptr;
    m_pJobs = nullptr;
}

void CNoteBodyMatcher::WorkerLoop(size_t nWorker)
{
    unsigned nSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&]() { return m_bStop || m_nGeneration != nSeen; });
        if (m_bStop)
        {
            return;
        }
        nSeen = m_nGeneration;
        lock.unlock();
        RunTasks(nWorker);
        lock.lock();
        if (++m_nIdle == m_threads.size())
        {
            m_done.notify_one();
        }
    }
}

void CNoteBodyMatcher::RunTasks(size_t nWorker)
{
    CString strText;
    for (size_t i = m_nNext++; i < m_tasks.size(); i = m_nNext++)
    {
        if (m_tasks[i].m_bEmpty)
        {
            continue;
        }
        TreeBodyJob& job = (*m_pJobs)[i];
        try
        {
            bool bFound = false;
            if (!ReadDirect(nWorker, m_tasks[i].m_id, strText, bFound))
            {
                ReadThroughStore(m_tasks[i].m_id, strText);
            }
            job.m_nResult = m_pQuery->Match(strText, &job.m_strSnippet);
        }
        catch (...)
        {
            job.m_nResult = CSearchQuery::NotMatched;
        }
    }
}

bool CNoteBodyMatcher::ReadNoteText(const CRecordId& id, CString& strText)
{
    bool bFound = false;
    if (ReadDirect(0, id, strText, bFound))
    {
        return true;
    }
    ReadThroughStore(id, strText);
    return false;
}

// False when the file does not hold what the store says (the caller then
// asks the store); a note without the field reads as empty.
bool CNoteBodyMatcher::ReadDirect(size_t nWorker, const CRecordId& id, CString& strText, bool& bFound)
{
    strText.Empty();
    DatabaseFieldSpot spot;
    bFound = m_pDataCenter->GetDatabase().LocateField(id, CNoteItem::kPartText, spot);
    if (!bFound)
    {
        return true;
    }
    HANDLE hFile = FileOf(nWorker);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    std::vector<BYTE>& buffer = m_buffers[nWorker];
    const DWORD nTotal = kRecordHeaderSize + spot.m_nDataSize;
    if (nTotal < spot.m_nDataSize)
    {
        return false;
    }
    buffer.resize(nTotal);
    // Each worker's own handle, so its own file position. (A read at an
    // OVERLAPPED offset would also queue a completion: a server call each
    // under Wine.)
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(spot.m_nPosition);
    DWORD nRead = 0;
    if (!::SetFilePointerEx(hFile, position, nullptr, FILE_BEGIN) ||
        !::ReadFile(hFile, buffer.data(), nTotal, &nRead, nullptr) || nRead != nTotal)
    {
        return false;
    }
    RecordHeader header;
    memcpy(&header, buffer.data(), kRecordHeaderSize);
    if (header.GetId() != spot.m_fieldId || header.m_nState != RECSTATE_LIVE ||
        header.m_nDataSize != spot.m_nDataSize)
    {
        return false;
    }
    BYTE* pData = buffer.data() + kRecordHeaderSize;
    const CByteBuffer& key = CDataCenter::GetDatabaseKeyBlock();
    if ((header.m_nFlags & kRecordFlagClearData) == 0 && key.GetSize() > 0)
    {
        ScrambleBuffer(pData, spot.m_nDataSize, spot.m_nPosition + kRecordHeaderSize, key.GetData(),
                       static_cast<UINT32>(key.GetSize()));
    }
    TextFromBytes(pData, spot.m_nDataSize, strText);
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
