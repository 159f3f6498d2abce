#pragma once

#include "CString.h"

#include <windows.h>
#include <wininet.h>

class CHttpFile;
class CInternetSession;

// HTTP connection to one server and port inside a session; created by
// CInternetSession::GetHttpConnection. Failures throw CInternetException.
class CHttpConnection
{
public:
    CHttpConnection(CInternetSession& session, LPCWSTR pstrServer, INTERNET_PORT nPort, LPCWSTR pstrUserName,
                    LPCWSTR pstrPassword, DWORD_PTR dwContext);
    virtual ~CHttpConnection();

    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // The caller owns the returned request and deletes it before the connection.
    CHttpFile* OpenRequest(LPCWSTR pstrVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCWSTR* ppstrAcceptTypes = nullptr, LPCWSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);

    virtual void Close();

    const CString& GetServerName() const { return m_strServer; }
    operator HINTERNET() const { return m_hConnection; }

private:
    HINTERNET m_hConnection = nullptr;
    CString m_strServer;
};
