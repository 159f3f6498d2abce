/*
 * Owns one block of the C runtime heap together with its length, and recognises image formats by
 * their first bytes. Copying and joining chunks go through Resize, whose null result means that
 * the buffer is now empty, be it for size 0 or for lack of memory. Attach instead takes over a
 * block the caller allocated. Such blocks must come from the same runtime heap, because they are
 * handled with _msize, realloc and free.
 */
#include "Shared/core/ByteBuffer.h"

#include "Shared/core/ChunkedBuffer.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

CByteBuffer::CByteBuffer(ULONGLONG nSize, bool bZeroFill) : m_pData(nullptr), m_nSize(0)
{
    // Resize reads both members, so they must be set first; with a null pointer realloc acts as
    // malloc.
    Resize(nSize, bZeroFill);
}

CByteBuffer::CByteBuffer(const CByteBuffer& src) : CObject(), m_pData(nullptr), m_nSize(0)
{
    Copy(src);
}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& src)
{
    Copy(src);
    return *this;
}

CByteBuffer::CByteBuffer(CByteBuffer&& src) noexcept : CObject(), m_pData(src.m_pData), m_nSize(src.GetSize())
{
    src.m_pData = nullptr;
    src.m_nSize = 0;
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& src) noexcept
{
    // On a self-move, Free would destroy the very block to be taken over.
    if (&src != this)
    {
        Free();
        m_pData = src.m_pData;
        m_nSize = src.GetSize();
        src.m_pData = nullptr;
        src.m_nSize = 0;
    }
    return *this;
}

CByteBuffer::~CByteBuffer()
{
    Free();
}

BYTE* CByteBuffer::Resize(ULONGLONG nNewSize, bool bZeroFill)
{
    if (nNewSize == GetSize())
    {
        return m_pData;
    }
    // The upper limit matters in 32-bit builds, where the cast to size_t would otherwise cut the
    // size.
    if (nNewSize == 0 || nNewSize > SIZE_MAX)
    {
        Free();
        return nullptr;
    }
    // Kept apart from m_pData because a failed realloc leaves the old block allocated; Free still
    // needs the pointer to release it.
    void* pNew = realloc(m_pData, static_cast<size_t>(nNewSize));
    if (pNew == nullptr)
    {
        Free();
        return nullptr;
    }
    m_pData = static_cast<BYTE*>(pNew);
    m_nSize = nNewSize;
    if (bZeroFill)
    {
        // Clears the whole block, including old contents that realloc carried over.
        memset(m_pData, 0, static_cast<size_t>(nNewSize));
    }
    return m_pData;
}

void CByteBuffer::Free()
{
    free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
}

ULONGLONG CByteBuffer::GetSize() const
{
    return m_pData == nullptr ? 0 : m_nSize;
}

void CByteBuffer::Copy(const CByteBuffer& src)
{
    if (&src == this)
    {
        return;
    }
    ULONGLONG nSize = src.GetSize();
    // An empty source makes Resize return null, so memcpy never sees a null pointer.
    if (Resize(nSize) != nullptr)
    {
        memcpy(m_pData, src.m_pData, static_cast<size_t>(nSize));
    }
}

void CByteBuffer::CopyHeapBlock(const void* pBlock)
{
    // The length comes from the heap itself, so pBlock must be the start of a heap block, not a
    // pointer into one.
    size_t nBlock = pBlock == nullptr ? 0 : _msize(const_cast<void*>(pBlock));
    if (nBlock == 0 || nBlock == static_cast<size_t>(-1))
    {
        Free();
        return;
    }
    // For the buffer's own block only the length is renewed; a Resize could move the block and
    // leave pBlock dangling before the copy.
    if (pBlock == m_pData)
    {
        m_nSize = nBlock;
        return;
    }
    if (Resize(nBlock) != nullptr)
    {
        memcpy(m_pData, pBlock, nBlock);
    }
}

void CByteBuffer::Attach(void* pBlock, ULONGLONG nLength)
{
    // Attaching the block already held is allowed, for instance to shorten it, and must not free
    // it.
    if (pBlock != m_pData)
    {
        Free();
    }
    if (pBlock == nullptr)
    {
        return;
    }
    size_t nBlock = _msize(pBlock);
    if (nLength == 0 || nBlock == static_cast<size_t>(-1))
    {
        // Ownership has passed to the buffer, so a block attached with length 0 is released here.
        free(pBlock);
        m_pData = nullptr;
        m_nSize = 0;
        return;
    }
    if (nLength < nBlock)
    {
        void* pShrunk = realloc(pBlock, static_cast<size_t>(nLength));
        // If shrinking fails the larger block is still valid and is kept; m_nSize takes the
        // shorter length all the same.
        if (pShrunk != nullptr)
        {
            pBlock = pShrunk;
        }
    }
    m_pData = static_cast<BYTE*>(pBlock);
    // A length beyond the block is cut: 150 claimed for a block of 100 bytes gives 100.
    m_nSize = nLength < nBlock ? nLength : nBlock;
}

void CByteBuffer::AssignChunks(const CChunkedBuffer& chunks)
{
    // The copy loop has no bound of its own and relies on GetSize() being the sum of the chunk
    // sizes.
    if (Resize(chunks.GetSize()) == nullptr)
    {
        return;
    }
    BYTE* pOut = m_pData;
    for (INT_PTR i = 0; i < chunks.GetChunkCount(); ++i)
    {
        const CByteBuffer& chunk = chunks.GetChunk(i);
        size_t n = static_cast<size_t>(chunk.GetSize());
        if (n > 0)
        {
            memcpy(pOut, chunk.GetData(), n);
            pOut += n;
        }
    }
}

namespace
{
// Does not check the length of pData; the caller must ensure that nLength bytes are there.
bool StartsWith(const BYTE* pData, const BYTE* pSignature, size_t nLength)
{
    return memcmp(pData, pSignature, nLength) == 0;
}

CString SniffImageType(const BYTE* pData, ULONGLONG nSize)
{
    static const BYTE kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const BYTE kWmfMemory[] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03};
    static const BYTE kWmfPlaceable[] = {0xD7, 0xCD, 0xC6, 0x9A};
    static const BYTE kEmf[] = {0x01, 0x00, 0x00, 0x00};
    const BYTE* b = pData;
    // Ten bytes cover the longest signature compared below, the eight of PNG.
    if (b == nullptr || nSize < 10)
    {
        return CString();
    }
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9') && b[5] == 'a')
    {
        return CString(L"gif");
    }
    if (StartsWith(b, kPng, sizeof(kPng)))
    {
        return CString(L"png");
    }
    if (nSize > 12 && b[0] == 0xFF && (b[1] == 0xD8 || b[1] == 0xD9) && b[2] == 0xFF)
    {
        return CString(L"jpg");
    }
    if (b[0] == 'B' && b[1] == 'M')
    {
        return CString(L"bmp");
    }
    // The first WMF signature and the EMF one both begin with 01 00; the third byte, 09 or 00,
    // tells them apart.
    if (StartsWith(b, kWmfMemory, sizeof(kWmfMemory)) || StartsWith(b, kWmfPlaceable, sizeof(kWmfPlaceable)))
    {
        return CString(L"wmf");
    }
    if (StartsWith(b, kEmf, sizeof(kEmf)))
    {
        return CString(L"emf");
    }
    return CString();
}
} // namespace

CString CByteBuffer::GetImageType() const
{
    return SniffImageType(m_pData, GetSize());
}
