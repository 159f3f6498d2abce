#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

class CByteBuffer;

// Largest body a request accepts, and the default time-out for connecting,
// sending and each receive.
const ULONGLONG kMaxDownloadBytes = 32ULL * 1024 * 1024;
const DWORD kDownloadTimeoutMs = 15000;

// Error replies of CHttpClient::Get; a bad status appends " - " and the code.
extern const wchar_t kHttpErrorOffline[];       // "HTTP_ERROR_OFFLINE"
extern const wchar_t kHttpCommunicationError[]; // "HTTP_COMMUNICATION_ERROR"

// Plain HTTP(S) GET of text replies. Holds no data: each request opens and
// closes its own session. Never throws.
class CHttpClient
{
public:
    CHttpClient();
    virtual ~CHttpClient();

    // The reply body as text (system ANSI code page), or one of the error
    // replies above. Only http and https addresses are fetched; a body
    // larger than nMaxBytes is a communication error.
    CString Get(const CString& strUrl, bool bTestOffline, ULONGLONG nMaxBytes = kMaxDownloadBytes);

protected:
    // The off-line test; a seam for tests.
    virtual bool IsOnline() const;
};

// A connection is reported and the system is not in off-line mode.
bool IsInternetAvailable();

// UTF-8 encodes the URL and writes every byte outside '!'..'~' as %XX
// (upper-case hex); everything else, '%' included, stays as it is.
void UrlEncodeQuery(CString& strUrl);

// Time-out of later requests, in milliseconds (process-wide; tests shorten it).
void SetHttpTimeoutMs(DWORD nTimeoutMs);
DWORD GetHttpTimeoutMs();
