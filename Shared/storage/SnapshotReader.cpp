/*
 * Serves sequential reads from the window between m_pNext and m_pEnd: the caller's whole block, or
 * one chunk that Fetch refills from the source.
 */
#include "Shared/storage/SnapshotReader.h"

#include <algorithm>

SnapshotReader::SnapshotReader(const BYTE* pData, size_t nSize) : m_pNext(pData), m_pEnd(pData + nSize)
{
}

// The window starts empty, so the first read fetches. m_buffer must stay declared before the two
// pointers set from it.
SnapshotReader::SnapshotReader(Source source, ULONGLONG nSize, size_t nChunk)
    : m_source(std::move(source)), m_buffer(static_cast<size_t>(std::min<ULONGLONG>(nSize, nChunk))),
      m_nUnfetched(nSize), m_pNext(m_buffer.data()), m_pEnd(m_buffer.data())
{
}

// A read the buffer does not hold whole: its rest, then further chunks.
bool SnapshotReader::ReadAcross(BYTE* pDest, size_t nCount)
{
    // Checked before copying, so a read past the end consumes nothing.
    if (m_bFailed || GetRemaining() < nCount)
    {
        m_bFailed = true;
        return false;
    }
    while (nCount != 0)
    {
        // With 2 bytes left and 4-byte chunks, a 6-byte read copies 2, fetches, then copies 4.
        if (m_pNext == m_pEnd && !Fetch())
        {
            m_bFailed = true;
            return false;
        }
        const size_t nPart = std::min(nCount, static_cast<size_t>(m_pEnd - m_pNext));
        memcpy(pDest, m_pNext, nPart);
        m_pNext += nPart;
        pDest += nPart;
        nCount -= nPart;
    }
    return true;
}

bool SnapshotReader::Fetch()
{
    const size_t nPart = static_cast<size_t>(std::min<ULONGLONG>(m_nUnfetched, m_buffer.size()));
    if (nPart == 0 || !m_source || !m_source(m_buffer.data(), nPart))
    {
        return false;
    }
    m_nUnfetched -= nPart;
    m_pNext = m_buffer.data();
    m_pEnd = m_buffer.data() + nPart;
    return true;
}
