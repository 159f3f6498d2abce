#pragma once

#include "Shared/framework/CString.h"

// Character tests for layout and search: plain range comparisons, no tables
// and no allocation, since they run once per character.

// Strong right-to-left characters (Hebrew, Arabic, Syriac, Thaana, N'Ko,
// Samaritan, Mandaic, their presentation forms, U+200F and U+10800-U+10B7F).
bool IsRtlChar(UINT nCodePoint);

// True when any UTF-16 unit of the text, taken as a code point, is
// right-to-left (so only characters below U+10000 count).
bool ContainsRtlChar(const CString& strText);

// CJK ideographs and kana (U+3040-U+34FF, U+4E00-U+9FAF, U+F900-U+FAFF,
// U+1FB00-U+2A6DF, U+2F800-U+2FA1F).
bool IsCjkChar(UINT nCodePoint);

// Case folding of one unit for searching: ASCII letters directly, CJK
// unchanged, anything else through the system's lower-casing.
wchar_t FoldCase(wchar_t ch);
// FoldCase of every unit, indexed by the unit (65,536 entries); built at the
// first call, safe from any thread.
const wchar_t* FoldCaseTable();
