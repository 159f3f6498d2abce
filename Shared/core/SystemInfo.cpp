/*
 * Builds a readable Windows name and answers version, processor and memory queries.
 * ReadWindowsVersionFacts gathers the version record, system metrics and registry strings into one
 * CWindowsVersionFacts, and BuildWindowsVersionName turns that into text without asking the system
 * again, so facts filled in by hand work the same way. The platform id picks the 9x or the NT
 * naming. The version tests read a fresh version record on each call and skip the metrics and the
 * registry. Processor name and total memory are kept in function statics after the first call.
 */
#include "Shared/core/SystemInfo.h"

#include "Shared/core/Logger.h"
#include "Shared/core/RegistryKey.h"

namespace
{
const BYTE kWorkstation = 1;
const BYTE kDomainController = 2;
const BYTE kServer = 3;
const DWORD kLastWindows10Build = 22000;
const DWORD kBytesPerMB = 1000000;
const DWORD kMachineStringBytes = 2000;

// The size field tells the system which of the two layouts the caller passes, so both sizes must
// be exact. The extended record begins with the basic one, which is why its address can be cast
// for either call.
static_assert(sizeof(OSVERSIONINFOEXW) == 284 && sizeof(OSVERSIONINFOW) == 276, "version record sizes");

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// The extended record as the kernel reports it (not shimmed by the program's
// manifest), then through the documented call; false when neither answers.
bool ReadExtendedVersion(OSVERSIONINFOEXW& info)
{
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    // ntdll.dll is loaded in every Win32 process, and GetModuleHandleW takes no reference, so
    // there is nothing to free.
    HMODULE hNtDll = GetModuleHandleW(L"ntdll.dll");
    FARPROC pProc = hNtDll != nullptr ? GetProcAddress(hNtDll, "RtlGetVersion") : nullptr;
    if (pProc != nullptr)
    {
        auto pRtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(pProc));
        // The function returns an NTSTATUS, where 0 is success.
        if (pRtlGetVersion(&info) == 0)
        {
            return true;
        }
    }
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
}

// Fills the version part of the facts: extended record, else the basic one.
void ReadVersionRecord(CWindowsVersionFacts& facts)
{
    OSVERSIONINFOEXW info;
    if (ReadExtendedVersion(info))
    {
        facts.m_bExtended = true;
        facts.m_wSuiteMask = info.wSuiteMask;
        facts.m_nProductType = info.wProductType;
    }
    else
    {
        // The failed attempt may have left data and the larger size behind. The smaller size asks
        // for the basic record, and suite mask and product type keep their defaults of 0.
        ZeroMemory(&info, sizeof(info));
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
        {
            // m_bHaveVersion stays false, which callers test before they use the numbers.
            return;
        }
    }
    facts.m_bHaveVersion = true;
    facts.m_dwPlatformId = info.dwPlatformId;
    facts.m_dwMajor = info.dwMajorVersion;
    facts.m_dwMinor = info.dwMinorVersion;
    facts.m_dwBuild = info.dwBuildNumber;
    info.szCSDVersion[ARRAYSIZE(info.szCSDVersion) - 1] = 0;
    facts.m_strServicePack = info.szCSDVersion;
}

// Win32s and unread facts both fail here, so the version tests answer false and
// GetWindowsMajorVersion falls back to 3.
bool IsKnownPlatform(const CWindowsVersionFacts& facts)
{
    return facts.m_bHaveVersion &&
           (facts.m_dwPlatformId == VER_PLATFORM_WIN32_WINDOWS || facts.m_dwPlatformId == VER_PLATFORM_WIN32_NT);
}

// dwMinorAbove is exclusive: with (5, 0), version 5.0 fails, 5.1 passes, and 6.0 passes by its
// major number alone.
bool IsVersionAtLeast(DWORD dwMajor, DWORD dwMinorAbove)
{
    CWindowsVersionFacts facts;
    ReadVersionRecord(facts);
    return IsKnownPlatform(facts) &&
           (facts.m_dwMajor > dwMajor || (facts.m_dwMajor == dwMajor && facts.m_dwMinor > dwMinorAbove));
}

