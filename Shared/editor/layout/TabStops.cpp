/*
 * Turns the tab preference into a pixel distance for the editor's layout.
 */
#include "TabStops.h"

#include "Shared/core/PrefsBase.h"

namespace
{
const int kDefaultTabSpaces = 8;
} // namespace

int GetTabSpaces()
{
    const CPrefsBase* pPrefs = GetPrefs();
    const int nSpaces = pPrefs != nullptr ? pPrefs->m_nRichTextSpacesNumInSingleTabChar : kDefaultTabSpaces;
    return (nSpaces < 1 || nSpaces > 99) ? kDefaultTabSpaces : nSpaces;
}

int NextTabStop(int nCharWidth, int x)
{
    int nInterval = nCharWidth * GetTabSpaces() + 1;
    if (nInterval < 1)
    {
        nInterval = 1;
    }
    const int nInto = ((x % nInterval) + nInterval) % nInterval;
    int nWidth = nInterval - nInto;
    // With 8-pixel characters and 8 spaces, x = 60 leaves 5 of 65 pixels, so the width becomes 70.
    if (nWidth < nCharWidth)
    {
        nWidth += nInterval;
    }
    return nWidth;
}
