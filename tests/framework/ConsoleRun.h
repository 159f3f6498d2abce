/*
 * Starts a console program with its stdout on a pipe and its stderr on NUL, then gathers the
 * output and the exit code. The order matters: the parent closes its own write end, reads to the
 * end of the pipe, and then waits.
 */
#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <string>

// A console program's run: its exit code and what it wrote to stdout.
struct ConsoleRun
{
    // Keeps this value when the pipe cannot be made or the program does not start.
    DWORD m_nExitCode = 0xFFFFFFFF;
    std::string m_output; // stdout only
};

// Runs the program with the arguments (already quoted where needed) and
// waits for it; stderr is discarded.
inline ConsoleRun RunConsoleProgram(const CString& strProgram, const CString& strArguments)
{
    ConsoleRun run;
    // TRUE makes the handles inheritable; the read end loses that flag again below.
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &security, 0))
    {
        return run;
    }
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE hNull =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = hWrite;
    startup.hStdError = hNull;
    startup.hStdInput = nullptr;
    CString strCommand = L"\"" + strProgram + L"\" " + strArguments;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets a writable buffer.
    const BOOL bStarted = ::CreateProcessW(nullptr, strCommand.GetBuffer(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                           nullptr, nullptr, &startup, &process);
    strCommand.ReleaseBuffer();
    ::CloseHandle(hWrite);
    ::CloseHandle(hNull);
    if (bStarted)
    {
        char buffer[4096];
        DWORD nRead = 0;
        // Reading before waiting keeps a child with much output from blocking on a full pipe.
        while (::ReadFile(hRead, buffer, sizeof(buffer), &nRead, nullptr) && nRead != 0)
        {
            run.m_output.append(buffer, nRead);
        }
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &run.m_nExitCode);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(hRead);
    return run;
}
