#pragma once

#include "CString.h"

#include <windows.h>
#include <wininet.h>

// Service types reported by AfxParseURL.
const DWORD AFX_INET_SERVICE_UNK = 0x1000;
const DWORD AFX_INET_SERVICE_FILE = 0x1001;
const DWORD AFX_INET_SERVICE_FTP = 0x0001;
const DWORD AFX_INET_SERVICE_HTTP = 0x0003;
const DWORD AFX_INET_SERVICE_HTTPS = 0x1002;

// Splits an absolute URL into service, server, object (path with query,
// "/" when empty) and port (the scheme's default when none is given).
// FALSE for text that is not an absolute URL.
BOOL AfxParseURL(LPCWSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject, INTERNET_PORT& nPort);
