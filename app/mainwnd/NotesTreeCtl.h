#pragma once

#include "Shared/core/OwnedControls.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/outline/TreeDataSource.h"
#include "Shared/outline/TreeNode.h"
#include "app/model/ImportedItem.h"

#include <functional>
#include <vector>

class CDataCenter;
class CFolderItem;
class CFxEdit;
class CItemExtAttributes;
class CSMenu;

// The main window's folder and note tree: a CTreeCtl over the data center's
// items with the filter banner, multi-selection and dragging on. It keeps
// the current item per filter mode in the data file's tree-state record,
// adds the program's keys, double click and right click, and owns the item
// context menu and its structure commands.
//
// Split by concern:
//   NotesTreeCtl.cpp          construction, tree state, filter mode, keys, mouse
//   NotesTreeCtlMenu.cpp      the context menu and attribute icon clicks
//   NotesTreeCtlCommands.cpp  cut, copy, paste, delete, rename, new items, imports
//   NotesTreeCtlAttributes.cpp item attributes, own reminder, folder password, sort
//   NotesTreeCtlDrops.cpp     the drag source, dropped files and file names
class CNotesTreeCtl : public CTreeCtl
{
    DECLARE_DYNAMIC(CNotesTreeCtl)
    DECLARE_MESSAGE_MAP()

public:
    // WM_COMMAND ids handled by the tree (its context menu sends them here).
    enum Command
    {
        kCmdCut = 1000,
        kCmdCopy = 1001,
        kCmdPaste = 1002,
        kCmdDelete = 1003,
        kCmdEmptyRecycleBin = 1004,
        kCmdRename = 1005,
        kCmdPropertiesMenu = 1006,
        kCmdItemProperties = 1007,
        kCmdNewFolder = 1008,
        kCmdNewNote = 1009,
        kCmdIconMenu = 1010,
        kCmdColorMenu = 1011,
        kCmdCaptionColor = 1012,
        kCmdBackColor = 1013,
        kCmdBold = 1014,
        kCmdTaskMenu = 1015,
        kCmdPriorityMenu = 1016,
        kCmdSortMenu = 1017,
        kCmdReadOnly = 1018,
        kCmdReminder = 1019,
        kCmdPriorityHigh = 1020,
        kCmdPriorityNormal = 1021,
        kCmdPriorityLow = 1022,
        kCmdPriorityIgnore = 1023,
        kCmdTaskDone = 1024,
        kCmdTaskOff = 1025,
        kCmdSetPassword = 1026,
        kCmdChangePassword = 1027,
        kCmdRemovePassword = 1028,
        kCmdSortFirst = 2551,
        kCmdSortLast = 2561
    };
    // Icon ids of the icon picker: tree icons 13-71 as ids 1000-1058.
    static const int kFirstUserIconId = 1000;
    static const int kUserIconCount = 59;
    static const int kFirstUserIconImage = 13;
    // Kinds NewItem takes (the item kinds of the data model).
    static const int kNewFolder = kTreeKindFolderItem;
    static const int kNewNote = kTreeKindNoteItem;

    // Shows and focuses the main window's note editor; null when it cannot.
    using EditorAccess = std::function<CFxEdit*()>;

    // Neither is owned; the language must be loaded.
    CNotesTreeCtl(CDataCenter* pDataCenter, CLanguage* pLanguage);
    ~CNotesTreeCtl() override;

    using CTreeCtl::Create;
    // Creates the window, turns dragging on and restores the tree state.
    BOOL Create(CWnd* pParent);

    // ---- tree state ----
    // Stores the filter mode and the current item of that mode (only with a
    // loaded file); commits an open rename, keeping it open.
    void SaveTreeState();
    // Applies the stored filter mode and selects that mode's item; bAsked is
    // passed on to CDataCenter::ReadTreeState.
    void RestoreTreeState(bool bNotify, bool bAsked);
    // Forgets the rows before the data file is switched.
    void ResetTree();

    // ---- overrides of the tree's virtual operations ----
    void SetFilterMode(int nMode) override;
    void OnFilterModeChanged() override;
    bool OnKeyDown(UINT nVirtKey) override;
    bool OnIconClicked(int nRow, int nIcon, CPoint point, bool bLeftButton) override;
    bool DeleteSelection(bool bConfirm, bool bWholeItems, bool bContentsOnly) override;
    // ---- drag and drop (NotesTreeCtlDrops.cpp) ----
    void OnStartDrag(const CTreeNodeArray& nodes) override;
    // Imports the dropped files that exist at the drop position.
    bool OnDropFiles(HDROP hDrop, CPoint point) override;
    // A note titled with the dropped path; a ".txt" file's text is its body.
    bool OnDropFileName(HGLOBAL hGlobal, CPoint point) override;
    CTreeDataSource& GetDataSource() { return m_dataSource; }
    // The paths of a dropped file list (HDROP), in order.
    static void GetDroppedPaths(HDROP hDrop, CStringArray& paths);
    // The "HTML Format" block of the selected notes' bodies, one after the
    // other (folders give none); empty without notes.
    static CStringA MakeNotesHtmlBlock(CTreeNodeArray& nodes);
    // OnSelectionChanged (true, true).
    virtual void NotifySelectionChanged();

