// The synchronisation dialogs over a real data file: the one-relationship
// dialog stores what it is given in folder field 8 (checked after a reload),
// the list dialog adds, edits and deletes, and the progress dialog runs every
// row and shows each outcome in its row.
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/dialogs/SyncConfigureDlg.h"
#include "app/dialogs/SyncFolderConfigurationDlg.h"
#include "app/dialogs/SyncProgressDlg.h"
#include "app/dialogs/SyncRelationshipList.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/SDropButtonEx.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/outline/TreeCtl.h"
#include "Shared/themes/Skin.h"
#include "app/model/FolderItem.h"
#include "app/model/SyncManagers.h"
#include "app/sync/SyncRelationshipRun.h"

#include "tests/app/DialogModelTest.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Window class names, used both to find a dialog's window and to say which dialog a step is for.
const wchar_t kFolderDialogClass[] = L"SyncFolderConfigurationDlg";
const wchar_t kListDialogClass[] = L"SyncConfigureDlg";
const wchar_t kLinkDialogClass[] = L"InsertInternalLinkDlg";

// Steps run from a timer while a modal dialog runs: each waits until a
// visible window of its class exists, then acts on it (posting commands, so
// that a nested modal loop does not run inside the timer).
struct ScriptStep
{
    // Only the pointer is kept, so the name has to outlive the step; the constants above do.
    LPCWSTR pszClass;
    std::function<void(HWND)> action;
};

// Global because a timer callback gets no pointer to the test. A test fills it before it opens a
// modal dialog, as the call does not return until the dialog closes.
std::deque<ScriptStep> g_steps;

// Takes at most one step per tick and keeps it queued until its window is there. Windows delivers
// timer messages only when no posted message is waiting, so a command posted by one step is taken
// from the queue before the next step is tried.
void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps.empty())
    {
        return;
    }
    HWND hWnd = ::FindWindowW(g_steps.front().pszClass, nullptr);
    if (hWnd == nullptr || !::IsWindowVisible(hWnd))
    {
        return;
    }
    // Copied and removed before it runs: should the action let another timer message through, the
    // next step is at the front and this one cannot run twice.
    ScriptStep step = g_steps.front();
    g_steps.pop_front();
    step.action(hWnd);
}

// Looks only among the window objects attached in this thread. The result is null for a window
// without such an object and for an object of another class.
template <class T> T* WindowObject(HWND hWnd)
{
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(hWnd));
}

void Post(HWND hWnd, int nId)
{
    ::PostMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(nId), 0);
}

CString FieldText(CFxEdit* pField)
{
    CString strText;
    pField->GetText(strText);
    return strText;
}

// Fills the folder dialog's fields and presses Save.
ScriptStep FillAndSave(const CString& strAddress, const CString& strPassword, int nTypeChoice)
{
    // The lambda captures by value, so the strings live on inside the step after this function has
    // returned.
    return ScriptStep{kFolderDialogClass, [=](HWND hWnd)
                      {
                          auto* pDialog = WindowObject<CSyncFolderConfigurationDlg>(hWnd);
                          pDialog->GetAddressField()->SetText(strAddress, true);
                          pDialog->GetPasswordField()->SetText(strPassword, true);
                          pDialog->GetTypeChoice()->SelectItemById(nTypeChoice);
                          Post(hWnd, CSyncFolderConfigurationDlg::kSaveId);
                      }};
}

ScriptStep Press(LPCWSTR pszClass, int nId)
{
    return ScriptStep{pszClass, [=](HWND hWnd) { Post(hWnd, nId); }};
}

// The fake run of the progress tests: each relationship's result by id.
std::map<CRecordId, SyncRunResult> g_results;
// Ids in the order in which the progress dialog asked for them; compared with the order of its
// rows.
std::vector<CRecordId> g_runOrder;

// Has to be a plain function for the dialog to call, so its input and its record are globals. An
// id without a prepared result gets a default one, because the map lookup inserts it.
SyncRunResult FakeRun(CDataCenter&, const CRecordId& id, CWnd*)
{
    g_runOrder.push_back(id);
    return g_results[id];
}

