/*
 * Carries out the main window's commands. Menu, keyboard and toolbar input is reduced to a command
 * id, looked up in the command table and passed to the handler of its row, so one handler can
 * serve several ids. Clipboard and similar commands follow the active pane to the tree, the folder
 * view or the editor, while text commands go straight to a visible editor. The remaining handlers
 * change preferences, skin or sounds and then refresh the window, or open dialogs and help.
 * Handlers may call RunCommand again to build on other commands.
 */
#include "MainFrame.h"

#include "FolderViewList.h"
#include "MainCommandTable.h"
#include "NotesTreeCtl.h"
#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/OnlineHelp.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/controls/UILayout.h"
#include "Shared/core/Clock.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/dialogs/PasteSpecialDlg.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SoundManager.h"
#include "Shared/themes/UISound.h"
#include "app/core/Prefs.h"
#include "app/dialogs/AlarmReminderDlg.h"
#include "app/dialogs/FirstLaunchWizardDlg.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"

namespace
{
// The program's own clipboard formats: only these paste into tree and folder view.
bool IsOwnClipboardFormat(UINT nFormat)
{
    // Predefined formats such as CF_UNICODETEXT have no registered name, so the call returns 0 and
    // they count as foreign. A name too long for the buffer is cut off and cannot equal any of the
    // short names below.
    wchar_t szName[64] = {};
    if (GetClipboardFormatNameW(nFormat, szName, 63) <= 0)
    {
        return false;
    }
    CString strName(szName);
    return strName == L"Tarvessa Tree Data" || strName == L"Tarvessa Tree Data v100" ||
           strName == L"Tarvessa Note Data";
}

// The editor's operation for a main-window command id; false when none.
bool RunEditorOperation(CFxEdit* pEditor, UINT nId)
{
    // The result tells the caller whether an operation was started, not whether it succeeded; the
    // caller uses it to decide about the focus.
    switch (nId)
    {
    case IDM_EDIT_FIND: pEditor->OnFind(); break;
    case IDM_EDIT_FIND_NEXT: pEditor->FindNext(); break;
    case IDM_EDIT_REPLACE: pEditor->OnReplace(); break;
    case IDM_EDIT_CHECK_SPELLING: pEditor->SpellCheck(); break;
    case IDM_EDIT_STAMP_DATE:
    case IDM_EDIT_STAMP_TIME:
    case IDM_EDIT_INSERT_ATTACHMENT:
    case IDM_EDIT_INSERT_FILE_LINK:
    case IDM_EDIT_INSERT_IMAGE:
    case IDM_EDIT_INSERT_CHARACTER:
    case IDM_EDIT_INSERT_CHECKBOX:
    case IDM_EDIT_INSERT_ALARM:
    case IDM_EDIT_INSERT_TABLE:
    case IDM_EDIT_INSERT_HYPERLINK:
        // The insert commands are the editor's own command ids.
        pEditor->SendMessage(WM_COMMAND, MAKEWPARAM(nId, 0), 0);
        break;
    case IDM_EDIT_ADVANCED_TABIFY: pEditor->Indent(); break;
    case IDM_EDIT_ADVANCED_UNTABIFY: pEditor->Outdent(); break;
    case IDM_EDIT_ADVANCED_LINEUP: pEditor->MoveParagraphUp(); break;
    case IDM_EDIT_ADVANCED_LINEDOWN: pEditor->MoveParagraphDown(); break;
    case IDM_EDIT_CHANGE_CASE_UPPER: pEditor->ChangeCase(1); break;
    case IDM_EDIT_CHANGE_CASE_MIXED: pEditor->ChangeCase(2); break;
    case IDM_EDIT_CHANGE_CASE_LOWER: pEditor->ChangeCase(0); break;
    // The argument is the descending flag.
    case IDM_EDIT_SORT_ASCEND: pEditor->SortLines(false); break;
    case IDM_EDIT_SORT_DESCEND: pEditor->SortLines(true); break;
    default: return false;
    }
    return true;
}

// The editor's part of the pane-following commands.
void RunEditorPaneOperation(CFxEdit* pEditor, UINT nId)
{
    switch (nId)
    {
    case IDM_EDIT_CUT: pEditor->Cut(); break;
    case IDM_EDIT_COPY: pEditor->Copy(); break;
    // Zero names no particular format; OnPasteSpecialCommand passes the chosen one instead.
    case IDM_EDIT_PASTE: pEditor->Paste(0); break;
    case IDM_EDIT_SELECTALL:
        pEditor->SetFocus();
        pEditor->SelectAll();
        break;
    case IDM_EDIT_UNDO: pEditor->Undo(); break;
    case IDM_EDIT_REDO: pEditor->Redo(); break;
    default: break;
    }
}

// Accepts a null pointer and an object whose window does not exist yet. IsWindowVisible also
// checks the parents, so a pane inside a hidden main window counts as not visible.
bool IsVisibleWindow(const CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && ::IsWindowVisible(pWnd->m_hWnd);
}

} // namespace

