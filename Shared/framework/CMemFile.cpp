/*
 * Implements the CFile operations on a single memory block, which Write and SetLength enlarge
 * through GrowFile. The file size stays within the buffer size, while the position may lie beyond
 * both after a seek. m_bAutoDelete tells whether the object frees the block: an attached block
 * remains the caller's, and growth moves the data to a block of the object's own.
 */
#include "CMemFile.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Free is virtual: a derived class releases its own blocks in its destructor.
    if (m_lpBuffer != nullptr && m_bAutoDelete)
    {
        CMemFile::Free(m_lpBuffer);
    }
    m_lpBuffer = nullptr;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer != nullptr && m_bAutoDelete)
    {
        Free(m_lpBuffer);
    }
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer != nullptr ? nBufferSize : 0;
    // Without growth the block counts as existing content; with growth it is empty space to write
    // into. A block of 100 bytes thus starts with length 100 or 0.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    // Reset clears the sizes too, so a caller who needs the length must ask for it before Detach.
    Reset();
    return lpBuffer;
}

void CMemFile::Reset()
{
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_bAutoDelete = TRUE;
}

BOOL CMemFile::Open(LPCWSTR, UINT, CFileException*)
{
    AfxThrowNotSupportedException();
}

BOOL CMemFile::IsOpen() const
{
    return TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Also covers a position beyond the end, which would make the unsigned subtraction below wrap.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
    {
        return 0;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    SIZE_T nAvailable = m_nFileSize - m_nPosition;
    UINT nRead = nAvailable < nCount ? static_cast<UINT>(nAvailable) : nCount;
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
    {
        return;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    SIZE_T nEnd = m_nPosition + nCount;
    // A sum smaller than the position means that it wrapped around.
    if (nEnd < m_nPosition)
    {
        AfxThrowMemoryException();
    }
    if (nEnd > m_nBufferSize)
    {
        // May throw, but before position or size change, so a failed write leaves the file as it
        // was.
        GrowFile(nEnd);
    }
    if (m_nPosition > m_nFileSize)
    {
        // A seek past the end left a gap: it reads as zeros.
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    }
    std::memmove(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize)
    {
        m_nFileSize = m_nPosition;
    }
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG nBase = 0;
    switch (nFrom)
    {
    case begin:
        nBase = 0;
        break;
    case current:
        nBase = static_cast<LONGLONG>(m_nPosition);
        break;
    case end:
        nBase = static_cast<LONGLONG>(m_nFileSize);
        break;
    default:
        AfxThrowInvalidArgException();
    }
    LONGLONG nNew = nBase + lOff;
    if ((lOff < 0 && nNew > nBase) || (lOff > 0 && nNew < nBase) || nNew < 0)
    {
        AfxThrowFileException(CFileException::badSeek);
    }
    // A position past the end is allowed and allocates nothing until a write.
    m_nPosition = static_cast<SIZE_T>(nNew);
    return m_nPosition;
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    SIZE_T nNewLen = static_cast<SIZE_T>(dwNewLen);
    if (nNewLen > m_nBufferSize)
    {
        GrowFile(nNewLen);
    }
    if (nNewLen > m_nFileSize)
    {
        // Clears the added range, which may still hold bytes from before an earlier cut.
        std::memset(m_lpBuffer + m_nFileSize, 0, nNewLen - m_nFileSize);
    }
    m_nFileSize = nNewLen;
    // The position moves only if it is now past the end: at 8, a cut to 5 moves it to 5, while
    // extending to 20 leaves it at 8.
    if (m_nPosition > nNewLen)
    {
        m_nPosition = nNewLen;
    }
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::Flush()
{
}

void CMemFile::Close()
{
    if (m_lpBuffer != nullptr && m_bAutoDelete)
    {
        Free(m_lpBuffer);
    }
    m_lpBuffer = nullptr;
    // The growth step is kept, so a growable file can be written again from empty.
    Reset();
}

void CMemFile::Abort()
{
    Close();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

// Alloc, Realloc and Free work on the same blocks, so a derived class that replaces one must keep
// all three compatible.
BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    std::free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
    {
        return;
    }
    // A growth step of zero fixes the capacity, and also avoids a division by zero below.
    if (m_nGrowBytes == 0)
    {
        AfxThrowMemoryException();
    }
    // Steps of m_nGrowBytes, but at least half again the size so long writes stay linear.
    SIZE_T nNewSize = m_nBufferSize + m_nBufferSize / 2;
    if (nNewSize < dwNewLen)
    {
        nNewSize = dwNewLen;
    }
    // With a buffer of 1000, a step of 1024 and 1010 bytes needed, half again gives 1500, rounded
    // up to 2048.
    SIZE_T nRounded = (nNewSize + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    if (nRounded < nNewSize)
    {
        AfxThrowMemoryException();
    }
    BYTE* lpNew = nullptr;
    if (m_lpBuffer == nullptr || !m_bAutoDelete)
    {
        // A caller's block is never reallocated: copy out of it.
        lpNew = Alloc(nRounded);
        if (lpNew != nullptr && m_lpBuffer != nullptr)
        {
            // Only the bytes of the file are copied, not the unused rest of the block.
            std::memcpy(lpNew, m_lpBuffer, m_nFileSize);
        }
    }
    else
    {
        lpNew = Realloc(m_lpBuffer, nRounded);
    }
    // The members are still unchanged here and a failed realloc keeps the old block, so the
    // content survives the exception.
    if (lpNew == nullptr)
    {
        AfxThrowMemoryException();
    }
    m_lpBuffer = lpNew;
    m_nBufferSize = nRounded;
    // The block is now the object's own; a caller's earlier block is left for the caller to
    // release.
    m_bAutoDelete = TRUE;
}
