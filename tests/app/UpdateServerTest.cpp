/*
 * Builds an update check address from made-up facts and checks that it starts with https and the
 * configured host, and that 1, 2, 3 reads 1.02.3.
 */
#include "app/core/UpdateServer.h"

#include <gtest/gtest.h>

TEST(UpdateServer, CheckGoesOverHttpsToTheConfiguredHost)
{
    const CString strHost = GetUpdateServerHost();
    ASSERT_FALSE(strHost.IsEmpty());
    CCommonQueryFacts facts;
    facts.m_strAppName = L"App";
    facts.m_nMajor = 1;
    facts.m_nMinor = 2;
    facts.m_nBuild = 3;
    const CString strUrl = BuildUpdateCheckUrl(facts, false);
    EXPECT_EQ(0, strUrl.Find(L"https://" + strHost + L"/")) << strUrl.GetString();
    EXPECT_NE(-1, strUrl.Find(L"&appname=App&app_ver=1.02.3")) << strUrl.GetString();
}
