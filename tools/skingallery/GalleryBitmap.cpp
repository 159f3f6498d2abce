/*
 * Creates the bitmap without a DC, which suffices because 24-bit pixels need no palette.
 */
#include "tools/skingallery/GalleryBitmap.h"

HBITMAP CreateGalleryBitmap(int nWidth, int nHeight, void** ppBits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A negative height puts the top row first.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, ppBits, nullptr, 0);
}
