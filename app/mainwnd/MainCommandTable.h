#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CMainFrame;

// Command ids of the main window (menu bar, toolbar, keys, tray, posted).
enum MainCommandId
{
    IDM_FILE_NEW = 1001,
    IDM_FILE_OPEN = 1002,
    IDM_FILE_RECENT_SUBMENU = 1003,
    IDM_FILE_RECENT_FIRST = 1004,
    IDM_FILE_RECENT_LAST = 1020,
    IDM_FILE_SAVE = 1050,
    IDM_FILE_SAVEAS = 1051,
    IDM_FILE_IMPORT = 1052,
    IDM_FILE_EXPORT = 1053,
    IDM_FILE_PROPERTIES = 1054,
    IDM_FILE_SET_PASSWORD = 1070,
    IDM_FILE_CHANGE_PASSWORD = 1071,
    IDM_FILE_DISABLE_PASSWORD = 1072,
    IDM_FILE_PRINT = 1080,
    IDM_FILE_PRINT_PREVIEW = 1081,
    IDM_FILE_EXIT = 1090,
    IDM_EDIT_UNDO = 2002,
    IDM_EDIT_REDO = 2003,
    IDM_EDIT_CUT = 2020,
    IDM_EDIT_COPY = 2021,
    IDM_EDIT_PASTE = 2022,
    IDM_EDIT_PASTE_SPECIAL = 2023,
    IDM_TREE_DELETE = 2024,
    IDM_EDIT_SELECTALL = 2025,
    IDM_PASTE_AS_NEW_NOTE = 2027,
    IDM_TREE_RENAME = 2030,
    IDM_TREE_ITEM_PROPERTIES = 2031,
    IDM_VIEW_SHOW_STATUS_BAR = 2071,
    IDM_VIEW_SHOW_MAIN_TOOLBAR = 2072,
    IDM_VIEW_SHOW_TEXT_EDITOR_TOOLBAR = 2073,
    IDM_ENABLE_SOUNDS = 2074,
    IDM_EDIT_FIND = 2100,
    IDM_EDIT_FIND_NEXT = 2101,
    IDM_EDIT_REPLACE = 2102,
    IDM_EDIT_CHECK_SPELLING = 2103,
    IDM_EDIT_INSERT_SUBMENU = 2200,
    IDM_EDIT_INSERT_FILE_LINK = 2204,
    IDM_EDIT_ADVANCED = 2300,
    IDM_EDIT_ADVANCED_TABIFY = 2301,
    IDM_EDIT_ADVANCED_UNTABIFY = 2302,
    IDM_EDIT_ADVANCED_LINEUP = 2303,
    IDM_EDIT_ADVANCED_LINEDOWN = 2304,
    IDM_EDIT_CHANGE_CASE = 2400,
    IDM_EDIT_CHANGE_CASE_UPPER = 2401,
    IDM_EDIT_CHANGE_CASE_MIXED = 2402,
    IDM_EDIT_CHANGE_CASE_LOWER = 2403,
    IDM_EDIT_SORT = 2408,
    IDM_EDIT_SORT_ASCEND = 2409,
    IDM_EDIT_SORT_DESCEND = 2410,
    IDM_NEW_NOTE = 2481,
    IDM_NEW_FOLDER = 2482,
    IDM_ITEM_SORT_FOLDER_BY = 2550,
    IDM_ITEM_SORT_BY_NAME = 2551,
    IDM_ITEM_SORT_BY_INV_SORT_ORDER = 2561,
    IDM_TREE_EXPAND_ALL = 2600,
    IDM_TREE_COLLAPSE_ALL = 2601,
    IDM_TOOLS_SEARCH = 2700,
    IDM_TOOLS_SHOWFILTERED = 2701,
    IDM_TOOLS_REMINDERS = 2702,
    IDM_TOOLS_PWD_GENERATOR = 2703,
    IDM_TOOLS_OPTIONS = 2704,
    IDM_SYNC_PROGRESS = 2751,
    IDM_SYNC_CONFIGURE = 2752,
    IDM_HELP_CONTENTS = 2800,
    IDM_HELP_KEYB_USAGE_IDEAS = 2801,
    IDM_HELP_KEYB_SHORTCUTS = 2804,
    IDM_HELP_WEB_FAQ = 2810,
    IDM_HELP_WEB_SUPPORT = 2811,
    IDM_HELP_WEB_FORUM = 2812,
    IDM_HELP_WEB_SUBMIT_BUG = 2813,
    IDM_HELP_WEB_HOMEPAGE = 2814,
    IDM_HELP_WEB_DOWNLOAD = 2815,
    IDM_HELP_WEB_WHATS_NEW = 2816,
    IDM_HELP_WIZARD = 2830,
    IDM_HELP_UPDATES_CHECK = 2832,
    IDM_PORTABLE_PROMO = 2833,
    IDM_HELP_ABOUT = 2840,
    IDM_SHOW_MAIN_WND = 2900,
    IDM_SKINS_SUBMENU = 25000,
    IDM_SKIN_FIRST = 25001,
    IDM_SKIN_LAST = 26001
};

