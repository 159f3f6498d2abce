// Journeys through the main window's life: into the tray and back, the exit
// from the tray menu, messages from other programs, a data file that cannot
// be opened, and the file tools of the file properties dialog.
#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "app/model/FolderItem.h"
#include "app/model/NoteItem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProgramIds;

namespace
{
const char kNoTree[] = "the program's main window has no note tree yet (plain frame): journey skipped";
const UINT kTrayNotify = 0x826;
const UINT kTrayMenu = 0x827;
const UINT kFileProperties = 1054;
const ULONG_PTR kCopyDataAttachment = 3447;
const wchar_t kMenuClass[] = L"QmSkinnedMenu";
const wchar_t kCantOpenClass[] = L"QmCantOpenFileDlg";
const wchar_t kFilePropsClass[] = L"QmFilePropsDlg";
const int kOpenOther = 4;
const int kCreateNew = 5;
const int kDefragment = 4000;
const int kBackupNow = 4001;

ULONGLONG FileSize(const CString& strPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(strPath, GetFileExInfoStandard, &data))
    {
        return 0;
    }
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Letters that do not compress, so that a note takes its room in the file.
CString NoiseText(int nLength)
{
    CString strText;
    unsigned int nSeed = 4711;
    for (int i = 0; i < nLength; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        strText += static_cast<wchar_t>(L'a' + (nSeed >> 16) % 26);
    }
    return strText;
}

// Waits until the condition holds (true) or the time is up (false).
template <typename Condition> bool WaitFor(Condition condition, DWORD nMilliseconds)
{
    for (DWORD nStart = GetTickCount(); GetTickCount() - nStart < nMilliseconds; Sleep(50))
    {
        if (condition())
        {
            return true;
        }
    }
    return condition();
}

class TrayJourney : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_driver.IsReady()); }

    bool MainVisible() const { return IsWindowVisible(m_driver.MainWindow()) != FALSE; }

    ProgramDriver m_driver;
};
} // namespace

// With "SysTrayClose" the title-bar close hides the window into the tray and
// the program goes on; a double click on the icon brings it back; Exit from
// the tray menu ends the program and stores the open note. A changed-
// attachment record sent from this test's process is refused and logged.
TEST_F(TrayJourney, CloseToTheTrayBackAndExitFromTheTrayMenu)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Draft", L"draft text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs(L"SysTrayClose=true\r\nOtherPrefsAutoSaveData=false\r\n"));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    // Another program's 3447: nothing is read, the log says so.
    EXPECT_EQ(0, m_driver.SendCopyData(kCopyDataAttachment, L"not a record from this process"));
    EXPECT_GE(m_driver.ReadLog().Find(L"WM_COPYDATA 3447 from outside this process refused"), 0);

    m_driver.FocusTree();
    m_driver.PressKey(VK_END);
    ASSERT_TRUE(m_driver.AppendToEditor(L" typed")) << "no editor shown";

    PostMessageW(m_driver.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([this] { return !MainVisible(); }, 10000)) << "the close did not hide the window";
    EXPECT_TRUE(m_driver.IsRunning());

    m_driver.Send(kTrayNotify, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([this] { return MainVisible(); }, 10000)) << "the icon did not bring the window back";

    m_driver.FocusTree();
    ASSERT_TRUE(m_driver.AppendToEditor(L" more")) << "no editor shown";
    PostMessageW(m_driver.MainWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([this] { return !MainVisible(); }, 10000));

    // The tray menu, its last item: Exit.
    PostMessageW(m_driver.MainWindow(), kTrayMenu, 0, 0);
    HWND hMenu = m_driver.WaitForTopLevel(kMenuClass, 10000);
    ASSERT_NE(nullptr, hMenu) << "no tray menu";
    RECT client = {};
    GetClientRect(hMenu, &client);
    m_driver.Click(hMenu, POINT{client.right / 2, client.bottom - 12});
    EXPECT_EQ(0, m_driver.WaitForExit(30000)) << CStringA(m_driver.ReadLog().Right(1500)).GetString();
    EXPECT_EQ("draft text typed more", m_driver.NoteBody(L"Inbox/Draft"));
}

