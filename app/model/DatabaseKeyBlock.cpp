/*
 * Each step turns a running 64-bit state into one mixed word, and the words are laid out low byte
 * first, so one seed gives the same bytes on machines of either byte order.
 */
#include "DatabaseKeyBlock.h"

#include "Shared/core/ByteBuffer.h"

#ifndef QM_DATABASE_KEY_SEED
#error "QM_DATABASE_KEY_SEED is set by the build"
#endif

namespace
{
const ULONGLONG kKeyBlockSize = 1848;

// SplitMix64: a fixed expansion of the seed, so the block follows from the
// build setting alone.
ULONGLONG NextKeyWord(ULONGLONG& nState)
{
    ULONGLONG z = (nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

CByteBuffer MakeKeyBlock()
{
    CByteBuffer key(kKeyBlockSize);
    ULONGLONG nState = static_cast<ULONGLONG>(QM_DATABASE_KEY_SEED);
    BYTE* pData = key.GetData();
    for (ULONGLONG i = 0; i < kKeyBlockSize; i += 8)
    {
        ULONGLONG nWord = NextKeyWord(nState);
        for (ULONGLONG j = 0; j < 8 && i + j < kKeyBlockSize; ++j)
        {
            pData[i + j] = static_cast<BYTE>(nWord >> (8 * j));
        }
    }
    return key;
}
} // namespace

const CByteBuffer& GetBuiltInDatabaseKey()
{
    // A local static is initialized once, even when several threads make the first call together,
    // and callers share it by reference.
    static const CByteBuffer s_key = MakeKeyBlock();
    return s_key;
}
