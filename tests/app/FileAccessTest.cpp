/*
 * Checks that granting access to a file adds full rights for the current account without losing
 * the entries already there. The test gives a new file a DACL with a single read entry for
 * everyone, calls GrantFileAccess and then counts the entries for both SIDs. The helper returns
 * the count and gathers the rights of the matching entries in a mask, which the caller has to
 * start at 0.
 */
#include "app/core/FileAccess.h"

#include "tests/core/TestLogHost.h"
#include "tests/framework/TempFolder.h"

#include <aclapi.h>

#include <gtest/gtest.h>

namespace
{
// The allow entries of the file's DACL whose SID is pSid.
int CountAllowEntriesFor(const CString& strPath, PSID pSid, ACCESS_MASK* pMask)
{
    // Points into the descriptor and is not freed itself; the descriptor must live until the loop
    // is done.
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (GetNamedSecurityInfoW(strPath, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl, nullptr,
                              &pDescriptor) != ERROR_SUCCESS)
    {
        // Differs from a count of 0 and fails both checks in the test.
        return -1;
    }
    int nCount = 0;
    for (DWORD i = 0; pDacl != nullptr && i < pDacl->AceCount; ++i)
    {
        ACCESS_ALLOWED_ACE* pAce = nullptr;
        // The type is checked before the SID is read, since other entry types may be laid out
        // differently. The SID begins in place at SidStart and runs on behind the structure.
        if (GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)) && pAce->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(reinterpret_cast<PSID>(&pAce->SidStart), pSid))
        {
            *pMask |= pAce->Mask;
            ++nCount;
        }
    }
    LocalFree(pDescriptor);
    return nCount;
}
} // namespace

TEST(FileAccess, GrantAddsTheAccountAndKeepsTheOtherEntries)
{
    TestLogHost host(110, L"Quillmarsh Project");
    TempFolder folder;
    CString strPath = folder.File(L"rights.ddb");
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    CloseHandle(hFile);

    // A DACL with one read entry for everyone.
    BYTE everyoneSid[SECURITY_MAX_SID_SIZE];
    DWORD nSidSize = sizeof(everyoneSid);
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyoneSid, &nSidSize));
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = FILE_GENERIC_READ;
    access.grfAccessMode = SET_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyoneSid);
    PACL pDacl = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), SetEntriesInAclW(1, &access, nullptr, &pDacl));
    // The protected flag keeps out entries inherited from the folder. Without it, the account
    // could have rights from there and the last checks would prove nothing.
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              SetNamedSecurityInfoW(const_cast<LPWSTR>(strPath.GetString()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    pDacl, nullptr));
    LocalFree(pDacl);

    ASSERT_TRUE(GrantFileAccess(strPath));

    ACCESS_MASK everyoneMask = 0;
    EXPECT_EQ(1, CountAllowEntriesFor(strPath, everyoneSid, &everyoneMask));
    EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_GENERIC_READ), everyoneMask & FILE_GENERIC_READ);

    HANDLE hToken = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken));
    // The SID is stored behind the TOKEN_USER structure in the same buffer, so the buffer has to
    // outlive the check that uses the pointer.
    BYTE buffer[512];
    DWORD nSize = 0;
    ASSERT_TRUE(GetTokenInformation(hToken, TokenUser, buffer, sizeof(buffer), &nSize));
    CloseHandle(hToken);
    ACCESS_MASK accountMask = 0;
    // At least one, because the rights may be spread over several entries; the mask joins them.
    EXPECT_GE(CountAllowEntriesFor(strPath, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &accountMask), 1);
    EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_ALL_ACCESS), accountMask & FILE_ALL_ACCESS);
}
