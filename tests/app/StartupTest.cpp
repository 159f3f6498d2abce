/*
 * Runs the real program as a child process, again and again, and judges it by its log, its
 * windows, its message boxes and its exit. A typical test prepares a ProgramRun folder, starts the
 * program with a command line, waits for the main window and for the line that ends start-up,
 * posts a close and then reads the log. Starts that are meant to fail go through a loop that
 * dismisses dialogs until the process is gone. The exception test turns this around: the test
 * executable becomes the program, with an application object that throws.
 */
#include "ProgramRun.h"

#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/editor/layout/UniscribeSupport.h"
#include "Shared/framework/CFile.h"
#include "Shared/themes/DefaultUIFonts.h"
#include "app/core/MainApp.h"
#include "app/integration/ExternalFilesMgr.h"
#include "app/mainwnd/MainFrame.h"
#include "Shared/core/Logger.h"
#include "Shared/core/Md5.h"
#include "tests/framework/ConsoleRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Limit in milliseconds for one wait, not for a whole test: the window, a log text and the exit
// each get a fresh 60 seconds.
const DWORD kStartTimeoutMs = 60000;

// Fragments of log lines in the order a full start writes them. Entries that end in a space or
// colon stop where text that depends on the machine or skin begins, so they match whatever
// follows.
const std::vector<CString> kStartupLines = {
    L"Init: Starting app initialization...",
    L"Init: Loading app preferences...",
    L"Init: Loading data [1]...",
    L"Application version: 2.17 build 1410 (build 1410)",
    L"Software Engine: Moravine Core by Tarvessa Software - ",
    L"Application homepage: ",
    L"System version: ",
    L"Total RAM: ",
    L"CPU: ",
    L"Uniscribe status: ",
    L"This app architecture: 64-bit",
    L"Initializing screen DPI Awarness...",
    L"Initializing OLE/COM...",
    L"Initializing locale to LC_ALL...",
    L"Init: Loading language...",
    L"Init: Loading skin ",
    L"Init: Initializing fonts...",
    L"Init: Loading data [2]...",
    L"Init: Loading data [3]...",
    L"Init: Constructing main window...",
    L"Init: Done!",
};

// The order matters beyond the search itself: the exception test splits this list after its first
// entry to put the preference-saving lines in between.
const std::vector<CString> kShutdownLines = {
    L"Shutdown: Saving preferences...",
    L"Shutdown: Deinitializing main window...",
    L"Shutdown: Deinitializing data storage [1]...",
    L"Shutdown: Deinitializing skin...",
    L"Shutdown: Deinitializing language...",
    L"Shutdown: Deinitializing lib connector...",
    L"---------------------- Application finished at ",
};

// The result is a new list with a's texts before b's, so the order check spans the change from
// start-up to shutdown; neither argument changes.
std::vector<CString> Join(const std::vector<CString>& a, const std::vector<CString>& b)
{
    std::vector<CString> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Relies on FindInOrder giving one position per text, negative where the text was not found in its
// turn. EXPECT rather than ASSERT lets one run report all the failing texts.
void ExpectInOrder(const CString& strLog, const std::vector<CString>& texts)
{
    std::vector<int> positions = FindInOrder(strLog, texts);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_GE(positions[i], 0) << "missing or out of order: " << CStringA(texts[i]).GetString();
    }
}

