#pragma once

#include "CString.h"

#include <windows.h>
#include <wininet.h>

// One HTTP request and its response; owns the request handle. Failures throw
// CInternetException.
class CHttpFile
{
public:
    CHttpFile(HINTERNET hRequest, DWORD_PTR dwContext);
    virtual ~CHttpFile();

    CHttpFile(const CHttpFile&) = delete;
    CHttpFile& operator=(const CHttpFile&) = delete;

    // Headers are CRLF-terminated lines; dwModifiers as for HttpAddRequestHeaders.
    BOOL AddRequestHeaders(LPCWSTR pstrHeaders, DWORD dwModifiers = HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    BOOL SendRequest();
    BOOL SetOption(DWORD dwOption, DWORD dwValue);

    // HTTP_QUERY_* text of the response (or of the request with
    // HTTP_QUERY_FLAG_REQUEST_HEADERS); FALSE when absent.
    BOOL QueryInfo(DWORD dwInfoLevel, CString& strValue) const;
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;

    // Up to nCount bytes of the body; 0 at its end.
    UINT Read(void* lpBuf, UINT nCount);

    virtual void Close();

    operator HINTERNET() const { return m_hRequest; }

private:
    HINTERNET m_hRequest;
    DWORD_PTR m_dwContext;
};
