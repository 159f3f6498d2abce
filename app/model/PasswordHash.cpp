/*
 * Folds a text into 64 bits from three running sums over its characters, and checks a text by
 * hashing it again.
 */
#include "PasswordHash.h"

#ifndef QM_PASSWORD_HASH_MULTIPLIER_1
#error "QM_PASSWORD_HASH_MULTIPLIER_1 is set by the build"
#endif
#ifndef QM_PASSWORD_HASH_MULTIPLIER_2
#error "QM_PASSWORD_HASH_MULTIPLIER_2 is set by the build"
#endif

namespace
{
const INT32 kMultiplier1 = static_cast<INT32>(QM_PASSWORD_HASH_MULTIPLIER_1);
const INT32 kMultiplier2 = static_cast<INT32>(QM_PASSWORD_HASH_MULTIPLIER_2);

// A product formed in 32 bits, wrapping, then taken with its sign.
LONGLONG Product32(UINT32 a, UINT32 b)
{
    // Unsigned multiplication wraps by definition; the cast then gives the sign that widening to
    // 64 bits extends.
    return static_cast<INT32>(a * b);
}
} // namespace

ULONGLONG HashPassword(const CString& strText)
{
    const int nLength = strText.GetLength();
    LONGLONG nSum1 = 0;
    LONGLONG nSum2 = 0;
    LONGLONG nSum3 = 0;
    for (int i = 0; i < nLength; ++i)
    {
        UINT32 nUnit = static_cast<UINT16>(strText[i]);
        // For "ab", i = 1 pairs with 'a', while i = 0 makes the product for 'b' zero.
        UINT32 nFromEnd = static_cast<UINT16>(strText[nLength - 1 - i]);
        nSum1 += Product32(nUnit, static_cast<UINT32>(nLength));
        nSum2 += Product32(Product32(nUnit, static_cast<UINT32>(kMultiplier1)), static_cast<UINT32>(i + 1));
        nSum2 -= kMultiplier1;
        nSum3 += Product32(Product32(static_cast<UINT32>(i), nFromEnd), static_cast<UINT32>(kMultiplier2));
    }
    // The upper half mixes the third sum with the upper bits of the xor, sign bits included.
    return (static_cast<ULONGLONG>(nSum1) ^ static_cast<ULONGLONG>(nSum2)) | (static_cast<ULONGLONG>(nSum3) << 32);
}

bool CheckPasswordHash(const CString& strText, ULONGLONG nStoredHash)
{
    return HashPassword(strText) == nStoredHash;
}
