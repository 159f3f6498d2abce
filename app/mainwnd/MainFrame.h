#pragma once

#include "Shared/controls/BaseWnd.h"
#include "Shared/core/AppEvents.h"
#include "Shared/core/RecordId.h"
#include "app/model/ImportedItem.h"

class CAlarmReminderDlg;
class CExternalFileInfo;
class CFolderViewList;
class CFxEdit;
class CLanguage;
class CMenuBar;
class CNoteItem;
class CNoteUndoCache;
class CNotesTreeCtl;
class CRichTextAttachment;
class CRichTextDocument;
class CSMenu;
class CSplitterCtl;
class CSStatusBar;
class CSToolBar;
class CStaticImage;
class CTrayIcon;
class CTreeNode;
class CTreeNodeArray;
struct CommandContext;
class CUILayout;

// The program's only top-level window: menu bar and main toolbar, the note
// tree, a splitter, and the editor (a note is selected) or the folder view
// (a folder is selected), with three status panes. Its class name is how a
// second process finds a running instance, so it is part of the external
// interface.
//
// The class is split by concern, one source file each:
//   MainFrame.cpp          construction, children, layout, title, accessors
//   MainFrameNotes.cpp     note selection, storing the open note, reloads
//   MainFrameMenu.cpp      the menu bar
//   MainFrameCommands.cpp  command handlers (through the command table)
//   MainFrameStates.cpp    enabled and checked states of commands
//   MainFrameMessages.cpp  key filter and private messages
//   MainFrameTimers.cpp    the five timers and the status panes
//   MainFrameClose.cpp     showing, closing
//   MainFrameEvents.cpp    application events
//   MainFrameAttachments.cpp  attachments changed in other programs
//   MainFrameTray.cpp      tray icon and menu, taskbar button, folder locking
//   MainFrameDialogs.cpp   file properties and about dialogs
class CMainFrame : public CBaseWnd, public CAppEventSink
{
    DECLARE_DYNAMIC(CMainFrame)
    DECLARE_MESSAGE_MAP()

public:
    static const wchar_t kWindowClassName[];
    static const ULONG_PTR kCopyDataOpenFile = 3443;
    // Pastes the clipboard as a new note (posted by a second start with
    // "/PasteClipboard").
    static const int kPasteAsNewNoteCommand = 2027;

    // Active pane: which child last had the keyboard focus.
    enum Pane
    {
        PaneTree = 0,
        PaneEditor = 1,
        PaneFolderView = 2
    };

    // Window timer ids.
    static const UINT_PTR kTimerAutosave = 37093;
    static const UINT_PTR kTimerBackup = 37194;
    static const UINT_PTR kTimerDelayedStart = 37295;
    static const UINT_PTR kTimerReminders = 37396;
    static const UINT_PTR kTimerStatus = 37497;

    // Status pane ids.
    static const int kPaneReady = 1;
    static const int kPaneCaret = 2;
    static const int kPaneReminders = 3;

    CMainFrame(bool bStartedByAutostart, CLanguage* pLanguage);
    ~CMainFrame() override;

    // ---- frame: MainFrame.cpp ----
    void RecalcLayout(bool bRefreshMetrics) override;
    void PlaceSplitter();
    void UpdateTitle();
    // Title, tray, command states, appearance, filter state, status bar.
    void RefreshAll();
    // Null (and nothing done) when the editor is not shown.
    CFxEdit* ShowAndFocusEditor();
    void SetAlwaysOnTop(bool bOn);
    bool IsConstructed() const { return m_bConstructed; }
    // True while the owned controls are being deleted: state updates stop.
    bool IsTearingDown();
    // The image above the tree is offered: old build, long use, no recent click.
    static bool ShouldShowPortablePromo();

    CNotesTreeCtl* GetTree() const { return m_pTree; }
    CFxEdit* GetEditor() const { return m_pEditor; }
    CFolderViewList* GetFolderView() const { return m_pFolderView; }
    CSToolBar* GetMainToolBar() const { return m_pMainToolBar; }
    CMenuBar* GetMenuBar() const { return m_pMenuBar; }
    CSplitterCtl* GetSplitter() const { return m_pSplitter; }
    CNoteUndoCache* GetUndoCache() const { return m_pUndoCache; }
    CLanguage* GetLanguage() const { return m_pLanguage; }
    int GetActivePane() const { return m_nActivePane; }
    void SetActivePane(int nPane) { m_nActivePane = nPane; }
    // The item shown on the right; null before the first selection.
    CTreeNode* GetCurrentItem() const { return m_pCurrentItem; }
    CAlarmReminderDlg* GetReminderWindow() const { return m_pReminderWnd; }

