/*
 * Downloads an image into a byte buffer, through WinINet or a replaceable transport function.
 * DownloadImage empties the buffer, checks the scheme, runs the transport and converts exceptions
 * to false. Whichever transport ran, the size is checked afterwards, and a failed download leaves
 * no partial body behind.
 */
#include "HttpDownload.h"

#include "ByteBuffer.h"
#include "HttpRequest.h"
#include "Logger.h"

#include "Shared/framework/CException.h"
#include "Shared/framework/CHttpFile.h"

#include <wininet.h>

namespace
{
DownloadFunction g_pfnDownload = nullptr;

const wchar_t kBrowserAgentHeader[] = L"User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                      L"(KHTML, like Gecko) Chrome/72.0.3626.121 Safari/537.36 \r\n";

bool IsHttpAddress(const CString& strUrl)
{
    // Left returns the whole text when it is shorter, so a short address simply fails to match.
    return strUrl.Left(7).CompareNoCase(L"http://") == 0 || strUrl.Left(8).CompareNoCase(L"https://") == 0;
}

void AddAgentWhenMissing(CHttpFile& file)
{
    CString strAgent;
    // HTTP_QUERY_FLAG_REQUEST_HEADERS looks at the headers about to be sent, not at a reply, so
    // this can run before Send.
    if (!file.QueryInfo(HTTP_QUERY_USER_AGENT | HTTP_QUERY_FLAG_REQUEST_HEADERS, strAgent) || strAgent.IsEmpty())
    {
        file.AddRequestHeaders(kBrowserAgentHeader, HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    }
}

bool WinInetDownload(const CString& strUrl, CByteBuffer& buffer)
{
    CHttpRequest request;
    // INTERNET_FLAG_CACHE_IF_NET_FAIL lets a cached copy stand in when the network request fails.
    const DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES |
                          INTERNET_FLAG_CACHE_IF_NET_FAIL;
    if (!request.Open(strUrl, dwFlags))
    {
        return false;
    }
    AddAgentWhenMissing(request.File());
    const DWORD dwStatus = request.Send();
    if (dwStatus < 200 || dwStatus > 299)
    {
        LogPrintf(L"Error downloading image %s, error code %d", strUrl.GetString(), static_cast<int>(dwStatus));
        return false;
    }
    return request.ReadBody(buffer, kMaxDownloadBytes);
}
} // namespace

bool DownloadImage(const CString& strUrl, CByteBuffer& buffer)
{
    // ReadBody appends, so old contents would otherwise end up in front of the image.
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
    catch (CException&)
    {
        bOk = false;
    }
    catch (...)
    {
        bOk = false;
    }
    // ReadBody enforces the limit for WinInetDownload, but a replacement transport may return
    // more, hence the second test.
    if (!bOk || buffer.GetSize() > kMaxDownloadBytes)
    {
        buffer.Free();
        return false;
    }
    return buffer.GetSize() > 0;
}

void SetDownloadFunction(DownloadFunction pfnDownload)
{
    // Takes effect with the next DownloadImage call.
    g_pfnDownload = pfnDownload;
}