// Preferences that skip the first-launch wizard, so an empty command line
// does not wait for a user, and name the installed skin; strExtra: further
// CRLF-ended key=value lines.
void WriteWizardOffPrefs(const ProgramRun& run, const CString& strExtra = CString())
{
    // The file is UTF-16 with a byte order mark. The hexadecimal escape ends at the S because S is
    // not a hexadecimal digit; a key starting with A to F placed there would be swallowed into the
    // escape.
    CString text = L"\xFEFFStartupShowFirstLaunchWizard=false\r\nSkinThemeName=Vevo Rovar\r\n" + strExtra;
    HANDLE hFile = CreateFileW(run.File(L"Quillmarsh.cnfg"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // ASSERT macros return without a value, so this helper has to stay void.
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD written = 0;
    // GetLength counts characters and WriteFile wants bytes: 50 characters make 100 bytes, as
    // wchar_t is two bytes on Windows. The terminating zero is not written.
    WriteFile(hFile, text.GetString(), static_cast<DWORD>(text.GetLength() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(hFile);
}

// Gives the permission tests a file that exists but has no content. CREATE_ALWAYS also empties a
// file that is already there.
void CreateEmptyFile(const CString& strPath)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    CloseHandle(hFile);
}

// The log once it holds the text, waiting up to the start time-out.
CString WaitForLogText(const ProgramRun& run, LPCWSTR pszText)
{
    // The elapsed time is an unsigned difference, so it stays right when the tick counter wraps:
    // from 0xFFFFFFF0 to 0x10 gives 0x20, which is 32 ms.
    DWORD start = GetTickCount();
    CString log = run.ReadLog();
    while (log.Find(pszText) < 0 && GetTickCount() - start < kStartTimeoutMs)
    {
        Sleep(100);
        log = run.ReadLog();
    }
    // After a time-out this is the last log read, without the text. The function reports no
    // failure itself, so a caller that depends on the text has to look for it in the result.
    return log;
}

// Lets a failed start end: presses OK on its message boxes until it exits.
int DismissUntilExit(ProgramRun& run, CString& strBoxTexts)
{
    // One deadline covers the whole loop, however many boxes appear. Past it the result is -1,
    // which is why callers compare with -1 and accept any real exit code.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartTimeoutMs)
    {
        // The short wait also sets the pace: boxes are looked for about five times a second while
        // the process lives.
        int code = run.WaitForExit(200);
        if (code >= 0)
        {
            return code;
        }
        run.DismissMessageBoxes(&strBoxTexts);
        // The cannot-open-file choice: Cancel.
        for (HWND hDialog : FindProcessWindows(run.ProcessId(), L"QmCantOpenFileDlg"))
        {
            // Posted, not sent, so this process does not wait for the dialog's handler. The zero
            // high word makes the command look like a button click.
            PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        }
    }
    return -1;
}
} // namespace

TEST(ProgramStartup, EmptyCommandLineStartsLogsAndShutsDownOnClose)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    // Has to come before the start, since the program reads its preferences early in start-up.
    WriteWizardOffPrefs(run);
    ASSERT_TRUE(run.Start(CString()));
    HWND hMain = run.WaitForMainWindow(kStartTimeoutMs);
    ASSERT_NE(nullptr, hMain) << CStringA(run.ReadLog()).GetString();

    // The main window can be found before start-up has logged its last line, so the log is awaited
    // separately before it is compared.
    CString running = WaitForLogText(run, L"Init: Done!");
    ExpectInOrder(running, kStartupLines);
    // Nothing may shut down before the close is posted. The same log is read again after the exit,
    // when the shutdown lines have to follow the start-up lines.
    EXPECT_EQ(-1, running.Find(L"Shutdown: "));
    EXPECT_GE(running.Find(L"Skin loading complete."), 0);
    EXPECT_EQ(-1, running.Find(L"Warning: Cannot get skin config file value"));
    EXPECT_EQ(-1, running.Find(L"Warning: Skin config file value"));

    PostMessageW(hMain, WM_CLOSE, 0, 0);
    ASSERT_EQ(0, run.WaitForExit(kStartTimeoutMs));
    CString log = run.ReadLog();
    ExpectInOrder(log, Join(kStartupLines, kShutdownLines));
    // Position 0 means that the log begins with this header; finding it further down would fail.
    EXPECT_EQ(0, log.Find(L"*** Information: New entries are added to the bottom of this file.\r\n\r\n\r\n"));
    // The system may refuse to change the DPI awareness, and the test system
    // has no scanner manager; both are only logged.
    for (int at = log.Find(L"] Error"); at >= 0; at = log.Find(L"] Error", at + 1))
    {
        // at is the position of the bracket, and adding 2 skips the bracket and the space. For
        // "[x] Error: a" at is 2 and the line end is at 12, so Mid(4, 8) gives "Error: a".
        CString line = log.Mid(at + 2, log.Find(L"\r\n", at) - at - 2);
        // The first message is compared by its beginning, since more text may follow it; the
        // second has to match the whole line.
        const bool bExpected = line.Find(L"Error: Cannot init DPI awarnes") == 0 ||
                               line == L"Error: Cannot load TWAIN scanner driver. Scanner finctionality is distabled.";
        EXPECT_TRUE(bExpected) << CStringA(line).GetString();
    }
}

TEST(ProgramStartup, MissingLanguageModuleEndsTheStartThroughShutdown)
{
    // This run has skins but no language modules, so start-up has to stop at the language step.
    ProgramRun run(ProgramRun::WithSkins);
    ASSERT_TRUE(run.IsReady());
    ASSERT_TRUE(run.Start(L"\"" + run.File(L"notes.ddb") + L"\""));
    CString boxes;
    // Any exit code will do here; the point is that the process ends by itself once its boxes are
    // answered.
    EXPECT_NE(-1, DismissUntilExit(run, boxes));
    EXPECT_GE(boxes.Find(L"Cannot load default language module"), 0) << CStringA(boxes).GetString();
    CString log = run.ReadLog();
    ExpectInOrder(log, {L"Init: Loading language..."});
    // The skin is loaded after the language, so a skin line would mean that start-up went on past
    // the failure. The shutdown lines are still expected in full.
    EXPECT_EQ(-1, log.Find(L"Init: Loading skin"));
    ExpectInOrder(log, kShutdownLines);
}

TEST(ProgramStartup, MissingSkinEndsTheStartThroughShutdown)
{
    // The mirror of the language test: languages are present and skins are not, so the language
    // step passes and the skin step fails.
    ProgramRun run(ProgramRun::WithLanguages);
    ASSERT_TRUE(run.IsReady());
    ASSERT_TRUE(run.Start(L"\"" + run.File(L"notes.ddb") + L"\""));
    CString boxes;
    EXPECT_NE(-1, DismissUntilExit(run, boxes));
    CString log = run.ReadLog();
    ExpectInOrder(log, {L"Init: Loading skin ",
                        L"Error: Unable to load skin file ",
                        L"Fatal error: Cannot load default skin. Unable to start application."});
    // Fonts come right after the skin in a full start, which makes this line the first sign of
    // having gone too far.
    EXPECT_EQ(-1, log.Find(L"Init: Initializing fonts..."));
    ExpectInOrder(log, kShutdownLines);
}

TEST(ProgramStartup, SecondStartForTheOpenFileHandsOverAndEnds)
{
    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(first.IsReady() && second.IsReady());
    CString dataFile = first.File(L"shared.ddb"); // the first start creates it
    ASSERT_TRUE(first.Start(L"\"" + dataFile + L"\""));
    // Once this window exists the first instance is running with the file, so the second start has
    // someone to hand over to.
    HWND hMain = first.WaitForMainWindow(kStartTimeoutMs);
    ASSERT_NE(nullptr, hMain);

    ASSERT_TRUE(second.Start(L"\"" + dataFile + L"\""));
    EXPECT_NE(-1, second.WaitForExit(kStartTimeoutMs));
    CString secondLog = second.ReadLog();
    // The second start gets as far as the second data step and then goes straight to shutdown,
    // without building a window.
    ExpectInOrder(secondLog, {L"Init: Loading data [2]...", L"Shutdown: Saving preferences..."});
    EXPECT_EQ(-1, secondLog.Find(L"Init: Constructing main window..."));

    // Windows paths name the same file in any letter case: handed over too.
    CString otherCase = dataFile;
    otherCase.MakeUpper();
    // Guards the test itself: if the path had no lower-case letters, both starts would use the
    // same text and the letter-case check would prove nothing.
    ASSERT_NE(otherCase, dataFile);
    ASSERT_TRUE(second.Start(L"\"" + otherCase + L"\""));
    CString boxes;
    // The dismissing loop is used instead of a plain wait so that an unwanted error box is closed
    // and its text reported, rather than holding the process until the time-out.
    EXPECT_NE(-1, DismissUntilExit(second, boxes));
    EXPECT_EQ(-1, boxes.Find(L"cannot be opened.")) << CStringA(boxes).GetString();
    secondLog = second.ReadLog();
    // The log keeps the lines of earlier starts, so this covers both hand-overs of the second
    // instance.
    EXPECT_EQ(-1, secondLog.Find(L"Init: Constructing main window..."));
    EXPECT_EQ(-1, secondLog.Find(L"Error: Cannot open file"));

    PostMessageW(hMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, first.WaitForExit(kStartTimeoutMs));
}

// A file that is not a data file is reported with its path; while another
// process holds the file's start-up mutex (it is opening the file) the start
// ends without a word.
TEST(ProgramStartup, DamagedFileIsReportedAndAFileBeingOpenedElsewhereEndsSilently)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    CString dataFile = run.File(L"damaged.ddb");
    {
        // The inner block closes the file before the program is started, so that the failure comes
        // from the content and not from a file held open here.
        CFile file(dataFile, CFile::modeCreate | CFile::modeWrite);
        const char garbage[] = "This is a shopping list, not a data file.";
        file.Write(garbage, sizeof(garbage));
    }
    const CString reported = L"Error: Cannot open file " + dataFile + L" - file is inaccessible or corrupted.";

    ASSERT_TRUE(run.Start(L"\"" + dataFile + L"\""));
    CString boxes;
    EXPECT_NE(-1, DismissUntilExit(run, boxes));
    EXPECT_GE(boxes.Find(L"The data file " + dataFile + L" cannot be opened."), 0) << CStringA(boxes).GetString();
    CString log = run.ReadLog();
    EXPECT_GE(log.Find(reported), 0);
    EXPECT_EQ(-1, log.Find(L"Init: Constructing main window..."));

    // TRUE makes this thread the owner from the moment of creation. The name holds the MD5 of the
    // path text, so the path hashed here has to be the same text that the program hashes.
    HANDLE hMutex = CreateMutexW(nullptr, TRUE, CString(L"QRZ_MUTEX_FILE_ACCESS_") + Md5HexOfString(dataFile));
    ASSERT_NE(nullptr, hMutex);
    ASSERT_TRUE(run.Start(L"\"" + dataFile + L"\""));
    CString lockedBoxes;
    EXPECT_NE(-1, DismissUntilExit(run, lockedBoxes));
    // Let go only after the child has ended; releasing it earlier would let the child open the
    // file and report the damage as in the first start.
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);
    EXPECT_EQ(-1, lockedBoxes.Find(L"cannot be opened.")) << CStringA(lockedBoxes).GetString();
    log = run.ReadLog();
    // The log still holds the report of the first start. With that report at position 120 the next
    // search begins at 121, so it can only find a second one.
    const int nFirst = log.Find(reported);
    EXPECT_EQ(-1, log.Find(reported, nFirst + 1)) << "reported again while the file was being opened elsewhere";
}

