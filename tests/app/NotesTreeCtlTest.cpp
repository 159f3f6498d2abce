/*
 * Drives the notes tree control over a real data file, through commands, key presses and mouse
 * messages. The fixture builds the file through the data model, creates the tree under a parent
 * window that logs the notifications it gets, and lets scripted dialogs answer the questions.
 * Results are read from several sides: the visible rows, a text dump of the model, the context
 * menu and the tree state record in the file. Keyboard state, clipboard, message box hook and
 * parent window outlive a single test, so what a test changes there has to be put back or set
 * anew. The tree works on nodes owned by the data center and therefore has to be destroyed first.
 */
#include "app/mainwnd/NotesTreeCtl.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/document/ClipboardFormats.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/outline/ItemsClipboard.h"
#include "Shared/outline/TreeRenameEdit.h"
#include "app/core/MainAppConnector.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/NoteItem.h"

#include "tests/controls/ControlsTestSupport.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The program's key table over a host whose log the test can read.
class TreeKeysHost : public TestLogHost
{
public:
    TreeKeysHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return CMainAppConnector::kBuildNumber; }
    int TranslateKey(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin) override
    {
        // The shared default table goes first and the program's own keys are tried when it returns
        // 0, so a key known to both gets the default action.
        const int nAction = DefaultKeyActions(nVirtKey, nCtrl, nShift, nAlt, nWin);
        return nAction != 0 ? nAction : CMainAppConnector::TranslateProductKey(nVirtKey, nCtrl, nShift, nAlt, nWin);
    }
};

// Counts the message boxes that would have been shown; SetUp sets it back to 0.
int g_nMessageBoxes = 0;

int CountMessageBox(const CString&, UINT, const CString&)
{
    ++g_nMessageBoxes;
    return IDOK;
}

// Changes the calling thread's key state table, in which the bit 0x80 means that a key is down.
// The current state is read first so that the other keys keep theirs. The change lasts until the
// next call, so tests release the keys again right after the action.
void HoldKeys(bool bCtrl, bool bShift)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = bCtrl ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = bShift ? 0x80 : 0;
    // Alt and the left mouse button are released on every call, whatever the arguments.
    state[VK_MENU] = state[VK_LBUTTON] = 0;
    ::SetKeyboardState(state);
}

// Offers each message to AfxPreTranslateMessage before dispatching it, as the program's message
// loop would. Keys that are handled at that stage would be missed by a loop that just dispatches.
void PumpPreTranslated()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Closes whatever menu is open (the menus run their own loops).
void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    // The timer message is dispatched by the menu's own loop, so this runs while the call that
    // opened the menu is still waiting. Without it that call would not return. With no menu open
    // it does nothing.
    if (CSMenuBase* pMenu = CSMenuBase::GetActiveMenu())
    {
        pMenu->Close(false, nullptr);
    }
}

// Looks through the menu's own items before going down into the submenus. An item without a
// submenu, or with one that is not a CSMenu, gives a null pointer from the cast, and the check at
// the top ends that branch.
CSMenuItem* FindDeep(CSMenu* pMenu, int nId)
{
    if (pMenu == nullptr)
    {
        return nullptr;
    }
    if (CSMenuItem* pItem = pMenu->FindItem(nId))
    {
        return pItem;
    }
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        if (CSMenuItem* pFound = FindDeep(dynamic_cast<CSMenu*>(pMenu->GetItem(i)->m_pSubMenu), nId))
        {
            return pFound;
        }
    }
    return nullptr;
}

