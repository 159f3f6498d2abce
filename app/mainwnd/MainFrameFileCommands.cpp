/*
 * Carries out the File menu commands: new, open, recent, save, save as, import, export and exit.
 * The commands that replace the open file commit the editor text, note the current path and
 * whether a file is loaded, try the switch, and then hand all this to FinishFileSwitch. That
 * method either settles the views on the new file or opens the earlier one again, and ends the
 * window if neither is possible. Import and export need a loaded file and show a busy text in the
 * status pane while they work.
 */
#include "MainFrame.h"

#include "FolderViewList.h"
#include "MainCommandTable.h"
#include "NotesTreeCtl.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/win32/FxEdit.h"
#include "app/core/Prefs.h"
#include "app/model/DataCenter.h"

namespace
{
CString LanguageText(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return CFxEdit::LocalText(pLanguage, pszKey);
}

void SavePrefs()
{
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr)
    {
        pPrefs->Save();
    }
}

// The recent-file entry at the index; empty beyond the list.
CString RecentFileAt(int nIndex)
{
    CPrefs* pPrefs = GetAppPrefs();
    // The index can be negative, because OnRecentFile gets it by subtracting the first recent id
    // from a command id.
    if (pPrefs == nullptr || nIndex < 0 || nIndex >= pPrefs->m_recentlyOpenedFiles.GetSize())
    {
        return CString();
    }
    return pPrefs->m_recentlyOpenedFiles[nIndex];
}

bool IsVisibleWindow(const CWnd* pWnd)
{
    // IsWindowVisible also takes the parents into account, so a view inside a hidden parent counts
    // as not visible.
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && ::IsWindowVisible(pWnd->m_hWnd);
}

void ReportMissingFile(CLanguage* pLanguage, const CString& strPath)
{
    LogPrintf(L"Error: Cannot load file %s - file does not exists.", strPath.GetString());
    CString strText = LanguageText(pLanguage, L"ERR_FILE_DOES_NOT_EXISTS");
    // A translation without the tag is logged but still shown; the message then just lacks the
    // path.
    if (strText.Find(L"^filename") < 0)
    {
        LogPrintf(L"Error: Cannot find ^filename tag in the ERR_FILE_DOES_NOT_EXISTS string resource.");
    }
    strText.Replace(L"^filename", strPath);
    AppMessageBox(strText, MB_ICONERROR, CString(), pLanguage);
}
} // namespace

// After a file switch that failed or was cancelled: the file that was open
// before is opened again, so the program keeps a file open. False when there
// was none or it cannot be opened either.
bool CMainFrame::ReopenPreviousFile(const CString& strPrevious, bool bHadFile)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr)
    {
        return false;
    }
    // A dialog cancelled before the old file was closed ends here: the file is still loaded and
    // nothing has to be read again.
    if (pDataCenter->IsDataLoaded())
    {
        return true;
    }
    if (!bHadFile || strPrevious.IsEmpty())
    {
        return false;
    }
    LogPrintf(L"Info: the file switch failed; opening %s again.", strPrevious.GetString());
    return pDataCenter->LoadFile(strPrevious, this) == CDataCenter::kLoadOk;
}

// Common end of every file switch here. strPrevious and bHadFile must describe the state before
// the switch began, because the data center may have dropped its file since.
void CMainFrame::FinishFileSwitch(bool bSwitched, const CString& strPrevious, bool bHadFile)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (!bSwitched && pDataCenter != nullptr)
    {
        if (!ReopenPreviousFile(strPrevious, bHadFile))
        {
            // No file open any more: the program cannot go on.
            EndWindow(IDCANCEL);
            // Skips the focus, menu and preference steps, as the window is already ending.
            return;
        }
        // The views were told the file was closing: they show it again.
        BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
    }
    SetFocus();
    if (m_pTree != nullptr)
    {
        // Runs after a reopened file as well as after a new one, so the history does not carry
        // over from before the switch attempt.
        m_pTree->ClearHistory();
    }
    // The password items of the File menu depend on the open file, so the bar has to be built anew
    // for it.
    BuildMenuBar(true);
    SavePrefs();
}

void CMainFrame::OnFileNew(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !::CommitEditorText(false))
    {
        return;
    }
    // Both values are taken before the dialog runs, since it may close the file that
    // FinishFileSwitch would have to bring back.
    const bool bHadFile = pDataCenter->IsDataLoaded();
    const CString strPrevious = pDataCenter->GetFilePath();
    const bool bDone = pDataCenter->NewFileDialog(this);
    FinishFileSwitch(bDone, strPrevious, bHadFile);
}

