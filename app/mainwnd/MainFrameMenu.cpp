/*
 * Builds the main window's menu bar from language keys, command ids and image numbers.
 * BuildMenuBar empties or creates the bar and passes it to FillMenuBar, which appends the
 * top-level menus and has one helper fill each of them. Most items go through AddItem, which asks
 * the command table whether the command is built and disables the item if not. The bar reflects
 * the password state and the view preferences at the time of building, so a change in these needs
 * another build or an update of the items.
 */
#include "MainFrame.h"

#include "MainCommandTable.h"
#include "Shared/controls/MenuBar.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/editor/win32/FxEdit.h"
#include "app/core/Prefs.h"
#include "app/model/DataCenter.h"

namespace
{
// One menu item: language key, id, image; a null key is a separator.
struct MenuRow
{
    LPCWSTR m_pszKey;
    int m_nId;
    int m_nImage;
};

// The ids are plain numbers here, running from 2551 to 2561 in display order. They must agree with
// the command table, because AddRows passes each one through AddItem, which looks it up there.
const MenuRow kSortFolderRows[] = {
    {L"MENU_ITEM_SORT_BY_NAME", 2551, -1},        {L"MENU_ITEM_SORT_BY_PRIORITY", 2552, -1},
    {L"MENU_ITEM_SORT_BY_COMPLETION", 2553, -1},  {L"MENU_ITEM_SORT_BY_SIZE", 2554, -1},
    {L"MENU_ITEM_SORT_BY_CREAT_DATE", 2555, -1},  {L"MENU_ITEM_SORT_BY_MODIF_DATE", 2556, -1},
    {L"MENU_ITEM_SORT_BY_ALARM_DATE", 2557, -1},  {L"MENU_ITEM_SORT_BY_TYPE", 2558, -1},
    {L"MENU_ITEM_SORT_BY_ICON", 2559, -1},        {L"MENU_ITEM_SORT_BY_COLOR", 2560, -1},
    {nullptr, 0, -1},                             {L"MENU_ITEM_SORT_BY_INV_SORT_ORDER", 2561, -1},
};

const MenuRow kHelpWebRows[] = {
    {L"MENU_HELP_WEB_FAQ", IDM_HELP_WEB_FAQ, 8},           {L"MENU_HELP_WEB_SUPPORT", IDM_HELP_WEB_SUPPORT, 8},
    {L"MENU_HELP_WEB_FORUM", IDM_HELP_WEB_FORUM, 8},       {L"MENU_HELP_WEB_SUBMIT_BUG", IDM_HELP_WEB_SUBMIT_BUG, 8},
    {nullptr, 0, -1},                                      {L"MENU_HELP_WEB_HOMEPAGE", IDM_HELP_WEB_HOMEPAGE, 8},
    {L"MENU_HELP_WEB_DOWNLOAD", IDM_HELP_WEB_DOWNLOAD, 8}, {L"MENU_HELP_WEB_WHATS_NEW", IDM_HELP_WEB_WHATS_NEW, 8},
};

CString Text(CLanguage* pLanguage, LPCWSTR pszKey)
{
    return CFxEdit::LocalText(pLanguage, pszKey);
}

// Adds an item; a command whose dialog is not built yet starts disabled.
void AddItem(CSMenu* pMenu, CLanguage* pLanguage, LPCWSTR pszKey, int nId, int nImage, bool bEnabled = true)
{
    // bEnabled can only take away: an item is enabled when the caller allows it and its command is
    // built. Undo is added with false and starts disabled even though its command may be built; an
    // item added with true still starts disabled when its command is not.
    pMenu->AppendItem(Text(pLanguage, pszKey), nId, nImage, bEnabled && CMainCommandTable::IsBuilt(nId));
}

// Taking the array by reference lets the compiler supply N, so the loop covers the whole table and
// a new row needs no count to be changed. A pointer to the rows would not compile here.
template <size_t N> void AddRows(CSMenu* pMenu, CLanguage* pLanguage, const MenuRow (&rows)[N])
{
    for (const MenuRow& row : rows)
    {
        if (row.m_pszKey == nullptr)
        {
            pMenu->AppendSeparator();
        }
        else
        {
            AddItem(pMenu, pLanguage, row.m_pszKey, row.m_nId, row.m_nImage);
        }
    }
}

// Check-style menus run a clicked item's command and close.
bool RunCheckedItem(CSMenu*, int)
{
    return true;
}

// Items added by others (the editor's insert items) whose command is not built.
void DisableUnbuiltItems(CSMenu* pMenu)
{
    // The null test is part of the loop condition, so a null menu ends the call at once. This is
    // what stops the recursion below at items without a submenu.
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        // Submenus are handled before the item itself. The cast gives null both for no submenu and
        // for one that is not a CSMenu, and the call then does nothing.
        DisableUnbuiltItems(dynamic_cast<CSMenu*>(pItem->m_pSubMenu));
        // An item is disabled only when the command table knows its id and reports it as not
        // built. Items with id 0 and ids that the table does not list keep their state, so an
        // editor command of its own stays usable.
        if (pItem->m_nId != 0 && CMainCommandTable::Find(pItem->m_nId) != nullptr &&
            !CMainCommandTable::IsBuilt(pItem->m_nId))
        {
            pItem->m_bEnabled = FALSE;
        }
    }
}

