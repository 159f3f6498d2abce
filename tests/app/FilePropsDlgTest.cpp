/*
 * Checks the file properties dialog against a real data file: the facts it shows, defragmenting,
 * and the password buttons. The fixture builds a small tree with one long note, whose deletion
 * later leaves free space in the file. RunWith posts a command and an OK, then runs the dialog, so
 * a test can act through the real message loop and read the values afterwards. ScriptedPassword
 * takes the place of the password dialog while it lives, and answers with Cancel or by setting a
 * password.
 */
#include "app/dialogs/FilePropsDlg.h"
#include "app/model/DataCenter.h"
#include "app/model/FolderItem.h"
#include "app/model/ModelDialogs.h"
#include "app/model/NoteItem.h"

#include "Shared/controls/SButton.h"
#include "Shared/core/Language.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "app/core/Prefs.h"
#include "tests/framework/TempFolder.h"
#include "tests/framework/WindowTestSupport.h"

#include "app/core/MainAppConnector.h"

#include <gtest/gtest.h>

namespace
{
// The password dialog as a script: it sets a password, or is cancelled.
class ScriptedPassword : public CModelDialogs
{
public:
    // Installed for the lifetime of the object, so a test needs only a local variable, and even a
    // failed assertion takes it out again.
    ScriptedPassword() { SetModelDialogs(this); }
    ~ScriptedPassword() override { SetModelDialogs(nullptr); }
    int RunAuthDialog(int nMode, CDataCenter& dataCenter, CFolderItem*, CWnd*) override
    {
        // Recorded before the answer is chosen, so cancelled runs are in the list too.
        m_modes.push_back(nMode);
        if (!m_bAccept)
        {
            return kAuthCancel;
        }
        // The first argument is the old password, empty as the file has none yet.
        dataCenter.SetPassword(CString(), L"secret", CString());
        return kAuthAccepted;
    }
    bool m_bAccept = false;
    std::vector<int> m_modes;
};

class FilePropsDlgTest : public ::testing::Test
{
protected:
    FilePropsDlgTest() : m_language(GetResourceFolder(ResourceFolderLanguages)) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
        m_prefs.ResetToDefaults();
        m_pData = std::make_unique<CDataCenter>(&m_language, false);
        ASSERT_TRUE(m_pData->CreateFile(m_folder.File(L"notes.ddb"), nullptr));
        // Two folders and three notes, one of them long.
        CFolderItem* pRoot = m_pData->GetRootFolder();
        m_pLong = AddNote(pRoot, L"Long", NoiseText(100000));
        // "Old" goes into "Work" and "Plan" too, so the counts are right only if the dialog looks
        // below the first level.
        auto* pWork = static_cast<CFolderItem*>(pRoot->AddChildFolder(false, CRecordId(), -1, 0, true));
        pWork->SetTitle(L"Work", true);
        pWork->AddChildFolder(false, CRecordId(), -1, 0, true)->SetTitle(L"Old", true);
        AddNote(pWork, L"Plan", CString(L"plan"));
        AddNote(pRoot, L"Todo", CString(L"todo"));
    }
    void TearDown() override
    {
        // The file is closed here, before the temporary folder that holds it goes away.
        m_pData.reset();

    }

    // Letters that do not compress, so that the note takes its room in the file.
    static CString NoiseText(int nLength)
    {
        CString strText;
        // A fixed start gives the same text, and so the same file layout, in each run.
        unsigned int nSeed = 12345;
        for (int i = 0; i < nLength; ++i)
        {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
            nSeed = nSeed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a few steps, so the upper 16 are used.
            // The first step gives 3554416254; shifted that is 54236, which 26 divides without
            // remainder, so the first letter is "a".
            strText += static_cast<wchar_t>(L'a' + (nSeed >> 16) % 26);
        }
        return strText;
    }

    static CNoteItem* AddNote(CFolderItem* pFolder, LPCWSTR pszTitle, const CString& strText)
    {
        auto* pNote = static_cast<CNoteItem*>(pFolder->AddChildNote(false, CRecordId(), -1, 0, true));
        pNote->SetTitle(pszTitle, true);
        CRichTextDocument document;
        SetDocumentPlainText(document, strText);
        pNote->SetDocument(document, false);
        return pNote;
    }

    // Runs the dialog with one command posted to it; the dialog stays built.
    void RunWith(CFilePropsDlg& dialog, UINT nCommand)
    {
        ::PostMessageW(dialog.GetSafeHwnd(), WM_COMMAND, nCommand, 0);
        ::PostMessageW(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
        // Both messages wait in the queue until the modal loop takes them in order: first the
        // command, then OK, which ends the loop.
        dialog.DoModal(false);
    }

    CMainAppConnector m_connector;
    CLanguage m_language;
    CSkin m_skin;
    CPrefs m_prefs;
    TempFolder m_folder;
    std::unique_ptr<CDataCenter> m_pData;
    // Owned by the tree, and valid only until a test deletes the note.
    CNoteItem* m_pLong = nullptr;
};
} // namespace