// A data file made through the data model, shown in a note tree:
//   root {A {a1, a2 {x}}, B}, every folder open.
class NotesTreeCtlTest : public ::testing::Test
{
protected:
    NotesTreeCtlTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        // Dialogs and hook are in place before the data file is created, so a question from the
        // model gets a scripted answer instead of stopping the run.
        SetModelDialogs(&m_dialogs);
        g_nMessageBoxes = 0;
        SetAppMessageBoxHook(&CountMessageBox);
        m_strPath = m_folder.File(L"tree.ddb");
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
        // With every folder open the rows are: 0 root, 1 A, 2 a1, 3 a2, 4 x, 5 B. The row numbers
        // passed to Click and GetTitleRect in the tests rely on this order.
        m_pA = AddFolder(Root(), L"A");
        m_pA1 = AddNote(m_pA, L"a1");
        m_pA2 = AddFolder(m_pA, L"a2");
        m_pX = AddNote(m_pA2, L"x");
        m_pB = AddNote(Root(), L"B");
        m_pParent = &SharedParent();
        m_pParent->MoveWindow(0, 0, 400, 500);
        MakeTree();
    }

    void TearDown() override
    {
        // A test that stopped halfway may have left keys down, and the key state belongs to the
        // thread, not to the fixture.
        HoldKeys(false, false);
        // The tree holds a plain pointer to the data center and shows its nodes, so it goes first.
        // Messages still queued are handled next, while hook and dialogs are still set. These are
        // removed last, because m_dialogs ends with the fixture.
        m_pTree.reset();
        m_pDataCenter.reset();
        PumpPending();
        SetAppMessageBoxHook(nullptr);
        SetModelDialogs(nullptr);
    }

    // The parent window is shared by the tests of this suite, so it is released once after the
    // last of them.
    static void TearDownTestSuite() { ReleaseSharedParent(); }

    void MakeTree()
    {
        // make_unique alone would create the new tree while the old one still exists; the reset
        // ends the old one first.
        m_pTree.reset();
        m_pTree = std::make_unique<CNotesTreeCtl>(m_pDataCenter.get(), &m_language);
        ASSERT_TRUE(m_pTree->Create(m_pParent));
        m_pTree->MoveWindow(10, 10, 300, 450);
        m_pTree->UpdateWindow();
        // Drops the notifications sent during creation, so that a test counts those it caused
        // itself.
        m_pParent->m_received.clear();
    }

    // Closes the file and loads it again into a fresh data center and tree.
    void Reopen()
    {
        // After this call m_pA, m_pX and the other node pointers refer to nodes that no longer
        // exist. Take the ids before reopening and look the nodes up again by id.
        m_pTree.reset();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
        MakeTree();
    }

    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }

    // The filtered tree as a search for x leaves it: root, A, a2, x.
    void ShowOnlyX()
    {
        // Hides everything and then shows x; the folders on the way to x become visible along with
        // it.
        Root()->ResetVisible(false);
        m_pX->SetVisible(true, false);
    }

    CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        // Index -1 adds at the end, so the order of the calls in SetUp is the order in the tree.
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(pszTitle, true);
        pFolder->Expand(kTreeViewFull, false);
        return pFolder;
    }

    CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        return pNote;
    }

    // Walks the model, not the rows, so it also lists the content of collapsed folders. A line
    // holds F or N for folder or note, the title, and E for an expanded folder, indented by depth.
    // The root has no line: "F A E" is the folder A, open, directly below it.
    std::wstring Dump()
    {
        std::wstring out;
        DumpTree(Root(), 0, out);
        return out;
    }

    std::vector<std::wstring> RowTitles() const
    {
        std::vector<std::wstring> titles;
        for (int i = 0; i < m_pTree->GetRowCount(); ++i)
        {
            titles.push_back(m_pTree->GetRowNode(i)->GetTitle(false).GetString());
        }
        return titles;
    }

    std::wstring Current() const
    {
        CTreeNode* pNode = m_pTree->GetSelectedNode();
        return pNode != nullptr ? pNode->GetTitle(false).GetString() : L"(none)";
    }

    void Select(CTreeNode* pNode) { ASSERT_TRUE(m_pTree->SelectNode(pNode, true, false)); }

    int RowY(int nRow) const { return m_pTree->GetRowTop(nRow) + m_pTree->GetRowHeight() / 2; }

    // Sends button down and up at the middle of the row, by default 3 pixels inside the title.
    // Pass x to hit another part of the row, or WM_LBUTTONDBLCLK as nDown for a double click. Ctrl
    // is held while both messages are handled and released before returning.
    void Click(int nRow, bool bCtrl = false, UINT nDown = WM_LBUTTONDOWN, int x = -1)
    {
        HoldKeys(bCtrl, false);
        const RECT title = m_pTree->GetTitleRect(nRow);
        const LPARAM at = MAKELPARAM(x >= 0 ? x : title.left + 3, RowY(nRow));
        m_pTree->SendMessage(nDown, MK_LBUTTON, at);
        m_pTree->SendMessage(WM_LBUTTONUP, 0, at);
        HoldKeys(false, false);
    }

    // The key goes to the window with the focus, because during a rename that can be the edit
    // field and not the tree. It is posted and then pumped so that it passes through
    // pre-translation. Ctrl and Shift stay held until the pump is done, since the handlers read
    // them only then.
    void Key(UINT nVirtKey, bool bCtrl = false, bool bShift = false)
    {
        HoldKeys(bCtrl, bShift);
        HWND hFocus = ::GetFocus();
        ::PostMessageW(hFocus != nullptr ? hFocus : m_pTree->GetSafeHwnd(), WM_KEYDOWN, nVirtKey, 1);
        PumpPreTranslated();
        HoldKeys(false, false);
    }

    // Types the text into the open rename field.
    void TypeTitle(LPCWSTR pszText)
    {
        ASSERT_TRUE(m_pTree->IsRenaming());
        // Selecting everything first makes the new text replace the old title instead of being
        // added to it.
        HWND hEdit = m_pTree->GetRenameEdit()->GetHwnd();
        ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
        ::SendMessageW(hEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pszText));
    }

    TreeState StoredState()
    {
        TreeState state;
        m_pDataCenter->ReadTreeState(state, false);
        return state;
    }

    // The raw bytes of the stored tree state, for checking the layout that StoredState hides. The
    // result is empty if the file has no such record yet.
    CByteBuffer StoredRecord()
    {
        CByteBuffer data;
        CRecordDatabase& database = m_pDataCenter->GetDatabase();
        if (database.GetRecordCount(CDataCenter::kRecordTreeState) > 0)
        {
            database.GetField(database.GetRecordId(0, CDataCenter::kRecordTreeState), 1, data);
        }
        return data;
    }

    // Returns false for a disabled item and also for one that is not in the menu; use MenuHas
    // where the difference matters.
    bool MenuEnabled(int nId)
    {
        CSMenuItem* pItem = FindDeep(m_pTree->GetContextMenu(), nId);
        return pItem != nullptr && pItem->m_bEnabled != FALSE;
    }

    bool MenuChecked(int nId)
    {
        CSMenuItem* pItem = FindDeep(m_pTree->GetContextMenu(), nId);
        return pItem != nullptr && pItem->m_bChecked;
    }

    bool MenuHas(int nId) { return FindDeep(m_pTree->GetContextMenu(), nId) != nullptr; }

    // Builds the items and then sets their enabled and checked states for the current selection.
    // Call it again after selecting something else, or the checks look at the old menu.
    void BuildMenu()
    {
        m_pTree->BuildContextMenu();
        m_pTree->UpdateContextMenu();
    }

    static void EmptyClipboard(HWND hWnd)
    {
        if (::OpenClipboard(hWnd))
        {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
    }

    TreeKeysHost m_host;
    CLanguage m_language;
    CSkin m_skin;
    TempFolder m_folder;
    ScriptedDialogs m_dialogs;
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CNotifyWnd* m_pParent = nullptr;
    std::unique_ptr<CNotesTreeCtl> m_pTree;
    // These nodes belong to the data center. The pointers are no longer valid once it is replaced,
    // its file is closed or the item is deleted for good.
    CFolderItem* m_pA = nullptr;
    CNoteItem* m_pA1 = nullptr;
    CFolderItem* m_pA2 = nullptr;
    CNoteItem* m_pX = nullptr;
    CNoteItem* m_pB = nullptr;
};
} // namespace