class SyncDialogsTest : public DialogModelTest
{
protected:
    void SetUp() override
    {
        // The base class has to open the data file first, since the folders are added to its root.
        DialogModelTest::SetUp();
        m_pWork = AddFolder(Root(), L"Work");
        // The note makes Work a folder with content, which is what brings up the message about
        // existing data when a relationship is added to it.
        AddNote(m_pWork, L"Plans");
        m_pHome = AddFolder(Root(), L"Home");
        // Without a window the timer's messages go to this thread's queue, where the loop of any
        // modal dialog picks them up. The returned id is needed to stop it again.
        m_nTimer = ::SetTimer(nullptr, 0, 10, &RunNextStep);
    }

    void TearDown() override
    {
        ::KillTimer(nullptr, m_nTimer);
        // Steps left by a failed test would otherwise act on the dialogs of the next one. The
        // timer has already been stopped, so none can run in between.
        g_steps.clear();
        g_results.clear();
        g_runOrder.clear();
        DialogModelTest::TearDown();
    }

    CFolderSyncInfo* AddRelationship(CFolderItem* pFolder, const CString& strAddress, bool bConfiguredHere = true)
    {
        CSyncManagers& managers = pFolder->GetSyncManagers();
        // The index one past the end, together with true, asks for a new entry: with two
        // relationships present, GetAt(2, true) adds the third.
        CFolderSyncInfo* pInfo = managers.GetAt(managers.GetCount(), true);
        pInfo->SetAddress(strAddress);
        pInfo->SetConfiguredHere(bConfiguredHere);
        // Writes the relationship into the folder's stored data. The returned pointer belongs to
        // the folder and is no longer usable after Reload.
        EXPECT_TRUE(pFolder->SaveSyncInfo());
        return pInfo;
    }

    // Closes and loads the file again; the folders are found again by caption.
    void Reload()
    {
        // The old data centre goes first, so that the file is closed before it is opened again.
        // All folder and relationship pointers from before end here; tests carry ids across and
        // fetch the objects anew.
        m_pDataCenter.reset();
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
        m_pWork = FindFolder(L"Work");
        m_pHome = FindFolder(L"Home");
        ASSERT_NE(nullptr, m_pWork);
        ASSERT_NE(nullptr, m_pHome);
    }

    // Looks at the direct children of the root only and returns null when no folder has the title.
    CFolderItem* FindFolder(LPCWSTR pszTitle)
    {
        for (int i = 0; i < Root()->GetChildCount(false); ++i)
        {
            CTreeNode* pChild = Root()->GetChild(i, false);
            // The folder test comes first, so a note with the same title is passed over and the
            // cast below is valid.
            if (pChild->IsFolder() && pChild->GetTitle(false) == pszTitle)
            {
                return static_cast<CFolderItem*>(pChild);
            }
        }
        return nullptr;
    }

    // A null relationship id adds a new one to the preselected folder; a given id edits that
    // relationship. The tests expect 1 after a save and 2 after the close box.
    int RunFolderDialog(const CRecordId* pRelationshipId, const CRecordId& preselected,
                        std::initializer_list<ScriptStep> steps)
    {
        g_steps.assign(steps);
        CSyncFolderConfigurationDlg dialog(&m_language, pRelationshipId, preselected);
        const int nResult = dialog.Execute(nullptr);
        // A step left over means that the dialog closed earlier than the script expected.
        EXPECT_TRUE(g_steps.empty()) << "every scripted step ran";
        return nResult;
    }

    // Expected messages are looked up by key, so the tests do not depend on their wording.
    CString Text(LPCWSTR pszKey) { return CString(m_language.GetString(pszKey)); }

    CFolderItem* m_pWork = nullptr;
    CFolderItem* m_pHome = nullptr;
    UINT_PTR m_nTimer = 0;
};
} // namespace

