/*
 * Checks the item properties dialog on a small data file created in a temporary folder: the text
 * of its rows, the state of its password buttons, the link it copies and how it closes. Most tests
 * only call Build and then send button commands to the window, so the effects can be checked at
 * once without a modal loop; closing is tested through Execute and a timer. Password prompts are
 * answered by a test double that registers itself for as long as it lives. Two tests need no data
 * file and check the text formatting functions alone.
 */
#include "app/dialogs/ItemPropsDlg.h"
#include "app/core/MainAppConnector.h"
#include "app/dialogs/ContainsText.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"

#include "Shared/controls/SButton.h"
#include "Shared/core/FormatUtils.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/win32/FxEdit.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/framework/TempFolder.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The folder password dialog answered by setting or clearing the password.
class PasswordAnswers : public CModelDialogs
{
public:
    // Construction installs this object as the model's dialogs and destruction removes it. Declare
    // it before the dialog under test, so that it is destroyed after it.
    PasswordAnswers() { SetModelDialogs(this); }
    ~PasswordAnswers() override { SetModelDialogs(nullptr); }
    // The mode is recorded before the answer is decided, so cancelled prompts are logged too. Mode
    // 7 clears the password by setting an empty one, while any other mode sets "secret".
    int RunAuthDialog(int nMode, CDataCenter&, CFolderItem* pFolder, CWnd*) override
    {
        m_modes.push_back(nMode);
        if (pFolder == nullptr || !m_bAccept)
        {
            return kAuthCancel;
        }
        pFolder->SetPassword(nMode == 7 ? CString() : CString(L"secret"), CString());
        return kAuthAccepted;
    }
    std::vector<int> m_modes;
    // Set to false to make each prompt behave as if the user cancelled it.
    bool m_bAccept = true;
};

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
CString ClipboardText()
{
    CString strText;
    if (!::OpenClipboard(nullptr))
    {
        return strText;
    }
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT))
    {
        // The memory belongs to the clipboard, so the text is copied into the string while the
        // handle is locked and the clipboard still open.
        strText = static_cast<LPCWSTR>(::GlobalLock(hData));
        ::GlobalUnlock(hData);
    }
    ::CloseClipboard();
    return strText;
}

// A null window counts as not enabled, so a missing button makes the check fail instead of
// crashing it.
bool Enabled(CWnd* pWnd)
{
    return pWnd != nullptr && ::IsWindowEnabled(pWnd->GetSafeHwnd()) != FALSE;
}

// Expected labels are looked up by key in the loaded language, so the tests do not repeat its
// wording.
CString Text(CLanguage& language, LPCWSTR pszKey)
{
    return language.GetString(pszKey);
}

// A data file with "Projects" holding the note "First", the folder "Inner"
// (with the note "Deep") and the note "Second".
class ItemPropsDlgTest : public ::testing::Test
{
protected:
    ItemPropsDlgTest() : m_language(GetResourceFolder(ResourceFolderLanguages)) {}

    // The language is loaded first because the data center keeps working with it. The order of the
    // additions fixes the child indexes under Projects: First is 0, Inner 1 and Second 2.
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        m_strPath = m_folder.File(L"props.ddb");
        m_pDataCenter = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pDataCenter->CreateFile(m_strPath, nullptr));
        m_pProjects =
            static_cast<CFolderItem*>(m_pDataCenter->GetRootFolder()->AddChildFolder(false, CRecordId(), -1, 0, true));
        m_pProjects->SetTitle(L"Projects", true);
        m_pFirst = static_cast<CNoteItem*>(m_pProjects->AddChildNote(false, CRecordId(), -1, 0, true));
        m_pFirst->SetTitle(L"First", true);
        auto* pInner = static_cast<CFolderItem*>(m_pProjects->AddChildFolder(false, CRecordId(), -1, 0, true));
        pInner->SetTitle(L"Inner", true);
        pInner->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Deep", true);
        m_pProjects->AddChildNote(false, CRecordId(), -1, 0, true)->SetTitle(L"Second", true);
    }

    // Releases the data center while the language and the temporary folder holding its file still
    // exist.
    void TearDown() override { m_pDataCenter.reset(); }

    // Registers itself as the global app connector while it lives. As the first member it is
    // constructed before the language and skin and destroyed after them.
    CMainAppConnector m_connector;
    CLanguage m_language;
    CSkin m_skin;
    TempFolder m_folder;
    CString m_strPath;
    std::unique_ptr<CDataCenter> m_pDataCenter;
    CFolderItem* m_pProjects = nullptr;
    CNoteItem* m_pFirst = nullptr;
};
} // namespace

