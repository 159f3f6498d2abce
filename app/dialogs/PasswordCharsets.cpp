/*
 * Defines the character sets and joins the selected ones into one alphabet. Look-alikes are taken
 * out last, so the exclusion covers each selected set; with no set selected the result is empty.
 */
#include "PasswordCharsets.h"

const wchar_t kPasswordUpperCase[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t kPasswordLowerCase[] = L"abcdefghijklmnopqrstuvwxyz";
const wchar_t kPasswordDigits[] = L"0123456789";
const wchar_t kPasswordSymbols[] = L"#=!-^~@$%*&()_=+/\\{}[];:',.`|";
const wchar_t kPasswordLookAlikes[] = L"1iTq5Y2SB5F3H9D8X";

CString BuildPasswordAlphabet(bool bLowerCase, bool bUpperCase, bool bDigits, bool bSymbols, bool bAvoidLookAlikes)
{
    CString alphabet;
    if (bLowerCase)
    {
        alphabet += kPasswordLowerCase;
    }
    if (bUpperCase)
    {
        alphabet += kPasswordUpperCase;
    }
    if (bDigits)
    {
        alphabet += kPasswordDigits;
    }
    if (bSymbols)
    {
        alphabet += kPasswordSymbols;
    }
    if (bAvoidLookAlikes)
    {
        // Remove drops every occurrence and ignores characters that are absent. Digits alone
        // shrink from 0123456789 to 349.
        for (const wchar_t* p = kPasswordLookAlikes; *p != 0; ++p)
        {
            alphabet.Remove(*p);
        }
    }
    return alphabet;
}
