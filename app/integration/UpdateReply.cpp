/*
 * Turns the update server's text reply into bounded fields and carries the chosen ones onward as a
 * single string. CUpdateReply::Parse looks for marker words first, then cuts each value out of its
 * "Tag:[value]" form and passes it through a length or address check. CUpdateHandOver::Join and
 * Split are a pair that must agree on field order and separator. The functions share no changing
 * state, and a value that is missing or refused becomes empty or zero.
 */
#include "UpdateReply.h"

#include "Shared/core/Logger.h"

#include <cwctype>

namespace
{
const int kMaxShownReplyChars = 200;
const wchar_t kSeparator[] = L"::";
const int kHandOverFields = 5;

bool IsHostChar(wchar_t c)
{
    // The limit to codes below 128 comes first, so letters outside ASCII never count as host
    // characters, whatever the locale says.
    return (c < 128 && std::iswalnum(c)) || c == L'.' || c == L'-';
}
} // namespace

CString ExtractBracketField(const CString& strReply, LPCWSTR pszTag)
{
    const int nTag = strReply.Find(pszTag);
    if (nTag < 0)
    {
        return CString();
    }
    // The tag includes its '[', so the value starts right behind it: for "VersionBuild:[1411]"
    // that is 14 characters on, and the result is "1411".
    const int nStart = nTag + static_cast<int>(wcslen(pszTag));
    const int nEnd = strReply.Find(L']', nStart);
    return nEnd < 0 ? strReply.Mid(nStart) : strReply.Mid(nStart, nEnd - nStart);
}

CString BoundText(const CString& strText, int nMaxChars)
{
    CString strBounded = strText.Left(nMaxChars);
    for (int i = 0; i < strBounded.GetLength(); ++i)
    {
        // A line break inside a value would otherwise split a log line or a label.
        if (strBounded[i] < L' ')
        {
            strBounded.SetAt(i, L' ');
        }
    }
    return strBounded;
}

bool IsHttpsAddress(const CString& strAddress)
{
    const int nScheme = 8;
    if (strAddress.GetLength() <= nScheme || strAddress.Left(nScheme).CompareNoCase(L"https://") != 0)
    {
        return false;
    }
    // The host runs up to the path, query or port; user parts are refused.
    int i = nScheme;
    while (i < strAddress.GetLength() && IsHostChar(strAddress[i]))
    {
        ++i;
    }
    if (i == nScheme)
    {
        return false;
    }
    // The whole address is checked, not just the host: a blank, control character or backslash in
    // the path refuses it too.
    for (int j = 0; j < strAddress.GetLength(); ++j)
    {
        if (strAddress[j] <= L' ' || strAddress[j] == L'\\')
        {
            return false;
        }
    }
    return i == strAddress.GetLength() || strAddress[i] == L'/' || strAddress[i] == L'?' || strAddress[i] == L':' ||
           strAddress[i] == L'#';
}

CString KeepHttpsAddress(const CString& strAddress, LPCWSTR pszWhat)
{
    if (strAddress.IsEmpty())
    {
        return CString();
    }
    // A long address is refused rather than cut, since a shortened one would lead somewhere else.
    if (strAddress.GetLength() <= kMaxUrlChars && IsHttpsAddress(strAddress))
    {
        return strAddress;
    }
    LogPrintf(L"Warning: %s address from the update server dropped (not https): %s", pszWhat,
              BoundText(strAddress, kMaxShownReplyChars).GetString());
    return CString();
}

CString CleanReplyForDisplay(const CString& strReply)
{
    CString strShown = strReply;
    const int nBody = strShown.Find(L"<body>");
    if (nBody > 0)
    {
        strShown = strShown.Mid(nBody + 6);
    }
    const int nEnd = strShown.Find(L"</body>");
    if (nEnd >= 0)
    {
        strShown = strShown.Left(nEnd);
    }
    // The cut comes after the body is taken out, so markup before it does not use up the 200
    // characters. The replacement below keeps the length.
    strShown = strShown.Left(kMaxShownReplyChars);
    strShown.Replace(L"%", L"_");
    return strShown;
}

CUpdateReply CUpdateReply::Parse(const CString& strReply)
{
    CUpdateReply reply;
    reply.m_bSuccess = strReply.Find(L"Success") >= 0;
    reply.m_bUpdateAvailable = reply.m_bSuccess && strReply.Find(L"UpdateAvailable") >= 0;
    if (!reply.m_bUpdateAvailable)
    {
        return reply;
    }
    reply.m_strVersionFull = BoundText(ExtractBracketField(strReply, L"VersionStrFull:["), kMaxVersionChars);
    reply.m_strUpdateType = BoundText(ExtractBracketField(strReply, L"UpdateType:["), kMaxVersionChars);
    const CString strBuild = ExtractBracketField(strReply, L"VersionBuild:[").Left(kMaxVersionChars);
    wchar_t* pEnd = nullptr;
    const long nBuild = wcstol(strBuild.GetString(), &pEnd, 10);
    // Accepts 1 to 999999 and gives 0 for the rest. "1411" and "1411x" both give 1411, "abc" moves
    // no pointer and gives 0, and an overflowing number comes back as LONG_MAX and fails the upper
    // bound.
    reply.m_nBuild = (pEnd != strBuild.GetString() && nBuild > 0 && nBuild < 1000000) ? static_cast<int>(nBuild) : 0;
    reply.m_strDownloadUrl = KeepHttpsAddress(ExtractBracketField(strReply, L"DownloadURL:["), L"Download");
    reply.m_strWhatsNewUrl = KeepHttpsAddress(ExtractBracketField(strReply, L"WhatsNewURL:["), L"What's new");
    reply.m_strNotificationType = BoundText(ExtractBracketField(strReply, L"NotificationType:["), kMaxVersionChars);
    return reply;
}

// Empty fields keep their separators, so the count stays at five. A field must not contain "::"
// itself, or Split would find too many parts.
CString CUpdateHandOver::Join() const
{
    return m_strAvailable + kSeparator + m_strRunning + kSeparator + m_strUpdateType + kSeparator + m_strDownloadUrl +
           kSeparator + m_strWhatsNewUrl;
}

bool CUpdateHandOver::Split(const CString& strText, CUpdateHandOver& handOver)
{
    CString parts[kHandOverFields];
    int nFrom = 0;
    for (int i = 0; i < kHandOverFields; ++i)
    {
        const int nSep = strText.Find(kSeparator, nFrom);
        // The first four fields need a separator after them and the fifth must have none.
        // "a::b::c::d" fails at index 3 and "a::b::c::d::e::f" at index 4; handOver is unchanged
        // in both cases.
        if ((nSep < 0) != (i == kHandOverFields - 1))
        {
            return false;
        }
        parts[i] = nSep < 0 ? strText.Mid(nFrom) : strText.Mid(nFrom, nSep - nFrom);
        nFrom = nSep + 2;
    }
    handOver.m_strAvailable = parts[0];
    handOver.m_strRunning = parts[1];
    handOver.m_strUpdateType = parts[2];
    handOver.m_strDownloadUrl = parts[3];
    handOver.m_strWhatsNewUrl = parts[4];
    return true;
}
