/*
 * Checks the about dialog at two levels: the functions that build its texts, called without a
 * window, and then a real dialog with its layout, link and closing. The fixture loads the English
 * language and the default skin before each test, and a failed load ends that test before its body
 * runs.
 */
#include "app/dialogs/AboutDlg.h"

#include "Shared/controls/HyperLink.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "app/core/MainAppConnector.h"
#include "tests/framework/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class AboutDlgTest : public ::testing::Test
{
protected:
    // Takes just the folder. Loading waits for SetUp(), since the ASSERT macros return from the
    // function and cannot be used in a constructor.
    AboutDlgTest() : m_language(GetResourceFolder(ResourceFolderLanguages)) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Load(L"English (Default)"));
        ASSERT_TRUE(m_skin.LoadFromFile(GetDefaultResourceFolder(ResourceFolderSkins) + L"SkinInfo.ini", L"", false));
    }

    CMainAppConnector m_connector;
    CLanguage m_language;
    CSkin m_skin;
};
} // namespace

// The language's templates, and the built-in forms when a tag is missing
// (a null language gives the bare keys, which hold no tags).
TEST_F(AboutDlgTest, TemplatesAndTheirBuiltInForms)
{
    EXPECT_EQ(CString(L"Version 2.17 build 1410"), CAboutDlg::MakeVersionText(&m_language, L"2.17 build 1410"));
    EXPECT_EQ(CString(L"Version 2.17"), CAboutDlg::MakeVersionText(nullptr, L"2.17"));

    const CString strCopyright = CAboutDlg::MakeCopyrightText(&m_language);
    // -1 means not found: no placeholder may be left in the finished text.
    EXPECT_EQ(-1, strCopyright.Find(L"^d"));
    EXPECT_EQ(-1, strCopyright.Find(L"^c"));
    EXPECT_EQ(strCopyright, CAboutDlg::MakeCopyrightText(nullptr)) << "the built-in form reads as the English one";

    EXPECT_EQ(CString(L"Quillmarsh Organizer"), CAboutDlg::MakeProductName(false));
    EXPECT_EQ(CString(L"Quillmarsh Organizer - Portable"), CAboutDlg::MakeProductName(true));
}

TEST_F(AboutDlgTest, OkEndsItAndTheLinkNamesTheWebSite)
{
    CAboutDlg dialog(&m_language);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.GetButton(IDOK), dialog.GetDefaultButton());
    EXPECT_EQ(0, dialog.GetWebLink()->GetText().Find(L"Web-site: https://"));
    // "Web-site: " is 10 characters long, so the rest of the text must be the address the link
    // opens.
    EXPECT_EQ(dialog.GetWebLink()->GetUrl(), dialog.GetWebLink()->GetText().Mid(10));
    RECT update = {};
    RECT ok = {};
    ::GetWindowRect(dialog.GetButton(CAboutDlg::kCheckForUpdatesId)->GetSafeHwnd(), &update);
    ::GetWindowRect(dialog.GetButton(IDOK)->GetSafeHwnd(), &ok);
    EXPECT_EQ(update.top, ok.top) << "one button row";
    EXPECT_LT(update.right, ok.left) << "update check left, OK right";
    ::PostMessageW(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    // The OK command is already in the queue, and the dialog's message loop picks it up. Without
    // it Execute() would wait for a user.
    EXPECT_EQ(IDOK, dialog.Execute(nullptr));
}
