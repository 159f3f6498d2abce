#include "app/core/MainAppConnector.h"
#include "app/integration/ExternalFilesMgr.h"

#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
void WriteFile(const CString& strPath, const char* pszText)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    DWORD nWritten = 0;
    ::WriteFile(hFile, pszText, static_cast<DWORD>(strlen(pszText)), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

bool Exists(const CString& strPath)
{
    return ::GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

TEST(ExternalFilesMgr, TemporaryFilesAreRegisteredOnceAndDeleted)
{
    TempFolder folder;
    CExternalFilesMgr manager;
    CMainAppConnector connector;
    const CString strFirst = folder.File(L"a.png");
    const CString strSecond = folder.File(L"b.txt");
    WriteFile(strFirst, "picture");
    WriteFile(strSecond, "secret");
    EXPECT_EQ(connector.AddTempFile(strFirst, false), 0);
    EXPECT_EQ(connector.AddTempFile(strSecond, true), 1);
    EXPECT_EQ(manager.AddTempFile(strFirst, false), 0);
    EXPECT_EQ(manager.GetTempFileCount(), 2);
    manager.DeleteTempFiles();
    EXPECT_FALSE(Exists(strFirst));
    EXPECT_FALSE(Exists(strSecond));
    EXPECT_EQ(manager.GetTempFileCount(), 0);
}
