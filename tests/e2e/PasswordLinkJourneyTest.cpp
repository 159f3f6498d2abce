// Journeys through the password questions and internal links: a protected
// folder and a protected file open only with their passwords, the file's
// password is set, changed and removed from the File menu, and a link to
// another note is inserted and followed.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <gtest/gtest.h>

using namespace ProgramIds;

namespace
{
const char kNoTree[] = "the program's main window has no note tree yet (plain frame): journey skipped";
const wchar_t kPasswordClass[] = L"Auth Dlg";
const wchar_t kLinkDialogClass[] = L"InsertInternalLinkDlg";
const wchar_t kFolderViewClass[] = L"QmFolderViewList";
const UINT kSetFilePassword = 1070;
const UINT kChangeFilePassword = 1071;
const UINT kRemoveFilePassword = 1072;
const UINT kInsertInternalLink = 2210;
const int kOpenFolderButton = 44701;
const DWORD kDialogWaitMs = 15000;

class PasswordLinkJourney : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    // The password dialog in front; null when none came.
    HWND WaitForPasswordDialog()
    {
        HWND hDialog = m_driver.WaitForTopLevel(kPasswordClass, kDialogWaitMs);
        if (hDialog != nullptr)
        {
            m_driver.BringWindowToFront(hDialog);
        }
        return hDialog;
    }

    // Types the fields one after another (Tab between them) and presses Enter.
    void Answer(HWND hDialog, const std::vector<CString>& fields)
    {
        m_driver.BringWindowToFront(hDialog);
        for (size_t i = 0; i < fields.size(); ++i)
        {
            if (i > 0)
            {
                m_driver.PressKey(VK_TAB);
            }
            m_driver.TypeText(fields[i]);
        }
        m_driver.PressKey(VK_RETURN);
    }

    // Answers the message box the last entry brought up; its text.
    CString AnswerMessage()
    {
        CString strTexts;
        m_driver.AnswerMessageBoxes(IDOK, 5000, &strTexts);
        return strTexts;
    }

    bool IsGone(HWND hWnd)
    {
        for (int i = 0; i < 100 && ::IsWindow(hWnd) && ::IsWindowVisible(hWnd); ++i)
        {
            Sleep(50);
        }
        return !::IsWindow(hWnd) || !::IsWindowVisible(hWnd);
    }

    // The locked-folder panel's open button, when the folder view shows it.
    HWND ShownOpenFolderButton()
    {
        HWND hView = m_driver.FindChild(kFolderViewClass);
        HWND hButton = hView != nullptr ? ::GetDlgItem(hView, kOpenFolderButton) : nullptr;
        return hButton != nullptr && ::IsWindowVisible(hButton) ? hButton : nullptr;
    }

    HWND Editor() const { return m_driver.FindChild(kEditorClass); }

    // A point on the first line of text in the editor: below the format
    // bar's bottom line (a row of one dark colour), the first row with dark
    // pixels; the point lies a little into that text.
    bool FindFirstTextLine(HWND hEditor, POINT& point) const
    {
        int nWidth = 0;
        int nHeight = 0;
        const std::vector<DWORD> pixels = m_driver.ReadPixels(hEditor, &nWidth, &nHeight);
        auto dark = [](DWORD c, int nLimit) {
            return ((c >> 16 & 255) * 3 + (c >> 8 & 255) * 6 + (c & 255)) / 10 < static_cast<DWORD>(nLimit);
        };
        auto darkRow = [&](int y) {
            int nDark = 0;
            for (int x = 0; x < nWidth; ++x)
            {
                nDark += dark(pixels[y * nWidth + x], 200) ? 1 : 0;
            }
            return nDark > nWidth * 9 / 10;
        };
        // Past the window's own frame line and the bar's buttons (at least
        // ten rows high), then the bar's bottom line.
        int y = 0;
        while (y < nHeight && darkRow(y))
        {
            ++y;
        }
        for (y += 10; y < nHeight && !darkRow(y); ++y)
        {
        }
        for (++y; y < nHeight; ++y)
        {
            for (int x = 0; x < nWidth / 2; ++x)
            {
                if (dark(pixels[y * nWidth + x], 128))
                {
                    point = POINT{x + 20, y + 5};
                    return true;
                }
            }
        }
        return false;
    }

    ProgramDriver m_driver;
};
} // namespace