// Only zeros in front of the first other digit are dropped. In the second case 15 leading zeros
// go, while the 16 zeros after the 1 stay.
TEST(ItemPropsDlgFormatTest, IdLosesLeadingZerosOnly)
{
    struct Case
    {
        LPCWSTR pszDigits;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {L"0000000000000000000000000000ABCD", L"0xABCD"},
        {L"00000000000000010000000000000000", L"0x10000000000000000"},
        {L"1234567890ABCDEF0000000000000000", L"0x1234567890ABCDEF0000000000000000"},
        {L"00000000000000000000000000000000", L"0x"},
        {L"0000000000000000000000000000000F", L"0xF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected), CItemPropsDlg::FormatItemId(c.pszDigits)) << CStringA(c.pszDigits).GetString();
    }
}

// A template is used only when it holds both ^n and ^f, in either order: with 3 notes and 12
// folders "^f/^n" gives "12/3". With just one of them, as in "^n notes", the whole template is
// discarded for the built-in wording, so neither count gets lost.
TEST(ItemPropsDlgFormatTest, ContainsTemplateFallsBackWhenAFieldIsMissing)
{
    struct Case
    {
        LPCWSTR pszTemplate;
        LPCWSTR pszExpected;
    };
    const Case cases[] = {
        {L"^n notes and ^f folders", L"3 notes and 12 folders"},
        {L"^f/^n", L"12/3"},
        {L"^n notes", L"3 Notes, 12 Folders"},
        {L"folders: ^f", L"3 Notes, 12 Folders"},
        {L"", L"3 Notes, 12 Folders"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CString(c.pszExpected),
                  FormatContainsText(c.pszTemplate, L"ITEMINFODLG_ITEM_CONTAINS_TEMPLATE", 3, 12))
            << CStringA(c.pszTemplate).GetString();
    }
}

TEST_F(ItemPropsDlgTest, NoteShowsItsFactsWithoutPasswordRow)
{
    CItemPropsDlg dialog(m_pFirst, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    EXPECT_EQ(CString(L"First"), dialog.GetValueText(CItemPropsDlg::kRowCaption));
    EXPECT_EQ(Text(m_language, L"ITEMINFODLG_ITEM_TYPE_NOTE"), dialog.GetValueText(CItemPropsDlg::kRowType));
    // The root's title is read at run time, so the expected path does not depend on how a new data
    // file names its root.
    CString strRoot = m_pDataCenter->GetRootFolder()->GetTitle(true);
    EXPECT_EQ(strRoot + L"\\Projects\\First", dialog.GetValueText(CItemPropsDlg::kRowPath));
    EXPECT_EQ(m_strPath, dialog.GetValueText(CItemPropsDlg::kRowFile));
    EXPECT_EQ(FormatFileSize(static_cast<ULONGLONG>(m_pFirst->GetSizeEstimate()), &m_language, false),
              dialog.GetValueText(CItemPropsDlg::kRowSize));
    // Rules out that the size row matched merely because both sides were zero.
    EXPECT_GT(m_pFirst->GetSizeEstimate(), 0);
    // The note does not count itself, so both numbers are zero.
    EXPECT_EQ(CString(L"0 Notes, 0 Folders"), dialog.GetValueText(CItemPropsDlg::kRowContains));

    FILETIME created = {};
    FILETIME modified = {};
    m_pFirst->GetDates(&created, &modified);
    // The conversion turns the UTC file time into local time. The row shows the time first and the
    // date after it.
    const COleDateTime localCreated(created);
    EXPECT_EQ(FormatTime(localCreated, false) + L" " + FormatDate(localCreated, false),
              dialog.GetValueText(CItemPropsDlg::kRowCreated));
    EXPECT_FALSE(dialog.GetValueText(CItemPropsDlg::kRowModified).IsEmpty());

    CString strHex;
    m_pFirst->GetId().ToString(strHex);
    const CString strId = dialog.GetValueText(CItemPropsDlg::kRowId);
    // At least one digit must follow "0x", because the character at index 2 is read below.
    ASSERT_GT(strId.GetLength(), 2);
    EXPECT_EQ(CString(L"0x"), strId.Left(2));
    EXPECT_NE(L'0', strId[2]);
    CString strPadded = strId.Mid(2);
    // Puts the dropped zeros back until the text is as long as the raw id. An id shown as 0xABCD
    // would get 28 zeros to reach 32 digits, and must then equal the original.
    while (strPadded.GetLength() < strHex.GetLength())
    {
        strPadded = L"0" + strPadded;
    }
    EXPECT_EQ(strHex, strPadded);

    // No password row and no password buttons for a note.
    EXPECT_EQ(nullptr, dialog.GetValueField(CItemPropsDlg::kRowPassword));
    for (int nId : {CItemPropsDlg::kSetPasswordId, CItemPropsDlg::kChangePasswordId, CItemPropsDlg::kRemovePasswordId})
    {
        EXPECT_EQ(nullptr, dialog.GetButton(nId)) << nId;
    }
    // Values are read-only fields; Close is the default button and has the focus.
    EXPECT_TRUE(dialog.GetValueField(CItemPropsDlg::kRowCaption)->IsReadOnly());
    // Has to stop the test here, as two null pointers would satisfy the comparison on the next
    // line.
    ASSERT_NE(nullptr, dialog.GetButton(IDOK));
    EXPECT_EQ(dialog.GetButton(IDOK), dialog.GetDefaultButton());
}

TEST_F(ItemPropsDlgTest, FolderCountsItsSubtreeAndSwitchesPasswordButtons)
{
    PasswordAnswers answers;
    CItemPropsDlg dialog(m_pProjects, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    EXPECT_EQ(Text(m_language, L"ITEMINFODLG_ITEM_TYPE_FOLDER"), dialog.GetValueText(CItemPropsDlg::kRowType));
    // First, Deep and Second make three notes and Inner is the one folder. The count reaches into
    // subfolders but leaves out Projects itself.
    EXPECT_EQ(CString(L"3 Notes, 1 Folders"), dialog.GetValueText(CItemPropsDlg::kRowContains));

    const CString strStatus = Text(m_language, L"FILEPROPSDLG_PWD_STATUS_LABEL") + L" ";
    EXPECT_EQ(strStatus + Text(m_language, L"FILEPROPSDLG_PWD_NOT_ASSIGNED_LABEL"),
              dialog.GetValueText(CItemPropsDlg::kRowPassword));
    CSButton* pSet = dialog.GetButton(CItemPropsDlg::kSetPasswordId);
    CSButton* pChange = dialog.GetButton(CItemPropsDlg::kChangePasswordId);
    CSButton* pRemove = dialog.GetButton(CItemPropsDlg::kRemovePasswordId);
    EXPECT_TRUE(Enabled(pSet));
    EXPECT_FALSE(Enabled(pChange));
    EXPECT_FALSE(Enabled(pRemove));

    // SendMessage returns only after the command is handled, so the prompt, the new password and
    // the refreshed row and buttons can be checked right away.
    dialog.SendMessage(WM_COMMAND, CItemPropsDlg::kSetPasswordId, 0);
    EXPECT_TRUE(m_pProjects->HasPassword(nullptr));
    EXPECT_EQ(strStatus + Text(m_language, L"FILEPROPSDLG_PWD_ASSIGNED_LABEL"),
              dialog.GetValueText(CItemPropsDlg::kRowPassword));
    EXPECT_FALSE(Enabled(pSet));
    EXPECT_TRUE(Enabled(pChange));
    EXPECT_TRUE(Enabled(pRemove));

    dialog.SendMessage(WM_COMMAND, CItemPropsDlg::kChangePasswordId, 0);
    dialog.SendMessage(WM_COMMAND, CItemPropsDlg::kRemovePasswordId, 0);
    EXPECT_FALSE(m_pProjects->HasPassword(nullptr));
    EXPECT_TRUE(Enabled(pSet));
    EXPECT_FALSE(Enabled(pRemove));
    // Set, Change and Remove asked with modes 5, 6 and 7, once each and in that order.
    EXPECT_EQ((std::vector<int>{5, 6, 7}), answers.m_modes);
}

TEST_F(ItemPropsDlgTest, CancelledPasswordDialogLeavesTheStatus)
{
    PasswordAnswers answers;
    answers.m_bAccept = false;
    CItemPropsDlg dialog(m_pProjects, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    dialog.SendMessage(WM_COMMAND, CItemPropsDlg::kSetPasswordId, 0);
    // The logged mode proves that the prompt did run, so the unchanged state below comes from the
    // cancel and not from a command that was ignored.
    EXPECT_EQ((std::vector<int>{5}), answers.m_modes);
    EXPECT_FALSE(m_pProjects->HasPassword(nullptr));
    EXPECT_TRUE(Enabled(dialog.GetButton(CItemPropsDlg::kSetPasswordId)));
}

TEST_F(ItemPropsDlgTest, CopyLinkPutsTheQuotedTreePathOnTheClipboard)
{
    // Child 1 of Projects is Inner, and its only child is the note Deep. A nested item makes the
    // link carry every level of the path.
    auto* pDeep = static_cast<CFolderItem*>(m_pProjects->GetChild(1, false))->GetChild(0, false);
    CItemPropsDlg dialog(pDeep, &m_language);
    ASSERT_TRUE(dialog.Build(nullptr));
    // Replaces whatever the system clipboard held before the test.
    dialog.SendMessage(WM_COMMAND, CItemPropsDlg::kCopyLinkId, 0);
    const CString strLink = ClipboardText();
    const CString strRoot = m_pDataCenter->GetRootFolder()->GetTitle(true);
    EXPECT_EQ(L"\"link://" + strRoot + L"\\Projects\\Inner\\Deep\"", strLink);
    // The program finds the item again from that link.
    EXPECT_EQ(pDeep, m_pDataCenter->FindItemByLink(strLink));
}

TEST_F(ItemPropsDlgTest, CloseEndsTheModalRunWithOk)
{
    CItemPropsDlg dialog(m_pFirst, &m_language);
    // Close is pressed once the modal loop shows the window.
    struct Closer
    {
        // Ticks that find no visible window leave the timer running for another try. Close is
        // posted, not sent, so this callback returns before the dialog handles it, and killing the
        // timer first keeps it from being pressed twice.
        static void CALLBACK Close(HWND, UINT, UINT_PTR nTimer, DWORD)
        {
            if (HWND hWnd = ::FindWindowW(L"ItemPropsDlg", nullptr))
            {
                if (::IsWindowVisible(hWnd))
                {
                    ::KillTimer(nullptr, nTimer);
                    ::PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
                }
            }
        }
    };
    ::SetTimer(nullptr, 0, 20, &Closer::Close);
    EXPECT_EQ(IDOK, dialog.Execute(nullptr));
}

TEST_F(ItemPropsDlgTest, NodesOtherThanFolderAndNoteItemsBuildNothing)
{
    // A null node is the case tried here. Execute must return without entering a modal loop, as no
    // timer is running that could close the window.
    CItemPropsDlg dialog(nullptr, &m_language);
    EXPECT_FALSE(dialog.Build(nullptr));
    EXPECT_EQ(IDCANCEL, dialog.Execute(nullptr));
}
