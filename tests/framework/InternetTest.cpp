/*
 * Checks how an address is split into service, server, object and port, what a thrown internet
 * exception carries, and that a session refuses a connection without a server name. The URL cases
 * run from tables.
 */
#include "Shared/framework/AfxParseURL.h"
#include "Shared/framework/CHttpConnection.h"
#include "Shared/framework/CInternetException.h"
#include "Shared/framework/CInternetSession.h"

#include <gtest/gtest.h>

TEST(AfxParseURL, SplitsServerObjectAndPort)
{
    struct
    {
        LPCWSTR pszUrl;
        DWORD dwService;
        LPCWSTR pszServer;
        LPCWSTR pszObject;
        // An address without a port gets its service's default: 80, 443 or 21. An explicit one
        // wins, as 8123 does below.
        INTERNET_PORT nPort;
    } cases[] = {
        {L"http://h.example/a/b?x=1&y=%41", AFX_INET_SERVICE_HTTP, L"h.example", L"/a/b?x=1&y=%41", 80},
        {L"https://h.example", AFX_INET_SERVICE_HTTPS, L"h.example", L"/", 443},
        {L"HTTP://127.0.0.1:8123/p", AFX_INET_SERVICE_HTTP, L"127.0.0.1", L"/p", 8123},
        {L"ftp://h.example/f", AFX_INET_SERVICE_FTP, L"h.example", L"/f", 21},
    };
    for (const auto& c : cases)
    {
        DWORD dwService = 0;
        CString strServer;
        CString strObject;
        INTERNET_PORT nPort = 0;
        EXPECT_TRUE(AfxParseURL(c.pszUrl, dwService, strServer, strObject, nPort)) << c.pszUrl;
        EXPECT_EQ(c.dwService, dwService) << c.pszUrl;
        EXPECT_STREQ(c.pszServer, strServer.GetString());
        EXPECT_STREQ(c.pszObject, strObject.GetString());
        EXPECT_EQ(c.nPort, nPort) << c.pszUrl;
    }
    // Each of these lacks a scheme and a server, so the split must report failure.
    for (LPCWSTR pszBad : {L"", L"no address", L"/relative/path"})
    {
        DWORD dwService = 0;
        CString strServer;
        CString strObject;
        INTERNET_PORT nPort = 0;
        EXPECT_FALSE(AfxParseURL(pszBad, dwService, strServer, strObject, nPort)) << pszBad;
    }
}

TEST(CInternetException, CarriesTheErrorAndAMessage)
{
    try
    {
        AfxThrowInternetException(7, ERROR_INTERNET_CANNOT_CONNECT);
        FAIL();
    }
    catch (CException& e)
    {
        // Caught through the base class, the object must still be the derived type; a copy sliced
        // to CException would give null here.
        auto* pInternet = dynamic_cast<CInternetException*>(&e);
        ASSERT_NE(nullptr, pInternet);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT), pInternet->m_dwError);
        EXPECT_EQ(7u, pInternet->m_dwContext);
        EXPECT_FALSE(e.GetErrorMessageText().IsEmpty());
    }
}

TEST(CInternetSession, RequestOnAnUnopenableServerThrows)
{
    CInternetSession session;
    // The session must have opened, or the throw below could come from a missing handle instead of
    // the empty name.
    EXPECT_NE(nullptr, static_cast<HINTERNET>(session));
    // An empty server name is refused by the connection itself.
    EXPECT_THROW(delete session.GetHttpConnection(L""), CInternetException);
}
