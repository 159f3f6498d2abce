/*
 * Wraps registry handles and reads string values of varying type and size. The public open and
 * create methods all end in OpenUnder or CreateUnder, which close the held key first and store a
 * handle only on success, so a failed call leaves the object closed. String reads all run through
 * RegistryQueryString, which asks for the size, then fetches the data and trims it.
 */
#include "Shared/core/RegistryKey.h"

namespace
{
bool IsStringType(DWORD dwType)
{
    return dwType == REG_SZ || dwType == REG_EXPAND_SZ || dwType == REG_MULTI_SZ;
}

// Joins the strings of a multi-string: each zero before the last unit becomes CR.
void JoinMultiString(LPWSTR pUnits, int nUnits)
{
    // The last unit is left alone as the terminator: a, 0, b, 0, 0 becomes a, CR, b, CR, 0, and
    // trimming then removes the final zero.
    for (int i = 0; i + 1 < nUnits; ++i)
    {
        if (pUnits[i] == 0)
        {
            pUnits[i] = L'\r';
        }
    }
}

// Copes with data stored with no terminator, one or several; all zeros give length 0.
int LengthWithoutTrailingZeros(LPCWSTR pUnits, int nUnits)
{
    while (nUnits > 0 && pUnits[nUnits - 1] == 0)
    {
        --nUnits;
    }
    return nUnits;
}
} // namespace

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::OpenCurrentUser(LPCWSTR pszSubKey, REGSAM samDesired)
{
    return OpenUnder(HKEY_CURRENT_USER, pszSubKey, samDesired);
}

bool CRegistryKey::CreateCurrentUser(LPCWSTR pszSubKey, REGSAM samDesired)
{
    return CreateUnder(HKEY_CURRENT_USER, pszSubKey, samDesired);
}

bool CRegistryKey::OpenLocalMachineRead(LPCWSTR pszSubKey)
{
    return OpenUnder(HKEY_LOCAL_MACHINE, pszSubKey, KEY_READ);
}

bool CRegistryKey::OpenClassesRootRead(LPCWSTR pszSubKey)
{
    return OpenUnder(HKEY_CLASSES_ROOT, pszSubKey, KEY_READ);
}

bool CRegistryKey::CreateLocalMachineForQuery(LPCWSTR pszSubKey)
{
    return CreateUnder(HKEY_LOCAL_MACHINE, pszSubKey, KEY_QUERY_VALUE);
}

bool CRegistryKey::QueryString(LPCWSTR pszValueName, CString& strValue) const
{
    // True means that the query succeeded, not that there is text: a value of a non-string type
    // gives true and an empty string.
    return RegistryQueryString(m_hKey, pszValueName, strValue) == ERROR_SUCCESS;
}

bool CRegistryKey::SetString(LPCWSTR pszValueName, LPCWSTR pszText)
{
    if (m_hKey == nullptr || pszText == nullptr)
    {
        return false;
    }
    // The size is in bytes and includes the terminating zero: "ab" takes 6.
    DWORD cbData = static_cast<DWORD>((wcslen(pszText) + 1) * sizeof(wchar_t));
    return RegSetValueExW(m_hKey, pszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText), cbData) ==
           ERROR_SUCCESS;
}

void CRegistryKey::Close()
{
    CloseAndClear();
}

LONG CRegistryKey::CloseAndClear()
{
    if (m_hKey == nullptr)
    {
        return ERROR_SUCCESS;
    }
    LONG lResult = RegCloseKey(m_hKey);
    // Cleared even if closing failed, so the same handle is not closed again by the destructor.
    m_hKey = nullptr;
    return lResult;
}

bool CRegistryKey::OpenUnder(HKEY hRoot, LPCWSTR pszSubKey, REGSAM samDesired)
{
    Close();
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hRoot, pszSubKey, 0, samDesired, &hKey) != ERROR_SUCCESS)
    {
        return false;
    }
    m_hKey = hKey;
    return true;
}

bool CRegistryKey::CreateUnder(HKEY hRoot, LPCWSTR pszSubKey, REGSAM samDesired)
{
    Close();
    HKEY hKey = nullptr;
    // The class parameter of RegCreateKeyExW is a non-const pointer, so a literal cannot be passed
    // directly.
    wchar_t szNoClass[] = L"";
    if (RegCreateKeyExW(hRoot, pszSubKey, 0, szNoClass, REG_OPTION_NON_VOLATILE, samDesired, nullptr, &hKey,
                        nullptr) != ERROR_SUCCESS)
    {
        return false;
    }
    m_hKey = hKey;
    return true;
}

LONG RegistryQueryString(HKEY hKey, LPCWSTR pszValueName, CString& strValue)
{
    // Emptied first, so that every early return leaves no old text behind.
    strValue.Empty();
    DWORD dwType = REG_NONE;
    DWORD cbData = 0;
    LONG lResult = RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, nullptr, &cbData);
    if (lResult != ERROR_SUCCESS || cbData == 0 || !IsStringType(dwType))
    {
        return lResult;
    }
    // One spare unit covers an odd byte count.
    int nUnits = static_cast<int>(cbData / sizeof(wchar_t)) + 1;
    // For 7 bytes of data, 7 / 2 + 1 gives 4 units, a buffer of 8 bytes.
    DWORD cbBuffer = static_cast<DWORD>(nUnits * sizeof(wchar_t));
    LPWSTR pUnits = strValue.GetBuffer(nUnits);
    lResult = RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, reinterpret_cast<BYTE*>(pUnits), &cbBuffer);
    // Checked again because the value can change between the two queries; one that has outgrown
    // the buffer fails here with ERROR_MORE_DATA.
    if (lResult != ERROR_SUCCESS || !IsStringType(dwType))
    {
        strValue.ReleaseBuffer(0);
        return lResult;
    }
    // The second query has set cbBuffer to the bytes actually read; the division drops an odd last
    // byte.
    int nRead = static_cast<int>(cbBuffer / sizeof(wchar_t));
    if (dwType == REG_MULTI_SZ)
    {
        JoinMultiString(pUnits, nRead);
    }
    // The length is passed explicitly because registry strings need not be zero-terminated.
    strValue.ReleaseBuffer(LengthWithoutTrailingZeros(pUnits, nRead));
    return ERROR_SUCCESS;
}

bool ReadLocalMachineString(LPCWSTR pszSubKey, LPCWSTR pszValueName, CString& strValue)
{
    CRegistryKey key;
    if (!key.CreateLocalMachineForQuery(pszSubKey))
    {
        // Here strValue keeps its old content, whereas a failed query empties it.
        return false;
    }
    return key.QueryString(pszValueName, strValue);
}

LONG ReadCurrentId(HKEY hKey, DWORD& dwValue)
{
    DWORD dwType = REG_NONE;
    DWORD cbData = sizeof(DWORD);
    DWORD dwRead = 0;
    LONG lResult = RegQueryValueExW(hKey, L"CurrentID", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwRead), &cbData);
    // A shorter value, say 2 bytes, still returns ERROR_SUCCESS but gives 0, so the result code
    // alone does not show that an id was read.
    dwValue = lResult == ERROR_SUCCESS && cbData == sizeof(DWORD) ? dwRead : 0;
    return lResult;
}
