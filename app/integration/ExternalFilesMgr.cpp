/*
 * Registers temporary files for deletion and controls the life of the thread that watches opened
 * attachments. The paths sit in two lists here, while the watch records and the slot naming the
 * current monitor sit in a watch list shared with that thread. Watching an attachment starts a
 * monitor if the slot is empty. Stopping empties the slot and then waits on a handle of this
 * object's own, because the thread object deletes itself.
 */
#include "ExternalFilesMgr.h"

#include "ExternalFilesMonitorBackgroundThread.h"
#include "ExternalFilesWatchList.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"

#include <algorithm>
#include <atomic>

namespace
{
CExternalFilesMgr* g_pInstance = nullptr;

int AddOnce(std::vector<CString>& files, const CString& strPath)
{
    // A path already present keeps its place: adding A, B and A again returns 0, 1 and 0.
    auto it = std::find(files.begin(), files.end(), strPath);
    if (it != files.end())
    {
        return static_cast<int>(it - files.begin());
    }
    files.push_back(strPath);
    return static_cast<int>(files.size()) - 1;
}

bool AskRetryLockedFile(const CString& strPath)
{
    CString strText = L"Error: Cannot delete file ^filename.The file is exclusively locked by another application.";
    strText.Replace(L"^filename", strPath);
    // Abort and Ignore count the same here: both give up on this file only, and the caller goes on
    // with the next one.
    return AppMessageBox(strText, MB_ABORTRETRYIGNORE | MB_ICONWARNING, CString()) == IDRETRY;
}
} // namespace

CExternalFilesMgr::CExternalFilesMgr()
    : m_pWatchList(std::make_shared<CExternalFilesWatchList>()), m_hMonitorThread(nullptr), m_nMonitorThreadId(0)
{
    g_pInstance = this;
}

CExternalFilesMgr::~CExternalFilesMgr()
{
    StopMonitor();
    // If a newer object has registered itself since, it stays registered.
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
}

CExternalFilesMgr* CExternalFilesMgr::GetInstance()
{
    return g_pInstance;
}

int CExternalFilesMgr::AddTempFile(const CString& strPath, bool bWipe)
{
    return AddOnce(bWipe ? m_wipeFiles : m_plainFiles, strPath);
}

void CExternalFilesMgr::DeleteTempFiles()
{
    // Wiped first: a path in both lists must not go unwiped.
    DeleteList(m_wipeFiles, true);
    DeleteList(m_plainFiles, false);
}

void CExternalFilesMgr::DeleteList(std::vector<CString>& files, bool bWipe)
{
    if (files.empty())
    {
        return;
    }
    LogPrintf(L"  Info: deleting temporary files...");
    // Taken out first: the box of a locked file runs a message loop.
    std::vector<CString> paths;
    // A path added while a box is open lands in the emptied member list, so it cannot invalidate
    // the iterators of this loop.
    paths.swap(files);
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
    {
        DeleteOneFile(*it, bWipe);
    }
    LogPrintf(L"  Info: deleting temporary files complete...");
}

void CExternalFilesMgr::DeleteOneFile(const CString& strPath, bool bWipe)
{
    // Existence is tested again on every round, so a file that is missing, or that goes away while
    // the box is open, ends the loop without a message. A retry also wipes again before it
    // deletes.
    while (FileExists(strPath))
    {
        if (bWipe)
        {
            WipeFileContent(strPath);
        }
        if (::DeleteFileW(strPath))
        {
            return;
        }
        // Read at once, before another call can replace it. Just access denied and sharing
        // violation lead to the question; after other errors the file is left without one.
        const DWORD dwError = ::GetLastError();
        if ((dwError != ERROR_ACCESS_DENIED && dwError != ERROR_SHARING_VIOLATION) || !AskRetryLockedFile(strPath))
        {
            return;
        }
    }
}

void CExternalFilesMgr::WatchOpenedAttachment(const CExternalFileInfo& info)
{
    // The record goes in before the thread starts, so the first pass of a new monitor already
    // finds it.
    m_pWatchList->Watch(info);
    if (!m_pWatchList->HasThread())
    {
        StartMonitor();
    }
}

