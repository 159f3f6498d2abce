/*
 * Runs worker threads to their end and compares the order of their life-cycle calls, their exit
 * codes and how often they were deleted. Workers log into a shared list that the tests clear and
 * read only while no worker is running. Waiting for the thread to end comes before reading,
 * because a self-deleting worker logs its last step on its own thread.
 */
#include "Shared/framework/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Guards g_steps while Step appends to it; the tests touch the list directly before a worker
// starts and after it has ended.
std::mutex g_lock;
std::vector<std::string> g_steps;
std::atomic<int> g_nDeleted{0};

void Step(const std::string& step)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_steps.push_back(step);
}

enum class Throw
{
    Nothing,
    InInit,
    InRun
};

class CWorker : public CWinThread
{
public:
    explicit CWorker(Throw where) : m_where(where) {}
    ~CWorker() override
    {
        Step("deleted");
        ++g_nDeleted;
    }

    BOOL InitInstance() override
    {
        Step("InitInstance");
        if (m_where == Throw::InInit)
        {
            throw std::runtime_error("init");
        }
        ::PostQuitMessage(9);
        // The quit message is already in this thread's queue, so the loop in Run ends at once with
        // code 9.
        return TRUE;
    }
    int Run() override
    {
        Step("Run");
        if (m_where == Throw::InRun)
        {
            throw std::runtime_error("run");
        }
        return CWinThread::Run();
    }
    int ExitInstance() override
    {
        Step("ExitInstance");
        return CWinThread::ExitInstance();
    }

private:
    Throw m_where;
};

// Starts the worker suspended, keeps a handle of its own and waits for the end.
DWORD RunWorker(CWorker* pWorker)
{
    EXPECT_TRUE(pWorker->CreateThread(CREATE_SUSPENDED));
    // A self-deleting worker may take m_hThread with it, so the handle is duplicated while the
    // thread is still suspended. After ResumeThread the function no longer touches pWorker.
    HANDLE hThread = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), pWorker->m_hThread, ::GetCurrentProcess(), &hThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    pWorker->ResumeThread();
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 10000));
    DWORD code = 0;
    ::GetExitCodeThread(hThread, &code);
    ::CloseHandle(hThread);
    return code;
}
} // namespace

TEST(CWinThreadWorker, SelfDeletingWorkerIsDeletedOnceAfterItsWork)
{
    // A throw in InitInstance skips Run, yet ExitInstance and the deletion still follow; either
    // throw makes the exit code -1.
    struct Case
    {
        Throw where;
        DWORD code;
        std::vector<std::string> steps;
    } cases[] = {
        {Throw::Nothing, 9, {"InitInstance", "Run", "ExitInstance", "deleted"}},
        {Throw::InInit, static_cast<DWORD>(-1), {"InitInstance", "ExitInstance", "deleted"}},
        {Throw::InRun, static_cast<DWORD>(-1), {"InitInstance", "Run", "ExitInstance", "deleted"}},
    };
    for (const Case& c : cases)
    {
        g_steps.clear();
        g_nDeleted = 0;
        EXPECT_EQ(c.code, RunWorker(new CWorker(c.where)));
        EXPECT_EQ(1, g_nDeleted.load());
        EXPECT_EQ(c.steps, g_steps);
    }
}

TEST(CWinThreadWorker, WorkerWithoutAutoDeleteIsLeftToItsCreator)
{
    g_steps.clear();
    g_nDeleted = 0;
    CWorker* pWorker = new CWorker(Throw::Nothing);
    // Set before the thread starts, so the worker outlives its thread: the count stays 0 until the
    // explicit delete.
    pWorker->m_bAutoDelete = FALSE;
    EXPECT_EQ(9u, RunWorker(pWorker));
    EXPECT_EQ(0, g_nDeleted.load());
    delete pWorker;
    EXPECT_EQ(1, g_nDeleted.load());
}

TEST(CWinThreadWorker, ThreadObjectIsKnownOnItsThreadOnly)
{
    struct CProbe : public CWinThread
    {
        BOOL InitInstance() override
        {
            m_pSeen = AfxGetThread();
            // FALSE ends the thread without entering a message loop, so the wait below can finish.
            return FALSE;
        }
        CWinThread* m_pSeen = nullptr;
    } probe;
    // The probe lives on the stack and must not be deleted by its thread; this also keeps
    // m_hThread usable for the wait.
    probe.m_bAutoDelete = FALSE;
    ASSERT_TRUE(probe.CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(probe.m_hThread, 10000));
    EXPECT_EQ(&probe, probe.m_pSeen);
    EXPECT_NE(&probe, AfxGetThread());
}