TEST_F(SyncDialogsTest, AddingStoresTypeAddressAndPasswordInTheFolder)
{
    struct Case
    {
        int nChoice;
        LPCWSTR pszAddress;
        LPCWSTR pszPassword;
    };
    const Case cases[] = {{CSyncFolderConfigurationDlg::kTypeLanChoice, L"\\\\server\\share\\team.ddb", L"s3cret"},
                          {CSyncFolderConfigurationDlg::kTypeHttpChoice, L"https://sync.example/team", L""}};
    int nExpected = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nChoice);
        // Cleared for each case, so the count of one below belongs to this save alone.
        m_dialogs.m_messages.clear();
        EXPECT_EQ(1, RunFolderDialog(nullptr, m_pWork->GetId(), {FillAndSave(c.pszAddress, c.pszPassword, c.nChoice)}));
        ASSERT_EQ(1u, m_dialogs.m_messages.size()) << "the folder holds a note already";
        EXPECT_EQ(Text(L"SYNCFOLDER_CONFIG_DLG_FOLDER_HAS_DATA_MSG"), m_dialogs.m_messages[0]);
        Reload();
        // The cases add to the same folder: the first finds one relationship at index 0, the
        // second finds two and looks at index 1.
        ASSERT_EQ(++nExpected, m_pWork->GetSyncManagers().GetCount());
        const CFolderSyncInfo* pInfo = m_pWork->GetSyncManagers().GetAt(nExpected - 1);
        // The choice ids lie one above the stored types, so choice n has to be stored as type n -
        // 1.
        EXPECT_EQ(c.nChoice - 1, pInfo->GetSyncType());
        EXPECT_STREQ(c.pszAddress, pInfo->GetAddress());
        EXPECT_STREQ(c.pszPassword, pInfo->GetPassword());
        EXPECT_TRUE(pInfo->IsConfiguredHere());
        EXPECT_TRUE(pInfo->GetUserText().IsEmpty());
        // A new relationship gets an id of its own even though the dialog has no field for it.
        EXPECT_FALSE(pInfo->GetOwnRelationshipId().IsZero());
    }
    EXPECT_EQ(0, m_pHome->GetSyncManagers().GetCount());
}

// Each refusal leaves the dialog open on the field to mend; the close box
// then ends it with 2 and nothing was stored.
TEST_F(SyncDialogsTest, SaveRefusesAMissingFolderOrAddressAndTheOpenFileItself)
{
    struct Case
    {
        bool bFolder;
        CString strAddress;
        LPCWSTR pszMessage;
    };
    // One case for each refusal: no folder chosen, an address of blanks only, which counts as
    // missing, and the path of the file that is open.
    const Case cases[] = {{false, L"team.ddb", L"SYNCFOLDER_CONFIG_DLG_SELECT_FOLDER_MSG"},
                          {true, L"   ", L"SYNCFOLDER_CONFIG_DLG_ENTER_ADDR_NAME_PWD_MSG"},
                          {true, m_strPath, L"SYNCFOLDER_CONFIG_DLG_SAME_FILE_MSG"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszMessage).GetString());
        m_dialogs.m_messages.clear();
        const int nResult =
            RunFolderDialog(nullptr, c.bFolder ? m_pHome->GetId() : CRecordId(),
                            {FillAndSave(c.strAddress, L"", CSyncFolderConfigurationDlg::kTypeLanChoice),
                             ScriptStep{kFolderDialogClass, [](HWND hWnd) { ::PostMessageW(hWnd, WM_CLOSE, 0, 0); }}});
        // The second step needs the dialog to be still there after Save. Had the save gone
        // through, that step would be left over and the result would be 1.
        EXPECT_EQ(2, nResult);
        ASSERT_EQ(1u, m_dialogs.m_messages.size());
        EXPECT_EQ(Text(c.pszMessage), m_dialogs.m_messages[0]);
        // The style holds buttons and icon together; the mask leaves just the icon for the
        // comparison.
        EXPECT_EQ(MB_ICONWARNING, m_dialogs.m_styles[0] & MB_ICONMASK);
        EXPECT_EQ(0, m_pHome->GetSyncManagers().GetCount());
    }
}

