// The update check: the automatic check after the delayed start, the manual
// check of the Help menu and the update-available dialog.
#include "MainFrame.h"

#include "Shared/core/Logger.h"
#include "app/core/UpdateServer.h"
#include "app/dialogs/CheckForUpdatesDlg.h"
#include "app/dialogs/UpdateAvailableDlg.h"
#include "app/integration/CheckForUpdatesThread.h"

namespace
{
const wchar_t kProductName[] = L"Quillmarsh";
// How long closing waits for a running check (its request has its own time-out).
const DWORD kStopWaitMs = 3000;
} // namespace

void CMainFrame::OnHelpUpdatesCheck(UINT)
{
    const CRunningVersion version;
    CCheckForUpdatesDlg dialog(GetUpdateCheckerAddress(), kProductName, version.m_strText, m_pLanguage);
    dialog.Execute(this, [this](const CUpdateHandOver& handOver) { ShowUpdateAvailable(handOver.Join()); });
}

void CMainFrame::StartUpdateCheckThread(bool bIncludeBeta)
{
    const CString strAddress = GetUpdateCheckerAddress();
    if (strAddress.IsEmpty())
    {
        LogPrintf(L"Error: The update server address is not usable; no update check");
        return;
    }
    CCheckForUpdatesThread::Start(m_hWnd, bIncludeBeta, strAddress, kProductName, CRunningVersion());
}

void CMainFrame::StopUpdateCheck()
{
    CCheckForUpdatesThread::StopAndWait(kStopWaitMs);
}

void CMainFrame::ShowUpdateAvailable(const CString& strHandOver)
{
    if (IsTearingDown())
    {
        return;
    }
    CUpdateAvailableDlg::ExecuteHandOver(strHandOver);
}

// The reply of the automatic check: applied here, on the preferences' thread.
LRESULT CMainFrame::OnUpdateCheckDone(WPARAM, LPARAM)
{
    try
    {
        CString strReply;
        if (!CCheckForUpdatesThread::TakeReply(strReply) || IsTearingDown())
        {
            return 0;
        }
        const CRunningVersion version;
        ApplyUpdateReply(strReply, version.m_strText, true,
                         [this](const CUpdateHandOver& handOver) { ShowUpdateAvailable(handOver.Join()); });
        UpdateStatusBar();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught while applying the update reply");
    }
    return 0;
}
