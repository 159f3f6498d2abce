// Showing the main window and the closing sequence of the program.
#include "MainFrame.h"

#include "Shared/core/Logger.h"
#include "app/core/Prefs.h"
#include "app/integration/ExternalFilesMgr.h"

namespace
{
void ReleaseAttachmentFiles()
{
    CExternalFilesMgr* pFiles = CExternalFilesMgr::GetInstance();
    if (pFiles != nullptr)
    {
        pFiles->DeleteTempFiles();
        pFiles->StopMonitor();
    }
}
} // namespace

bool CMainFrame::CanClose(int)
{
    return true;
}

// The open note is stored first; when that fails (or the user cancels the
// prompt) the window stays open.
void CMainFrame::EndWindow(int nResult)
{
    try
    {
        if (!CommitEditorText(false))
        {
            m_bExiting = false;
            return;
        }
        CPrefs* pPrefs = GetAppPrefs();
        if (pPrefs != nullptr && pPrefs->m_bBackupPrefsEnableAutobackup && pPrefs->m_bBackupPrefsBackupOnExit)
        {
            SaveAndBackup();
        }
        ReleaseAttachmentFiles();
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

void CMainFrame::UpdateTrayState()
{
}
