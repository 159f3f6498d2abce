#pragma once

#include <windows.h>

// What the system picture loader may be given. It decodes a picture into a
// bitmap of the size the picture's header declares, whatever the data
// behind it holds, so a few forged bytes can ask for gigabytes. The bytes
// pass only when they hold a JPEG, GIF or BMP whose declared size they
// could fill: uncompressed rows must all be there, and compressed data
// cannot declare more pixels than its densest coding packs into its bytes.
// nLength is the whole file or block.
bool IsSystemPictureSizePlausible(const BYTE* pData, ULONGLONG nLength);
