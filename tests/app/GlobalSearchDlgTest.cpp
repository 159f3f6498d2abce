// The global search dialog and its results list over a small tree: the
// options, cancelling by typing, going to a result, filtering, rows that go
// with their items, closing during a walk and the saved preferences.
#include "app/dialogs/GlobalSearchDlg.h"
#include "app/core/Prefs.h"
#include "app/dialogs/GlobalSearchResultsList.h"
#include "app/integration/ServerNotifications.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/ListRow.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Language.h"
#include "Shared/core/PrefsLocation.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/outline/TreeNodeEvent.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the thread's message loop for at least nMs milliseconds, so that posted messages and timers
// are handled as in the running program. The do-while empties the queue at least once, even for 0.
void PumpFor(DWORD nMs)
{
    // The unsigned difference taken from this start stays right when the tick count wraps to zero.
    const DWORD nStart = ::GetTickCount();
    do
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // The framework gets the message first. One that it has consumed must not be
            // dispatched as well.
            if (!AfxPreTranslateMessage(&msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::Sleep(5);
    } while (::GetTickCount() - nStart < nMs);
}

// Records the events the results list broadcasts.
class EventLog : public CAppEventSink
{
public:
    EventLog()
    {
        Subscribe(APPEVT_GOTO_ITEM);
        Subscribe(APPEVT_SEARCH_GOTO_BEGIN);
        Subscribe(APPEVT_SEARCH_GOTO_END);
    }
    bool OnAppEvent(const CAppEvent& event) override
    {
        m_codes.push_back(event.m_nCode);
        // The payload is read as a record id for this event only; the other two just leave their
        // code.
        if (event.m_nCode == APPEVT_GOTO_ITEM)
        {
            m_gotoId.LoadFrom(event.m_payload);
        }
        return false;
    }
    // Codes in order of arrival, so a test can compare the whole sequence and not just its
    // members.
    std::vector<int> m_codes;
    CRecordId m_gotoId;
};

// A window whose one message runs an action, as the main window's handlers
// would during the walk's message pump.
std::function<void()>& PostedAction()
{
    // A window procedure has no test object to reach, so the action lives in one static that the
    // tests fill and ActionWndProc empties.
    static std::function<void()> action;
    return action;
}

LRESULT CALLBACK ActionWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_APP && PostedAction())
    {
        // The action is taken out and the static cleared before the call. It may pump messages
        // itself, and a second WM_APP arriving then must not run it again. The explicit nullptr is
        // needed because a moved-from std::function is not guaranteed to be empty.
        auto action = std::move(PostedAction());
        PostedAction() = nullptr;
        action();
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

HWND MakeActionWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ActionWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SearchTestAction";
    ::RegisterClassW(&wc);
    // A message-only window is never shown, but posted messages reach it through any pump on this
    // thread. The caller destroys it.
    return ::CreateWindowW(L"SearchTestAction", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

class SearchHost : public TestLogHost
{
public:
    SearchHost() : TestLogHost(110, L"Quillmarsh Project") {}
    unsigned GetBuildNumber() override { return 100000; }
};

// Gives each test its own preferences, data file and tree, and creates the dialog on first use.
// The language is declared before the data center, which is given its address, and so outlives it.
class GlobalSearchDlgTest : public ::testing::Test
{
protected:
    GlobalSearchDlgTest() : m_language(FindResourceFolder(GetModuleFolder(), ResourceFolderLanguages)) {}

    void SetUp() override
    {
        ResetPrefsLocationCache();
        // Removes what an earlier run may have left, since a run that was cut short never reached
        // TearDown.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(
            FindResourceFolder(GetModuleFolder(), ResourceFolderSkins) + L"Vevo Rovar\\SkinInfo.ini", L"", false));
        CProductPrefsParts parts;
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        m_pPrefs = std::make_unique<CPrefs>(std::move(parts));
        m_pPrefs->Load();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_data.File(L"search.ddb"), nullptr));
        BuildTree();
    }

    void TearDown() override
    {
        // The dialog goes first: it lists items of the data center and writes to the preferences
        // as it closes, so both must still exist.
        CloseDialog();
        m_pDataCenter.reset();
        m_pPrefs.reset();
        ResetPrefsLocationCache();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarvessa\\Prefs");
    }

    // Garden (Roses, Tulips), Kitchen Red (Soup), Secret [locked] (Diary),
    // Reading, CASE.
    void BuildTree()
    {
        CFolderItem* pGarden = AddFolder(Root(), L"Garden");
        m_pRoses = AddNote(pGarden, L"Roses", L"The red rose blooms in June");
        // The \r splits the body into two lines. "Red" and "yellow" are on the second, which the
        // hit line test relies on.
        m_pTulips = AddNote(pGarden, L"Tulips", L"Tulip bulbs: plant in autumn.\rRed and yellow.");
        m_pKitchen = AddFolder(Root(), L"Kitchen Red");
        m_pSoup = AddNote(m_pKitchen, L"Soup", L"tomato soup recipe");
        CFolderItem* pSecret = AddFolder(Root(), L"Secret");
        // Title and body both hold words that are searched for later ("diary", "red", "letter"),
        // yet no test expects this note, because its folder is locked.
        AddNote(pSecret, L"Diary", L"a red letter day");
        pSecret->SetPassword(L"pw", L"");
        pSecret->SetExpandedFlag(kTreeViewFull, false);
        // Holds "red" only as the start of "Reddish", so it is a hit for a plain search and none
        // for whole words.
        AddNote(Root(), L"Reading", L"Reddish sky at night");
        AddNote(Root(), L"CASE", L"RED alert");
    }

    CFolderItem* AddFolder(CFolderItem* pParent, LPCWSTR pszTitle)
    {
        auto* pFolder = static_cast<CFolderItem*>(pParent->AddChildFolder(false, CRecordId(), -1, 0, true));
        pFolder->SetTitle(pszTitle, true);
        return pFolder;
    }

    CNoteItem* AddNote(CFolderItem* pParent, LPCWSTR pszTitle, LPCWSTR pszBody)
    {
        auto* pNote = static_cast<CNoteItem*>(pParent->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        CRichTextDocument document;
        SetDocumentPlainText(document, pszBody);
        pNote->SetDocument(document, true);
        return pNote;
    }

    // Returns the open dialog, or creates one. Every helper goes through here, so even RowTitles
    // would open a dialog if there were none.
    CGlobalSearchDlg& Dialog()
    {
        if (m_pDialog == nullptr)
        {
            m_pDialog = new CGlobalSearchDlg(&m_language);
            // ShowModeless gets the address of this pointer, and the tests expect it to be null
            // once the dialog has closed. It tells whether the dialog still exists; m_pDialog does
            // not, as it keeps its old value.
            m_pOwnerPtr = m_pDialog;
            m_pDialog->ShowModeless(&m_pOwnerPtr, false);
            PumpFor(120); // the construction's request runs on its timer
        }
        return *m_pDialog;
    }

    void CloseDialog()
    {
        // Tests m_pOwnerPtr and not m_pDialog, because a dialog that closed itself after going to
        // a result leaves m_pDialog set but no longer usable.
        if (m_pOwnerPtr != nullptr)
        {
            m_pDialog->OnOK();
            PumpFor(50);
        }
        EXPECT_EQ(nullptr, m_pOwnerPtr);
        m_pDialog = nullptr;
    }

    // Sets all three options each time, so none carries over from an earlier case. Call it before
    // SetQueryText, whose search then uses them.
    void SetOptions(bool bCase, bool bWhole, bool bBoolean)
    {
        Dialog().GetOption(CGlobalSearchDlg::kMatchCaseId)->SetCheck(bCase);
        Dialog().GetOption(CGlobalSearchDlg::kWholeWordsId)->SetCheck(bWhole);
        Dialog().GetOption(CGlobalSearchDlg::kBooleanId)->SetCheck(bBoolean);
    }

    // Titles from the top row down, so comparisons check the order as well as the hits.
    std::vector<std::wstring> RowTitles()
    {
        std::vector<std::wstring> titles;
        CGlobalSearchResultsList& list = *Dialog().GetList();
        for (int nRow = 0; nRow < list.GetRowCount(); ++nRow)
        {
            titles.push_back(std::wstring(list.GetRowItem(nRow)->GetTitle(false)));
        }
        return titles;
    }

    CFolderItem* Root() { return m_pDataCenter->GetRootFolder(); }

    SearchHost m_host;
    CLanguage m_language;
    CSkin m_skin;
    TempFolder m_data;
    std::unique_ptr<CPrefs> m_pPrefs;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CGlobalSearchDlg* m_pDialog = nullptr;
    CBaseWnd* m_pOwnerPtr = nullptr;
    CNoteItem* m_pRoses = nullptr;
    CNoteItem* m_pTulips = nullptr;
    CNoteItem* m_pSoup = nullptr;
    CFolderItem* m_pKitchen = nullptr;
};
} // namespace

