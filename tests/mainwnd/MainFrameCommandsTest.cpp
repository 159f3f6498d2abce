/*
 * Checks how a command id finds its target, its enabled state and its effect, first with tables of
 * cases against CMainCommandTable alone, then in an open main window. The window tests share a
 * fixture whose dialogs object answers from values set beforehand, so a command that asks for a
 * file runs to its end unattended. A typical window test opens the frame, selects a tree node,
 * sets the active pane, runs a command, then reads back the menus, the tree, the editor text or a
 * written file. Both the pane and the scripted answer must be set before RunCommand.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/ShellLayer.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/MainCommandTable.h"
#include "app/model/ModelDialogs.h"

#include <fstream>
#include <string>

namespace
{
// File dialogs and the cannot-open dialog answered from a script.
class ScriptedFileDialogs : public CModelDialogs
{
public:
    // Registration lasts as long as the object. Two of these alive together would not nest: the
    // destructor passes null, it does not put an earlier one back.
    ScriptedFileDialogs() { SetModelDialogs(this); }
    ~ScriptedFileDialogs() override { SetModelDialogs(nullptr); }
    int RunAuthDialog(int, CDataCenter&, CFolderItem*, CWnd*) override { return m_nAuthResult; }
    int RunCantOpenFileDialog(CDataCenter&, CWnd*) override
    {
        ++m_nCantOpenShown;
        return kCantOpenCancel;
    }
    // The answer string is also the result: while m_strFileAnswer is empty, the dialog counts as
    // cancelled.
    bool RunFileDialog(const FileDialogRequest&, CWnd*, CString& strPath) override
    {
        strPath = m_strFileAnswer;
        return !strPath.IsEmpty();
    }
    // An empty answer is added to the array as well; only the false result marks the cancel.
    bool RunFilesDialog(const FileDialogRequest&, CWnd*, CStringArray& paths) override
    {
        paths.Add(m_strFileAnswer);
        return !m_strFileAnswer.IsEmpty();
    }
    // Keeps the text and answers OK at once, so a test can check both that a failure was explained
    // and that a success stayed silent.
    int ShowMessage(const CString& strText, UINT, const CString&) override
    {
        m_messages.push_back(strText);
        return IDOK;
    }
    // A fixed answer keeps the state of the real keyboard out of the test run.
    bool IsShiftDown() override { return false; }

    // A password prompt is cancelled unless a test sets another result. The locked file among the
    // recent files relies on this default.
    int m_nAuthResult = kAuthCancel;
    int m_nCantOpenShown = 0;
    CString m_strFileAnswer;
    std::vector<CString> m_messages;
};

// Records what the launcher hands to the shell; nothing opens.
class RecordingShell : public CShellLayer
{
public:
    RecordingShell() { SetShellLayer(this); }
    ~RecordingShell() override { SetShellLayer(nullptr); }
    INT_PTR ShellExecute(HWND, LPCWSTR, LPCWSTR pszFile, int) override
    {
        m_opened.push_back(pszFile);
        // ShellExecute reports success with a value above 32, so the caller takes the launch as
        // done.
        return 42;
    }
    bool ShellExecuteEx(SHELLEXECUTEINFOW& info) override
    {
        m_opened.push_back(info.lpFile);
        return true;
    }
    std::vector<CString> m_opened;
};

// Binary mode keeps line ends as they are on disk. A file that does not open reads as an empty
// string, so a missing export fails the searches that follow instead of crashing.
std::string ReadBytes(const CString& strPath)
{
    std::ifstream file(strPath.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The stream closes on return, so the program under test can open the
// file straight away.
void WriteBytes(const CString& strPath, const std::string& bytes)
{
    std::ofstream file(strPath.GetString(), std::ios::binary);
    file << bytes;
}

// Every item of a menu and its sub-menus.
void CollectItems(CSMenu* pMenu, std::vector<CSMenuItem*>& items)
{
    // An item without a sub-menu makes the cast yield null, and the null test in the loop
    // condition ends the recursion there. Each item comes before the items of its own sub-menu.
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        items.push_back(pMenu->GetItem(i));
        CollectItems(dynamic_cast<CSMenu*>(pMenu->GetItem(i)->m_pSubMenu), items);
    }
}

// Starts one level down: the entries of the bar itself are not in the result, only what hangs
// below them.
std::vector<CSMenuItem*> AllItems(CMenuBar* pBar)
{
    std::vector<CSMenuItem*> items;
    for (int i = 0; i < pBar->GetItemCount(); ++i)
    {
        CollectItems(dynamic_cast<CSMenu*>(pBar->GetItem(i)->m_pSubMenu), items);
    }
    return items;
}

// Returns the first match in depth-first order, or null. Tests use the null to prove that an item
// is absent, and look items up again after a rebuild rather than keep the pointer.
CSMenuItem* FindItem(CMenuBar* pBar, int nId)
{
    for (CSMenuItem* pItem : AllItems(pBar))
    {
        if (pItem->m_nId == nId)
        {
            return pItem;
        }
    }
    return nullptr;
}

// The synchronisation commands: live, in the Tools menu.
const UINT kSyncCommands[] = {2751, 2752};
} // namespace

// Routing yields a target kind and the id to send there. Cut with pane 0 becomes IDM_NOTESTREE_CUT
// for the tree; with pane 2 it stays IDM_EDIT_CUT for the folder view; with pane 3, which matches
// no pane, it goes nowhere.
TEST(MainCommandTableTest, PaneCommandsGoToTheActivePane)
{
    struct Case
    {
        UINT nId;
        int nPane;
        // Select all from the tree is the one pairing of command and pane tried with both values:
        // true selects the cards, false does nothing.
        bool bFolderShown;
        int nKind;
        // Zero where no id is passed on: the editor, the folder view's Select all and the empty
        // target.
        UINT nCommand;
    };
    const Case cases[] = {
        {IDM_EDIT_CUT, 0, false, TargetTree, IDM_NOTESTREE_CUT},
        {IDM_EDIT_CUT, 1, false, TargetEditor, 0},
        {IDM_EDIT_CUT, 2, true, TargetFolderView, IDM_EDIT_CUT},
        {IDM_EDIT_COPY, 0, true, TargetTree, IDM_NOTESTREE_COPY},
        {IDM_EDIT_COPY, 1, false, TargetEditor, 0},
        {IDM_EDIT_PASTE, 0, false, TargetTree, IDM_NOTESTREE_PASTE},
        {IDM_EDIT_PASTE, 2, true, TargetFolderView, IDM_EDIT_PASTE},
        // Delete in the editor pane deletes the tree's selected items.
        {IDM_TREE_DELETE, 1, false, TargetTree, IDM_NOTESTREE_DELETE},
        {IDM_TREE_DELETE, 2, true, TargetFolderView, IDM_TREE_DELETE},
        {IDM_NEW_NOTE, 1, false, TargetTree, IDM_NOTESTREE_NEW_NOTE},
        {IDM_NEW_FOLDER, 2, true, TargetFolderView, IDM_NEW_FOLDER},
        // Select all from the tree reaches the folder view only when it is shown.
        {IDM_EDIT_SELECTALL, 0, true, TargetFolderViewSelectAll, 0},
        {IDM_EDIT_SELECTALL, 0, false, TargetNothing, 0},
        {IDM_EDIT_SELECTALL, 1, false, TargetEditor, 0},
        {IDM_EDIT_SELECTALL, 2, true, TargetFolderViewSelectAll, 0},
        // Undo and redo only in the editor.
        {IDM_EDIT_UNDO, 0, false, TargetNothing, 0},
        {IDM_EDIT_UNDO, 1, false, TargetEditor, 0},
        {IDM_EDIT_UNDO, 2, true, TargetNothing, 0},
        {IDM_EDIT_REDO, 0, true, TargetNothing, 0},
        {IDM_EDIT_REDO, 1, false, TargetEditor, 0},
        {IDM_EDIT_CUT, 3, false, TargetNothing, 0},
    };
    for (const Case& c : cases)
    {
        // The expectations below print only the compared values; the trace adds which row failed.
        SCOPED_TRACE(testing::Message() << c.nId << " pane " << c.nPane);
        const PaneTarget target = CMainCommandTable::RoutePane(c.nId, c.nPane, c.bFolderShown);
        EXPECT_EQ(c.nKind, target.m_nKind);
        EXPECT_EQ(c.nCommand, target.m_nCommand);
    }
}

TEST(MainCommandTableTest, StateRulesFollowTheActivePaneAndTheEditor)
{
    CommandContext tree;
    // Undo and search text are available here on purpose: Undo and Find next are still expected
    // off, so it must be the inactive editor that turns them off.
    tree.m_bCanUndo = true;
    tree.m_bHasSearchText = true;
    tree.m_bClipboardHasData = true;
    // Differs from the tree context in one flag, so a changed answer for Paste can come only from
    // the clipboard. Cut stays on.
    CommandContext emptyClipboard = tree;
    emptyClipboard.m_bClipboardHasData = false;
    CommandContext readOnly;
    readOnly.m_bEditorActive = true;
    readOnly.m_bEditorReadOnly = true;
    readOnly.m_bHasSearchText = true;
    readOnly.m_bClipboardHasData = true;
    CommandContext editor;
    // What is left unset counts too: without search text Find next is expected off, although the
    // editor is active and Undo is on.
    editor.m_bEditorActive = true;
    editor.m_bEditorFullMode = true;
    editor.m_bCanUndo = true;
    CommandContext scanner = editor;
    scanner.m_bScannerReady = true;
    struct Case
    {
        const CommandContext* pContext;
        UINT nId;
        bool bEnabled;
    };
    const Case cases[] = {
        // The tree active: clipboard commands and Select all on, editor commands off.
        {&tree, IDM_EDIT_CUT, true},
        {&tree, IDM_EDIT_COPY, true},
        {&tree, IDM_EDIT_PASTE, true},
        {&tree, IDM_EDIT_SELECTALL, true},
        {&tree, IDM_EDIT_UNDO, false},
        {&tree, IDM_EDIT_REDO, false},
        {&tree, IDM_EDIT_FIND, false},
        {&tree, IDM_EDIT_FIND_NEXT, false},
        {&tree, IDM_EDIT_REPLACE, false},
        // Nothing to paste.
        {&emptyClipboard, IDM_EDIT_PASTE, false},
        {&emptyClipboard, IDM_EDIT_PASTE_SPECIAL, false},
        {&emptyClipboard, IDM_EDIT_CUT, true},
        // A read-only note: no paste, Find stays, Replace goes.
        {&readOnly, IDM_EDIT_PASTE, false},
        {&readOnly, IDM_EDIT_PASTE_SPECIAL, false},
        {&readOnly, IDM_EDIT_FIND, true},
        {&readOnly, IDM_EDIT_FIND_NEXT, true},
        {&readOnly, IDM_EDIT_REPLACE, false},
        {&readOnly, IDM_EDIT_INSERT_TABLE, false},
        {&editor, IDM_EDIT_UNDO, true},
        {&editor, IDM_EDIT_REDO, false},
        {&editor, IDM_EDIT_FIND_NEXT, false},
        {&editor, IDM_EDIT_INSERT_TABLE, true},
        {&editor, IDM_EDIT_STAMP_DATE, true},
        {&editor, IDM_FILE_SAVE, false},
        // Scanning needs a scanner manager with a source.
        {&editor, IDM_EDIT_INSERT_IMAGE_SCAN, false},
        {&editor, IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE, false},
        {&scanner, IDM_EDIT_INSERT_IMAGE_SCAN, true},
        {&scanner, IDM_EDIT_INSERT_IMAGE_SCAN_SELECT_SOURCE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nId);
        const MainCommand* pRow = CMainCommandTable::Find(c.nId);
        // Must stop the test, as the row is dereferenced on the next line.
        ASSERT_NE(nullptr, pRow);
        // The row holds only the number of its rule; IsEnabled evaluates that rule against the
        // context of the case.
        EXPECT_EQ(c.bEnabled, CMainCommandTable::IsEnabled(pRow->m_nStateRule, *c.pContext));
    }
}

TEST(MainCommandTableTest, EveryCommandIsLiveAndTheSyncCommandsAreAlwaysEnabled)
{
    for (UINT nId : kSyncCommands)
    {
        SCOPED_TRACE(nId);
        ASSERT_NE(nullptr, CMainCommandTable::Find(nId)) << "every command has a row";
        // A default context has no active editor and no clipboard data, so a command enabled here
        // depends on none of those flags.
        EXPECT_TRUE(CMainCommandTable::IsEnabled(CMainCommandTable::Find(nId)->m_nStateRule, CommandContext()));
    }
    const UINT live[] = {1001, 1002, 1004, 1020, 1050, 1051, 1052, 1053, 1054, 1070, 1071, 1072, 1080, 1081, 1090,
                         2023, 2030, 2031, 2207, 2208, 2210, 2600, 2700, 2701, 2702, 2703, 2704, 2751, 2752, 2800,
                         2816, 2830, 2832, 2833, 2840, 25001, 26001};
    for (UINT nId : live)
    {
        SCOPED_TRACE(nId);
        EXPECT_TRUE(CMainCommandTable::IsBuilt(nId));
    }
    // 26001 is in the live list above and 26002 has no row, which pins the end of the range.
    EXPECT_EQ(nullptr, CMainCommandTable::Find(26002)) << "skin items beyond the range do nothing";
    EXPECT_EQ(nullptr, CMainCommandTable::Find(1021));
}

// Zero means that no command belongs to the number. That holds for 15 and 29 as well as for 35 and
// -1, so a caller may pass any of them and test the result, as the menu bar test does.
TEST(MainCommandTableTest, ToolbarButtonsRunTheirCommands)
{
    const std::pair<int, UINT> cases[] = {{1, IDM_FILE_NEW},       {2, IDM_FILE_SAVE},       {9, IDM_TOOLS_OPTIONS},
                                          {14, IDM_TREE_RENAME},   {17, IDM_TOOLS_SHOWFILTERED}, {25, IDM_TREE_COLLAPSE_ALL},
                                          {26, IDM_TREE_EXPAND_ALL}, {31, IDM_EDIT_REPLACE},    {34, IDM_ENABLE_SOUNDS},
                                          {15, 0},                 {29, 0},                  {35, 0},
                                          {-1, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, CMainCommandTable::CommandOfToolbarButton(c.first)) << c.first;
    }
}

TEST(MainCommandTableTest, TheWhatsNewLinkCarriesTheVersionPaddedWithZero)
{
    const CString strLink = GetHelpWebAddress(IDM_HELP_WEB_WHATS_NEW);
    EXPECT_EQ(GetMainWebSites().m_strMaker + L"whats-new?v=2.17.b1410", strLink);
    // The minor number is padded to two digits, 5 to 05, while the major number 3 and the build
    // number 12 are written as they are.
    EXPECT_EQ(CString(L"?v=3.05.b12"), FormatWhatsNewQuery(3, 5, 12));
    EXPECT_EQ(GetMainWebSites().m_strMaker + L"support/contact", GetHelpWebAddress(IDM_HELP_WEB_SUBMIT_BUG));
    EXPECT_EQ(GetMainWebSites().m_strProduct, GetHelpWebAddress(IDM_HELP_WEB_DOWNLOAD));
    // A command without a web page gives an empty string, not a null or a default address.
    EXPECT_TRUE(GetHelpWebAddress(IDM_HELP_CONTENTS).IsEmpty());
}

// ---- with the main window ----

class MainFrameCommandsTest : public MainFrameTest
{
protected:
    CMenuBar* Bar() { return m_pFrame->GetMenuBar(); }
    // Needs an open frame, since the File menu is dereferenced unchecked. A recent sub-menu of
    // another type comes back as null, which callers assert on.
    CSMenu* RecentMenu()
    {
        return dynamic_cast<CSMenu*>(Bar()->GetSubMenu(IDM_MENU_FILE)->GetSubMenu(IDM_FILE_RECENT_SUBMENU));
    }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so the scripted
    // answers hold for the whole test.
    ScriptedFileDialogs m_dialogs;
};

TEST_F(MainFrameCommandsTest, TheMenuBarHasSixMenusFromLanguageKeysAndNothingUnbuiltIsEnabled)
{
    // Set before OpenFrame, so the check marks tested further down must come from the preferences:
    // the status bar item checked, the toolbar item not.
    m_prefs.m_bViewShowStatusBar = true;
    m_prefs.m_bViewShowMainToolBar = false;
    OpenFrame();
    ASSERT_EQ(6, Bar()->GetItemCount());
    const LPCWSTR keys[] = {L"MENU_FILE", L"MENU_EDIT", L"MENU_TREE", L"MENU_VIEW", L"MENU_TOOLS", L"MENU_HELP"};
    for (int i = 0; i < 6; ++i)
    {
        // Compared through the language keys, so the test does not depend on the wording of the
        // menus.
        EXPECT_EQ(CString(m_language.GetString(keys[i])), Bar()->GetItem(i)->m_strText);
        EXPECT_NE(nullptr, Bar()->GetItem(i)->m_pSubMenu);
    }
    EXPECT_EQ(m_pFrame->GetViewMenu(), Bar()->GetItem(3)->m_pSubMenu);
    EXPECT_EQ(m_pFrame->GetToolsMenu(), Bar()->GetItem(4)->m_pSubMenu);
    CSMenu* pInsert = dynamic_cast<CSMenu*>(Bar()->GetSubMenu(IDM_MENU_EDIT)->GetSubMenu(IDM_EDIT_INSERT_SUBMENU));
    ASSERT_NE(nullptr, pInsert);
    EXPECT_NE(nullptr, pInsert->FindItem(IDM_EDIT_STAMP_DATE)) << "filled by the editor";
    EXPECT_TRUE(FindItem(Bar(), IDM_VIEW_SHOW_STATUS_BAR)->m_bChecked);
    EXPECT_FALSE(FindItem(Bar(), IDM_VIEW_SHOW_MAIN_TOOLBAR)->m_bChecked);
    EXPECT_EQ(CString(m_language.GetString(L"MENU_HELP_WEB_WHATS_NEW")),
              FindItem(Bar(), IDM_HELP_WEB_WHATS_NEW)->m_strText);

    Select(Note(0));
    m_pFrame->SetActivePane(CMainFrame::PaneEditor);
    // Enabled states depend on the active pane, so they are refreshed after the note and the
    // editor pane are set. Find, expected on at the end, needs the editor active.
    m_pFrame->RefreshAll();
    int nFound = 0;
    for (CSMenuItem* pItem : AllItems(Bar()))
    {
        // Counts ids that have a row but are not built; ids without a row are passed over. As the
        // count must be zero, the check inside runs only when such a command turns up, and then
        // names it.
        if (pItem->m_nId != 0 && !CMainCommandTable::IsBuilt(pItem->m_nId) &&
            CMainCommandTable::Find(pItem->m_nId) != nullptr)
        {
            ++nFound;
            EXPECT_FALSE(pItem->m_bEnabled) << pItem->m_nId;
        }
    }
    EXPECT_EQ(0, nFound) << "every command of the menus is built";
    for (UINT nId : kSyncCommands)
    {
        ASSERT_NE(nullptr, FindItem(Bar(), nId)) << nId;
        EXPECT_TRUE(FindItem(Bar(), nId)->m_bEnabled) << nId;
    }
    CSToolBar* pBar = m_pFrame->GetMainToolBar();
    for (int nButton = 1; nButton <= 34; ++nButton)
    {
        const UINT nId = CMainCommandTable::CommandOfToolbarButton(nButton);
        const int nIndex = pBar->FindButton(nButton);
        // Numbers without a command and buttons that are not on this toolbar are passed over.
        if (nId != 0 && nIndex >= 0)
        {
            // Reads as an implication: a button whose command is not built must be disabled. A
            // built one may be in either state.
            EXPECT_EQ(CMainCommandTable::IsBuilt(nId) || !pBar->GetButton(nIndex).m_bEnabled, true) << nButton;
        }
    }
    EXPECT_TRUE(FindItem(Bar(), IDM_FILE_IMPORT)->m_bEnabled);
    EXPECT_TRUE(FindItem(Bar(), IDM_FILE_EXPORT)->m_bEnabled);
    EXPECT_TRUE(FindItem(Bar(), IDM_EDIT_FIND)->m_bEnabled);
}

TEST_F(MainFrameCommandsTest, PasswordItemsFlipWithTheFilePassword)
{
    OpenFrame();
    EXPECT_NE(nullptr, FindItem(Bar(), IDM_FILE_SET_PASSWORD));
    EXPECT_EQ(nullptr, FindItem(Bar(), IDM_FILE_CHANGE_PASSWORD));
    ASSERT_TRUE(m_pDataCenter->SetPassword(L"", L"secret", L""));
    // The items are swapped rather than greyed, so the bar is rebuilt after each password change
    // and every item is looked up afresh.
    m_pFrame->BuildMenuBar(true);
    EXPECT_EQ(nullptr, FindItem(Bar(), IDM_FILE_SET_PASSWORD));
    EXPECT_NE(nullptr, FindItem(Bar(), IDM_FILE_CHANGE_PASSWORD));
    EXPECT_NE(nullptr, FindItem(Bar(), IDM_FILE_DISABLE_PASSWORD));
    ASSERT_TRUE(m_pDataCenter->SetPassword(L"secret", L"", L""));
    m_pFrame->BuildMenuBar(true);
    EXPECT_NE(nullptr, FindItem(Bar(), IDM_FILE_SET_PASSWORD));
    EXPECT_EQ(nullptr, FindItem(Bar(), IDM_FILE_DISABLE_PASSWORD));
}

// An id is 1004 plus the entry's index in the preferences, not its position in the menu. Four
// entries with entry 1 empty give 1004, 1006 and 1007: the gap stays, so the id still leads back
// to the right path.
TEST_F(MainFrameCommandsTest, RecentFilesSkipEmptiesStopAtSixteenAndDisableAnEmptyMenu)
{
    OpenFrame();
    struct Case
    {
        int nEntries;
        int nEmpty; // index of an empty entry, -1 none
        std::vector<int> ids;
    };
    std::vector<int> sixteen;
    for (int i = 0; i < 16; ++i)
    {
        sixteen.push_back(1004 + i);
    }
    // Twenty entries stop at ids 1004 to 1019. No entries, or a single empty one, leave no items,
    // and the sub-menu must then be disabled.
    const Case cases[] = {{4, 1, {1004, 1006, 1007}}, {20, -1, sixteen}, {0, -1, {}}, {1, 0, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nEntries);
        m_prefs.m_recentlyOpenedFiles.RemoveAll();
        for (int i = 0; i < c.nEntries; ++i)
        {
            CString strPath;
            strPath.Format(L"C:\\data\\file%d.ddb", i);
            m_prefs.m_recentlyOpenedFiles.Add(i == c.nEmpty ? CString() : strPath);
        }
        // Refills the sub-menu from the preferences without a rebuild of the whole bar, so the
        // menu is read only after this call.
        m_pFrame->UpdateFileCommandStates();
        CSMenu* pRecent = RecentMenu();
        ASSERT_NE(nullptr, pRecent);
        std::vector<int> ids;
        for (int i = 0; i < pRecent->GetItemCount(); ++i)
        {
            ids.push_back(pRecent->GetItem(i)->m_nId);
        }
        EXPECT_EQ(c.ids, ids);
        if (!c.ids.empty())
        {
            // Turns the first id back into a list index, which proves that text and id belong to
            // the same entry.
            EXPECT_EQ(m_prefs.m_recentlyOpenedFiles[c.ids[0] - 1004], pRecent->GetItem(0)->m_strText);
        }
        EXPECT_EQ(!c.ids.empty(), FindItem(Bar(), IDM_FILE_RECENT_SUBMENU)->m_bEnabled != FALSE);
    }
}

TEST_F(MainFrameCommandsTest, UndoActsOnlyWhenTheEditorIsTheActivePane)
{
    OpenFrame();
    Select(Note(0));
    // The note holds "one", so the editor now shows "one more" with one step to undo. That step
    // must survive the two ignored commands below, or the last Undo would have nothing to act on.
    Type(L" more");
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    m_pFrame->RunCommand(IDM_EDIT_UNDO);
    EXPECT_EQ(CString(L"one more"), EditorText());
    m_pFrame->SetActivePane(CMainFrame::PaneFolderView);
    m_pFrame->RunCommand(IDM_EDIT_UNDO);
    EXPECT_EQ(CString(L"one more"), EditorText());
    m_pFrame->SetActivePane(CMainFrame::PaneEditor);
    m_pFrame->RunCommand(IDM_EDIT_UNDO);
    EXPECT_EQ(CString(L"one"), EditorText());
    m_pFrame->RunCommand(IDM_EDIT_REDO);
    EXPECT_EQ(CString(L"one more"), EditorText());
}

TEST_F(MainFrameCommandsTest, ChoosingTheCurrentSkinDoesNotReloadIt)
{
    OpenFrame();
    CSMenu* pSkins = dynamic_cast<CSMenu*>(m_pFrame->GetViewMenu()->GetSubMenu(IDM_SKINS_SUBMENU));
    ASSERT_NE(nullptr, pSkins);
    const CString strCurrent = GetCurrentSkinName();
    ASSERT_FALSE(strCurrent.IsEmpty());
    CStringArray names;
    names.Add(L"Another skin");
    names.Add(strCurrent);
    // The item ids follow the order of the names: IDM_SKIN_FIRST is the other skin, the next id
    // the current one. Image 0 is the mark, -1 none.
    CMainFrame::FillSkinsMenu(pSkins, names, strCurrent);
    EXPECT_EQ(-1, pSkins->FindItem(IDM_SKIN_FIRST)->m_nImage);
    EXPECT_EQ(0, pSkins->FindItem(IDM_SKIN_FIRST + 1)->m_nImage) << "the current skin is marked";

    EXPECT_TRUE(ChosenSkinName(pSkins, IDM_SKIN_FIRST + 1, strCurrent).IsEmpty());
    // Only two items exist, so this id has none. It gives an empty name just like the current
    // skin, and empty means that there is nothing to load.
    EXPECT_TRUE(ChosenSkinName(pSkins, IDM_SKIN_FIRST + 5, strCurrent).IsEmpty());
    EXPECT_EQ(CString(L"Another skin"), ChosenSkinName(pSkins, IDM_SKIN_FIRST, strCurrent));

    // A reload would store the name it loaded.
    m_prefs.m_strSkinThemeName = L"unchanged";
    m_pFrame->RunCommand(IDM_SKIN_FIRST + 1);
    EXPECT_EQ(CString(L"unchanged"), m_prefs.m_strSkinThemeName);
}

TEST_F(MainFrameCommandsTest, HelpWebCommandsOpenTheirAddressesThroughTheShell)
{
    OpenFrame();
    // Stands in for the shell from here on, so the two commands below account for both recorded
    // entries.
    RecordingShell shell;
    m_pFrame->RunCommand(IDM_HELP_WEB_WHATS_NEW);
    m_pFrame->RunCommand(IDM_HELP_WEB_FORUM);
    // Stops the test on a wrong count, because the entries are indexed next.
    ASSERT_EQ(2u, shell.m_opened.size());
    EXPECT_EQ(GetMainWebSites().m_strMaker + L"whats-new?v=2.17.b1410", shell.m_opened[0]);
    EXPECT_EQ(GetMainWebSites().m_strMaker + L"forum/", shell.m_opened[1]);
}

TEST_F(MainFrameCommandsTest, AnImportSelectsTheSingleNewNote)
{
    const CString strText = m_folder.File(L"Shopping list.txt");
    WriteBytes(strText, "milk\r\nbread\r\n");
    const CString strEnex = L"../../../shared/corpora/enex/test-checklist.enex";
    struct Case
    {
        CString strPath;
        LPCWSTR pszTitle;
    };
    // The text file's title is its name without the extension. The second title differs from its
    // file name, so it cannot be taken from there.
    const Case cases[] = {{strText, L"Shopping list"}, {strEnex, L"test-checkbox.v10.48"}};
    OpenFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTitle);
        CString strPath = c.strPath;
        if (!FileExists(strPath))
        {
            strPath = L"Z:\\work\\shared\\corpora\\enex\\test-checklist.enex";
        }
        if (!FileExists(strPath))
        {
            GTEST_LOG_(INFO) << "corpus file absent; skipped";
            // Skips this case only. GTEST_SKIP would leave the whole test and mark it skipped,
            // although the text file had been checked.
            continue;
        }
        // Each round starts from the same note, so both imports land in the same folder.
        Select(Note(0));
        m_pFrame->SetActivePane(CMainFrame::PaneTree);
        // Counted anew in each round, because the note from the round before is still there.
        const int nBefore = Projects()->GetChildCount(false);
        m_dialogs.m_strFileAnswer = strPath;
        m_pFrame->RunCommand(IDM_FILE_IMPORT);
        PumpPending();
        CTreeNode* pSelected = m_pFrame->GetTree()->GetSelectedNode();
        ASSERT_NE(nullptr, pSelected);
        EXPECT_FALSE(pSelected->IsFolder());
        EXPECT_EQ(CString(c.pszTitle), pSelected->GetTitle(false));
        EXPECT_EQ(nBefore + 1, Projects()->GetChildCount(false)) << "inserted after the selected note";
        EXPECT_EQ(pSelected, m_pFrame->GetCurrentItem());
    }
}

TEST_F(MainFrameCommandsTest, ExportWritesTheSelectedFolderAsHtml)
{
    OpenFrame();
    Select(Note(0));
    // Typed but not stored by the test itself; the export has to pick it up.
    Type(L" zebra");
    Select(Projects());
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    m_dialogs.m_strFileAnswer = m_folder.File(L"projects.htm");
    m_pFrame->RunCommand(IDM_FILE_EXPORT);
    const std::string html = ReadBytes(m_dialogs.m_strFileAnswer);
    EXPECT_NE(std::string::npos, html.find("<html")) << html.substr(0, 200);
    EXPECT_NE(std::string::npos, html.find("<title>Projects</title>"));
    // The space between the words is written as a character reference, so a search for the plain
    // text "one zebra" would not match.
    EXPECT_NE(std::string::npos, html.find(">one&#32;zebra<")) << "the open note is stored first";
    EXPECT_NE(std::string::npos, html.find(">two<"));
    EXPECT_TRUE(m_dialogs.m_messages.empty());
}

// The program used to end when a recent file existed but did not open.
TEST_F(MainFrameCommandsTest, ARecentFileThatDoesNotOpenLeavesTheOpenFileOpen)
{
    const CString strBroken = m_folder.File(L"broken.ddb");
    // The file exists but its content is no data file, unlike the missing one, whose path leads
    // nowhere.
    WriteBytes(strBroken, std::string(4096, 'x'));
    const CString strLocked = m_folder.File(L"locked.ddb");
    {
        // The inner block destroys this second data centre before the cases run, so only the
        // finished file is left for the frame to try.
        CDataCenter other(&m_language, true);
        ASSERT_TRUE(other.CreateFile(strLocked, nullptr));
        ASSERT_TRUE(other.SetPassword(L"", L"secret", L""));
    }
    const CString strMissing = m_folder.File(L"missing.ddb");
    struct Case
    {
        CString strPath;
        bool bTold; // a message says why
    };
    // The broken and the missing file must produce a message. The locked one must not: its
    // password prompt is cancelled by the script, and a cancel needs no explanation.
    const Case cases[] = {{strBroken, true}, {strLocked, false}, {strMissing, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strPath.GetString());
        OpenFrame();
        m_prefs.m_recentlyOpenedFiles.RemoveAll();
        // The list holds this one path, so the first recent command is sure to mean it.
        m_prefs.m_recentlyOpenedFiles.Add(c.strPath);
        m_dialogs.m_messages.clear();
        ScriptedBoxes::Reset(IDOK);
        m_pFrame->RunCommand(IDM_FILE_RECENT_FIRST);
        PumpPending();
        ASSERT_TRUE(::IsWindow(m_pFrame->m_hWnd)) << "the program goes on";
        EXPECT_TRUE(m_pDataCenter->IsDataLoaded());
        EXPECT_TRUE(IsSameFilePath(m_strPath, m_pDataCenter->GetFilePath()));
        // Both sides are 1 only if the folder has exactly two children, the same as before the
        // failed open.
        EXPECT_EQ(1, Projects()->GetChildCount(false) == 2 ? 1 : 0);
        // A message may come through the dialogs object or through a scripted box. Either one
        // counts as told, and the silent case needs both to be empty.
        EXPECT_EQ(c.bTold, !m_dialogs.m_messages.empty() || !ScriptedBoxes::s_texts.empty());
        // Selecting the second note makes the editor load from the file again, which a leftover
        // display of the first note could not pass.
        Select(Note(1));
        EXPECT_EQ(CString(L"two"), EditorText()) << "the tree shows the file again";
        EXPECT_EQ(CString(L"one"), StoredText(Note(0)));
        // The frame goes before the data centre it works on, and both go so that the next case
        // opens a fresh pair.
        m_pFrame.reset();
        m_pDataCenter.reset();
    }
}

TEST_F(MainFrameCommandsTest, SelectAllFromTheTreeSelectsTheShownCardsOnly)
{
    OpenFrame();
    // Cards show the children of an expanded folder.
    Select(Projects());
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    m_pFrame->RunCommand(IDM_TREE_EXPAND_ALL);
    EXPECT_TRUE(Projects()->IsExpanded(0));
    // The folder is already selected, so going to a note and back makes a new selection now that
    // it is expanded.
    Select(Note(1));
    Select(Projects());
    ASSERT_TRUE(m_pFrame->GetFolderView()->IsWindowVisible());
    ASSERT_EQ(2, m_pFrame->GetFolderView()->GetCardCount());
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    m_pFrame->RunCommand(IDM_EDIT_SELECTALL);
    EXPECT_EQ(2, m_pFrame->GetFolderView()->GetSelectedCount());

    // With a note selected no cards are shown, so Select all from the tree has no target: the
    // selection and the editor text must stay as they were.
    Select(Note(0));
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    m_pFrame->RunCommand(IDM_EDIT_SELECTALL);
    EXPECT_EQ(Note(0), m_pFrame->GetTree()->GetSelectedNode());
    EXPECT_EQ(CString(L"one"), EditorText());
}

TEST_F(MainFrameCommandsTest, ShowFilteredTogglesTheTreeAndItsCheckMark)
{
    OpenFrame();
    CSMenuItem* pItem = m_pFrame->GetToolsMenu()->FindItem(IDM_TOOLS_SHOWFILTERED);
    ASSERT_NE(nullptr, pItem);
    EXPECT_FALSE(pItem->m_bChecked);
    m_pFrame->RunCommand(IDM_TOOLS_SHOWFILTERED);
    PumpPending();
    EXPECT_EQ(1, m_pFrame->GetTree()->GetFilterMode());
    // Looked up again after each command instead of through pItem, so the check holds even if the
    // menu was rebuilt.
    EXPECT_TRUE(m_pFrame->GetToolsMenu()->FindItem(IDM_TOOLS_SHOWFILTERED)->m_bChecked);
    m_pFrame->RunCommand(IDM_TOOLS_SHOWFILTERED);
    PumpPending();
    EXPECT_EQ(0, m_pFrame->GetTree()->GetFilterMode());
    EXPECT_FALSE(m_pFrame->GetToolsMenu()->FindItem(IDM_TOOLS_SHOWFILTERED)->m_bChecked);
}

TEST_F(MainFrameCommandsTest, PasteAsNewNoteMakesANoteOfTheClipboardText)
{
    OpenFrame();
    Select(Note(1));
    m_pFrame->SetActivePane(CMainFrame::PaneTree);
    // Fails while another process holds the clipboard; the test then stops instead of reading
    // foreign data.
    ASSERT_TRUE(::OpenClipboard(m_pFrame->m_hWnd));
    ::EmptyClipboard();
    const wchar_t szText[] = L"from the clipboard";
    // SetClipboardData wants a movable block. The size covers the closing null that CF_UNICODETEXT
    // requires: 18 characters and the null are 38 bytes. Once the clipboard has taken the block
    // the system owns it, so it is not freed here.
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(szText));
    memcpy(::GlobalLock(hData), szText, sizeof(szText));
    ::GlobalUnlock(hData);
    ::SetClipboardData(CF_UNICODETEXT, hData);
    ::CloseClipboard();
    // Runs after the clipboard is closed, because the command has to open it for itself.
    m_pFrame->RunCommand(IDM_PASTE_AS_NEW_NOTE);
    PumpPending();
    CTreeNode* pNew = m_pFrame->GetTree()->GetSelectedNode();
    ASSERT_NE(nullptr, pNew);
    // The selection must have left the old note; otherwise the text could have been pasted into
    // that one.
    EXPECT_NE(Note(1), pNew);
    EXPECT_EQ(CString(L"from the clipboard"), EditorText());
}
