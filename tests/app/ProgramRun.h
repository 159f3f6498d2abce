#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <vector>

// Runs a copy of the built program in a private portable installation: a
// fresh folder with the program file, "Portable.sig" (so the data folder,
// preferences and log are that folder) and the resource folders asked for.
class ProgramRun
{
public:
    enum Resources
    {
        WithLanguages = 1,
        WithSkins = 2,
        WithAll = 3
    };

    // strProgramFile: the program to copy and run; empty for the built program.
    explicit ProgramRun(int nResources = WithAll, const CString& strProgramFile = CString());
    ~ProgramRun();

    bool IsReady() const { return m_bReady; }
    const CString& Folder() const { return m_strFolder; }
    CString File(LPCWSTR pszName) const { return m_strFolder + L"\\" + pszName; }

    bool Start(const CString& strArguments);
    // The main window of the run, waiting up to nMilliseconds for it.
    HWND WaitForMainWindow(DWORD nMilliseconds);
    // Presses OK on each message box the process shows; the number pressed.
    int DismissMessageBoxes(CString* pTexts = nullptr);
    // Waits for the process to end; its exit code, or -1 on time-out.
    int WaitForExit(DWORD nMilliseconds);
    void Kill();
    // The running (or last) process; 0 / null before the first start.
    DWORD ProcessId() const { return m_process.dwProcessId; }
    HANDLE ProcessHandle() const { return m_process.hProcess; }

    // The log file as text (without the byte-order mark).
    CString ReadLog() const;

private:
    bool CopyFolder(const CString& strFrom, const CString& strTo);
    void RemoveTree(const CString& strPath);

    bool m_bReady;
    CString m_strFolder;
    CString m_strProgramName;
    PROCESS_INFORMATION m_process;
};

// Top-level windows of the process whose class is pszClass (a class ending
// in '*' matches by its beginning).
std::vector<HWND> FindProcessWindows(DWORD nProcessId, LPCWSTR pszClass);

// Index of each text in order inside the log, -1 where one is missing or
// out of order.
std::vector<int> FindInOrder(const CString& strLog, const std::vector<CString>& texts);

// Puts Unicode text on the clipboard of this test's display.
bool PutTextOnClipboard(const CString& strText);
