// The gallery's clipboard commands end to end: one process copies the
// sample note and keeps serving the clipboard while another pastes it into
// an empty editor and prints what it got.
#include "Shared/core/TextEncoding.h"
#include "Shared/framework/CString.h"
#include "tests/framework/ConsoleRun.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{
CString GalleryPath()
{
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    // Starts from the test program's own path, so the result does not depend on the current
    // folder. Left keeps the last backslash, and the two ".." steps lead from tests\editor up to
    // build.
    CString strPath(szSelf);
    // build\tests\editor\test_editor.exe -> build\tools\skingallery\skingallery.exe
    return strPath.Left(strPath.ReverseFind(L'\\') + 1) + L"..\\..\\tools\\skingallery\\skingallery.exe";
}

// A program left running, its standard output read through a pipe.
class CRunningProgram
{
public:
    ~CRunningProgram()
    {
        // Ends the program if it still runs, so a test that stops at a failed assertion leaves no
        // copier behind. A wait of 0 ms only asks for the state, and exit code 99 marks a forced
        // end.
        if (m_process.hProcess != nullptr)
        {
            if (::WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
            {
                ::TerminateProcess(m_process.hProcess, 99);
            }
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
        if (m_hRead != nullptr)
        {
            ::CloseHandle(m_hRead);
        }
    }

    bool Start(const CString& strProgram, LPCWSTR pszArguments)
    {
        // TRUE makes both pipe handles inheritable, as the child needs for its output. The read
        // end is then taken out again, since it belongs to this process alone.
        SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
        HANDLE hWrite = nullptr;
        if (!::CreatePipe(&m_hRead, &hWrite, &security, 0))
        {
            return false;
        }
        ::SetHandleInformation(m_hRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = hWrite;
        startup.hStdError = hWrite;
        // The quotes keep a path with blanks in one piece. CreateProcessW may change the command
        // line in place, so it gets the string's writable buffer and not a constant.
        CString strCommand = L"\"" + strProgram + L"\" " + pszArguments;
        const BOOL bStarted = ::CreateProcessW(nullptr, strCommand.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr,
                                               nullptr, &startup, &m_process);
        // Our copy of the write end is closed after the start. Were it left open, the pipe would
        // not break when the program ends, and WaitForOutput would run into its time limit instead
        // of noticing.
        strCommand.ReleaseBuffer();
        ::CloseHandle(hWrite);
        return bStarted != FALSE;
    }

    // True once the output holds the text; false when the program ended
    // first or the time ran out.
    bool WaitForOutput(const std::string& text, DWORD nTimeoutMs)
    {
        // The unsigned difference of two tick counts stays right when the counter wraps: from
        // 0xFFFFFFF0 to 0x10 is 0x20 ms.
        const DWORD dwStart = ::GetTickCount();
        while (m_output.find(text) == std::string::npos)
        {
            DWORD nAvailable = 0;
            // Looks before reading, because ReadFile on an empty pipe would block and the time
            // limit would never be checked.
            if (!::PeekNamedPipe(m_hRead, nullptr, 0, nullptr, &nAvailable, nullptr))
            {
                return false; // the program ended and closed its end
            }
            if (nAvailable > 0)
            {
                // Reads no more than is already waiting. The text may arrive in pieces, so it is
                // searched for in everything gathered so far, not in the single chunk.
                std::string chunk(nAvailable, '\0');
                DWORD nRead = 0;
                ::ReadFile(m_hRead, chunk.data(), nAvailable, &nRead, nullptr);
                m_output.append(chunk, 0, nRead);
                continue;
            }
            if (::GetTickCount() - dwStart > nTimeoutMs)
            {
                return false;
            }
            ::Sleep(50);
        }
        return true;
    }

    // Asks its top-level windows to close and waits; its exit code, -1 when
    // it did not end in time.
    int Close(DWORD nTimeoutMs)
    {
        ::EnumWindows(&CRunningProgram::CloseWindowOfProcess, static_cast<LPARAM>(m_process.dwProcessId));
        // Stays -1 when the wait runs out; the program then keeps running until the destructor
        // ends it.
        DWORD dwExit = static_cast<DWORD>(-1);
        if (::WaitForSingleObject(m_process.hProcess, nTimeoutMs) == WAIT_OBJECT_0)
        {
            ::GetExitCodeProcess(m_process.hProcess, &dwExit);
        }
        return static_cast<int>(dwExit);
    }

    const std::string& GetOutput() const { return m_output; }

private:
    static BOOL CALLBACK CloseWindowOfProcess(HWND hWnd, LPARAM lParam)
    {
        DWORD dwProcess = 0;
        ::GetWindowThreadProcessId(hWnd, &dwProcess);
        // The process id travels in lParam because EnumWindows calls a plain function without an
        // object. Hidden windows are passed over, and TRUE keeps the enumeration going, so several
        // visible windows would each get the message.
        if (dwProcess == static_cast<DWORD>(lParam) && ::IsWindowVisible(hWnd))
        {
            ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }

    // Zeroed so that the destructor can tell a program that was never started from one it has to
    // close.
    PROCESS_INFORMATION m_process = {};
    HANDLE m_hRead = nullptr;
    std::string m_output;
};

std::string Utf8(LPCWSTR pszText)
{
    const CStringA strBytes = WideToUtf8(pszText);
    return std::string(strBytes.GetString(), static_cast<size_t>(strBytes.GetLength()));
}

TEST(GalleryClipboard, TheCopiedSampleNotePastesWholeInAnotherProcess)
{
    const CString strGallery = GalleryPath();
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strGallery)) << "skingallery.exe is not built";
    CRunningProgram copier;
    ASSERT_TRUE(copier.Start(strGallery, L"--copy-sample"));
    // The second process may start only after the copier has reported, or it could find the old
    // clipboard. A failure shows the output up to then.
    ASSERT_TRUE(copier.WaitForOutput("copied", 60000)) << copier.GetOutput();

    const ConsoleRun paste = RunConsoleProgram(strGallery, L"--paste");
    EXPECT_EQ(0u, paste.m_nExitCode);
    // The expected text is turned into UTF-8 bytes to match the raw output. "br\x00FBl\x00E9" is
    // split from "e" because the hex escape would take in that letter as a further digit.
    EXPECT_EQ(Utf8(L"text:\n"
                   L"Sunday at the caf\x00E9: cr\x00E8me br\x00FBl\x00E9"
                   L"e for everyone\n"
                   L"The caf\x00E9's page lists the opening hours, the menu of the day and the prices.\n"
                   L"Menu \x00E0 la carte\n"
                   L"Soupe \x00E0 l'oignon\n"
                   L"Tarte Tatin\n"
                   L"[checkbox] Book a table for Saturday\n"
                   L"[image] Sketch of the terrace\n"
                   L"images: 1\n"
                   L"checkboxes: 1\n"
                   L"alarms: 0\n"
                   L"attachments: 0\n"
                   L"tables: 1\n"
                   L"merged cells: 1\n"
                   L"links: 1\n"
                   L"bold characters: 12\n"),
              paste.m_output);
    // The copier serves the clipboard until its window is closed.
    EXPECT_EQ(0, copier.Close(30000));
}

TEST(GalleryClipboard, PastingAnEmptyClipboardPrintsNothingAndFails)
{
    const CString strGallery = GalleryPath();
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strGallery)) << "skingallery.exe is not built";
    // The clipboard must be open to be emptied, and closed again before the other process can open
    // it. Exit code 1 with no output then tells an empty clipboard apart from a successful paste,
    // which ends with 0.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    const ConsoleRun paste = RunConsoleProgram(strGallery, L"--paste");
    EXPECT_EQ(1u, paste.m_nExitCode);
    EXPECT_EQ("", paste.m_output);
}
} // namespace
