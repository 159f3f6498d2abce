#pragma once

#include "Shared/framework/CString.h"

#include <windows.h>

// Owner of one open registry key handle (null when none is open). Every
// operation reports failure by its result; nothing throws or logs.
class CRegistryKey
{
public:
    CRegistryKey() = default;
    ~CRegistryKey();

    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Each open or create first closes a key still held by this object.
    bool OpenCurrentUser(LPCWSTR pszSubKey, REGSAM samDesired);
    // Opens the key, or creates it when missing.
    bool CreateCurrentUser(LPCWSTR pszSubKey, REGSAM samDesired);
    bool OpenLocalMachineRead(LPCWSTR pszSubKey);
    bool OpenClassesRootRead(LPCWSTR pszSubKey);
    // Opens (or, with the rights for it, creates) the key for value queries.
    bool CreateLocalMachineForQuery(LPCWSTR pszSubKey);

    // REG_SZ, REG_EXPAND_SZ (unexpanded) or REG_MULTI_SZ (CR after each string).
    bool QueryString(LPCWSTR pszValueName, CString& strValue) const;
    bool SetString(LPCWSTR pszValueName, LPCWSTR pszText);

    void Close();
    LONG CloseAndClear();

    HKEY GetHandle() const { return m_hKey; }
    bool IsOpen() const { return m_hKey != nullptr; }

private:
    bool OpenUnder(HKEY hRoot, LPCWSTR pszSubKey, REGSAM samDesired);
    bool CreateUnder(HKEY hRoot, LPCWSTR pszSubKey, REGSAM samDesired);

    HKEY m_hKey = nullptr;
};

// Reads a string value of an open key; returns the system error code (0 on
// success). A value of another type, or of size 0, gives an empty text and 0.
LONG RegistryQueryString(HKEY hKey, LPCWSTR pszValueName, CString& strValue);

// A string value under HKEY_LOCAL_MACHINE, read through a query-rights key.
bool ReadLocalMachineString(LPCWSTR pszSubKey, LPCWSTR pszValueName, CString& strValue);

// The 4-byte value "CurrentID" of an open key; dwValue is 0 on any error.
LONG ReadCurrentId(HKEY hKey, DWORD& dwValue);