TEST(ProgramStartup, SecondStartForAnotherFileOpensItsOwnWindow)
{
    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(first.IsReady() && second.IsReady());
    ASSERT_TRUE(first.Start(L"\"" + first.File(L"one.ddb") + L"\""));
    HWND hFirst = first.WaitForMainWindow(kStartTimeoutMs);
    ASSERT_NE(nullptr, hFirst);

    ASSERT_TRUE(second.Start(L"\"" + second.File(L"two.ddb") + L"\""));
    HWND hSecond = second.WaitForMainWindow(kStartTimeoutMs);
    ASSERT_NE(nullptr, hSecond);
    // Two different files mean two working instances, in contrast to the hand-over for a shared
    // file.
    EXPECT_NE(hFirst, hSecond);
    EXPECT_GE(WaitForLogText(second, L"Init: Done!").Find(L"Init: Done!"), 0);

    // Both closes are posted before either wait, so the two instances shut down side by side.
    PostMessageW(hSecond, WM_CLOSE, 0, 0);
    PostMessageW(hFirst, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, second.WaitForExit(kStartTimeoutMs));
    EXPECT_EQ(0, first.WaitForExit(kStartTimeoutMs));
}

TEST(ProgramStartup, PasteClipboardStartHandsTheClipboardToTheRunningInstance)
{
    ProgramRun first;
    ProgramRun second;
    ASSERT_TRUE(first.IsReady() && second.IsReady());
    CString dataFile = first.File(L"shared.ddb");
    ASSERT_TRUE(first.Start(L"\"" + dataFile + L"\""));
    HWND hMain = first.WaitForMainWindow(kStartTimeoutMs);
    ASSERT_NE(nullptr, hMain);
    // The receiving instance has to be fully started before the other start passes the clipboard
    // on to it.
    WaitForLogText(first, L"Init: Done!");

    // The switch makes the line no path: the recent file names the data file.
    WriteWizardOffPrefs(second, L"RecentFilePath=" + dataFile + L"\r\n");
    ASSERT_TRUE(PutTextOnClipboard(L"pasted from another start"));
    ASSERT_TRUE(second.Start(L"/PasteClipboard"));
    EXPECT_NE(-1, second.WaitForExit(kStartTimeoutMs));
    EXPECT_EQ(-1, second.ReadLog().Find(L"Init: Constructing main window..."));
    EXPECT_GE(WaitForLogText(first, L"Info: Clipboard pasted as a new note").Find(L"Info: Clipboard pasted"), 0);

    // The first instance is closed before the tool runs, so the pasted note is looked for in the
    // file on disk and not in a running program.
    PostMessageW(hMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, first.WaitForExit(kStartTimeoutMs));
    ConsoleRun tool = RunConsoleProgram(GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe",
                                        L"outline \"" + dataFile + L"\"");
    // The outline indents what lies below the root, so the two leading spaces ask for a note
    // inside the tree.
    EXPECT_NE(std::string::npos, tool.m_output.find("  note ")) << tool.m_output;
}

