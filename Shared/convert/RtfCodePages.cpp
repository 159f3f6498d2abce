/*
 * Maps the character set numbers and language ids of RTF text to Windows code pages by fixed
 * lookup. Both functions give 0 for an input they do not know, and CRtfReader then keeps a code
 * page it already has.
 */
#include "RtfCodePages.h"

#include <iterator>

namespace
{
struct CharsetCodePage
{
    int nCharset;
    UINT nCodePage;
};

const CharsetCodePage CharsetCodePages[] = {
    {0, 0},      {1, 0},      {2, 0},      {254, 437},  {255, 850},  {238, 1250}, {177, 1255},
    {128, 932},  {204, 1251}, {134, 936},  {129, 949},  {130, 1361}, {136, 950},  {161, 1253},
    {162, 1254}, {186, 1257}, {222, 874},  {178, 1256}, {77, 10000},
};

// By primary language id, from 0.
const UINT PrimaryLanguageCodePages[] = {
    0,    1256, 1251, 1252, 950,  1250, 1252, 1252, 1253, 1252, 1252, 1252, 1252, 1255, 1250, 1252,
    1252, 932,  949,  1252, 1252, 1250, 1252, 0,    1250, 1251, 1250, 1250, 1250, 1252, 874,  1254,
    0,    1252, 1251, 1251, 1250, 1257, 1257, 1257, 0,    1256, 0,    0,    0,    1252,
};
} // namespace

UINT CharsetToCodePage(int nCharset)
{
    for (const CharsetCodePage& entry : CharsetCodePages)
    {
        if (entry.nCharset == nCharset)
        {
            return entry.nCodePage;
        }
    }
    return 0;
}

UINT LcidToCodePage(int nLcid)
{
    const int nPrimary = nLcid & 0x3FF;
    // Tested ahead of the table: the primary language of 0x0C1A is 0x1A, whose entry is 1250.
    if (nLcid == 0x0C1A)
    {
        return 1251; // Serbian in Cyrillic script
    }
    if (nPrimary < static_cast<int>(std::size(PrimaryLanguageCodePages)))
    {
        // For Chinese, 0x0404 has the bit and stays at 950, while 0x0804 lacks it and becomes 936.
        const UINT nCodePage = PrimaryLanguageCodePages[nPrimary];
        // Chinese: traditional only for the regions with bit 0x400 set.
        return (nCodePage == 950 && (nLcid & 0x400) == 0) ? 936 : nCodePage;
    }
    return nPrimary == 54 ? 1252 : 0;
}
