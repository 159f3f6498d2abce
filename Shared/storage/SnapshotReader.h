#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <vector>

// Reads the little-endian fields of a snapshot, either held in memory or
// fetched from a source in chunks through one reused buffer (no copy of the
// whole snapshot). Every read is checked against the end; after a short
// read every further read fails.
class SnapshotReader
{
public:
    // Fills the buffer with exactly the next nCount bytes; false on failure.
    typedef std::function<bool(BYTE* pBuffer, size_t nCount)> Source;

    // The bytes are the caller's and must outlive the reader.
    SnapshotReader(const BYTE* pData, size_t nSize);
    SnapshotReader(Source source, ULONGLONG nSize, size_t nChunk);

    bool Read(void* pDest, size_t nCount)
    {
        if (static_cast<size_t>(m_pEnd - m_pNext) >= nCount && !m_bFailed)
        {
            memcpy(pDest, m_pNext, nCount);
            m_pNext += nCount;
            return true;
        }
        return ReadAcross(static_cast<BYTE*>(pDest), nCount);
    }

    template <typename T> bool Get(T& value) { return Read(&value, sizeof(T)); }

    ULONGLONG GetRemaining() const { return static_cast<ULONGLONG>(m_pEnd - m_pNext) + m_nUnfetched; }
    // Whether nCount elements of at least nMinBytes each can still follow.
    bool CanHold(ULONGLONG nCount, size_t nMinBytes) const { return nCount <= GetRemaining() / nMinBytes; }
    bool HasFailed() const { return m_bFailed; }

    SnapshotReader(const SnapshotReader&) = delete;
    SnapshotReader& operator=(const SnapshotReader&) = delete;

private:
    bool ReadAcross(BYTE* pDest, size_t nCount);
    bool Fetch();

    Source m_source;
    std::vector<BYTE> m_buffer;
    ULONGLONG m_nUnfetched = 0; // bytes the source still holds
    const BYTE* m_pNext;
    const BYTE* m_pEnd;
    bool m_bFailed = false;
};
