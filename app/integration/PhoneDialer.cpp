/*
 * Places a phone call through a callto: link or through TAPI. The number is tidied up and given
 * the outside line prefix from the registry, then offered to a callback that may edit it and
 * choose the provider. Because the edited text can hold anything, it is filtered to dialling
 * characters after the callback, just before it is used.
 */
#include "app/integration/PhoneDialer.h"

#include "Shared/core/Launcher.h"
#include "Shared/core/Logger.h"

#include <cwchar>

namespace
{
const HKEY kLocationsRoot = HKEY_LOCAL_MACHINE;
const wchar_t kLocationsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations";
const wchar_t kCallTo[] = L"callto:";
const int kCallPrefixLength = 5;

using TapiRequestMakeCallW = LONG(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);

void ReplaceEach(CString& strText, std::initializer_list<LPCWSTR> from, LPCWSTR pszTo)
{
    for (LPCWSTR pszFrom : from)
    {
        strText.Replace(pszFrom, pszTo);
    }
}

bool BeginsWithNoCase(const CString& strText, LPCWSTR pszPrefix)
{
    const int nLength = static_cast<int>(wcslen(pszPrefix));
    return strText.GetLength() >= nLength && _wcsnicmp(strText.GetString(), pszPrefix, nLength) == 0;
}

DWORD ReadCurrentLocationId(HKEY hKey)
{
    DWORD nId = 0;
    DWORD nType = 0;
    DWORD nSize = sizeof(nId);
    // A value that is absent or not four bytes long gives 0, which the caller takes as no
    // location.
    if (::RegQueryValueExW(hKey, L"CurrentID", nullptr, &nType, reinterpret_cast<BYTE*>(&nId), &nSize) !=
            ERROR_SUCCESS ||
        nSize != sizeof(nId))
    {
        return 0;
    }
    return nId;
}

CString ReadText(HKEY hKey, LPCWSTR pszName)
{
    wchar_t szValue[256] = {};
    DWORD nType = 0;
    // One character less than the buffer: a registry string may be stored without its terminator,
    // and the zeroed last element then ends it. A longer value makes the query fail and gives an
    // empty text.
    DWORD nSize = sizeof(szValue) - sizeof(wchar_t);
    if (::RegQueryValueExW(hKey, pszName, nullptr, &nType, reinterpret_cast<BYTE*>(szValue), &nSize) != ERROR_SUCCESS ||
        (nType != REG_SZ && nType != REG_EXPAND_SZ))
    {
        return CString();
    }
    return CString(szValue);
}
} // namespace

CString PreparePhoneNumber(const CString& strNumber, const CString& strPrefix)
{
    CString strResult = strNumber;
    // With prefix "0", "301234" becomes "0301234", while "0301234" stays as it is.
    if (!strPrefix.IsEmpty() && strResult.Find(strPrefix) != 0)
    {
        strResult = strPrefix + strResult;
    }
    // Must come before the single x is replaced below, or "ext" would leave "e t" behind.
    ReplaceEach(strResult, {L"ext", L"Ext", L"EXT"}, L" ");
    // Removes the word at the very start, in any case. Behind an added prefix it is no longer at
    // the start, and the list below turns it into a space: "0call:123" becomes "0 123".
    if (BeginsWithNoCase(strResult, L"call:"))
    {
        strResult = strResult.Mid(kCallPrefixLength);
    }
    ReplaceEach(strResult, {L"call:", L"Call:", L"CALL:", L"X", L"x", L".", L","}, L" ");
    ReplaceEach(strResult, {L"(", L")"}, L"-");
    // Each round halves a run of hyphens, rounding up: 8 become 4, 2 and 1. A run of 9 becomes 5,
    // 3 and 2, so three rounds are enough for up to 8.
    for (int i = 0; i < 3; ++i)
    {
        strResult.Replace(L"--", L"-");
    }
    strResult.Trim(L' ');
    return strResult;
}

