/*
 * Holds the main window's commands as data: which handler and enabling rule belong to an id, which
 * pane receives it and which toolbar button sends it. A command is looked up with Find, its rule
 * is judged by IsEnabled against a context the caller fills in, and RoutePane gives the target for
 * commands that depend on the active pane. These lookups change nothing. The only state is the set
 * of web site addresses, which should be set before a help address is asked for. The remaining
 * functions work out help addresses and skin names.
 */
#include "MainCommandTable.h"

#include "MainFrame.h"
#include "Shared/controls/SMenu.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/Skin.h"

namespace
{
using F = CMainFrame;

// Rows are searched in order: single ids before the ranges that hold them.
const MainCommand kCommands[] = {
    // Commands that follow the active pane.
    {IDM_EDIT_CUT, IDM_EDIT_CUT, &F::OnPaneCommand, StateAlways, true},
    {IDM_EDIT_COPY, IDM_EDIT_COPY, &F::OnPaneCommand, StateAlways, true},
    {IDM_EDIT_PASTE, IDM_EDIT_PASTE, &F::OnPaneCommand, StatePaste, true},
    {IDM_TREE_DELETE, IDM_TREE_DELETE, &F::OnPaneCommand, StateAlways, true},
    {IDM_EDIT_SELECTALL, IDM_EDIT_SELECTALL, &F::OnPaneCommand, StateAlways, true},
    {IDM_NEW_FOLDER, IDM_NEW_FOLDER, &F::OnPaneCommand, StateAlways, true},
    {IDM_NEW_NOTE, IDM_NEW_NOTE, &F::OnPaneCommand, StateAlways, true},
    {IDM_EDIT_UNDO, IDM_EDIT_UNDO, &F::OnPaneCommand, StateUndo, true},
    {IDM_EDIT_REDO, IDM_EDIT_REDO, &F::OnPaneCommand, StateRedo, true},
    {IDM_TREE_ITEM_PROPERTIES, IDM_TREE_ITEM_PROPERTIES, &F::OnPaneCommand, StateAlways, true},
    {IDM_FILE_PRINT, IDM_FILE_PRINT_PREVIEW, &F::OnPrintCommand, StateAlways, false},
    {IDM_EDIT_PASTE_SPECIAL, IDM_EDIT_PASTE_SPECIAL, &F::OnPasteSpecialCommand, StatePaste, false},
    {IDM_PASTE_AS_NEW_NOTE, IDM_PASTE_AS_NEW_NOTE, &F::OnPasteAsNewNoteCommand, StateAlways, false},

    // Editor operations.
    {IDM_EDIT_FIND, IDM_EDIT_FIND, &F::OnEditorCommand, StateEditorActive, false},
    {IDM_EDIT_FIND_NEXT, IDM_EDIT_FIND_NEXT, &F::OnEditorCommand, StateFindNext, false},
    {IDM_EDIT_REPLACE, IDM_EDIT_CHECK_SPELLING, &F::OnEditorCommand, StateEditorWritable, false},
    {IDM_EDIT_SEARCH_IN_INTERNET, IDM_EDIT_SEARCH_IN_INTERNET, &F::OnEditorCommand, StateEditorActive, false},
    {IDM_EDIT_STAMP_DATE, IDM_EDIT_STAMP_TIME, &F::OnEditorCommand, StateEditorWritable, false},
    {IDM_EDIT_INSERT_ATTACHMENT, IDM_EDIT_INSERT_ATTACHMENT, &F::OnEditorCommand, StateEditorInsert, false},
    {IDM_EDIT_INSERT_FILE_LINK, IDM_EDIT_INSERT_FILE_LINK, &F::OnEditorCommand, StateEditorInsert, false},
    {IDM_EDIT_INSERT_IMAGE, IDM_EDIT_INSERT_IMAGE, &F::OnEditorCommand, StateEditorInsert, false},
    // The internal link dialog comes later.
    {IDM_EDIT_INSERT_IMAGE_SCAN, IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE, &F::OnScanCommand, StateEditorScan, false},
    {IDM_EDIT_INSERT_CHARACTER, IDM_EDIT_INSERT_CHARACTER, &F::OnEditorCommand, StateEditorInsert, false},
    {IDM_EDIT_INSERT_INTERNAL_LINK, IDM_EDIT_INSERT_INTERNAL_LINK, &F::OnInsertInternalLinkCommand, StateEditorInsert,
     false},
    {IDM_EDIT_INSERT_CHECKBOX, IDM_EDIT_INSERT_TABLE, &F::OnEditorCommand, StateEditorInsert, false},
    {IDM_EDIT_INSERT_HYPERLINK, IDM_EDIT_INSERT_HYPERLINK, &F::OnEditorCommand, StateEditorInsert, false},
    {IDM_EDIT_ADVANCED_TABIFY, IDM_EDIT_ADVANCED_LINEDOWN, &F::OnEditorCommand, StateEditorWritable, false},
    {IDM_EDIT_CHANGE_CASE_UPPER, IDM_EDIT_CHANGE_CASE_LOWER, &F::OnEditorCommand, StateEditorWritable, false},
    {IDM_EDIT_SORT_ASCEND, IDM_EDIT_SORT_DESCEND, &F::OnEditorCommand, StateEditorWritable, false},

    // File.
    {IDM_FILE_NEW, IDM_FILE_NEW, &F::OnFileNew, StateAlways, false},
    {IDM_FILE_OPEN, IDM_FILE_OPEN, &F::OnFileOpen, StateAlways, false},
    {IDM_FILE_RECENT_FIRST, IDM_FILE_RECENT_LAST, &F::OnRecentFile, StateAlways, false},
    {IDM_FILE_SAVE, IDM_FILE_SAVE, &F::OnFileSave, StateSave, false},
    {IDM_FILE_SAVEAS, IDM_FILE_SAVEAS, &F::OnFileSaveAs, StateAlways, false},
    {IDM_FILE_IMPORT, IDM_FILE_IMPORT, &F::OnFileImport, StateAlways, false},
    {IDM_FILE_EXPORT, IDM_FILE_EXPORT, &F::OnFileExport, StateExport, false},
    {IDM_FILE_PROPERTIES, IDM_FILE_PROPERTIES, &F::OnFileProperties, StateAlways, false},
    {IDM_FILE_SET_PASSWORD, IDM_FILE_DISABLE_PASSWORD, &F::OnFilePasswordCommand, StateAlways, false},
    {IDM_FILE_EXIT, IDM_FILE_EXIT, &F::OnFileExit, StateAlways, false},

    // Tree.
    {IDM_TREE_RENAME, IDM_TREE_RENAME, &F::OnTreeCommand, StateAlways, false},
    {IDM_ITEM_SORT_BY_NAME, IDM_ITEM_SORT_BY_INV_SORT_ORDER, &F::OnTreeCommand, StateTreeFolder, false},
    {IDM_TREE_EXPAND_ALL, IDM_TREE_COLLAPSE_ALL, &F::OnExpandCollapse, StateExpandCollapse, false},

    // View.
    {IDM_VIEW_SHOW_STATUS_BAR, IDM_VIEW_SHOW_TEXT_EDITOR_TOOLBAR, &F::OnViewToggle, StateAlways, false},
    {IDM_ENABLE_SOUNDS, IDM_ENABLE_SOUNDS, &F::OnEnableSounds, StateAlways, false},
    {IDM_TOOLS_REMINDERS, IDM_TOOLS_REMINDERS, &F::OnShowReminders, StateAlways, false},
    {IDM_SKIN_FIRST, IDM_SKIN_LAST, &F::OnSkinCommand, StateAlways, false},

    // Tools: global search, password generator, options and synchronisation.
    {IDM_TOOLS_SEARCH, IDM_TOOLS_SEARCH, &F::OnToolsSearch, StateAlways, false},
    {IDM_TOOLS_SHOWFILTERED, IDM_TOOLS_SHOWFILTERED, &F::OnShowFiltered, StateAlways, false},
    {IDM_TOOLS_PWD_GENERATOR, IDM_TOOLS_PWD_GENERATOR, &F::OnToolsPasswordGenerator, StateAlways, false},
    {IDM_TOOLS_OPTIONS, IDM_TOOLS_OPTIONS, &F::OnToolsOptions, StateAlways, false},
    {IDM_SYNC_PROGRESS, IDM_SYNC_CONFIGURE, &F::OnSyncCommand, StateAlways, false},

    // Help: the update check and the about box come later.
    {IDM_HELP_CONTENTS, IDM_HELP_KEYB_USAGE_IDEAS, &F::OnHelpTopic, StateAlways, false},
    {IDM_HELP_KEYB_SHORTCUTS, IDM_HELP_KEYB_SHORTCUTS, &F::OnHelpTopic, StateAlways, false},
    {IDM_HELP_WEB_FAQ, IDM_HELP_WEB_WHATS_NEW, &F::OnHelpWeb, StateAlways, false},
    {IDM_PORTABLE_PROMO, IDM_PORTABLE_PROMO, &F::OnHelpWeb, StateAlways, false},
    {IDM_HELP_WIZARD, IDM_HELP_WIZARD, &F::OnHelpWizard, StateAlways, false},
    {IDM_HELP_UPDATES_CHECK, IDM_HELP_UPDATES_CHECK, &F::OnHelpUpdatesCheck, StateAlways, false},
    {IDM_HELP_ABOUT, IDM_HELP_ABOUT, &F::OnHelpAbout, StateAlways, false},
    {IDM_SHOW_MAIN_WND, IDM_SHOW_MAIN_WND, &F::OnShowMainWindowCommand, StateAlways, false},
};

// Taken from the array itself, so GetRowCount follows when rows are added or removed.
const int kCommandCount = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));