void FillFileMenu(CSMenu* pMenu, CLanguage* pLanguage, bool bHasPassword)
{
    AddItem(pMenu, pLanguage, L"MENU_FILE_NEW", IDM_FILE_NEW, 9);
    AddItem(pMenu, pLanguage, L"MENU_FILE_OPEN", IDM_FILE_OPEN, 11);
    // Appended without entries; FillRecentFilesMenu is the method that turns a list of paths into
    // items.
    pMenu->AppendSubMenu(Text(pLanguage, L"MENU_FILE_RECENT_FILES"), IDM_FILE_RECENT_SUBMENU, -1, false);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_FILE_SAVE", IDM_FILE_SAVE, 10);
    AddItem(pMenu, pLanguage, L"MENU_FILE_SAVEAS", IDM_FILE_SAVEAS, 28);
    pMenu->AppendSeparator();
    // A file with a password offers changing or disabling it, one without offers setting it. The
    // choice is made while building, so the menu has to be built again once the password state
    // changes.
    if (bHasPassword)
    {
        AddItem(pMenu, pLanguage, L"FILEPROPSDLG_CHANGEPWD_BTN", IDM_FILE_CHANGE_PASSWORD, 27);
        AddItem(pMenu, pLanguage, L"FILEPROPSDLG_DISABLEPWD_BTN", IDM_FILE_DISABLE_PASSWORD, 27);
    }
    else
    {
        AddItem(pMenu, pLanguage, L"FILEPROPSDLG_SETPWD_BTN", IDM_FILE_SET_PASSWORD, 27);
    }
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_FILE_PROPERTIES", IDM_FILE_PROPERTIES, 29);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_FILE_IMPORT", IDM_FILE_IMPORT, 30);
    AddItem(pMenu, pLanguage, L"MENU_FILE_EXPORT", IDM_FILE_EXPORT, 31);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_FILE_PRINT", IDM_FILE_PRINT, 20);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_FILE_EXIT", IDM_FILE_EXIT, -1);
}

