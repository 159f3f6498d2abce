#pragma once

#include <windows.h>

// One colour name of the name table (lower case) with its colour.
struct CssColorName
{
    const wchar_t* name;
    COLORREF color;
};

// Generated table, sorted by ordinal comparison of the lower-case names.
extern const CssColorName g_cssColorNames[];
extern const int g_cssColorNameCount;

// Looks the name up without regard to case; false when it is not a colour.
bool LookupCssColorName(LPCWSTR pszName, COLORREF* pColor);
