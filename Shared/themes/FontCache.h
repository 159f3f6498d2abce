#pragma once

#include <windows.h>

// Orders two font descriptions: -1, 0 or 1 at the first difference of
// lfHeight, lfFaceName (UTF-16 units as unsigned numbers, up to the
// terminator), lfWeight, lfUnderline, lfItalic, lfEscapement, lfOrientation,
// lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfPitchAndFamily,
// lfWidth. lfQuality is not compared, so descriptions differing only in
// quality share one font.
int CompareLogFont(const LOGFONTW& a, const LOGFONTW& b);