// Only the low word is looked at, so a menu choice (high word 0) and an accelerator key (high word
// 1) run the same command. Ids outside the table go to the base class.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    if (CMainCommandTable::Find(nId) != nullptr)
    {
        RunCommand(nId);
        return TRUE;
    }
    return CBaseWnd::OnCommand(wParam, lParam);
}

// Looks the id up itself because it is also called directly, by the toolbar and by other handlers;
// an unknown id does nothing. Exceptions end here, and no result is returned, so a caller that
// depends on the command has to check its effect.
void CMainFrame::RunCommand(UINT nId)
{
    try
    {
        const MainCommand* pRow = CMainCommandTable::Find(nId);
        if (pRow != nullptr)
        {
            (this->*pRow->m_pfnHandler)(nId);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: command %u failed.", nId);
    }
}

void CMainFrame::OnNotBuiltCommand(UINT nId)
{
    // Disabled in every menu; a key or a posted id still lands here.
    LogPrintf(L"Info: command %u is not available in this version.", nId);
    PlayUISound(L"WarnMsg", 0, 170);
}

// Buttons 29 and 30 are back and forward in the tree's history. They return before the table is
// asked, even when there is nowhere to go. For other buttons a command id of 0 means that there is
// nothing to run.
void CMainFrame::OnToolbarAction(int nButton)
{
    try
    {
        if (nButton == 29 || nButton == 30)
        {
            CNotesTreeCtl* pTree = m_pTree;
            if (pTree != nullptr && nButton == 29 && pTree->CanGoBack())
            {
                pTree->GoBack();
            }
            else if (pTree != nullptr && nButton == 30 && pTree->CanGoForward())
            {
                pTree->GoForward();
            }
            return;
        }
        const UINT nId = CMainCommandTable::CommandOfToolbarButton(nButton);
        if (nId != 0)
        {
            RunCommand(nId);
        }
    }
    catch (...)
    {
    }
}

// ---- pane-following and editor commands ----

void CMainFrame::OnPaneCommand(UINT nId)
{
    const bool bFolderViewShown = IsVisibleWindow(m_pFolderView);
    // The target is chosen before ShowMainWindow below, which can activate the window and so move
    // the focus. The command thus follows the pane that was active when it was given.
    const PaneTarget target = CMainCommandTable::RoutePane(nId, m_nActivePane, bFolderViewShown);
    // These commands add something the user expects to see, so a minimized window or one in the
    // tray is brought up first. The others leave the window as it is.
    if (nId == IDM_EDIT_PASTE || nId == IDM_NEW_FOLDER || nId == IDM_NEW_NOTE)
    {
        ShowMainWindow();
    }
    const bool bBusy = nId == IDM_EDIT_CUT || nId == IDM_EDIT_COPY || nId == IDM_EDIT_PASTE;
    // The object has to be a named local: it lives until the end of the method, while a temporary
    // would be gone before the switch runs. Commands other than cut, copy and paste pass an empty
    // text.
    CStatusMessageScope busy(MainStatusPane, bBusy ? GetBusyStatusText(L"MAIN_WND_STATUS_WAIT") : CString(),
                             CString());
    // The tree and the folder view run the command id found by the routing, which may differ from
    // nId; the editor gets nId itself.
    switch (target.m_nKind)
    {
    case TargetTree:
        if (m_pTree != nullptr)
        {
            m_pTree->RunCommand(target.m_nCommand);
        }
        break;
    case TargetFolderView:
        if (m_pFolderView != nullptr)
        {
            m_pFolderView->RunCommand(static_cast<int>(target.m_nCommand));
        }
        break;
    case TargetFolderViewSelectAll:
        if (m_pFolderView != nullptr)
        {
            m_pFolderView->SetFocus();
            m_pFolderView->SelectAll();
        }
        break;
    case TargetEditor:
        if (m_pEditor != nullptr && IsVisibleWindow(m_pEditor))
        {
            RunEditorPaneOperation(m_pEditor, nId);
        }
        break;
    default:
        break;
    }
}

// Acts on the editor whichever pane is active, but only while the editor is visible.
void CMainFrame::OnEditorCommand(UINT nId)
{
    CFxEdit* pEditor = m_pEditor;
    if (pEditor == nullptr || !IsVisibleWindow(pEditor))
    {
        return;
    }
    // Here the focus is set before the operation and not again afterwards, unlike for the commands
    // below.
    if (nId == IDM_EDIT_SEARCH_IN_INTERNET)
    {
        pEditor->SetFocus();
        pEditor->SearchInInternet();
        return;
    }
    // An operation can run a dialog and its messages, during which the editor may be replaced.
    // Comparing the pointers does not touch the old object, and the focus is set only if it is
    // still the current editor.
    if (RunEditorOperation(pEditor, nId) && m_pEditor == pEditor)
    {
        pEditor->SetFocus();
    }
}

void CMainFrame::OnPasteSpecialCommand(UINT)
{
    const bool bEditorPane = m_nActivePane == PaneEditor;
    // The pane is remembered before the dialog opens, since m_nActivePane can change while it is
    // up. The paste goes to the pane for which the formats were offered.
    const int nPane = m_nActivePane;
    CPasteSpecialDlg dialog(this, !bEditorPane, bEditorPane, m_pLanguage);
    // OK with a format of 0 means that nothing was chosen and ends the command like Cancel.
    if (dialog.DoModal(true) != IDOK || dialog.GetChosenFormat() == 0)
    {
        return;
    }
    const UINT nFormat = dialog.GetChosenFormat();
    if (bEditorPane)
    {
        // Checked after the dialog, not before, because the editor's state may have changed while
        // it was open.
        if (m_pEditor != nullptr && IsVisibleWindow(m_pEditor) && m_pEditor->IsWindowEnabled() &&
            m_pEditor->CanPaste())
        {
            m_pEditor->SetFocus();
            m_pEditor->Paste(nFormat);
        }
        return;
    }
    // For the tree and the folder view the chosen format only decides whether to paste at all; the
    // paste commands below do not carry it. Choosing plain text here, for example, does nothing.
    if (!IsOwnClipboardFormat(nFormat))
    {
        return;
    }
    if (nPane == PaneFolderView && m_pFolderView != nullptr)
    {
        m_pFolderView->RunCommand(IDM_EDIT_PASTE);
    }
    else if (m_pTree != nullptr)
    {
        m_pTree->RunCommand(IDM_NOTESTREE_PASTE);
    }
}

void CMainFrame::OnPasteAsNewNoteCommand(UINT)
{
    // Tested before the note is created, so that an unusable clipboard does not leave an empty
    // note behind.
    if (!CFxEdit::IsPasteFormatAvailable(true))
    {
        PlayUISound(L"WarnMsg", 0, 170);
        return;
    }
    RunCommand(IDM_NEW_NOTE);
    // OnPaneCommand routes the paste by the active pane, so the editor has to be shown and focused
    // first; otherwise the clipboard could go to the tree or the folder view.
    if (ShowAndFocusEditor() != nullptr)
    {
        RunCommand(IDM_EDIT_PASTE);
        LogPrintf(L"Info: Clipboard pasted as a new note");
    }
}

// ---- tree commands ----

void CMainFrame::OnTreeCommand(UINT nId)
{
    if (m_pTree == nullptr)
    {
        return;
    }
    // Rename has a different id inside the tree; the other commands are passed on unchanged.
    m_pTree->RunCommand(nId == IDM_TREE_RENAME ? static_cast<UINT>(IDM_NOTESTREE_RENAME) : nId);
}

void CMainFrame::OnExpandCollapse(UINT nId)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (m_pTree == nullptr || pDataCenter == nullptr)
    {
        return;
    }
    CTreeNodeArray nodes;
    m_pTree->GetSelectedNodes(nodes);
    // The filter mode goes along with each call, so the folders are expanded or collapsed for the
    // view now shown.
    const int nView = m_pTree->GetFilterMode();
    bool bChanged = false;
    for (INT_PTR i = 0; i < nodes.GetSize(); ++i)
    {
        // Selected nodes that are not folders give null here and are skipped.
        CFolderItem* pFolder = dynamic_cast<CFolderItem*>(nodes[i]);
        if (pFolder == nullptr)
        {
            continue;
        }
        SaveEditorNote(false);
        // The |= evaluates the call for each folder even after one has reported a change; a
        // short-circuiting || would skip the remaining folders.
        bChanged |= nId == IDM_TREE_EXPAND_ALL ? pDataCenter->ExpandSubtree(pFolder, nView)
                                               : pDataCenter->CollapseSubtree(pFolder, nView);
    }
    // The tree is refreshed once after the loop, and not at all if no folder changed.
    if (bChanged)
    {
        m_pTree->RestoreTreeState(false, false);
    }
}