// Adds the editing commands. Each submenu is filled through the pointer that AppendSubMenu
// returns, so its items must go to that pointer and not to pMenu.
void FillEditMenu(CSMenu* pMenu, CFxEdit* pEditor, CLanguage* pLanguage)
{
    // Undo and redo start disabled whatever the command table says; they have to be enabled later,
    // when there is something to undo or redo.
    AddItem(pMenu, pLanguage, L"MENU_EDIT_UNDO", IDM_EDIT_UNDO, 4, false);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_REDO", IDM_EDIT_REDO, 5, false);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_EDIT_CUT", IDM_EDIT_CUT, 1);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_COPY", IDM_EDIT_COPY, 2);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_PASTE", IDM_EDIT_PASTE, 3);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_PASTE_SPECIAL", IDM_EDIT_PASTE_SPECIAL, 32);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_SELECTALL", IDM_EDIT_SELECTALL, 33);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_EDIT_FIND", IDM_EDIT_FIND, 6);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_FIND_NEXT", IDM_EDIT_FIND_NEXT, 6);
    AddItem(pMenu, pLanguage, L"MENU_EDIT_REPLACE", IDM_EDIT_REPLACE, 7);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_EDIT_CHECK_SPELLING", IDM_EDIT_CHECK_SPELLING, 35);
    pMenu->AppendSeparator();
    CSMenu* pSort = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_EDIT_SORT"), IDM_EDIT_SORT, 45);
    AddItem(pSort, pLanguage, L"MENU_EDIT_SORT_ASCEND", IDM_EDIT_SORT_ASCEND, -1);
    AddItem(pSort, pLanguage, L"MENU_EDIT_SORT_DESCEND", IDM_EDIT_SORT_DESCEND, -1);
    CSMenu* pCase = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_EDIT_CHANGE_CASE"), IDM_EDIT_CHANGE_CASE, 36);
    AddItem(pCase, pLanguage, L"MENU_EDIT_CHANGE_CASE_UPPER", IDM_EDIT_CHANGE_CASE_UPPER, -1);
    AddItem(pCase, pLanguage, L"MENU_EDIT_CHANGE_CASE_MIXED", IDM_EDIT_CHANGE_CASE_MIXED, -1);
    AddItem(pCase, pLanguage, L"MENU_EDIT_CHANGE_CASE_LOWER", IDM_EDIT_CHANGE_CASE_LOWER, -1);
    CSMenu* pInsert = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_EDIT_INSERT"), IDM_EDIT_INSERT_SUBMENU, -1);
    // The editor appends these items itself, so they bypass the check in AddItem. The call below
    // makes up for that and must come after it, as it sees only the items already in the menu.
    CFxEdit::AppendInsertMenuItems(pInsert, pEditor, pLanguage);
    DisableUnbuiltItems(pInsert);
    CSMenu* pAdvanced = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_EDIT_ADVANCED"), IDM_EDIT_ADVANCED, -1);
    AddItem(pAdvanced, pLanguage, L"MENU_EDIT_ADVANCED_TABIFY", IDM_EDIT_ADVANCED_TABIFY, -1);
    AddItem(pAdvanced, pLanguage, L"MENU_EDIT_ADVANCED_UNTABIFY", IDM_EDIT_ADVANCED_UNTABIFY, -1);
    AddItem(pAdvanced, pLanguage, L"MENU_EDIT_ADVANCED_LINEUP", IDM_EDIT_ADVANCED_LINEUP, -1);
    AddItem(pAdvanced, pLanguage, L"MENU_EDIT_ADVANCED_LINEDOWN", IDM_EDIT_ADVANCED_LINEDOWN, -1);
}

void FillTreeMenu(CSMenu* pMenu, CLanguage* pLanguage)
{
    AddItem(pMenu, pLanguage, L"MENU_NEW_FOLDER", IDM_NEW_FOLDER, 14);
    AddItem(pMenu, pLanguage, L"MENU_NEW_NOTE", IDM_NEW_NOTE, 15);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_TREE_RENAME", IDM_TREE_RENAME, 17);
    AddItem(pMenu, pLanguage, L"MENU_TREE_DELETE", IDM_TREE_DELETE, 16);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_TREE_ITEM_PROPERTIES", IDM_TREE_ITEM_PROPERTIES, 29);
    pMenu->AppendSeparator();
    CSMenu* pSort = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_ITEM_SORT_FOLDER_BY"), IDM_ITEM_SORT_FOLDER_BY, 45);
    AddRows(pSort, pLanguage, kSortFolderRows);
    AddItem(pMenu, pLanguage, L"MENU_TREE_EXPAND_ALL", IDM_TREE_EXPAND_ALL, 21);
    AddItem(pMenu, pLanguage, L"MENU_TREE_COLAPSE_ALL", IDM_TREE_COLLAPSE_ALL, 22);
}

void AddCheckItem(CSMenu* pMenu, CLanguage* pLanguage, LPCWSTR pszKey, int nId, bool bChecked)
{
    // Passes true directly, without asking the command table as AddItem does, so these items start
    // enabled in any case.
    CSMenuItem* pItem = pMenu->AppendItem(Text(pLanguage, pszKey), nId, -1, true);
    // A snapshot of the setting: later changes to the preference do not reach the item by
    // themselves.
    pItem->m_bChecked = bChecked;
}

