#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that run one task at a time alongside the calling thread, for the
// search's note bodies. The shared set starts at its first use (the search
// dialog asks for it as it opens, so the first search finds the threads
// waiting) and lives until the process ends.
class CSearchWorkers
{
public:
    // nWorkers besides the caller; fewer when the system gives fewer.
    explicit CSearchWorkers(size_t nWorkers);
    ~CSearchWorkers();

    // One per processor, less one; never deleted (threads of a process that
    // ends are gone before static objects are destroyed).
    static CSearchWorkers& Shared();

    size_t GetCount() const { return m_threads.size(); }

    // Runs task(0) on the calling thread and task(n) on each worker n (1 ..
    // GetCount()) that wakes while it runs; returns when all that joined have
    // returned. The task shares its work out itself, must not throw and
    // must not call Run. Runs from several threads take turns; a late worker
    // joins the next one.
    void Run(const std::function<void(size_t)>& task);

    CSearchWorkers(const CSearchWorkers&) = delete;
    CSearchWorkers& operator=(const CSearchWorkers&) = delete;

private:
    void WorkerLoop(size_t nWorker);

    std::vector<std::thread> m_threads;
    std::mutex m_runMutex; // held through a Run
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(size_t)>* m_pTask = nullptr;
    unsigned m_nGeneration = 0; // of the run
    size_t m_nActive = 0;       // workers inside the run
    bool m_bStop = false;
};
