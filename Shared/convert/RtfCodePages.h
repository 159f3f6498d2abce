#pragma once

#include <windows.h>

// Code page of an RTF/GDI character set; 0 (the system ANSI code page) for
// any set not in the table.
UINT CharsetToCodePage(int nCharset);

// Code page of a language id, from its primary language; 0 when unknown.
UINT LcidToCodePage(int nLcid);