TEST_F(GlobalSearchDlgTest, OptionsDecideTheRowsInTreeOrder)
{
    struct Case
    {
        const wchar_t* pszQuery;
        bool bCase;
        // With whole words on, "red" loses Reading ("Reddish") but keeps Tulips, where "Red"
        // stands alone.
        bool bWhole;
        // In boolean mode plain words are alternatives: "tulip recipe" finds Tulips and Soup. A
        // plus makes a word required, so "+tulip +recipe" finds nothing, as no item has both. A
        // minus excludes, by title too: "-kitchen" drops Kitchen Red. Quotes keep the word order,
        // so "soup tomato" misses "tomato soup".
        bool bBoolean;
        // The expected titles in tree order, a folder before its children. Empty means no hits, as
        // for a blank query or words found only in the locked folder.
        std::vector<std::wstring> rows;
    };
    const Case cases[] = {
        {L"red", false, false, false, {L"Roses", L"Tulips", L"Kitchen Red", L"Reading", L"CASE"}},
        {L"red", true, false, false, {L"Roses"}},
        {L"RED", true, false, false, {L"CASE"}},
        {L"red", false, true, false, {L"Roses", L"Tulips", L"Kitchen Red", L"CASE"}},
        {L"+red -june", false, false, true, {L"Tulips", L"Kitchen Red", L"Reading", L"CASE"}},
        {L"+red -kitchen", false, false, true, {L"Roses", L"Tulips", L"Reading", L"CASE"}},
        {L"tulip recipe", false, false, true, {L"Tulips", L"Soup"}},
        {L"+tulip +recipe", false, false, true, {}},
        {L"\"tomato soup\"", false, false, true, {L"Soup"}},
        {L"\"soup tomato\"", false, false, true, {}},
        {L"\"soup tomato\"", false, false, false, {}},
        {L"roses", false, false, false, {L"Roses"}},
        {L"garden", false, false, false, {L"Garden"}},
        {L"diary", false, false, false, {}},
        {L"letter", false, false, false, {}},
        {L"", false, false, true, {}},
        {L"  ", false, false, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "query \"" << CStringA(c.pszQuery).GetString() << "\" case " << c.bCase
                                        << " whole " << c.bWhole << " boolean " << c.bBoolean);
        SetOptions(c.bCase, c.bWhole, c.bBoolean);
        Dialog().SetQueryText(c.pszQuery);
        // Nothing is pumped here after SetQueryText: the search has finished by the time the call
        // returns.
        EXPECT_FALSE(Dialog().IsSearchRunning());
        EXPECT_EQ(c.rows, RowTitles());
        CString strCount;
        strCount.Format(L"Found: %d", static_cast<int>(c.rows.size()));
        EXPECT_EQ(strCount, Dialog().GetStatusText());
        const bool bRows = !c.rows.empty();
        EXPECT_EQ(bRows, Dialog().GetButton(CGlobalSearchDlg::kFilterId)->IsWindowEnabled() != FALSE);
        EXPECT_EQ(bRows, Dialog().GetButton(CGlobalSearchDlg::kGoToId)->IsWindowEnabled() != FALSE);
        // Enter follows the default button, which is Filter when there are rows and Close when
        // there are none.
        EXPECT_EQ(bRows ? static_cast<CWnd*>(Dialog().GetButton(CGlobalSearchDlg::kFilterId))
                        : static_cast<CWnd*>(Dialog().GetButton(CGlobalSearchDlg::kCloseId)),
                  Dialog().GetDefaultButton());
    }
}