// Top-level menu ids of the menu bar (Tools and Help have none).
enum MainMenuId
{
    IDM_MENU_FILE = 1000,
    IDM_MENU_EDIT = 2000,
    IDM_MENU_TREE = 2001,
    IDM_MENU_VIEW = 2070
};

// Commands the note tree handles itself (sent to it as WM_COMMAND).
enum NotesTreeCommand
{
    IDM_NOTESTREE_CUT = 1000,
    IDM_NOTESTREE_COPY = 1001,
    IDM_NOTESTREE_PASTE = 1002,
    IDM_NOTESTREE_DELETE = 1003,
    IDM_NOTESTREE_RENAME = 1005,
    IDM_NOTESTREE_PROPERTIES = 1007,
    IDM_NOTESTREE_NEW_FOLDER = 1008,
    IDM_NOTESTREE_NEW_NOTE = 1009
};

// When a command's items are enabled; the update routines evaluate it.
enum CommandStateRule
{
    StateAlways = 0,
    StateNotBuilt,        // its dialog or function comes later: always disabled
    StateEditorActive,    // E
    StateEditorWritable,  // E and not R
    StateEditorInsert,    // E, not R, full mode
    StateEditorScan,      // E, not R, scanner with a data source
    StatePaste,           // clipboard data and not (E and R)
    StateFindNext,        // E and a remembered search text
    StateUndo,            // E and something to undo
    StateRedo,            // E and something to redo
    StateSave,            // E and the editor's text modified
    StateTreeFolder,      // the tree's selected node is a folder
    StateExport,          // the active pane has a current item
    StateExpandCollapse,  // a selected tree node is a folder
    StateHistoryBack,
    StateHistoryForward,
    StateNotTreeFolder    // toolbar Find and Replace
};

// What the update routines know when they evaluate the rules.
struct CommandContext
{
    bool m_bEditorActive = false;    // E: the editor pane is active (and the editor shown)
    bool m_bEditorReadOnly = false;  // R: shown and read-only
    bool m_bEditorFullMode = false;  // M: rich mode and not read-only
    bool m_bEditorModified = false;
    bool m_bCanUndo = false;
    bool m_bCanRedo = false;
    bool m_bHasSearchText = false;
    bool m_bScannerReady = false;
    bool m_bTreeFolder = false;      // T
    bool m_bAnySelectedFolder = false;
    bool m_bHasCurrentItem = false;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    bool m_bClipboardHasData = false; // any format on the clipboard (true when not asked)
};

// Where a pane-following command goes.
enum PaneTargetKind
{
    TargetNothing = 0,
    TargetTree,        // WM_COMMAND m_nCommand to the note tree
    TargetEditor,      // the editor's own operation for the command
    TargetFolderView,  // WM_COMMAND m_nCommand to the folder view
    TargetFolderViewSelectAll
};

struct PaneTarget
{
    int m_nKind = TargetNothing;
    UINT m_nCommand = 0;
};

// One row: the id range it covers, the handler RunCommand calls, the state
// rule, whether it follows the active pane, and whether it is built.
struct MainCommand
{
    UINT m_nFirst;
    UINT m_nLast;
    void (CMainFrame::*m_pfnHandler)(UINT nId);
    int m_nStateRule;
    bool m_bFollowsPane;
};

// The one command table of the main window: menus, toolbar, keys and posted
// commands all end in it, and the command states read its rules.
class CMainCommandTable
{
public:
    // The row whose range holds the id; null for an unknown id.
    static const MainCommand* Find(UINT nId);
    // False for ids whose dialog or function is not built yet (and unknown ids).
    static bool IsBuilt(UINT nId);
    static int GetRowCount();
    static const MainCommand& GetRow(int nIndex);
    // Whether a rule allows the command in this context.
    static bool IsEnabled(int nRule, const CommandContext& context);
    // Where a pane-following command goes for the active pane (0 tree,
    // 1 editor, 2 folder view); bFolderViewShown: a folder is shown.
    static PaneTarget RoutePane(UINT nId, int nPane, bool bFolderViewShown);
    // The command a main-toolbar button runs; 0 for none (29 and 30, the tree
    // history, are handled by the frame).
    static UINT CommandOfToolbarButton(int nButton);
};

// The maker's and the product's web sites (with a trailing "/"); settings
// the host may change at start-up.
struct MainWebSites
{
    CString m_strMaker = L"https://www.tarvessa.example/";
    CString m_strProduct = L"https://www.quillmarsh.example/";
};
void SetMainWebSites(const MainWebSites& sites);
const MainWebSites& GetMainWebSites();
// The address a help web command (2810-2816, 2833) opens; empty for other ids.
CString GetHelpWebAddress(UINT nId);
// The "what's new" query: "?v=%d.%2d.b%d" with blanks turned into "0".
CString FormatWhatsNewQuery(int nMajor, int nMinor, int nBuild);

class CSMenu;
// The skin name a skins-menu command chooses: the text of the item with the
// id; empty when there is no such item or it names the current skin.
CString ChosenSkinName(CSMenu* pSkinsMenu, UINT nId, const CString& strCurrent);
// The loaded skin's theme name, else its skin name; empty without a skin.
CString GetCurrentSkinName();
