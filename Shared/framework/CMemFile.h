#pragma once

#include "CFile.h"

// A file in a memory block. Blocks it allocates come from malloc/realloc, so a
// buffer taken with Detach is released with free(). A buffer given to Attach
// stays the caller's: it is never freed or reallocated by this class; when a
// growable file outgrows it, the contents move to a block of its own.
class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)

public:
    // nGrowBytes is the allocation step; 0 makes the file fixed-size.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // With nGrowBytes == 0 the buffer is the file's content (length nBufferSize)
    // and writing past it throws CMemoryException; otherwise the file starts
    // empty over the buffer and grows as needed.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Returns the block and hands it to the caller (free() it when it was
    // allocated here); the file is then empty. Read GetLength() first.
    BYTE* Detach();

    // Memory files are not opened by name: throws CNotSupportedException.
    BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    BOOL IsOpen() const override;

    UINT Read(void* lpBuf, UINT nCount) override;
    // Writes past the end grow the block or throw CMemoryException.
    void Write(const void* lpBuf, UINT nCount) override;
    // Positions past the end are allowed; negative ones throw badSeek.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    // New bytes read as zero; the position is clamped to the new length.
    void SetLength(ULONGLONG dwNewLen) override;

    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Flush() override;
    // Frees an owned block; the file is then empty.
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;

    // Start of the current block (may move when the file grows).
    BYTE* GetBuffer() const { return m_lpBuffer; }

protected:
    // Allocation hooks; a shared-memory file replaces them.
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    // Makes the block at least dwNewLen bytes or throws CMemoryException.
    virtual void GrowFile(SIZE_T dwNewLen);

    void Reset();

    UINT m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete; // the block is ours to realloc and free
};
