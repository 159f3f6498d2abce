/*
 * Opens links, files and folders through the shell, falling back from one method to the next until
 * one succeeds. A link is first sorted into e-mail address, file link or anything else; file links
 * end in LaunchFile, the others go to the shell's "open" and reach LaunchFile just as a last
 * resort. Shell calls go through the shared shell layer, and each method reports failure as false
 * so that its caller can try the next. Separate helpers expand environment variables, fetch system
 * error messages and scan narrow text.
 */
#include "Launcher.h"

#include "FileUtils.h"
#include "Logger.h"
#include "ShellLayer.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
bool ContainsNoCase(const CString& strText, LPCWSTR pszPart)
{
    CString strLower = strText;
    strLower.MakeLower();
    CString strPart = pszPart;
    strPart.MakeLower();
    return strLower.Find(strPart) >= 0;
}

bool IsEmailAddress(const CString& strLink)
{
    return strLink.Find(L'.') >= 0 && strLink.Find(L'@') >= 1 && strLink.Find(L'/') < 0;
}

// True means the caller must stop; the refusal has then been logged.
bool IsRefusedPath(const CString& strPath)
{
    if (strPath.Find(L'"') < 0)
    {
        return false;
    }
    LogPrintf(L"Error: Refused to open %s: it contains a double quote", strPath.GetString());
    return true;
}

CString WithoutSurroundingQuotes(const CString& strText)
{
    const int n = strText.GetLength();
    // The minimum length of 2 keeps a lone quote from counting as both the opening and the closing
    // one. One pair at most is removed, so quotes further inside remain for IsRefusedPath to find.
    return n >= 2 && strText[0] == L'"' && strText[n - 1] == L'"' ? strText.Mid(1, n - 2) : strText;
}

// True when the file link was handled as a file; false to open it as a link.
bool OpenFileLink(const CString& strLink)
{
    const CString strText = WithoutSurroundingQuotes(strLink);
    CString strLower = strText;
    strLower.MakeLower();
    CString strPath = strText.Mid(strLower.Find(L"file://") + 7);
    CShellLayer& shell = GetShellLayer();
    // A path with neither an extension nor an existing folder behind it is left to the caller to
    // open as a link.
    if (ExtractFileExtension(strPath).IsEmpty() && !shell.FolderExists(strPath))
    {
        return false;
    }
    if (!shell.FileExists(strPath) && !shell.FolderExists(strPath))
    {
        strPath = shell.CorrectPortablePath(strPath);
    }
    // The result is not passed on: once the link counts as a file, OpenLink does not try it again
    // as a link, even if launching fails.
    LaunchFile(strPath);
    return true;
}

void OpenWithShell(const CString& strLink, HWND hOwner)
{
    // ShellExecute reports success with a value above 32; lower values are error codes.
    if (GetShellLayer().ShellExecute(hOwner, L"open", strLink, SW_SHOW) > 32)
    {
        return;
    }
    // Hands the link to the program registered for "htm" when the shell cannot open it by itself.
    if (LaunchWithAssociation(strLink, L"htm"))
    {
        return;
    }
    LogPrintf(L"Warning: Failed to get the system %s association.", strLink.GetString());
    LaunchFile(strLink);
}

// Runs one verb and turns both an error code and an exception into false, so the caller can go on.
// pszFailure must take the path as %s and then the code as %d, pszException just the path. A null
// verb asks the shell for the file type's default action.
bool TryShellExecute(const CString& strPath, LPCWSTR pszVerb, LPCWSTR pszFailure, LPCWSTR pszException)
{
    CShellLayer& shell = GetShellLayer();
    try
    {
        const INT_PTR nResult = shell.ShellExecute(shell.GetDesktopWindow(), pszVerb, strPath, SW_SHOW);
        if (nResult > 32)
        {
            return true;
        }
        LogPrintf(pszFailure, strPath.GetString(), static_cast<int>(nResult));
    }
    catch (...)
    {
        LogPrintf(pszException, strPath.GetString());
    }
    return false;
}