    // ---- context menu ----
    void BuildContextMenu();
    void UpdateContextMenu();
    // Client coordinates; nothing without a current row.
    void ShowContextMenuAt(CPoint point);
    // The menu last built; null before the first.
    CSMenu* GetContextMenu() const { return m_pContextMenu; }
    void CloseContextMenu();

    // ---- commands ----
    // Runs a command id; false when the tree does not handle it.
    bool RunCommand(UINT nId);
    void CopySelection(bool bCut);
    void Paste();
    void EmptyRecycleBin();
    void RenameCurrent();
    void ShowItemProperties();
    // kNewFolder or kNewNote; the new node, or null when nothing was created.
    CTreeNode* NewItem(int nKind);
    // Where pasted and imported items go: the folder (null: nowhere) and
    // the index among its displayed children.
    int GetInsertTarget(CFolderItem*& pFolder);
    // Inserts import results by level at the folder and index (a null folder:
    // the insert target); selects the new note when there was one record.
    // The new note in that case, else null.
    CTreeNode* InsertImportedItems(const CImportedItemArray& results, CFolderItem* pFolder, int nIndex);

    // Whether the current item is the data file's recycle bin with children.
    bool CanEmptyRecycleBin();
    // Whether the clipboard holds tree data or Unicode text.
    static bool CanPasteClipboard();
    // Whether the tree carries the command out (the others come later and
    // stay disabled in the menu).
    static bool IsCommandBuilt(int nId);

    // ---- item attributes ----
    // Runs an attribute, reminder, folder password or sort command; false
    // for other ids.
    bool RunAttributeCommand(UINT nId);
    // Caption colour (the caption picker sent it) or background colour of
    // the selected items; kColorAutomatic clears it.
    void SetSelectedColor(COLORREF cr, bool bCaption);
    // A user icon id (1000-1058) for the selected items; below 1000: none.
    void SetSelectedIcon(int nIconId);
    // Runs the password dialog in a folder mode on the current folder.
    void EditFolderPassword(int nMode);

    void SetEditorAccess(EditorAccess access) { m_editorAccess = std::move(access); }
    CDataCenter* GetDataCenter() const { return m_pDataCenter; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    LRESULT OnColorChosen(WPARAM wParam, LPARAM lParam);
    LRESULT OnIconChosen(WPARAM wParam, LPARAM lParam);

private:
    bool IsSingleFolder();
    void SendFilterChanged();
    // Client x where the row's title text starts.
    int TextStartX(int nRow) const;
    bool IsOnAttributeIcon(int nRow, CPoint point) const;
    CString Text(LPCWSTR pszKey) const;
    CFxEdit* ShowEditor();
    void OpenContextMenuForCurrentRow();
    void OpenSortMenuByKey();
    void PopupMenuAt(const RECT& anchor);
    bool HandleKeyAction(int nAction, UINT nVirtKey);
    void AppendPropertiesMenu(CSMenu* pMenu, bool bSingleFolder);
    void AppendSortMenu(CSMenu* pMenu);
    void OpenSubMenuAt(int nId, CPoint point);
    void UpdateAttributeChecks(CTreeNode* pNode);
    void SelectAfterDelete(int nDepth, const std::vector<CRecordId>& above, const std::vector<CRecordId>& below,
                           CTreeNode* pContentsFolder);
    CTreeNode* CreateItemAt(int nKind, CFolderItem* pParent, int nIndex);
    // Where NewItem puts the item; false when nowhere.
    bool FindNewItemPlace(CFolderItem*& pParent, int& nIndex);
    bool PasteTreeData(CFolderItem* pFolder, int nIndex);
    // Applies the change to the attributes of every selected folder and
    // note; the change answers whether it altered the block, and only those
    // items are saved. The number of items changed.
    int ChangeSelectedAttributes(const std::function<bool(CItemExtAttributes&)>& change, bool bSoundEach);
    void ToggleReadOnly();
    void EditOwnReminder();
    void SortSelectedFolders(int nCommand);
    // The note OnDropFileName makes; null when nothing was made.
    CTreeNode* AddDroppedFileNameNote(const CString& strPath, const TreeDropPosition& pos);

    CDataCenter* m_pDataCenter;
    CSMenu* m_pContextMenu; // owned through m_owned
    COwnedControls m_owned;
    EditorAccess m_editorAccess;
    CTreeDataSource m_dataSource{this};
    // While the stored state is applied: no saving, no filter notification.
    bool m_bApplyingState = false;
};
