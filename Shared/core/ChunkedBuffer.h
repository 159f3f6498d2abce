#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/framework/CArray.h"

class CFile;

// Large contents as a list of byte-buffer chunks, so no single large block is
// needed. The content is the concatenation of the chunks in order; chunks
// may have any size, including 0. Copies are deep.
class CChunkedBuffer : public CObject
{
public:
    static const UINT kChunkSize = 8192;

    CChunkedBuffer() = default;
    CChunkedBuffer(const CChunkedBuffer& src) = default;
    CChunkedBuffer& operator=(const CChunkedBuffer& src) = default;
    ~CChunkedBuffer() override;

    // Drops the content, then makes n bytes in 8192-byte chunks (the last
    // one holds the remainder), uninitialised. False, without chunks, when
    // memory runs out.
    bool Allocate(ULONGLONG nSize);
    void Free();
    // Appends a chunk holding a copy of the bytes; false (nothing appended)
    // for null, a length of 0 or when memory runs out.
    bool AppendBlock(const void* pData, UINT32 nLength);
    ULONGLONG GetSize() const;
    // Drops the content and copies the buffer's bytes in 8192-byte chunks.
    void AssignBlock(const CByteBuffer& src);
    // Same total size and either empty, or cut into chunks of the same sizes
    // holding the same bytes.
    bool IsEqual(const CChunkedBuffer& other) const;

    // Format of the first chunk (CByteBuffer::GetImageType); empty without one.
    CString GetImageType() const;
    // 32 lower-case hexadecimal digits.
    CString GetMd5Hex() const;

    // Sets the length of an open file to the content size and writes the
    // chunks from its start; false when a file operation throws.
    bool Write(CFile& file) const;
    // Creates or truncates the file and writes the content.
    bool SaveToFile(LPCWSTR pszPath) const;

    INT_PTR GetChunkCount() const { return m_chunks.GetSize(); }
    // 0-based; a bad index throws CInvalidArgException.
    CByteBuffer& GetChunk(INT_PTR nIndex) { return m_chunks[nIndex]; }
    const CByteBuffer& GetChunk(INT_PTR nIndex) const { return m_chunks[nIndex]; }

private:
    CArray<CByteBuffer, const CByteBuffer&> m_chunks;
};
