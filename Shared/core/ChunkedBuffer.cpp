/*
 * Holds a large byte sequence as separately allocated blocks and compares, hashes and writes it
 * without joining them. Allocate and AssignBlock replace the content with evenly cut chunks, while
 * AppendBlock adds one chunk of the caller's size. Exceptions caught from the array or the file
 * become a false result.
 */
#include "Shared/core/ChunkedBuffer.h"

#include "Shared/core/Md5.h"
#include "Shared/framework/CFile.h"

#include <cstring>

CChunkedBuffer::~CChunkedBuffer()
{
    Free();
}

bool CChunkedBuffer::Allocate(ULONGLONG nSize)
{
    Free();
    if (nSize == 0)
    {
        return true;
    }
    try
    {
        // Rounds up without adding to nSize, which could overflow. For 20,000 bytes, 19,999 / 8192
        // + 1 = 3 chunks, the last one holding 20,000 % 8192 = 3,616 bytes.
        ULONGLONG nChunks = (nSize - 1) / kChunkSize + 1;
        m_chunks.SetSize(static_cast<INT_PTR>(nChunks));
        ULONGLONG nLast = nSize % kChunkSize;
        for (INT_PTR i = 0; i < m_chunks.GetSize(); ++i)
        {
            bool bLast = (i == m_chunks.GetSize() - 1);
            // A remainder of 0 means the last chunk is full: 16,384 bytes make two chunks of 8192.
            ULONGLONG nChunk = (bLast && nLast != 0) ? nLast : kChunkSize;
            if (m_chunks[i].Resize(nChunk) == nullptr)
            {
                // Chunks already made are dropped, so a failure leaves an empty buffer and not a
                // partial one.
                Free();
                return false;
            }
        }
        return true;
    }
    catch (CException&)
    {
        Free();
        return false;
    }
}

void CChunkedBuffer::Free()
{
    m_chunks.RemoveAll();
}

bool CChunkedBuffer::AppendBlock(const void* pData, UINT32 nLength)
{
    if (pData == nullptr || nLength == 0)
    {
        return false;
    }
    CByteBuffer chunk(nLength);
    if (chunk.GetData() == nullptr)
    {
        return false;
    }
    // The bytes are copied before the array grows, so running out of memory for the block leaves
    // the content untouched.
    memcpy(chunk.GetData(), pData, nLength);
    try
    {
        INT_PTR nIndex = m_chunks.GetSize();
        m_chunks.SetSize(nIndex + 1);
        m_chunks[nIndex] = std::move(chunk);
        return true;
    }
    catch (CException&)
    {
        return false;
    }
}

ULONGLONG CChunkedBuffer::GetSize() const
{
    ULONGLONG nTotal = 0;
    for (const CByteBuffer& chunk : m_chunks)
    {
        nTotal += chunk.GetSize();
    }
    return nTotal;
}

void CChunkedBuffer::AssignBlock(const CByteBuffer& src)
{
    // src must not be one of this buffer's own chunks, because they are released here before its
    // bytes are read.
    Free();
    ULONGLONG nSize = src.GetSize();
    if (nSize == 0 || !Allocate(nSize))
    {
        return;
    }
    const BYTE* pIn = src.GetData();
    for (CByteBuffer& chunk : m_chunks)
    {
        memcpy(chunk.GetData(), pIn, static_cast<size_t>(chunk.GetSize()));
        pIn += chunk.GetSize();
    }
}

bool CChunkedBuffer::IsEqual(const CChunkedBuffer& other) const
{
    ULONGLONG nSize = GetSize();
    if (nSize != other.GetSize())
    {
        return false;
    }
    if (nSize == 0)
    {
        return true;
    }
    if (GetChunkCount() != other.GetChunkCount())
    {
        return false;
    }
    for (INT_PTR i = 0; i < GetChunkCount(); ++i)
    {
        const CByteBuffer& a = m_chunks[i];
        const CByteBuffer& b = other.m_chunks[i];
        if (a.GetSize() != b.GetSize())
        {
            return false;
        }
        // An empty chunk has a null block, which must not reach memcmp.
        if (a.GetSize() > 0 && memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetSize())) != 0)
        {
            return false;
        }
    }
    return true;
}

CString CChunkedBuffer::GetImageType() const
{
    return m_chunks.IsEmpty() ? CString() : m_chunks[0].GetImageType();
}

CString CChunkedBuffer::GetMd5Hex() const
{
    return Md5HexOfChunkedBuffer(*this);
}

bool CChunkedBuffer::Write(CFile& file) const
{
    try
    {
        // Setting the length first also cuts off the tail of a longer old file.
        file.SetLength(GetSize());
        file.SeekToBegin();
        for (const CByteBuffer& chunk : m_chunks)
        {
            const BYTE* p = chunk.GetData();
            for (ULONGLONG nLeft = chunk.GetSize(); nLeft > 0;)
            {
                // CFile::Write takes a 32-bit count, so a larger chunk goes out in pieces of at
                // most 0x40000000 bytes.
                UINT nPiece = nLeft > 0x40000000 ? 0x40000000u : static_cast<UINT>(nLeft);
                file.Write(p, nPiece);
                p += nPiece;
                nLeft -= nPiece;
            }
        }
        return true;
    }
    catch (CException&)
    {
        return false;
    }
}

bool CChunkedBuffer::SaveToFile(LPCWSTR pszPath) const
{
    CFile file;
    if (pszPath == nullptr || !file.Open(pszPath, CFile::modeCreate | CFile::modeWrite))
    {
        return false;
    }
    bool bWritten = Write(file);
    try
    {
        // A failed Close makes the save fail even when every chunk was written.
        file.Close();
    }
    catch (CException&)
    {
        file.Abort();
        return false;
    }
    return bWritten;
}
