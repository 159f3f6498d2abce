#include "Shared/core/ConfigFileSaver.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/FileUtils.h"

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
    TempResult result = TempResult::NotWritten;
    if (!strTarget.IsEmpty() && CreateTempFile(strTarget, strTempPath))
    {
        result = SaveThroughTemp(file, strTarget, strTempPath);
        file.SetFileName(strTarget);
        if (result != TempResult::Saved)
        {
            DeleteFileW(strTempPath);
        }
    }
    switch (result)
    {
    case TempResult::Saved:
        return true;
    case TempResult::NotReplaced:
        return false;
    case TempResult::NotWritten:
        break;
    }
    return file.Save();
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

CConfigFileSaver::TempResult CConfigFileSaver::SaveThroughTemp(CConfigFile& file, const CString& strTarget,
                                                               const CString& strTempPath)
{
    file.SetFileName(strTempPath);
    if (!file.Save())
    {
        return TempResult::NotWritten;
    }
    return MoveTempOver(strTarget, strTempPath) ? TempResult::Saved : TempResult::NotReplaced;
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
