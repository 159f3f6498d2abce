#pragma once

#include "Shared/framework/CObject.h"
#include "Shared/framework/CString.h"

class CChunkedBuffer;

// One contiguous block of the C run-time heap (malloc/realloc/free) with its
// size in bytes. The buffer owns the block; copies are deep. A null block
// always goes with size 0. Never throws.
class CByteBuffer : public CObject
{
public:
    explicit CByteBuffer(ULONGLONG nSize = 0, bool bZeroFill = false);
    CByteBuffer(const CByteBuffer& src);
    CByteBuffer& operator=(const CByteBuffer& src);
    // Moves hand the block over; the source is left empty.
    CByteBuffer(CByteBuffer&& src) noexcept;
    CByteBuffer& operator=(CByteBuffer&& src) noexcept;
    ~CByteBuffer() override;

    // Same size: no change (and no zero fill). Size 0 frees. Otherwise the
    // block is reallocated, keeping min(old, new) bytes unless bZeroFill
    // clears all of it. Returns the block, null for size 0 or on failure
    // (the buffer is then empty).
    BYTE* Resize(ULONGLONG nNewSize, bool bZeroFill = false);
    void Free();
    ULONGLONG GetSize() const;
    BYTE* GetData() { return m_pData; }
    const BYTE* GetData() const { return m_pData; }

    void Copy(const CByteBuffer& src);
    // Copies a whole run-time heap block, as large as the heap reports it.
    void CopyHeapBlock(const void* pBlock);
    // Takes ownership of a run-time heap block; shrinks it to nLength when
    // it is larger. The size never exceeds what the heap reports.
    void Attach(void* pBlock, ULONGLONG nLength);
    // Becomes the concatenation of the chunks.
    void AssignChunks(const CChunkedBuffer& chunks);

    // "gif", "png", "jpg", "bmp", "wmf", "emf" or empty, from the first bytes.
    CString GetImageType() const;

private:
    BYTE* m_pData;
    ULONGLONG m_nSize;
};