TEST_F(FilePropsDlgTest, TheFactsOfTheFile)
{
    CFilePropsDlg dialog(m_pData.get());
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(m_folder.File(L"notes.ddb"), dialog.GetValueText(CFilePropsDlg::ValuePath));
    // The root folder is not counted, the nested folder is.
    EXPECT_EQ(CString(L"3 Notes, 2 Folders"), dialog.GetValueText(CFilePropsDlg::ValueContains));
    EXPECT_FALSE(dialog.GetValueText(CFilePropsDlg::ValueSize).IsEmpty());
    EXPECT_FALSE(dialog.GetValueText(CFilePropsDlg::ValueCreated).IsEmpty());
    // "invalid" would stand for a time that could not be formatted.
    EXPECT_NE(CString(L"invalid"), dialog.GetValueText(CFilePropsDlg::ValueModified));
    EXPECT_EQ(dialog.GetButton(IDOK), dialog.GetDefaultButton());
}

TEST_F(FilePropsDlgTest, TheContainsTemplateFallsBackWhenATagIsMissing)
{
    EXPECT_EQ(CString(L"3 Notes, 2 Folders"), CFilePropsDlg::MakeContainsText(&m_language, 3, 2));
    // A null language gives the bare key, which holds neither tag.
    EXPECT_EQ(CString(L"0 Notes, 12 Folders"), CFilePropsDlg::MakeContainsText(nullptr, 0, 12));
}

// Free space in the file: Defragment is offered, takes the space out (the
// file gets smaller) and is offered no more; the notes are all there.
TEST_F(FilePropsDlgTest, DefragmentTakesTheFreeSpaceOutAndRefreshesTheValues)
{
    // The long note goes: its space is free in the middle of the file.
    const ULONGLONG nFull = m_pData->GetDatabase().GetFileSize();
    // The record goes first, as its id is read from the item; after RemoveChild the pointer is not
    // used again.
    ASSERT_TRUE(m_pData->DeleteItemRecord(m_pLong->GetId()));
    m_pData->GetRootFolder()->RemoveChild(m_pLong);
    m_pLong = nullptr;
    // Confirms that the long note really took room, so that its removal leaves a gap worth
    // defragmenting.
    ASSERT_GT(nFull, 100000u);
    CFilePropsDlg dialog(m_pData.get());
    ASSERT_TRUE(dialog.Create(nullptr));
    const ULONGLONG nBefore = m_pData->GetDatabase().GetFileSize();
    const CString strSizeBefore = dialog.GetValueText(CFilePropsDlg::ValueSize);
    ASSERT_GT(m_pData->GetDatabase().GetFragmentation(), 0);
    ASSERT_TRUE(dialog.GetButton(CFilePropsDlg::kDefragmentId)->IsWindowEnabled());
    // The space in front matters: without it "10%" would match as well.
    EXPECT_EQ(-1, dialog.GetFragmentationText().Find(L" 0%"));

    RunWith(dialog, CFilePropsDlg::kDefragmentId);
    EXPECT_LT(m_pData->GetDatabase().GetFileSize(), nBefore);
    EXPECT_NE(strSizeBefore, dialog.GetValueText(CFilePropsDlg::ValueSize));
    EXPECT_EQ(0, m_pData->GetDatabase().GetFragmentation());
    EXPECT_NE(-1, dialog.GetFragmentationText().Find(L" 0%"));
    EXPECT_FALSE(dialog.GetButton(CFilePropsDlg::kDefragmentId)->IsWindowEnabled());
    EXPECT_EQ(CString(L"2 Notes, 2 Folders"), dialog.GetValueText(CFilePropsDlg::ValueContains));
}

// The password buttons run the password dialog in their mode; a cancelled
// one changes nothing, a set password switches the buttons.
TEST_F(FilePropsDlgTest, PasswordButtonsFollowTheFilesPassword)
{
    ScriptedPassword password;
    CFilePropsDlg dialog(m_pData.get());
    ASSERT_TRUE(dialog.Create(nullptr));
    // Kept for comparison, so the test does not depend on the wording in the language file.
    const CString strNone = dialog.GetPasswordStatusText();
    EXPECT_TRUE(dialog.GetButton(CFilePropsDlg::kSetPasswordId)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(CFilePropsDlg::kChangePasswordId)->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetButton(CFilePropsDlg::kRemovePasswordId)->IsWindowEnabled());

    // m_bAccept is still false, so this run is cancelled and must leave the text and the buttons
    // as they were.
    RunWith(dialog, CFilePropsDlg::kSetPasswordId);
    EXPECT_EQ(strNone, dialog.GetPasswordStatusText());
    EXPECT_TRUE(dialog.GetButton(CFilePropsDlg::kSetPasswordId)->IsWindowEnabled());

    password.m_bAccept = true;
    RunWith(dialog, CFilePropsDlg::kSetPasswordId);
    EXPECT_NE(strNone, dialog.GetPasswordStatusText());
    // With a password set, setting one gives way to changing or removing it.
    EXPECT_FALSE(dialog.GetButton(CFilePropsDlg::kSetPasswordId)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetButton(CFilePropsDlg::kChangePasswordId)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetButton(CFilePropsDlg::kRemovePasswordId)->IsWindowEnabled());
    // The cancelled and the accepted run, both in the mode for a new file password.
    const std::vector<int> modes = {CModelDialogs::kAuthSetFilePassword, CModelDialogs::kAuthSetFilePassword};
    EXPECT_EQ(modes, password.m_modes);
}
