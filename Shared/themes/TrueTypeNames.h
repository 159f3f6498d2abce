#pragma once

#include "Shared/framework/CString.h"

// Names read from a TrueType font file's naming table.
struct TTFontNames
{
    CString faceName;  // the name to select the font by; the family when empty after reading
    CString notice;    // name ID 0
    CString trademark; // name ID 7
    CString family;    // name ID 1
};

// Reads name IDs 0, 1 and 7 of a TrueType file (offset table version 1.0
// only; CFF ".otf" files are refused). The first non-empty string of each ID
// wins; Unicode and Windows records are UTF-16 big-endian, others 8-bit text
// in the ANSI code page. True when a family name was read. Every offset,
// length and count is checked against the file size: a damaged file gives false.
bool ReadTrueTypeNames(LPCWSTR pszPath, TTFontNames& names);
