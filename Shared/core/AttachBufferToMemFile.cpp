/*
 * Attaches a caller's block to a memory file without growth, after rejecting a null block with a
 * non-zero size.
 */
#include "Shared/core/AttachBufferToMemFile.h"

#include "Shared/framework/CException.h"
#include "Shared/framework/CMemFile.h"

void AttachBufferToMemFile(CMemFile& file, BYTE* pBuffer, UINT nSize, UINT /*nGrowBytes*/)
{
    if (pBuffer == nullptr && nSize != 0)
    {
        AfxThrowInvalidArgException();
    }
    file.Attach(pBuffer, nSize, 0);
}