    // ---- note selection and saving: MainFrameNotes.cpp ----
    // Stores the view state and, when modified, the text of the open note.
    // False when the user cancelled the prompt or the store failed (then the
    // note stays open and modified and the user was told); a No to the
    // prompt drops the changes and answers true.
    bool SaveEditorNote(bool bNoPrompt);
    // Stores the open note, then a backup; false when either could not be
    // stored (the user was told, every time with bAlwaysTell).
    bool SaveAndBackup(bool bAlwaysTell = false);
    void OnTreeSelectionChanged();
    void OnEditorStructureChanged();
    // Loads the current note again (a change from elsewhere).
    void ReloadCurrentNote();
    // Forgets the current item (it was removed, or the file replaced).
    void ForgetCurrentItem();

    // ---- menus and commands: MainFrameMenu.cpp, MainFrameCommands.cpp ----
    void BuildMenuBar(bool bRefreshAfterwards);
    // Runs one command id as menus, toolbar, keys and posted commands do.
    void RunCommand(UINT nId);
    void OnToolbarAction(int nButton);
    void PrintSelection(bool bPreview);
    void ToggleFilterView();
    CSMenu* GetViewMenu() const { return m_pViewMenu; }
    CSMenu* GetToolsMenu() const { return m_pToolsMenu; }
    // The items a command applies to: the folder view's selected cards in
    // its pane, else the tree's selected items.
    void GetCommandSelection(CTreeNodeArray& items);
    // Adds the six menus to an empty bar; ppViewMenu and ppToolsMenu get the
    // View and Tools menus (either may be null).
    static void FillMenuBar(CMenuBar* pBar, CFxEdit* pEditor, CLanguage* pLanguage, bool bHasPassword,
                            CSMenu** ppViewMenu, CSMenu** ppToolsMenu);
    // Empties the menu and adds one item per non-empty path (at most 16), id
    // 1004 + the path's index.
    static void FillRecentFilesMenu(CSMenu* pMenu, const CStringArray& paths);
    // The command handlers: rows of CMainCommandTable, reached through RunCommand.
    void OnPaneCommand(UINT nId);
    void OnEditorCommand(UINT nId);
    void OnPasteSpecialCommand(UINT nId);
    void OnPasteAsNewNoteCommand(UINT nId);
    void OnFileNew(UINT nId);
    void OnFileOpen(UINT nId);
    void OnRecentFile(UINT nId);
    void OnFileSave(UINT nId);
    void OnFileSaveAs(UINT nId);
    void OnFileImport(UINT nId);
    void OnFileExport(UINT nId);
    void OnFileExit(UINT nId);
    void OnTreeCommand(UINT nId);
    void OnExpandCollapse(UINT nId);
    void OnViewToggle(UINT nId);
    void OnEnableSounds(UINT nId);
    void OnShowReminders(UINT nId);
    void OnSkinCommand(UINT nId);
    void OnShowFiltered(UINT nId);
    // Global search (MainFrameSearch.cpp).
    void OnToolsSearch(UINT nId);
    void OnToolsOptions(UINT nId);
    void OnHelpTopic(UINT nId);
    void OnHelpWeb(UINT nId);
    void OnHelpWizard(UINT nId);
    void OnShowMainWindowCommand(UINT nId);
    void OnNotBuiltCommand(UINT nId);
    // Tools: the password generator, inserting into the note editor.
    void OnToolsPasswordGenerator(UINT nId);
    // Printing: print (the folder view's items when it is the active pane)
    // and print preview.
    void OnPrintCommand(UINT nId);
    // Inserts import results at the active pane's place; the new note when
    // there was one record.
    CTreeNode* InsertImportedResults(const CImportedItemArray& items);
    // After New, Open or a recent file: a failed or cancelled switch opens
    // the previous file again (the program ends only when none can be open).
    void FinishFileSwitch(bool bSwitched, const CString& strPrevious, bool bHadFile);
    bool ReopenPreviousFile(const CString& strPrevious, bool bHadFile);

    // ---- file password and internal links: MainFramePasswordLinks.cpp ----
    // 1070 set, 1071 change, 1072 remove the data file's password.
    void OnFilePasswordCommand(UINT nId);
    // 2210: an item picked in the internal-link dialog goes into the note as
    // its "link://" text.
    void OnInsertInternalLinkCommand(UINT nId);

    // ---- synchronisation: MainFrameSync.cpp ----
    // 2751 the sync progress dialog, 2752 the sync configuration dialog, both
    // for the current item when it is a folder.
    void OnSyncCommand(UINT nId);

