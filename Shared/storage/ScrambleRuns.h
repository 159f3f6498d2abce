#pragma once

#include <windows.h>

// The same bytes as ScrambleBuffer, a run of the key at a time: the common
// bytes in loops the compiler vectorises, every kScramblePeriod-th byte
// corrected after. For readers of many records (the search).
void ScrambleBufferRuns(BYTE* pData, UINT32 nCount, ULONGLONG nOffset, const BYTE* pKey, UINT32 nKeyLength);
