#pragma once

#include <windows.h>

#include <cstddef>

// Base64 with the standard alphabet and '=' padding, between bytes and
// UTF-16 text.

// UTF-16 units to reserve for Base64Encode of nBytes, terminator included.
size_t Base64EncodedLength(size_t nBytes);

// Writes 4 * ceil(nBytes / 3) characters and a NUL; pszOut must hold
// Base64EncodedLength(nBytes) units. No line breaks.
void Base64Encode(LPWSTR pszOut, const void* pData, size_t nBytes);

// Bytes to reserve for decoding nChars characters: 0 below 4.
int Base64DecodedLength(int nChars);

// Decodes up to nChars characters (negative: up to the NUL) into pOut, never
// writing more than nOutCapacity bytes. CR, LF and characters outside the
// alphabet below U+0080 are skipped; '=' marks padding. A character at or
// above U+0080 fails the decoding: the first output byte (when there is room)
// becomes 0 and the result is 0. Returns the number of bytes written.
int Base64Decode(BYTE* pOut, int nOutCapacity, LPCWSTR pszText, int nChars);
