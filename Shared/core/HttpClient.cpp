/*
 * Fetches text over HTTP and turns failures into error strings, so callers get a non-empty reply
 * in either case. Get optionally tests for off-line mode, encodes a copy of the address and calls
 * Fetch, which drives one CHttpRequest through open, send and read and then converts the body. The
 * time-out is shared by the process and picked up by CHttpRequest::Open.
 */
#include "HttpClient.h"

#include "ByteBuffer.h"
#include "HttpRequest.h"
#include "Logger.h"
#include "TextEncoding.h"

#include "Shared/framework/CException.h"
#include "Shared/framework/CHttpFile.h"

#include <wininet.h>

#include <atomic>

const wchar_t kHttpErrorOffline[] = L"HTTP_ERROR_OFFLINE";
const wchar_t kHttpCommunicationError[] = L"HTTP_COMMUNICATION_ERROR";

namespace
{
std::atomic<DWORD> g_nTimeoutMs{kDownloadTimeoutMs};

CString AnsiToText(const CByteBuffer& body)
{
    const int nBytes = static_cast<int>(body.GetSize());
    const LPCSTR pBytes = reinterpret_cast<LPCSTR>(body.GetData());
    // The first call measures and the second converts. The byte count is passed explicitly, so the
    // body needs no terminating zero.
    const int nChars = MultiByteToWideChar(CP_ACP, 0, pBytes, nBytes, nullptr, 0);
    CString text;
    if (nChars > 0)
    {
        LPWSTR pText = text.GetBuffer(nChars);
        MultiByteToWideChar(CP_ACP, 0, pBytes, nBytes, pText, nChars);
        text.ReleaseBuffer(nChars);
    }
    return text;
}

CString Fetch(const CString& strUrl, ULONGLONG nMaxBytes)
{
    CHttpRequest request;
    // INTERNET_FLAG_RELOAD asks the server itself instead of taking a cached copy.
    if (!request.Open(strUrl, INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT))
    {
        return kHttpCommunicationError;
    }
    const DWORD dwStatus = request.Send();
    // Any 2xx status is a success; 404 returns "HTTP_COMMUNICATION_ERROR - 404".
    if (dwStatus < 200 || dwStatus > 299)
    {
        CString strError;
        strError.Format(L"%s - %d", kHttpCommunicationError, static_cast<int>(dwStatus));
        return strError;
    }
    CByteBuffer body;
    if (!request.ReadBody(body, nMaxBytes) || body.GetSize() == 0)
    {
        return kHttpCommunicationError;
    }
    // Converted whole, so a character split between two blocks stays intact.
    return AnsiToText(body);
}
} // namespace

CHttpClient::CHttpClient() = default;

CHttpClient::~CHttpClient() = default;

CString CHttpClient::Get(const CString& strUrl, bool bTestOffline, ULONGLONG nMaxBytes)
{
    if (bTestOffline && !IsOnline())
    {
        CString strShown = strUrl;
        strShown.Replace(L"%", L"#");
        LogPrintf(L"Error: Cannot talk to remote server %s - we are currently in off-line mode", strShown.GetString());
        return kHttpErrorOffline;
    }
    // Encoded in a copy, because the caller's address is const.
    CString strEncoded = strUrl;
    UrlEncodeQuery(strEncoded);
    try
    {
        CString strReply = Fetch(strEncoded, nMaxBytes);
        // An empty text would look like neither a reply nor an error, so it is reported as a
        // communication error.
        return strReply.IsEmpty() ? CString(kHttpCommunicationError) : strReply;
    }
    catch (CException&)
    {
        return kHttpCommunicationError;
    }
    catch (...)
    {
        return kHttpCommunicationError;
    }
}

bool CHttpClient::IsOnline() const
{
    return IsInternetAvailable();
}

bool IsInternetAvailable()
{
    DWORD dwFlags = 0;
    return InternetGetConnectedState(&dwFlags, 0) && (dwFlags & INTERNET_CONNECTION_OFFLINE) == 0;
}

void UrlEncodeQuery(CString& strUrl)
{
    const CStringA utf8 = WideToUtf8(strUrl);
    CString strEncoded;
    for (int i = 0; i < utf8.GetLength(); ++i)
    {
        // Made unsigned first: as a signed char, a byte above 0x7F would be negative and print
        // with too many hex digits.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // A space becomes %20 and U+00E9 becomes %C3%A9. Since '%' is inside the range, an address
        // that is already encoded is not encoded twice.
        if (c >= '!' && c <= '~')
        {
            strEncoded += static_cast<wchar_t>(c);
        }
        else
        {
            strEncoded.AppendFormat(L"%%%0.2X", static_cast<unsigned>(c));
        }
    }
    strUrl = strEncoded;
}

void SetHttpTimeoutMs(DWORD nTimeoutMs)
{
    // A request that is already open keeps the value it read in Open.
    g_nTimeoutMs = nTimeoutMs;
}

DWORD GetHttpTimeoutMs()
{
    return g_nTimeoutMs;
}