// A damaged data file at start-up: the cannot-open-file dialog comes; "new
// file" leads to a working window on a new file; on the next start "open
// another" leads to a working window on the file chosen.
TEST_F(TrayJourney, CannotOpenFileOffersANewFileOrAnother)
{
    const CString strNew = m_driver.File(L"fresh.ddb");
    const CString strOther = m_driver.File(L"other.ddb");
    {
        DataFileBuilder builder(strOther);
        builder.AddNote(builder.Root(), L"Kept", L"kept text");
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    for (int nChoice : {kCreateNew, kOpenOther})
    {
        SCOPED_TRACE(nChoice);
        ASSERT_TRUE(WriteFileBytes(m_driver.DataFile(), std::string(4096, '\x5A')));
        ASSERT_TRUE(m_driver.ScriptFileDialogs({nChoice == kCreateNew ? strNew : strOther}));
        ASSERT_TRUE(m_driver.Launch());
        // The load failure is told first, then the choice is asked.
        HWND hDialog = nullptr;
        for (DWORD nStart = GetTickCount(); hDialog == nullptr && GetTickCount() - nStart < 60000;)
        {
            m_driver.AnswerMessageBoxes(IDOK, 500);
            hDialog = m_driver.WaitForTopLevel(kCantOpenClass, 500);
        }
        ASSERT_NE(nullptr, hDialog) << CStringA(m_driver.ReadLog().Right(1500)).GetString();
        PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nChoice, 0), 0);
        ASSERT_TRUE(m_driver.WaitForStartup()) << CStringA(m_driver.ReadLog().Right(1500)).GetString();
        if (!m_driver.HasNoteTree())
        {
            m_driver.Kill();
            GTEST_SKIP() << kNoTree;
        }
        wchar_t szTitle[512] = {};
        GetWindowTextW(m_driver.MainWindow(), szTitle, 512);
        EXPECT_GE(CString(szTitle).Find(nChoice == kCreateNew ? L"fresh.ddb" : L"other.ddb"), 0)
            << CStringA(szTitle).GetString();
        EXPECT_TRUE(m_driver.UnusedFileDialogAnswers().empty());
        EXPECT_EQ(0, m_driver.Close());
    }
    EXPECT_GT(FileSize(strNew), 0u);
}

// File properties on a file with free space: Defragment makes the file
// smaller and keeps every note; Back up now writes the copy chosen.
TEST_F(TrayJourney, FilePropertiesDefragmentAndBackUpNow)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CNoteItem* pLong = builder.AddNote(builder.Root(), L"Long", NoiseText(150000));
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Keep", L"keep me");
        ASSERT_TRUE(builder.DeleteNote(pLong));
        builder.CloseKeepingFreeSpace();
    }
    ASSERT_TRUE(m_driver.WritePrefs());
    const CString strBackup = m_driver.File(L"copy.ddb");
    ASSERT_TRUE(m_driver.ScriptFileDialogs({strBackup}));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    const ULONGLONG nBefore = FileSize(m_driver.DataFile());
    ASSERT_GT(nBefore, 100000u);
    m_driver.PostCommand(kFileProperties);
    HWND hDialog = m_driver.WaitForTopLevel(kFilePropsClass, 20000);
    ASSERT_NE(nullptr, hDialog);
    SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(kDefragment, 0), 0);
    const ULONGLONG nAfter = FileSize(m_driver.DataFile());
    EXPECT_LT(nAfter, nBefore / 2) << nBefore << " -> " << nAfter;

    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(kBackupNow, 0), 0);
    EXPECT_TRUE(WaitFor([&] { return FileSize(strBackup) > 0; }, 20000)) << "no backup written";
    m_driver.AnswerMessageBoxes(IDOK, 1000);
    PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    m_driver.Settle();
    EXPECT_EQ(0, m_driver.Close());
    EXPECT_EQ("keep me", m_driver.NoteBody(L"Inbox/Keep"));
    std::string copy = m_driver.RunTool(L"outline \"" + strBackup + L"\"");
    EXPECT_NE(std::string::npos, copy.find("Keep")) << copy;
}