TEST(ProgramStartup, PermissionsSwitchTakesOnlyDataFiles)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    // The file exists, so the refusal can only come from its being no data file, not from a
    // missing path.
    CString otherFile = run.File(L"system.ini");
    CreateEmptyFile(otherFile);
    ASSERT_TRUE(run.Start(L"/InitPermissionsOnInstall \"" + otherFile + L"\""));
    EXPECT_NE(-1, run.WaitForExit(kStartTimeoutMs));
    CString log = run.ReadLog();
    EXPECT_GE(log.Find(L"ERROR: " + otherFile + L" is not a data file"), 0) << CStringA(log).GetString();
    EXPECT_EQ(-1, log.Find(L"Granted access to file " + otherFile));
    EXPECT_GE(log.Find(L"ERROR: Cannot grant file access permissions"), 0);
}

TEST(ProgramStartup, FirstStartWritesPreferencesAndSecondStartReadsThem)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    // No preferences are written beforehand, because the first pass has to find none. The data
    // file on the command line keeps the start from waiting in the first-launch wizard.
    CString arguments = L"\"" + run.File(L"notes.ddb") + L"\"";
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(run.Start(arguments));
        HWND hMain = run.WaitForMainWindow(kStartTimeoutMs);
        ASSERT_NE(nullptr, hMain);
        WaitForLogText(run, L"Init: Done!");
        PostMessageW(hMain, WM_CLOSE, 0, 0);
        ASSERT_EQ(0, run.WaitForExit(kStartTimeoutMs));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(run.File(L"Quillmarsh.cnfg")));
    }
    // The log holds both runs: the first found no preferences, the second read them.
    CString log = run.ReadLog();
    // The same text stands twice in the expected order, once for each pass; the failed read has to
    // lie between them.
    CString loading = L"Loading preferences from file " + run.File(L"Quillmarsh.cnfg");
    std::vector<CString> order = {loading,
                                  L"Error: An error ocurred on reading/parsing configuration file",
                                  L"Info: Loading preferences complete",
                                  L"Info: Saving prefs...",
                                  L"  Saving prefs complete",
                                  L"Application started at",
                                  loading,
                                  L"Init: Loading data [1]...",
                                  L"Info: Loading preferences complete",
                                  L"Info: Saving prefs...",
                                  L"  Saving prefs complete"};
    ExpectInOrder(log, order);
    // The inner search finds the first start and the outer one begins a character later, giving
    // the second. Everything to the left of it belongs to the first pass, which had no preferences
    // and so must not log the first data step.
    int secondStart = log.Find(L"Application started at", log.Find(L"Application started at") + 1);
    EXPECT_EQ(-1, log.Left(secondStart).Find(L"Init: Loading data [1]..."));
}

