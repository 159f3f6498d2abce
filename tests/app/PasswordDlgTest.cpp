/*
 * Drives the password dialog in its eight modes against a real data file and checks what it shows,
 * refuses, reports and stores. Modes below 4 work on the file, the others on a folder, and many
 * tests loop over both. Modal tests go through Run, which arms a timer and enters the dialog's
 * message loop; the timer callback finds the window and runs the test's action inside that loop.
 * Message boxes are diverted to a hook that records their texts in g_messages, which tests clear
 * before a run to count what it produced.
 */
#include "app/dialogs/PasswordDlg.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/Skin.h"
#include "app/model/FolderItem.h"

#include "tests/controls/ControlsTestSupport.h"
#include "tests/app/DialogModelTest.h"
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
std::vector<CString> g_messages;

// Stands in for the message box: the text is kept in order of appearance and IDOK comes back at
// once, so a refusal inside the dialog does not wait for a user.
int RecordMessage(const CString& strText, UINT, const CString&)
{
    g_messages.push_back(strText);
    return IDOK;
}

// While the dialog runs modally, the action is done once it is visible.
std::function<void()> g_action;
HWND g_hDialog = nullptr;

// Called by the timer from the dialog's own message loop. Until the window exists and is visible
// it returns with the timer still running, so the next tick tries again. The timer is killed
// before the action starts; otherwise messages handled during the action could start it a second
// time.
void CALLBACK FindDialog(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HWND hWnd = ::FindWindowW(L"Auth Dlg", nullptr);
    if (hWnd == nullptr || !::IsWindowVisible(hWnd))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    g_hDialog = hWnd;
    // Execute has not returned yet, so the dialog and its fields are alive for the whole action.
    g_action();
}

CString Text(CFxEdit* pField)
{
    CString strText;
    pField->GetText(strText);
    return strText;
}

// A data file with the folder root\Private\Inner.
class PasswordDlgTest : public DialogModelTest
{
protected:
    void SetUp() override
    {
        DialogModelTest::SetUp();
        m_pFolder = AddFolder(Root(), L"Private");
        m_pInner = AddFolder(m_pFolder, L"Inner");
        g_messages.clear();
        SetAppMessageBoxHook(&RecordMessage);
    }

    // The hook and the action are global and would outlive the test, so they are dropped before
    // the base class takes the data file down.
    void TearDown() override
    {
        SetAppMessageBoxHook(nullptr);
        g_action = nullptr;
        DialogModelTest::TearDown();
    }

    // The subject of the mode: the file (modes 0-3) or Private (4-7).
    int Run(int nMode, const std::function<void(CPasswordDlg&)>& action)
    {
        CPasswordDlg dialog(nMode, nMode < 4 ? m_pDataCenter.get() : nullptr, nMode < 4 ? nullptr : m_pFolder,
                            &m_language);
        g_hDialog = nullptr;
        // The dialog is captured by reference, which holds because Execute returns before it
        // leaves scope. Action and timer must be in place before Execute, since that call blocks
        // until the dialog closes.
        g_action = [&dialog, action] { action(dialog); };
        ::SetTimer(nullptr, 0, 10, &FindDialog);
        // Returns when the dialog ends, so an action has to finish with an accepted OK, a cancel
        // or one of the file buttons.
        return dialog.Execute(nullptr);
    }

    // Passes an empty old password for the file, so the file must be unprotected on entry; loops
    // that protect it repeatedly have to remove the password in between. A failed assertion here
    // leaves this helper but not the calling test.
    void Protect(bool bFile, LPCWSTR pszPassword, LPCWSTR pszHint)
    {
        if (bFile)
        {
            ASSERT_TRUE(m_pDataCenter->SetPassword(CString(), pszPassword, pszHint));
        }
        else
        {
            m_pFolder->SetPassword(pszPassword, pszHint);
        }
    }

    bool Accepts(bool bFile, LPCWSTR pszPassword)
    {
        return bFile ? m_pDataCenter->CheckPassword(pszPassword) : m_pFolder->CheckPassword(pszPassword);
    }

    bool IsProtected(bool bFile)
    {
        return bFile ? m_pDataCenter->HasPassword(nullptr) : m_pFolder->HasPassword(nullptr);
    }

    CString Message(LPCWSTR pszKey) { return m_language.GetString(pszKey); }