// Pane routing: the target for the tree (0), editor (1) and folder view (2).
struct PaneRow
{
    UINT m_nId;
    // Indexed by pane number, so the order tree, editor, folder view must be kept in each row.
    // Each target pairs a destination with the command id meant for it.
    PaneTarget m_targets[3];
};

// The same command can go by a different id in each pane: cut is IDM_NOTESTREE_CUT in the tree but
// stays IDM_EDIT_CUT in the folder view. Delete, properties and the two commands for new items go
// to the tree even when the editor is active.
const PaneRow kPaneRows[] = {
    {IDM_EDIT_CUT, {{TargetTree, IDM_NOTESTREE_CUT}, {TargetEditor, 0}, {TargetFolderView, IDM_EDIT_CUT}}},
    {IDM_EDIT_COPY, {{TargetTree, IDM_NOTESTREE_COPY}, {TargetEditor, 0}, {TargetFolderView, IDM_EDIT_COPY}}},
    {IDM_EDIT_PASTE, {{TargetTree, IDM_NOTESTREE_PASTE}, {TargetEditor, 0}, {TargetFolderView, IDM_EDIT_PASTE}}},
    {IDM_TREE_DELETE,
     {{TargetTree, IDM_NOTESTREE_DELETE}, {TargetTree, IDM_NOTESTREE_DELETE}, {TargetFolderView, IDM_TREE_DELETE}}},
    {IDM_TREE_ITEM_PROPERTIES,
     {{TargetTree, IDM_NOTESTREE_PROPERTIES},
      {TargetTree, IDM_NOTESTREE_PROPERTIES},
      {TargetFolderView, IDM_TREE_ITEM_PROPERTIES}}},
    {IDM_NEW_FOLDER,
     {{TargetTree, IDM_NOTESTREE_NEW_FOLDER}, {TargetTree, IDM_NOTESTREE_NEW_FOLDER}, {TargetFolderView, IDM_NEW_FOLDER}}},
    {IDM_NEW_NOTE,
     {{TargetTree, IDM_NOTESTREE_NEW_NOTE}, {TargetTree, IDM_NOTESTREE_NEW_NOTE}, {TargetFolderView, IDM_NEW_NOTE}}},
    {IDM_EDIT_SELECTALL, {{TargetFolderViewSelectAll, 0}, {TargetEditor, 0}, {TargetFolderViewSelectAll, 0}}},
    {IDM_EDIT_UNDO, {{TargetNothing, 0}, {TargetEditor, 0}, {TargetNothing, 0}}},
    {IDM_EDIT_REDO, {{TargetNothing, 0}, {TargetEditor, 0}, {TargetNothing, 0}}},
    {IDM_FILE_PRINT, {{TargetNothing, 0}, {TargetNothing, 0}, {TargetFolderView, IDM_FILE_PRINT}}},
};

