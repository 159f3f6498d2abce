/*
 * Fetches the update reply on a worker thread and hands it to a window through globals guarded by
 * one mutex. Start resets that state and lets the thread go; Run stores the reply and posts a
 * message that carries no data, and the window then collects the text with TakeReply. StopAndWait
 * clears the target, after which a reply that still arrives is dropped.
 */
#include "CheckForUpdatesThread.h"

#include "Shared/core/HttpClient.h"
#include "Shared/core/Logger.h"

#include <atomic>
#include <mutex>

namespace
{
// Shared by the UI thread and the check thread.
std::mutex g_mutex;
HWND g_hTarget = nullptr;
HANDLE g_hThread = nullptr; // a duplicate, closed by the UI thread
CString g_strReply;
bool g_bReplyReady = false;
// Counts thread objects from constructor to destructor, so a check counts as running until its
// object is deleted.
std::atomic<int> g_nRunning{0};

void CloseThreadHandle()
{
    if (g_hThread != nullptr)
    {
        ::CloseHandle(g_hThread);
        g_hThread = nullptr;
    }
}
} // namespace

CCheckForUpdatesThread::CCheckForUpdatesThread(const CString& strQueryUrl) : m_strQueryUrl(strQueryUrl)
{
    ++g_nRunning;
}

CCheckForUpdatesThread::~CCheckForUpdatesThread()
{
    --g_nRunning;
}

bool CCheckForUpdatesThread::IsRunning()
{
    return g_nRunning > 0;
}

bool CCheckForUpdatesThread::Start(HWND hTarget, bool bIncludeBeta, const CString& strCheckerAddress,
                                   const CString& /*strProduct*/, const CRunningVersion& version)
{
    if (IsRunning() || !::IsWindow(hTarget) || !IsInternetAvailable())
    {
        return false;
    }
    LogPrintf(L"Info: Check for update thread is started");
    // The query reads the preferences: it is built here, on their thread.
    auto* pThread = new CCheckForUpdatesThread(BuildUpdateQueryUrl(strCheckerAddress, bIncludeBeta, version, true));
    // Suspended, so that the shared state is reset and the handle duplicated before Run can post a
    // reply or the object can delete itself.
    if (!pThread->CreateThread(CREATE_SUSPENDED))
    {
        LogPrintf(L"Error: Cannot create check for updates online thread");
        // The thread never ran and cannot delete itself; the destructor also takes the running
        // count back.
        delete pThread;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_hTarget = hTarget;
        g_bReplyReady = false;
        g_strReply.Empty();
        // The handle of an earlier check that has ended may still be held here.
        CloseThreadHandle();
        ::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &g_hThread, SYNCHRONIZE,
                          FALSE, 0);
    }
    pThread->ResumeThread();
    return true;
}

BOOL CCheckForUpdatesThread::InitInstance()
{
    return TRUE;
}

int CCheckForUpdatesThread::Run()
{
    try
    {
        LogPrintf(L"Info: Check for updates thread is perfoming server query");
        // Fetched before the mutex is taken, so a slow server does not block the UI thread in
        // TakeReply or StopAndWait.
        const CString strReply = FetchUpdateReply(m_strQueryUrl);
        LogPrintf(L"Info: Check for updates quering is finished [thread]");
        // Held until after the post, so StopAndWait cannot clear the target between the test and
        // the message.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_hTarget != nullptr)
        {
            g_strReply = strReply;
            g_bReplyReady = true;
            ::PostMessageW(g_hTarget, UWM_UPDATE_CHECK_DONE, 0, 0);
        }
        else
        {
            LogPrintf(L"Info: Update reply dropped: its window has closed");
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in check for updates thread");
    }
    LogPrintf(L"Info: Check for updates thread is finished");
    return 0;
}

bool CCheckForUpdatesThread::TakeReply(CString& strReply)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_bReplyReady)
    {
        return false;
    }
    strReply = g_strReply;
    g_strReply.Empty();
    // A second call for the same reply gets false.
    g_bReplyReady = false;
    return true;
}

void CCheckForUpdatesThread::StopAndWait(DWORD nMilliseconds)
{
    HANDLE hThread = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_hTarget = nullptr;
        g_bReplyReady = false;
        g_strReply.Empty();
        // Taken out under the mutex but waited on without it: Run needs the mutex to finish, and
        // holding it here would use up the whole wait.
        hThread = g_hThread;
        g_hThread = nullptr;
    }
    if (hThread == nullptr)
    {
        return;
    }
    if (::WaitForSingleObject(hThread, nMilliseconds) == WAIT_TIMEOUT)
    {
        LogPrintf(L"Warning: Check for updates thread still runs; its reply will be dropped");
    }
    ::CloseHandle(hThread);
}
