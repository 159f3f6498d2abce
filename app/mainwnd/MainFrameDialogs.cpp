// The file properties and about dialogs, and the update notice of the
// update worker.
#include "MainFrame.h"

#include "Shared/core/Logger.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/FilePropsDlg.h"
#include "app/model/DataCenter.h"

namespace
{
// Null until SetUpdateNoticeHandler sets it, and one handler serves the whole program.
CMainFrame::UpdateNoticeHandler g_pfnUpdateNotice = nullptr;
} // namespace

void CMainFrame::SetUpdateNoticeHandler(UpdateNoticeHandler pfnHandler)
{
    g_pfnUpdateNotice = pfnHandler;
}

bool CMainFrame::ShowUpdateAvailable(const CStringArray& fields)
{
    if (g_pfnUpdateNotice == nullptr)
    {
        // The first field is what the log names, so fields needs at least one entry on this path.
        LogPrintf(L"Info: Update %s is available; no update dialog to show it", fields[0].GetString());
        return false;
    }
    return g_pfnUpdateNotice(this, fields);
}

void CMainFrame::OnFileProperties(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    // The commit comes last, so no text is committed when no file is loaded; a refused commit
    // keeps the dialog shut.
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded() || !::CommitEditorText(false))
    {
        return;
    }
    CFilePropsDlg dialog(pDataCenter);
    dialog.Execute(this);
    // Refreshed however the dialog ended, since the result of Execute is not looked at.
    UpdateTitle();
}

void CMainFrame::OnHelpAbout(UINT)
{
    CAboutDlg dialog(m_pLanguage);
    dialog.Execute(this);
}
