#include "Shared/core/ConfigFileSaver.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"
#include "Shared/core/Logger.h"

#include <windows.h>

namespace
{
const UINT kMaxTempPathUnits = MAX_PATH;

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
} // namespace

bool CConfigFileSaver::Save(CConfigFile& file)
{
    const CString strTarget = file.GetFileName();
    CString strTempPath;
    if (strTarget.IsEmpty() || !CreateTempFile(strTarget, strTempPath))
    {
        return WriteFile(file, strTarget);
    }
    if (WriteFile(file, strTempPath) && MoveTempOver(strTarget, strTempPath))
    {
        return true;
    }
    DeleteFileW(strTempPath);
    return false;
}

bool CConfigFileSaver::CreateTempFile(const CString& strTarget, CString& strTempPath)
{
    CString strFolder = ExtractFolderPath(strTarget);
    if (strFolder.IsEmpty())
    {
        strFolder = L".\\";
    }
    wchar_t szTemp[kMaxTempPathUnits] = {};
    if (GetTempFileNameW(strFolder, L"cfg", 0, szTemp) == 0)
    {
        return false;
    }
    strTempPath = szTemp;
    return true;
}

bool CConfigFileSaver::WriteFile(const CConfigFile& file, const CString& strPath)
{
    try
    {
        const CString strText = file.BuildText();
        const UINT nBytes = static_cast<UINT>(strText.GetLength()) * sizeof(wchar_t);
        return WriteContent(strPath, reinterpret_cast<const BYTE*>(strText.GetString()), nBytes);
    }
    catch (...)
    {
        LogPrintf(L"Error: An error ocurred on saving configuration file %s", strPath.GetString());
        return false;
    }
}

bool CConfigFileSaver::WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool bWritten = false;
    if (hFile != INVALID_HANDLE_VALUE)
    {
        DWORD nWritten = 0;
        bWritten = ::WriteFile(hFile, pData, nBytes, &nWritten, nullptr) && nWritten == nBytes &&
                   FlushFileBuffers(hFile);
        CloseHandle(hFile);
    }
    if (!bWritten)
    {
        LogPrintf(L"Error: An error ocurred on saving configuration file %s", strPath.GetString());
    }
    return bWritten;
}

bool CConfigFileSaver::MoveTempOver(const CString& strTarget, const CString& strTempPath)
{
    if (!PathExists(strTarget))
    {
        return MoveFileExW(strTempPath, strTarget, MOVEFILE_WRITE_THROUGH) != FALSE;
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
