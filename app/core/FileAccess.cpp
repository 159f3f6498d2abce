#include "FileAccess.h"

#include "Shared/core/Logger.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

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
        dwError = GetLastError();
    }
    CloseHandle(hToken);
    return sid;
}

bool ReadDescriptorText(const CString& strPath, CString& strText, DWORD& dwError)
{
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
        dwError = GetLastError();
    }
    LocalFree(pDescriptor);
    return ok;
}

bool ApplyDescriptor(const CString& strPath, PSECURITY_DESCRIPTOR pDescriptor)
{
    if (!SetFileSecurityW(strPath, OWNER_SECURITY_INFORMATION, pDescriptor))
    {
        ReportAccessLine(L"GrntAccss ERR: 2, error code - %d, on file %s", static_cast<int>(GetLastError()),
                         strPath.GetString());
        return false;
    }
    const SECURITY_INFORMATION all = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                     DACL_SECURITY_INFORMATION;
    if (!SetFileSecurityW(strPath, all, pDescriptor))
    {
        ReportAccessLine(L"GrntAccss ERR: 3, error code - %d, on file %s", static_cast<int>(GetLastError()),
                         strPath.GetString());
        return false;
    }
    ReportAccessLine(L"Granted access to file %s", strPath.GetString());
    return true;
}
} // namespace

void ReportAccessLine(LPCWSTR pszFormat, ...)
{
    CString text;
    va_list args;
    va_start(args, pszFormat);
    text.FormatV(pszFormat, args);
    va_end(args);
    wprintf(L"%s\n", text.GetString());
    fflush(stdout);
    OutputDebugStringW(text + L"\n");
    LogPrintf(L"%s", text.GetString());
}

bool GrantFileAccess(const CString& strPath)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    bool ok = false;
    try
    {
        DWORD dwError = 0;
        CString sid = ReadProcessAccountSid(dwError);
        if (sid.IsEmpty())
        {
            ReportAccessLine(L"GrntAccss ERR: 0-0, error code - %d, on file %s", static_cast<int>(dwError),
                             strPath.GetString());
            sid = L"BA";
        }
        CString oldText;
        if (!ReadDescriptorText(strPath, oldText, dwError))
        {
            ReportAccessLine(L"GrntAccss ERR: 0-1, error code - %d, on file %s", static_cast<int>(dwError),
                             strPath.GetString());
            return false;
        }
        CString newText = L"O:" + sid + L"G:" + sid + L"D:(A;;FA;;;" + sid + L")";
        ReportAccessLine(L"Security descriptor on file %s, OLD:\n%s\n\nNEW:\n%s", strPath.GetString(),
                         oldText.GetString(), newText.GetString());
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(newText, SDDL_REVISION_1, &pDescriptor, nullptr))
        {
            ReportAccessLine(L"GrntAccss ERR: 1, error code - %d, on file %s", static_cast<int>(GetLastError()),
                             strPath.GetString());
            return false;
        }
        ok = ApplyDescriptor(strPath, pDescriptor);
    }
    catch (...)
    {
        ok = false;
    }
    if (pDescriptor != nullptr)
    {
        LocalFree(pDescriptor);
    }
    return ok;
}

bool RelaunchElevatedForPermissions(const CString& strDataFilePath)
{
    wchar_t exePath[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exePath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
    {
        return false;
    }
    CString parameters = L"/InitPermissionsOnInstall " + strDataFilePath;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = exePath;
    info.lpParameters = parameters;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr)
    {
        return false;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return true;
}
