#include "Shared/storage/ScrambleRuns.h"

#include "Shared/storage/DataFileFormat.h"

#include <algorithm>

namespace
{
// Byte i of a run: key byte k, walking index w (the key index plus one).
inline BYTE CommonMix(BYTE k, UINT32 w, bool bOdd, UINT32 nCount)
{
    return bOdd ? static_cast<BYTE>(k & w) : static_cast<BYTE>(w | nCount);
}

// The common mixing over one run of the key without a wrap.
void MixRun(BYTE* pData, const BYTE* pKey, UINT32 nRun, UINT32 nWalk, BYTE nPrevious, bool bOdd, UINT32 nCount)
{
    pData[0] ^= static_cast<BYTE>(nPrevious ^ CommonMix(pKey[0], nWalk, bOdd, nCount));
    const BYTE nFirst = static_cast<BYTE>(nWalk);
    const BYTE nCountByte = static_cast<BYTE>(nCount);
    if (bOdd)
    {
        for (UINT32 t = 1; t < nRun; ++t)
        {
            pData[t] ^= static_cast<BYTE>(pKey[t - 1] ^ (pKey[t] & static_cast<BYTE>(nFirst + t)));
        }
    }
    else
    {
        for (UINT32 t = 1; t < nRun; ++t)
        {
            pData[t] ^= static_cast<BYTE>(pKey[t - 1] ^ (static_cast<BYTE>(nFirst + t) | nCountByte));
        }
    }
}
} // namespace

void ScrambleBufferRuns(BYTE* pData, UINT32 nCount, ULONGLONG nOffset, const BYTE* pKey, UINT32 nKeyLength)
{
    if (pKey == nullptr || nKeyLength == 0 || nCount == 0)
    {
        return;
    }
    const UINT32 nPos = static_cast<UINT32>(nOffset);
    const UINT32 nStart =
        (nKeyLength * kScrambleLengthFactor + nPos * kScrambleOffsetMultiplier + nCount * kScrambleCountFactor) %
        nKeyLength;
    const bool bOdd = (nPos & 1) != 0;
    // Byte i uses key index (nStart + 1 + i) mod nKeyLength, walking index
    // that plus one, and the key byte before it as the previous one.
    BYTE nPrevious = pKey[nStart];
    UINT32 nIndex = nStart + 1;
    for (UINT32 i = 0; i < nCount;)
    {
        if (nIndex >= nKeyLength)
        {
            nIndex = 0;
        }
        const UINT32 nRun = std::min(nCount - i, nKeyLength - nIndex);
        MixRun(pData + i, pKey + nIndex, nRun, nIndex + 1, nPrevious, bOdd, nCount);
        nPrevious = pKey[nIndex + nRun - 1];
        nIndex += nRun;
        i += nRun;
    }
    // Every period's byte mixes the offset in place of the common mixing.
    if (nCount <= kScrambleRemainder)
    {
        return;
    }
    UINT32 nKey = static_cast<UINT32>((static_cast<ULONGLONG>(nStart) + 1 + kScrambleRemainder) % nKeyLength);
    const UINT32 nStep = kScramblePeriod % nKeyLength;
    for (UINT32 i = kScrambleRemainder; i < nCount; i += kScramblePeriod)
    {
        const UINT32 nWalk = nKey + 1;
        const BYTE nSpecial = static_cast<BYTE>((nPos & 0xFF) + nWalk % kScrambleModulus);
        pData[i] ^= static_cast<BYTE>(CommonMix(pKey[nKey], nWalk, bOdd, nCount) ^ nSpecial);
        nKey += nStep;
        if (nKey >= nKeyLength)
        {
            nKey -= nKeyLength;
        }
        if (i > nCount - kScramblePeriod)
        {
            break;
        }
    }
}
