#pragma once

#include "Shared/framework/CString.h"

#include <cstddef>

// Whether nBytes of byte text are UTF-16: true when they start with the
// little-endian byte-order mark FF FE (*pHasByteOrderMark set) or hold any
// zero byte. Fewer than 2 bytes: false.
bool IsUtf16Text(const void* pBytes, size_t nBytes, bool* pHasByteOrderMark = nullptr);

// Windows code page guessed from the bytes up to the terminating zero; 0 when
// there is no guess or the guessed charset has no code page. Never throws.
UINT DetectCodePage(LPCSTR pszBytes);

// UTF-16 text of the bytes up to the terminating zero in nCodePage. Code page
// 0 detects it (DetectCodePage), falling back to the ANSI code page and then
// UTF-8. An explicit code page that fails to convert gives the empty text.
CString MultiByteToWide(LPCSTR pszBytes, UINT nCodePage = 0);

// UTF-8 form of the text up to its first zero unit.
CStringA WideToUtf8(LPCWSTR pszText);
