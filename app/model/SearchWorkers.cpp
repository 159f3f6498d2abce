#include "app/model/SearchWorkers.h"

#include <algorithm>

namespace
{
const size_t kMaxWorkers = 15;
} // namespace

CSearchWorkers::CSearchWorkers(size_t nWorkers)
{
    try
    {
        for (size_t i = 1; i <= std::min(nWorkers, kMaxWorkers); ++i)
        {
            m_threads.emplace_back(&CSearchWorkers::WorkerLoop, this, i);
        }
    }
    catch (...)
    {
        // Fewer workers; the caller does the rest.
    }
}

CSearchWorkers::~CSearchWorkers()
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
}

CSearchWorkers& CSearchWorkers::Shared()
{
    static CSearchWorkers* s_pShared = []()
    {
        const unsigned nProcessors = std::thread::hardware_concurrency();
        return new CSearchWorkers(nProcessors > 1 ? nProcessors - 1 : 0);
    }();
    return *s_pShared;
}

void CSearchWorkers::Run(const std::function<void(size_t)>& task)
{
    // Runs from other threads wait their turn.
    std::lock_guard<std::mutex> run(m_runMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pTask = &task;
        ++m_nGeneration;
    }
    m_wake.notify_all();
    task(0);
    // The work is shared out; wait for the workers still on theirs. A worker
    // not yet awake stays out of this run.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pTask = nullptr;
    m_done.wait(lock, [&]() { return m_nActive == 0; });
}

void CSearchWorkers::WorkerLoop(size_t nWorker)
{
    unsigned nSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&]() { return m_bStop || (m_pTask != nullptr && m_nGeneration != nSeen); });
        if (m_bStop)
        {
            return;
        }
        nSeen = m_nGeneration;
        const std::function<void(size_t)>* pTask = m_pTask;
        ++m_nActive;
        lock.unlock();
        (*pTask)(nWorker);
        lock.lock();
        if (--m_nActive == 0)
        {
            m_done.notify_one();
        }
    }
}