CString KeepDialCharacters(const CString& strText)
{
    CString strResult;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        const wchar_t ch = strText[i];
        // The letters are case-sensitive: P and W pass, p and w are dropped.
        if ((ch >= L'0' && ch <= L'9') || wcschr(L" +#*-PW", ch) != nullptr)
        {
            strResult += ch;
        }
    }
    return strResult;
}

CString MakeCallToLink(const CString& strNumber)
{
    CString strLower = strNumber;
    strLower.MakeLower();
    // Searched in the lower-case copy but cut from the original, so capital P and W survive the
    // filter. The 7 is the length of "callto:"; slashes after it are dropped by the filter.
    const int nCallTo = strLower.Find(kCallTo);
    CString strDigits = KeepDialCharacters(nCallTo >= 0 ? strNumber.Mid(nCallTo + 7) : strNumber);
    strDigits.Trim(L' ');
    if (strDigits.IsEmpty())
    {
        return CString();
    }
    const bool bPlus = nCallTo < 0 && strDigits[0] != L'+';
    return CString(L"callto://") + (bPlus ? L"+" : L"") + strDigits;
}

CString GetTapiOutsideLinePrefix()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(kLocationsRoot, kLocationsKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return CString();
    }
    const DWORD nId = ReadCurrentLocationId(hKey);
    ::RegCloseKey(hKey);
    if (nId < 1)
    {
        return CString();
    }
    CString strSubKey;
    // Location 1 is read from the subkey Location1 below the Locations key.
    strSubKey.Format(L"%s\\%s%d", kLocationsKey, L"Location", static_cast<int>(nId));
    if (::RegOpenKeyExW(kLocationsRoot, strSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return CString();
    }
    const CString strPrefix = ReadText(hKey, L"OutsideAccess");
    ::RegCloseKey(hKey);
    return strPrefix;
}

bool TapiMakeCall(const CString& strNumber, const CString& strCalledParty)
{
    // Starts as a failure, so a missing library or function is logged and returned like an error
    // of the call itself, with code 1.
    LONG nResult = 1;
    HMODULE hTapi = ::LoadLibraryW(L"Tapi32.dll");
    if (hTapi != nullptr)
    {
        auto pfnMakeCall = reinterpret_cast<TapiRequestMakeCallW>(
            reinterpret_cast<void*>(::GetProcAddress(hTapi, "tapiRequestMakeCallW")));
        if (pfnMakeCall != nullptr)
        {
            nResult = pfnMakeCall(strNumber, nullptr, strCalledParty, nullptr);
        }
        ::FreeLibrary(hTapi);
    }
    if (nResult != 0)
    {
        LogPrintf(L"Error: Telephony (TAPI) error code %d", static_cast<int>(nResult));
        return false;
    }
    return true;
}

bool DialPhoneNumber(const CString& strNumber, const CString& strCalledParty, const PhoneDialConfirmation& confirm)
{
    CString strOffered = PreparePhoneNumber(strNumber, GetTapiOutsideLinePrefix());
    int nProvider = PhoneDialCallToLink;
    if (!confirm || !confirm(strOffered, nProvider))
    {
        // Cancelling is not an error: false is kept for a TAPI call that failed. Without a
        // callback nothing is dialled.
        return true;
    }
    // Whatever the field holds, only dialling characters leave the program.
    if (nProvider == PhoneDialTapi)
    {
        CString strDial = KeepDialCharacters(strOffered);
        strDial.Trim(L' ');
        // A number with no dialling characters left makes no call and still counts as success.
        return strDial.IsEmpty() || TapiMakeCall(strDial, strCalledParty);
    }
    // Any provider other than TAPI ends up here. MakeCallToLink does its own filtering, and an
    // empty link means there is nothing to dial.
    const CString strLink = MakeCallToLink(strOffered);
    if (!strLink.IsEmpty())
    {
        OpenLink(strLink, nullptr);
    }
    return true;
}