TEST(ProgramStartup, PermissionsSwitchGrantsAccessAndEndsWithoutWindow)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    CString dataFile = run.File(L"granted.ddb");
    CreateEmptyFile(dataFile);
    // Lower-case switch and no quotes, where the refusal test uses mixed case and quotes: both
    // forms have to be understood.
    ASSERT_TRUE(run.Start(L"/initpermissionsoninstall " + dataFile));
    EXPECT_NE(-1, run.WaitForExit(kStartTimeoutMs));
    CString log = run.ReadLog();
    ExpectInOrder(log, {L"Init: Starting app initialization...", L"Init: Loading app preferences...",
                        L"Attempting to grant file/folder access permissions for program needs...",
                        L"Shutdown: Saving preferences...", L"Shutdown: Deinitializing lib connector..."});
    // Neither the version line nor the language step may appear: the switch does its work and
    // leaves before normal start-up continues.
    EXPECT_EQ(-1, log.Find(L"Application version:"));
    EXPECT_EQ(-1, log.Find(L"Init: Loading language..."));
    EXPECT_GE(log.Find(L"Granted access to file " + dataFile), 0) << CStringA(log).GetString();
}

namespace
{
const UINT kThrowMessage = WM_APP + 0x3E7;

// The program's application object with an exception injected at the end of
// start-up or into the message loop (through the message filter, which the
// loop calls directly).
class ThrowingApp : public CMainApp
{
public:
    explicit ThrowingApp(bool bThrowInLoop) : m_bThrowInLoop(bThrowInLoop) {}