// Main toolbar buttons 1-34 and their commands (0: none).
const UINT kToolbarCommands[] = {
    0,                                                   // 0
    IDM_FILE_NEW, IDM_FILE_SAVE, IDM_FILE_OPEN,          // 1-3
    IDM_EDIT_UNDO, IDM_EDIT_REDO, IDM_EDIT_CUT,          // 4-6
    IDM_EDIT_COPY, IDM_EDIT_PASTE, IDM_TOOLS_OPTIONS,    // 7-9
    IDM_HELP_CONTENTS, IDM_NEW_FOLDER, IDM_NEW_NOTE,     // 10-12
    IDM_TREE_DELETE, IDM_TREE_RENAME, 0,                 // 13-15
    IDM_TOOLS_SEARCH, IDM_TOOLS_SHOWFILTERED, IDM_FILE_PRINT, // 16-18
    0, 0, 0, 0, 0, 0,                                    // 19-24
    IDM_TREE_COLLAPSE_ALL, IDM_TREE_EXPAND_ALL, 0, 0,    // 25-28
    0, 0,                                                // 29-30: tree history
    IDM_EDIT_REPLACE, IDM_EDIT_FIND, IDM_EDIT_INSERT_IMAGE_SCAN, IDM_ENABLE_SOUNDS // 31-34
};

