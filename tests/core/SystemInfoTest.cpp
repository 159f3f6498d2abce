/*
 * Tests how Windows version facts are turned into a display name, and then reads the facts of the
 * running machine. The naming tests fill CWindowsVersionFacts by hand, so they cover systems the
 * tests do not run on and give the same result everywhere. Nt makes the base record, and Win9x,
 * BasicRecord and With change a copy of such a record for a special case. The live tests cannot
 * know exact values, so they check just that results are present and plausible.
 */
#include "Shared/core/SystemInfo.h"

#include <gtest/gtest.h>

namespace
{
// Describes a system that supplied the extended version record, so the product type counts. Fields
// not set here keep the defaults of the struct.
CWindowsVersionFacts Nt(DWORD dwMajor, DWORD dwMinor, DWORD dwBuild, BYTE nProductType)
{
    CWindowsVersionFacts facts;
    facts.m_bHaveVersion = true;
    facts.m_bExtended = true;
    facts.m_dwPlatformId = VER_PLATFORM_WIN32_NT;
    facts.m_dwMajor = dwMajor;
    facts.m_dwMinor = dwMinor;
    facts.m_dwBuild = dwBuild;
    facts.m_nProductType = nProductType;
    return facts;
}

// Starts from an NT record and switches the platform, so the NT fields it still carries must not
// affect the name.
CWindowsVersionFacts Win9x(DWORD dwMinor, LPCWSTR pszServicePack)
{
    CWindowsVersionFacts facts = Nt(4, dwMinor, 950, 0);
    facts.m_dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    facts.m_strServicePack = pszServicePack;
    facts.m_strArchitecture = L"x86"; // never shown for 9x
    return facts;
}

// Describes a system that gave just the basic record: product type and suite mask are cleared, and
// the product options text takes over the choice between workstation and server. The record is
// taken by value, so the caller's copy does not change.
CWindowsVersionFacts BasicRecord(CWindowsVersionFacts facts, LPCWSTR pszProductOptions)
{
    facts.m_bExtended = false;
    facts.m_nProductType = 0;
    facts.m_wSuiteMask = 0;
    facts.m_strProductOptions = pszProductOptions;
    return facts;
}

CWindowsVersionFacts With(CWindowsVersionFacts facts, WORD wSuiteMask, LPCWSTR pszArchitecture = L"")
{
    facts.m_wSuiteMask = wSuiteMask;
    facts.m_strArchitecture = pszArchitecture;
    return facts;
}
} // namespace

