/*
 * Rates password settings by a score that grows with alphabet size and length.
 * RatePasswordStrength takes the score from PasswordStrengthScore, which uses Power for the
 * overflow-checked product, and compares it with fixed limits.
 */
#include "app/dialogs/PasswordStrength.h"

#include <cmath>
#include <cstdint>

namespace
{
// Scores 256, or 181 when halved, so an overflowing product still passes every score limit.
const uint64_t kOverflowValue = (uint64_t(1) << 56) - 1;
const double kScoreDivisor = 1048575.0;
const int kNormalFrom = 30;
const int kStrongFrom = 70;
const int kFantasticFrom = 99;
const int kFantasticLength = 16;

uint64_t Power(uint64_t nBase, int nExponent)
{
    uint64_t nResult = 1;
    for (int i = 0; i < nExponent; ++i)
    {
        if (__builtin_mul_overflow(nResult, nBase, &nResult))
        {
            return kOverflowValue;
        }
    }
    return nResult == 0 ? kOverflowValue : nResult;
}
} // namespace

int PasswordStrengthScore(int nAlphabetLength, int nLength, bool bAllClasses)
{
    if (nAlphabetLength <= 0 || nLength <= 0)
    {
        return 0;
    }
    // Adding 1 makes the base at least 2, so length counts even for a one-character alphabet. For
    // 26 letters and length 11, 27^11 is halved and scores 50, which is normal.
    uint64_t nProduct = Power(static_cast<uint64_t>(nAlphabetLength) + 1, nLength);
    if (!bAllClasses)
    {
        nProduct >>= 1;
    }
    return static_cast<int>(std::floor(std::sqrt(static_cast<double>(nProduct)) / kScoreDivisor));
}

PasswordStrength RatePasswordStrength(int nAlphabetLength, int nLength, bool bAllClasses)
{
    if (nAlphabetLength <= 0)
    {
        return PasswordStrengthWeak;
    }
    const int nScore = PasswordStrengthScore(nAlphabetLength, nLength, bAllClasses);
    if (nScore < kNormalFrom)
    {
        return PasswordStrengthWeak;
    }
    if (nScore < kStrongFrom)
    {
        return PasswordStrengthNormal;
    }
    // Length 12 with 26 letters scores 261 but stays strong, being shorter than 16.
    if (nScore < kFantasticFrom || nLength < kFantasticLength)
    {
        return PasswordStrengthStrong;
    }
    return PasswordStrengthFantastic;
}
