#pragma once

#include <windows.h>

// The keyed scramble of one record's data (see ScrambleBuffer), applied in
// consecutive parts: parts of any sizes give the bytes one call over the
// whole data gives. The key is the caller's and must outlive the stream.
class ScrambleStream
{
public:
    // nOffset: the data's absolute file offset; nCount: the whole data size.
    ScrambleStream(ULONGLONG nOffset, UINT32 nCount, const BYTE* pKey, UINT32 nKeyLength);

    // XORs the next nPart bytes of the data in place.
    void Apply(BYTE* pData, UINT32 nPart);

private:
    const BYTE* m_pKey;
    UINT32 m_nKeyLength;
    UINT32 m_nPos;   // low 32 bits of the offset
    UINT32 m_nCount; // of the whole data
    UINT32 m_nWalk = 0;
    UINT32 m_nIndex = 0; // of the next byte in the whole data
    BYTE m_nPrevious = 0;
};
