/*
 * Splits a URL with WinINet and maps its scheme to a service code. The outputs are reset before
 * any parsing, so text that cannot be cracked leaves the unknown service, empty strings and port
 * 0. A URL that cracks but has an unmapped scheme or no host also returns FALSE, with its outputs
 * filled in.
 */
#include "AfxParseURL.h"

#include <wininet.h>

#include <vector>

namespace
{
DWORD ServiceOfScheme(INTERNET_SCHEME scheme)
{
    switch (scheme)
    {
    case INTERNET_SCHEME_HTTP:
        return AFX_INET_SERVICE_HTTP;
    case INTERNET_SCHEME_HTTPS:
        return AFX_INET_SERVICE_HTTPS;
    case INTERNET_SCHEME_FTP:
        return AFX_INET_SERVICE_FTP;
    case INTERNET_SCHEME_FILE:
        return AFX_INET_SERVICE_FILE;
    default:
        return AFX_INET_SERVICE_UNK;
    }
}
} // namespace

BOOL AfxParseURL(LPCWSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject, INTERNET_PORT& nPort)
{
    dwServiceType = AFX_INET_SERVICE_UNK;
    strServer.Empty();
    strObject.Empty();
    nPort = 0;
    if (pstrURL == nullptr || *pstrURL == 0)
    {
        return FALSE;
    }
    // No part is longer than the whole URL, so this length, terminator included, fits each buffer.
    const size_t nLength = wcslen(pstrURL) + 1;
    std::vector<wchar_t> host(nLength, 0);
    std::vector<wchar_t> path(nLength, 0);
    std::vector<wchar_t> extra(nLength, 0);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(nLength);
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = static_cast<DWORD>(nLength);
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = static_cast<DWORD>(nLength);
    if (!InternetCrackUrlW(pstrURL, 0, 0, &parts))
    {
        return FALSE;
    }
    dwServiceType = ServiceOfScheme(parts.nScheme);
    strServer = host.data();
    // The query comes back apart from the path: "/a" and "?b=1" are joined to "/a?b=1".
    strObject = CString(path.data()) + extra.data();
    if (strObject.IsEmpty())
    {
        strObject = L"/";
    }
    nPort = parts.nPort;
    return dwServiceType != AFX_INET_SERVICE_UNK && !strServer.IsEmpty();
}