TEST_F(NotesTreeCtlTest, ConstructionShowsTheRootWithBannerAndMultiSelection)
{
    EXPECT_EQ((std::vector<std::wstring>{m_pDataCenter->GetRootFolder()->GetTitle(false).GetString(), L"A", L"a1",
                                         L"a2", L"x", L"B"}),
              RowTitles());
    EXPECT_EQ(0xE900u, static_cast<UINT>(::GetDlgCtrlID(m_pTree->GetSafeHwnd())));
    // Ctrl+click adds to the selection.
    Click(2);
    // The plain click left a1 alone selected; adding B makes two.
    Click(5, true);
    EXPECT_EQ(2, m_pTree->GetSelectedCount());
    // The banner shows in the filtered tree.
    m_pTree->SetFilterMode(1);
    const RECT banner = m_pTree->GetBannerRect();
    EXPECT_GT(banner.bottom - banner.top, 0);
}

TEST_F(NotesTreeCtlTest, StateRecordKeepsTheItemOfEachFilterMode)
{
    ShowOnlyX();
    Select(m_pA1);
    m_pTree->SaveTreeState();
    CByteBuffer record = StoredRecord();
    // The layout is part of the file format: the filter mode in the first 4 bytes, then the id of
    // the full tree's item at offset 4, 36 bytes in all. A change here would affect files already
    // written.
    ASSERT_EQ(36u, record.GetSize());
    UINT32 nView = 99;
    memcpy(&nView, record.GetData(), 4);
    EXPECT_EQ(0u, nView);
    CRecordId full;
    full.LoadFrom(record.GetData() + 4);
    EXPECT_EQ(m_pA1->GetId(), full);

    // Cleared so that the count below covers this one switch: it must notify the parent exactly
    // once.
    m_pParent->m_received.clear();
    m_pTree->SetFilterMode(1);
    EXPECT_EQ(1, m_pTree->GetFilterMode());
    ASSERT_EQ(1, m_pParent->Count(UWM_TREE_FILTER_CHANGED));
    for (const CNotifyWnd::Received& r : m_pParent->m_received)
    {
        if (r.message == UWM_TREE_FILTER_CHANGED)
        {
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_pTree.get()), r.wParam);
        }
    }
    EXPECT_EQ((std::vector<std::wstring>{Root()->GetTitle(false).GetString(), L"A", L"a2", L"x"}), RowTitles());
    // Now a1 belongs to mode 0 and x to mode 1. Each switch has to bring back the item of the mode
    // it enters and leave the other one as it was.
    Select(m_pX);
    m_pTree->SetFilterMode(0);
    EXPECT_EQ(L"a1", Current());
    m_pTree->SetFilterMode(1);
    EXPECT_EQ(L"x", Current());

    TreeState state = StoredState();
    EXPECT_EQ(1u, state.m_nView);
    EXPECT_EQ(m_pA1->GetId(), state.m_fullSelection);
    EXPECT_EQ(m_pX->GetId(), state.m_filteredSelection);
    EXPECT_EQ(36u, StoredRecord().GetSize());

    // A new tree over the file opens in the stored mode; restoring selects
    // the mode's item.
    const CRecordId xId = m_pX->GetId();
    Reopen();
    EXPECT_EQ(1, m_pTree->GetFilterMode());
    // The nodes are new, so the filter result is set up again by hand. This comes before
    // restoring, because x needs a visible row to be selected.
    Root()->ResetVisible(false);
    Root()->FindById(xId, false)->SetVisible(true, false);
    m_pTree->RestoreTreeState(false, false);
    ASSERT_NE(nullptr, m_pTree->GetSelectedNode());
    EXPECT_EQ(xId, m_pTree->GetSelectedNode()->GetId());
    m_pTree->SetFilterMode(0);
    EXPECT_EQ(L"a1", Current());
}

TEST_F(NotesTreeCtlTest, FilterSwitchedTwiceReturnsToTheSameState)
{
    ShowOnlyX();
    Select(m_pB);
    const std::vector<std::wstring> rows = RowTitles();
    m_pTree->SetFilterMode(1);
    m_pTree->SetFilterMode(0);
    EXPECT_EQ(rows, RowTitles());
    EXPECT_EQ(L"B", Current());
    EXPECT_EQ(0u, StoredState().m_nView);
    EXPECT_EQ(m_pB->GetId(), StoredState().m_fullSelection);
}

TEST_F(NotesTreeCtlTest, StateIsNotSavedWithoutALoadedFile)
{
    Select(m_pB);
    // The rows are dropped before the file is closed, while their nodes still exist.
    m_pTree->ResetTree();
    m_pDataCenter->CloseFile();
    m_pTree->SaveTreeState(); // nothing to write to; must not fail
    EXPECT_EQ(-1, m_pTree->GetCurrentRow());
    EXPECT_EQ(0, m_pTree->GetRowCount());
}

TEST_F(NotesTreeCtlTest, NewItemsGoIntoOpenFoldersOrAfterTheCurrentItemAndOpenTheRename)
{
    struct Case
    {
        CTreeNode* current;
        int kind;
        bool collapse;
        std::wstring parent;
        int index;
    };
    // Each case works on the result of the one before. A {a1, a2} takes the note at 0. Then a1 is
    // at 1, so the new folder lands at 2 and a2 moves to 3. The collapsed a2 counts as a plain
    // item, so the next note goes after it, to 4. B is at 1 in the root, so the last folder gets
    // 2.
    const Case cases[] = {
        {m_pA, CNotesTreeCtl::kNewNote, false, L"A", 0},
        {m_pA1, CNotesTreeCtl::kNewFolder, false, L"A", 2},
        {m_pA2, CNotesTreeCtl::kNewNote, true, L"A", 4},
        {m_pB, CNotesTreeCtl::kNewFolder, false, Root()->GetTitle(false).GetString(), 2},
    };
    for (const Case& c : cases)
    {
        if (c.collapse)
        {
            static_cast<CFolderItem*>(c.current)->Collapse(kTreeViewFull);
            // Collapsing the node directly changes the model alone; the rows have to be rebuilt
            // before the tree reflects it.
            m_pTree->RebuildRows(false, false);
        }
        Select(c.current);
        CTreeNode* pNew = m_pTree->NewItem(c.kind);
        ASSERT_NE(nullptr, pNew);
        EXPECT_EQ(c.kind == CNotesTreeCtl::kNewFolder, pNew->IsFolder());
        EXPECT_EQ(c.parent, pNew->GetParent()->GetTitle(false).GetString());
        EXPECT_EQ(c.index, pNew->GetParent()->GetChildIndex(pNew, false));
        EXPECT_EQ(pNew, m_pTree->GetSelectedNode());
        EXPECT_TRUE(m_pTree->IsRenaming());
        TypeTitle(c.kind == CNotesTreeCtl::kNewFolder ? L"new folder" : L"new note");
        m_pTree->EndRename(false, true);
        EXPECT_FALSE(m_pTree->IsRenaming());
    }
    EXPECT_EQ(L"F A E\n"
              L"  N new note\n"
              L"  N a1\n"
              L"  F new folder\n"
              L"  F a2\n"
              L"    N x\n"
              L"  N new note\n"
              L"N B\n"
              L"F new folder\n",
              Dump());
    // Stored: the titles and places come back from the file.
    const std::wstring before = Dump();
    m_pTree.reset();
    // Dump reads the model, so no new tree is needed for the comparison.
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    EXPECT_EQ(before, Dump());
}

