#pragma once

#include <windows.h>

// Console output of the tool: text as UTF-8, data bytes unchanged.
void PrintOut(LPCWSTR pszFormat, ...);
void PrintError(LPCWSTR pszFormat, ...);
void WriteOutBytes(const BYTE* pData, size_t nSize);
