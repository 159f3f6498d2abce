/*
 * Draws passwords with equal chance for each distinct character of an alphabet. The constructor
 * reduces the alphabet once, and MakePasswords calls MakePassword, which calls NextIndex for each
 * character, which takes 32-bit numbers from the source. A false from the source travels up this
 * chain and ends the whole request. Results are built in local strings and assigned to the
 * caller's string last.
 */
#include "app/dialogs/PasswordGenerator.h"

#include <windows.h>

#include <bcrypt.h>

namespace
{
CString DistinctCharacters(const CString& strAlphabet)
{
    // Appending only characters not found so far keeps the first order: "abca" gives "abc".
    CString strOut;
    for (int i = 0; i < strAlphabet.GetLength(); ++i)
    {
        const wchar_t ch = strAlphabet[i];
        if (strOut.Find(ch) < 0)
        {
            strOut += ch;
        }
    }
    return strOut;
}
} // namespace

CPasswordGenerator::CPasswordGenerator(const CString& strAlphabet, RandomSource source)
    : m_strCharacters(DistinctCharacters(strAlphabet)), m_source(source ? std::move(source) : RandomSource(&SystemRandom))
{
}

bool CPasswordGenerator::SystemRandom(uint32_t& nValue)
{
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&nValue), sizeof(nValue),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool CPasswordGenerator::NextIndex(int nCount, int& nIndex)
{
    if (nCount <= 0)
    {
        return false;
    }
    const uint64_t nRange = static_cast<uint64_t>(nCount);
    // Values at or above the largest multiple of nCount are drawn again, so
    // every remainder is equally likely.
    const uint64_t nLimit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % nRange);
    // With nCount 26, 2^32 leaves remainder 22, so the top 22 values are redrawn. Less than half
    // of the range is ever rejected, so a sound source practically never uses up 64 tries.
    for (int nTry = 0; nTry < 64; ++nTry)
    {
        uint32_t nValue = 0;
        if (!m_source(nValue))
        {
            return false;
        }
        if (nValue < nLimit)
        {
            nIndex = static_cast<int>(nValue % nRange);
            return true;
        }
    }
    return false; // a source this skewed is broken
}

bool CPasswordGenerator::MakePassword(int nLength, CString& strOut)
{
    const int nCount = m_strCharacters.GetLength();
    if (nCount == 0 || nLength < 1 || nLength > kMaxLength)
    {
        return false;
    }
    CString strPassword;
    for (int j = 0; j < nLength; ++j)
    {
        int nIndex = -1;
        if (!NextIndex(nCount, nIndex) || nIndex < 0 || nIndex >= nCount)
        {
            return false;
        }
        strPassword += m_strCharacters[nIndex];
    }
    strOut = strPassword;
    return true;
}

bool CPasswordGenerator::MakePasswords(int nCount, int nLength, CString& strOut)
{
    if (nCount < 1 || nCount > kMaxCount)
    {
        return false;
    }
    CString strResult;
    for (int i = 0; i < nCount; ++i)
    {
        CString strPassword;
        if (!MakePassword(nLength, strPassword))
        {
            return false;
        }
        // A finished password has at least one character, so strResult is empty only before the
        // first one.
        if (!strResult.IsEmpty())
        {
            strResult += L"\r\n";
        }
        strResult += strPassword;
    }
    strOut = strResult;
    return true;
}
