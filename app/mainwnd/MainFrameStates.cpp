/*
 * Keeps the menus and the main toolbar in step with the editor, the tree, the folder view and the
 * preferences. GetCommandContext takes a snapshot of the current state; the command update
 * routines hand it to ApplyRules, which writes only the items whose rule the caller lists, so one
 * routine does not disturb another's items. The routines return during teardown and swallow
 * exceptions, so a failed update leaves some items in their former state. The clipboard is the
 * exception to the snapshot: OnMenuBarSubmenu asks it when the Edit menu opens.
 */
#include "MainFrame.h"

#include "FolderViewList.h"
#include "MainCommandTable.h"
#include "NotesTreeCtl.h"
#include "Shared/controls/MenuBar.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/Skin.h"
#include "Shared/themes/SkinList.h"
#include "Shared/themes/SoundManager.h"
#include "app/core/Prefs.h"

#include <algorithm>
#include <vector>

namespace
{
// Main toolbar buttons whose state the update routines set.
const int kButtonSave = 2;
const int kButtonUndo = 4;
const int kButtonRedo = 5;
const int kButtonFiltered = 17;
const int kButtonCollapse = 25;
const int kButtonExpand = 26;
const int kButtonBack = 29;
const int kButtonForward = 30;
const int kButtonReplace = 31;
const int kButtonFind = 32;
const int kButtonSounds = 34;

// IsWindowVisible also takes the parent windows into account, so a pane inside a hidden frame does
// not count as shown. A true result also tells the caller that the pointer is not null.
bool IsShown(const CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->m_hWnd != nullptr && ::IsWindowVisible(pWnd->m_hWnd);
}

CSMenu* MenuOfBar(CMenuBar* pBar, int nId)
{
    return pBar != nullptr ? pBar->GetSubMenu(nId) : nullptr;
}

CSMenu* SubMenuOf(CSMenu* pMenu, int nId)
{
    // The cast gives null both for a missing sub-menu and for one that is not a CSMenu, so callers
    // have a single case to test.
    return pMenu != nullptr ? dynamic_cast<CSMenu*>(pMenu->GetSubMenu(nId)) : nullptr;
}

// Sets every item of the menu (and its sub-menus) whose command's rule is
// one of the given rules.
void ApplyRules(CSMenu* pMenu, const CommandContext& context, std::initializer_list<int> rules)
{
    // Null is accepted so that callers can pass the result of MenuOfBar straight on.
    if (pMenu == nullptr)
    {
        return;
    }
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        if (CSMenu* pSub = dynamic_cast<CSMenu*>(pItem->m_pSubMenu))
        {
            ApplyRules(pSub, context, rules);
        }
        // An item with id 0, without a table row or with a rule outside the list keeps its state.
        // A sub-menu's header item passes through here too, after its children.
        const MainCommand* pRow = pItem->m_nId != 0 ? CMainCommandTable::Find(pItem->m_nId) : nullptr;
        if (pRow != nullptr && std::find(rules.begin(), rules.end(), pRow->m_nStateRule) != rules.end())
        {
            pItem->m_bEnabled = CMainCommandTable::IsEnabled(pRow->m_nStateRule, context);
        }
    }
}

void EnableButton(CSToolBar* pBar, int nButton, bool bEnable)
{
    if (pBar != nullptr)
    {
        pBar->EnableButton(nButton, bEnable);
    }
}

// The installed skins and theme variants, sorted; read once per process
// (again only while it is empty).
const CStringArray& SkinNames()
{
    // The reference handed out stays valid for the whole process. FillSkinsMenu derives command
    // ids from the positions in this array, so its order must not change while a menu built from
    // it is in use.
    static CStringArray names;
    if (names.IsEmpty())
    {
        CSkinList list;
        std::vector<CString> sorted;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            sorted.push_back(list.GetThemeName(i));
        }
        std::sort(sorted.begin(), sorted.end(), [](const CString& a, const CString& b) { return a < b; });
        for (const CString& name : sorted)
        {
            names.Add(name);
        }
    }
    return names;
}
} // namespace

