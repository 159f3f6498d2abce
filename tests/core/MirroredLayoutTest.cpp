/*
 * Checks when IsMirroredLayout reads its flag anew and when it answers from the cache. Language
 * modules are written as files into the host's folder, CLanguage loads them by description, and
 * the flag is queried after each switch. The order of the queries matters, because each may change
 * the cached value that the next one sees.
 */
#include "Shared/core/MirroredLayout.h"

#include "Shared/core/Language.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::wstring Module(LPCWSTR pszDescription, const std::wstring& body)
{
    return std::wstring(L"FileDescription=") + pszDescription +
           L"\r\nRequiredAppBuildNumber=110\r\nProjectSignature=Test Project\r\n" + body;
}

void WriteModule(const TestLogHost& host, LPCWSTR pszName, const std::wstring& text)
{
    // The byte order mark of little-endian UTF-16; the loop then writes the low byte of each unit
    // first to match.
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : text)
    {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    CFile file(host.Folder().File(pszName), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

TEST(MirroredLayoutTest, CachedFlagIsReadAgainOnRefreshOrWhileSet)
{
    TestLogHost host;
    ASSERT_TRUE(host.Folder().IsValid());
    WriteModule(host, L"English.lng", Module(L"English (Default)", L"OK_BUTTON=OK\r\n"));
    WriteModule(host, L"Hebrew.lng", Module(L"Hebrew", L"OK_BUTTON=\x05D0\x05D9\x05E9\x05D5\x05E8\r\n"));
    // Asked with a refresh, so a value cached by an earlier test cannot leak in.
    EXPECT_FALSE(IsMirroredLayout(true));
    {
        CLanguage language(host.Folder().Path() + L"\\");
        ASSERT_TRUE(language.Load(L"Hebrew"));
        EXPECT_TRUE(IsMirroredLayout(false)); // the load refreshed the cache
        EXPECT_TRUE(IsMirroredLayout(true));
        EXPECT_TRUE(IsMirroredLayout(false));
        ASSERT_TRUE(language.Load(L"English (Default)"));
        EXPECT_FALSE(IsMirroredLayout(false)); // a set flag is always read again
        ASSERT_TRUE(language.Load(L"Hebrew"));
        EXPECT_TRUE(IsMirroredLayout(true));
    }
    EXPECT_FALSE(IsMirroredLayout(false)); // no language object any more
}
} // namespace
