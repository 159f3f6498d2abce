/*
 * Declares the root of the WinInet handle chain: a session yields connections, and these yield
 * requests.
 */
#pragma once

#include "CString.h"

#include <windows.h>
#include <wininet.h>

class CHttpConnection;

// One WinInet session handle. Failures throw CInternetException.
class CInternetSession
{
public:
    // By default the proxy settings come from the system's configuration.
    explicit CInternetSession(LPCWSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCWSTR pstrProxyName = nullptr,
                              LPCWSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    virtual ~CInternetSession();

    // Copying is barred because both objects would close the same handle.
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // The caller owns the returned connection and deletes it before the session.
    CHttpConnection* GetHttpConnection(LPCWSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCWSTR pstrUserName = nullptr, LPCWSTR pstrPassword = nullptr);

    BOOL SetOption(DWORD dwOption, DWORD dwValue);
    // Afterwards the handle is null and this object cannot reopen it.
    virtual void Close();

    DWORD_PTR GetContext() const { return m_dwContext; }
    // Lets the session be passed straight to WinInet functions; ownership stays here.
    operator HINTERNET() const { return m_hSession; }

private:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_dwContext;
};
