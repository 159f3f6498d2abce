/*
 * Builds the address of an update request in three stages. GatherQueryFacts copies program state
 * into a struct, to which the caller adds the product's data; BuildCommonQuery turns the struct
 * into '&key=value' pairs; BuildUpdateRequestUrl puts host and path in front. Scrambled values
 * come out as hexadecimal digits, so they cannot contain '&' or '='; the system and application
 * names go in as they stand.
 */
#include "UpdateQuery.h"

#include "FileUtils.h"
#include "Language.h"
#include "PrefsBase.h"
#include "PrefsLocation.h"
#include "SystemInfo.h"
#include "TextEncoding.h"

namespace
{
const char kScrambleKey[] = "Rq7dLw2xVn9TkPz"; // 15 characters

bool IsAsciiAlphanumeric(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool IsPlainHostName(const CString& strHost)
{
    if (strHost.IsEmpty() || strHost[0] == L'.' || strHost[0] == L'-')
    {
        return false;
    }
    for (int i = 0; i < strHost.GetLength(); ++i)
    {
        const wchar_t c = strHost[i];
        if (!IsAsciiAlphanumeric(c) && c != L'.' && c != L'-')
        {
            return false;
        }
    }
    return true;
}
} // namespace

void GatherQueryFacts(CCommonQueryFacts& facts)
{
    const CPrefsBase* pPrefs = GetPrefs();
    facts.m_bPrefsLoaded = pPrefs != nullptr && pPrefs->IsLoaded();
    // Without loaded preferences the counters keep the values the caller passed in, and
    // BuildCommonQuery leaves out the sgni key.
    if (facts.m_bPrefsLoaded)
    {
        facts.m_nLastAID = pPrefs->m_nLastAID;
        facts.m_nFolderCounter = pPrefs->m_nFCounter;
        facts.m_nNoteCounter = pPrefs->m_nNCounter;
        facts.m_nAIDCounter = pPrefs->m_nAIDCounter;
        facts.m_nS1Counter = pPrefs->m_nS1Counter;
        facts.m_nS2Counter = pPrefs->m_nS2Counter;
    }
    facts.m_strSystem = GetWindowsVersionName(false);
    facts.m_bPortable = IsPortableMode();
    const CLanguage* pLanguage = GetLanguage();
    const bool bLoaded = pLanguage != nullptr && pLanguage->IsLoaded() && pPrefs != nullptr;
    facts.m_strLanguageFile = bLoaded ? ExtractFileName(pPrefs->m_strLanguagePath) : CString();
}

CString BuildCommonQuery(const CCommonQueryFacts& facts, bool bIncludeDataCounts)
{
    CString strQuery;
    if (facts.m_bPrefsLoaded)
    {
        CString strCounters;
        strCounters.Format(L"a=%u&n=%d&f=%d&l=%d&s1=%d&s2=%d", facts.m_nLastAID, facts.m_nFolderCounter,
                           facts.m_nNoteCounter, facts.m_nAIDCounter, facts.m_nS1Counter, facts.m_nS2Counter);
        strQuery += L"&sgni=" + ScrambleQueryValue(strCounters);
    }
    strQuery += L"&system=" + facts.m_strSystem;
    if (bIncludeDataCounts && (facts.m_nFolders > 0 || facts.m_nNotes > 0))
    {
        CString strCounts;
        strCounts.Format(L"F%d-N%d", facts.m_nFolders, facts.m_nNotes);
        strQuery += L"&volume=" + ScrambleQueryValue(strCounts);
    }
    if (facts.m_bPortable)
    {
        strQuery += L"&portable_ver=true";
    }
    // KeepAlphanumeric drops the dot as well: "French.dll" is scrambled as "Frenchdll". With no
    // language module the key is still sent, with an empty value.
    strQuery += L"&language=" + ScrambleQueryValue(KeepAlphanumeric(facts.m_strLanguageFile));
    if (!facts.m_strSkinName.IsEmpty())
    {
        strQuery += L"&sk4=" + ScrambleQueryValue(facts.m_strSkinName);
    }
    strQuery += L"&appname=" + facts.m_strAppName;
    CString strVersion;
    // %2d pads a one-digit minor number with a blank, which the Replace turns into a zero: 7, 5
    // and 12 give "7. 5.12", then "7.05.12".
    strVersion.Format(L"%d.%2d.%d", facts.m_nMajor, facts.m_nMinor, facts.m_nBuild);
    strVersion.Replace(L' ', L'0');
    strQuery += L"&app_ver=" + strVersion;
    return strQuery;
}

CString KeepAlphanumeric(const CString& strText)
{
    CString strKept;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        const wchar_t c = strText[i];
        if (IsAsciiAlphanumeric(c) || (c == L' ' && !strKept.IsEmpty()))
        {
            strKept += c;
        }
    }
    return strKept;
}

CString ScrambleQueryValue(const CString& strValue)
{
    const CStringA utf8 = WideToUtf8(strValue);
    // The 1 taken off is the terminating NUL. With it the key would repeat after 16 bytes, and
    // decoding with 15 characters would go wrong from the 16th byte on.
    const int nKeyLength = static_cast<int>(sizeof(kScrambleKey) - 1);
    CString strHex;
    for (int i = 0; i < utf8.GetLength(); ++i)
    {
        // The cast of the data byte prevents sign extension; a byte above 0x7F could otherwise
        // print as eight digits instead of two.
        const unsigned c = static_cast<unsigned char>(utf8[i]) ^ static_cast<unsigned char>(kScrambleKey[i % nKeyLength]);
        strHex.AppendFormat(L"%02X", c);
    }
    return strHex;
}

CString BuildUpdateRequestUrl(const CString& strHost, const CString& strPath, const CString& strQuery)
{
    // Left(1) of an empty path is empty, so that is refused too. Text from BuildCommonQuery starts
    // with '&', so the '?' has to come from the path or stand ahead of it in strQuery.
    if (!IsPlainHostName(strHost) || strPath.Left(1) != L"/")
    {
        return CString();
    }
    return L"https://" + strHost + strPath + strQuery;
}
