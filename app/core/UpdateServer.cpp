/*
 * Supplies the address that update checks go to, built from the host named by the build, or from
 * an environment variable when that holds a loopback address. The test address wins over the built
 * one.
 */
#include "UpdateServer.h"

#ifndef QM_UPDATE_SERVER_HOST
#error QM_UPDATE_SERVER_HOST is set by the build
#endif

#define QM_WIDEN2(x) L##x
// The second macro step makes the argument expand first; used directly, QM_WIDEN2 would paste L
// onto the setting's name.
#define QM_WIDEN(x) QM_WIDEN2(x)

CString GetUpdateServerHost()
{
    return QM_WIDEN(QM_UPDATE_SERVER_HOST);
}

CString BuildUpdateCheckUrl(const CCommonQueryFacts& facts, bool bIncludeDataCounts)
{
    return BuildUpdateRequestUrl(GetUpdateServerHost(), L"/check.php?q=update",
                                 BuildCommonQuery(facts, bIncludeDataCounts));
}

namespace
{
const wchar_t kTestAddressVariable[] = L"QM_UPDATE_CHECK_URL";
const wchar_t kLoopbackPrefix[] = L"http://127.0.0.1:";

// The test seam: only a loopback address is taken.
CString ReadTestCheckerAddress()
{
    wchar_t szValue[512] = {};
    const DWORD nLength = ::GetEnvironmentVariableW(kTestAddressVariable, szValue, 512);
    // On success the length excludes the terminator, so 511 is the longest value taken; a larger
    // one returns the size needed.
    if (nLength == 0 || nLength >= 512)
    {
        return CString();
    }
    const CString strValue(szValue);
    const int nPrefix = static_cast<int>(wcslen(kLoopbackPrefix));
    if (strValue.Left(nPrefix) != kLoopbackPrefix || strValue.FindOneOf(L"@\\ ") >= 0)
    {
        return CString();
    }
    return strValue;
}
} // namespace

CString GetUpdateCheckerAddress()
{
    const CString strTest = ReadTestCheckerAddress();
    if (!strTest.IsEmpty())
    {
        return strTest;
    }
    return BuildUpdateRequestUrl(GetUpdateServerHost(), L"/update/check", CString());
}
