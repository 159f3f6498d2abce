/*
 * Decides how a followed link is opened by testing its text in a fixed order: internal link, phone
 * number, web scheme, bare address, and everything else as the kind that needs the user's consent.
 */
#include "LinkTargets.h"

#include "Shared/core/PhoneNumber.h"

namespace
{
bool BeginsWithNoCase(const CString& strText, LPCWSTR pszPrefix)
{
    const int nLength = static_cast<int>(wcslen(pszPrefix));
    return strText.GetLength() >= nLength && _wcsnicmp(strText.GetString(), pszPrefix, nLength) == 0;
}

// Without a scheme and not a path: the launcher opens it as a web or mail
// address.
bool IsBareAddress(const CString& strTarget)
{
    return strTarget.Find(L':') < 0 && strTarget.Find(L'\\') < 0 && strTarget.Find(L'"') < 0 &&
           !BeginsWithNoCase(strTarget, L"/") && !BeginsWithNoCase(strTarget, L".");
}
} // namespace

LinkTargetKind ClassifyLinkTarget(const CString& strTarget)
{
    CString strLower = strTarget;
    strLower.MakeLower();
    // Tested first because the marker may stand anywhere in the text, even behind a web scheme.
    if (strLower.Find(L"link://") >= 0)
    {
        return LinkTargetInternal;
    }
    if (IsPhoneNumber(strTarget, strTarget.GetLength(), true))
    {
        return LinkTargetPhone;
    }
    CString strTrimmed = strTarget;
    strTrimmed.Trim();
    static const wchar_t* const kWebSchemes[] = {L"http://", L"https://", L"mailto:"};
    for (const wchar_t* pszScheme : kWebSchemes)
    {
        if (BeginsWithNoCase(strTrimmed, pszScheme))
        {
            // A quote character takes a web link out of the kind that opens at once.
            return strTrimmed.Find(L'"') < 0 ? LinkTargetWeb : LinkTargetOther;
        }
    }
    return IsBareAddress(strTrimmed) ? LinkTargetWeb : LinkTargetOther;
}
