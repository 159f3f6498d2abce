/*
 * Judges by shape alone whether a text may be dialled, counting its non-digits in one pass. A
 * "call:" prefix settles the answer before the other checks, so strict mode makes no difference to
 * such texts.
 */
#include "PhoneNumber.h"

#include <cwchar>

namespace
{
const int kMaxStrictLength = 30;

bool IsDialDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool IsDialCharacter(wchar_t ch)
{
    // wcschr also finds the terminating zero of the set, so a zero character has to be excluded
    // first.
    return ch != L'\0' && wcschr(L" #()*+-.PWpw", ch) != nullptr;
}

// The number at the start of the text (within its length), like _wtoi.
long long LeadingNumber(LPCWSTR pszText, int nLength)
{
    long long nValue = 0;
    // The bound on nValue stops long digit runs before they overflow; the caller only compares the
    // result with 256.
    for (int i = 0; i < nLength && IsDialDigit(pszText[i]) && nValue < 1000000; ++i)
    {
        nValue = nValue * 10 + (pszText[i] - L'0');
    }
    return nValue;
}

bool BeginsWithCall(LPCWSTR pszText, int nLength)
{
    return nLength >= 5 && _wcsnicmp(pszText, L"call:", 5) == 0;
}
} // namespace

bool IsPhoneNumber(LPCWSTR pszText, int nLength, bool bStrict)
{
    if (pszText == nullptr)
    {
        return false;
    }
    if (BeginsWithCall(pszText, nLength))
    {
        return true;
    }
    if (nLength < 1 || pszText[0] == L'\0' || pszText[0] == L'-' || (bStrict && nLength > kMaxStrictLength))
    {
        return false;
    }
    int nNonDigits = 0;
    for (int i = 0; i < nLength; ++i)
    {
        wchar_t ch = pszText[i];
        if (IsDialDigit(ch))
        {
            continue;
        }
        if (!IsDialCharacter(ch))
        {
            return false; // also a terminating zero inside the length
        }
        ++nNonDigits;
    }
    if (nNonDigits == 0)
    {
        return false;
    }
    // Shaped like an IPv4 address: 192.168.1.20.
    if (bStrict && nNonDigits == 3 && LeadingNumber(pszText, nLength) < 256)
    {
        return false;
    }
    // 555-123-45-67 also has three non-digits, but its leading 555 is above 255, so it gets here
    // even in strict mode.
    return true;
}