TEST_F(SyncDialogsTest, EditingInPlaceKeepsThePairingAndMovingStartsAfresh)
{
    CFolderSyncInfo* pInfo = AddRelationship(m_pWork, L"old.ddb");
    // A copy, as the object it comes from is gone after the first Reload.
    const CRecordId ownId = pInfo->GetOwnRelationshipId();
    CRecordId partnerId;
    partnerId.CreateUnique();
    pInfo->SetPartnerRelationshipId(partnerId);
    // Creates a record for the note, so there is one to be kept or dropped: the count has to be 1
    // after the edit in place and 0 after the move.
    pInfo->FindItemInfo(m_pWork->GetChild(0, false)->GetId(), false, true);
    ASSERT_TRUE(m_pWork->SaveSyncInfo());

    EXPECT_EQ(1, RunFolderDialog(&ownId, CRecordId(),
                                 {FillAndSave(L"new.ddb", L"pw", CSyncFolderConfigurationDlg::kTypeLanChoice)}));
    Reload();
    ASSERT_EQ(1, m_pWork->GetSyncManagers().GetCount());
    pInfo = m_pWork->GetSyncManagers().GetAt(0);
    EXPECT_STREQ(L"new.ddb", pInfo->GetAddress());
    // The pairing is both ids and the item records. Changing the address and password in the same
    // folder must leave all of it alone.
    EXPECT_EQ(ownId, pInfo->GetOwnRelationshipId());
    EXPECT_EQ(partnerId, pInfo->GetPartnerRelationshipId());
    EXPECT_EQ(1, pInfo->GetItemInfoCount());

    // Browse picks Home in the folder-picking tree; Save moves it there.
    const CRecordId homeId = m_pHome->GetId();
    // Three steps across two nested dialogs: Browse opens the link dialog, its button takes Home
    // back, and the folder dialog then shows and saves it.
    EXPECT_EQ(1, RunFolderDialog(&ownId, CRecordId(),
                                 {Press(kFolderDialogClass, CSyncFolderConfigurationDlg::kFolderBrowseId),
                                  ScriptStep{kLinkDialogClass,
                                             [homeId](HWND hWnd)
                                             {
                                                 auto* pLink = WindowObject<CInsertInternalLinkDlg>(hWnd);
                                                 pLink->GetTree()->SelectNodeById(homeId, false, true);
                                                 Post(hWnd, CInsertInternalLinkDlg::kButtonId);
                                             }},
                                  ScriptStep{kFolderDialogClass, [](HWND hWnd)
                                             {
                                                 auto* pDialog = WindowObject<CSyncFolderConfigurationDlg>(hWnd);
                                                 // Checked before saving, to show that the choice has
                                                 // reached the folder field.
                                                 EXPECT_NE(-1, FieldText(pDialog->GetFolderField()).Find(L"Home"));
                                                 Post(hWnd, CSyncFolderConfigurationDlg::kSaveId);
                                             }}}));
    Reload();
    EXPECT_EQ(0, m_pWork->GetSyncManagers().GetCount());
    ASSERT_EQ(1, m_pHome->GetSyncManagers().GetCount());
    pInfo = m_pHome->GetSyncManagers().GetAt(0);
    EXPECT_STREQ(L"new.ddb", pInfo->GetAddress());
    EXPECT_STREQ(L"pw", pInfo->GetPassword());
    // Address and password move along, but the ids and item records start over, so the old pairing
    // does not carry on from another folder.
    EXPECT_NE(ownId, pInfo->GetOwnRelationshipId()) << "a moved relationship is a new one";
    EXPECT_TRUE(pInfo->GetPartnerRelationshipId().IsZero());
    EXPECT_EQ(0, pInfo->GetItemInfoCount());
}