TEST_F(NotesTreeCtlTest, RenameCommandWritesTheTitleAndEscapeEndsIt)
{
    Select(m_pB);
    EXPECT_TRUE(m_pTree->RunCommand(CNotesTreeCtl::kCmdRename));
    TypeTitle(L"Beta");
    // Escape closes the field but keeps the typed text: the title is "Beta" afterwards. Key is
    // used here because the focus may be in the edit field.
    Key(VK_ESCAPE);
    EXPECT_FALSE(m_pTree->IsRenaming());
    EXPECT_EQ(L"Beta", std::wstring(m_pB->GetTitle(false).GetString()));
    // The rename command clears a multi-selection first.
    Click(2, true);
    ASSERT_EQ(2, m_pTree->GetSelectedCount());
    m_pTree->RunCommand(CNotesTreeCtl::kCmdRename);
    EXPECT_EQ(1, m_pTree->GetSelectedCount());
    EXPECT_TRUE(m_pTree->IsRenaming());
}

TEST_F(NotesTreeCtlTest, DeletingAMultiSelectionAsksAndMovesItToTheRecycleBin)
{
    Select(m_pA1);
    Click(5, true); // + B
    ASSERT_EQ(2, m_pTree->GetSelectedCount());
    m_dialogs.m_nMessageAnswer = IDNO;
    const std::vector<std::wstring> rows = RowTitles();
    EXPECT_FALSE(m_pTree->DeleteSelection(true, false, false));
    // The list of messages is not cleared during this test, so the counts are running totals: 1
    // and 2 for the two deletions, 3 and 4 for the two attempts to empty the bin.
    EXPECT_EQ(1u, m_dialogs.m_messages.size());
    EXPECT_EQ(rows, RowTitles());
    EXPECT_EQ(2, m_pTree->GetSelectedCount());

    m_dialogs.m_nMessageAnswer = IDYES;
    EXPECT_TRUE(m_pTree->RunCommand(CNotesTreeCtl::kCmdDelete));
    EXPECT_EQ(2u, m_dialogs.m_messages.size());
    CFolderItem* pBin = m_pDataCenter->GetRecycleBin(false);
    ASSERT_NE(nullptr, pBin);
    EXPECT_EQ(2, pBin->GetChildCount(false));
    // The first row that was below a1 at its depth: a2.
    EXPECT_EQ(L"a2", Current());

    // Emptying the bin asks first; No keeps everything.
    Select(pBin);
    BuildMenu();
    ASSERT_TRUE(MenuHas(CNotesTreeCtl::kCmdEmptyRecycleBin));
    // The menu text carries a placeholder that is replaced by the folder's title, so the expected
    // text is built the same way.
    CString strExpected = m_language.GetString(L"MENU_TREE_EMPTY_RECYCLE_BIN");
    strExpected.Replace(L"^folderName", pBin->GetTitle(true));
    EXPECT_STREQ(strExpected, FindDeep(m_pTree->GetContextMenu(), CNotesTreeCtl::kCmdEmptyRecycleBin)->m_strText);
    m_dialogs.m_nMessageAnswer = IDNO;
    m_pTree->RunCommand(CNotesTreeCtl::kCmdEmptyRecycleBin);
    EXPECT_EQ(3u, m_dialogs.m_messages.size());
    EXPECT_EQ(2, pBin->GetChildCount(false));
    m_dialogs.m_nMessageAnswer = IDYES;
    m_pTree->RunCommand(CNotesTreeCtl::kCmdEmptyRecycleBin);
    EXPECT_EQ(4u, m_dialogs.m_messages.size());
    EXPECT_EQ(0, pBin->GetChildCount(false));
    EXPECT_EQ(pBin, m_pTree->GetSelectedNode());
    // An empty bin offers no empty command.
    BuildMenu();
    EXPECT_FALSE(MenuHas(CNotesTreeCtl::kCmdEmptyRecycleBin));
}

TEST_F(NotesTreeCtlTest, OnlyTheDataFilesRecycleBinCanBeEmptied)
{
    // A folder that merely carries the bin's name, deeper in the tree.
    CFolderItem* pFake = AddFolder(m_pA, m_language.GetString(L"FOLDER_RECYCLE_BIN"));
    AddNote(pFake, L"kept");
    m_pTree->RebuildRows(false, false);
    Select(pFake);
    BuildMenu();
    EXPECT_FALSE(MenuHas(CNotesTreeCtl::kCmdEmptyRecycleBin));
    m_dialogs.m_nMessageAnswer = IDYES;
    // Run directly, past the menu, to show that the command itself checks the folder: no question
    // is asked and the note stays, although the scripted answer would be Yes.
    m_pTree->RunCommand(CNotesTreeCtl::kCmdEmptyRecycleBin);
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    EXPECT_EQ(1, pFake->GetChildCount(false));
}

