/*
 * Carries one HTTP request through its life: headers and options are set, SendRequest sends it,
 * then the query methods and Read fetch the response. SendRequest and Read throw on failure; the
 * other calls that return BOOL report it as FALSE.
 */
#include "CHttpFile.h"

#include "CInternetException.h"

#include <vector>

CHttpFile::CHttpFile(HINTERNET hRequest, DWORD_PTR dwContext) : m_hRequest(hRequest), m_dwContext(dwContext)
{
}

CHttpFile::~CHttpFile()
{
    Close();
}

BOOL CHttpFile::AddRequestHeaders(LPCWSTR pstrHeaders, DWORD dwModifiers)
{
    // A length of -1 makes WinInet measure the zero-terminated text itself.
    return HttpAddRequestHeadersW(m_hRequest, pstrHeaders, static_cast<DWORD>(-1), dwModifiers);
}

BOOL CHttpFile::SendRequest()
{
    if (!HttpSendRequestW(m_hRequest, nullptr, 0, nullptr, 0))
    {
        AfxThrowInternetException(m_dwContext);
    }
    return TRUE;
}

BOOL CHttpFile::SetOption(DWORD dwOption, DWORD dwValue)
{
    return InternetSetOptionW(m_hRequest, dwOption, &dwValue, sizeof(dwValue));
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& strValue) const
{
    strValue.Empty();
    DWORD nBytes = 0;
    HttpQueryInfoW(m_hRequest, dwInfoLevel, nullptr, &nBytes, nullptr);
    // The call without a buffer is meant to fail and report the size needed; any other outcome
    // means there is no text to fetch.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || nBytes == 0)
    {
        return FALSE;
    }
    // The size is in bytes, so 20 bytes give 11 elements, the last a spare terminator.
    std::vector<wchar_t> text(nBytes / sizeof(wchar_t) + 1, 0);
    if (!HttpQueryInfoW(m_hRequest, dwInfoLevel, text.data(), &nBytes, nullptr))
    {
        return FALSE;
    }
    strValue = text.data();
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
    dwStatusCode = 0;
    DWORD nSize = sizeof(dwStatusCode);
    return HttpQueryInfoW(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &nSize, nullptr);
}

UINT CHttpFile::Read(void* lpBuf, UINT nCount)
{
    DWORD nRead = 0;
    if (!InternetReadFile(m_hRequest, lpBuf, nCount, &nRead))
    {
        AfxThrowInternetException(m_dwContext);
    }
    return nRead;
}

void CHttpFile::Close()
{
    if (m_hRequest != nullptr)
    {
        InternetCloseHandle(m_hRequest);
        m_hRequest = nullptr;
    }
}