TEST_F(GlobalSearchDlgTest, RowsShowThePathAndTheHitLine)
{
    Dialog().SetQueryText(L"yellow");
    CGlobalSearchResultsList& list = *Dialog().GetList();
    ASSERT_EQ(1, list.GetRowCount());
    // The first column joins the item's title and its folder's title.
    EXPECT_EQ(CString(L"Tulips - Garden"), list.GetRow(0)->m_columns[0]);
    // The snippet's first non-empty line, not the note's first line.
    EXPECT_NE(-1, list.GetRow(0)->m_columns[1].Find(L"yellow"));
    EXPECT_EQ(-1, list.GetRow(0)->m_columns[1].Find(L"bulbs"));
    // The first row becomes current without a call to SetCurRow.
    EXPECT_EQ(0, list.GetCurRow());
}

TEST_F(GlobalSearchDlgTest, TypingDuringAWalkCancelsItAndTheNewQueryFollows)
{
    // Enough notes that a walk cut short shows as a count below 300.
    for (int i = 0; i < 300; ++i)
    {
        AddNote(Root(), L"entry", L"common words");
    }
    // Comes after the entries in the tree and is the only item with a "z" in it.
    AddNote(Root(), L"zebra", L"stripes");
    Dialog().SetQueryText(L"common");
    // An undisturbed walk finds all the entries, so a lower count further down can only come from
    // the cancelling.
    ASSERT_EQ(300, Dialog().GetList()->GetRowCount());
    // The walk's first pump (more than 100 ms after the last) delivers the key.
    ::Sleep(150);
    ::PostMessageW(Dialog().GetQueryLine()->GetSafeHwnd(), WM_CHAR, L'z', 1);
    // Walks on this thread and pumps messages on the way, so the posted key is handled inside this
    // call.
    Dialog().RunSearch();
    EXPECT_LT(Dialog().GetList()->GetRowCount(), 300);
    // The key has only requested a search; it starts once messages are pumped again.
    EXPECT_TRUE(Dialog().IsSearchPending());
    PumpFor(300);
    EXPECT_FALSE(Dialog().IsSearchPending());
    // The single hit shows that the typed "z" replaced the old text: "common" with a "z" added
    // would match nothing.
    EXPECT_EQ((std::vector<std::wstring>{L"zebra"}), RowTitles());
}