TEST_F(NotesTreeCtlTest, DeleteChoosesTheNextCurrentRow)
{
    m_dialogs.m_nMessageAnswer = IDYES;
    m_dialogs.m_bShift = true; // for good, not to the bin: the rows stay as they are
    // The last item of a folder: the row above it.
    Select(m_pX);
    EXPECT_TRUE(m_pTree->DeleteSelection(true, false, false));
    EXPECT_EQ(L"a2", Current());
    // An expanded folder with children loses only them and stays current.
    Select(m_pA);
    EXPECT_TRUE(m_pTree->DeleteSelection(true, false, false));
    EXPECT_EQ(L"A", Current());
    EXPECT_EQ(0, m_pA->GetChildCount(false));
    // The same folder collapsed goes as a whole; B below at its depth follows.
    AddNote(m_pA, L"y");
    m_pA->Collapse(kTreeViewFull);
    m_pTree->RebuildRows(false, false);
    Select(m_pA);
    EXPECT_TRUE(m_pTree->DeleteSelection(true, false, false));
    EXPECT_EQ(L"B", Current());
    // Neither A nor a recycle bin is left, which confirms that the items were deleted for good.
    EXPECT_EQ(L"N B\n", Dump());
}

TEST_F(NotesTreeCtlTest, KeysOfTheTable)
{
    m_pTree->SetFocus();
    Select(m_pB);
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_F2)); // rename (58)
    EXPECT_TRUE(m_pTree->IsRenaming());
    // Counted before and after, so that a key which is reported as not handled but still adds an
    // item would be noticed.
    const int nItems = Root()->CountItems(nullptr, nullptr, 0);
    // N, F and rename are not the tree's while renaming.
    EXPECT_FALSE(m_pTree->OnKeyDown('N'));
    EXPECT_FALSE(m_pTree->OnKeyDown('F'));
    EXPECT_EQ(nItems, Root()->CountItems(nullptr, nullptr, 0));
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_ESCAPE));
    EXPECT_FALSE(m_pTree->IsRenaming());

    struct Case
    {
        UINT key;
        bool ctrl;
        bool shift;
        bool folder;
    };
    // The fields are key, Ctrl, Shift and whether a folder is expected. Ctrl+N makes a note, and
    // adding Shift makes it a folder.
    const Case newItems[] = {
        {'N', false, false, false},   {'F', false, false, true}, {VK_F7, false, false, false},
        {VK_F11, false, false, true}, {'N', true, false, false}, {'N', true, true, true},
    };
    for (const Case& c : newItems)
    {
        Select(m_pB);
        HoldKeys(c.ctrl, c.shift);
        EXPECT_TRUE(m_pTree->OnKeyDown(c.key)) << c.key;
        HoldKeys(false, false);
        ASSERT_NE(m_pB, m_pTree->GetSelectedNode()) << c.key;
        EXPECT_EQ(c.folder, m_pTree->GetSelectedNode()->IsFolder()) << c.key;
        // The new item opens its rename field, and N and F are not taken while that is open, so it
        // is closed before the next case.
        m_pTree->EndRename(false, true);
    }
    // N with Alt is nobody's key.
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // HoldKeys releases Alt on every call, so it is set by hand here; the HoldKeys call after the
    // key clears it again.
    state[VK_MENU] = 0x80;
    ::SetKeyboardState(state);
    const int nCount = Root()->CountItems(nullptr, nullptr, 0);
    m_pTree->OnKeyDown('N');
    HoldKeys(false, false);
    EXPECT_EQ(nCount, Root()->CountItems(nullptr, nullptr, 0));

    // Delete asks the data model (declined here).
    m_dialogs.m_nMessageAnswer = IDNO;
    Select(m_pB);
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_DELETE));
    EXPECT_EQ(1u, m_dialogs.m_messages.size());

    // Enter posts Tab to the parent.
    MSG msg;
    // Removes key messages already waiting for the parent, so that the one found below comes from
    // Enter.
    while (::PeekMessageW(&msg, m_pParent->GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
    {
    }
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_RETURN));
    ASSERT_TRUE(::PeekMessageW(&msg, m_pParent->GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(static_cast<WPARAM>(VK_TAB), msg.wParam);

    // Navigation still reaches the base tree.
    Select(m_pA);
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_DOWN));
    EXPECT_EQ(L"a1", Current());
}

TEST_F(NotesTreeCtlTest, CopyAndPasteThroughTheClipboard)
{
    Select(m_pA1);
    m_pTree->RunCommand(CNotesTreeCtl::kCmdCopy);
    EXPECT_TRUE(CNotesTreeCtl::CanPasteClipboard());
    Select(m_pB);
    m_pTree->RunCommand(CNotesTreeCtl::kCmdPaste);
    CTreeNode* pCopy = m_pTree->GetSelectedNode();
    ASSERT_NE(nullptr, pCopy);
    EXPECT_NE(m_pA1, pCopy);
    // The copy is a new item with its own id and does not share that of its source.
    EXPECT_NE(m_pA1->GetId(), pCopy->GetId());
    // A collapsed folder gets the pasted items right after itself.
    m_pA2->Collapse(kTreeViewFull);
    m_pTree->RebuildRows(false, false);
    Select(m_pA2);
    // The clipboard still holds a1, so it can be pasted a second time. The first copy went after
    // the note B at the end of the root, this one goes after a2 inside A.
    m_pTree->RunCommand(CNotesTreeCtl::kCmdPaste);
    EXPECT_EQ(L"F A E\n"
              L"  N a1\n"
              L"  F a2\n"
              L"    N x\n"
              L"  N a1\n"
              L"N B\n"
              L"N a1\n",
              Dump());
    const std::wstring before = Dump();
    m_pTree.reset();
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    EXPECT_EQ(before, Dump());
}

