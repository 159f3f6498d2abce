/*
 * Opens a WinInet session and creates connections in it, passing its own context on to them and to
 * the exception thrown when opening fails.
 */
#include "CInternetSession.h"

#include "CHttpConnection.h"
#include "CInternetException.h"

CInternetSession::CInternetSession(LPCWSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCWSTR pstrProxyName,
                                   LPCWSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext)
{
    m_hSession = InternetOpenW(pstrAgent, dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
    if (m_hSession == nullptr)
    {
        AfxThrowInternetException(m_dwContext);
    }
}

CInternetSession::~CInternetSession()
{
    Close();
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCWSTR pstrServer, INTERNET_PORT nPort, LPCWSTR pstrUserName,
                                                     LPCWSTR pstrPassword)
{
    // The connection's constructor uses the session's handle at once, so the session must still be
    // open.
    return new CHttpConnection(*this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext);
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue)
{
    return InternetSetOptionW(m_hSession, dwOption, &dwValue, sizeof(dwValue));
}

void CInternetSession::Close()
{
    if (m_hSession != nullptr)
    {
        InternetCloseHandle(m_hSession);
        // Clearing the handle lets the destructor run Close again without closing it twice.
        m_hSession = nullptr;
    }
}
