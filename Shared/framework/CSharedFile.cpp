/*
 * Supplies CMemFile with storage from a global memory block. m_hGlobalMemory owns the block and
 * m_lpBuffer is its locked address, so both must change together. Alloc, Realloc and Free maintain
 * the block as the file grows, while SetHandle brings in an existing block and Detach passes the
 * current one out.
 */
#include "CSharedFile.h"

IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(nullptr), m_bAllowGrow(TRUE)
{
}

CSharedFile::~CSharedFile()
{
    // Freed here because, once this destructor ends, virtual calls no longer reach this class's
    // Free. Clearing the pointer marks the buffer as gone for the base destructor.
    if (m_lpBuffer != nullptr)
    {
        Free(m_lpBuffer);
        m_lpBuffer = nullptr;
    }
}

HGLOBAL CSharedFile::Detach()
{
    HGLOBAL hMem = m_hGlobalMemory;
    if (hMem == nullptr)
    {
        return nullptr;
    }
    ::GlobalUnlock(hMem);
    // Trim the slack so GlobalSize tells the reader the content length.
    if (m_nFileSize > 0 && m_nFileSize < m_nBufferSize)
    {
        // With 100 bytes written into a 4096-byte buffer, the block shrinks to 100. If that fails,
        // the untrimmed block is still handed over.
        HGLOBAL hSmaller = ::GlobalReAlloc(hMem, m_nFileSize, 0);
        if (hSmaller != nullptr)
        {
            hMem = hSmaller;
        }
    }
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    Reset();
    return hMem;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow)
{
    if (m_lpBuffer != nullptr)
    {
        Close();
    }
    BYTE* lpBuffer = hGlobalMemory != nullptr ? static_cast<BYTE*>(::GlobalLock(hGlobalMemory)) : nullptr;
    if (lpBuffer == nullptr)
    {
        // Nothing has been stored yet, so the caller still owns the handle after this exception.
        AfxThrowInvalidArgException();
    }
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = lpBuffer;
    // GlobalSize can exceed the size first requested, and that excess then counts as content.
    m_nBufferSize = ::GlobalSize(hGlobalMemory);
    m_nFileSize = m_nBufferSize;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    m_bAllowGrow = bAllowGrow;
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes)
{
    HGLOBAL hMem = ::GlobalAlloc(m_nAllocFlags, nBytes);
    if (hMem == nullptr)
    {
        return nullptr;
    }
    BYTE* lpMem = static_cast<BYTE*>(::GlobalLock(hMem));
    if (lpMem == nullptr)
    {
        ::GlobalFree(hMem);
        return nullptr;
    }
    m_hGlobalMemory = hMem;
    return lpMem;
}

BYTE* CSharedFile::Realloc(BYTE*, SIZE_T nBytes)
{
    if (!m_bAllowGrow || m_hGlobalMemory == nullptr)
    {
        return nullptr;
    }
    ::GlobalUnlock(m_hGlobalMemory);
    // GMEM_MOVEABLE lets the block move to grow, so earlier pointers into the buffer become stale.
    HGLOBAL hNew = ::GlobalReAlloc(m_hGlobalMemory, nBytes, GMEM_MOVEABLE);
    if (hNew == nullptr)
    {
        // The old block is still valid: keep it locked and in use.
        m_lpBuffer = static_cast<BYTE*>(::GlobalLock(m_hGlobalMemory));
        return nullptr;
    }
    m_hGlobalMemory = hNew;
    return static_cast<BYTE*>(::GlobalLock(hNew));
}

void CSharedFile::Free(BYTE*)
{
    // Works from the handle and ignores the pointer argument; a second call does nothing.
    if (m_hGlobalMemory != nullptr)
    {
        ::GlobalUnlock(m_hGlobalMemory);
        ::GlobalFree(m_hGlobalMemory);
        m_hGlobalMemory = nullptr;
    }
}