    BOOL InitInstance() override
    {
        // The base start-up runs to its end first, so the exception meets a fully built
        // application and shutdown has everything to take down.
        BOOL bStarted = CMainApp::InitInstance();
        if (!m_bThrowInLoop)
        {
            throw std::runtime_error("start-up");
        }
        if (bStarted)
        {
            // Posted, so the message waits in the queue until InitInstance has returned and the
            // message loop takes it out.
            m_pMainFrame->PostMessage(kThrowMessage);
        }
        return bStarted;
    }

    bool OpenStartupFile(CWnd* pParent) override
    {
        // Noted before the base call, so the handle is kept whatever happens inside it. Null
        // stands for no parent as well as for a start that never got here.
        m_hStartupParent = pParent != nullptr ? pParent->m_hWnd : nullptr;
        return CMainApp::OpenStartupFile(pParent);
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == kThrowMessage)
        {
            throw std::runtime_error("message loop");
        }
        return CMainApp::PreTranslateMessage(pMsg);
    }

    HWND m_hStartupParent = nullptr;

private:
    bool m_bThrowInLoop;
};

// This process as the program: its static objects in the program's order,
// then the application, run through the class library's entry. The data
// file's dialogs must get the desktop window as their parent.
int RunThrowingProgram(bool bThrowInLoop)
{
    CFormatPainterBuffer formatPainterBuffer;
    CDefaultUIFonts defaultUIFonts;
    CImeSupport imeSupport;
    CExternalFilesMgr externalFilesMgr;
    CUniscribeSupport uniscribeSupport;
    ThrowingApp app(bThrowInLoop);
    wchar_t commandLine[1] = {0};
    int result = AfxWinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    EXPECT_EQ(GetDesktopWindow(), app.m_hStartupParent);
    return result;
}