// Windows 9x puts a release letter after a blank, so " C" gives C. Shorter text gives 0, which
// matches no letter.
wchar_t ServicePackLetter(const CWindowsVersionFacts& facts)
{
    return facts.m_strServicePack.GetLength() > 1 ? facts.m_strServicePack[1] : 0;
}

CString Windows9xName(const CWindowsVersionFacts& facts)
{
    CString strName;
    if (facts.m_dwMajor == 4 && facts.m_dwMinor == 0)
    {
        strName = ServicePackLetter(facts) == L'C' ? L"Win95 OSR2" : L"Win95";
    }
    else if (facts.m_dwMajor == 4 && facts.m_dwMinor == 10)
    {
        strName = ServicePackLetter(facts) == L'A' ? L"Win 98 Second Edition" : L"Win 98";
    }
    else if (facts.m_dwMajor == 4 && facts.m_dwMinor == 90)
    {
        strName = L"WinMe ";
    }
    else
    {
        strName.Format(L"Unknown (Ver %d family, sub-version %d), Win98/98/Me - compatible",
                       static_cast<int>(facts.m_dwMajor), static_cast<int>(facts.m_dwMinor));
    }
    return strName;
}

// Every product type other than workstation takes the server name, so a domain controller does
// too.
CString WorkstationOrServer(const CWindowsVersionFacts& facts, LPCWSTR pszWorkstation, LPCWSTR pszServer)
{
    return facts.m_nProductType == kWorkstation ? pszWorkstation : pszServer;
}

CString NtBaseName(const CWindowsVersionFacts& facts)
{
    DWORD dwMajor = facts.m_dwMajor;
    DWORD dwMinor = facts.m_dwMinor;
    bool bAbove10 = facts.m_dwBuild > kLastWindows10Build;
    if (dwMajor <= 4)
    {
        return L"WinNT";
    }
    if (dwMajor == 5 && dwMinor <= 2)
    {
        LPCWSTR apszNames[] = {L"Win2K", L"WinXP", facts.m_bServerR2 ? L"Win2003 Server R2" : L"Win2003 Server"};
        return apszNames[dwMinor];
    }
    if (dwMajor == 6 && dwMinor <= 3)
    {
        LPCWSTR apszWorkstation[] = {L"Vista", L"Win7", L"Win8", L"Win8.1"};
        LPCWSTR apszServer[] = {L"Vista", L"Win2008 Server", L"Win2012 Server", L"Win2012 Server R2"};
        return WorkstationOrServer(facts, apszWorkstation[dwMinor], apszServer[dwMinor]);
    }
    if (dwMajor == 10 && !bAbove10)
    {
        return WorkstationOrServer(facts, L"Win10", L"Win10 Server");
    }
    // Major 10 gets here only with a build above the limit: 19045 has already returned as Win10,
    // while 22621 becomes Win11.
    if (dwMajor == 10 || dwMajor == 11 || bAbove10)
    {
        return WorkstationOrServer(facts, L"Win11", L"Win11 Server");
    }
    CString strName;
    strName.Format(L"Unknown NT-based (Ver %d, sub-version %d)", static_cast<int>(dwMajor), static_cast<int>(dwMinor));
    return strName;
}

CString NtEditionFromExtendedRecord(const CWindowsVersionFacts& facts)
{
    if (facts.m_nProductType == kWorkstation)
    {
        return (facts.m_wSuiteMask & VER_SUITE_PERSONAL) != 0 ? L" Personal" : L" Pro";
    }
    if (facts.m_nProductType == kServer)
    {
        // A mask with both suite bits set gives DataCenter, because that bit is tested first.
        if ((facts.m_wSuiteMask & VER_SUITE_DATACENTER) != 0)
        {
            return L" DataCenter Server";
        }
        return (facts.m_wSuiteMask & VER_SUITE_ENTERPRISE) != 0 ? L" Advanced Server" : L" Server";
    }
    static_assert(kDomainController == 2, "a domain controller gets no edition");
    return CString();
}

