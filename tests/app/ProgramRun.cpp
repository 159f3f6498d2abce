/*
 * Sets up a throwaway folder with a copy of the program, runs it there and drives it from outside
 * through its windows, exit code and log. The constructor does the copying and records success in
 * m_bReady, which a test should check before Start. Start fills m_process, and the waiting,
 * message box and Kill methods work on that process. The destructor ends the process and then
 * deletes the folder. The free functions help tests to find windows, check the order of log texts
 * and fill the clipboard.
 */
#include "ProgramRun.h"

#include <shellapi.h>

namespace
{
const wchar_t kMainWindowClass[] = L"Quillmarsh Organizer Main Window #QZ#";

CString ModuleFolder()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path, static_cast<int>(n));
    // Cuts at the last backslash and leaves none at the end: "C:\b\tests\app\test_app.exe" gives
    // "C:\b\tests\app".
    return folder.Left(folder.ReverseFind(L'\\'));
}

// The build tree: tests\app\test_app.exe lies two levels below it.
CString BuildRoot()
{
    CString folder = ModuleFolder();
    // Each turn drops one folder: "C:\b\tests\app" becomes "C:\b\tests", then "C:\b".
    for (int i = 0; i < 2; ++i)
    {
        folder = folder.Left(folder.ReverseFind(L'\\'));
    }
    return folder;
}

// Carries the search through the LPARAM of EnumWindows. It can live on the caller's stack, because
// the enumeration is over when EnumWindows returns.
struct WindowSearch
{
    DWORD m_nProcessId;
    LPCWSTR m_pszClass;
    std::vector<HWND> m_found;
};

BOOL CALLBACK CollectWindows(HWND hWnd, LPARAM lParam)
{
    WindowSearch* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t className[256];
    // A class ending in '*' matches by its beginning.
    const size_t nLength = wcslen(pSearch->m_pszClass);
    // For "QmWnd:803:*" the length is 11 and the first 10 characters are compared, so the star
    // itself takes no part.
    const bool bPrefix = nLength > 0 && pSearch->m_pszClass[nLength - 1] == L'*';
    if (pid == pSearch->m_nProcessId && GetClassNameW(hWnd, className, 256) &&
        (bPrefix ? wcsncmp(className, pSearch->m_pszClass, nLength - 1) == 0
                 : wcscmp(className, pSearch->m_pszClass) == 0))
    {
        pSearch->m_found.push_back(hWnd);
    }
    // TRUE keeps the enumeration going, so every match is collected and not just the first.
    return TRUE;
}

BOOL CALLBACK AppendChildText(HWND hWnd, LPARAM lParam)
{
    wchar_t text[2048];
    if (GetWindowTextW(hWnd, text, 2048) > 0)
    {
        *reinterpret_cast<CString*>(lParam) += CString(text) + L"\n";
    }
    return TRUE;
}
} // namespace

std::vector<HWND> FindProcessWindows(DWORD nProcessId, LPCWSTR pszClass)
{
    WindowSearch search = {nProcessId, pszClass, {}};
    EnumWindows(&CollectWindows, reinterpret_cast<LPARAM>(&search));
    return search.m_found;
}

ProgramRun::ProgramRun(int nResources, const CString& strProgramFile) : m_bReady(false), m_process()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // CreateDirectoryW fails when the folder exists, so success means a new folder that belongs to
    // this object alone. A number left over from an earlier run is passed over, up to 1000 tries.
    for (int i = 0; i < 1000 && m_strFolder.IsEmpty(); ++i)
    {
        CString candidate;
        candidate.Format(L"%sqm_run_%lu_%d", temp, GetCurrentProcessId(), i);
        if (CreateDirectoryW(candidate, nullptr))
        {
            m_strFolder = candidate;
        }
    }
    if (m_strFolder.IsEmpty())
    {
        // m_bReady is still false here, and the empty folder name tells the destructor that there
        // is nothing to remove.
        return;
    }
    CString root = BuildRoot();
    CString program = strProgramFile.IsEmpty() ? root + L"\\app\\Quillmarsh64.exe" : strProgramFile;
    m_strProgramName = program.Mid(program.ReverseFind(L'\\') + 1);
    bool ok = CopyFileW(program, File(m_strProgramName), FALSE) != FALSE;
    HANDLE hSig = CreateFileW(File(L"Portable.sig"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // One failure keeps ok false to the end, and the && then skips the copying of the resource
    // folders.
    ok = ok && hSig != INVALID_HANDLE_VALUE;
    if (hSig != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hSig);
    }
    if (nResources & WithLanguages)
    {
        ok = ok && CopyFolder(root + L"\\Languages", File(L"Languages"));
    }
    if (nResources & WithSkins)
    {
        ok = ok && CopyFolder(root + L"\\Skins", File(L"Skins"));
    }
    m_bReady = ok;
}

ProgramRun::~ProgramRun()
{
    // The process must be gone first, since Windows does not delete the file of a running program.
    Kill();
    if (!m_strFolder.IsEmpty())
    {
        RemoveTree(m_strFolder);
    }
}

bool ProgramRun::CopyFolder(const CString& strFrom, const CString& strTo)
{
    CreateDirectoryW(strTo, nullptr);
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strFrom + L"\\*", &data);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    bool ok = true;
    do
    {
        CString name = data.cFileName;
        if (name == L"." || name == L"..")
        {
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on
            // to the next entry.
            continue;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // The copy stands before "&& ok", so the remaining entries are still copied after one
            // has failed.
            ok = CopyFolder(strFrom + L"\\" + name, strTo + L"\\" + name) && ok;
        }
        else
        {
            ok = CopyFileW(strFrom + L"\\" + name, strTo + L"\\" + name, FALSE) && ok;
        }
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return ok;
}