    // ---- command states: MainFrameStates.cpp ----
    void UpdateFileCommandStates();
    void UpdateEditCommandStates();
    void UpdateTreeCommandStates();
    void UpdateFilterState();
    void ApplyAppearance();
    void OnMenuBarSubmenu(UINT nTopLevelId);
    // What the state rules of the command table are evaluated against.
    CommandContext GetCommandContext();
    // Empties the menu and adds one item per name, id 25001 + index, the
    // current skin marked with image 0.
    static void FillSkinsMenu(CSMenu* pMenu, const CStringArray& names, const CString& strCurrent);
    void UpdateUndoTexts(CSMenu* pEdit, const CommandContext& context);
    void UpdateSearchInInternetItem(CSMenu* pEdit, const CommandContext& context);

    // ---- keys and private messages: MainFrameMessages.cpp ----
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- timers and status panes: MainFrameTimers.cpp ----
    void StartTimers();
    // Event 8: autosave and backup timers follow the preferences again.
    void RestartSaveTimers();
    void RunReminderTick();
    void EnsureReminderWindow();
    void UpdateStatusBar();
    void UpdateReadyPane();
    void UpdateCaretPane();
    void UpdateRemindersStatus();
    // One tick each of the autosave, backup and delayed-start timers.
    void RunAutosaveTick();
    void RunBackupTick();
    void RunDelayedStartTick();

    // ---- showing and closing: MainFrameClose.cpp ----
    bool CanClose(int nResult) override;
    void EndWindow(int nResult) override;
    void ShowMainWindow();
    // Taskbar button, visibility and tray icon follow the flags and
    // preferences; false after an exception.
    bool UpdateTrayState();

    // ---- update check: MainFrameUpdates.cpp ----
    void OnHelpUpdatesCheck(UINT nId);
    void StartUpdateCheckThread(bool bIncludeBeta);
    // Ends the reporting of a running check; called before the window goes.
    void StopUpdateCheck();
    // The update-available dialog for a found update (UI thread).
    void ShowUpdateAvailable(const CString& strHandOver);
    LRESULT OnUpdateCheckDone(WPARAM wParam, LPARAM lParam);

    // ---- scanner: MainFrameScanner.cpp ----
    void CreateScanner();
    void ReleaseScanner();
    bool IsScannerReady() const;
    void OnScanCommand(UINT nId);

    // ---- application events: MainFrameEvents.cpp ----
    bool OnAppEvent(const CAppEvent& event) override;

