/*
 * Runs host shell commands from a Windows process under Wine and uses them to read or own the X11
 * clipboard through xclip. Each command becomes a numbered script in a scratch folder; its output,
 * error text and exit code come back as files there, and the exit code file appearing marks the
 * end. Reading is one such command, while offering leaves an xclip in the background whose process
 * id is kept in a file, so that a later command can end it. The constructor must have made the
 * folder and found its host path, or Run returns -1 at once.
 */
#include "X11ClipboardTool.h"

#include <cstdlib>

namespace
{
// Wine maps drive Z: to the host's root by default, so Windows file calls reach /bin/sh and
// /usr/bin/xclip this way.
const wchar_t kShell[] = L"Z:\\bin\\sh";
const wchar_t kXclip[] = L"Z:\\usr\\bin\\xclip";

bool HasDisplay()
{
    // A longer value still counts: the call then returns the size it needs, which is above zero.
    // An unset or empty variable gives 0.
    wchar_t szDisplay[64] = {};
    return ::GetEnvironmentVariableW(L"DISPLAY", szDisplay, 64) > 0;
}

// WaitFor hands its parameter on as void*, so the struct passed must be the one the test function
// casts to.
struct FileWait
{
    CString strPath;
};

bool FileAppeared(void* pParam)
{
    return ::GetFileAttributesW(static_cast<FileWait*>(pParam)->strPath) != INVALID_FILE_ATTRIBUTES;
}

struct FormatWait
{
    UINT nFormat;
};

bool FormatOffered(void* pParam)
{
    return ::IsClipboardFormatAvailable(static_cast<FormatWait*>(pParam)->nFormat) != FALSE;
}

bool EmptyWindowsClipboard()
{
    if (!::OpenClipboard(nullptr))
    {
        return false;
    }
    ::EmptyClipboard();
    ::CloseClipboard();
    return true;
}
} // namespace

