#pragma once

#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Logger.h"
#include "Shared/images/DibImage.h"

#include <png.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// Helpers shared by the image tests: PNGs written straight with libpng in
// forms the program never writes, chunk listings, and pixel extraction.

using Bytes = std::vector<BYTE>;

// A PNG to write: rows hold the packed samples of each row, top row first.
struct TestPng
{
    int nWidth = 1;
    int nHeight = 1;
    int nColorType = PNG_COLOR_TYPE_RGB;
    int nBitDepth = 8;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes trnsAlpha;         // palette images
    bool bTrnsColor = false; // grey and RGB images
    png_color_16 trnsColor = {};
    bool bInterlaced = false;
    bool bMetrePhys = false;
    png_uint_32 nResX = 0;
    png_uint_32 nResY = 0;
};

inline void PNGCBAPI TestPngWrite(png_structp png, png_bytep pData, size_t nLength)
{
    Bytes* pOut = static_cast<Bytes*>(png_get_io_ptr(png));
    pOut->insert(pOut->end(), pData, pData + nLength);
}

inline void PNGCBAPI TestPngFlush(png_structp)
{
}

// Empty when libpng refuses the description.
inline Bytes WriteTestPng(const TestPng& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rowPointers;
    for (const Bytes& row : spec.rows)
    {
        rowPointers.push_back(const_cast<png_bytep>(row.data()));
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, TestPngWrite, TestPngFlush);
    // Pixels may use palette entries that the palette lacks, as some files do.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.nWidth), static_cast<png_uint_32>(spec.nHeight),
                 spec.nBitDepth, spec.nColorType, spec.bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
    {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.trnsAlpha.empty())
    {
        png_set_tRNS(png, info, spec.trnsAlpha.data(), static_cast<int>(spec.trnsAlpha.size()), nullptr);
    }
    if (spec.bTrnsColor)
    {
        png_set_tRNS(png, info, nullptr, 0, &spec.trnsColor);
    }
    if (spec.bMetrePhys)
    {
        png_set_pHYs(png, info, spec.nResX, spec.nResY, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (spec.bInterlaced)
    {
        png_set_interlace_handling(png);
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct PngChunk
{
    std::string type;
    Bytes data;
};

// The chunks after the signature; stops at the first chunk that does not fit.
inline std::vector<PngChunk> ListPngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    size_t nPos = 8;
    while (nPos + 12 <= png.size())
    {
        const size_t nLength =
            (static_cast<size_t>(png[nPos]) << 24) | (png[nPos + 1] << 16) | (png[nPos + 2] << 8) | png[nPos + 3];
        if (nPos + 12 + nLength > png.size())
        {
            break;
        }
        PngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&png[nPos + 4]), 4);
        chunk.data.assign(png.begin() + static_cast<std::ptrdiff_t>(nPos + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(nPos + 8 + nLength));
        chunks.push_back(chunk);
        nPos += 12 + nLength;
    }
    return chunks;
}

inline Bytes ToBytes(const CChunkedBuffer& buffer)
{
    Bytes out;
    for (INT_PTR i = 0; i < buffer.GetChunkCount(); ++i)
    {
        const CByteBuffer& chunk = buffer.GetChunk(i);
        out.insert(out.end(), chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }
    return out;
}

// Red, green, blue, alpha of every pixel, top row first: palette indices
// looked up in the colour table, opaque images with alpha 255.
inline Bytes ImageToRgba(const CDibImage& image)
{
    Bytes out;
    const WORD nBitCount = image.GetBitCount();
    const RGBQUAD* pTable = nBitCount <= 8 ? image.GetColorTable() : nullptr;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        const BYTE* pRow = image.GetPixelAddress(0, y);
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (nBitCount >= 24)
            {
                const BYTE* p = pRow + static_cast<size_t>(x) * (nBitCount / 8);
                out.insert(out.end(), {p[2], p[1], p[0], nBitCount == 32 ? p[3] : BYTE(255)});
                continue;
            }
            const int nPerByte = 8 / nBitCount;
            const int nShift = 8 - nBitCount * (x % nPerByte + 1);
            const int nIndex = (pRow[x / nPerByte] >> nShift) & ((1 << nBitCount) - 1);
            const RGBQUAD entry = static_cast<ULONGLONG>(nIndex) < image.GetColorCount() ? pTable[nIndex] : RGBQUAD{};
            out.insert(out.end(), {entry.rgbRed, entry.rgbGreen, entry.rgbBlue, BYTE(255)});
        }
    }
    return out;
}

// The shared test corpora beside the repository (the test exe sits five
// folder levels below its parent).
inline CString CorporaFolder()
{
    return GetModuleFolder() + L"..\\..\\..\\..\\..\\shared\\corpora\\";
}

inline bool FolderPresent(const CString& strFolder)
{
    const DWORD nAttributes = ::GetFileAttributesW(strFolder);
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A 24- or 32-bit image whose pixels follow a simple pattern of x, y and a seed.
inline CDibImage MakePatternImage(int nWidth, int nHeight, WORD nBitCount, int nSeed = 0)
{
    CDibImage image;
    image.Create(nWidth, nHeight, nBitCount);
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            const DWORD value = static_cast<DWORD>((x * 37 + nSeed) & 0xFF) |
                                (static_cast<DWORD>((y * 59) & 0xFF) << 8) |
                                (static_cast<DWORD>((x * y + nSeed * 7) & 0xFF) << 16) |
                                (static_cast<DWORD>((x + y * 3 + 11) & 0xFF) << 24);
            image.SetPixelValue(x, y, value);
        }
    }
    return image;
}

// The pixel bytes of two images are the same (row padding is not compared).
inline bool SameBits(const CDibImage& a, const CDibImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitCount() != b.GetBitCount())
    {
        return false;
    }
    const size_t nRowBytes = (static_cast<size_t>(a.GetWidth()) * a.GetBitCount() + 7) / 8;
    for (int y = 0; y < a.GetHeight(); ++y)
    {
        if (memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), nRowBytes) != 0)
        {
            return false;
        }
    }
    return true;
}