CommandContext CMainFrame::GetCommandContext()
{
    CommandContext context;
    CFxEdit* pEditor = m_pEditor;
    const bool bEditorShown = IsShown(pEditor);
    // The editor counts as active only when it is both the active pane and on screen; a hidden
    // editor may still be recorded as the active pane.
    context.m_bEditorActive = m_nActivePane == PaneEditor && bEditorShown;
    context.m_bEditorReadOnly = bEditorShown && pEditor->IsReadOnly();
    // Unlike the two flags above, this one does not ask whether the editor is visible, so it needs
    // its own null test.
    context.m_bEditorFullMode = pEditor != nullptr && pEditor->GetMode() == 0 && !pEditor->IsReadOnly();
    context.m_bScannerReady = IsScannerReady();
    // Asking the clipboard is slow under some window systems: it is asked
    // when the Edit menu opens (OnMenuBarSubmenu).
    context.m_bClipboardHasData = true;
    // Outside the active editor these four flags keep the values CommandContext is constructed
    // with.
    if (context.m_bEditorActive)
    {
        context.m_bEditorModified = pEditor->IsModified() != 0;
        context.m_bCanUndo = pEditor->CanUndo(nullptr);
        context.m_bCanRedo = pEditor->CanRedo(nullptr);
        context.m_bHasSearchText = CFxEdit::HasSearchText();
    }
    if (m_pTree != nullptr)
    {
        CTreeNode* pSelected = m_pTree->GetSelectedNode();
        context.m_bTreeFolder = pSelected != nullptr && pSelected->IsFolder();
        CTreeNodeArray nodes;
        m_pTree->GetSelectedNodes(nodes);
        // One folder among the selected nodes settles the answer, so the loop stops at the first.
        for (INT_PTR i = 0; i < nodes.GetSize() && !context.m_bAnySelectedFolder; ++i)
        {
            context.m_bAnySelectedFolder = nodes[i] != nullptr && nodes[i]->IsFolder();
        }
        context.m_bCanGoBack = m_pTree->CanGoBack();
        context.m_bCanGoForward = m_pTree->CanGoForward();
        context.m_bHasCurrentItem = pSelected != nullptr;
    }
    // This must come after the tree block, because it replaces the tree's answer. With a node
    // selected in the tree but no current node in the active folder view, the result is false.
    if (m_nActivePane == PaneFolderView)
    {
        context.m_bHasCurrentItem = m_pFolderView != nullptr && m_pFolderView->GetCurrentNode() != nullptr;
    }
    return context;
}

void CMainFrame::UpdateEditCommandStates()
{
    if (IsTearingDown())
    {
        return;
    }
    try
    {
        // One snapshot serves the menus and the toolbar, so a menu item and its button cannot
        // disagree within one update.
        const CommandContext context = GetCommandContext();
        CSMenu* pEdit = MenuOfBar(m_pMenuBar, IDM_MENU_EDIT);
        // The list is a named variable because its values must outlive the call below; an
        // initializer_list does not own them, but they live as long as this variable.
        const std::initializer_list<int> rules = {StateEditorActive, StateEditorWritable, StateEditorInsert,
                                                  StateEditorScan,   StatePaste,          StateFindNext,
                                                  StateUndo,         StateRedo,           StateSave};
        ApplyRules(pEdit, context, rules);
        ApplyRules(MenuOfBar(m_pMenuBar, IDM_MENU_FILE), context, {StateSave});
        ApplyRules(MenuOfBar(m_pMenuBar, IDM_MENU_TREE), context, {StateTreeFolder});
        // The headers of the three sub-menus below are set by id, all from the rule for a writable
        // editor.
        const bool bWritable = CMainCommandTable::IsEnabled(StateEditorWritable, context);
        if (pEdit != nullptr)
        {
            pEdit->EnableItem(IDM_EDIT_INSERT_SUBMENU, bWritable);
            pEdit->EnableItem(IDM_EDIT_ADVANCED, bWritable);
            pEdit->EnableItem(IDM_EDIT_CHANGE_CASE, bWritable);
            // This call and the next use pEdit without testing it, so they must stay inside the
            // null check.
            UpdateUndoTexts(pEdit, context);
            UpdateSearchInInternetItem(pEdit, context);
        }
        CSMenu* pTree = MenuOfBar(m_pMenuBar, IDM_MENU_TREE);
        if (pTree != nullptr)
        {
            pTree->EnableItem(IDM_ITEM_SORT_FOLDER_BY, context.m_bTreeFolder);
        }
        CSToolBar* pBar = m_pMainToolBar;
        EnableButton(pBar, kButtonSave, CMainCommandTable::IsEnabled(StateSave, context));
        EnableButton(pBar, kButtonUndo, CMainCommandTable::IsEnabled(StateUndo, context));
        EnableButton(pBar, kButtonRedo, CMainCommandTable::IsEnabled(StateRedo, context));
        // Find and Replace follow the tree's selected node alone: a selected folder disables both
        // buttons, whichever pane is active.
        EnableButton(pBar, kButtonReplace, !context.m_bTreeFolder);
        EnableButton(pBar, kButtonFind, !context.m_bTreeFolder);
    }
    catch (...)
    {
    }
}