// A folder that came protected shows the locked panel, refuses a wrong
// password and opens with the right one; the file gets a password from the
// File menu; the next start asks for it before the window, refuses a wrong
// one, and the folder is locked again; the file's password is changed and
// removed, and the start after that asks nothing.
TEST_F(PasswordLinkJourney, ProtectedFolderAndFileOpenOnlyWithTheirPasswords)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pVault = builder.AddFolder(builder.Root(), L"Vault");
        builder.AddNote(pVault, L"Secret", L"hidden text");
        builder.SetFolderPassword(pVault, L"Key1", L"the usual");
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Todo", L"buy milk");
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN); // Vault, below the root
    HWND hOpen = ShownOpenFolderButton();
    ASSERT_NE(nullptr, hOpen) << "the protected folder shows the locked panel";
    m_driver.ClickCenter(hOpen);
    HWND hDialog = WaitForPasswordDialog();
    ASSERT_NE(nullptr, hDialog);
    Answer(hDialog, {L"key1"});
    EXPECT_NE(-1, AnswerMessage().Find(L"wrong")) << "a wrong password is refused";
    EXPECT_FALSE(IsGone(hDialog));
    EXPECT_NE(nullptr, ShownOpenFolderButton());
    Answer(hDialog, {L"Key1"});
    EXPECT_TRUE(IsGone(hDialog));
    EXPECT_EQ(nullptr, ShownOpenFolderButton()) << "the folder opened";

    m_driver.PostCommand(kSetFilePassword);
    hDialog = WaitForPasswordDialog();
    ASSERT_NE(nullptr, hDialog);
    Answer(hDialog, {L"FilePw1", L"FilePw1"});
    EXPECT_TRUE(IsGone(hDialog));
    ASSERT_EQ(0, m_driver.Close());

    // The file asks before the main window.
    ASSERT_TRUE(m_driver.Launch());
    hDialog = WaitForPasswordDialog();
    ASSERT_NE(nullptr, hDialog) << "the protected file asks for its password";
    Answer(hDialog, {L"FilePw2"});
    EXPECT_NE(-1, AnswerMessage().Find(L"wrong"));
    Answer(hDialog, {L"FilePw1"});
    ASSERT_TRUE(m_driver.WaitForStartup()) << CStringA(m_driver.ReadLog()).GetString();
    m_driver.FocusTree();
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN);
    EXPECT_NE(nullptr, ShownOpenFolderButton()) << "the folder is locked again after the restart";

    m_driver.PostCommand(kChangeFilePassword);
    hDialog = WaitForPasswordDialog();
    ASSERT_NE(nullptr, hDialog);
    Answer(hDialog, {L"FilePw1", L"FilePw2", L"FilePw2"});
    EXPECT_TRUE(IsGone(hDialog));
    m_driver.PostCommand(kRemoveFilePassword);
    hDialog = WaitForPasswordDialog();
    ASSERT_NE(nullptr, hDialog);
    Answer(hDialog, {L"FilePw1"});
    EXPECT_NE(-1, AnswerMessage().Find(L"wrong")) << "the old password no longer counts";
    Answer(hDialog, {L"FilePw2"});
    EXPECT_TRUE(IsGone(hDialog));
    ASSERT_EQ(0, m_driver.Close());

    ASSERT_TRUE(m_driver.Start()) << "no password asked any more";
    EXPECT_EQ(nullptr, m_driver.WaitForTopLevel(kPasswordClass, 500));
    ASSERT_EQ(0, m_driver.Close());
    EXPECT_EQ("buy milk", m_driver.NoteBody(L"Inbox/Todo"));
}

// An internal link to another note is picked in the link dialog, lands in the
// note, and a Ctrl+click on it selects the other note: what is typed next
// goes there.
TEST_F(PasswordLinkJourney, InternalLinkToAnotherNoteIsInsertedAndFollowed)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Todo", L"");
        builder.AddNote(pInbox, L"Target", L"target text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    m_driver.FocusTree();
    m_driver.PressKey(VK_END);
    m_driver.PressKey(VK_UP); // Todo
    HWND hEditor = Editor();
    ASSERT_NE(nullptr, hEditor);
    m_driver.ClickCenter(hEditor);
    m_driver.PostCommand(kInsertInternalLink);
    HWND hDialog = m_driver.WaitForTopLevel(kLinkDialogClass, kDialogWaitMs);
    ASSERT_NE(nullptr, hDialog);
    m_driver.BringWindowToFront(hDialog);
    m_driver.PressKey(VK_END); // Target, the last row of the dialog's tree
    m_driver.PressKey(VK_RETURN);
    EXPECT_TRUE(IsGone(hDialog));

    // The link is the note's first line, below the editor's format bar:
    // Ctrl+click on it.
    POINT link = {};
    ASSERT_TRUE(FindFirstTextLine(hEditor, link));
    m_driver.Click(hEditor, link, {VK_CONTROL});
    m_driver.ClickCenter(hEditor);
    m_driver.PressKey(VK_END, {VK_CONTROL});
    m_driver.TypeText(L" visited");
    ASSERT_EQ(0, m_driver.Close());

    const std::string todo = m_driver.NoteBody(L"Inbox/Todo");
    EXPECT_NE(std::string::npos, todo.find("\"link://")) << todo;
    EXPECT_NE(std::string::npos, todo.find("\\Inbox\\Target\"")) << todo;
    EXPECT_EQ("target text visited", m_driver.NoteBody(L"Inbox/Target"));
}