// The main window's keys reach their commands from the tree and from the
// editor: new notes and folders (each named in place), the filtered view
// switched on and off, and the exit, which stores the open note.
TEST_F(TrayJourney, ShortcutsReachTheirCommands)
{
    {
        DataFileBuilder builder(m_driver.DataFile());
        CFolderItem* pInbox = builder.AddFolder(builder.Root(), L"Inbox");
        builder.AddNote(pInbox, L"Draft", L"draft text");
        builder.Expand(pInbox);
    }
    ASSERT_TRUE(m_driver.WritePrefs(L"OtherPrefsAutoSaveData=false\r\n"));
    if (!m_driver.StartWithTree())
    {
        GTEST_SKIP() << kNoTree;
    }
    struct Case
    {
        WORD nKey;
        std::vector<WORD> modifiers;
        bool bFromEditor;
        LPCWSTR pszCaption; // the new item's name
        LPCSTR pszKind;     // in the outline
    };
    // The last row is a note while the editor cases run.
    const Case cases[] = {{'N', {VK_CONTROL}, true, L"ByCtrlN", "note"},
                          {VK_F11, {}, true, L"ByF11", "folder"},
                          {VK_F7, {}, false, L"ByF7", "note"},
                          {'N', {VK_CONTROL, VK_SHIFT}, false, L"ByCtrlShiftN", "folder"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszCaption).GetString());
        m_driver.FocusTree();
        m_driver.PressKey(VK_END);
        if (c.bFromEditor)
        {
            ASSERT_TRUE(m_driver.AppendToEditor(L"")) << "no editor shown";
        }
        m_driver.PressKey(c.nKey, c.modifiers);
        m_driver.Settle();
        m_driver.PressKey(VK_HOME, {VK_SHIFT});
        m_driver.TypeText(CString(c.pszCaption) + L"\r");
    }

    // F4 shows the filtered view and F4 again the whole tree.
    m_driver.FocusTree();
    HWND hTree = m_driver.FindChild(kTreeClass);
    const std::vector<DWORD> whole = m_driver.ReadPixels(hTree);
    m_driver.PressKey(VK_F4);
    m_driver.Settle();
    EXPECT_NE(whole, m_driver.ReadPixels(hTree)) << "F4 did not switch the view";
    m_driver.PressKey(VK_F4);
    m_driver.Settle();
    EXPECT_EQ(whole, m_driver.ReadPixels(hTree)) << "F4 twice did not come back";

    // Ctrl+Q from the editor: the typed text is stored on the way out.
    m_driver.FocusTree();
    m_driver.PressKey(VK_HOME);
    m_driver.PressKey(VK_DOWN);
    m_driver.PressKey(VK_DOWN);
    ASSERT_TRUE(m_driver.AppendToEditor(L" quit")) << "no editor shown";
    m_driver.PressKey('Q', {VK_CONTROL});
    ASSERT_EQ(0, m_driver.WaitForExit(30000)) << CStringA(m_driver.ReadLog().Right(1500)).GetString();

    const std::string outline = m_driver.OutlineCaptions();
    for (const Case& c : cases)
    {
        const std::string line = std::string(c.pszKind) + " \"" + CStringA(c.pszCaption).GetString() + "\"";
        EXPECT_NE(std::string::npos, outline.find(line)) << line << "\n" << outline;
    }
    EXPECT_EQ("draft text quit", m_driver.NoteBody(L"Inbox/Draft")) << outline;
}
