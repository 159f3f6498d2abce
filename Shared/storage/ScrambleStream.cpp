/*
 * XORs data with bytes derived from the key, the file offset, the total size and the position in
 * the whole data. The constructor finds the starting key index; Apply carries the walk on from
 * part to part, so parts must come in order. A second pass with the same arguments undoes the
 * first.
 */
#include "Shared/storage/ScrambleStream.h"

#include "Shared/storage/DataFileFormat.h"

ScrambleStream::ScrambleStream(ULONGLONG nOffset, UINT32 nCount, const BYTE* pKey, UINT32 nKeyLength)
    : m_pKey(pKey), m_nKeyLength(nKeyLength), m_nPos(static_cast<UINT32>(nOffset)), m_nCount(nCount)
{
    if (m_pKey == nullptr || m_nKeyLength == 0)
    {
        return;
    }
    m_nWalk = (m_nKeyLength * kScrambleLengthFactor + m_nPos * kScrambleOffsetMultiplier +
               m_nCount * kScrambleCountFactor) %
              m_nKeyLength;
    m_nPrevious = m_pKey[m_nWalk];
    ++m_nWalk;
}

void ScrambleStream::Apply(BYTE* pData, UINT32 nPart)
{
    if (m_pKey == nullptr || m_nKeyLength == 0)
    {
        return;
    }
    for (UINT32 i = 0; i < nPart; ++i, ++m_nIndex)
    {
        if (m_nWalk >= m_nKeyLength)
        {
            m_nWalk = 0;
        }
        const BYTE nKeyByte = m_pKey[m_nWalk];
        // Advanced before mixing: the mix uses the key index plus one, 1 to m_nKeyLength.
        ++m_nWalk;
        BYTE nMix;
        if (m_nIndex % kScramblePeriod == kScrambleRemainder)
        {
            nMix = static_cast<BYTE>((m_nPos & 0xFF) + m_nWalk % kScrambleModulus);
        }
        else if ((m_nPos & 1) != 0)
        {
            nMix = static_cast<BYTE>(nKeyByte & m_nWalk);
        }
        else
        {
            nMix = static_cast<BYTE>(m_nWalk | m_nCount);
        }
        pData[i] ^= static_cast<BYTE>(m_nPrevious ^ nMix);
        m_nPrevious = nKeyByte;
    }
}