void CMainFrame::ToggleFilterView()
{
    try
    {
        if (m_pTree != nullptr)
        {
            // Any mode other than 0 is switched to 0, and 0 to 1. The filter state is updated
            // afterwards even when there is no tree.
            m_pTree->SetFilterMode(m_pTree->GetFilterMode() != 0 ? 0 : 1);
        }
        UpdateFilterState();
    }
    catch (...)
    {
    }
}

void CMainFrame::OnShowFiltered(UINT)
{
    ToggleFilterView();
}

// The list is emptied first, so old entries never remain, even when neither view exists. The
// folder view counts only while it is the active pane; with the editor active the tree's selection
// is returned.
void CMainFrame::GetCommandSelection(CTreeNodeArray& items)
{
    items.RemoveAll();
    if (m_nActivePane == PaneFolderView && m_pFolderView != nullptr)
    {
        m_pFolderView->GetSelectedNodes(items);
    }
    else if (m_pTree != nullptr)
    {
        m_pTree->GetSelectedNodes(items);
    }
}

// ---- view and tools ----

void CMainFrame::OnViewToggle(UINT nId)
{
    // The preference holds the state and is flipped first; the control, if it exists, then follows
    // it. Any id other than the two tested ones toggles the editor's format bar, so new toggles
    // need a branch of their own.
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs == nullptr)
    {
        return;
    }
    if (nId == IDM_VIEW_SHOW_STATUS_BAR)
    {
        pPrefs->m_bViewShowStatusBar = !pPrefs->m_bViewShowStatusBar;
        if (GetStatusBar() != nullptr)
        {
            GetStatusBar()->SetVisible(pPrefs->m_bViewShowStatusBar);
        }
        UpdateStatusBar();
    }
    else if (nId == IDM_VIEW_SHOW_MAIN_TOOLBAR)
    {
        pPrefs->m_bViewShowMainToolBar = !pPrefs->m_bViewShowMainToolBar;
        if (m_pMainToolBar != nullptr)
        {
            m_pMainToolBar->SetShown(pPrefs->m_bViewShowMainToolBar);
        }
    }
    else
    {
        pPrefs->m_bViewShowTextEditorToolBar = !pPrefs->m_bViewShowTextEditorToolBar;
        if (m_pEditor != nullptr)
        {
            m_pEditor->ShowFormatBar(pPrefs->m_bViewShowTextEditorToolBar);
        }
    }
    // Comes after the change, so that the rebuilt menu and the layout can use the new value.
    BuildMenuBar(true);
    RecalcLayout(false);
}

