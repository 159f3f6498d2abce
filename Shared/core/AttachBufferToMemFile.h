#pragma once

#include <windows.h>

class CMemFile;

// Sets the memory file over the caller's block for reading: position 0, file
// length nSize. The block stays the caller's (never freed or reallocated) and
// the file is fixed-size over it: writes past its end throw CMemoryException,
// so nGrowBytes is accepted for compatibility but not applied. A null block
// with a non-zero size throws CInvalidArgException.
void AttachBufferToMemFile(CMemFile& file, BYTE* pBuffer, UINT nSize, UINT nGrowBytes);
