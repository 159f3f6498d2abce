#include "ExternalFilesMgr.h"

#include <windows.h>

#include <vector>

namespace
{
CExternalFilesMgr* g_pInstance = nullptr;
} // namespace

CExternalFilesMgr::CExternalFilesMgr()
{
    g_pInstance = this;
}

CExternalFilesMgr::~CExternalFilesMgr()
{
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
}

CExternalFilesMgr* CExternalFilesMgr::GetInstance()
{
    return g_pInstance;
}

int CExternalFilesMgr::AddTempFile(const CString& strPath, bool bWipe)
{
    for (size_t i = 0; i < m_tempFiles.size(); ++i)
    {
        if (m_tempFiles[i].path.CompareNoCase(strPath) == 0)
        {
            m_tempFiles[i].wipe = m_tempFiles[i].wipe || bWipe;
            return static_cast<int>(i);
        }
    }
    m_tempFiles.push_back({strPath, bWipe});
    return static_cast<int>(m_tempFiles.size()) - 1;
}

void CExternalFilesMgr::WipeFile(const CString& strPath)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(hFile, &size))
    {
        const std::vector<BYTE> zeros(64 * 1024, 0);
        LONGLONG nLeft = size.QuadPart;
        while (nLeft > 0)
        {
            const DWORD nChunk = static_cast<DWORD>(nLeft < static_cast<LONGLONG>(zeros.size()) ? nLeft : zeros.size());
            DWORD nWritten = 0;
            if (!::WriteFile(hFile, zeros.data(), nChunk, &nWritten, nullptr) || nWritten == 0)
            {
                break;
            }
            nLeft -= nWritten;
        }
        ::FlushFileBuffers(hFile);
    }
    ::CloseHandle(hFile);
}

void CExternalFilesMgr::DeleteTempFiles()
{
    for (const TempFile& file : m_tempFiles)
    {
        if (file.wipe)
        {
            WipeFile(file.path);
        }
        ::DeleteFileW(file.path);
    }
    m_tempFiles.clear();
}

void CExternalFilesMgr::StopMonitor()
{
}
