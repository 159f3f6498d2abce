/*
 * Gives an account full access to a file by changing the file's security settings, and can start
 * the program again with administrator rights for that purpose. GrantFileAccess finds the SID,
 * reads the descriptor as text, and lets ApplyAccess change the owner and then the access list.
 * The descriptor is read again afterwards so that the report shows old and new side by side. The
 * number in a GrntAccss line tells which step failed.
 */
#include "FileAccess.h"

#include "Shared/core/Logger.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>

namespace
{
CString ReadProcessAccountSid(DWORD& dwError)
{
    dwError = 0;
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
    {
        dwError = GetLastError();
        return CString();
    }
    // A SID takes at most 68 bytes, so the block has room for TOKEN_USER and the SID stored behind
    // it.
    BYTE buffer[512];
    DWORD size = 0;
    CString sid;
    if (GetTokenInformation(hToken, TokenUser, buffer, sizeof(buffer), &size))
    {
        LPWSTR pszSid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &pszSid))
        {
            sid = pszSid;
            LocalFree(pszSid);
        }
    }
    if (sid.IsEmpty())
    {
        // Read before CloseHandle, which may replace the error code.
        dwError = GetLastError();
    }
    CloseHandle(hToken);
    return sid;
}

bool ReadDescriptorText(const CString& strPath, CString& strText, DWORD& dwError)
{
    // Windows shows the SACL only to a caller with the security privilege, so without it the read
    // fails and GrantFileAccess changes nothing.
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    dwError = GetNamedSecurityInfoW(strPath, SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr, &pDescriptor);
    if (dwError != ERROR_SUCCESS)
    {
        return false;
    }
    LPWSTR pszText = nullptr;
    bool ok = ConvertSecurityDescriptorToStringSecurityDescriptorW(pDescriptor, SDDL_REVISION_1, what, &pszText,
                                                                   nullptr) != FALSE;
    if (ok)
    {
        strText = pszText;
        LocalFree(pszText);
    }
    else
    {
        // Read before the LocalFree below, which may replace the error code.
        dwError = GetLastError();
    }
    LocalFree(pDescriptor);
    return ok;
}

// Folders whose files stay owned by the system: the Windows folder and the
// program folders. Compared as path prefixes, ignoring case.
bool IsInSystemLocation(const CString& strPath)
{
    const int folders[] = {CSIDL_WINDOWS, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86};
    for (int nFolder : folders)
    {
        wchar_t szFolder[MAX_PATH] = {};
        // A folder that is not available is passed over. An empty name would turn into the prefix
        // "\" below and match network paths.
        if (FAILED(SHGetFolderPathW(nullptr, nFolder, nullptr, SHGFP_TYPE_CURRENT, szFolder)) || szFolder[0] == 0)
        {
            continue;
        }
        CString strFolder = szFolder;
        if (strFolder.Right(1) != L"\\")
        {
            strFolder += L'\\';
        }
        if (strPath.GetLength() >= strFolder.GetLength() &&
            strPath.Left(strFolder.GetLength()).CompareNoCase(strFolder) == 0)
        {
            return true;
        }
    }
    return false;
}

// The account's SID from the process token, else the administrators group;
// the caller frees it with LocalFree.
PSID ReadAccountSid(const CString& strPath)
{
    DWORD dwError = 0;
    CString sidText = ReadProcessAccountSid(dwError);
    if (sidText.IsEmpty())
    {
        ReportAccessLine(L"GrntAccss ERR: 0-0, error code - %d, on file %s", static_cast<int>(dwError),
                         strPath.GetString());
        sidText = L"BA";
    }
    // Stays null when the conversion fails; GrantFileAccess tests for that before it applies
    // anything.
    PSID pSid = nullptr;
    ConvertStringSidToSidW(sidText, &pSid);
    return pSid;
}