bool Explore(const CString& strPath)
{
    if (TryShellExecute(strPath, L"explore",
                        L"Warning: Cannot launch file %s using ShellExecute Explore method (error code = %d)",
                        L"Error: Cuaght general exception on attempt to launch file using the ShellExecute [explore] "
                        L"method. File path - %s"))
    {
        return true;
    }
    LogPrintf(L"Error: Cannot launch file %s. I give up...", strPath.GetString());
    return false;
}

void RemovePlaceholder(CString& strCommand)
{
    // The quoted form is tried first, because removing a bare %1 from it would leave an empty pair
    // of quotes. The command "app.exe" "%1" thus loses 4 characters, and app.exe %1 loses 2. Just
    // the first placeholder is removed, and a command without one stays unchanged.
    int nAt = strCommand.Find(L"\"%1\"");
    int nLength = 4;
    if (nAt < 0)
    {
        nAt = strCommand.Find(L"%1");
        nLength = 2;
    }
    if (nAt >= 0)
    {
        strCommand.Delete(nAt, nLength);
    }
}
} // namespace

void OpenLink(const CString& strLink, HWND hOwner)
{
    try
    {
        if (hOwner == nullptr)
        {
            hOwner = GetShellLayer().GetDesktopWindow();
        }
        // The surrounding quotes are stripped for this test alone, so a fully quoted link is
        // accepted while one with a quote inside is refused.
        if (IsRefusedPath(WithoutSurroundingQuotes(strLink)))
        {
            return;
        }
        if (IsEmailAddress(strLink))
        {
            OpenWithShell(ContainsNoCase(strLink, L"mailto:") ? strLink : L"mailto:" + strLink, hOwner);
            return;
        }
        if (!ContainsNoCase(strLink, L"file://"))
        {
            // Text with a colon or a double slash is passed on unchanged, so "C:\a.txt" does not
            // get the web prefix.
            const bool bBare = strLink.Find(L':') < 0 && strLink.Find(L"//") < 0;
            OpenWithShell(bBare ? L"http://" + strLink : strLink, hOwner);
            return;
        }
        if (!OpenFileLink(strLink))
        {
            OpenWithShell(strLink, hOwner);
        }
    }
    catch (...)
    {
    }
}

bool LaunchFile(const CString& strPath)
{
    if (IsRefusedPath(strPath))
    {
        return false;
    }
    // Folders go straight to the "explore" verb; the file methods below are not tried for them.
    if (GetShellLayer().FolderExists(strPath))
    {
        return Explore(strPath);
    }
    // The order matters, as the first success ends the chain: the extended call, the registered
    // program, the "open" verb, the default verb, and finally Explore.
    if (LaunchWithShellExecuteEx(strPath) || LaunchWithAssociation(strPath, ExtractFileExtension(strPath)))
    {
        return true;
    }
    if (TryShellExecute(strPath, L"open",
                        L"Warning: Cannot launch file %s using ShellExecute method (error code = %d)",
                        L"Error: Cuaght general exception on attempt to launch file using the ShellExecute [open] "
                        L"method. File path - %s") ||
        TryShellExecute(strPath, nullptr,
                        L"Warning: Cannot launch file %s using ShellExecute NULL method (error code = %d)",
                        L"Error: Cuaght general exception on attempt to launch file using the ShellExecute [open] "
                        L"method. File path - %s"))
    {
        return true;
    }
    return Explore(strPath);
}

bool LaunchWithShellExecuteEx(const CString& strPath)
{
    CShellLayer& shell = GetShellLayer();
    try
    {
        // Kept in a named variable because info stores just a pointer to its text, which must stay
        // valid through the call.
        const CString strFolder = shell.GetMyDocumentsFolder();
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        // No shell error box: a failure goes on to the next method (Wine
        // fails this one for files without an item list).
        info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = strPath.GetString();
        info.lpDirectory = strFolder.GetString();
        info.nShow = SW_SHOW;
        if (shell.ShellExecuteEx(info))
        {
            return true;
        }
        // Read directly after the failed call, before other work can replace the thread's last
        // error.
        const DWORD dwError = shell.GetLastError();
        LogPrintf(L"Error: Cannot launch file %s using ShellExecuteEx method. Error code = %d (%s)",
                  strPath.GetString(), static_cast<int>(dwError), GetLastErrorText().GetString());
    }
    catch (...)
    {
        LogPrintf(L"Error: Cannot launch file %s using ShellExecuteEx method. Error code = %d", strPath.GetString(),
                  static_cast<int>(shell.GetLastError()));
    }
    return false;
}

