/*
 * Keeps the log folder and owns the optional logger; the folder gets its closing backslash before
 * the logger is created, and an empty one creates none.
 */
#include "tools/ddbtool/ToolHost.h"

CToolHost::CToolHost(const CString& strLogFolder) : m_strLogFolder(strLogFolder)
{
    if (!m_strLogFolder.IsEmpty())
    {
        if (m_strLogFolder.Right(1) != L"\\")
        {
            m_strLogFolder += L"\\";
        }
        m_pLogger = std::make_unique<CLogger>(L"ddbtool.log");
    }
}

CToolHost::~CToolHost()
{
    m_pLogger.reset();
}

CString& CToolHost::GetDataFolder(CString& strFolder)
{
    strFolder = m_strLogFolder;
    return strFolder;
}
