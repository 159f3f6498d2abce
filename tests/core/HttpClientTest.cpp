/*
 * Runs URL encoding, text requests and image downloads against an HTTP server inside the test
 * process, so most cases travel through a real connection. The path asked for selects the server's
 * reply, and the requests it recorded are checked once the client call has returned. Failure cases
 * also use a refused port, a shortened time-out and the log that TestLogHost captures. The
 * time-out is reached through global functions, so a case that changes it has to put it back.
 */
#include "LoopbackHttpServer.h"
#include "TestLogHost.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/HttpClient.h"
#include "Shared/core/HttpDownload.h"

#include <gtest/gtest.h>

namespace
{
// Overrides the one virtual question the client asks about connectivity, so offline behaviour can
// be tested while the loopback server stays reachable.
class OfflineClient : public CHttpClient
{
protected:
    bool IsOnline() const override { return false; }
};

// Short time-out for the slow-server case, restored afterwards.
class ShortTimeout
{
public:
    // The initialiser reads the old time-out before the body overwrites it; the other way round,
    // the short value would be saved as the original.
    explicit ShortTimeout(DWORD nMs) : m_nSaved(GetHttpTimeoutMs()) { SetHttpTimeoutMs(nMs); }
    // Also runs when a fatal ASSERT leaves the test early, so later tests do not inherit the short
    // time-out.
    ~ShortTimeout() { SetHttpTimeoutMs(m_nSaved); }

private:
    DWORD m_nSaved;
};

// Byte i must equal i % 251. As 251 does not divide a power of two, a lost block shows up: after
// dropping 4096 bytes, the value 4096 % 251 = 80 stands where the old position expects another. An
// empty buffer passes, so callers check the size first.
bool HasPattern(const BYTE* pData, size_t nSize)
{
    for (size_t i = 0; i < nSize; ++i)
    {
        if (pData[i] != static_cast<BYTE>(i % 251))
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(UrlEncodeQuery, EncodesBytesOutsidePrintableAscii)
{
    struct
    {
        // Each non-ASCII character is escaped as its UTF-8 bytes, so U+00E9 gives two escapes and
        // U+20AC three. A percent sign is left alone, which keeps an existing %41 from becoming
        // %2541.
        LPCWSTR pszIn;
        LPCWSTR pszOut;
    } cases[] = {
        {L"http://h/a b\u00e9?x=%41&y=1", L"http://h/a%20b%C3%A9?x=%41&y=1"},
        {L"http://h/\t\u20ac", L"http://h/%09%E2%82%AC"},
        {L"!~:/?&=%", L"!~:/?&=%"},
        {L"", L""},
    };
    for (const auto& c : cases)
    {
        // UrlEncodeQuery rewrites its argument in place, so every case works on its own copy.
        CString strUrl = c.pszIn;
        UrlEncodeQuery(strUrl);
        EXPECT_STREQ(c.pszOut, strUrl.GetString()) << c.pszIn;
    }
}

TEST(HttpClient, StatusCodesAndBodies)
{
    LoopbackHttpServer server(6);
    ASSERT_TRUE(server.IsListening());
    CHttpClient client;
    EXPECT_STREQ(L"ok", client.Get(server.Url(L"/hello").c_str(), false).GetString());
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR - 404", client.Get(server.Url(L"/status/404").c_str(), false).GetString());
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR - 500", client.Get(server.Url(L"/status/500").c_str(), false).GetString());
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR", client.Get(server.Url(L"/empty").c_str(), false).GetString());

    std::string pattern(25000, '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        pattern[i] = static_cast<char>(i % 251);
    }
    std::vector<wchar_t> expected(pattern.size() * 2 + 1, 0);
    // The wide text depends on the machine's ANSI code page, so it is worked out at run time. With
    // an explicit length no terminator is written; the zero-filled spare elements supply it.
    MultiByteToWideChar(CP_ACP, 0, pattern.data(), static_cast<int>(pattern.size()), expected.data(),
                        static_cast<int>(expected.size()));
    EXPECT_STREQ(expected.data(), client.Get(server.Url(L"/bytes/25000").c_str(), false).GetString());
}

TEST(HttpClient, SendsTheEncodedAddress)
{
    LoopbackHttpServer server(1);
    ASSERT_TRUE(server.IsListening());
    CHttpClient client;
    client.Get((server.Url(L"/q a\u00e9%41") + L"?k=v").c_str(), false);
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // Position 0 means the request line opens the request. The space and U+00E9 were escaped on
    // the way, while %41 arrived neither decoded nor escaped twice.
    EXPECT_EQ(0u, requests[0].find("GET /q%20a%C3%A9%41?k=v HTTP/1.1\r\n")) << requests[0];
}

TEST(HttpClient, FailuresBecomeErrorReplies)
{
    CHttpClient client;
    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::UnusedPort()) + L"/";
    // A refused connection, an unsupported scheme and an unparsable address all give the same bare
    // text; only an HTTP status adds a number.
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR", client.Get(refused.c_str(), false).GetString());
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR", client.Get(L"ftp://127.0.0.1/x", false).GetString());
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR", client.Get(L"not an address", false).GetString());

    LoopbackHttpServer server(2);
    ASSERT_TRUE(server.IsListening());
    ShortTimeout timeout(500);
    EXPECT_STREQ(L"HTTP_COMMUNICATION_ERROR", client.Get(server.Url(L"/slow").c_str(), false).GetString());
}

TEST(HttpClient, OfflineModeMakesNoRequest)
{
    TestLogHost host;
    LoopbackHttpServer server(1, 1000);
    ASSERT_TRUE(server.IsListening());
    OfflineClient client;
    EXPECT_STREQ(L"HTTP_ERROR_OFFLINE", client.Get((server.Url(L"/a%20b")).c_str(), true).GetString());
    // Without the flag the same client goes ahead.
    EXPECT_STREQ(L"ok", client.Get(server.Url(L"/b").c_str(), false).GetString());
    // Only the second call reached the server, which proves the offline one stopped before
    // connecting.
    EXPECT_EQ(1u, server.Requests().size());
    // The log is expected to show # where the address has %, so /a%20b is looked up as /a#20b.
    const CString strExpected = CString(L"Error: Cannot talk to remote server ") + server.Url(L"/a#20b").c_str() +
                                L" - we are currently in off-line mode";
    EXPECT_TRUE(host.LogContains(strExpected)) << host.ReadLog().GetString();
}

TEST(DownloadImage, ReadsLargeBodiesWhole)
{
    LoopbackHttpServer server(2);
    ASSERT_TRUE(server.IsListening());
    // One buffer serves both downloads, so the second must replace the first 25000 bytes rather
    // than append to them.
    CByteBuffer buffer;
    for (int nSize : {25000, 300001})
    {
        const std::wstring url = server.Url(L"/bytes/") + std::to_wstring(nSize);
        ASSERT_TRUE(DownloadImage(url.c_str(), buffer)) << nSize;
        ASSERT_EQ(static_cast<ULONGLONG>(nSize), buffer.GetSize());
        EXPECT_TRUE(HasPattern(buffer.GetData(), static_cast<size_t>(nSize))) << nSize;
    }
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].find("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
}

TEST(DownloadImage, FailuresLeaveTheBufferEmpty)
{
    TestLogHost host;
    LoopbackHttpServer server(3);
    ASSERT_TRUE(server.IsListening());
    CByteBuffer buffer;
    // Ten stale bytes make the size check meaningful: a failed download has to clear them.
    buffer.Resize(10);
    EXPECT_FALSE(DownloadImage(server.Url(L"/status/404").c_str(), buffer));
    EXPECT_EQ(0u, buffer.GetSize());
    const CString strLine = CString(L"Error downloading image ") + server.Url(L"/status/404").c_str() +
                            L", error code 404";
    EXPECT_TRUE(host.LogContains(strLine)) << host.ReadLog().GetString();
    EXPECT_FALSE(DownloadImage(server.Url(L"/empty").c_str(), buffer));

    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::UnusedPort()) + L"/a.png";
    EXPECT_FALSE(DownloadImage(refused.c_str(), buffer));
    ShortTimeout timeout(500);
    EXPECT_FALSE(DownloadImage(server.Url(L"/slow").c_str(), buffer));
    EXPECT_EQ(0u, buffer.GetSize());
    // The refused address used another port, so only /status/404, /empty and /slow are counted.
    EXPECT_EQ(3u, server.Requests().size());
}