void ProgramRun::RemoveTree(const CString& strPath)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strPath + L"\\*", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            CString name = data.cFileName;
            if (name == L"." || name == L"..")
            {
                continue;
            }
            CString child = strPath + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                RemoveTree(child);
            }
            else
            {
                // DeleteFileW refuses read-only files, and CopyFileW carries that attribute over
                // from the source.
                SetFileAttributesW(child, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child);
            }
        } while (FindNextFileW(hFind, &data));
        // Closed before the folder is removed, as an open search handle can keep the folder in
        // use.
        FindClose(hFind);
    }
    RemoveDirectoryW(strPath);
}

bool ProgramRun::Start(const CString& strArguments)
{
    // Keeps it to one process per object and closes the old handles before m_process is filled
    // again.
    Kill();
    CString commandLine = L"\"" + File(m_strProgramName) + L"\"";
    if (!strArguments.IsEmpty())
    {
        commandLine += L" " + strArguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so it needs a buffer that can be changed.
    CString buffer = commandLine;
    return CreateProcessW(nullptr, buffer.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, m_strFolder, &startup,
                          &m_process) != FALSE;
}

HWND ProgramRun::WaitForMainWindow(DWORD nMilliseconds)
{
    DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - start < nMilliseconds)
    {
        std::vector<HWND> windows = FindProcessWindows(m_process.dwProcessId, kMainWindowClass);
        if (!windows.empty())
        {
            return windows.front();
        }
        // Serves as the 100 ms pause between two looks and ends the wait early when the process
        // has exited.
        if (WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
        {
            return nullptr;
        }
    }
    return nullptr;
}

int ProgramRun::DismissMessageBoxes(CString* pTexts)
{
    // The system's boxes, and the skinned ones (their window class has the
    // styles CS_SAVEBITS, CS_HREDRAW and CS_VREDRAW).
    std::vector<HWND> boxes = FindProcessWindows(m_process.dwProcessId, L"#32770");
    for (HWND hBox : FindProcessWindows(m_process.dwProcessId, L"QmWnd:803:*"))
    {
        boxes.push_back(hBox);
    }
    for (HWND hBox : boxes)
    {
        if (pTexts != nullptr)
        {
            EnumChildWindows(hBox, &AppendChildText, reinterpret_cast<LPARAM>(pTexts));
        }
        // Posted and not sent, so a program that hangs cannot block the test. WM_CLOSE follows for
        // a box that does not react to the OK command.
        PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        PostMessageW(hBox, WM_CLOSE, 0, 0);
    }
    return static_cast<int>(boxes.size());
}

int ProgramRun::WaitForExit(DWORD nMilliseconds)
{
    // Without a started process the answer is -1 at once.
    if (m_process.hProcess == nullptr || WaitForSingleObject(m_process.hProcess, nMilliseconds) != WAIT_OBJECT_0)
    {
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
}

void ProgramRun::Kill()
{
    if (m_process.hProcess != nullptr)
    {
        if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0)
        {
            TerminateProcess(m_process.hProcess, 1);
            // TerminateProcess returns before the process is gone; waiting lets its files be
            // released before the folder is deleted.
            WaitForSingleObject(m_process.hProcess, 5000);
        }
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        // Clears the handles, so a second Kill, such as the one in the destructor, does nothing.
        m_process = PROCESS_INFORMATION();
    }
}

CString ProgramRun::ReadLog() const
{
    // Sharing for writing lets the log be read while the program still has it open.
    HANDLE hFile = CreateFileW(File(L"Quillmarsh.log"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return CString();
    }
    DWORD size = GetFileSize(hFile, nullptr);
    CString text;
    DWORD read = 0;
    // The size is in bytes and the buffer in two-byte characters: a log of 10 bytes needs 5, plus
    // one for the terminator.
    wchar_t* pBuffer = text.GetBuffer(static_cast<int>(size / 2) + 1);
    ReadFile(hFile, pBuffer, size, &read, nullptr);
    text.ReleaseBuffer(static_cast<int>(read / 2));
    CloseHandle(hFile);
    return text.GetLength() > 0 && text[0] == 0xFEFF ? text.Mid(1) : text;
}

std::vector<int> FindInOrder(const CString& strLog, const std::vector<CString>& texts)
{
    std::vector<int> positions;
    int from = 0;
    for (const CString& text : texts)
    {
        // After one miss, from stays -1 and all later texts give -1 as well. In "a b c" the texts
        // a, c, b give 0, 4, -1.
        int at = from >= 0 ? strLog.Find(text, from) : -1;
        positions.push_back(at);
        from = at >= 0 ? at + text.GetLength() : -1;
    }
    return positions;
}

bool PutTextOnClipboard(const CString& strText)
{
    if (!OpenClipboard(nullptr))
    {
        return false;
    }
    EmptyClipboard();
    // The extra character is the terminating zero that CF_UNICODETEXT requires.
    SIZE_T size = (strText.GetLength() + 1) * sizeof(wchar_t);
    HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(hData), strText.GetString(), size);
    GlobalUnlock(hData);
    // Once this succeeds the memory belongs to the system and must not be freed here.
    bool ok = SetClipboardData(CF_UNICODETEXT, hData) != nullptr;
    CloseClipboard();
    return ok;
}