    // SendMessage returns after the handler has run, so the next line of an action already sees
    // the cleared fields, the focus and the recorded message.
    static void Ok(CPasswordDlg& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); }
    // Also false once the window is destroyed, so it covers a dialog that has ended.
    static bool StillOpen(CPasswordDlg& dialog) { return ::IsWindowVisible(dialog.GetSafeHwnd()) != FALSE; }

    CFolderItem* m_pFolder = nullptr;
    CFolderItem* m_pInner = nullptr;
};
} // namespace

TEST_F(PasswordDlgTest, RowsFollowTheModeAndTheStoredHint)
{
    struct Case
    {
        int nMode;
        const wchar_t* pszHint; // stored with the password "pw"; null: no password
        bool bOld, bPassword, bConfirm, bHint, bHintReadOnly, bFileButtons;
    };
    // The hint row is editable when a password is set or changed and read-only when it is entered
    // or removed. Setting shows it even without a stored hint; the other modes need one, so mode 2
    // has no hint row for "" but an editable one for "my cat". The buttons for another or a new
    // file belong to mode 0.
    const Case cases[] = {
        {0, L"", false, true, false, false, false, true},
        {0, L"my cat", false, true, false, true, true, true},
        {1, nullptr, false, true, true, true, false, false},
        {2, L"", true, true, true, false, false, false},
        {2, L"my cat", true, true, true, true, false, false},
        {3, L"my cat", true, false, false, true, true, false},
        {4, L"", false, true, false, false, false, false},
        {4, L"my cat", false, true, false, true, true, false},
        {5, nullptr, false, true, true, true, false, false},
        {6, L"", true, true, true, false, false, false},
        {7, L"", true, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        SCOPED_TRACE(c.pszHint != nullptr ? CStringA(c.pszHint).GetString() : "no password");
        const bool bFile = c.nMode < 4;
        if (c.pszHint != nullptr)
        {
            Protect(bFile, L"pw", c.pszHint);
        }
        {
            // Built but not run modally, so the fields can be examined directly. The inner block
            // destroys the dialog before the password is taken away below.
            CPasswordDlg dialog(c.nMode, bFile ? m_pDataCenter.get() : nullptr, bFile ? nullptr : m_pFolder,
                                &m_language);
            ASSERT_TRUE(dialog.Build(nullptr));
            EXPECT_EQ(c.bOld, dialog.GetOldPasswordField() != nullptr);
            EXPECT_EQ(c.bPassword, dialog.GetPasswordField() != nullptr);
            EXPECT_EQ(c.bConfirm, dialog.GetConfirmationField() != nullptr);
            // An assertion rather than an expectation, because the checks below use the hint field
            // through its pointer.
            ASSERT_EQ(c.bHint, dialog.GetHintField() != nullptr);
            EXPECT_EQ(c.bFileButtons, dialog.GetOpenOtherButton() != nullptr);
            EXPECT_EQ(c.bFileButtons, dialog.GetCreateNewButton() != nullptr);
            for (CFxEdit* pField : {dialog.GetOldPasswordField(), dialog.GetPasswordField(),
                                    dialog.GetConfirmationField()})
            {
                // A row the mode leaves out gives a null pointer, and its absence was checked
                // above.
                EXPECT_TRUE(pField == nullptr || pField->IsLocked());
            }
            if (c.bHint)
            {
                EXPECT_EQ(c.bHintReadOnly, dialog.GetHintField()->IsReadOnly());
                EXPECT_FALSE(dialog.GetHintField()->IsLocked());
                EXPECT_STREQ(c.pszHint != nullptr ? c.pszHint : L"", Text(dialog.GetHintField()));
            }
        }
        // Back to unprotected, since the next row may expect no password and Protect passes an
        // empty old one. The file wants its current password for this, while the folder is changed
        // directly.
        if (c.pszHint != nullptr)
        {
            if (bFile)
            {
                ASSERT_TRUE(m_pDataCenter->SetPassword(L"pw", CString(), CString()));
            }
            else
            {
                m_pFolder->SetPassword(CString(), CString());
            }
        }
    }
}

// Three attempts in one run: an empty field, the right letters in the wrong case, then the exact
// password. The first two leave the dialog open with a message and the third closes it silently.
TEST_F(PasswordDlgTest, EnterRefusesWrongAndEmptyPasswordsUntilTheRightOne)
{
    for (int nMode : {CPasswordDlg::kEnterFilePassword, CPasswordDlg::kEnterFolderPassword})
    {
        SCOPED_TRACE(nMode);
        Protect(nMode < 4, L"Secret", L"");
        g_messages.clear();
        const int nResult = Run(nMode, [&](CPasswordDlg& dialog) {
            CFxEdit* pField = dialog.GetPasswordField();
            Ok(dialog);
            EXPECT_TRUE(StillOpen(dialog));
            pField->SetText(L"secret", true); // case counts
            Ok(dialog);
            EXPECT_TRUE(StillOpen(dialog));
            // A wrong password is wiped and the field keeps the focus, so the user can type again
            // straight away.
            EXPECT_STREQ(L"", Text(pField));
            EXPECT_EQ(pField->GetSafeHwnd(), ::GetFocus());
            pField->SetText(L"Secret", true);
            Ok(dialog);
        });
        EXPECT_EQ(CPasswordDlg::kResultAccepted, nResult);
        ASSERT_EQ(2u, g_messages.size());
        EXPECT_STREQ(Message(L"PWDDLG_PLEASE_ENTER_PWD_MSG"), g_messages[0]);
        EXPECT_STREQ(Message(L"PWDDLG_INVALID_PWD_MSG"), g_messages[1]);
        EXPECT_TRUE(Accepts(nMode < 4, L"Secret")); // entering changes nothing
    }
}

// The headings are built without creating a window. The file's heading carries its name in place
// of the ^filename tag; the folder's carries the path, so the nested folder is used to show that
// the parent appears too.
TEST_F(PasswordDlgTest, HeadingNamesTheFileOrTheFolderPath)
{
    Protect(true, L"pw", L"");
    m_pInner->SetPassword(L"pw", L"");
    CPasswordDlg file(CPasswordDlg::kEnterFilePassword, m_pDataCenter.get(), nullptr, &m_language);
    EXPECT_GE(file.BuildHeading().Find(L"test.ddb"), 0) << file.BuildHeading().GetString();
    EXPECT_LT(file.BuildHeading().Find(L"^filename"), 0);
    CPasswordDlg folder(CPasswordDlg::kEnterFolderPassword, nullptr, m_pInner, &m_language);
    CString strPath;
    m_pInner->GetPath(strPath, false, true);
    EXPECT_GE(folder.BuildHeading().Find(strPath), 0) << folder.BuildHeading().GetString();
    // An empty path would be found in the heading as well, so this keeps the check above
    // meaningful.
    EXPECT_GE(strPath.Find(L"Private\\Inner"), 0);
}

TEST_F(PasswordDlgTest, HeadingWithoutItsTagFallsBackToTheBuiltInText)
{
    // A language of its own whose two heading texts lack their tags. The dialog then has no place
    // for the name, so it uses the built-in text and logs the key and the missing tag.
    const CString strFolder = m_folder.File(L"langs");
    ASSERT_TRUE(::CreateDirectoryW(strFolder, nullptr));
    WriteLanguageModule(strFolder + L"\\English.lng", L"English (Default)",
                        L"PWDDLG_FILE_PROTECTED_LABEL=Locked.\r\nPWDDLG_FOLDER_PROTECTED_LABEL=Locked too.\r\n");
    CLanguage broken(strFolder + L"\\");
    ASSERT_TRUE(broken.Load(L"English (Default)"));
    CPasswordDlg file(CPasswordDlg::kEnterFilePassword, m_pDataCenter.get(), nullptr, &broken);
    const CString strFile = file.BuildHeading();
    EXPECT_EQ(0, strFile.Find(L"Accessed file test.ddb is password-protected.")) << strFile.GetString();
    CPasswordDlg folder(CPasswordDlg::kEnterFolderPassword, nullptr, m_pFolder, &broken);
    const CString strFolderHeading = folder.BuildHeading();
    // Not at position 0 like the file heading, because other text comes before the folder's name.
    EXPECT_GE(strFolderHeading.Find(L"\\Private is password-protected."), 0) << strFolderHeading.GetString();
    EXPECT_TRUE(m_host.LogContains(L"PWDDLG_FILE_PROTECTED_LABEL has invalid format - missing ^filename label"));
    EXPECT_TRUE(m_host.LogContains(L"PWDDLG_FOLDER_PROTECTED_LABEL has invalid format - missing ^foldername label"));
}

TEST_F(PasswordDlgTest, OpenOtherAndCreateNewEndTheFileQuestionWithoutChecking)
{
    Protect(true, L"pw", L"");
    // The button ids are also the results of Execute, so a caller can tell the two choices apart.
    for (int nButton : {CPasswordDlg::kOpenOtherButtonId, CPasswordDlg::kCreateNewButtonId})
    {
        SCOPED_TRACE(nButton);
        const int nResult = Run(CPasswordDlg::kEnterFilePassword, [&](CPasswordDlg& dialog) {
            // A wrong password is typed to show that these buttons skip the check: no message is
            // recorded and the dialog still closes.
            dialog.GetPasswordField()->SetText(L"wrong", true);
            dialog.SendMessage(WM_COMMAND, nButton, 0);
        });
        EXPECT_EQ(nButton, nResult);
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(PasswordDlgTest, SetRefusesMismatchAndEmptyThenStoresPasswordAndHint)
{
    for (int nMode : {CPasswordDlg::kSetFilePassword, CPasswordDlg::kSetFolderPassword})
    {
        SCOPED_TRACE(nMode);
        const bool bFile = nMode < 4;
        g_messages.clear();
        const int nResult = Run(nMode, [&](CPasswordDlg& dialog) {
            CFxEdit* pPassword = dialog.GetPasswordField();
            CFxEdit* pConfirm = dialog.GetConfirmationField();
            pPassword->SetText(L"Tulip7", true);
            // Differs in the first letter's case alone, which is enough for a mismatch. Both
            // fields are then wiped, and that is why the next OK meets two empty ones.
            pConfirm->SetText(L"tulip7", true);
            Ok(dialog);
            EXPECT_TRUE(StillOpen(dialog));
            EXPECT_STREQ(L"", Text(pPassword));
            EXPECT_STREQ(L"", Text(pConfirm));
            EXPECT_EQ(pPassword->GetSafeHwnd(), ::GetFocus());
            Ok(dialog); // both empty: they match, but nothing was entered
            EXPECT_TRUE(StillOpen(dialog));
            pPassword->SetText(L"Tulip7", true);
            pConfirm->SetText(L"Tulip7", true);
            dialog.GetHintField()->SetText(L"a flower", true);
            Ok(dialog);
        });
        EXPECT_EQ(CPasswordDlg::kResultAccepted, nResult);
        ASSERT_EQ(2u, g_messages.size());
        EXPECT_STREQ(Message(L"PWDDLG_NEW_PWD_DISMATCH_MSG"), g_messages[0]);
        EXPECT_STREQ(Message(L"PWDDLG_PLEASE_ENTER_PWD_MSG"), g_messages[1]);
        EXPECT_TRUE(Accepts(bFile, L"Tulip7"));
        EXPECT_FALSE(Accepts(bFile, L"tulip7"));
    }
    // Both survive a reopen, with their hints.
    const CRecordId folderId = m_pFolder->GetId();
    // The folder pointer belongs to the data centre being destroyed, so the id was taken first and
    // the folder is looked up again in the reloaded tree.
    m_pDataCenter.reset();
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    const CString strPassword = L"Tulip7";
    // The file is protected now, so the load is given the password; an unprotected file is loaded
    // with a null pointer elsewhere in these tests.
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr, &strPassword));
    CString strHint;
    EXPECT_TRUE(m_pDataCenter->HasPassword(&strHint));
    EXPECT_STREQ(L"a flower", strHint);
    auto* pFolder = static_cast<CFolderItem*>(Root()->FindById(folderId, false));
    ASSERT_NE(nullptr, pFolder);
    EXPECT_TRUE(pFolder->HasPassword(&strHint));
    EXPECT_STREQ(L"a flower", strHint);
    EXPECT_TRUE(pFolder->CheckPassword(L"Tulip7"));
}

// After a wrong old password just that field is wiped and focused. The new password and its
// confirmation stay, so the action retypes the old one and presses OK again.
TEST_F(PasswordDlgTest, ChangeRefusesAWrongOldPasswordAndKeepsTheNewOnes)
{
    for (int nMode : {CPasswordDlg::kChangeFilePassword, CPasswordDlg::kChangeFolderPassword})
    {
        SCOPED_TRACE(nMode);
        const bool bFile = nMode < 4;
        Protect(bFile, L"old", L"");
        g_messages.clear();
        const int nResult = Run(nMode, [&](CPasswordDlg& dialog) {
            dialog.GetOldPasswordField()->SetText(L"OLD", true);
            dialog.GetPasswordField()->SetText(L"new", true);
            dialog.GetConfirmationField()->SetText(L"new", true);
            Ok(dialog);
            EXPECT_TRUE(StillOpen(dialog));
            EXPECT_STREQ(L"", Text(dialog.GetOldPasswordField()));
            EXPECT_STREQ(L"new", Text(dialog.GetPasswordField()));
            EXPECT_STREQ(L"new", Text(dialog.GetConfirmationField()));
            EXPECT_EQ(dialog.GetOldPasswordField()->GetSafeHwnd(), ::GetFocus());
            dialog.GetOldPasswordField()->SetText(L"old", true);
            Ok(dialog);
        });
        EXPECT_EQ(CPasswordDlg::kResultAccepted, nResult);
        // One message for the refusal; the successful change adds none.
        ASSERT_EQ(1u, g_messages.size());
        EXPECT_STREQ(Message(L"PWDDLG_INVALID_OLD_PWD_MSG"), g_messages[0]);
        EXPECT_TRUE(Accepts(bFile, L"new"));
        EXPECT_FALSE(Accepts(bFile, L"old"));
    }
}

// The new password fields are left empty. In the change modes that means no password from now on
// and is announced with a message; the remove modes do the same silently, as it was asked for
// directly.
TEST_F(PasswordDlgTest, ChangeToNothingAndRemoveBothDropTheProtection)
{
    struct Case
    {
        int nMode;
        bool bDisabledMessage;
    };
    const Case cases[] = {{CPasswordDlg::kChangeFilePassword, true},
                          {CPasswordDlg::kRemoveFilePassword, false},
                          {CPasswordDlg::kChangeFolderPassword, true},
                          {CPasswordDlg::kRemoveFolderPassword, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        const bool bFile = c.nMode < 4;
        // Works on the second row for the same subject because the first row has just removed its
        // password.
        Protect(bFile, L"old", L"hint");
        g_messages.clear();
        const int nResult = Run(c.nMode, [&](CPasswordDlg& dialog) {
            dialog.GetOldPasswordField()->SetText(L"old", true);
            Ok(dialog);
        });
        EXPECT_EQ(CPasswordDlg::kResultAccepted, nResult);
        EXPECT_FALSE(IsProtected(bFile));
        ASSERT_EQ(c.bDisabledMessage ? 1u : 0u, g_messages.size());
        if (c.bDisabledMessage)
        {
            EXPECT_STREQ(Message(L"PWDDLG_PWD_DISABLED_MSG"), g_messages[0]);
        }
    }
}

TEST_F(PasswordDlgTest, CancelChangesNothing)
{
    for (int nMode : {CPasswordDlg::kRemoveFilePassword, CPasswordDlg::kRemoveFolderPassword})
    {
        SCOPED_TRACE(nMode);
        const bool bFile = nMode < 4;
        Protect(bFile, L"old", L"");
        const int nResult = Run(nMode, [&](CPasswordDlg& dialog) {
            // The correct password is typed, so the cancel alone keeps the protection in place.
            dialog.GetOldPasswordField()->SetText(L"old", true);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(CPasswordDlg::kResultCancelled, nResult);
        EXPECT_TRUE(Accepts(bFile, L"old"));
    }
}

// A password the data file cannot store is reported and leaves the dialog
// open: the protection is not what the user asked for.
TEST_F(PasswordDlgTest, SetThatCannotBeStoredSaysSoAndStaysOpen)
{
    // Shared by the test and the files the factory makes, so changing the plan later affects the
    // file already open.
    auto pPlan = std::make_shared<storetest::FaultPlan>();
    m_pDataCenter.reset();
    m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
    // Must be set before LoadFile, so that the data file is opened through the faulty class.
    m_pDataCenter->GetDatabase().GetDataFile().SetFileFactory([pPlan]() { return new storetest::FaultyFile(pPlan); });
    ASSERT_EQ(CDataCenter::kLoadOk, m_pDataCenter->LoadFile(m_strPath, nullptr));
    // The fault starts after loading, at the next write, so the load succeeds and storing the
    // password fails.
    pPlan->m_mode = storetest::FaultPlan::FailAlways;
    pPlan->m_nFailAt = pPlan->m_nWrites + 1;
    bool bStayed = false;
    const int nResult = Run(CPasswordDlg::kSetFilePassword, [&](CPasswordDlg& dialog) {
        dialog.GetPasswordField()->SetText(L"Tulip7", true);
        dialog.GetConfirmationField()->SetText(L"Tulip7", true);
        Ok(dialog);
        // Noted inside the action, because after Run the dialog is gone. The cancel that follows
        // lets Execute return.
        bStayed = StillOpen(dialog);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(bStayed);
    EXPECT_EQ(CPasswordDlg::kResultCancelled, nResult);
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_STREQ(Message(L"PWDDLG_CANNOT_STORE_PWD_MSG"), g_messages[0]);
    // Ends the faults so that writes during teardown can succeed.
    pPlan->m_mode = storetest::FaultPlan::None;
}