// Without the extended record the registry's product type decides; a text other than these two, or
// an empty one after a failed read, adds no edition.
CString NtEdition(const CWindowsVersionFacts& facts)
{
    if (facts.m_bExtended)
    {
        return NtEditionFromExtendedRecord(facts);
    }
    if (facts.m_strProductOptions.CompareNoCase(L"WINNT") == 0)
    {
        return L" Workstation";
    }
    return facts.m_strProductOptions.CompareNoCase(L"SERVERNT") == 0 ? L" Server" : L"";
}

// Version 5.1 on a workstation with the personal bit, x86, "Service Pack 3" and build 2600 gives
// "WinXP Personal x86 Service Pack 3 (Build 2600)". The name grows in the caller's string, so the
// parts already added survive an exception.
void AppendNtName(const CWindowsVersionFacts& facts, bool bWithDetails, CString& strName)
{
    strName = NtBaseName(facts);
    if (facts.m_dwMajor < 6)
    {
        strName += NtEdition(facts);
    }
    if (facts.m_dwMajor == 5)
    {
        strName += facts.m_bMediaCenter ? L" MC" : L"";
        strName += facts.m_bStarter ? L" Starter" : L"";
        strName += facts.m_bTabletPc ? L" Tablet" : L"";
    }
    if (!facts.m_strArchitecture.IsEmpty())
    {
        strName += L' ';
        strName += facts.m_strArchitecture;
    }
    if (!bWithDetails)
    {
        return;
    }
    int nBuild = static_cast<int>(facts.m_dwBuild & 0xFFFF);
    if (facts.m_dwMajor > 4)
    {
        strName.AppendFormat(L" %s (Build %d)", facts.m_strServicePack.GetString(), nBuild);
    }
    else
    {
        strName.AppendFormat(L" version %d.%d %s (Build %d)", static_cast<int>(facts.m_dwMajor),
                             static_cast<int>(facts.m_dwMinor), facts.m_strServicePack.GetString(), nBuild);
    }
}

// These are decimal megabytes: 8 GiB, or 8,589,934,592 bytes, gives 8589.
DWORD ToMB(DWORDLONG nBytes)
{
    return static_cast<DWORD>(nBytes / kBytesPerMB);
}

bool ReadMemoryStatus(MEMORYSTATUSEX& status)
{
    ZeroMemory(&status, sizeof(status));
    // The call fails unless dwLength is set beforehand.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) != FALSE;
}
} // namespace

CWindowsVersionFacts ReadWindowsVersionFacts()
{
    CWindowsVersionFacts facts;
    ReadVersionRecord(facts);
    if (!facts.m_bHaveVersion)
    {
        return facts;
    }
    if (!facts.m_bExtended)
    {
        // The result can be ignored: a failed read leaves the string empty, and NtEdition then
        // adds nothing.
        ReadMachineRegistryString(L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", L"ProductType",
                                  facts.m_strProductOptions);
    }
    facts.m_bServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    facts.m_bMediaCenter = GetSystemMetrics(SM_MEDIACENTER) != 0;
    facts.m_bStarter = GetSystemMetrics(SM_STARTER) != 0;
    facts.m_bTabletPc = GetSystemMetrics(SM_TABLETPC) != 0;
    facts.m_strArchitecture = GetProcessorArchitecture();
    return facts;
}

CString BuildWindowsVersionName(const CWindowsVersionFacts& facts, bool bWithDetails)
{
    if (!facts.m_bHaveVersion)
    {
        return L"Unknown";
    }
    // Declared outside the try block so that the handler can return the part of the name built so
    // far.
    CString strName;
    try
    {
        switch (facts.m_dwPlatformId)
        {
        case VER_PLATFORM_WIN32s:
            return L"Win32s ";
        case VER_PLATFORM_WIN32_WINDOWS:
            return Windows9xName(facts);
        case VER_PLATFORM_WIN32_NT:
            AppendNtName(facts, bWithDetails, strName);
            return strName;
        default:
            // An unlisted platform gives the empty text, unlike a missing version record, which
            // gives "Unknown".
            return CString();
        }
    }
    catch (...)
    {
        return strName;
    }
}