TEST_F(NotesTreeCtlTest, CutRefusesBuiltInFoldersAndDeletesOtherItems)
{
    // One below the lowest category that may be cut, so this is the nearest refused value. The
    // refusal is a message box, and the model's delete question does not come up.
    m_pA->SetCategory(CTreeFolderNode::kLowestCuttableCategory - 1);
    Select(m_pA);
    m_dialogs.m_nMessageAnswer = IDYES;
    m_pTree->RunCommand(CNotesTreeCtl::kCmdCut);
    EXPECT_EQ(1, g_nMessageBoxes);
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    EXPECT_EQ(m_pA, Root()->GetChild(0, false));
    // A plain note is cut: copied, then deleted after the question.
    Select(m_pB);
    m_pTree->RunCommand(CNotesTreeCtl::kCmdCut);
    EXPECT_EQ(1u, m_dialogs.m_messages.size());
    // The line break and the missing indent limit the search to the top level. A deleted B inside
    // the recycle bin is listed with an indent and does not match.
    EXPECT_EQ(std::wstring::npos, Dump().find(L"\nN B"));
}

TEST_F(NotesTreeCtlTest, ContextMenuStatesFollowTheSelection)
{
    // Other tests and programs use the same clipboard; it has to be empty for paste to start out
    // disabled.
    EmptyClipboard(m_pTree->GetSafeHwnd());
    auto* pBlock = m_pA1->GetItemExtAttributes(true);
    pBlock->SetFlag(CItemExtAttributes::kBold, true);
    pBlock->SetPriority(CItemExtAttributes::kPriorityHigh);
    // 100 stands for a finished task, which is why the "done" item is the checked one below.
    pBlock->SetTask(100);
    Select(m_pA1);
    BuildMenu();
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdCut));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdCopy));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdDelete));
    EXPECT_FALSE(MenuEnabled(CNotesTreeCtl::kCmdPaste));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdRename));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdNewFolder));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdNewNote));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdPropertiesMenu));
    // Item properties and the attribute commands are offered.
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdItemProperties));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdItemProperties));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdBold));
    // A note has no sort menu and no password items.
    EXPECT_FALSE(MenuHas(CNotesTreeCtl::kCmdSortMenu));
    EXPECT_FALSE(MenuHas(CNotesTreeCtl::kCmdSetPassword));
    // Checks from the attributes.
    EXPECT_TRUE(MenuChecked(CNotesTreeCtl::kCmdBold));
    EXPECT_TRUE(MenuChecked(CNotesTreeCtl::kCmdPriorityHigh));
    EXPECT_FALSE(MenuChecked(CNotesTreeCtl::kCmdPriorityNormal));
    EXPECT_TRUE(MenuChecked(CNotesTreeCtl::kCmdTaskDone));
    EXPECT_FALSE(MenuChecked(CNotesTreeCtl::kCmdTaskOff));

    // After a copy, paste is offered; a single folder has the sort menu and
    // the set-password item.
    m_pTree->RunCommand(CNotesTreeCtl::kCmdCopy);
    Select(m_pA2);
    BuildMenu();
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdPaste));
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdSortMenu));
    EXPECT_TRUE(MenuEnabled(CNotesTreeCtl::kCmdSortMenu));
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdSetPassword));
    EXPECT_FALSE(MenuChecked(CNotesTreeCtl::kCmdBold));
    // No attributes were set for a2, and such an item counts as having its task switched off.
    EXPECT_TRUE(MenuChecked(CNotesTreeCtl::kCmdTaskOff));

    // Without a current row: nothing to cut, no properties.
    m_pTree->ResetTree();
    BuildMenu();
    EXPECT_FALSE(MenuEnabled(CNotesTreeCtl::kCmdCut));
    EXPECT_FALSE(MenuEnabled(CNotesTreeCtl::kCmdPropertiesMenu));
    EXPECT_FALSE(MenuEnabled(CNotesTreeCtl::kCmdSortMenu));
}

TEST_F(NotesTreeCtlTest, RightClickInAGroupKeepsItAndOpensTheMenu)
{
    Select(m_pA1);
    Click(5, true);
    ASSERT_EQ(2, m_pTree->GetSelectedCount());
    // Set before the click, because handling the right button runs the menu's loop and SendMessage
    // returns only after the menu has closed.
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 100, &CloseOpenMenu);
    const RECT title = m_pTree->GetTitleRect(5);
    m_pTree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(title.left + 3, RowY(5)));
    ::KillTimer(nullptr, nTimer);
    // The clicked row belongs to the selection, so both items stay selected and the menu applies
    // to both.
    EXPECT_EQ(2, m_pTree->GetSelectedCount());
    ASSERT_NE(nullptr, m_pTree->GetContextMenu());
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdCut));
    EXPECT_FALSE(m_pTree->GetContextMenu()->IsOpen());
}

