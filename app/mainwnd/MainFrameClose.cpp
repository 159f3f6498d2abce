// Showing the main window and the closing sequence of the program.
#include "MainFrame.h"

#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "app/core/Prefs.h"
#include "app/integration/ExternalFilesMgr.h"

namespace
{
// A real exit: the monitor stops (joined, bounded), one more pass offers
// the changes made meanwhile, then the temporary copies go.
void ReleaseAttachmentFiles()
{
    CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance();
    if (pFiles == nullptr)
    {
        return;
    }
    if (!pFiles->StopMonitor())
    {
        LogPrintf(L"Error: The attachment monitor did not stop in time");
    }
    if (pFiles->GetWatchedCount() > 0)
    {
        pFiles->PollOnce();
    }
    pFiles->DeleteTempFiles();
}
} // namespace

bool CMainFrame::CanClose(int)
{
    if (m_bExiting || m_bHiddenToTray)
    {
        return true;
    }
    CPrefsBase* pPrefs = GetPrefs();
    const bool bHasButton = m_hWnd != nullptr && (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    if (pPrefs != nullptr && pPrefs->m_bSysTrayClose && bHasButton)
    {
        LockProtectedFolders();
        m_bHiddenToTray = true;
        UpdateTrayState();
        return false;
    }
    // The program ends: the flag keeps later state updates from showing the
    // window again.
    m_bHiddenToTray = true;
    return true;
}

// True when this close ends the program (not a close into the tray).
bool CMainFrame::IsRealExit()
{
    if (m_bExiting || m_bHiddenToTray)
    {
        return true;
    }
    CPrefsBase* pPrefs = GetPrefs();
    const bool bHasButton = m_hWnd != nullptr && (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
    return pPrefs == nullptr || !pPrefs->m_bSysTrayClose || !bHasButton;
}

// Each step that stores data stops the close when it fails: the window
// stays and the user was told what could not be stored. A close into the
// tray keeps the attachment copies and their monitor.
void CMainFrame::EndWindow(int nResult)
{
    try
    {
        CPrefs* pPrefs = GetAppPrefs();
        const bool bBackup =
            pPrefs != nullptr && pPrefs->m_bBackupPrefsEnableAutobackup && pPrefs->m_bBackupPrefsBackupOnExit;
        // A failed backup is told even when the timed backup told it before.
        if (!CommitEditorText(false) || (bBackup && !SaveAndBackup(true)))
        {
            m_bExiting = false;
            return;
        }
        if (IsRealExit())
        {
            ReleaseAttachmentFiles();
        }
        CBaseWnd::EndWindow(nResult);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught while closing the main window");
    }
}

void CMainFrame::OnDestroy()
{
    // The attachment monitor, the update check and the scanner report to
    // this window: they stop first.
    ReleaseAttachmentFiles();
    StopUpdateCheck();
    ReleaseScanner();
    CBaseWnd::OnDestroy();
}

void CMainFrame::ShowMainWindow()
{
    try
    {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        GetWindowPlacement(&placement);
        const bool bMinimized = placement.showCmd == SW_SHOWMINIMIZED || IsIconic();
        if (m_bHiddenToTray)
        {
            m_bHiddenToTray = false;
            UpdateTrayState();
        }
        if (!IsWindowVisible() || bMinimized)
        {
            ShowWindow(bMinimized ? SW_RESTORE : SW_SHOW);
        }
        if (::GetForegroundWindow() != m_hWnd)
        {
            SetForegroundWindow();
        }
    }
    catch (...)
    {
    }
}

void CMainFrame::BringToFront()
{
    ShowMainWindow();
}