    // ---- tray, window state, messages of this process, file and about dialogs ----
    static const ULONG_PTR kCopyDataUpdateFound = 4299;
    // "Quillmarsh Organizer " + the path, cut in the middle to the tray's
    // 127 characters.
    static CString MakeTrayTooltip(const CString& strPath);
    bool IsHiddenToTray() const { return m_bHiddenToTray; }
    CTrayIcon* GetTrayIcon() const { return m_pTrayIcon; }
    CSMenu* GetTrayMenu() const { return m_pTrayMenu; }
    // Stores the open note and locks the unlocked protected folders again.
    void LockProtectedFolders();
    void OnFileProperties(UINT nId);
    void OnHelpAbout(UINT nId);
    // The update worker's five "::"-separated fields; false for another count.
    bool OnUpdateFound(const CString& strText);
    // Shows the update-available dialog with the five fields (available
    // version, running version, update type, download page, what's new);
    // true when it was shown. Set by the update dialogs; tests set their own.
    typedef bool (*UpdateNoticeHandler)(CWnd* pParent, const CStringArray& fields);
    static void SetUpdateNoticeHandler(UpdateNoticeHandler pfnHandler);

protected:
    // ---- message handlers (map in MainFrame.cpp) ----
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnTimer(UINT_PTR nIdEvent);
    void OnDestroy();
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData);
    LRESULT OnFormatBarAction(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuBarSubmenuMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnIconChosen(WPARAM wParam, LPARAM lParam);
    LRESULT OnScanImage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChangedMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnSplitterMoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnChildFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnFocusTree(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditorStructure(WPARAM wParam, LPARAM lParam);
    LRESULT OnEditorCaretMoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeFilterChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelayedStart(WPARAM wParam, LPARAM lParam);
    // ---- tray and messages of this process ----
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayMenu(WPARAM wParam, LPARAM lParam);
    // WM_COPYDATA with the raw wParam (the ticket of a send of this process).
    LRESULT OnCopyDataMessage(WPARAM wParam, LPARAM lParam);

private:
    // ---- construction helpers: MainFrame.cpp ----
    void CreateFrameWindow();
    void CreateChildren();
    void AddLayoutCells();
    void RestorePlacement();
    void CreateToolBarAndStatusBar();
    void CreateEditor();
    void CreateTreeAndFolderView();
    void CreateSplitterAndPromo();
    void SubscribeEvents();
    // Options dialog: what it asks of the main window.
    void RegisterOptionsActions();
    // Skin distances times the skin scale; border 0 when maximised.
    int GetFrameBorder();
    int GetControlGap();
    // Stores the splitter's position as "MainWndTreeWidth".
    void StoreSplitterPosition();

    // ---- note selection helpers: MainFrameNotes.cpp ----
    void ShowNote(CNoteItem* pNote);
    void ShowFolder(CTreeNode* pFolder);
    // Undo history, body and view state into the editor; false when loading failed.
    bool LoadNoteIntoEditor(CNoteItem* pNote);
    void OpenAtSearchHit();
    // IDYES store, IDNO drop the changes, IDCANCEL stop.
    int AskSaveChanges();
    // Alarms, body and undo entry of the open note; false when a write failed.
    bool StoreEditorNote(CNoteItem* pNote);
    void StoreNoteAlarms(CNoteItem* pNote);
    void ReportSaveFailure();
    // Selects the current item in the tree again (a save before a selection change failed).
    void ReselectCurrentItem();
    bool OnItemChangedEvent(const CAppEvent& event);
    bool OnItemDeletedEvent(const CAppEvent& event);
    bool OnGotoItemEvent(const CRecordId& id);
    void OnFileClosingEvent();
    void OnFileOpenedEvent();
    void OnScannedImage(HGLOBAL hMemory);

    // ---- key actions: MainFrameMessages.cpp ----
    void RunKeyAction(int nAction);
    // Switches the filtering state; the selected item stays selected.
    void ToggleFilterKeepingSelection();

    // ---- attachments: MainFrameAttachments.cpp ----
    // An opened attachment changed on disk (the monitor's 3447): offers to
    // take the file back into its note; always answers 0.
    LRESULT OnAttachmentChanged(const COPYDATASTRUCT* pData);
    void TakeChangedAttachment(const CExternalFileInfo& info, CNoteItem* pNote);
    bool AskTakeChangedAttachment(const CExternalFileInfo& info);
    static CRichTextAttachment* FindChangedAttachment(CRichTextDocument& document, const CExternalFileInfo& info);
    void BringToFront();

    // ---- tray and closing: MainFrameTray.cpp, MainFrameClose.cpp ----
    bool IsRealExit();
    void UpdateTaskbarButton(bool bWanted);
    void ShowTrayIcon();
    void CreateTrayMenu();
    void ToggleFromTray();
    void OnSearchFilterEvent();
    void OnShowSearchHitsEvent();
    void OnMainToolbarChangedEvent();
    bool ShowUpdateAvailable(const CStringArray& fields);

    // Owned children live in the base's owned-controls list.
    CSToolBar* m_pMainToolBar;
    CMenuBar* m_pMenuBar;
    CSMenu* m_pToolsMenu;
    CSMenu* m_pViewMenu;
    CUILayout* m_pRowLayout;
    CUILayout* m_pLeftColumn;
    CUILayout* m_pRightColumn;
    CLanguage* m_pLanguage;
    CNotesTreeCtl* m_pTree;
    CStaticImage* m_pPromoImage;
    CSplitterCtl* m_pSplitter;
    CFxEdit* m_pEditor;
    CNoteUndoCache* m_pUndoCache;
    CFolderViewList* m_pFolderView;
    int m_nActivePane;
    CTreeNode* m_pCurrentItem;
    CRecordId m_idNoteBeingSaved;
    HICON m_hAppIcon;
    CBaseWnd* m_pSearchWnd;
    CAlarmReminderDlg* m_pReminderWnd;
    CSMenu* m_pTrayMenu;
    CTrayIcon* m_pTrayIcon;
    bool m_bStartedByAutostart;
    bool m_bHiddenToTray;
    bool m_bConstructed;
    bool m_bDelayedStartPosted;
    bool m_bExiting;
    UINT_PTR m_nAutosaveTimer;
    UINT_PTR m_nBackupTimer;
    UINT_PTR m_nDelayedStartTimer;
    UINT_PTR m_nRemindersTimer;
    UINT_PTR m_nStatusTimer;
    // A failing automatic backup is reported once until one succeeds.
    bool m_bBackupFailureReported;
    // ---- frame members ----
    bool m_bReselecting;
};

// The main window; null before it is created and after it is deleted.
CMainFrame* GetMainFrame();
// Its status bar; null without a main window.
CSStatusBar* GetMainStatusBar();
void UpdateMainTrayState();
// Counts the open file's folders and notes; 0 without a file. Either may be null.
void CountFileItems(int* pFolders, int* pNotes);
// The item-icon set of the icon menus: first icon, first command id, count.
void GetItemIconRange(int* pFirstIcon, int* pFirstCommandId, int* pCount);
// Right-to-left layout of the loaded language module (cached).
bool IsMirroredLayout(bool bRefresh);
// Stores the open note (with the prompt unless bNoPrompt), the tree state and
// the preferences. False when the user cancelled or the note could not be
// stored: the step that asked must stop.
bool CommitEditorText(bool bNoPrompt);