// New replaces a chosen file by an empty data file, but never the open one.
TEST_F(SyncDialogsTest, NewMakesAnEmptySharedFileAndNeverReplacesTheOpenFile)
{
    const CString strShared = m_folder.File(L"shared.ddb");
    {
        // The block closes this file before the dialog is asked to replace it. The folder inside
        // is a marker: if it is still there at the end, the file was not replaced.
        CDataCenter old(&m_language, true);
        ASSERT_TRUE(old.CreateFile(strShared, nullptr));
        old.GetRootFolder()->AddChildFolder(false, CRecordId(), -1, 0, false)->SetTitle(L"Old stuff", true);
    }
    // The open file is tried first and has to be refused; the shared file then has to be accepted
    // and emptied.
    for (const CString& strAnswer : {m_strPath, strShared})
    {
        m_dialogs.m_strFileAnswer = strAnswer;
        m_dialogs.m_messages.clear();
        CString strShown;
        RunFolderDialog(nullptr, m_pWork->GetId(),
                        {Press(kFolderDialogClass, CSyncFolderConfigurationDlg::kNewFileId),
                         ScriptStep{kFolderDialogClass, [&strShown](HWND hWnd)
                                    {
                                        // The address is read just before Cancel, because the
                                        // dialog object is gone when RunFolderDialog returns.
                                        strShown = FieldText(
                                            WindowObject<CSyncFolderConfigurationDlg>(hWnd)->GetAddressField());
                                        Post(hWnd, CSyncFolderConfigurationDlg::kCancelId);
                                    }}});
        ASSERT_FALSE(m_dialogs.m_fileRequests.empty());
        // New asks through a save dialog, not an open dialog, with a proposed name.
        EXPECT_FALSE(m_dialogs.m_fileRequests.back().m_bOpen);
        EXPECT_STREQ(L"SharedDataFile", m_dialogs.m_fileRequests.back().m_strDefaultName);
        if (strAnswer == m_strPath)
        {
            ASSERT_EQ(1u, m_dialogs.m_messages.size());
            EXPECT_EQ(Text(L"SYNCFOLDER_CONFIG_DLG_SAME_FILE_MSG"), m_dialogs.m_messages[0]);
            EXPECT_TRUE(strShown.IsEmpty());
            // The file has not been loaded again here, so the very same folder object has to be
            // found.
            EXPECT_EQ(m_pWork, FindFolder(L"Work")) << "the open file is untouched";
        }
        else
        {
            EXPECT_TRUE(m_dialogs.m_messages.empty());
            EXPECT_EQ(strShared, strShown);
        }
    }
    CDataCenter shared(&m_language, true);
    ASSERT_EQ(CDataCenter::kLoadOk, shared.LoadFile(strShared, nullptr));
    std::wstring tree;
    DumpTree(shared.GetRootFolder(), 0, tree);
    EXPECT_EQ(std::wstring::npos, tree.find(L"Old stuff")) << "an empty data file replaced it";
    // Neither count can be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(0, Root()->GetSyncManagers().GetCount() + m_pWork->GetSyncManagers().GetCount())
        << "Cancel stores nothing";
}

TEST_F(SyncDialogsTest, ListShowsOneRowPerRelationshipSortedByFolder)
{
    {
        // The list and buttons are usable as soon as the dialog is constructed, without running
        // it. Edit and Delete need a row to act on; Add does not.
        CSyncConfigureDlg empty(nullptr, CRecordId(), &m_language);
        EXPECT_EQ(0, empty.GetList()->GetRowCount());
        EXPECT_FALSE(empty.GetButton(CSyncConfigureDlg::kEditId)->IsWindowEnabled());
        EXPECT_FALSE(empty.GetButton(CSyncConfigureDlg::kDeleteId)->IsWindowEnabled());
        EXPECT_TRUE(empty.GetButton(CSyncConfigureDlg::kAddId)->IsWindowEnabled());
    }
    AddRelationship(m_pWork, L"b.ddb");
    AddRelationship(m_pWork, L"a.ddb");
    CFolderSyncInfo* pPartner = AddRelationship(m_pHome, L"C:\\laptop\\notes.ddb", false);
    // A relationship with a name shows it in place of the address.
    pPartner->SetName(L"Laptop");
    ASSERT_TRUE(m_pHome->SaveSyncInfo());

    CSyncConfigureDlg dialog(nullptr, CRecordId(), &m_language);
    CSyncRelationshipList* pList = dialog.GetList();
    // Cells are separated by tabs and rows end in CRLF. Home comes first although it was added
    // last, while b.ddb stays before a.ddb: the rows are sorted by folder and keep the order of
    // adding within it. The first cell is a dash for relationships configured here and empty for
    // the other.
    EXPECT_EQ(CString(L"\tHome\tLaptop\r\n-\tWork\tb.ddb\r\n-\tWork\ta.ddb\r\n"), pList->GetRowsText());
    EXPECT_EQ(0, pList->GetCurRow());
    EXPECT_TRUE(dialog.GetButton(CSyncConfigureDlg::kEditId)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetButton(CSyncConfigureDlg::kDeleteId)->IsWindowEnabled());
    // The window text is the rows, as another process reads it.
    wchar_t szText[256] = {};
    ::GetWindowTextW(pList->GetSafeHwnd(), szText, 256);
    EXPECT_STREQ(pList->GetRowsText(), szText);
}