TEST_F(NotesTreeCtlTest, DoubleClickOnTheTitleRenamesElsewhereItIsOneClick)
{
    Select(m_pB);
    Click(5, false, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(m_pTree->IsRenaming());
    m_pTree->EndRename(false, true);
    // On a folder's connector area: no rename, no toggling, only a click.
    Select(m_pB);
    const int nRowA = 1;
    const RECT rows = m_pTree->GetRowsArea();
    Click(nRowA, false, WM_LBUTTONDBLCLK, rows.left + 1);
    EXPECT_FALSE(m_pTree->IsRenaming());
    EXPECT_EQ(L"A", Current());
    EXPECT_TRUE(m_pA->IsExpanded(kTreeViewFull));
}

TEST_F(NotesTreeCtlTest, ImportedItemsAreInsertedByLevel)
{
    CImportedItemArray items;
    // A record becomes a folder when the next one is deeper. "folder" at level 0 is followed by
    // "one" at level 1, so it takes "one" and "two"; "after" returns to level 0 and lands beside
    // it. Level 0 is the place right after the current note a1.
    const int levels[] = {0, 1, 1, 0};
    const LPCWSTR titles[] = {L"folder", L"one", L"two", L"after"};
    for (int i = 0; i < 4; ++i)
    {
        items.emplace_back(levels[i], titles[i]);
    }
    Select(m_pA1);
    // With several records there is no single new note to hand back, so the result is null even
    // though the insertion worked.
    EXPECT_EQ(nullptr, m_pTree->InsertImportedItems(items, nullptr, 0));
    EXPECT_EQ(L"F A E\n"
              L"  N a1\n"
              L"  F folder\n"
              L"    N one\n"
              L"    N two\n"
              L"  N after\n"
              L"  F a2 E\n"
              L"    N x\n"
              L"N B\n",
              Dump());
    // One record: the new note is selected.
    CImportedItemArray single;
    single.emplace_back(0, L"only");
    Select(m_pA);
    CTreeNode* pNote = m_pTree->InsertImportedItems(single, nullptr, 0);
    ASSERT_NE(nullptr, pNote);
    EXPECT_EQ(pNote, m_pTree->GetSelectedNode());
    EXPECT_EQ(m_pA, pNote->GetParent());
    // A is an open folder, so the note becomes its first child.
    EXPECT_EQ(0, m_pA->GetChildIndex(pNote, false));
    // Nothing current: at the end of the tree.
    m_pTree->ResetTree();
    pNote = m_pTree->InsertImportedItems(single, nullptr, 0);
    ASSERT_NE(nullptr, pNote);
    EXPECT_EQ(Root(), pNote->GetParent());
    EXPECT_EQ(Root()->GetChildCount(false) - 1, Root()->GetChildIndex(pNote, false));
    EXPECT_EQ(pNote, m_pTree->GetSelectedNode());
}

TEST_F(NotesTreeCtlTest, OwnerSavingOnEverySelectionKeepsTheItemOfEachMode)
{
    // The main window stores the tree state whenever the selection changes.
    m_pParent->m_onMessage = [this](UINT message, WPARAM)
    {
        if (message == UWM_SELECTION_CHANGED && m_pTree)
        {
            m_pTree->SaveTreeState();
        }
    };
    ShowOnlyX();
    Select(m_pB);
    // Switching the mode can change the selection and so trigger a save in the middle of the
    // switch. That save must not store the item of one mode as the item of the other.
    m_pTree->SetFilterMode(1);
    Select(m_pX);
    m_pTree->SetFilterMode(0);
    EXPECT_EQ(L"B", Current());
    m_pTree->SetFilterMode(1);
    EXPECT_EQ(L"x", Current());
    EXPECT_EQ(m_pB->GetId(), StoredState().m_fullSelection);
    EXPECT_EQ(m_pX->GetId(), StoredState().m_filteredSelection);
    // The handler refers to this fixture, while the parent window lives on for the next test, so
    // it has to be removed here.
    m_pParent->m_onMessage = nullptr;
}

TEST_F(NotesTreeCtlTest, PastingTextMakesANewNoteAndHandsTheTextToTheEditor)
{
    int nEditorCalls = 0;
    // Counts the requests and supplies no editor. The note has to be created all the same.
    m_pTree->SetEditorAccess(
        [&nEditorCalls]() -> CFxEdit*
        {
            ++nEditorCalls;
            return nullptr;
        });
    ASSERT_TRUE(::OpenClipboard(m_pTree->GetSafeHwnd()));
    ::EmptyClipboard();
    const wchar_t text[] = L"pasted text";
    // The size includes the terminating zero, which CF_UNICODETEXT requires. Once SetClipboardData
    // has succeeded the memory belongs to the system, so it is not freed here.
    HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    memcpy(::GlobalLock(hText), text, sizeof(text));
    ::GlobalUnlock(hText);
    ::SetClipboardData(CF_UNICODETEXT, hText);
    ::CloseClipboard();
    EXPECT_TRUE(CNotesTreeCtl::CanPasteClipboard());
    Select(m_pA1);
    m_pTree->RunCommand(CNotesTreeCtl::kCmdPaste);
    CTreeNode* pNew = m_pTree->GetSelectedNode();
    ASSERT_NE(nullptr, pNew);
    EXPECT_TRUE(pNew->IsNote());
    EXPECT_EQ(m_pA, pNew->GetParent());
    EXPECT_EQ(0, m_pA->GetChildIndex(m_pA1, false));
    EXPECT_EQ(1, m_pA->GetChildIndex(pNew, false));
    EXPECT_EQ(1, nEditorCalls);
}

TEST_F(NotesTreeCtlTest, ClipboardAndMenuKeys)
{
    EmptyClipboard(m_pTree->GetSafeHwnd());
    Select(m_pB);
    // OnKeyDown is called directly and gets just the key code, so Ctrl has to come from the key
    // state.
    HoldKeys(true, false);
    EXPECT_TRUE(m_pTree->OnKeyDown('C'));
    HoldKeys(false, false);
    EXPECT_TRUE(::IsClipboardFormatAvailable(GetTreeDataClipboardFormat(false)));
    Select(m_pA1);
    HoldKeys(true, false);
    EXPECT_TRUE(m_pTree->OnKeyDown('V'));
    HoldKeys(false, false);
    EXPECT_EQ(L"B", Current());
    // The current item is called B as well, but its parent is A and it is a different node: the
    // pasted copy, not the original.
    EXPECT_EQ(m_pA, m_pTree->GetSelectedNode()->GetParent());
    EXPECT_NE(m_pB, m_pTree->GetSelectedNode());

    // The context menu key opens the menu of the current row.
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 100, &CloseOpenMenu);
    // Does not return until the timer has closed the menu.
    EXPECT_TRUE(m_pTree->OnKeyDown(VK_APPS));
    ::KillTimer(nullptr, nTimer);
    ASSERT_NE(nullptr, m_pTree->GetContextMenu());
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdNewNote));
}

TEST_F(NotesTreeCtlTest, SortMenuKeySelectsTheFolderOfTheCurrentNote)
{
    Select(m_pX);
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 100, &CloseOpenMenu);
    HoldKeys(true, false);
    // A note has no sort menu, so the selection moves from x to its folder a2 before the menu
    // opens.
    EXPECT_TRUE(m_pTree->OnKeyDown('O'));
    HoldKeys(false, false);
    ::KillTimer(nullptr, nTimer);
    EXPECT_EQ(L"a2", Current());
    EXPECT_TRUE(MenuHas(CNotesTreeCtl::kCmdSortMenu));
    // The bold key acts on the folder now current.
    HoldKeys(true, false);
    EXPECT_TRUE(m_pTree->OnKeyDown('B'));
    HoldKeys(false, false);
    ASSERT_NE(nullptr, m_pA2->GetItemExtAttributes(false));
    EXPECT_TRUE(m_pA2->GetItemExtAttributes(false)->HasFlag(CItemExtAttributes::kBold));
}

