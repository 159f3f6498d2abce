/*
 * Builds the whole settings text in memory before handing its bytes to the inherited Write, so a
 * failure while building returns false with no write begun.
 */
#include "Shared/core/ConfigFileSaver.h"

#include "Shared/core/ConfigFile.h"
#include "Shared/core/Logger.h"

namespace
{
void LogSaveError(const CString& strPath)
{
    LogPrintf(L"Error: An error ocurred on saving configuration file %s", strPath.GetString());
}
} // namespace

bool CConfigFileSaver::Save(CConfigFile& file)
{
    const CString strTarget = file.GetFileName();
    CString strText;
    try
    {
        strText = file.BuildText();
    }
    catch (...)
    {
        LogSaveError(strTarget);
        return false;
    }
    // GetLength leaves out the terminator, so none is passed on; a text of 3 units gives 6 bytes.
    const UINT nBytes = static_cast<UINT>(strText.GetLength()) * sizeof(wchar_t);
    return Write(strTarget, reinterpret_cast<const BYTE*>(strText.GetString()), nBytes);
}

bool CConfigFileSaver::WriteContent(const CString& strPath, const BYTE* pData, UINT nBytes)
{
    if (CReplacingFileWriter::WriteContent(strPath, pData, nBytes))
    {
        return true;
    }
    LogSaveError(strPath);
    return false;
}