TEST_F(SyncDialogsTest, DeleteAsksAndRemovesOnlyOnYes)
{
    AddRelationship(m_pWork, L"team.ddb");
    // No comes first, so the relationship is still there for the second round to delete.
    for (int nAnswer : {IDNO, IDYES})
    {
        m_dialogs.m_nMessageAnswer = nAnswer;
        m_dialogs.m_messages.clear();
        // Delete asks its question through the replaced message box, which answers at once; the
        // second step then closes the list.
        g_steps.assign({Press(kListDialogClass, CSyncConfigureDlg::kDeleteId), Press(kListDialogClass, IDCANCEL)});
        CSyncConfigureDlg dialog(nullptr, CRecordId(), &m_language);
        dialog.DoModal(false);
        ASSERT_EQ(1u, m_dialogs.m_messages.size());
        EXPECT_EQ(Text(L"MSG_MULTIPLE_ITEMS_DELETE_CONFIRM"), m_dialogs.m_messages[0]);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), m_dialogs.m_styles[0]);
        // The list can still be read after the modal run has ended: one row after No, none after
        // Yes.
        EXPECT_EQ(nAnswer == IDYES ? 0 : 1, dialog.GetList()->GetRowCount());
    }
    // The row count only shows what the dialog displays; loading the file again shows that the
    // removal was saved.
    Reload();
    EXPECT_EQ(0, m_pWork->GetSyncManagers().GetCount()) << "field 8 is gone from the file";
}

// Add runs the folder dialog for the preselected folder; Enter on a row and a
// double click edit that row's relationship.
TEST_F(SyncDialogsTest, AddAndEditFromTheListRefillIt)
{
    CFolderSyncInfo* pInfo = AddRelationship(m_pWork, L"first.ddb");
    const CRecordId firstId = pInfo->GetOwnRelationshipId();
    // The steps are written before the dialog exists, so they hold this variable by reference and
    // see the address that is set just before the modal run.
    CSyncConfigureDlg* pDialog = nullptr;
    bool bEditing = false;
    g_steps.assign({Press(kListDialogClass, CSyncConfigureDlg::kAddId),
                    FillAndSave(L"second.ddb", L"", CSyncFolderConfigurationDlg::kTypeLanChoice),
                    ScriptStep{kListDialogClass,
                               [&](HWND)
                               {
                                   // Both rows are there only if the list was refilled after the
                                   // folder dialog saved.
                                   EXPECT_EQ(2, pDialog->GetList()->GetRowCount());
                                   pDialog->GetList()->SelectRowById(firstId);
                                   MSG msg = {};
                                   // The key goes directly to the dialog's message filter. It
                                   // carries the list's handle and the list gets the focus, as for
                                   // a real Enter on the row.
                                   msg.hwnd = pDialog->GetList()->GetSafeHwnd();
                                   msg.message = WM_KEYDOWN;
                                   msg.wParam = VK_RETURN;
                                   pDialog->GetList()->SetFocus();
                                   pDialog->PreTranslateMessage(&msg);
                               }},
                    ScriptStep{kFolderDialogClass,
                               [&](HWND hWnd)
                               {
                                   auto* pFolderDialog = WindowObject<CSyncFolderConfigurationDlg>(hWnd);
                                   bEditing = pFolderDialog->IsEditing();
                                   EXPECT_EQ(CString(L"first.ddb"), FieldText(pFolderDialog->GetAddressField()));
                                   Post(hWnd, CSyncFolderConfigurationDlg::kCancelId);
                               }},
                    Press(kListDialogClass, IDCANCEL)});
    // Home is preselected while the existing relationship is in Work, so the new one shows which
    // folder Add really used.
    CSyncConfigureDlg dialog(nullptr, m_pHome->GetId(), &m_language);
    pDialog = &dialog;
    dialog.DoModal(false);
    EXPECT_TRUE(g_steps.empty());
    EXPECT_TRUE(bEditing);
    ASSERT_EQ(1, m_pHome->GetSyncManagers().GetCount()) << "added to the preselected folder";
    EXPECT_STREQ(L"second.ddb", m_pHome->GetSyncManagers().GetAt(0)->GetAddress());
    CRecordId currentId;
    dialog.GetList()->GetCurRowId(currentId);
    // The row was selected by id in the script and has to be current still, although the list has
    // been filled again since.
    EXPECT_EQ(firstId, currentId) << "the current row stays after the refill";
}

