#include "DataCenter.h"

#include "Shared/core/FileUtils.h"

namespace
{
CDataCenter* g_pInstance = nullptr;
} // namespace

CDataCenter::CDataCenter(bool bPrimaryInstance, CLanguage* pLanguage)
    : m_bPrimaryInstance(bPrimaryInstance), m_pLanguage(pLanguage)
{
    g_pInstance = this;
}

CDataCenter::~CDataCenter()
{
    if (g_pInstance == this)
    {
        g_pInstance = nullptr;
    }
}

CDataCenter* CDataCenter::GetInstance()
{
    return g_pInstance;
}

int CDataCenter::OpenFile(const CString& strPath, CWnd*)
{
    if (!FileExists(strPath))
    {
        return 1;
    }
    m_strFilePath = strPath;
    return 0;
}

bool CDataCenter::CreateFile(const CString& strPath, CWnd*)
{
    m_strFilePath = strPath;
    return true;
}

bool CDataCenter::FindItemIdByLink(LPCWSTR, CRecordId&) const
{
    return false;
}
