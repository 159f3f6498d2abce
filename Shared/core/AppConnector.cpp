#include "AppConnector.h"

namespace
{
// Set once on the user-interface thread before other threads exist.
CAppConnector* g_pAppConnector = nullptr;
} // namespace

CAppConnector::CAppConnector()
{
    g_pAppConnector = this;
}

CAppConnector::~CAppConnector()
{
    if (g_pAppConnector == this)
    {
        g_pAppConnector = nullptr;
    }
}

int CAppConnector::AddTempFile(LPCWSTR /*pszPath*/, bool /*bWipe*/)
{
    return -1;
}

void CAppConnector::WatchOpenedAttachment(const CExternalFileInfo& /*info*/)
{
}

bool CAppConnector::DialPhoneNumber(HWND /*hWndParent*/, const CString& /*strNumber*/,
                                    const CString& /*strCalledParty*/)
{
    return false;
}

void CAppConnector::OpenOptionsDialog(HWND /*hWndParent*/, int /*nPage*/)
{
}

CString CAppConnector::GetDictionariesDownloadAddress()
{
    return CString();
}

CAppConnector* GetAppConnector()
{
    return g_pAppConnector;
}

CString GetProductShortName()
{
    if (g_pAppConnector == nullptr)
    {
        return CString();
    }
    CString strTitle = g_pAppConnector->GetAppTitle();
    int nBlank = strTitle.Find(L' ');
    return nBlank >= 0 ? strTitle.Left(nBlank) : strTitle;
}

int CAppConnector::EditAlarm(CAlarmInfo&, CWnd*)
{
    return 2;
}

bool CAppConnector::ChooseInternalLink(CWnd*, CLanguage*, CString&, CString&)
{
    return false;
}

// ---- objects, attachments and drag and drop ----

int CAppConnector::EditEditorHyperlink(CWnd* /*pParent*/, CString& /*strAddress*/, CString& /*strText*/)
{
    return IDCANCEL;
}

CString CAppConnector::SelectFileLinks(CWnd* /*pParent*/)
{
    return CString();
}

// ---- end of objects, attachments and drag and drop ----
