#pragma once

#include <windows.h>

// Right-to-left text through the shaping library: each right-to-left item of
// a text (Arabic and Hebrew words, an override run) is shaped as a whole, so
// that letters join and no gaps open, measured by the library's caret
// positions and drawn as one. Left-to-right items stay with the caller's
// per-character path. Without the library nothing is shaped.
class CRightToLeftShaper
{
public:
    // Whether the text holds right-to-left letters or direction controls.
    static bool NeedsShaping(const wchar_t* pch, int nCount);

    // Widths in pixels of the characters of the right-to-left items, in the
    // font selected into hDC, written into pWidths (one per character; the
    // others are left as they are). False when nothing was shaped.
    static bool Measure(HDC hDC, const wchar_t* pch, int nCount, int* pWidths);

    // Draws the text at (x, y), clipped: right-to-left items shaped, each
    // in the room its characters' widths give it; the other characters with
    // their widths as advances. False (nothing drawn) when not shaped.
    static bool Draw(HDC hDC, int x, int y, const RECT& clip, const wchar_t* pch, int nCount, const int* pWidths);
};