TEST_F(NotesTreeCtlTest, MenuCommandsArriveAsPlainCommands)
{
    Select(m_pB);
    const int nItems = Root()->CountItems(nullptr, nullptr, 0);
    // A high word of 0 and no window handle is how Windows reports a menu choice.
    m_pTree->SendMessage(WM_COMMAND, MAKEWPARAM(CNotesTreeCtl::kCmdNewNote, 0), 0);
    EXPECT_EQ(nItems + 1, Root()->CountItems(nullptr, nullptr, 0));
    EXPECT_TRUE(m_pTree->IsRenaming());
    m_pTree->EndRename(false, true);
    // A child control's notification with the same number is no command.
    m_pTree->SendMessage(WM_COMMAND, MAKEWPARAM(CNotesTreeCtl::kCmdNewNote, EN_CHANGE),
                         reinterpret_cast<LPARAM>(m_pParent->GetSafeHwnd()));
    EXPECT_EQ(nItems + 1, Root()->CountItems(nullptr, nullptr, 0));
}

TEST_F(NotesTreeCtlTest, FileSwitchForgetsTheRowsAndRestoresTheNewFilesState)
{
    Select(m_pA1);
    m_pTree->SaveTreeState();
    // Kept as an id because closing the file ends the node itself.
    const CRecordId a1Id = m_pA1->GetId();
    m_pTree->ResetTree();
    EXPECT_EQ(0, m_pTree->GetRowCount());
    EXPECT_EQ(nullptr, m_pTree->GetSelectedNode());
    m_pDataCenter->CloseFile();
    m_pTree->UpdateWindow(); // paints without the old nodes
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    m_pTree->RestoreTreeState(true, true);
    // All six rows are back, so the open state of the folders came from the file too.
    EXPECT_EQ(6, m_pTree->GetRowCount());
    ASSERT_NE(nullptr, m_pTree->GetSelectedNode());
    EXPECT_EQ(a1Id, m_pTree->GetSelectedNode()->GetId());
}

namespace
{
// Tells whether a menu was open at all, which CloseOpenMenu does not record.
int g_nMenusClosed = 0;

void CALLBACK CountAndCloseMenu(HWND, UINT, UINT_PTR, DWORD)
{
    if (CSMenuBase* pMenu = CSMenuBase::GetActiveMenu())
    {
        ++g_nMenusClosed;
        pMenu->Close(false, nullptr);
    }
}
} // namespace

TEST_F(NotesTreeCtlTest, RightClickOnAnAttributeIconOpensNoMenu)
{
    // The task gives B the attribute icon that the test clicks on; the rows are rebuilt so that
    // the tree shows it.
    m_pB->GetItemExtAttributes(true)->SetTask(0);
    m_pB->SaveAttributes();
    m_pTree->RebuildRows(false, false);
    ASSERT_GT(m_pB->GetIconCount(), 0);
    Select(m_pB);
    g_nMenusClosed = 0;
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 100, &CountAndCloseMenu);
    const RECT icon = m_pTree->GetAttributeIconRect(5, 0);
    m_pTree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM((icon.left + icon.right) / 2, RowY(5)));
    // An opened menu would have kept SendMessage waiting until the timer closed and counted it. A
    // count of 0 after the call therefore means that none was opened.
    EXPECT_EQ(0, g_nMenusClosed);
    // The icon click built the menu for the item all the same.
    ASSERT_NE(nullptr, m_pTree->GetContextMenu());
    EXPECT_TRUE(MenuChecked(CNotesTreeCtl::kCmdPriorityNormal));
    const RECT title = m_pTree->GetTitleRect(5);
    m_pTree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(title.left + 3, RowY(5)));
    ::KillTimer(nullptr, nTimer);
    // The counterpart: the same button on the title of the same row does open the menu, so the
    // timer method is known to work.
    EXPECT_EQ(1, g_nMenusClosed);
}

TEST_F(NotesTreeCtlTest, NoNewItemUnderAProtectedRootWhosePasswordIsRefused)
{
    Root()->SetPassword(L"secret", L"");
    Root()->Collapse(kTreeViewFull);
    m_pTree->RebuildRows(false, false);
    ASSERT_EQ(1, m_pTree->GetRowCount());
    Select(Root());
    const int nItems = Root()->CountItems(nullptr, nullptr, 0);
    // The password question is cancelled. NewItem then has to stop before it changes anything:
    // null result, same number of items, no rename field.
    m_dialogs.m_nAuthResult = CModelDialogs::kAuthCancel;
    EXPECT_EQ(nullptr, m_pTree->NewItem(CNotesTreeCtl::kNewNote));
    EXPECT_FALSE(m_dialogs.m_authModes.empty());
    EXPECT_EQ(nItems, Root()->CountItems(nullptr, nullptr, 0));
    EXPECT_FALSE(m_pTree->IsRenaming());
}

namespace
{
BOOL CALLBACK CountWindow(HWND, LPARAM lParam)
{
    // lParam points to the caller's counter; returning TRUE keeps the enumeration going.
    ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

// EnumThreadWindows reports the thread's top-level windows, not child windows, so popup windows
// count and controls inside a window do not.
int CountThreadWindows()
{
    int n = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&n));
    return n;
}
} // namespace

TEST_F(NotesTreeCtlTest, RebuildingTheMenuLeavesNoWindowsBehind)
{
    Select(m_pA2);
    BuildMenu();
    // Counted after a first build, so windows that one menu needs are already included. Ten more
    // builds must not add to them, which means each rebuild has to release the windows of the menu
    // it replaces.
    const int nWindows = CountThreadWindows();
    for (int i = 0; i < 10; ++i)
    {
        BuildMenu();
    }
    EXPECT_EQ(nWindows, CountThreadWindows());
}
