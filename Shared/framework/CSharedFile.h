#pragma once

#include "CMemFile.h"

// A memory file in a global memory block, for the clipboard and drag and drop.
class CSharedFile : public CMemFile
{
    DECLARE_DYNAMIC(CSharedFile)

public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_MOVEABLE, UINT nGrowBytes = 4096);
    ~CSharedFile() override;

    // Hands the block (trimmed to the file length) to the caller, who owns it
    // from then on, e.g. by passing it to SetClipboardData. The file is empty.
    HGLOBAL Detach();
    // Takes ownership of hGlobalMemory; its whole size is the file content.
    // To read a block that stays someone else's, call Detach when done.
    void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

protected:
    BYTE* Alloc(SIZE_T nBytes) override;
    BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes) override;
    void Free(BYTE* lpMem) override;

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory;
    BOOL m_bAllowGrow;
};
