#pragma once

#include <windows.h>

// The gallery of the skinned look: every drawing primitive in labelled
// cells, in four panels (100 % and 200 % zoom, each also mirrored as for a
// right-to-left language).
class CGallery
{
public:
    // Size of the whole gallery in pixels.
    static SIZE GetSize();
    // Paints the gallery at (0, 0) of the DC.
    static void Paint(HDC hdc);
    // Paints the gallery into a new 24-bit bitmap and writes it as a PNG.
    static bool SavePng(LPCWSTR pszPath);

private:
    static void PaintPanel(HDC hdc, const POINT& origin, int nZoom, bool bMirrored);
    static void PaintCells(HDC hdc, int nZoom, bool bMirrored);
};