TEST_F(SyncDialogsTest, ProgressRowsShowDoneSkippedAndFailedWithTheirReasons)
{
    // Two relationships in Work and one in Home, so the run has to cross folders and the
    // preselection has two rows to choose from.
    const CRecordId doneId = AddRelationship(m_pWork, L"done.ddb")->GetOwnRelationshipId();
    const CRecordId skippedId = AddRelationship(m_pHome, L"https://server", true)->GetOwnRelationshipId();
    const CRecordId failedId = AddRelationship(m_pWork, L"locked.ddb")->GetOwnRelationshipId();
    g_results[doneId].m_nOutcome = SyncRunResult::kDone;
    g_results[doneId].m_nChanges = 4;
    g_results[skippedId].m_nOutcome = SyncRunResult::kSkipped;
    g_results[skippedId].m_strReason = L"server addresses are not synchronised";
    g_results[failedId].m_nOutcome = SyncRunResult::kFailed;
    g_results[failedId].m_strReason = L"the file is held by another program";

    const CRecordId workId = m_pWork->GetId();
    CSyncProgressDlg dialog(&m_language, workId);
    // Set before anything runs, so no data file is touched and the outcomes are the ones prepared
    // above.
    dialog.SetRunFunction(&FakeRun);
    // The folder id picks the current row. Work has done.ddb and locked.ddb, and the later of the
    // two becomes current.
    ASSERT_TRUE(dialog.Build(nullptr, &workId));
    CSyncRelationshipList* pList = dialog.GetList();
    ASSERT_EQ(3, pList->GetRowCount());
    CRecordId currentId;
    pList->GetCurRowId(currentId);
    EXPECT_EQ(failedId, currentId) << "the last row of the selected folder";
    EXPECT_TRUE(dialog.GetButton(CSyncProgressDlg::kStartId)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(CSyncProgressDlg::kStopId)->IsWindowEnabled());

    // Called directly instead of through the button; all rows have been run when it returns.
    dialog.RunSyncRelationships();
    std::vector<CRecordId> listed;
    for (int nRow = 0; nRow < pList->GetRowCount(); ++nRow)
    {
        CRecordId id;
        pList->GetRowId(id, nRow);
        listed.push_back(id);
    }
    // The preselected folder does not limit the run: the Home row is expected as well.
    EXPECT_EQ(listed, g_runOrder) << "every row, in list order, other folders too";
    const std::pair<CRecordId, CString> expected[] = {{doneId, L"Done: 4 changes"},
                                                      {skippedId, L"Skipped: server addresses are not synchronised"},
                                                      {failedId, L"Failed: the file is held by another program"}};
    for (const auto& e : expected)
    {
        // Rows are found by id, because sorting by folder puts Home's row ahead of the two from
        // Work.
        EXPECT_EQ(e.second, pList->GetCellText(pList->FindRowById(e.first), CSyncRelationshipList::kColumnOutcome));
    }
    EXPECT_TRUE(dialog.GetButton(CSyncProgressDlg::kStartId)->IsWindowEnabled());
    EXPECT_FALSE(dialog.IsRunning());
}

TEST_F(SyncDialogsTest, ProgressWithoutRelationshipsCannotStart)
{
    CSyncProgressDlg dialog(&m_language, CRecordId());
    dialog.SetRunFunction(&FakeRun);
    ASSERT_TRUE(dialog.Build(nullptr, nullptr));
    EXPECT_EQ(0, dialog.GetList()->GetRowCount());
    EXPECT_FALSE(dialog.GetButton(CSyncProgressDlg::kStartId)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(CSyncProgressDlg::kStopId)->IsWindowEnabled());
    // Calls the handler directly, past the disabled button: even then nothing may be run.
    dialog.OnStart();
    EXPECT_TRUE(g_runOrder.empty());
}