TEST_F(GlobalSearchDlgTest, GoToSendsTheCurrentRowsItemSavesAndCloses)
{
    EventLog events;
    SetOptions(false, true, false);
    Dialog().SetQueryText(L"red");
    // Whole words leave Roses, Tulips, Kitchen Red and CASE, so row 1 is Tulips.
    Dialog().GetList()->SetCurRow(1);
    Dialog().GetList()->GoToCurrent();
    // Going to one item sends no APPEVT_SEARCH_GOTO_BEGIN, unlike filtering.
    EXPECT_EQ((std::vector<int>{APPEVT_GOTO_ITEM, APPEVT_SEARCH_GOTO_END}), events.m_codes);
    EXPECT_EQ(m_pTulips->GetId(), events.m_gotoId);
    // Checked before any pumping: the preferences are written within GoToCurrent, not when the
    // window goes away.
    EXPECT_EQ(CString(L"red"), m_pPrefs->m_strGlobalSrchText);
    EXPECT_TRUE(m_pPrefs->m_bGlobalSrchWholeWords);
    // The query is also handed on as the find text of the find and replace preferences.
    EXPECT_EQ(CString(L"red"), m_pPrefs->m_strFindReplDlgFindLine);
    PumpFor(50);
    EXPECT_EQ(nullptr, m_pOwnerPtr);
}

