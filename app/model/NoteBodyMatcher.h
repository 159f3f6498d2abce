#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/outline/TreeBodyMatcher.h"
#include "Shared/storage/RecordDatabase.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CDataCenter;

// Matches the bodies of the open data file's notes on worker threads: each
// job's stored plain text is located through the record store (under its
// lock, a few at a time), read with the worker's own handle of the file, unscrambled and
// matched there. A record that does not read back as expected is read
// through the store instead. The calling thread works along and returns when
// the batch is done, so the store changes only between batches; a worker
// that wakes late joins the next batch. Notes of
// other kinds are read on the calling thread.
class CNoteBodyMatcher : public CTreeBodyMatcher
{
public:
    // nThreads: workers besides the caller; -1 = one per processor, less one.
    explicit CNoteBodyMatcher(CDataCenter* pDataCenter, int nThreads = -1);
    ~CNoteBodyMatcher() override;

    void MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs) override;

    // The note's plain text as the workers read it; true when it came from
    // the file directly (else through the store). For tests.
    bool ReadNoteText(const CRecordId& id, CString& strText);

private:
    struct Task
    {
        CRecordId m_id;
        bool m_bEmpty = false;
    };

    void WorkerLoop(size_t nWorker);
    void RunTasks(size_t nWorker);
    bool ReadDirect(size_t nWorker, const DatabaseFieldSpot& spot, CString& strText);
    void ReadThroughStore(const CRecordId& id, CString& strText);
    HANDLE FileOf(size_t nWorker);

    CDataCenter* m_pDataCenter;
    CString m_strPath;
    std::vector<HANDLE> m_files; // per worker, 0 = the calling thread
    std::vector<std::vector<BYTE>> m_buffers;
    std::vector<DWORD> m_guesses; // bytes a worker reads first
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    unsigned m_nGeneration = 0; // of the batch
    size_t m_nActive = 0;       // workers inside the batch
    bool m_bOpen = false;       // workers may join the batch
    bool m_bStop = false;

    const CSearchQuery* m_pQuery = nullptr;
    std::vector<TreeBodyJob>* m_pJobs = nullptr;
    std::vector<Task> m_tasks;
    std::atomic<size_t> m_nNext{0};
};