// Writes the labels of Undo and Redo. The editor may supply a text for the step concerned; if it
// is not active or leaves a string empty, the general text of the language file is used, so an old
// step's label does not linger.
void CMainFrame::UpdateUndoTexts(CSMenu* pEdit, const CommandContext& context)
{
    CString strUndo;
    CString strRedo;
    if (context.m_bEditorActive && m_pEditor != nullptr)
    {
        m_pEditor->CanUndo(&strUndo);
        m_pEditor->CanRedo(&strRedo);
    }
    if (strUndo.IsEmpty())
    {
        strUndo = CFxEdit::LocalText(m_pLanguage, L"MENU_EDIT_UNDO");
    }
    if (strRedo.IsEmpty())
    {
        strRedo = CFxEdit::LocalText(m_pLanguage, L"MENU_EDIT_REDO");
    }
    pEdit->SetItemText(IDM_EDIT_UNDO, strUndo);
    pEdit->SetItemText(IDM_EDIT_REDO, strRedo);
}

// The item exists only while the active editor supplies a label. It is added once, relabelled on
// later updates and removed as soon as there is no label.
void CMainFrame::UpdateSearchInInternetItem(CSMenu* pEdit, const CommandContext& context)
{
    CString strLabel;
    if (!context.m_bEditorActive || m_pEditor == nullptr || !m_pEditor->GetSearchInInternetMenuText(&strLabel) ||
        strLabel.IsEmpty())
    {
        pEdit->RemoveSearchItem();
        return;
    }
    // Without this lookup every update would append another copy of the item.
    if (pEdit->FindItem(IDM_EDIT_SEARCH_IN_INTERNET) != nullptr)
    {
        pEdit->SetSearchItemText(strLabel);
    }
    else
    {
        pEdit->AppendItem(strLabel, IDM_EDIT_SEARCH_IN_INTERNET, 8, true, IDM_EDIT_FIND);
    }
}

void CMainFrame::UpdateFileCommandStates()
{
    if (IsTearingDown())
    {
        return;
    }
    try
    {
        const CommandContext context = GetCommandContext();
        CSMenu* pFile = MenuOfBar(m_pMenuBar, IDM_MENU_FILE);
        ApplyRules(pFile, context, {StateExport});
        // Buttons of commands not built yet (search, print, scan) stay disabled.
        for (int nButton = 1; nButton <= kButtonSounds; ++nButton)
        {
            const UINT nId = CMainCommandTable::CommandOfToolbarButton(nButton);
            if (nId != 0 && !CMainCommandTable::IsBuilt(nId))
            {
                EnableButton(m_pMainToolBar, nButton, false);
            }
        }
        CSMenu* pRecent = SubMenuOf(pFile, IDM_FILE_RECENT_SUBMENU);
        CPrefs* pPrefs = GetAppPrefs();
        // A sub-menu was found only if pFile is not null, so pFile needs no test of its own inside
        // the block.
        if (pRecent != nullptr && pPrefs != nullptr)
        {
            FillRecentFilesMenu(pRecent, pPrefs->m_recentlyOpenedFiles);
            // The count is read after filling, so an empty list of recent files disables the
            // header.
            pFile->EnableItem(IDM_FILE_RECENT_SUBMENU, pRecent->GetItemCount() > 0);
        }
    }
    catch (...)
    {
    }
}

void CMainFrame::UpdateTreeCommandStates()
{
    if (IsTearingDown())
    {
        return;
    }
    try
    {
        const CommandContext context = GetCommandContext();
        ApplyRules(MenuOfBar(m_pMenuBar, IDM_MENU_TREE), context, {StateExpandCollapse});
        // The buttons use the same rule as the menu items above; Back and Forward come directly
        // from the tree's history flags.
        const bool bFolders = CMainCommandTable::IsEnabled(StateExpandCollapse, context);
        EnableButton(m_pMainToolBar, kButtonExpand, bFolders);
        EnableButton(m_pMainToolBar, kButtonCollapse, bFolders);
        EnableButton(m_pMainToolBar, kButtonBack, context.m_bCanGoBack);
        EnableButton(m_pMainToolBar, kButtonForward, context.m_bCanGoForward);
    }
    catch (...)
    {
    }
}

