#pragma once

#include "Shared/framework/CWinThread.h"

#include <atomic>
#include <memory>

class CExternalFilesWatchList;

// The worker that polls the opened attachment files (a CWinThread that
// deletes itself when it ends). It sleeps on its wake event between passes,
// so a stop request ends it at once.
class CExternalFilesMonitorBackgroundThread : public CWinThread
{
public:
    explicit CExternalFilesMonitorBackgroundThread(std::shared_ptr<CExternalFilesWatchList> pList);
    ~CExternalFilesMonitorBackgroundThread() override;

    // Milliseconds between passes for that many watched files.
    static DWORD GetPollInterval(int nCount);

    BOOL InitInstance() override;
    int Run() override;

    // Callable from any thread while the object lives.
    void RequestStop();
    void Wake();

private:
    void PollUntilStopped();

    std::shared_ptr<CExternalFilesWatchList> m_pList;
    std::atomic<bool> m_bStop;
    HANDLE m_hWake;
};
