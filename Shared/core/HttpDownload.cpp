#include "HttpDownload.h"

#include "ByteBuffer.h"
#include "Logger.h"

#include <windows.h>
#include <wininet.h>

#include <cstring>

namespace
{
DownloadFunction g_pfnDownload = nullptr;

bool IsHttpAddress(const CString& strUrl)
{
    return strUrl.Left(7).CompareNoCase(L"http://") == 0 || strUrl.Left(8).CompareNoCase(L"https://") == 0;
}

class CInternetHandle
{
public:
    explicit CInternetHandle(HINTERNET h) : m_h(h) {}
    ~CInternetHandle()
    {
        if (m_h != nullptr)
        {
            InternetCloseHandle(m_h);
        }
    }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;
    HINTERNET Get() const { return m_h; }

private:
    HINTERNET m_h;
};

void SetTimeouts(HINTERNET hSession)
{
    DWORD nTimeout = kDownloadTimeoutMs;
    InternetSetOptionW(hSession, INTERNET_OPTION_CONNECT_TIMEOUT, &nTimeout, sizeof(nTimeout));
    InternetSetOptionW(hSession, INTERNET_OPTION_SEND_TIMEOUT, &nTimeout, sizeof(nTimeout));
    InternetSetOptionW(hSession, INTERNET_OPTION_RECEIVE_TIMEOUT, &nTimeout, sizeof(nTimeout));
}

bool ReadBody(HINTERNET hRequest, CByteBuffer& buffer)
{
    BYTE chunk[16384];
    ULONGLONG nTotal = 0;
    for (;;)
    {
        DWORD nRead = 0;
        if (!InternetReadFile(hRequest, chunk, sizeof(chunk), &nRead))
        {
            return false;
        }
        if (nRead == 0)
        {
            return true;
        }
        if (nTotal + nRead > kMaxDownloadBytes)
        {
            return false;
        }
        if (buffer.Resize(nTotal + nRead) == nullptr)
        {
            return false;
        }
        memcpy(buffer.GetData() + nTotal, chunk, nRead);
        nTotal += nRead;
    }
}

bool WinInetDownload(const CString& strUrl, CByteBuffer& buffer)
{
    CInternetHandle session(InternetOpenW(L"Mozilla/5.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (session.Get() == nullptr)
    {
        return false;
    }
    SetTimeouts(session.Get());
    const DWORD nFlags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
    CInternetHandle request(InternetOpenUrlW(session.Get(), strUrl, nullptr, 0, nFlags, 0));
    if (request.Get() == nullptr)
    {
        return false;
    }
    DWORD nStatus = 0;
    DWORD nSize = sizeof(nStatus);
    if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &nStatus, &nSize, nullptr) ||
        nStatus != 200)
    {
        return false;
    }
    return ReadBody(request.Get(), buffer);
}
} // namespace

bool DownloadImage(const CString& strUrl, CByteBuffer& buffer)
{
    buffer.Free();
    if (!IsHttpAddress(strUrl))
    {
        return false;
    }
    bool bOk = false;
    try
    {
        bOk = g_pfnDownload != nullptr ? g_pfnDownload(strUrl, buffer) : WinInetDownload(strUrl, buffer);
    }
    catch (...)
    {
        bOk = false;
    }
    if (!bOk || buffer.GetSize() > kMaxDownloadBytes)
    {
        buffer.Free();
        LogPrintf(L"Error: Cannot download %s", strUrl.GetString());
        return false;
    }
    return true;
}

void SetDownloadFunction(DownloadFunction pfnDownload)
{
    g_pfnDownload = pfnDownload;
}
