// Journey through the options dialog: one setting changed on each page, OK,
// a restart that brings every setting back; Cancel that changes nothing.
// The program runs from a path with blanks, so that the autostart value in
// the registry must quote it.
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include <gtest/gtest.h>

#include <string>

using namespace ProgramIds;

namespace
{
// Starts a copied program on prepared preferences and works its options dialog through window
// messages, first ending it with Cancel and then with OK. The fixture owns the copy and the driver
// that runs it, and clears the autostart value around the test. The test compares raw preference
// bytes, window styles, toolbar pixels and the registry before and after each step. The check box
// clicks toggle, so the outcome depends on the starting values and on Cancel having dropped the
// first round of clicks.
const UINT kToolsOptions = 2704;
const wchar_t kOptionsClass[] = L"OptionsDlg";
const wchar_t kToolbarClass[] = L"QmSkinnedToolBar";
const UINT kAlwaysOnTopCheck = 40004;
const UINT kMainToolbarReset = 40013;
const UINT kMainToolbarHide = 40008;
const UINT kSoundsCheck = 40024;
const UINT kAutostartCheck = 40032;
const UINT kAutoUpdateCheck = 40037;
const UINT kBackupOnExitCheck = 40042;

// The built program copied under a name with blanks; removed with the object.
class ProgramWithBlanks
{
public:
    // The process id in the folder name keeps test processes that run at the same time apart. A
    // constructor cannot use ASSERT, so the result of the copy waits in m_bReady until SetUp looks
    // at it.
    ProgramWithBlanks()
    {
        wchar_t szTemp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, szTemp);
        m_strFolder.Format(L"%sqm options %lu", szTemp, GetCurrentProcessId());
        CreateDirectoryW(m_strFolder, nullptr);
        wchar_t szModule[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, szModule, MAX_PATH);
        CString strRoot = szModule;
        // Each pass cuts the last path component, the first one being the test's own file name:
        // R\\a\\b\\test.exe becomes R\\a\\b, R\\a, then R. The program is expected in R\\app, so
        // moving the test binary to another depth needs another count here.
        for (int i = 0; i < 3; ++i)
        {
            strRoot = strRoot.Left(strRoot.ReverseFind(L'\\'));
        }
        m_strPath = m_strFolder + L"\\Quill marsh 64.exe";
        m_bReady = CopyFileW(strRoot + L"\\app\\Quillmarsh64.exe", m_strPath, FALSE) != FALSE;
    }
    // RemoveDirectoryW removes only an empty folder, so the copy has to go first.
    ~ProgramWithBlanks()
    {
        DeleteFileW(m_strPath);
        RemoveDirectoryW(m_strFolder);
    }
    CString m_strFolder;
    CString m_strPath;
    bool m_bReady = false;
};

// Runs reg.exe (the system's) and hands back what it printed.
std::string RegQuery(const CString& strArguments)
{
    // TRUE makes the pipe handles inheritable; without it the child could not write to hWrite.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
    {
        return std::string();
    }
    // The child needs only the write end, so the read end is taken out of the inheritance again.
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    // Error text goes into the same pipe, so a failed query shows its reason in the assertion's
    // output.
    si.hStdError = hWrite;
    PROCESS_INFORMATION pi = {};
    CString strCommand = L"reg.exe query " + strArguments;
    // CreateProcessW may change the command line in place, so it gets the string's writable buffer
    // and not a constant.
    const BOOL bStarted = CreateProcessW(nullptr, strCommand.GetBuffer(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                         nullptr, nullptr, &si, &pi);
    strCommand.ReleaseBuffer();
    // This process must give up its own write end before reading. While it stays open the pipe
    // never reports its end, and the loop below would block after the last output.
    CloseHandle(hWrite);
    std::string output;
    if (bStarted)
    {
        char buffer[4096];
        DWORD nRead = 0;
        // The pipe is drained before the wait: a child that fills it stops until somebody reads,
        // and waiting first would then run into the timeout.
        while (ReadFile(hRead, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
        {
            output.append(buffer, nRead);
        }
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(hRead);
    return output;
}

class OptionsJourney : public ::testing::Test
{
protected:
    OptionsJourney() : m_driver(m_program.m_strPath) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_program.m_bReady);
        ASSERT_TRUE(m_driver.IsReady());
        RemoveRunValue();
    }

    void TearDown() override { RemoveRunValue(); }

    // The value lies in the current user's registry, outside the test's folder, so it is deleted
    // before the test as well as after it. A missing value only makes the delete fail, which is
    // ignored.
    static void RemoveRunValue()
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS,
                          &hKey) == ERROR_SUCCESS)
        {
            RegDeleteValueW(hKey, L"Quillmarsh");
            RegCloseKey(hKey);
        }
    }

    // Opens the dialog from the Tools menu; null when it did not come.
    HWND OpenOptions()
    {
        m_driver.PostCommand(kToolsOptions);
        HWND hDialog = m_driver.WaitForTopLevel(kOptionsClass, 20000);
        if (hDialog != nullptr)
        {
            m_driver.Settle();
        }
        return hDialog;
    }

    // A click on a check box of the dialog (any page: all exist at once).
    static void ClickCheck(HWND hDialog, UINT nId)
    {
        // A failed ASSERT in this helper leaves only the helper; the test goes on and fails at its
        // later checks. BM_CLICK is sent, so the click has been handled when the call returns.
        HWND hCheck = GetDlgItem(hDialog, static_cast<int>(nId));
        ASSERT_NE(nullptr, hCheck) << nId;
        SendMessageW(hCheck, BM_CLICK, 0, 0);
    }

    // Ends the dialog with a button and waits until it is gone.
    bool EndDialog(HWND hDialog, UINT nButton)
    {
        // Posting returns at once, which leaves this thread free to poll for the window's end, for
        // 200 x 50 ms = 10 s at most.
        PostMessageW(hDialog, WM_COMMAND, nButton, 0);
        for (int i = 0; i < 200 && IsWindow(hDialog); ++i)
        {
            Sleep(50);
        }
        m_driver.Settle();
        return !IsWindow(hDialog);
    }

    std::string PrefsBytes() const
    {
        std::string bytes;
        ReadFileBytes(m_driver.File(L"Quillmarsh.cnfg"), bytes);
        return bytes;
    }

    // Members are built in the order of declaration and destroyed in reverse. The program must
    // stay in front of the driver, which takes its path in the constructor and is gone before the
    // copy is deleted.
    ProgramWithBlanks m_program;
    ProgramDriver m_driver;
};