TEST_F(GlobalSearchDlgTest, FilterShowsOnlyTheHitsWithTheirFolders)
{
    // The values only tell the passes apart: -1 leaves no current row, and 2 selects row 1, which
    // is Soup.
    for (int nCurrent : {-1, 2})
    {
        SCOPED_TRACE(nCurrent);
        EventLog events;
        SetOptions(false, false, true);
        Dialog().SetQueryText(L"tulip soup");
        ASSERT_EQ(2, Dialog().GetList()->GetRowCount());
        Dialog().GetList()->SetCurRow(nCurrent == 2 ? 1 : -1);
        Dialog().GetList()->ApplyFilter();
        EXPECT_EQ((std::vector<int>{APPEVT_SEARCH_GOTO_BEGIN, APPEVT_GOTO_ITEM, APPEVT_SEARCH_GOTO_END}),
                  events.m_codes);
        // With no current row the filter goes to the first hit, Tulips.
        EXPECT_EQ((nCurrent == 2 ? m_pSoup : m_pTulips)->GetId(), events.m_gotoId);
        CTreeNodeArray visible;
        Root()->CollectNodes(visible, true, false, false);
        std::vector<std::wstring> titles;
        for (INT_PTR i = 0; i < visible.GetSize(); ++i)
        {
            titles.push_back(std::wstring(visible[i]->GetTitle(false)));
        }
        // Roses is hidden although its folder stays, since a folder is shown for the sake of the
        // hit inside it.
        EXPECT_EQ((std::vector<std::wstring>{L"Garden", L"Tulips", L"Kitchen Red", L"Soup"}), titles);
        PumpFor(50);
        EXPECT_EQ(nullptr, m_pOwnerPtr);
        // Makes the next pass open a new dialog instead of using the closed one.
        m_pDialog = nullptr;
    }
}

TEST_F(GlobalSearchDlgTest, DeletedItemsLeaveTheListAndTheCount)
{
    Dialog().SetQueryText(L"red");
    ASSERT_EQ(5, Dialog().GetList()->GetRowCount());
    Root()->RemoveChild(Root()->GetChild(0, false)); // Garden with Roses and Tulips
    // No messages are pumped after the removal, so the two Garden rows must leave during
    // RemoveChild itself.
    EXPECT_EQ((std::vector<std::wstring>{L"Kitchen Red", L"Reading", L"CASE"}), RowTitles());
    EXPECT_EQ(CString(L"Found: 3"), Dialog().GetStatusText());
}

TEST_F(GlobalSearchDlgTest, ClosingDuringAWalkWaitsForItAndSavesTheQuery)
{
    for (int i = 0; i < 300; ++i)
    {
        AddNote(Root(), L"entry", L"common words");
    }
    Dialog().SetQueryText(L"common");
    ::Sleep(150);
    // The close arrives at the walk's first pump.
    ::PostMessageW(Dialog().GetSafeHwnd(), WM_COMMAND, CGlobalSearchDlg::kCloseId, 0);
    Dialog().RunSearch();
    // The dialog has taken the close request but must outlive the walk that is still on the stack;
    // it goes in the pumping below.
    EXPECT_TRUE(Dialog().IsClosing());
    EXPECT_LT(Dialog().GetList()->GetRowCount(), 300);
    EXPECT_EQ(CString(L"common"), m_pPrefs->m_strGlobalSrchText);
    PumpFor(50);
    EXPECT_EQ(nullptr, m_pOwnerPtr);
    m_pDialog = nullptr;
}

