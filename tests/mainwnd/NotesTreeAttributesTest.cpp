/*
 * Runs the notes tree's attribute commands in a real main window and checks what they leave
 * behind. A test selects notes or the folder, sends a command or picker message, and then compares
 * the attribute block in memory with the icons shown. Many tests finish by closing window and data
 * center and reading the file again, to prove that the value was stored. Dialogs, sounds and
 * application events are caught by small recorders, so nothing waits for a user.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/core/AppEvents.h"
#include "Shared/themes/UISound.h"
#include "Shared/tree/AlarmInfo.h"
#include "app/dialogs/ItemPropsDlg.h"
#include "app/mainwnd/FolderViewList.h"
#include "app/mainwnd/MainCommandTable.h"
#include "app/model/ItemExtAttributes.h"
#include "app/model/ModelDialogs.h"

#include <vector>

namespace
{
using Tree = CNotesTreeCtl;

// Password and alarm dialogs answered from a script.
class ScriptedItemDialogs : public CModelDialogs
{
public:
    // Registers itself as the dialog provider for its own lifetime; the destructor clears the
    // pointer so that no later call reaches a dead object.
    ScriptedItemDialogs() { SetModelDialogs(this); }
    ~ScriptedItemDialogs() override { SetModelDialogs(nullptr); }
    // Only notes the mode and the folder and gives the scripted answer; no password is asked for.
    int RunAuthDialog(int nMode, CDataCenter&, CFolderItem* pFolder, CWnd*) override
    {
        m_authModes.push_back(nMode);
        m_authFolders.push_back(pFolder);
        return m_nAuthResult;
    }
    // Fills in the alarm before answering, as a user would before pressing save.
    int RunAlarmEditor(CAlarmInfo& alarm, CWnd*) override
    {
        ++m_nAlarmEdits;
        alarm.m_strDescription = L"Call back";
        alarm.m_nStartDay = 46000;
        return m_nAlarmResult;
    }
    // A fixed answer keeps a Shift key held on the test machine from changing the result.
    bool IsShiftDown() override { return false; }

    std::vector<int> m_authModes;
    std::vector<CFolderItem*> m_authFolders;
    int m_nAuthResult = kAuthAccepted;
    int m_nAlarmEdits = 0;
    int m_nAlarmResult = kAlarmEditSave;
};

// Global because the sound hook is a plain function without a context argument; SetUp empties it
// for each test.
std::vector<CString> g_sounds;
void RecordSound(LPCWSTR pszEvent, int)
{
    g_sounds.push_back(pszEvent);
}

// Counts the file-replaced events (closing and opened) broadcast meanwhile.
class FileEventCounter : public CAppEventSink
{
public:
    FileEventCounter()
    {
        Subscribe(APPEVT_FILE_CLOSING);
        Subscribe(APPEVT_FILE_OPENED);
    }
    // Counts without looking at the event, which holds only while nothing but the two events above
    // is subscribed.
    bool OnAppEvent(const CAppEvent&) override
    {
        ++m_nCount;
        return false;
    }
    int m_nCount = 0;
};

// Searches depth first and tests an item before its submenu. An item without a submenu, or with
// one that is not a CSMenu, gives null from the cast, and a null menu ends that branch at once.
CSMenuItem* FindDeep(CSMenu* pMenu, int nId)
{
    for (int i = 0; pMenu != nullptr && i < pMenu->GetItemCount(); ++i)
    {
        CSMenuItem* pItem = pMenu->GetItem(i);
        if (!pItem->IsSeparator() && pItem->m_nId == nId)
        {
            return pItem;
        }
        if (CSMenuItem* pFound = FindDeep(dynamic_cast<CSMenu*>(pItem->m_pSubMenu), nId))
        {
            return pFound;
        }
    }
    return nullptr;
}

// Reads the caption of the item properties dialog once it shows, then closes it.
CString g_strPropsCaption;
// The timer callback has no parameter for test data, so it reports through these globals; the test
// resets them before each case.
int g_nPropsShown = 0;
// Runs on a thread timer while the dialog's own message loop is active. Until the dialog exists
// and is visible it returns with the timer still running, so the next tick tries again. Then it
// stops the timer, which keeps one dialog from being counted twice, and posts IDOK so that the
// callback is finished before the dialog closes.
void CALLBACK ReadAndCloseProps(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HWND hWnd = ::FindWindowW(L"ItemPropsDlg", nullptr);
    auto* pDialog = hWnd != nullptr ? dynamic_cast<CItemPropsDlg*>(CWnd::FromHandlePermanent(hWnd)) : nullptr;
    if (pDialog == nullptr || !::IsWindowVisible(hWnd))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    ++g_nPropsShown;
    g_strPropsCaption = pDialog->GetValueText(CItemPropsDlg::kRowCaption);
    ::PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
}

std::vector<int> Icons(CTreeNode* pNode)
{
    std::vector<int> icons;
    for (int i = 0; i < pNode->GetIconCount(); ++i)
    {
        icons.push_back(pNode->GetIcon(i));
    }
    return icons;
}

// Passes true and uses the result without a null check, whereas Stored() passes false and must
// expect null.
CItemExtAttributes* Block(CTreeNode* pNode)
{
    return static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(true));
}

class NotesTreeAttributesTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        g_sounds.clear();
        // Installed after the base setup and removed before the base teardown, so only sounds made
        // in between are recorded.
        SetUISoundHook(&RecordSound);
    }

    void TearDown() override
    {
        SetUISoundHook(nullptr);
        MainFrameTest::TearDown();
    }

    Tree* TreeCtl() { return m_pFrame->GetTree(); }

    bool Run(UINT nId)
    {
        // The messages posted by the command are handled before the caller looks at the result.
        const bool bDone = TreeCtl()->RunCommand(nId);
        Pump();
        return bDone;
    }

    // Adds the node to the selection as a Ctrl-click on its row does.
    void CtrlClick(CTreeNode* pNode)
    {
        const int nRow = TreeCtl()->RowOfNode(pNode);
        ASSERT_GE(nRow, 0);
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // 0x80 is the bit that marks a key as down in the keyboard table. It is set in addition to
        // MK_CONTROL, so Ctrl is seen both by code that asks for the key state and by code that
        // reads the message flags.
        state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        ::SetKeyboardState(state);
        // Aims 3 pixels inside the title at half its height, so the click lands on the caption and
        // not elsewhere in the row.
        const RECT title = TreeCtl()->GetTitleRect(nRow);
        const LPARAM at = MAKELPARAM(title.left + 3, (title.top + title.bottom) / 2);
        // Sent, not posted: the handlers run while the key table still shows Ctrl down. The table
        // is reset before the queue is pumped, so later messages do not see it.
        TreeCtl()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
        TreeCtl()->SendMessage(WM_LBUTTONUP, MK_CONTROL, at);
        state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        ::SetKeyboardState(state);
        Pump();
    }

    void SelectBothNotes()
    {
        Select(Note(0));
        CtrlClick(Note(1));
        ASSERT_EQ(2, TreeCtl()->GetSelectedCount());
    }

    // The attribute block of Projects' child as stored in the file: the
    // window and the data center are closed, the file read again.
    CItemExtAttributes Stored(int nChild)
    {
        // The window goes first because it works on the data center. Afterwards m_pFrame is null
        // and earlier node pointers are dead, so a test calls this last or uses only the returned
        // copy.
        m_pFrame.reset();
        m_pDataCenter.reset();
        CDataCenter reader(&m_language, false);
        CItemExtAttributes block;
        EXPECT_EQ(CDataCenter::kLoadOk, reader.LoadFile(m_strPath, nullptr));
        CTreeNode* pFolder = reader.GetRootFolder()->GetChild(0, false);
        // A negative index picks the folder itself.
        CTreeNode* pNode = nChild < 0 ? pFolder : static_cast<CFolderItem*>(pFolder)->GetChild(nChild, false);
        if (auto* pStored = static_cast<CItemExtAttributes*>(pNode->GetExtAttributes(false)))
        {
            // Copied out because the node's block does not outlive the reader. A node without a
            // stored block leaves the default one.
            block.CopyFrom(*pStored);
        }
        reader.CloseFile();
        return block;
    }

    // Imitates a colour picker: the colour travels in WPARAM, and the address of the picker's menu
    // in LPARAM is what tells caption from background. The context menu is therefore built first,
    // to have the real pickers.
    LRESULT SendColor(COLORREF cr, bool bCaption)
    {
        TreeCtl()->BuildContextMenu();
        CSMenuItem* pColors = TreeCtl()->GetContextMenu()->FindItem(Tree::kCmdColorMenu);
        auto* pSub = dynamic_cast<CSMenu*>(pColors->m_pSubMenu);
        CSMenuItem* pPicker = pSub->FindItem(bCaption ? Tree::kCmdCaptionColor : Tree::kCmdBackColor);
        auto* pMenu = static_cast<CSMenuBase*>(pPicker->m_pSubMenu);
        return TreeCtl()->SendMessage(UWM_COLOR_CHOSEN, cr, reinterpret_cast<LPARAM>(pMenu));
    }
};
} // namespace

TEST_F(NotesTreeAttributesTest, TaskCommandsStepTheTaskByte)
{
    OpenFrame();
    struct Case
    {
        BYTE nBefore;
        UINT nCommand;
        BYTE nAfter;
    };
    // The lowest bit says that the item is a task and the rest is twice the percentage: 201 is 2 *
    // 100 + 1, 101 is 2 * 50 + 1, and 100 is 50 % kept while the task is off.
    const Case cases[] = {
        {0, Tree::kCmdTaskDone, 201},   // no task: on and done
        {201, Tree::kCmdTaskDone, 1},   // done: open again
        {1, Tree::kCmdTaskDone, 201},   // open: done
        {101, Tree::kCmdTaskDone, 1},   // half done counts as started: open at 0 %
        {201, Tree::kCmdTaskOff, 0},    // off clears the completion
        {0, Tree::kCmdTaskOff, 1},      // on again starts at 0 %
        {100, Tree::kCmdTaskOff, 101},  // a completion stored while off is kept
    };
    Select(Note(0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.nBefore) << " cmd " << c.nCommand);
        // Written directly, so each case starts from its own value and not from the previous
        // result.
        Block(Note(0))->SetTaskByte(c.nBefore);
        g_sounds.clear();
        ASSERT_TRUE(Run(c.nCommand));
        EXPECT_EQ(c.nAfter, Block(Note(0))->GetTaskByte());
        EXPECT_EQ(std::vector<CString>{L"Select"}, g_sounds);
    }
    // Done shows icon 5 and a struck-out caption; an open task icon 6.
    Block(Note(0))->SetTaskByte(0);
    // From 0 the first command gives 201 and the second gives 1, which is the value later expected
    // in the file.
    Run(Tree::kCmdTaskDone);
    EXPECT_EQ(std::vector<int>{5}, Icons(Note(0)));
    bool bBold = false;
    bool bCompleted = false;
    int nText = 0;
    int nBack = 0;
    Note(0)->GetDisplayAttributes(&nText, &nBack, &bBold, &bCompleted);
    EXPECT_TRUE(bCompleted);
    Run(Tree::kCmdTaskDone);
    EXPECT_EQ(std::vector<int>{6}, Icons(Note(0)));
    EXPECT_EQ(1, Stored(0).GetTaskByte());
}

TEST_F(NotesTreeAttributesTest, PriorityCommandsSetTheValueAndItsIcon)
{
    OpenFrame();
    struct Case
    {
        UINT nCommand;
        UINT32 nPriority;
        std::vector<int> icons;
    };
    // The cases run on the same note without a reset. Going from high to low must replace the
    // icon, not add one, and normal must remove it; the final high is what the file has to hold.
    const Case cases[] = {
        {Tree::kCmdPriorityHigh, CItemExtAttributes::kPriorityHigh, {9}},
        {Tree::kCmdPriorityLow, CItemExtAttributes::kPriorityLow, {10}},
        {Tree::kCmdPriorityIgnore, CItemExtAttributes::kPriorityIgnore, {11}},
        {Tree::kCmdPriorityNormal, CItemExtAttributes::kPriorityNormal, {}},
        {Tree::kCmdPriorityHigh, CItemExtAttributes::kPriorityHigh, {9}},
    };
    Select(Note(1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nCommand);
        ASSERT_TRUE(Run(c.nCommand));
        EXPECT_EQ(c.nPriority, Block(Note(1))->GetPriority());
        EXPECT_EQ(c.icons, Icons(Note(1)));
    }
    EXPECT_EQ(static_cast<UINT32>(CItemExtAttributes::kPriorityHigh), Stored(1).GetPriority());
}

TEST_F(NotesTreeAttributesTest, BoldOnSeveralItemsTogglesEachSoMixedStaysMixed)
{
    OpenFrame();
    // One bold and one plain note: after the command they have swapped. Setting both to a common
    // value would fail one of the two checks.
    Block(Note(1))->SetFlag(CItemExtAttributes::kBold, true);
    SelectBothNotes();
    ASSERT_TRUE(Run(Tree::kCmdBold));
    EXPECT_TRUE(Block(Note(0))->HasFlag(CItemExtAttributes::kBold));
    EXPECT_FALSE(Block(Note(1))->HasFlag(CItemExtAttributes::kBold));
    EXPECT_FALSE(Stored(1).HasFlag(CItemExtAttributes::kBold));
}

TEST_F(NotesTreeAttributesTest, ReadOnlyOnSeveralNotesKeepsTheEditorsWorkAndReplacesNoFile)
{
    OpenFrame();
    Select(Note(0));
    // Gives the open note unsaved text and an undo history, the two things a reload of the editor
    // would lose.
    Type(L" more");
    ASSERT_TRUE(m_pFrame->GetEditor()->CanUndo(nullptr));
    CtrlClick(Note(1));
    ASSERT_EQ(2, TreeCtl()->GetSelectedCount());

    // Created after the file was opened, so the events of that opening are not counted.
    FileEventCounter events;
    ASSERT_TRUE(Run(Tree::kCmdReadOnly));
    EXPECT_EQ(0, events.m_nCount) << "no file-replaced broadcast per item";
    EXPECT_TRUE(Block(Note(0))->HasFlag(CItemExtAttributes::kReadOnly));
    EXPECT_TRUE(Block(Note(1))->HasFlag(CItemExtAttributes::kReadOnly));
    EXPECT_EQ(std::vector<int>{8}, Icons(Note(1)));
    // The open note turned read-only in place: its typing stays.
    EXPECT_TRUE(m_pFrame->GetEditor()->IsReadOnly());
    EXPECT_EQ(CString(L"one more"), EditorText().TrimRight());
    EXPECT_TRUE(m_pFrame->GetEditor()->IsModified());

    // Writable again, the typing can still be undone: the history was kept.
    ASSERT_TRUE(Run(Tree::kCmdReadOnly));
    EXPECT_FALSE(m_pFrame->GetEditor()->IsReadOnly());
    EXPECT_TRUE(m_pFrame->GetEditor()->CanUndo(nullptr));
    // Read-only for a second time, so that the typing below has to be stored from a note that is
    // already read-only.
    ASSERT_TRUE(Run(Tree::kCmdReadOnly));
    EXPECT_EQ(0, events.m_nCount);

    // Leaving the note stores the typing.
    Select(Note(1));
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0)).TrimRight());
    // The editor now shows the second note, which the same commands made read-only.
    EXPECT_TRUE(m_pFrame->GetEditor()->IsReadOnly());
    EXPECT_TRUE(Stored(0).HasFlag(CItemExtAttributes::kReadOnly));
}

TEST_F(NotesTreeAttributesTest, ColoursGoToTheCaptionOrTheBackgroundByTheSendingPicker)
{
    OpenFrame();
    Select(Note(0));
    struct Case
    {
        COLORREF cr;
        bool bCaption;
        bool bCaptionSet;
        bool bBackSet;
    };
    // Each case builds on the one before: caption set, then both set, then the automatic colour
    // clears the caption and keeps the background, then clears that too. A colour sent to the
    // wrong side shows up in the other flag.
    const Case cases[] = {
        {RGB(200, 0, 0), true, true, false},
        {RGB(0, 0, 200), false, true, true},
        {kColorAutomatic, true, false, true},
        {kColorAutomatic, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.cr << " caption " << c.bCaption);
        EXPECT_EQ(1, SendColor(c.cr, c.bCaption));
        CItemExtAttributes* pBlock = Block(Note(0));
        EXPECT_EQ(c.bCaptionSet, pBlock->HasFlag(CItemExtAttributes::kTextColorSet));
        EXPECT_EQ(c.bBackSet, pBlock->HasFlag(CItemExtAttributes::kBackColorSet));
        EXPECT_EQ(c.cr, c.bCaption ? pBlock->GetTextColor() : pBlock->GetBackColor());
    }
    SendColor(RGB(1, 2, 3), false);
    int nText = 0;
    int nBack = 0;
    bool bBold = false;
    bool bCompleted = false;
    Note(0)->GetDisplayAttributes(&nText, &nBack, &bBold, &bCompleted);
    // Only the background was set again, so the text colour must still be reported as automatic.
    EXPECT_EQ(static_cast<int>(kColorAutomatic), nText);
    EXPECT_EQ(static_cast<int>(RGB(1, 2, 3)), nBack);
    const CItemExtAttributes stored = Stored(0);
    EXPECT_TRUE(stored.HasFlag(CItemExtAttributes::kBackColorSet));
    EXPECT_EQ(RGB(1, 2, 3), stored.GetBackColor());
}

TEST_F(NotesTreeAttributesTest, NoColourOnAnItemWithoutOneWritesNothing)
{
    OpenFrame();
    Select(Note(1));
    FILETIME before = {};
    // The date is the trace of a write. The pause after this is longer than the usual system clock
    // step of about 16 ms; with no pause, a write could leave an equal time and go unnoticed.
    Note(1)->GetDates(nullptr, &before);
    ::Sleep(20);
    // Both pickers are tried, since caption and background have separate flags.
    SendColor(kColorAutomatic, true);
    SendColor(kColorAutomatic, false);
    FILETIME after = {};
    Note(1)->GetDates(nullptr, &after);
    EXPECT_EQ(0, ::CompareFileTime(&before, &after)) << "the record was not written";
    // A real colour does write it.
    SendColor(RGB(9, 9, 9), true);
    // Still compared with the time taken at the start, which shows that the date does move when
    // the item is written.
    Note(1)->GetDates(nullptr, &after);
    EXPECT_NE(0, ::CompareFileTime(&before, &after));
}

TEST_F(NotesTreeAttributesTest, UserIconsStoreTheirIdAndIdsBelowTheRangeRemoveIt)
{
    OpenFrame();
    SelectBothNotes();
    struct Case
    {
        int nId;
        UINT32 nStored;
        std::vector<int> icons;
    };
    // The icon shown is the id less 987: 1000 gives 13, 1058 gives 71 and 1005 gives 18. 999 lies
    // just below the range, so it stores 0 and shows no icon. The last case proves that an icon
    // can be set again after its removal.
    const Case cases[] = {
        {1000, 1000, {13}},
        {1058, 1058, {71}},
        {999, 0, {}},
        {1005, 1005, {18}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nId);
        // A single message has to change both selected notes, as the inner loop checks.
        EXPECT_EQ(1, TreeCtl()->SendMessage(UWM_ICON_CHOSEN, static_cast<WPARAM>(c.nId), 0));
        for (int i : {0, 1})
        {
            EXPECT_EQ(c.nStored, Block(Note(i))->GetIcon());
            EXPECT_EQ(c.icons, Icons(Note(i)));
        }
    }
    EXPECT_EQ(1005u, Stored(1).GetIcon());
}

TEST_F(NotesTreeAttributesTest, OwnReminderActsOnTheCurrentItemOnly)
{
    // Has to be in place before the command, which would otherwise not get the scripted answer.
    ScriptedItemDialogs dialogs;
    OpenFrame();
    SelectBothNotes();
    ASSERT_TRUE(Run(Tree::kCmdReminder));
    EXPECT_EQ(1, dialogs.m_nAlarmEdits);
    EXPECT_EQ(1, TreeCtl()->GetSelectedCount()) << "the multi-selection is cleared";
    // The test does not assume which of the two notes stays current; it takes the one left
    // selected and expects the other unchanged.
    CTreeNode* pCurrent = TreeCtl()->GetSelectedNode();
    ASSERT_NE(nullptr, pCurrent);
    EXPECT_TRUE(Block(pCurrent)->HasFlag(CItemExtAttributes::kOwnAlarm));
    EXPECT_EQ(std::vector<int>{7}, Icons(pCurrent));
    const int nOther = pCurrent == Note(0) ? 1 : 0;
    EXPECT_FALSE(Block(Note(nOther))->HasFlag(CItemExtAttributes::kOwnAlarm));
    // 1 - nOther is the index of the current note. The index is used because pCurrent is no longer
    // valid once the window and the data center are closed.
    EXPECT_TRUE(Stored(1 - nOther).HasFlag(CItemExtAttributes::kOwnAlarm));
}

TEST_F(NotesTreeAttributesTest, FolderPasswordCommandsRunTheFolderModesOnACurrentFolderOnly)
{
    ScriptedItemDialogs dialogs;
    OpenFrame();
    Select(Note(0));
    // The command counts as handled on a note too, yet it must not open the dialog.
    ASSERT_TRUE(Run(Tree::kCmdSetPassword));
    EXPECT_TRUE(dialogs.m_authModes.empty()) << "a note has no folder password";

    Select(Projects());
    for (UINT nId : {Tree::kCmdSetPassword, Tree::kCmdChangePassword, Tree::kCmdRemovePassword})
    {
        ASSERT_TRUE(Run(nId));
    }
    // The modes follow the order of the commands above: set, change, remove. Three modes also mean
    // three recorded folders, so the loop below cannot pass on an empty list.
    EXPECT_EQ((std::vector<int>{5, 6, 7}), dialogs.m_authModes);
    for (CFolderItem* pFolder : dialogs.m_authFolders)
    {
        EXPECT_EQ(Projects(), pFolder);
    }
}

TEST_F(NotesTreeAttributesTest, SortFromTheMainMenuOrdersTheSelectedFoldersChildren)
{
    OpenFrame();
    AddNote(Projects(), L"Apple", L"a");
    Select(Projects());
    // Sent to the frame as the main menu does, not to the tree directly, so the frame's routing is
    // tested as well.
    m_pFrame->SendMessage(WM_COMMAND, IDM_ITEM_SORT_BY_NAME, 0);
    Pump();
    ASSERT_EQ(3, Projects()->GetChildCount(false));
    EXPECT_EQ(CString(L"Apple"), Projects()->GetChild(0, false)->GetTitle(true));
    EXPECT_EQ(CString(L"First"), Projects()->GetChild(1, false)->GetTitle(true));
    // Sorting by name gave Apple, First, Second; this turns the order round to Second, First,
    // Apple.
    m_pFrame->SendMessage(WM_COMMAND, IDM_ITEM_SORT_BY_INV_SORT_ORDER, 0);
    Pump();
    EXPECT_EQ(CString(L"Second"), Projects()->GetChild(0, false)->GetTitle(true));
    // The order is stored.
    m_pFrame.reset();
    // Window and data center are closed before the file is read, so the order comes from the file
    // and not from memory.
    m_pDataCenter.reset();
    CDataCenter reader(&m_language, false);
    ASSERT_EQ(CDataCenter::kLoadOk, reader.LoadFile(m_strPath, nullptr));
    auto* pStored = static_cast<CFolderItem*>(reader.GetRootFolder()->GetChild(0, false));
    EXPECT_EQ(CString(L"Second"), pStored->GetChild(0, false)->GetTitle(true));
    EXPECT_EQ(CString(L"Apple"), pStored->GetChild(2, false)->GetTitle(true));
    reader.CloseFile();
}

TEST_F(NotesTreeAttributesTest, AttributeItemsOfTheContextMenuAreEnabled)
{
    OpenFrame();
    Select(Projects());
    TreeCtl()->BuildContextMenu();
    // Brings the item states up to date for the selected folder, so it has to follow the building
    // of the menu.
    TreeCtl()->UpdateContextMenu();
    const int ids[] = {Tree::kCmdBold,          Tree::kCmdReminder,    Tree::kCmdPriorityHigh, Tree::kCmdPriorityIgnore,
                       Tree::kCmdTaskDone,      Tree::kCmdTaskOff,     Tree::kCmdSetPassword,  Tree::kCmdItemProperties,
                       Tree::kCmdIconMenu,      Tree::kCmdCaptionColor, Tree::kCmdBackColor,   Tree::kCmdSortFirst,
                       Tree::kCmdSortLast};
    for (int nId : ids)
    {
        SCOPED_TRACE(nId);
        // Searches the submenus too, since several of these commands do not sit on the top level.
        CSMenuItem* pItem = FindDeep(TreeCtl()->GetContextMenu(), nId);
        ASSERT_NE(nullptr, pItem);
        EXPECT_TRUE(pItem->m_bEnabled);
    }
    EXPECT_TRUE(CMainCommandTable::IsBuilt(IDM_TREE_ITEM_PROPERTIES));
}

TEST_F(NotesTreeAttributesTest, PropertiesCommandShowsTheItemOfTheActivePane)
{
    OpenFrame();
    struct Case
    {
        int nPane;
        bool bFolder;
        LPCWSTR pszCaption;
    };
    const Case cases[] = {
        {CMainFrame::PaneTree, false, L"First"},
        {CMainFrame::PaneTree, true, L"Projects"},
        // The folder view's current card, not the tree's folder.
        {CMainFrame::PaneFolderView, true, L"Second"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszCaption);
        // In the last case the tree stays on the folder while the folder view's card is Second, so
        // a caption of Projects would show that the wrong pane was asked.
        Select(c.bFolder ? static_cast<CTreeNode*>(Projects()) : Note(0));
        if (c.nPane == CMainFrame::PaneFolderView)
        {
            ASSERT_TRUE(m_pFrame->GetFolderView()->SelectCardOfNode(Note(1)));
        }
        // Set after the selections, so that none of them can change the active pane before the
        // command runs.
        m_pFrame->SetActivePane(c.nPane);
        g_nPropsShown = 0;
        g_strPropsCaption.Empty();
        // Started before the command, because the call below does not return until the dialog is
        // closed and only the timer can close it. The second KillTimer covers a dialog that never
        // appeared, where the callback would not have stopped the timer.
        const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 30, &ReadAndCloseProps);
        m_pFrame->SendMessage(WM_COMMAND, IDM_TREE_ITEM_PROPERTIES, 0);
        ::KillTimer(nullptr, nTimer);
        Pump();
        EXPECT_EQ(1, g_nPropsShown);
        EXPECT_EQ(CString(c.pszCaption), g_strPropsCaption);
    }
}