void FillViewMenu(CSMenu* pMenu, CLanguage* pLanguage)
{
    // Without preferences the three bars are all shown as unchecked rather than the menu being
    // left out.
    CPrefsBase* pPrefs = GetAppPrefs();
    pMenu->SetCheckStyle(true);
    pMenu->SetSelectionCallback(&RunCheckedItem);
    AddCheckItem(pMenu, pLanguage, L"MENU_VIEW_SHOW_STATUS_BAR", IDM_VIEW_SHOW_STATUS_BAR,
                 pPrefs != nullptr && pPrefs->m_bViewShowStatusBar);
    AddCheckItem(pMenu, pLanguage, L"MENU_VIEW_SHOW_MAIN_TOOLBAR", IDM_VIEW_SHOW_MAIN_TOOLBAR,
                 pPrefs != nullptr && pPrefs->m_bViewShowMainToolBar);
    AddCheckItem(pMenu, pLanguage, L"MENU_VIEW_SHOW_TEXT_EDITOR_TOOLBAR", IDM_VIEW_SHOW_TEXT_EDITOR_TOOLBAR,
                 pPrefs != nullptr && pPrefs->m_bViewShowTextEditorToolBar);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_REMINDERS", IDM_TOOLS_REMINDERS, 41);
    // Only the submenu itself is added here, with no skins in it; its id is the means to find it
    // again.
    pMenu->AppendSubMenu(Text(pLanguage, L"OPTIONSDLG_PAGE_SKINS"), IDM_SKINS_SUBMENU, 46);
}

void FillToolsMenu(CSMenu* pMenu, CLanguage* pLanguage)
{
    // Same style and callback as the View menu, though no item gets a check mark here. The caller
    // receives this menu through ppToolsMenu and can set marks later.
    pMenu->SetCheckStyle(true);
    pMenu->SetSelectionCallback(&RunCheckedItem);
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_SEARCH", IDM_TOOLS_SEARCH, 18);
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_SHOWFILTERED", IDM_TOOLS_SHOWFILTERED, 19);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_PWD_GENERATOR", IDM_TOOLS_PWD_GENERATOR, 27);
    pMenu->AppendSeparator();
    // Without these two items synchronisation could not be reached at all.
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_SYNC", IDM_SYNC_PROGRESS, -1);
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_SYNC_CONFIGURE", IDM_SYNC_CONFIGURE, -1);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_TOOLS_OPTIONS", IDM_TOOLS_OPTIONS, 12);
}

void FillHelpMenu(CSMenu* pMenu, CLanguage* pLanguage)
{
    AddItem(pMenu, pLanguage, L"MENU_HELP_CONTENTS", IDM_HELP_CONTENTS, 8);
    AddItem(pMenu, pLanguage, L"MENU_HELP_KEYB_USAGE_IDEAS", IDM_HELP_KEYB_USAGE_IDEAS, 8);
    AddItem(pMenu, pLanguage, L"MENU_HELP_KEYB_SHORTCUTS", IDM_HELP_KEYB_SHORTCUTS, 8);
    pMenu->AppendSeparator();
    // Has id 0, so unlike the recent files and skins submenus it cannot be told apart by its id.
    CSMenu* pWeb = pMenu->AppendSubMenu(Text(pLanguage, L"MENU_HELP_WEB"), 0, 8);
    AddRows(pWeb, pLanguage, kHelpWebRows);
    pMenu->AppendSeparator();
    AddItem(pMenu, pLanguage, L"MENU_HELP_WIZARD", IDM_HELP_WIZARD, -1);
    AddItem(pMenu, pLanguage, L"MENU_HELP_UPDATES_CHECK", IDM_HELP_UPDATES_CHECK, -1);
    AddItem(pMenu, pLanguage, L"MENU_HELP_ABOUT", IDM_HELP_ABOUT, 13);
}
} // namespace