CString ThisProgramFile()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Gives an empty string when the file cannot be opened. A byte order mark stays in the text as its
// first character.
CString ReadUtf16File(const CString& strPath)
{
    CFile file;
    CString text;
    if (file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
    {
        UINT size = static_cast<UINT>(file.GetLength());
        // Sizes are in bytes and the buffer is in characters. For 100 bytes the buffer gets 51
        // characters and the text 50; the extra one also leaves room for an odd byte count, as 7
        // bytes need 4 characters.
        UINT read = file.Read(text.GetBuffer(static_cast<int>(size / 2) + 1), size);
        text.ReleaseBuffer(static_cast<int>(read / 2));
    }
    return text;
}
} // namespace

// Run only as children of the test below, from a portable copy of this program.
TEST(ProgramThrowChild, DISABLED_StartUpThrows)
{
    // The entry function has to return -1 for an exception instead of letting it escape.
    EXPECT_EQ(-1, RunThrowingProgram(false));
}

TEST(ProgramThrowChild, DISABLED_MessageLoopThrows)
{
    EXPECT_EQ(-1, RunThrowingProgram(true));
}

TEST(ProgramStartup, ExceptionInStartUpOrMessageLoopStillShutsDown)
{
    for (LPCWSTR pszChild : {L"ProgramThrowChild.DISABLED_StartUpThrows", L"ProgramThrowChild.DISABLED_MessageLoopThrows"})
    {
        SCOPED_TRACE(CStringA(pszChild).GetString());
        ProgramRun run(ProgramRun::WithAll, ThisProgramFile());
        ASSERT_TRUE(run.IsReady());
        WriteWizardOffPrefs(run);
        // Disabled tests need the extra switch, and the filter narrows the child to the one named
        // test.
        ASSERT_TRUE(run.Start(CString(L"--gtest_also_run_disabled_tests --gtest_filter=") + pszChild));
        // The child's exit code is that of its own test run, so 0 says that its checks on the -1
        // result and the desktop parent held.
        EXPECT_EQ(0, run.WaitForExit(kStartTimeoutMs));
        CString log = run.ReadLog();
        // Both exceptions come after the end of start-up. The saving lines go between the first
        // shutdown line and the other six, ten texts in all.
        std::vector<CString> expected = {L"Init: Done!", kShutdownLines[0], L"Info: Saving prefs...",
                                         L"  Saving prefs complete"};
        expected.insert(expected.end(), kShutdownLines.begin() + 1, kShutdownLines.end());
        ExpectInOrder(log, expected);
        // Saved as a whole new file: keys beyond the two written above.
        EXPECT_GE(ReadUtf16File(run.File(L"Quillmarsh.cnfg")).Find(L"RecentFilePath="), 0);
    }
}

TEST(ProgramStartup, DataFileOnTheCommandLineIsCreatedWithItsRootAndOpenedAgain)
{
    ProgramRun run;
    ASSERT_TRUE(run.IsReady());
    CString dataFile = run.File(L"new.ddb");
    // The same command line twice: the first pass has to create the file, the second has to load
    // what the first one saved.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(run.Start(L"\"" + dataFile + L"\""));
        HWND hMain = run.WaitForMainWindow(kStartTimeoutMs);
        ASSERT_NE(nullptr, hMain) << CStringA(run.ReadLog()).GetString();
        WaitForLogText(run, L"Init: Done!");
        PostMessageW(hMain, WM_CLOSE, 0, 0);
        ASSERT_EQ(0, run.WaitForExit(kStartTimeoutMs));
    }
    CString log = run.ReadLog();
    ExpectInOrder(log, {L"Generating new tree data...", L"Info: Loading file " + dataFile,
                        L"  Info: data loading complete! :)"});

    ConsoleRun tool = RunConsoleProgram(GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe",
                                        L"outline \"" + dataFile + L"\"");
    EXPECT_EQ(0u, tool.m_nExitCode);
    // Position 0, so the root is the very first thing in the outline.
    EXPECT_EQ(0u, tool.m_output.find("root ")) << tool.m_output;
    EXPECT_NE(std::string::npos, tool.m_output.find(" \"My Notes\"")) << tool.m_output;
}