void CExternalFilesMgr::StartMonitor()
{
    // A monitor that ended by itself has emptied the slot but left its handle here.
    CloseMonitorHandle();
    auto* pThread = new CExternalFilesMonitorBackgroundThread(m_pWatchList);
    // Suspended until the slot is filled and the handle duplicated. A thread already running could
    // end, find no slot to release and delete itself, and SetThread would then store a dangling
    // pointer.
    if (!pThread->CreateThread(CREATE_SUSPENDED))
    {
        delete pThread;
        LogPrintf(L"Error: Cannot create ext attachemnt files modification checker thread");
        return;
    }
    HANDLE hOwn = nullptr;
    // If duplicating fails, SetThread is not called and the slot stays empty; if the slot is
    // taken, its present thread stays in it.
    if (!::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &hOwn, SYNCHRONIZE,
                           FALSE, 0) ||
        !m_pWatchList->SetThread(pThread))
    {
        // Not started yet: it ends at once and deletes itself.
        pThread->RequestStop();
        pThread->ResumeThread();
        if (hOwn != nullptr)
        {
            ::CloseHandle(hOwn);
        }
        LogPrintf(L"Error: Cannot create ext attachemnt files modification checker thread");
        return;
    }
    m_hMonitorThread = hOwn;
    // Read before the resume: once the thread runs, it may end and delete its object, so pThread
    // is not used after that.
    m_nMonitorThreadId = pThread->m_nThreadID;
    pThread->ResumeThread();
    LogPrintf(L"Info: External attachments updates check for update thread is started");
}

bool CExternalFilesMgr::StopMonitor()
{
    // False only means that the slot was empty. A thread that has just released it may still be
    // ending, so the wait below depends on the handle, not on this answer.
    if (m_pWatchList->StopThread())
    {
        LogPrintf(L"Info: Ext file modification thread thread Stop request raised");
    }
    if (m_hMonitorThread == nullptr)
    {
        return true;
    }
    // The monitor may be sending to this thread's window; after the bound it
    // finishes on its own (it keeps the list alive).
    const bool bEnded = ::WaitForSingleObject(m_hMonitorThread, kStopWaitMs) == WAIT_OBJECT_0;
    if (!bEnded)
    {
        LogPrintf(L"Error: Ext file modification thread did not end in %u ms", static_cast<unsigned>(kStopWaitMs));
    }
    CloseMonitorHandle();
    return bEnded;
}

void CExternalFilesMgr::CloseMonitorHandle()
{
    if (m_hMonitorThread != nullptr)
    {
        ::CloseHandle(m_hMonitorThread);
        m_hMonitorThread = nullptr;
    }
    m_nMonitorThreadId = 0;
}

bool CExternalFilesMgr::IsMonitorRunning() const
{
    // Tells whether the slot is filled. It turns false as soon as a stop is requested, which can
    // be before the thread has ended.
    return m_pWatchList->HasThread();
}

void CExternalFilesMgr::UpdateOpenedAttachment(const CString& strPath, ULONGLONG nContentSize,
                                               const CString& strDigest, double dtModified)
{
    m_pWatchList->Update(strPath, nContentSize, strDigest, dtModified);
}

int CExternalFilesMgr::GetWatchedCount() const
{
    return m_pWatchList->GetCount();
}

bool CExternalFilesMgr::GetWatched(int nIndex, CExternalFileInfo& info) const
{
    return m_pWatchList->GetRecord(nIndex, info);
}

void CExternalFilesMgr::SetNotifyWindow(HWND hWnd)
{
    m_pWatchList->SetNotifyWindow(hWnd);
}

void CExternalFilesMgr::SetPassDoneEvent(HANDLE hEvent)
{
    m_pWatchList->SetPassDoneEvent(hEvent);
}

void CExternalFilesMgr::WakeMonitor()
{
    m_pWatchList->WakeThread();
}

int CExternalFilesMgr::PollOnce()
{
    // Never set, so the pass reports every change it finds.
    std::atomic<bool> bStop(false);
    return m_pWatchList->Poll(bStop);
}