TEST_F(OptionsJourney, EveryPageKeepsItsSettingAcrossARestartAndCancelChangesNothing)
{
    // The literal is split behind \\xFEFF because a hex escape takes every hex digit that follows,
    // and the F of FileDescription is one. That first character is the byte order mark of the
    // UTF-16 file.
    const CString strRtl = L"\xFEFF"
                           L"FileDescription=Journey RTL\r\n"
                           L"RequiredAppBuildNumber=110\r\n"
                           L"ProjectSignature=Quillmarsh Project\r\n"
                           L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n";
    ASSERT_TRUE(WriteFileBytes(m_driver.File(L"Languages\\JourneyRtl.lng"),
                               std::string(reinterpret_cast<const char*>(strRtl.GetString()),
                                           strRtl.GetLength() * sizeof(wchar_t))));
    // Each value is the opposite of what is expected after OK, so one click per box must turn it
    // round.
    ASSERT_TRUE(m_driver.WritePrefs(L"StartupRunWithOSStart=false\r\nAlwaysOnTop=false\r\n"
                                    L"InternetCheckForAutoUpdate=true\r\nBackupPrefsBackupOnExit=false\r\n"));
    ASSERT_TRUE(m_driver.Start()) << CStringA(m_driver.ReadLog()).GetString();
    HWND hToolbar = m_driver.FindChild(kToolbarClass);
    const std::vector<DWORD> toolbarBefore = hToolbar != nullptr ? m_driver.ReadPixels(hToolbar) : std::vector<DWORD>();

    // Cancel after edits on several pages: the file stays as it was.
    ASSERT_TRUE(m_driver.Command(kFileSave));
    // Read after the save command and right before the dialog opens, so a difference later comes
    // from the cancelled dialog.
    const std::string prefsBefore = PrefsBytes();
    HWND hDialog = OpenOptions();
    ASSERT_NE(nullptr, hDialog);
    ClickCheck(hDialog, kAlwaysOnTopCheck);
    ClickCheck(hDialog, kAutostartCheck);
    // These two and the Cancel are posted to the same window and are handled in that order, so
    // both toolbar edits are made before the dialog ends.
    PostMessageW(hDialog, WM_COMMAND, kMainToolbarReset, 0);
    PostMessageW(hDialog, WM_COMMAND, kMainToolbarHide, 0);
    ASSERT_TRUE(EndDialog(hDialog, IDCANCEL));
    EXPECT_EQ(prefsBefore, PrefsBytes());
    EXPECT_EQ(0, GetWindowLongW(m_driver.MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // One setting on each page, then OK.
    hDialog = OpenOptions();
    ASSERT_NE(nullptr, hDialog);
    // The size control is found by its text, so this holds only while the size shown is 12.
    HWND hFontSize = FindWindowExW(hDialog, nullptr, nullptr, L"12");
    ASSERT_NE(nullptr, hFontSize);
    SendMessageW(hFontSize, WM_COMMAND, 20, 0);                     // page 1: default font size
    // Had the cancelled click stuck, this one would switch the setting off again and the checks
    // for "on top" would fail.
    ClickCheck(hDialog, kAlwaysOnTopCheck);                         // page 2
    PostMessageW(hDialog, WM_COMMAND, kMainToolbarReset, 0);        // page 3
    PostMessageW(hDialog, WM_COMMAND, kMainToolbarHide, 0);
    ClickCheck(hDialog, kSoundsCheck);                              // page 6
    HWND hLanguages = FindWindowExW(hDialog, nullptr, nullptr, L"Language");
    ASSERT_NE(nullptr, hLanguages);
    PostMessageW(hLanguages, WM_KEYDOWN, VK_END, 0);                // page 7: "Journey RTL" sorts last
    ClickCheck(hDialog, kAutostartCheck);                           // page 8
    ClickCheck(hDialog, kAutoUpdateCheck);                          // page 9
    ClickCheck(hDialog, kBackupOnExitCheck);                        // page 10
    m_driver.Settle();
    // EndDialog does not fit here: OK brings up a message box, and the dialog stays until that is
    // answered. For the same reason the command is posted; a sent one could block this thread
    // before it gets to answer.
    PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
    CString strBoxes;
    m_driver.AnswerMessageBoxes(IDOK, 5000, &strBoxes);             // the language change notice
    for (int i = 0; i < 200 && IsWindow(hDialog); ++i)
    {
        Sleep(50);
    }
    ASSERT_FALSE(IsWindow(hDialog));
    m_driver.Settle();

    // At once: on top, the toolbar without its first button, the Run value.
    EXPECT_NE(0, GetWindowLongW(m_driver.MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    if (hToolbar != nullptr)
    {
        EXPECT_NE(toolbarBefore, m_driver.ReadPixels(hToolbar));
    }
    const std::string strRun = RegQuery(L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v Quillmarsh");
    // Folder and file name both contain blanks. Without the quotes Windows would have to guess
    // where the program's path ends and -autostartup begins.
    const std::string strQuoted = "\"" + ToUtf8(m_driver.File(L"Quill marsh 64.exe")) + "\" -autostartup";
    EXPECT_NE(std::string::npos, strRun.find(strQuoted)) << strRun;
    // Both values are read before the program closes, so they must be stored by then and not only
    // on exit.
    EXPECT_STREQ(L"20", m_driver.ReadPref(L"DefaultPrefsFontSize"));
    EXPECT_STREQ(L"Journey RTL", m_driver.ReadPref(L"LanguagePath"));
    ASSERT_EQ(0, m_driver.Close());

    // After a restart every setting is back, and the dialog shows them.
    const std::string prefsAfter = PrefsBytes();
    for (LPCWSTR pszLine : {L"AlwaysOnTop=true", L"StartupRunWithOSStart=true", L"InternetCheckForAutoUpdate=false",
                            L"BackupPrefsBackupOnExit=true", L"SoundThemes_Enabled=false",
                            L"DefaultPrefsFontSize=20", L"LanguagePath=Journey RTL"})
    {
        // The file is searched as raw bytes, so the needle is the line's UTF-16 form:
        // AlwaysOnTop=true has 16 characters and gives 32 bytes.
        const CString strLine = pszLine;
        const std::string needle(reinterpret_cast<const char*>(strLine.GetString()),
                                 strLine.GetLength() * sizeof(wchar_t));
        EXPECT_NE(std::string::npos, prefsAfter.find(needle)) << CStringA(strLine).GetString();
    }
    ASSERT_TRUE(m_driver.Start()) << CStringA(m_driver.ReadLog()).GetString();
    EXPECT_NE(0, GetWindowLongW(m_driver.MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The old handle belonged to the process that has ended, so the toolbar is looked up again. An
    // empty toolbarBefore means the first start had none to compare with.
    hToolbar = m_driver.FindChild(kToolbarClass);
    if (hToolbar != nullptr && !toolbarBefore.empty())
    {
        EXPECT_NE(toolbarBefore, m_driver.ReadPixels(hToolbar));
    }
    hDialog = OpenOptions();
    ASSERT_NE(nullptr, hDialog);
    // The control that was found by the text 12 must now carry 20.
    EXPECT_NE(nullptr, FindWindowExW(hDialog, nullptr, nullptr, L"20"));
    // The right-to-left module reads its OK text.
    EXPECT_NE(nullptr, FindWindowExW(hDialog, nullptr, nullptr, L"\x05D0\x05D9\x05E9\x05D5\x05E8"));
    ASSERT_TRUE(EndDialog(hDialog, IDCANCEL));
    ASSERT_EQ(0, m_driver.Close());
}
} // namespace
