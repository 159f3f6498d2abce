#pragma once

#include "app/integration/UpdateCheck.h"

#include "Shared/framework/CWinThread.h"

#include <windows.h>

// Posted to the target window when the automatic check has a reply
// (wParam, lParam 0); the window takes it with TakeReply.
constexpr UINT UWM_UPDATE_CHECK_DONE = WM_USER + 1180;

// The automatic update check: a CWinThread that deletes itself when it ends.
// It only fetches the reply of the query built on the UI thread and tells
// the target window; everything the reply changes is done by the window on
// its own thread (ApplyUpdateReply). At most one runs at a time.
class CCheckForUpdatesThread : public CWinThread
{
public:
    // Starts a check reporting to hTarget; false when one runs already, the
    // system is off-line or the thread cannot be created.
    static bool Start(HWND hTarget, bool bIncludeBeta, const CString& strCheckerAddress, const CString& strProduct,
                      const CRunningVersion& version);
    // The reply of the finished check, once; false when there is none.
    static bool TakeReply(CString& strReply);
    // The target goes away: no reply reaches it any more; waits up to
    // nMilliseconds for a running check to end.
    static void StopAndWait(DWORD nMilliseconds);
    static bool IsRunning();

    ~CCheckForUpdatesThread() override;

    BOOL InitInstance() override;
    int Run() override;

private:
    explicit CCheckForUpdatesThread(const CString& strQueryUrl);

    CString m_strQueryUrl;
};
