#pragma once

#include "Shared/core/RecordId.h"
#include "Shared/outline/TreeBodyMatcher.h"
#include "Shared/storage/RecordDatabase.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CDataCenter;
class CSearchWorkers;

// Matches the bodies of the open data file's notes on worker threads. The
// calling thread locates the batch's stored plain texts through the record
// store in id order (a part at a time, under one hold of its lock each),
// while the workers read the located ones with their own handles of the
// file (records close together in one read), unscramble and match them. A
// record that does not read back as expected is read through the store
// instead. The batch returns when all are done, so the store changes only
// between batches. A small batch is done on the calling thread alone; notes
// of other kinds are read there too.
class CNoteBodyMatcher : public CTreeBodyMatcher
{
public:
    // nThreads: workers besides the caller; -1 = the shared workers.
    explicit CNoteBodyMatcher(CDataCenter* pDataCenter, int nThreads = -1);
    ~CNoteBodyMatcher() override;

    void MatchBodies(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs) override;

    // The note's plain text as the workers read it; true when it came from
    // the file directly (else through the store). For tests.
    bool ReadNoteText(const CRecordId& id, CString& strText);

private:
    void TakeJobs(const CSearchQuery& query, std::vector<TreeBodyJob>& jobs);
    void LocateAll();
    // A worker's own handle of the file (its own file position), buffers
    // and text.
    struct WorkerFile
    {
        HANDLE m_hFile = INVALID_HANDLE_VALUE;
        std::vector<BYTE> m_buffer;
        std::vector<BYTE> m_span;  // records read at once
        std::vector<size_t> m_byPosition; // of a chunk
        CString m_strText;
        DWORD m_nGuess = 8192; // bytes read first: the last record's size
    };

    void RunTasks(size_t nWorker);
    void RunChunk(size_t nWorker, size_t nFirst, size_t nEnd);
    void MatchOne(size_t nWorker, size_t k, const BYTE* pRecord, size_t nHave);
    void WaitLocated(size_t nEnd);
    bool ReadDirect(size_t nWorker, const DatabaseFieldSpot& spot, CString& strText);
    static bool DecodeRecord(const BYTE* pRecord, size_t nHave, const DatabaseFieldSpot& spot, CString& strText);
    const BYTE* ReadSpan(WorkerFile& file, ULONGLONG nStart, DWORD nBytes, DWORD& nRead);
    bool OpenFile(WorkerFile& file) const;
    void ReadThroughStore(const CRecordId& id, CString& strText);

    CDataCenter* m_pDataCenter;
    CString m_strPath;
    std::unique_ptr<CSearchWorkers> m_pOwnWorkers; // null: the shared ones
    CSearchWorkers* m_pWorkers;
    std::vector<WorkerFile> m_files; // per worker, 0 = the calling thread

    const CSearchQuery* m_pQuery = nullptr;
    std::vector<TreeBodyJob>* m_pJobs = nullptr;
    std::vector<size_t> m_order;            // jobs to read from the store, by note id
    std::vector<CRecordId> m_ids;           // of m_order
    std::vector<DatabaseFieldSpot> m_spots; // of m_order
    std::atomic<size_t> m_nNext{0};         // in m_order, the next part to take
    std::atomic<size_t> m_nLocated{0};      // in m_order, the parts located
    std::mutex m_mutex;
    std::condition_variable m_located;
};
