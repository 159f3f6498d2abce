/*
 * Pins the exact text of an update request: which characters survive cleaning, how values are
 * scrambled, the order of the query keys and the final address. The expected query is put together
 * with ScrambleQueryValue itself, so that test fixes the order and the plain input of the
 * scrambled parts, while the form of scrambled values has its own test.
 */
#include "Shared/core/UpdateQuery.h"

#include <gtest/gtest.h>

TEST(UpdateQuery, KeepAlphanumeric)
{
    EXPECT_STREQ(L"ab clng", KeepAlphanumeric(L" a-b c.lng").GetString());
    EXPECT_STREQ(L"Deutsch 2", KeepAlphanumeric(L"  Deutsch_ 2\u00e9").GetString());
    EXPECT_STREQ(L"", KeepAlphanumeric(L" .-").GetString());
}

// Two hex digits per UTF-8 byte: five ASCII characters give 10, and the accented letter's two
// bytes plus one for the a give 6.
TEST(UpdateQuery, ScrambledValuesAreHexAndDistinct)
{
    const CString strA = ScrambleQueryValue(L"F1-N2");
    EXPECT_EQ(10, strA.GetLength());
    EXPECT_EQ(strA, ScrambleQueryValue(L"F1-N2"));
    EXPECT_NE(strA, ScrambleQueryValue(L"F1-N3"));
    for (int i = 0; i < strA.GetLength(); ++i)
    {
        EXPECT_TRUE(wcschr(L"0123456789ABCDEF", strA[i]) != nullptr) << strA.GetString();
    }
    EXPECT_EQ(6, ScrambleQueryValue(L"\u00e9a").GetLength()); // UTF-8 bytes
    EXPECT_STREQ(L"", ScrambleQueryValue(L"").GetString());
}

TEST(UpdateQuery, KeysInOrderAndOptionalOnesLeftOut)
{
    CCommonQueryFacts facts;
    facts.m_bPrefsLoaded = true;
    // Above the signed 32-bit maximum, so it must be printed as unsigned.
    facts.m_nLastAID = 4000000000u;
    facts.m_nFolderCounter = 3;
    facts.m_strSystem = L"Windows 10";
    facts.m_nFolders = 2;
    facts.m_nNotes = 5;
    facts.m_bPortable = true;
    facts.m_strLanguageFile = L"de.lng";
    facts.m_strSkinName = L"Blue";
    facts.m_strAppName = L"App";
    facts.m_nMajor = 2;
    facts.m_nMinor = 7;
    facts.m_nBuild = 1410;
    const CString strFull = BuildCommonQuery(facts, true);
    const CString strExpected = L"&sgni=" + ScrambleQueryValue(L"a=4000000000&n=3&f=0&l=0&s1=0&s2=0") +
                                L"&system=Windows 10&volume=" + ScrambleQueryValue(L"F2-N5") +
                                L"&portable_ver=true&language=" + ScrambleQueryValue(L"delng") + L"&sk4=" +
                                ScrambleQueryValue(L"Blue") + L"&appname=App&app_ver=2.07.1410";
    EXPECT_STREQ(strExpected.GetString(), strFull.GetString());

    facts.m_bPrefsLoaded = false;
    facts.m_bPortable = false;
    facts.m_strSkinName.Empty();
    facts.m_strLanguageFile.Empty();
    facts.m_nMinor = 17;
    // The skin key vanishes when its value is empty, whereas language stays with an empty value.
    // The minor version is padded to two digits: 7 gives 07, 17 stays 17.
    EXPECT_STREQ(L"&system=Windows 10&language=&appname=App&app_ver=2.17.1410",
                 BuildCommonQuery(facts, false).GetString());
    facts.m_nFolders = 0;
    facts.m_nNotes = 0;
    EXPECT_EQ(-1, BuildCommonQuery(facts, true).Find(L"volume"));
}

TEST(UpdateQuery, RequestUrlIsHttpsToAPlainHost)
{
    EXPECT_STREQ(L"https://update.host.example/check?v=1&x=2",
                 BuildUpdateRequestUrl(L"update.host.example", L"/check?v=1", L"&x=2").GetString());
    for (LPCWSTR pszHost : {L"", L"evil.example/x", L"user@host.example", L"host.example:80", L"http://h.example",
                            L"-h.example", L"h\u00e9.example", L"a b"})
    {
        EXPECT_STREQ(L"", BuildUpdateRequestUrl(pszHost, L"/check", L"").GetString()) << pszHost;
    }
    // A path without a leading slash must not extend the host part: joined directly, h.example
    // would become a user name before the @ and other.example the host.
    EXPECT_STREQ(L"", BuildUpdateRequestUrl(L"h.example", L"@other.example/", L"").GetString());
}
