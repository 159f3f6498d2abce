#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

#include <memory>

class CByteBuffer;
class CHttpConnection;
class CHttpFile;
class CInternetSession;

// One GET request over the framework's internet classes: session, connection
// and request are closed by the destructor, also after an exception. Only
// http and https addresses are accepted. Failures throw CInternetException.
class CHttpRequest
{
public:
    CHttpRequest();
    ~CHttpRequest();

    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // False (nothing opened) for an address that is not http or https.
    bool Open(const CString& strUrl, DWORD dwFlags);
    CHttpFile& File() { return *m_pFile; }

    // Sends the request; returns the status code.
    DWORD Send();

    // Appends the body in blocks of up to kReadBlockBytes; false when it
    // would pass nMaxBytes in total.
    bool ReadBody(CByteBuffer& buffer, ULONGLONG nMaxBytes);

    static const UINT kReadBlockBytes = 9999;

private:
    std::unique_ptr<CInternetSession> m_pSession;
    std::unique_ptr<CHttpConnection> m_pConnection;
    std::unique_ptr<CHttpFile> m_pFile;
};