void CMainFrame::OnEnableSounds(UINT)
{
    CSoundManager* pSounds = CSoundManager::GetSoundManager();
    if (pSounds != nullptr)
    {
        pSounds->SetEnabled(!pSounds->IsEnabled());
    }
    ApplyAppearance();
}

void CMainFrame::OnShowReminders(UINT)
{
    CDataCenter* pDataCenter = CDataCenter::GetInstance();
    if (pDataCenter == nullptr)
    {
        return;
    }
    // Has to come before the next line, which uses m_pReminderWnd without a null check. The
    // address of the member is passed along too, so the called method can change the pointer.
    EnsureReminderWindow();
    m_pReminderWnd->ShowDueAlarms(pDataCenter->GetAlarmScheduler(), &m_pReminderWnd, true, true);
}

void CMainFrame::OnSkinCommand(UINT nId)
{
    // The cast gives null when the submenu is of another class, just as when there is no view
    // menu; the name lookup below is still called then.
    CSMenu* pSkins = m_pViewMenu != nullptr ? dynamic_cast<CSMenu*>(m_pViewMenu->GetSubMenu(IDM_SKINS_SUBMENU))
                                            : nullptr;
    CSkin* pSkin = CSkin::GetSkin();
    const CString strName = ChosenSkinName(pSkins, nId, GetCurrentSkinName());
    // The tests run in this order, so Load is called only with a name and a skin object. A skin
    // that fails to load ends the command here, and its name does not reach the preferences.
    if (strName.IsEmpty() || pSkin == nullptr || !pSkin->Load(strName, true))
    {
        return;
    }
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr)
    {
        pPrefs->m_strSkinThemeName = strName;
    }
    ApplyAppearance();
}

