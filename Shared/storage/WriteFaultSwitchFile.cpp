/*
 * Looks for the switch file before each write, length change and flush, and raises a disk-full
 * error while it exists. Nothing is remembered between calls, so failures can be turned on and off
 * during a run.
 */
#include "WriteFaultSwitchFile.h"

#include "Shared/framework/CException.h"

const wchar_t CWriteFaultSwitchFile::kVariable[] = L"QM_DATA_WRITE_FAULT";

CFile* CWriteFaultSwitchFile::CreateFromEnvironment()
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableW(kVariable, path, MAX_PATH);
    // A path too long for the buffer returns the size needed, at least MAX_PATH, and counts as
    // unset.
    return n > 0 && n < MAX_PATH ? new CWriteFaultSwitchFile(path) : nullptr;
}

CWriteFaultSwitchFile::CWriteFaultSwitchFile(const CString& strSwitchPath) : m_strSwitchPath(strSwitchPath)
{
}

void CWriteFaultSwitchFile::Write(const void* lpBuf, UINT nCount)
{
    FailWhenSwitchedOn();
    CFile::Write(lpBuf, nCount);
}

void CWriteFaultSwitchFile::SetLength(ULONGLONG dwNewLen)
{
    FailWhenSwitchedOn();
    CFile::SetLength(dwNewLen);
}

void CWriteFaultSwitchFile::Flush()
{
    FailWhenSwitchedOn();
    CFile::Flush();
}

void CWriteFaultSwitchFile::FailWhenSwitchedOn()
{
    if (::GetFileAttributesW(m_strSwitchPath) != INVALID_FILE_ATTRIBUTES)
    {
        CFileException::ThrowOsError(ERROR_DISK_FULL, GetFilePath());
    }
}
