/*
 * Runs the dialog through its possible exits and checks the answer, then checks its owner, its
 * taskbar style and the placement of its buttons from the real window rectangles. The fixture
 * loads the language and the skin first; a test then creates the dialog and finds its controls by
 * id.
 */
#include "app/dialogs/CantOpenFileDlg.h"
#include "app/model/ModelDialogs.h"

#include "Shared/controls/SButton.h"
#include "Shared/controls/StaticText.h"
#include "Shared/core/Language.h"
#include "Shared/themes/ResourceFolders.h"
#include "Shared/themes/Skin.h"
#include "tests/framework/WindowTestSupport.h"

#include "app/core/MainAppConnector.h"

#include <gtest/gtest.h>

namespace
{
class CantOpenFileDlgTest : public ::testing::Test
{
protected:
    // The dialogs get a pointer to this language, so it is a fixture member and outlives them.
    CantOpenFileDlgTest() : m_language(GetResourceFolder(ResourceFolderLanguages)) {}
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

// What the user does once the dialog runs, and the answer it gives.
TEST_F(CantOpenFileDlgTest, EachWayOutGivesItsAnswer)
{
    struct Case
    {
        UINT nMessage;
        WPARAM wParam;
        int nExpected;
    };
    // The command messages carry the id in wParam with a zero high word, as a button click does.
    // Closing the window and Escape both count as cancel, and Return presses the default button.
    const Case cases[] = {{WM_COMMAND, CCantOpenFileDlg::kOpenOther, CCantOpenFileDlg::kOpenOther},
                          {WM_COMMAND, CCantOpenFileDlg::kCreateNew, CCantOpenFileDlg::kCreateNew},
                          {WM_COMMAND, IDCANCEL, IDCANCEL},
                          {WM_CLOSE, 0, IDCANCEL},
                          {WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
                          {WM_KEYDOWN, VK_RETURN, CCantOpenFileDlg::kOpenOther}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMessage << " " << c.wParam);
        // A fresh dialog for this case, since Execute ends the one it runs. The message is posted
        // beforehand and waits in the queue until the loop in Execute takes it out.
        CCantOpenFileDlg dialog(nullptr, &m_language);
        ASSERT_TRUE(dialog.Create(nullptr));
        HWND hTarget = dialog.GetSafeHwnd();
        if (c.nMessage == WM_KEYDOWN)
        {
            // Keys reach the focused control, the default button at first.
            hTarget = dialog.GetButton(CCantOpenFileDlg::kOpenOther)->GetSafeHwnd();
        }
        ::PostMessageW(hTarget, c.nMessage, c.wParam, 0);
        EXPECT_EQ(c.nExpected, dialog.Execute(nullptr));
    }
}

// Without an owner (at start-up) the dialog has its own taskbar button;
// over a window it is owned and has none. The buttons sit right of the
// message, in one row below it.
TEST_F(CantOpenFileDlgTest, OwnerTaskbarButtonAndLayout)
{
    CCantOpenFileDlg alone(nullptr, &m_language);
    ASSERT_TRUE(alone.Create(nullptr));
    EXPECT_NE(0, ::GetWindowLongPtrW(alone.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(nullptr, ::GetWindow(alone.GetSafeHwnd(), GW_OWNER));

    // Declared after its owner, so it is destroyed before it.
    CCantOpenFileDlg owned(nullptr, &m_language);
    ASSERT_TRUE(owned.Create(&alone));
    EXPECT_EQ(0, ::GetWindowLongPtrW(owned.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(alone.GetSafeHwnd(), ::GetWindow(owned.GetSafeHwnd(), GW_OWNER));

    RECT label = {};
    ::GetWindowRect(owned.GetLabel()->GetSafeHwnd(), &label);
    RECT previous = {};
    for (int nId : {CCantOpenFileDlg::kOpenOther, CCantOpenFileDlg::kCreateNew, IDCANCEL})
    {
        SCOPED_TRACE(nId);
        RECT button = {};
        ::GetWindowRect(owned.GetButton(nId)->GetSafeHwnd(), &button);
        EXPECT_GE(button.top, label.bottom);
        EXPECT_GT(button.right - button.left, 0);
        // The rectangle is still empty for the first button, which has no neighbour to compare
        // with.
        if (previous.right != 0)
        {
            EXPECT_EQ(previous.top, button.top);
            EXPECT_GT(button.left, previous.left);
        }
        previous = button;
    }
    RECT client = {};
    ::GetClientRect(owned.GetSafeHwnd(), &client);
    // Window rectangles are in screen coordinates, so the last button's corner is converted before
    // it is compared with the client area.
    POINT corner = {previous.right, previous.bottom};
    ::ScreenToClient(owned.GetSafeHwnd(), &corner);
    EXPECT_LE(corner.x, client.right);
    EXPECT_GT(corner.x, client.right / 2) << "the row is right-aligned";
}