void CMainFrame::UpdateFilterState()
{
    if (IsTearingDown())
    {
        return;
    }
    try
    {
        const bool bFiltered = m_pTree != nullptr && m_pTree->GetFilterMode() != 0;
        CSMenuItem* pItem = m_pToolsMenu != nullptr ? m_pToolsMenu->FindItem(IDM_TOOLS_SHOWFILTERED) : nullptr;
        if (pItem != nullptr)
        {
            // The flag is written directly into the item, so the menu has to be told to repaint.
            // m_pToolsMenu cannot be null here, since the item was found in it.
            pItem->m_bChecked = bFiltered;
            m_pToolsMenu->Invalidate(FALSE);
        }
        if (m_pMainToolBar != nullptr)
        {
            m_pMainToolBar->CheckButton(kButtonFiltered, bFiltered);
        }
    }
    catch (...)
    {
    }
}

void CMainFrame::OnMenuBarSubmenu(UINT nTopLevelId)
{
    if (IsTearingDown() || nTopLevelId != IDM_MENU_EDIT)
    {
        return;
    }
    try
    {
        CSMenu* pEdit = MenuOfBar(m_pMenuBar, IDM_MENU_EDIT);
        if (pEdit == nullptr)
        {
            return;
        }
        // Paste follows the clipboard, which other programs change.
        CommandContext context = GetCommandContext();
        // Replaces the assumed true of GetCommandContext. A clipboard holding data in any format
        // counts, and an empty one gives 0 and disables Paste.
        context.m_bClipboardHasData = ::CountClipboardFormats() > 0;
        ApplyRules(pEdit, context, {StatePaste});
        // IsShown must stay first: it rejects a null editor before CanSort is called.
        const bool bSort = IsShown(m_pEditor) && m_nActivePane == PaneEditor && m_pEditor->CanSort();
        pEdit->EnableItem(IDM_EDIT_SORT, bSort);
        CSMenu* pSort = SubMenuOf(pEdit, IDM_EDIT_SORT);
        if (pSort != nullptr)
        {
            pSort->EnableItem(IDM_EDIT_SORT_ASCEND, bSort);
            pSort->EnableItem(IDM_EDIT_SORT_DESCEND, bSort);
        }
    }
    catch (...)
    {
    }
}

void CMainFrame::ApplyAppearance()
{
    if (IsTearingDown())
    {
        return;
    }
    try
    {
        CSMenu* pSkins = SubMenuOf(m_pViewMenu, IDM_SKINS_SUBMENU);
        if (pSkins != nullptr)
        {
            // The whole sub-menu is rebuilt, which is how the mark moves to the new skin after a
            // change.
            FillSkinsMenu(pSkins, SkinNames(), GetCurrentSkinName());
        }
        CSoundManager* pSounds = CSoundManager::GetSoundManager();
        if (m_pMainToolBar != nullptr)
        {
            m_pMainToolBar->CheckButton(kButtonSounds, pSounds != nullptr && pSounds->IsEnabled());
        }
    }
    catch (...)
    {
    }
}

// Each id is IDM_SKIN_FIRST plus the position in the names, so the third name gets IDM_SKIN_FIRST
// + 2; whoever handles the command must use the same order. If the current name is not in the
// list, no item is marked.
void CMainFrame::FillSkinsMenu(CSMenu* pMenu, const CStringArray& names, const CString& strCurrent)
{
    // Emptied first, since a second filling would otherwise repeat the names and their ids.
    pMenu->RemoveAll();
    for (int i = 0; i < static_cast<int>(names.GetSize()); ++i)
    {
        const bool bCurrent = names[i] == strCurrent;
        pMenu->AppendItem(names[i], IDM_SKIN_FIRST + i, bCurrent ? 0 : -1, true);
        // The image shows it; the flag tells it to whoever reads the menu.
        CSMenuItem* pItem = pMenu->FindItem(IDM_SKIN_FIRST + i);
        if (pItem != nullptr)
        {
            pItem->m_bChecked = bCurrent;
        }
    }
}