void CMainFrame::OnToolsOptions(UINT)
{
    COptionsDlg dialog(m_pLanguage);
    dialog.Execute(this, COptionsDlg::kPageDefaults);
}

// ---- help ----

void CMainFrame::OnHelpTopic(UINT nId)
{
    // Any id other than the two tested ones opens the keyboard shortcuts page.
    OpenOnlineHelp(nId == IDM_HELP_CONTENTS          ? L"contents"
                   : nId == IDM_HELP_KEYB_USAGE_IDEAS ? L"usage-ideas"
                                                      : L"keyboard-shortcuts");
}

// An id without an address opens nothing. The steps after the link belong to the promo command
// alone.
void CMainFrame::OnHelpWeb(UINT nId)
{
    const CString strAddress = GetHelpWebAddress(nId);
    if (!strAddress.IsEmpty())
    {
        OpenLink(strAddress, m_hWnd);
    }
    if (nId != IDM_PORTABLE_PROMO)
    {
        return;
    }
    CPrefs* pPrefs = GetAppPrefs();
    if (pPrefs != nullptr)
    {
        // Following the promo also sets the time of the last update check to now.
        pPrefs->m_dLastCheckForUpdatesDateTime = static_cast<double>(ClockNow());
    }
    if (m_pPromoImage != nullptr)
    {
        m_pPromoImage->ShowWindow(SW_HIDE);
        if (m_pLeftColumn != nullptr)
        {
            // Hiding alone would leave the image in the column's list of controls; it is taken out
            // before the layout is recalculated below.
            m_pLeftColumn->RemoveControl(m_pPromoImage);
        }
    }
    RecalcLayout(false);
}

void CMainFrame::OnHelpWizard(UINT)
{
    CFirstLaunchWizardDlg wizard(m_pLanguage);
    wizard.Execute(this);
}

void CMainFrame::OnShowMainWindowCommand(UINT)
{
    ShowMainWindow();
}