// Filter pressed while the rows are still coming filters the whole result
// once the walk ends (not the rows found so far), then closes.
TEST_F(GlobalSearchDlgTest, FilterDuringAWalkFiltersItsWholeResult)
{
    for (int i = 0; i < 300; ++i)
    {
        AddNote(Root(), L"entry", L"common words");
    }
    // The one added note that does not match, so a filter that was never applied would show it.
    AddNote(Root(), L"other", L"nothing here");
    Dialog().SetQueryText(L"common");
    ::Sleep(150);
    // The filter arrives at the walk's first pump.
    ::PostMessageW(Dialog().GetSafeHwnd(), WM_COMMAND, CGlobalSearchDlg::kFilterId, 0);
    Dialog().RunSearch();
    CTreeNodeArray visible;
    Root()->CollectNodes(visible, true, false, false);
    // Exactly the hits: the count would be lower if only the rows found before the key press were
    // filtered. The filter is in place as soon as RunSearch returns.
    EXPECT_EQ(300, visible.GetSize());
    PumpFor(50);
    EXPECT_EQ(nullptr, m_pOwnerPtr);
    m_pDialog = nullptr;
}

TEST_F(GlobalSearchDlgTest, HistoryKeepsModifiedQueriesNewestFirst)
{
    // Put in before the dialog exists, so it stands for a query from an earlier session.
    m_pPrefs->m_globalSrchOld.Add(L"older");
    Dialog();
    ::PostMessageW(Dialog().GetQueryLine()->GetSafeHwnd(), WM_CHAR, L'r', 1);
    PumpFor(50);
    Dialog().SavePrefs();
    ASSERT_EQ(2, m_pPrefs->m_globalSrchOld.GetSize());
    // The typed query goes in at index 0 and pushes the older one down.
    EXPECT_EQ(CString(L"r"), m_pPrefs->m_globalSrchOld[0]);
    EXPECT_EQ(CString(L"older"), m_pPrefs->m_globalSrchOld[1]);
}

// The tree changes under a running walk: the walk stops, its rows of deleted
// items go, and a new walk lists what is left.
TEST_F(GlobalSearchDlgTest, DeletingTheFolderOfHitsDuringAWalkRestartsIt)
{
    CFolderItem* pBulk = AddFolder(Root(), L"Bulk");
    for (int i = 0; i < 300; ++i)
    {
        AddNote(pBulk, L"entry", L"common words");
    }
    // Placed after the Bulk folder, so the walk reaches it only when it is through with the 300
    // entries.
    AddNote(Root(), L"after", L"common end");
    Dialog().SetQueryText(L"common");
    ASSERT_EQ(301, Dialog().GetList()->GetRowCount());
    const HWND hAction = MakeActionWindow();
    // Runs inside the walk's own message pump, deleting the folder whose notes are being visited.
    PostedAction() = [this, pBulk] { Root()->RemoveChild(pBulk); };
    ::Sleep(150);
    ::PostMessageW(hAction, WM_APP, 0, 0);
    Dialog().RunSearch();
    EXPECT_TRUE(Dialog().IsSearchPending());
    // The rows found so far were all notes in Bulk and went with it; "after" had not been reached
    // yet.
    EXPECT_EQ(0, Dialog().GetList()->GetRowCount());
    PumpFor(300);
    EXPECT_FALSE(Dialog().IsSearchPending());
    EXPECT_EQ((std::vector<std::wstring>{L"after"}), RowTitles());
    ::DestroyWindow(hAction);
}

TEST_F(GlobalSearchDlgTest, ChangedCaptionOrTextSearchesAgain)
{
    Dialog().SetQueryText(L"soup");
    ASSERT_EQ((std::vector<std::wstring>{L"Soup"}), RowTitles());
    // Roses becomes a hit by its title alone, while Soup below loses the word from both body and
    // title. Leaving it in either would keep that row.
    m_pRoses->SetTitle(L"Rose soup", true);
    CRichTextDocument document;
    SetDocumentPlainText(document, L"no longer");
    m_pSoup->SetDocument(document, true);
    m_pSoup->SetTitle(L"Stew", true);
    // The edits only schedule the search, so several in a row can share one; the rows are compared
    // after the pumping.
    EXPECT_TRUE(Dialog().IsSearchPending());
    PumpFor(200);
    EXPECT_EQ((std::vector<std::wstring>{L"Rose soup"}), RowTitles());
}
