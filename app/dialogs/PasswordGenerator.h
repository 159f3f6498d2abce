#pragma once

#include "Shared/framework/CString.h"

#include <cstdint>
#include <functional>

// Draws passwords from an alphabet: every distinct character of it is
// equally likely (a character listed twice counts once). Random numbers come
// from the system's cryptographic generator unless a source is given.
class CPasswordGenerator
{
public:
    // Fills one 32-bit number; false when no number could be had.
    using RandomSource = std::function<bool(uint32_t&)>;

    static constexpr int kMaxLength = 1000;
    static constexpr int kMaxCount = 1000;

    explicit CPasswordGenerator(const CString& strAlphabet, RandomSource source = RandomSource());

    // The distinct characters, in their first order.
    const CString& GetCharacters() const { return m_strCharacters; }

    // One index in [0, nCount) without modulo bias; false when the source failed
    // or nCount is not positive.
    bool NextIndex(int nCount, int& nIndex);
    // nLength characters; false (strOut untouched) on an empty alphabet, a
    // length outside 1..kMaxLength or a failed source.
    bool MakePassword(int nLength, CString& strOut);
    // nCount passwords joined by CR LF, no trailing break; same failures.
    bool MakePasswords(int nCount, int nLength, CString& strOut);

    // The system's generator: BCryptGenRandom.
    static bool SystemRandom(uint32_t& nValue);

private:
    CString m_strCharacters;
    RandomSource m_source;
};