TEST(SystemInfoNames, NamesFollowVersionAndProductType)
{
    const BYTE ws = 1;
    const BYTE server = 3;
    CWindowsVersionFacts r2 = Nt(5, 2, 3790, server);
    r2.m_bServerR2 = true;
    CWindowsVersionFacts xpExtras = Nt(5, 1, 2600, ws);
    xpExtras.m_bMediaCenter = true;
    xpExtras.m_bTabletPc = true;
    CWindowsVersionFacts platform3 = Nt(10, 0, 19045, ws);
    platform3.m_dwPlatformId = 3;

    struct Case
    {
        CWindowsVersionFacts facts;
        const wchar_t* expected;
    };
    // For version 10.0, build 22000 is still Win10 and 22631 is Win11. Version 12.0 is unknown
    // with build 100 but Win11 with build 26000, so a high build number can decide before the
    // version does. A basic record without a known product type is named as a server from 6.1 on,
    // and the options text is compared without case. With both suite bits 0x80 and 0x2 set,
    // DataCenter is shown and Advanced Server is not.
    const Case cases[] = {
        {Nt(10, 0, 22631, ws), L"Win11"},
        {Nt(10, 0, 22000, ws), L"Win10"},
        {Nt(10, 0, 17763, server), L"Win10 Server"},
        {Nt(10, 0, 26100, server), L"Win11 Server"},
        {Nt(11, 0, 100, ws), L"Win11"},
        {Nt(6, 1, 7601, server), L"Win2008 Server"},
        {Nt(6, 1, 7601, ws), L"Win7"},
        {Nt(6, 2, 9200, ws), L"Win8"},
        {Nt(6, 3, 9600, server), L"Win2012 Server R2"},
        {Nt(6, 0, 6002, server), L"Vista"},
        {BasicRecord(Nt(6, 1, 7601, ws), L""), L"Win2008 Server"},
        {BasicRecord(Nt(10, 0, 19045, ws), L"WinNT"), L"Win10 Server"},
        {BasicRecord(Nt(5, 0, 2195, ws), L"winnt"), L"Win2K Workstation"},
        {BasicRecord(Nt(5, 0, 2195, ws), L"ServerNT"), L"Win2K Server"},
        {BasicRecord(Nt(5, 0, 2195, ws), L"LanmanNT"), L"Win2K"},
        {With(Nt(5, 1, 2600, ws), 0x200), L"WinXP Personal"},
        {With(Nt(5, 1, 2600, ws), 0), L"WinXP Pro"},
        {With(r2, 0x80 | 0x2), L"Win2003 Server R2 DataCenter Server"},
        {With(Nt(5, 2, 3790, server), 0x2), L"Win2003 Server Advanced Server"},
        {With(Nt(5, 0, 2195, 2), 0x80), L"Win2K"},
        {xpExtras, L"WinXP Pro MC Tablet"},
        {With(Nt(10, 0, 19045, ws), 0, L"AMD64"), L"Win10 AMD64"},
        {Nt(12, 0, 100, ws), L"Unknown NT-based (Ver 12, sub-version 0)"},
        {Nt(6, 4, 9800, ws), L"Unknown NT-based (Ver 6, sub-version 4)"},
        {Nt(12, 0, 26000, ws), L"Win11"},
        {Win9x(0, L" C"), L"Win95 OSR2"},
        {Win9x(0, L" B"), L"Win95"},
        {Win9x(10, L" A"), L"Win 98 Second Edition"},
        {Win9x(10, L""), L"Win 98"},
        {Win9x(90, L""), L"WinMe "},
        {Win9x(3, L""), L"Unknown (Ver 4 family, sub-version 3), Win98/98/Me - compatible"},
        {With(Nt(3, 51, 1057, ws), 0, L"x86"), L"WinNT Pro x86"},
        {platform3, L""},
        {CWindowsVersionFacts(), L"Unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // false asks for the name alone, without service pack and build.
        EXPECT_STREQ(c.expected, BuildWindowsVersionName(c.facts, false));
    }
    CWindowsVersionFacts win32s = Nt(3, 10, 0, 0);
    win32s.m_dwPlatformId = VER_PLATFORM_WIN32s;
    // The trailing blank is part of the name, and the request for details adds nothing to it.
    EXPECT_STREQ(L"Win32s ", BuildWindowsVersionName(win32s, true));
}

TEST(SystemInfoNames, DetailsAddServicePackAndBuild)
{
    CWindowsVersionFacts xp = With(Nt(5, 1, 2600, 1), 0, L"x86");
    xp.m_strServicePack = L"Service Pack 3";
    CWindowsVersionFacts nt4 = Nt(4, 0, 1381, 1);
    nt4.m_strServicePack = L"Service Pack 6";
    CWindowsVersionFacts win9x = Win9x(10, L" A");

    EXPECT_STREQ(L"WinXP Pro x86 Service Pack 3 (Build 2600)", BuildWindowsVersionName(xp, true));
    // This name also shows the version number, unlike the other names with details in this test.
    EXPECT_STREQ(L"WinNT Pro version 4.0 Service Pack 6 (Build 1381)", BuildWindowsVersionName(nt4, true));
    // An empty service pack leaves two blanks; only the build's low 16 bits are shown.
    EXPECT_STREQ(L"Win10 AMD64  (Build 19045)", BuildWindowsVersionName(With(Nt(10, 0, 19045, 1), 0, L"AMD64"), true));
    // The build is 65541, whose low 16 bits are 5. The name is still Win11, so it is chosen from
    // the full number and not from the part that is shown.
    EXPECT_STREQ(L"Win11  (Build 5)", BuildWindowsVersionName(Nt(10, 0, 0x10000 + 5, 1), true));
    // For this platform neither the service pack text nor the build is added, even with details;
    // the " A" shows up just as "Second Edition".
    EXPECT_STREQ(L"Win 98 Second Edition", BuildWindowsVersionName(win9x, true));
}

TEST(SystemInfoLive, DescribesThisMachine)
{
    CString strName = GetWindowsVersionName(true);
    EXPECT_FALSE(strName.IsEmpty());
    EXPECT_STRNE(L"Unknown", strName);
    // The build text appears for NT systems with details switched on, so finding it shows that
    // real version data was read.
    EXPECT_NE(-1, strName.Find(L"(Build "));
    EXPECT_GE(GetWindowsMajorVersion(), 5u);
    EXPECT_TRUE(IsWindowsXPOrLater());
    // Below major version 10 nothing is claimed about Windows 7, because the major number alone
    // would not settle it.
    if (GetWindowsMajorVersion() >= 10)
    {
        EXPECT_TRUE(IsWindows7OrLater());
    }

    EXPECT_FALSE(GetProcessorName().IsEmpty());
    // Asking twice must give the same text.
    EXPECT_STREQ(GetProcessorName(), GetProcessorName());
    EXPECT_GT(GetTotalMemoryMB(), 0u);
    EXPECT_GT(GetFreeMemoryMB(), 0u);
    EXPECT_LE(GetFreeMemoryMB(), GetTotalMemoryMB());
}

TEST(SystemInfoLive, MachineRegistryStrings)
{
    // The old content makes the later check meaningful: a failed read has to leave the string
    // empty, not holding an earlier value.
    CString strValue(L"stale");
    EXPECT_TRUE(ReadMachineRegistryString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentBuildNumber",
                                          strValue));
    EXPECT_FALSE(strValue.IsEmpty());
    EXPECT_FALSE(ReadMachineRegistryString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"QmTests missing",
                                           strValue));
    EXPECT_TRUE(strValue.IsEmpty());
    EXPECT_FALSE(ReadMachineRegistryString(L"SOFTWARE\\QmTests missing key", L"", strValue));
}