CX11ClipboardTool::CX11ClipboardTool()
{
    // The prefix's temporary folder: test entries that run side by side
    // have prefixes of their own, while their process ids may be equal.
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    m_strFolder.Format(L"%sqm_xclip_%lu\\", szTemp, ::GetCurrentProcessId());
    if (!::CreateDirectoryW(m_strFolder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    {
        m_strFolder.Empty();
        return;
    }
    m_hostFolder = HostPath(m_strFolder);
    // Both folder names are usable or neither is: without a host path no script could name its
    // files, so the Windows name is emptied too, which GetMissingText and Run check.
    if (m_hostFolder.empty())
    {
        m_strFolder.Empty();
    }
    else if (m_hostFolder.back() != '/')
    {
        m_hostFolder += '/';
    }
}

CX11ClipboardTool::~CX11ClipboardTool()
{
    // This comes before the clean-up because the kill command needs a script and result files in
    // the folder.
    StopOffering();
    if (m_strFolder.IsEmpty())
    {
        return;
    }
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(m_strFolder + L"*", &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            ::DeleteFileW(m_strFolder + data.cFileName);
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(m_strFolder);
}

bool CX11ClipboardTool::IsReady() const
{
    return GetMissingText().IsEmpty();
}

CString CX11ClipboardTool::GetMissingText() const
{
    if (!FileExists(kXclip))
    {
        return L"xclip is not installed (/usr/bin/xclip)";
    }
    if (!FileExists(kShell) || !HasDisplay())
    {
        return L"no host shell or no X display";
    }
    return m_strFolder.IsEmpty() ? CString(L"no scratch folder in the temporary folder") : CString();
}

int CX11ClipboardTool::Run(const std::string& command, std::string* pOutput, int nTimeoutMs)
{
    const std::string run = std::to_string(++m_nRuns);
    const std::string out = "'" + m_hostFolder + "out" + run + "'";
    const std::string code = m_hostFolder + "rc" + run;
    // Run 3 writes its exit code to rc3.tmp and then renames it to rc3, so the polled file has its
    // contents when it appears. The parentheses make the redirections cover the whole command
    // line.
    const std::string script = "( " + command + " ) >" + out + " 2>'" + m_hostFolder + "err" + run +
                               "' </dev/null\necho $? >'" + code + ".tmp'\nmv '" + code + ".tmp' '" + code + "'\n";
    const CString strScript = m_strFolder + CString(("run" + run + ".sh").c_str());
    if (m_strFolder.IsEmpty() || !WriteFileBytes(strScript, script) || !StartScript(strScript))
    {
        return -1;
    }
    FileWait done = {m_strFolder + CString(("rc" + run).c_str())};
    if (!WaitFor(&FileAppeared, &done, nTimeoutMs))
    {
        return -1;
    }
    std::string result;
    ReadFileBytes(done.strPath, result);
    if (pOutput != nullptr)
    {
        // ReadFileBytes appends, so the caller's old text has to go first.
        pOutput->clear();
        ReadFileBytes(m_strFolder + CString(("out" + run).c_str()), *pOutput);
    }
    // An empty file would become exit code 0 in atoi and pass for success.
    return result.empty() ? -1 : std::atoi(result.c_str());
}

bool CX11ClipboardTool::ReadTarget(const char* pszTarget, std::string& bytes)
{
    return Run(std::string("xclip -o -selection clipboard -t '") + pszTarget + "'", &bytes) == 0;
}

bool CX11ClipboardTool::Offer(const char* pszTarget, const std::string& bytes, UINT nWindowsFormat)
{
    StopOffering();
    // A format left on the Windows clipboard from an earlier copy would satisfy the wait below too
    // early.
    if (!WriteFileBytes(m_strFolder + L"offer.bin", bytes) || !EmptyWindowsClipboard())
    {
        return false;
    }
    // -quiet keeps xclip in the foreground of its shell, so the shell can
    // tell its process id; it serves the selection until it loses it or ends.
    const std::string command = std::string("xclip -quiet -i -selection clipboard -t '") + pszTarget + "' '" +
                                m_hostFolder + "offer.bin' >/dev/null 2>&1 </dev/null & echo $! >'" + m_hostFolder +
                                "xclip.pid'";
    // The shell does not wait for a command ended by &, so 0 means that the process id was
    // written, not that xclip owns the selection yet.
    if (Run(command) != 0)
    {
        return false;
    }
    // Set before the wait, so that StopOffering still ends xclip when the format never shows up.
    m_bOffering = true;
    // Wine learns of the new selection owner asynchronously.
    FormatWait offered = {nWindowsFormat};
    return WaitFor(&FormatOffered, &offered, 10000);
}

void CX11ClipboardTool::StopOffering()
{
    if (m_bOffering)
    {
        m_bOffering = false;
        Run("kill $(cat '" + m_hostFolder + "xclip.pid')");
    }
}

std::string CX11ClipboardTool::HostPath(const CString& strPath)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Wine's kernel32 exports this function and that of Windows does not, so it is looked up at
    // run time.
    const auto pfnUnixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* pszName = pfnUnixName != nullptr ? pfnUnixName(strPath) : nullptr;
    if (pszName == nullptr)
    {
        return std::string();
    }
    // The name is copied because Wine allocates it on the process heap and leaves freeing it to
    // the caller.
    std::string name(pszName);
    ::HeapFree(::GetProcessHeap(), 0, pszName);
    return name;
}

bool CX11ClipboardTool::WaitFor(bool (*pfnTest)(void*), void* pParam, int nTimeoutMs)
{
    const ULONGLONG nEnd = ::GetTickCount64() + static_cast<ULONGLONG>(nTimeoutMs);
    for (;;)
    {
        // Testing before looking at the clock gives even a timeout of 0 one test, and counts a
        // result that came during the last sleep of up to 20 ms.
        if (pfnTest(pParam))
        {
            return true;
        }
        if (::GetTickCount64() >= nEnd)
        {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

bool CX11ClipboardTool::StartScript(const CString& strScript)
{
    const std::string hostScript = HostPath(strScript);
    if (hostScript.empty())
    {
        return false;
    }
    // CreateProcessW may write into its command line, so it needs a modifiable string. The quotes
    // keep a path with spaces one argument.
    CString strLine = L"sh \"" + CString(hostScript.c_str()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // For a host program Wine fills the two handles with whatever its stack
    // held: closing them closed unrelated handles of this process (measured:
    // its standard output). They are left alone.
    return ::CreateProcessW(kShell, strLine.GetBuffer(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &process) != FALSE;
}

bool CX11ClipboardTool::FileExists(const CString& strPath)
{
    return ::GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

bool CX11ClipboardTool::ReadFileBytes(const CString& strPath, std::string& bytes)
{
    const HANDLE hFile =
        ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
    {
        bytes.append(buffer, nRead);
    }
    ::CloseHandle(hFile);
    return true;
}

bool CX11ClipboardTool::WriteFileBytes(const CString& strPath, const std::string& bytes)
{
    const HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD nWritten = 0;
    const BOOL bOk = ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
    // A short write counts as a failure, so no half-written script is started.
    return bOk && nWritten == bytes.size();
}