// Works from its parameters alone and reads none of the frame's fields, so what the caller passes
// decides the whole content. It appends without clearing, so the bar must be empty on entry.
// Either out pointer may be null if the caller does not need that menu.
void CMainFrame::FillMenuBar(CMenuBar* pBar, CFxEdit* pEditor, CLanguage* pLanguage, bool bHasPassword,
                             CSMenu** ppViewMenu, CSMenu** ppToolsMenu)
{
    FillFileMenu(pBar->AppendSubMenu(Text(pLanguage, L"MENU_FILE"), IDM_MENU_FILE), pLanguage, bHasPassword);
    FillEditMenu(pBar->AppendSubMenu(Text(pLanguage, L"MENU_EDIT"), IDM_MENU_EDIT), pEditor, pLanguage);
    FillTreeMenu(pBar->AppendSubMenu(Text(pLanguage, L"MENU_TREE"), IDM_MENU_TREE), pLanguage);
    CSMenu* pView = pBar->AppendSubMenu(Text(pLanguage, L"MENU_VIEW"), IDM_MENU_VIEW);
    FillViewMenu(pView, pLanguage);
    CSMenu* pTools = pBar->AppendSubMenu(Text(pLanguage, L"MENU_TOOLS"), 0);
    FillToolsMenu(pTools, pLanguage);
    FillHelpMenu(pBar->AppendSubMenu(Text(pLanguage, L"MENU_HELP"), 0), pLanguage);
    if (ppViewMenu != nullptr)
    {
        *ppViewMenu = pView;
    }
    if (ppToolsMenu != nullptr)
    {
        *ppToolsMenu = pTools;
    }
}

// Replaces the content of the menu with the given paths. The ids it hands out are what
// OnRecentFile later turns back into list positions, so paths should be in the order of the stored
// recent list.
void CMainFrame::FillRecentFilesMenu(CSMenu* pMenu, const CStringArray& paths)
{
    if (pMenu == nullptr)
    {
        return;
    }
    // Clearing first lets the menu be filled again and again without piling up old entries.
    pMenu->RemoveAll();
    // The smaller of list length and kMaxRecentFiles, so a longer list is cut off at the limit and
    // the ids stay within that many values.
    const int nCount = static_cast<int>(paths.GetSize()) < CPrefsBase::kMaxRecentFiles
                           ? static_cast<int>(paths.GetSize())
                           : CPrefsBase::kMaxRecentFiles;
    for (int i = 0; i < nCount; ++i)
    {
        if (!paths[i].IsEmpty())
        {
            // The id comes from the position in the list, not from the number of items shown. If
            // entry 1 of three is blank, the menu shows two items with offsets 0 and 2, and offset
            // 2 still leads to the third path.
            pMenu->AppendItem(paths[i], IDM_FILE_RECENT_FIRST + i, -1, true);
        }
    }
}

// Can be called at any time to bring the bar up to date; FinishFileSwitch does so after a file
// switch. The first call creates the bar, and later ones empty and refill the same object, so
// pointers to the bar itself stay valid while pointers to its menus do not.
void CMainFrame::BuildMenuBar(bool bRefreshAfterwards)
{
    try
    {
        if (m_pMenuBar != nullptr)
        {
            m_pMenuBar->RemoveAll();
        }
        else
        {
            m_pMenuBar = new CMenuBar(this);
            m_pMenuBar->SetMenuOwner(this);
            // Done only in the branch that creates the bar, so it is entered once in the list of
            // owned controls however often the menus are rebuilt.
            GetOwnedControls().Add(m_pMenuBar);
        }
        // Both pointed into the menus just removed. Resetting them before the refill means that an
        // exception in FillMenuBar leaves them null and not pointing to old menus.
        m_pViewMenu = nullptr;
        m_pToolsMenu = nullptr;
        CDataCenter* pDataCenter = CDataCenter::GetInstance();
        // The password is asked about only when a file is loaded; without one the File menu offers
        // to set a password.
        const bool bHasPassword =
            pDataCenter != nullptr && pDataCenter->IsDataLoaded() && pDataCenter->HasPassword(nullptr);
        FillMenuBar(m_pMenuBar, m_pEditor, m_pLanguage, bHasPassword, &m_pViewMenu, &m_pToolsMenu);
        // FALSE asks for a repaint without erasing the background first.
        m_pMenuBar->Invalidate(FALSE);
        if (bRefreshAfterwards)
        {
            RefreshAll();
        }
    }
    catch (...)
    {
        // The exception ends here, so the caller goes on with a bar that may be partly filled. The
        // next call starts by clearing it.
        LogPrintf(L"Error: the menu bar could not be built.");
    }
}
