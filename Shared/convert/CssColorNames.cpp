/*
 * Finds a colour by name through a binary search of the sorted table, folding only the searched
 * name.
 */
#include "CssColorNames.h"

#include <cwctype>

namespace
{
// Ordinal comparison of a table name with a name folded to lower case.
int CompareFolded(LPCWSTR pszEntry, LPCWSTR pszName)
{
    for (int i = 0;; ++i)
    {
        const wchar_t a = pszEntry[i];
        const wchar_t b = static_cast<wchar_t>(towlower(pszName[i]));
        // The terminating zero takes part, so a name sorts before longer names that begin with it.
        if (a != b)
        {
            return a < b ? -1 : 1;
        }
        if (a == 0)
        {
            return 0;
        }
    }
}
} // namespace

bool LookupCssColorName(LPCWSTR pszName, COLORREF* pColor)
{
    int nLo = 0;
    int nHi = g_cssColorNameCount - 1;
    // An empty table starts with nHi at -1 and finds nothing.
    while (nLo <= nHi)
    {
        const int nMid = (nLo + nHi) / 2;
        const int nCompare = CompareFolded(g_cssColorNames[nMid].name, pszName);
        if (nCompare == 0)
        {
            *pColor = g_cssColorNames[nMid].color;
            return true;
        }
        if (nCompare < 0)
        {
            nLo = nMid + 1;
        }
        else
        {
            nHi = nMid - 1;
        }
    }
    return false;
}
