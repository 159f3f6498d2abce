#include "FontCache.h"

namespace
{
template <typename T> int CompareValues(T a, T b)
{
    if (a < b)
    {
        return -1;
    }
    return a > b ? 1 : 0;
}

// Bounded by the field's size: a name without terminator ends there.
int CompareFaceNames(const wchar_t* a, const wchar_t* b)
{
    for (int i = 0; i < LF_FACESIZE; ++i)
    {
        const unsigned nA = static_cast<unsigned short>(a[i]);
        const unsigned nB = static_cast<unsigned short>(b[i]);
        if (nA != nB)
        {
            return nA < nB ? -1 : 1;
        }
        if (nA == 0)
        {
            break;
        }
    }
    return 0;
}
} // namespace

int CompareLogFont(const LOGFONTW& a, const LOGFONTW& b)
{
    const int results[] = {
        CompareValues(a.lfHeight, b.lfHeight),
        CompareFaceNames(a.lfFaceName, b.lfFaceName),
        CompareValues(a.lfWeight, b.lfWeight),
        CompareValues(a.lfUnderline, b.lfUnderline),
        CompareValues(a.lfItalic, b.lfItalic),
        CompareValues(a.lfEscapement, b.lfEscapement),
        CompareValues(a.lfOrientation, b.lfOrientation),
        CompareValues(a.lfStrikeOut, b.lfStrikeOut),
        CompareValues(a.lfCharSet, b.lfCharSet),
        CompareValues(a.lfOutPrecision, b.lfOutPrecision),
        CompareValues(a.lfClipPrecision, b.lfClipPrecision),
        CompareValues(a.lfPitchAndFamily, b.lfPitchAndFamily),
        CompareValues(a.lfWidth, b.lfWidth),
    };
    for (int nResult : results)
    {
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}