CString GetWindowsVersionName(bool bWithDetails)
{
    try
    {
        CWindowsVersionFacts facts = ReadWindowsVersionFacts();
        if (facts.m_bHaveVersion)
        {
            // On Windows 9x the high word of the build number holds the major and minor version,
            // so only the low word is logged as the build.
            LogPrintf(L"Win version info: Platform %d ver %d.%d %s (Build %d)", static_cast<int>(facts.m_dwPlatformId),
                      static_cast<int>(facts.m_dwMajor), static_cast<int>(facts.m_dwMinor),
                      facts.m_strServicePack.GetString(), static_cast<int>(facts.m_dwBuild & 0xFFFF));
        }
        return BuildWindowsVersionName(facts, bWithDetails);
    }
    catch (...)
    {
        return CString();
    }
}

DWORD GetWindowsMajorVersion()
{
    CWindowsVersionFacts facts;
    ReadVersionRecord(facts);
    return IsKnownPlatform(facts) ? facts.m_dwMajor : 3;
}

bool IsWindowsXPOrLater()
{
    return IsVersionAtLeast(5, 0);
}

// Version 6.0, Vista, does not pass; 6.1 does.
bool IsWindows7OrLater()
{
    return IsVersionAtLeast(6, 0);
}

CString GetProcessorName()
{
    // The static is initialized once, even with several threads calling. A failed read is kept as
    // well, so the name then stays empty for the life of the process.
    static const CString s_strName = []
    {
        CString strName;
        ReadMachineRegistryString(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
                                  strName);
        return strName;
    }();
    return s_strName;
}

// Reads the machine-wide environment in the registry instead of the process's own variable, which
// says x86 in a 32-bit process on 64-bit Windows.
CString GetProcessorArchitecture()
{
    CString strArchitecture;
    ReadMachineRegistryString(L"System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                              L"PROCESSOR_ARCHITECTURE", strArchitecture);
    return strArchitecture;
}

DWORD GetTotalMemoryMB()
{
    // A failed query is cached too and leaves the total at 0.
    static const DWORD s_dwTotal = []
    {
        MEMORYSTATUSEX status;
        return ReadMemoryStatus(status) ? ToMB(status.ullTotalPhys) : 0;
    }();
    return s_dwTotal;
}

DWORD GetFreeMemoryMB()
{
    MEMORYSTATUSEX status;
    return ReadMemoryStatus(status) ? ToMB(status.ullAvailPhys) : 0;
}

bool ReadMachineRegistryString(LPCWSTR pszKeyPath, LPCWSTR pszValueName, CString& strValue)
{
    // Emptied first, so each failure path below hands back an empty string together with false.
    strValue.Empty();
    CRegistryKey key;
    if (!key.OpenLocalMachineRead(pszKeyPath))
    {
        return false;
    }
    // 2000 bytes are 1000 units, and the extra zeroed unit is never offered to the query. A longer
    // value makes the query fail instead of being cut off.
    wchar_t szBuffer[kMachineStringBytes / sizeof(wchar_t) + 1] = {};
    DWORD cbData = kMachineStringBytes;
    DWORD dwType = REG_NONE;
    LPCWSTR pszName = pszValueName != nullptr && *pszValueName != 0 ? pszValueName : nullptr;
    // REG_EXPAND_SZ text is returned unexpanded, so a part such as %SystemRoot% stays as written.
    if (RegQueryValueExW(key.GetHandle(), pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(szBuffer), &cbData) !=
            ERROR_SUCCESS ||
        (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
    {
        return false;
    }
    // Registry strings may be stored with or without a terminator, so the length comes from the
    // byte count less any trailing zeros. "AMD64" stored with its terminator is 12 bytes, 6 units,
    // and becomes 5.
    int nUnits = static_cast<int>(cbData / sizeof(wchar_t));
    while (nUnits > 0 && szBuffer[nUnits - 1] == 0)
    {
        --nUnits;
    }
    strValue.SetString(szBuffer, nUnits);
    return true;
}
