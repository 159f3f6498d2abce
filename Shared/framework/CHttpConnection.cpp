/*
 * Opens a WinInet HTTP connection inside a session and creates requests on it. The constructor
 * either gets a handle or throws, and OpenRequest wraps each new request handle in a CHttpFile.
 * Close also runs from the destructor and does nothing the second time.
 */
#include "CHttpConnection.h"

#include "CHttpFile.h"
#include "CInternetException.h"
#include "CInternetSession.h"

CHttpConnection::CHttpConnection(CInternetSession& session, LPCWSTR pstrServer, INTERNET_PORT nPort,
                                 LPCWSTR pstrUserName, LPCWSTR pstrPassword, DWORD_PTR dwContext)
    : m_strServer(pstrServer)
{
    m_hConnection = InternetConnectW(session, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_HTTP, 0,
                                     dwContext);
    if (m_hConnection == nullptr)
    {
        // The destructor does not run after this throw, but there is no handle to release.
        AfxThrowInternetException(dwContext);
    }
}

CHttpConnection::~CHttpConnection()
{
    Close();
}

CHttpFile* CHttpConnection::OpenRequest(LPCWSTR pstrVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCWSTR* ppstrAcceptTypes, LPCWSTR pstrVersion,
                                        DWORD dwFlags)
{
    HINTERNET hRequest = HttpOpenRequestW(m_hConnection, pstrVerb, pstrObjectName, pstrVersion, pstrReferer,
                                          ppstrAcceptTypes, dwFlags, dwContext);
    if (hRequest == nullptr)
    {
        AfxThrowInternetException(dwContext);
    }
    // From here the CHttpFile owns the request handle and closes it.
    return new CHttpFile(hRequest, dwContext);
}

void CHttpConnection::Close()
{
    if (m_hConnection != nullptr)
    {
        InternetCloseHandle(m_hConnection);
        m_hConnection = nullptr;
    }
}