// The whole way through the real merge: a relationship to a new shared file
// made in the folder dialog, run from the progress dialog beside a server
// relationship and one whose file is gone; the shared file's root then holds
// the folder's note, and a second run finds nothing to change.
TEST_F(SyncDialogsTest, RealRunsShowDoneSkippedAndFailedRows)
{
    const CString strShared = m_folder.File(L"shared.ddb");
    m_dialogs.m_strFileAnswer = strShared;
    // New creates the file and fills in the address, so Save needs no typing.
    EXPECT_EQ(1, RunFolderDialog(nullptr, m_pWork->GetId(),
                                 {Press(kFolderDialogClass, CSyncFolderConfigurationDlg::kNewFileId),
                                  Press(kFolderDialogClass, CSyncFolderConfigurationDlg::kSaveId)}));
    ASSERT_EQ(1, m_pWork->GetSyncManagers().GetCount());
    EXPECT_EQ(strShared, m_pWork->GetSyncManagers().GetAt(0)->GetAddress());
    const CRecordId sharedId = m_pWork->GetSyncManagers().GetAt(0)->GetOwnRelationshipId();
    CFolderSyncInfo* pServer = AddRelationship(m_pHome, L"https://sync.example/home");
    pServer->SetSyncType(CFolderSyncInfo::kSyncTypeHttp);
    const CRecordId serverId = pServer->GetOwnRelationshipId();
    // Only the path is made; no file is created there, which is what has to fail.
    const CString strGone = m_folder.File(L"gone.ddb");
    const CRecordId goneId = AddRelationship(m_pHome, strGone)->GetOwnRelationshipId();

    CSyncProgressDlg dialog(&m_language, CRecordId());
    ASSERT_TRUE(dialog.Build(nullptr, nullptr));
    CSyncRelationshipList* pList = dialog.GetList();
    // Looks the row up at each call, so the same lambda serves both runs.
    const auto outcome = [pList](const CRecordId& id)
    { return pList->GetCellText(pList->FindRowById(id), CSyncRelationshipList::kColumnOutcome); };
    // Drops the messages from setting up the relationship, so that the count after the run covers
    // the run alone.
    m_dialogs.m_messages.clear();
    dialog.RunSyncRelationships();
    // Only the beginning is compared; how many changes the first merge makes is left open.
    EXPECT_EQ(0, outcome(sharedId).Find(L"Done: ")) << CStringA(outcome(sharedId)).GetString();
    CString strServer = Text(L"SYNC_PROGRESS_DLG_SKIPPED");
    // Builds the expected text from the language entries by filling in the placeholder, so no
    // wording is fixed here.
    strServer.Replace(L"^reason", Text(L"SYNC_RESULT_SERVER_TYPE"));
    EXPECT_EQ(strServer, outcome(serverId));
    CString strMissing = Text(L"SYNC_RESULT_FILE_MISSING");
    strMissing.Replace(L"^filename", strGone);
    EXPECT_EQ(L"Failed: " + strMissing, outcome(goneId));
    EXPECT_EQ(1u, m_dialogs.m_messages.size()) << "the missing file is also reported at once";

    // A separate data centre reads the shared file from disk, independent of the one behind the
    // dialogs.
    CDataCenter shared(&m_language, true);
    ASSERT_EQ(CDataCenter::kLoadOk, shared.LoadFile(strShared, nullptr));
    std::wstring tree;
    DumpTree(shared.GetRootFolder(), 0, tree);
    EXPECT_NE(std::wstring::npos, tree.find(L"N Plans")) << tree;
    // Closed before the second run, which needs to open the same file again.
    shared.CloseFile();

    dialog.RunSyncRelationships();
    // The first run has to leave both sides equal, so repeating it must report no changes instead
    // of copying the note again.
    EXPECT_EQ(Text(L"SYNC_PROGRESS_DLG_DONE_NONE"), outcome(sharedId)) << "nothing changed since";
}