// Adds one full-access entry for the SID to the file's DACL, keeping the
// entries it has; outside system locations the SID also becomes the owner.
bool ApplyAccess(const CString& strPath, PSID pSid, PACL pOldDacl)
{
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    // Adds to the rights the SID already has, where SET_ACCESS would replace its entries.
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    // With TRUSTEE_IS_SID this field carries the SID pointer instead of a name, hence the cast.
    access.Trustee.ptstrName = static_cast<LPWSTR>(pSid);
    PACL pNewDacl = nullptr;
    DWORD dwError = SetEntriesInAclW(1, &access, pOldDacl, &pNewDacl);
    if (dwError != ERROR_SUCCESS)
    {
        ReportAccessLine(L"GrntAccss ERR: 1, error code - %d, on file %s", static_cast<int>(dwError),
                         strPath.GetString());
        return false;
    }
    bool ok = true;
    LPWSTR pszPath = const_cast<LPWSTR>(strPath.GetString());
    if (!IsInSystemLocation(strPath))
    {
        // The owner comes before the access list, because an owner may rewrite the list even when
        // no entry in it allows that. If this step fails, the list is left alone.
        dwError = SetNamedSecurityInfoW(pszPath, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, pSid, nullptr, nullptr,
                                        nullptr);
        if (dwError != ERROR_SUCCESS)
        {
            ReportAccessLine(L"GrntAccss ERR: 2, error code - %d, on file %s", static_cast<int>(dwError),
                             strPath.GetString());
            ok = false;
        }
    }
    if (ok)
    {
        dwError = SetNamedSecurityInfoW(pszPath, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        pNewDacl, nullptr);
        if (dwError != ERROR_SUCCESS)
        {
            ReportAccessLine(L"GrntAccss ERR: 3, error code - %d, on file %s", static_cast<int>(dwError),
                             strPath.GetString());
            ok = false;
        }
    }
    LocalFree(pNewDacl);
    return ok;
}
} // namespace

void ReportAccessLine(LPCWSTR pszFormat, ...)
{
    CString text;
    va_list args;
    va_start(args, pszFormat);
    text.FormatV(pszFormat, args);
    va_end(args);
    // The finished text goes in as an argument here and in the log call, so a percent sign in a
    // path is not read as a placeholder.
    wprintf(L"%ls\n", text.GetString());
    fflush(stdout);
    OutputDebugStringW(text + L"\n");
    LogPrintf(L"%s", text.GetString());
}

bool GrantFileAccess(const CString& strPath)
{
    PSID pSid = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    bool ok = false;
    try
    {
        pSid = ReadAccountSid(strPath);
        CString oldText;
        DWORD dwError = 0;
        if (!ReadDescriptorText(strPath, oldText, dwError))
        {
            ReportAccessLine(L"GrntAccss ERR: 0-1, error code - %d, on file %s", static_cast<int>(dwError),
                             strPath.GetString());
        }
        else
        {
            PACL pDacl = nullptr;
            // pDacl points into pDescriptor, so the descriptor has to live until ApplyAccess is
            // done, and pDacl is not freed by itself.
            dwError = GetNamedSecurityInfoW(strPath, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            &pDacl, nullptr, &pDescriptor);
            ok = dwError == ERROR_SUCCESS && pSid != nullptr && ApplyAccess(strPath, pSid, pDacl);
        }
        CString newText;
        if (ok && ReadDescriptorText(strPath, newText, dwError))
        {
            ReportAccessLine(L"Security descriptor on file %s, OLD:\n%s\n\nNEW:\n%s", strPath.GetString(),
                             oldText.GetString(), newText.GetString());
        }
        if (ok)
        {
            ReportAccessLine(L"Granted access to file %s", strPath.GetString());
        }
    }
    catch (...)
    {
        ok = false;
    }
    // LocalFree accepts null, so the paths that stopped early need no tests here.
    LocalFree(pDescriptor);
    LocalFree(pSid);
    return ok;
}

bool RelaunchElevatedForPermissions(const CString& strDataFilePath)
{
    wchar_t exePath[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    // A path that does not fit is cut and the buffer size returned, so n equal to MAX_PATH means a
    // truncated name.
    if (n == 0 || n >= MAX_PATH)
    {
        return false;
    }
    // The path needs no quotes: InitInstance takes everything behind the first blank after the
    // switch, further blanks included.
    CString parameters = L"/InitPermissionsOnInstall " + strDataFilePath;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // Without this flag hProcess would not be filled in, and there would be nothing to wait for.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = exePath;
    info.lpParameters = parameters;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr)
    {
        return false;
    }
    // Only the end of the process is awaited; its exit code is not read, so true says that it ran,
    // not what it achieved.
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return true;
}
