#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// Runs strProgram (a test program) with just one (disabled) test; the
// child's exit code (0 when its test passed), -1 when it did not start or did
// not end within nTimeoutMs.
inline int RunTestProgram(const CString& strProgram, LPCWSTR pszTestName, DWORD nTimeoutMs = 60000)
{
    CString commandLine;
    commandLine.Format(L"\"%s\" --gtest_filter=%s --gtest_also_run_disabled_tests", strProgram.GetString(),
                       pszTestName);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
    {
        return -1;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, nTimeoutMs) == WAIT_OBJECT_0)
    {
        ::GetExitCodeProcess(process.hProcess, &code);
    }
    else
    {
        ::TerminateProcess(process.hProcess, static_cast<UINT>(-1));
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Runs this test program again with just one (disabled) test, for cases that
// may end the process. The variable is set in the child's environment only.
inline int RunChildTest(LPCWSTR pszTestName, LPCWSTR pszVariable, const CString& strValue,
                        DWORD nTimeoutMs = 60000)
{
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    ::SetEnvironmentVariableW(pszVariable, strValue);
    const int nCode = RunTestProgram(CString(program), pszTestName, nTimeoutMs);
    ::SetEnvironmentVariableW(pszVariable, nullptr);
    return nCode;
}

// The variable's value in this process; empty when unset.
inline CString GetChildTestVariable(LPCWSTR pszVariable)
{
    wchar_t value[MAX_PATH * 2] = {};
    DWORD n = ::GetEnvironmentVariableW(pszVariable, value, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? CString(value) : CString();
}
