#include "Shared/core/ReplacingFileWriter.h"

#include "Shared/core/FileUtils.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace
{
const UINT kMaxTempPathUnits = MAX_PATH;
const wchar_t kTempPrefix[] = L"cfg";

bool PathExists(const CString& strPath)
{
    return GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

// ReplaceFileW reports these when the old file may already be gone while the
// new content is still under the temporary name.
bool IsReplacementLeftBehind(DWORD dwError)
{
    return dwError == ERROR_UNABLE_TO_MOVE_REPLACEMENT || dwError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}
// A file that another process holds open without sharing write or delete
// access cannot be replaced. Finding that out first leaves nothing behind:
// some ReplaceFileW implementations leave a stray temporary file beside the
// target when they fail.
bool CanReplace(const CString& strTarget)
{
    HANDLE hFile = CreateFileW(strTarget, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    CloseHandle(hFile);
    return true;
}

// The folder of the target as GetTempFileNameW takes it.
CString TempFolderOf(const CString& strTarget)
{
    CString strFolder = ExtractFolderPath(strTarget);
    return strFolder.IsEmpty() ? CString(L".\\") : strFolder;
}

// The names GetTempFileNameW makes with the saver's prefix: "cfg", one to
// four hexadecimal digits, ".tmp".
bool IsTempFileName(LPCWSTR pszName)
{
    const size_t nLength = wcslen(pszName);
    if (nLength < 8 || nLength > 11 || _wcsnicmp(pszName, kTempPrefix, 3) != 0 ||
        _wcsicmp(pszName + nLength - 4, L".tmp") != 0)
    {
        return false;
    }
    for (size_t i = 3; i < nLength - 4; ++i)
    {
        if (!iswxdigit(pszName[i]))
        {
            return false;
        }
    }
    return true;
}

FILETIME ProcessStartTime()
{
    FILETIME creation = {};
    FILETIME exit = {};
    FILETIME kernel = {};
    FILETIME user = {};
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    return creation;
}

// Temporary files last written before this process started were left by a
// save that never finished; newer ones may belong to a save in progress.
void RemoveStaleTempFiles(const CString& strFolder)
{
    const FILETIME start = ProcessStartTime();
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(strFolder + kTempPrefix + L"*.tmp", &data);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return;
    }
    do
    {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsTempFileName(data.cFileName) &&
            CompareFileTime(&data.ftLastWriteTime, &start) < 0)
        {
            DeleteFileW(strFolder + data.cFileName);
        }
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
}
} // namespace

bool CReplacingFileWriter::Write(const CString& strTarget, const BYTE* pData, UINT nBytes)
{
    if (!strTarget.IsEmpty())
    {
        RemoveStaleTempFiles(TempFolderOf(strTarget));
    }
    CString strTempPath;
    if (strTarget.IsEmpty() || !CreateTempFile(strTarget, strTempPath))
    {
        return WriteContent(strTarget, pData, nBytes);
    }
    if (WriteContent(strTempPath, pData, nBytes) && MoveTempOver(strTarget, strTempPath))
    {
        return true;
    }
    DeleteFileW(strTempPath);
    return false;
}

bool CReplacingFileWriter::CreateTempFile(const CString& strTarget, CString& strTempPath)
{
    wchar_t szTemp[kMaxTempPathUnits] = {};
    if (GetTempFileNameW(TempFolderOf(strTarget), kTempPrefix, 0, szTemp) == 0)
    {
        return false;
    }
    strTempPath = szTemp;
    return true;
}

bool CReplacingFileWriter::WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD nWritten = 0;
    const bool bWritten =
        ::WriteFile(hFile, pData, nBytes, &nWritten, nullptr) && nWritten == nBytes && FlushFileBuffers(hFile);
    CloseHandle(hFile);
    return bWritten;
}

bool CReplacingFileWriter::MoveTempOver(const CString& strTarget, const CString& strTempPath)
{
    if (!PathExists(strTarget))
    {
        return MoveFileExW(strTempPath, strTarget, MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (!CanReplace(strTarget))
    {
        return false;
    }
    if (ReplaceFileW(strTarget, strTempPath, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    {
        return true;
    }
    if (IsReplacementLeftBehind(GetLastError()) && !PathExists(strTarget))
    {
        return MoveFileExW(strTempPath, strTarget, MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    return false;
}
