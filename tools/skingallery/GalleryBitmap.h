#pragma once

#include <windows.h>

// A 24-bit top-down DIB section of the size (rows padded to 4 bytes); null
// on failure. The caller deletes it.
HBITMAP CreateGalleryBitmap(int nWidth, int nHeight, void** ppBits);
