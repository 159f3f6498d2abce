/*
 * Drives the password and internal link commands through their real dialogs. CommandWithDialog
 * leaves an action and a window class in globals, starts a timer and sends the command; while the
 * dialog runs its own message loop, the timer finds the window and lets the action fill it in and
 * confirm it. After the command returns, the tests check the data center, the File menu or the
 * editor. The globals hold one action at a time, so the commands must run one after another.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/MenuBar.h"
#include "Shared/controls/SMenu.h"
#include "Shared/outline/TreeCtl.h"
#include "app/dialogs/InsertInternalLinkDlg.h"
#include "app/dialogs/PasswordDlg.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "app/mainwnd/MainCommandTable.h"

#include <functional>

namespace
{
// The action runs once a top-level window of the class is visible.
std::function<void(HWND)> g_action;
// Only the pointer is kept, so the name must live until the timer has fired. The callers pass
// string literals.
const wchar_t* g_pszClass = nullptr;

// Ticks until the window exists and is visible, then stops its own timer before running the
// action. The action can dispatch messages, and a timer still alive could then run it a second
// time.
void CALLBACK RunWhenShown(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    HWND hWnd = ::FindWindowW(g_pszClass, nullptr);
    if (hWnd == nullptr || !::IsWindowVisible(hWnd))
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    g_action(hWnd);
}

// Gives null when the handle has no permanent object or when the object is of another type, so the
// actions check the result before using it.
template <class T> T* Dialog(HWND hWnd)
{
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(hWnd));
}

class MainFramePasswordLinksTest : public MainFrameTest
{
protected:
    void TearDown() override
    {
        // The stored action is global and would otherwise keep its captured values beyond the
        // test.
        g_action = nullptr;
        MainFrameTest::TearDown();
    }

    // Sends the command; the action sees the dialog of the class it opens.
    void CommandWithDialog(UINT nId, const wchar_t* pszClass, const std::function<void(HWND)>& action)
    {
        // The globals and the timer must be ready before the command is sent, because SendMessage
        // comes back only after the command's handler has finished, and by then the dialog is
        // closed.
        g_pszClass = pszClass;
        g_action = action;
        ::SetTimer(nullptr, 0, 10, &RunWhenShown);
        m_pFrame->SendMessage(WM_COMMAND, nId, 0);
        Pump();
    }

    // Also false when the File menu itself is not found, so the tests pair each check for a
    // missing item with one for an item that must be there.
    bool HasItem(UINT nId)
    {
        CSMenu* pFile = dynamic_cast<CSMenu*>(m_pFrame->GetMenuBar()->GetSubMenu(IDM_MENU_FILE));
        return pFile != nullptr && pFile->FindItem(nId) != nullptr;
    }
};
} // namespace

TEST_F(MainFramePasswordLinksTest, FilePasswordCommandsSetAndRemoveThePasswordAndFlipTheMenu)
{
    OpenFrame();
    ASSERT_TRUE(HasItem(IDM_FILE_SET_PASSWORD));
    ASSERT_TRUE(CMainCommandTable::IsBuilt(IDM_FILE_SET_PASSWORD));
    CommandWithDialog(IDM_FILE_SET_PASSWORD, L"Auth Dlg", [](HWND hWnd) {
        CPasswordDlg* pDialog = Dialog<CPasswordDlg>(hWnd);
        ASSERT_NE(nullptr, pDialog);
        EXPECT_EQ(CPasswordDlg::kSetFilePassword, pDialog->GetMode());
        pDialog->GetPasswordField()->SetText(L"Orchid", true);
        pDialog->GetConfirmationField()->SetText(L"Orchid", true);
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(m_pDataCenter->CheckPassword(L"Orchid"));
    EXPECT_FALSE(HasItem(IDM_FILE_SET_PASSWORD));
    EXPECT_TRUE(HasItem(IDM_FILE_CHANGE_PASSWORD));
    EXPECT_TRUE(HasItem(IDM_FILE_DISABLE_PASSWORD));

    CommandWithDialog(IDM_FILE_DISABLE_PASSWORD, L"Auth Dlg", [](HWND hWnd) {
        CPasswordDlg* pDialog = Dialog<CPasswordDlg>(hWnd);
        ASSERT_NE(nullptr, pDialog);
        EXPECT_EQ(CPasswordDlg::kRemoveFilePassword, pDialog->GetMode());
        pDialog->GetOldPasswordField()->SetText(L"Orchid", true);
        pDialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(m_pDataCenter->HasPassword(nullptr));
    EXPECT_TRUE(HasItem(IDM_FILE_SET_PASSWORD));
    EXPECT_FALSE(HasItem(IDM_FILE_DISABLE_PASSWORD));
}

// Also below an untitled root (a file made without a language).
TEST_F(MainFramePasswordLinksTest, InsertedInternalLinkSelectsItsNoteWhenFollowed)
{
    for (const wchar_t* pszRoot : {L"My Notes", L""})
    {
        // Both rounds use the same file. In the second one the first note already ends with the
        // link stored in the first round, which is why the checks below look at the end of the
        // text and at the last link area.
        SCOPED_TRACE(CStringA(pszRoot).GetString());
        OpenFrame();
        m_pDataCenter->GetRootFolder()->SetTitle(pszRoot, false);
        Select(Note(0));
        Type(L" see ");
        // The dialog has a tree of its own, so the note is picked there by its id and not by a
        // node of the main window's tree.
        const CRecordId secondId = Note(1)->GetId();
        CommandWithDialog(IDM_EDIT_INSERT_INTERNAL_LINK, L"InsertInternalLinkDlg", [secondId](HWND hWnd) {
            CInsertInternalLinkDlg* pDialog = Dialog<CInsertInternalLinkDlg>(hWnd);
            ASSERT_NE(nullptr, pDialog);
            ASSERT_TRUE(pDialog->GetTree()->SelectNodeById(secondId, false, true));
            pDialog->SendMessage(WM_COMMAND, CInsertInternalLinkDlg::kButtonId, 0);
        });
        CString strLink;
        Note(1)->GetPath(strLink, true, true);
        // The 5 is the length of " see ", so the compared tail is the typed text plus the whole
        // link.
        EXPECT_EQ(CString(L" see ") + strLink, EditorText().Right(strLink.GetLength() + 5));
        EXPECT_EQ(m_pFrame->GetEditor()->GetSafeHwnd(), ::GetFocus());

        // A click on the link as the editor painted it selects the note.
        CFxEdit* pEditor = m_pFrame->GetEditor();
        // The link areas come from painting, and RDW_UPDATENOW makes the editor paint before the
        // call returns. Without it the list could be empty or out of date.
        pEditor->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_FALSE(pEditor->GetLinkAreas().empty());
        const RECT area = pEditor->GetLinkAreas().back().rect;
        // Uses the middle of the area, well inside its edges: a link painted from 40 to 100 is hit
        // at 70.
        ASSERT_TRUE(pEditor->FollowLink(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2}));
        Pump();
        EXPECT_EQ(Note(1), m_pFrame->GetTree()->GetSelectedNode());
        EXPECT_EQ(CString(L"two"), EditorText());
        m_pFrame.reset();
        m_pDataCenter.reset();
    }
}