// Shared by the whole program and replaced as a whole by SetMainWebSites.
MainWebSites g_webSites;
} // namespace

// Both ends of a row's range belong to it, and the first row that holds the id wins, so a single
// id placed after a range containing it would never be found. The pointer leads into the constant
// table and stays valid; it is null for an id without a row.
const MainCommand* CMainCommandTable::Find(UINT nId)
{
    for (const MainCommand& row : kCommands)
    {
        if (nId >= row.m_nFirst && nId <= row.m_nLast)
        {
            return &row;
        }
    }
    return nullptr;
}

// False both for an id without a row and for a row marked StateNotBuilt, so callers need not tell
// the two apart.
bool CMainCommandTable::IsBuilt(UINT nId)
{
    const MainCommand* pRow = Find(nId);
    return pRow != nullptr && pRow->m_nStateRule != StateNotBuilt;
}

int CMainCommandTable::GetRowCount()
{
    return kCommandCount;
}

// The index is used as it is and must be from 0 to GetRowCount() - 1.
const MainCommand& CMainCommandTable::GetRow(int nIndex)
{
    return kCommands[nIndex];
}

// Depends only on the rule and the context passed in, so the caller must fill the context afresh
// for the answer to match the current state.
bool CMainCommandTable::IsEnabled(int nRule, const CommandContext& c)
{
    // The read-only flag counts only together with an active editor, so an inactive editor is
    // never writable here.
    const bool bEditorWritable = c.m_bEditorActive && !c.m_bEditorReadOnly;
    switch (nRule)
    {
    case StateAlways:
        return true;
    case StateEditorActive:
        return c.m_bEditorActive;
    case StateEditorWritable:
        return bEditorWritable;
    case StateEditorInsert:
        return bEditorWritable && c.m_bEditorFullMode;
    case StateEditorScan:
        return bEditorWritable && c.m_bScannerReady;
    case StatePaste:
        // A read-only editor blocks pasting only while it is active. With the tree active and a
        // read-only note open, paste stays enabled as long as the clipboard has data, because the
        // target is then the tree.
        return c.m_bClipboardHasData && !(c.m_bEditorActive && c.m_bEditorReadOnly);
    case StateFindNext:
        return c.m_bEditorActive && c.m_bHasSearchText;
    case StateUndo:
        return c.m_bEditorActive && c.m_bCanUndo;
    case StateRedo:
        return c.m_bEditorActive && c.m_bCanRedo;
    case StateSave:
        return c.m_bEditorActive && c.m_bEditorModified;
    case StateTreeFolder:
        return c.m_bTreeFolder;
    case StateExport:
        return c.m_bHasCurrentItem;
    case StateExpandCollapse:
        // One folder is enough, whether it is the tree's or part of the selection.
        return c.m_bTreeFolder || c.m_bAnySelectedFolder;
    case StateHistoryBack:
        return c.m_bCanGoBack;
    case StateHistoryForward:
        return c.m_bCanGoForward;
    case StateNotTreeFolder:
        return !c.m_bTreeFolder;
    default:
        return false; // StateNotBuilt and unknown rules
    }
}

