#include "ExternalFilesMgr.h"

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

void CExternalFilesMgr::DeleteTempFiles()
{
}

void CExternalFilesMgr::StopMonitor()
{
}