void CMainFrame::OnFileOpen(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !::CommitEditorText(false))
    {
        return;
    }
    const bool bHadFile = pDataCenter->IsDataLoaded();
    const CString strPrevious = pDataCenter->GetFilePath();
    const bool bDone = pDataCenter->OpenFileDialog(this);
    FinishFileSwitch(bDone, strPrevious, bHadFile);
}

void CMainFrame::OnRecentFile(UINT nId)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    // The menu id encodes the position in the list: IDM_FILE_RECENT_FIRST + 2 gives index 2.
    // FillRecentFilesMenu assigns the ids by the same rule.
    CString strPath = RecentFileAt(static_cast<int>(nId) - IDM_FILE_RECENT_FIRST);
    if (strPath.IsEmpty() || pDataCenter == nullptr)
    {
        return;
    }
    if (!FileExists(strPath))
    {
        // Second chance for a path that no longer exists as stored. If the corrected one is
        // missing too, it is the one the error message names.
        strPath = CorrectPortablePath(strPath);
    }
    if (!FileExists(strPath))
    {
        ReportMissingFile(m_pLanguage, strPath);
        return;
    }
    if (!::CommitEditorText(false))
    {
        return;
    }
    const bool bHadFile = pDataCenter->IsDataLoaded();
    const CString strPrevious = pDataCenter->GetFilePath();
    // Sent only after the path checks and the commit, so an early return leaves the views
    // untouched. From here on they are empty until an opened event follows, sent below on success
    // or by FinishFileSwitch after a failure.
    BroadcastAppEvent(APPEVT_FILE_CLOSING, nullptr);
    const bool bDone = pDataCenter->OpenFile(strPath, this) == CDataCenter::kOpenOk;
    if (bDone)
    {
        BroadcastAppEvent(APPEVT_FILE_OPENED, nullptr);
    }
    FinishFileSwitch(bDone, strPrevious, bHadFile);
}
// ---- save, import, export, exit ----

void CMainFrame::OnFileSave(UINT)
{
    ::CommitEditorText(true);
}

void CMainFrame::OnFileSaveAs(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !SaveEditorNote(false))
    {
        return;
    }
    // The result is not used, so the steps below also run after a save that was cancelled or
    // failed.
    pDataCenter->SaveFileAs(this);
    SetFocus();
    UpdateTrayState();
    SavePrefs();
}

void CMainFrame::OnFileExit(UINT)
{
    // Set before EndWindow so that whatever runs during the closing already sees it.
    m_bExiting = true;
    EndWindow(IDCANCEL);
}

void CMainFrame::OnFileImport(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded() || !::CommitEditorText(false))
    {
        return;
    }
    CImportedItemArray items;
    if (pDataCenter->ImportDialog(this, items) && !items.empty())
    {
        // Lives to the end of this block, so the busy text covers just the insertion.
        CStatusMessageScope busy(MainStatusPane,
                                 LanguageText(m_pLanguage, L"MAIN_WND_STATUS_LOADING") + L" " +
                                     LanguageText(m_pLanguage, L"MAIN_WND_STATUS_WAIT"),
                                 CString());
        InsertImportedResults(items);
    }
    SetFocus();
}

// Puts the items into the folder view when that is the active, visible pane, otherwise into the
// tree. Null is therefore no sign of failure: it is also the result when the folder view took the
// items.
CTreeNode* CMainFrame::InsertImportedResults(const CImportedItemArray& items)
{
    if (m_nActivePane == PaneFolderView && m_pFolderView != nullptr && IsVisibleWindow(m_pFolderView))
    {
        m_pFolderView->InsertImportedItems(items);
        return nullptr;
    }
    return m_pTree != nullptr ? m_pTree->InsertImportedItems(items, nullptr, -1) : nullptr;
}

void CMainFrame::OnFileExport(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr || !pDataCenter->IsDataLoaded() || !::CommitEditorText(false))
    {
        return;
    }
    CTreeNodeArray items;
    GetCommandSelection(items);
    // With nothing selected no export starts, and the command just returns the focus.
    if (items.GetSize() > 0)
    {
        CStatusMessageScope busy(MainStatusPane,
                                 LanguageText(m_pLanguage, L"MAIN_WND_STATUS_SAVING") + L" " +
                                     LanguageText(m_pLanguage, L"MAIN_WND_STATUS_WAIT"),
                                 CString());
        pDataCenter->ExportItems(this, &items);
    }
    SetFocus();
}
