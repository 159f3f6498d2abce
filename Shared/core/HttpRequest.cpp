/*
 * Runs a single GET through the framework's session, connection and request objects. Open must
 * have returned true before File, Send or ReadBody is used, since they dereference the request it
 * creates; Send comes before ReadBody. The objects are kept in members, so the destructor closes
 * whatever was opened even when a later step throws.
 */
#include "HttpRequest.h"

#include "ByteBuffer.h"
#include "HttpClient.h"

#include "Shared/framework/AfxParseURL.h"
#include "Shared/framework/CHttpConnection.h"
#include "Shared/framework/CHttpFile.h"
#include "Shared/framework/CInternetSession.h"

#include <cstring>

CHttpRequest::CHttpRequest() = default;

// Defined here because the header only forward-declares the classes, and unique_ptr needs them
// complete to delete them.
CHttpRequest::~CHttpRequest()
{
    // Request before connection before session.
    m_pFile.reset();
    m_pConnection.reset();
    m_pSession.reset();
}

bool CHttpRequest::Open(const CString& strUrl, DWORD dwFlags)
{
    DWORD dwService = 0;
    CString strServer;
    CString strObject;
    INTERNET_PORT nPort = 0;
    if (!AfxParseURL(strUrl, dwService, strServer, strObject, nPort) ||
        (dwService != AFX_INET_SERVICE_HTTP && dwService != AFX_INET_SERVICE_HTTPS))
    {
        return false;
    }
    // Port 443 selects a secure connection even when the address says http.
    if (dwService == AFX_INET_SERVICE_HTTPS || nPort == INTERNET_DEFAULT_HTTPS_PORT)
    {
        dwFlags |= INTERNET_FLAG_SECURE;
    }
    m_pSession = std::make_unique<CInternetSession>(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG);
    const DWORD nTimeout = GetHttpTimeoutMs();
    m_pSession->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, nTimeout);
    m_pSession->SetOption(INTERNET_OPTION_SEND_TIMEOUT, nTimeout);
    m_pSession->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, nTimeout);
    m_pConnection.reset(m_pSession->GetHttpConnection(strServer, nPort));
    m_pFile.reset(m_pConnection->OpenRequest(L"GET", strObject, nullptr, 1, nullptr, nullptr, dwFlags));
    // Set again on the request: not every WinInet passes the session's values on.
    m_pFile->SetOption(INTERNET_OPTION_SEND_TIMEOUT, nTimeout);
    m_pFile->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, nTimeout);
    return true;
}

DWORD CHttpRequest::Send()
{
    m_pFile->SendRequest();
    // Starts at 0, which is outside 200..299, so a status that was not filled in counts as a
    // failure for both Fetch and WinInetDownload.
    DWORD dwStatus = 0;
    m_pFile->QueryInfoStatusCode(dwStatus);
    return dwStatus;
}

bool CHttpRequest::ReadBody(CByteBuffer& buffer, ULONGLONG nMaxBytes)
{
    BYTE block[kReadBlockBytes];
    for (;;)
    {
        const UINT nRead = m_pFile->Read(block, kReadBlockBytes);
        if (nRead == 0)
        {
            return true;
        }
        const ULONGLONG nTotal = buffer.GetSize();
        // The limit includes bytes already in the buffer. On false the earlier blocks stay there,
        // and the caller must discard them.
        if (nTotal + nRead > nMaxBytes || buffer.Resize(nTotal + nRead) == nullptr)
        {
            return false;
        }
        // GetData is called after Resize, because growing may move the storage.
        memcpy(buffer.GetData() + nTotal, block, nRead);
    }
}