CString GetAssociationCommand(const CString& strExtension)
{
    // Accepts both "htm" and ".htm" and looks up ".htm" for either.
    const CString strDotted = strExtension.Left(1) == L"." ? strExtension : L"." + strExtension;
    CShellLayer& shell = GetShellLayer();
    CString strType;
    // The lookup takes two steps: the default value of the extension's key names a file type, and
    // the "shell\open\command" key below that type holds the command.
    if (!shell.ReadClassesRootDefault(strDotted, strType))
    {
        LogPrintf(L"Error: Failed to get the %s registry association - HKCR entry doesn't exists.",
                  strDotted.GetString());
        return CString();
    }
    CString strCommand;
    if (!shell.ReadClassesRootDefault(strType + L"\\shell\\open\\command", strCommand))
    {
        return CString();
    }
    RemovePlaceholder(strCommand);
    return strCommand;
}

bool LaunchWithAssociation(const CString& strPath, const CString& strExtension)
{
    // The command only shows that a program is registered; its text is not used for the launch.
    // The shell picks the program from the class set below, so a link can be opened as "htm"
    // whatever its own ending.
    if (GetAssociationCommand(strExtension).IsEmpty())
    {
        return false;
    }
    CShellLayer& shell = GetShellLayer();
    try
    {
        const CString strClass = strExtension.Left(1) == L"." ? strExtension : L"." + strExtension;
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_CLASSNAME;
        info.lpClass = strClass.GetString();
        info.lpVerb = L"open";
        info.lpFile = strPath.GetString();
        info.nShow = SW_SHOW;
        if (shell.ShellExecuteEx(info))
        {
            return true;
        }
        LogPrintf(L"Error: Cannot launch file %s using the file association (error code = %d)", strPath.GetString(),
                  static_cast<int>(shell.GetLastError()));
    }
    catch (...)
    {
    }
    return false;
}

CString ExpandEnvironmentVariables(const CString& strText)
{
    std::vector<wchar_t> buffer(MAX_PATH, 0);
    DWORD nNeeded = ExpandEnvironmentStringsW(strText, buffer.data(), static_cast<DWORD>(buffer.size()));
    // The returned count includes the terminator. If 300 units are needed, the first buffer of 260
    // is too small and the second call gets one of exactly 300.
    if (nNeeded > buffer.size())
    {
        buffer.assign(nNeeded, 0);
        nNeeded = ExpandEnvironmentStringsW(strText, buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    // Zero means the expansion failed; the text is then returned unexpanded.
    return nNeeded == 0 ? strText : CString(buffer.data());
}

CString GetLastErrorText()
{
    // Must be the first call here, since later system calls may overwrite the error code.
    DWORD error = GetLastError();
    if (error == 0)
    {
        return CString();
    }
    LPWSTR pBuffer = nullptr;
    // The system allocates the message buffer, so it must be released with LocalFree once the text
    // is copied. Inserts are ignored because no arguments are supplied for placeholders in the
    // message.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 1033, reinterpret_cast<LPWSTR>(&pBuffer), 0, nullptr);
    CString text;
    if (n != 0 && pBuffer != nullptr)
    {
        text = CString(pBuffer, static_cast<int>(n));
    }
    if (pBuffer != nullptr)
    {
        LocalFree(pBuffer);
    }
    return text;
}

int ScanNarrowText(const char* pszText, const char* pszFormat, ...)
{
    // A null text or format counts as no target filled. The further arguments must be pointers
    // that match the format, as with sscanf.
    if (pszText == nullptr || pszFormat == nullptr)
    {
        return 0;
    }
    va_list args;
    va_start(args, pszFormat);
    int n = vsscanf(pszText, pszFormat, args);
    va_end(args);
    return n;
}