// Compares the id exactly, unlike Find with its ranges, so each routed command needs its own row.
// An unknown id or pane gives a default PaneTarget, the same answer as for a select all that has
// nowhere to go.
PaneTarget CMainCommandTable::RoutePane(UINT nId, int nPane, bool bFolderViewShown)
{
    // Guards the index into m_targets, which has exactly three entries.
    if (nPane < 0 || nPane > 2)
    {
        return PaneTarget();
    }
    for (const PaneRow& row : kPaneRows)
    {
        if (row.m_nId != nId)
        {
            continue;
        }
        // A copy, so the caller can change its target without touching the table.
        PaneTarget target = row.m_targets[nPane];
        // Select all in the tree pane reaches the folder view only when shown.
        if (target.m_nKind == TargetFolderViewSelectAll && nPane == 0 && !bFolderViewShown)
        {
            return PaneTarget();
        }
        return target;
    }
    return PaneTarget();
}

// Returns 0 both for a button without a command and for a number outside the table. Button 8 gives
// IDM_EDIT_PASTE, button 15 gives 0 from the table and button 35 gives 0 because the last index is
// 34.
UINT CMainCommandTable::CommandOfToolbarButton(int nButton)
{
    const int nCount = static_cast<int>(sizeof(kToolbarCommands) / sizeof(kToolbarCommands[0]));
    return nButton > 0 && nButton < nCount ? kToolbarCommands[nButton] : 0;
}

// Copies the addresses, so the caller's structure need not live on.
void SetMainWebSites(const MainWebSites& sites)
{
    g_webSites = sites;
}

// Refers to the shared object itself, so a reference that is kept shows the values of a later
// SetMainWebSites call.
const MainWebSites& GetMainWebSites()
{
    return g_webSites;
}

CString FormatWhatsNewQuery(int nMajor, int nMinor, int nBuild)
{
    CString strQuery;
    // The width of 2 pads a one-digit minor number with a space, which the replacement turns into
    // a zero. 2, 5, 10 becomes "?v=2. 5.b10" and then "?v=2.05.b10", while a two-digit 17 is left
    // as it is. The padding is the only space in the text, so nothing else is changed.
    strQuery.Format(L"?v=%d.%2d.b%d", nMajor, nMinor, nBuild);
    strQuery.Replace(L" ", L"0");
    return strQuery;
}

// The paths are appended without a separator, so m_strMaker has to end with a slash. An id that is
// not a web command gives an empty string, which callers can take as nothing to open.
CString GetHelpWebAddress(UINT nId)
{
    const CString& strMaker = g_webSites.m_strMaker;
    switch (nId)
    {
    case IDM_HELP_WEB_FAQ:
        return strMaker + L"support/faq";
    // Support and bug reports lead to the same page.
    case IDM_HELP_WEB_SUPPORT:
    case IDM_HELP_WEB_SUBMIT_BUG:
        return strMaker + L"support/contact";
    case IDM_HELP_WEB_FORUM:
        return strMaker + L"forum/";
    case IDM_HELP_WEB_HOMEPAGE:
    case IDM_HELP_WEB_DOWNLOAD:
        // The product address is returned whole, for the home page and the download alike, with no
        // path added.
        return g_webSites.m_strProduct;
    case IDM_HELP_WEB_WHATS_NEW:
        // The version numbers are fixed here and give "?v=2.17.b1410", so they have to be changed
        // by hand with the program's version.
        return strMaker + L"whats-new" + FormatWhatsNewQuery(2, 17, 1410);
    case IDM_PORTABLE_PROMO:
        return strMaker + L"download/portable";
    default:
        return CString();
    }
}

// An empty result means there is nothing to switch to: no menu, no item with this id, or the skin
// already in use. A caller can therefore load a skin whenever the result is not empty.
CString ChosenSkinName(CSMenu* pSkinsMenu, UINT nId, const CString& strCurrent)
{
    CSMenuItem* pItem = pSkinsMenu != nullptr ? pSkinsMenu->FindItem(static_cast<int>(nId)) : nullptr;
    // The item's text serves as the skin's name, so the comparison works only if strCurrent is
    // written exactly as in the menu.
    if (pItem == nullptr || pItem->m_strText == strCurrent)
    {
        return CString();
    }
    return pItem->m_strText;
}

// Prefers the theme name and falls back to the skin name when the theme has none. Empty when no
// skin is loaded.
CString GetCurrentSkinName()
{
    CSkin* pSkin = CSkin::GetSkin();
    if (pSkin == nullptr)
    {
        return CString();
    }
    return pSkin->GetThemeName().IsEmpty() ? pSkin->GetSkinName() : pSkin->GetThemeName();
}
