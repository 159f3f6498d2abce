#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// What the Windows name is built from; filled from the system by
// ReadWindowsVersionFacts, or by hand in tests.
struct CWindowsVersionFacts
{
    bool m_bHaveVersion = false;  // a version record could be read
    bool m_bExtended = false;     // the extended record (suite mask, product type) was read
    DWORD m_dwPlatformId = 0;     // 0 Win32s, 1 Windows 9x, 2 NT
    DWORD m_dwMajor = 0;
    DWORD m_dwMinor = 0;
    DWORD m_dwBuild = 0;
    CString m_strServicePack;
    WORD m_wSuiteMask = 0;
    BYTE m_nProductType = 0;      // 1 workstation, 2 domain controller, 3 server
    CString m_strProductOptions;  // "ProductType" of the machine's product options (basic record only)
    bool m_bServerR2 = false;     // the system metrics SM_SERVERR2, SM_MEDIACENTER, SM_STARTER, SM_TABLETPC
    bool m_bMediaCenter = false;
    bool m_bStarter = false;
    bool m_bTabletPc = false;
    CString m_strArchitecture;    // GetProcessorArchitecture
};

CWindowsVersionFacts ReadWindowsVersionFacts();
// The readable name of the facts; "Unknown" without a version record.
CString BuildWindowsVersionName(const CWindowsVersionFacts& facts, bool bWithDetails);

// Readable Windows name, edition and architecture (with details also the
// service pack and build); logs the raw version once per call.
CString GetWindowsVersionName(bool bWithDetails);
// Major version on the 9x and NT platforms; 3 otherwise or when unknown.
DWORD GetWindowsMajorVersion();
bool IsWindowsXPOrLater();
bool IsWindows7OrLater();

// Read once per process; empty when the registry has no name.
CString GetProcessorName();
CString GetProcessorArchitecture();

// Physical memory in units of 1,000,000 bytes; the total is read once per process.
DWORD GetTotalMemoryMB();
DWORD GetFreeMemoryMB();

// A string value under HKEY_LOCAL_MACHINE of at most 2000 bytes; an empty
// value name reads the key's default value.
bool ReadMachineRegistryString(LPCWSTR pszKeyPath, LPCWSTR pszValueName, CString& strValue);
