/*
 * Converts between PNG streams and packed DIBs (header, colour table and pixels in one block) with
 * libpng. A converter object holds the input, the output target, the last message and the result;
 * its setters must come before PngToDib or DibToPng. Each of these builds a zeroed run record,
 * passes it to RunPngRead or RunPngWrite, where the recovery point is set, and then releases the
 * record whether or not the run succeeded. FinishRun supplies a general message when nothing more
 * exact was recorded. A decoded DIB stays with the converter until GetConverterDib hands it over.
 */
#include "PngDibConverter.h"

#include "Shared/images/DibImage.h"
#include "Shared/framework/CString.h"

#include <png.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <io.h>

// The runs below keep every resource in a run record outside the function
// that sets the recovery point, so nothing is lost when libpng jumps back.
// No object with a destructor lives in a frame that a jump can skip.

namespace
{
// The gamma a new DIB to PNG converter starts with. It lies inside the narrow window that
// SetWriteChunks tests, so by default an sRGB chunk is written as well as gAMA.
const double kRecordedGamma = 0.45455;
// Bounds width and height before any size is computed from them. At 32 bits per pixel the largest
// product is 4,000,000 * 1,000,000 bytes, which stays far inside 64 bits.
const LONG kMaxDimension = 1000000;
// Deflate expands at most about 1032:1, so a PNG whose raw rows need more
// than this many bytes per source byte cannot be complete.
const ULONGLONG kMaxInflateRatio = 1032;
// Fixed allowance on top of the ratio, so small sources are not refused. A source of 100 bytes may
// declare 100 * 1032 + 65536 = 168736 raw bytes.
const ULONGLONG kInflateSlack = 65536;

// Everything one PNG read acquires. PngToDib zeroes it, so EndPngRead can release whatever was
// reached, however early the run stopped.
struct PngReadRun
{
    PngDibConverter* pConverter;
    png_structp png;
    png_infop info;
    FILE* pFile;
    // Stays 0 for a memory source, and also when the length of the file cannot be found.
    ULONGLONG nFileLength;
    ULONGLONG nFileOffset; // bytes read from the file so far
    // Row pointers into pDib. They go stale once that block is reallocated, so they are freed
    // before the colour table can grow.
    png_bytep* pRows;
    // Scratch copy of one packed 2-bit row, allocated only for images of that depth.
    BYTE* pSpare;
    // The DIB being built. EndPngRead leaves it alone: PngToDib either gives it to the converter
    // or frees it.
    BYTE* pDib;
    ULONGLONG nDibSize;
};

// Counterpart of PngReadRun for writing; EndPngWrite releases its contents. The source DIB is
// borrowed through the converter and is not freed with the run.
struct PngWriteRun
{
    PngDibConverter* pConverter;
    png_structp png;
    png_infop info;
    FILE* pFile;
    png_bytep* pRows;
    BYTE* pConverted; // 24-bit copy of a 16-bit DIB or the rows of an expanded RLE DIB
};

// What DibToPng learns from the DIB header before it writes.
struct DibLayout
{
    LONG nWidth;
    // Positive even for a top-down DIB; the sign of biHeight is kept in bTopDown.
    LONG nHeight;
    bool bTopDown;
    WORD nBitCount;
    DWORD nCompression;
    // Entries in the colour table, 0 when there is none and never more than 256 once ReadDibLayout
    // has succeeded.
    ULONGLONG nColors;
    // Distance from the start of the DIB to its pixels. The colour table ends here, so its start
    // is found by stepping back 4 * nColors bytes.
    ULONGLONG nBitsOffset;
    ULONGLONG nStride;
    // Nonzero also means that the pixels must go through ConvertSixteenBitDib before they are
    // written.
    int nSixteenBitKind; // 0 none, 555 or 565
    LONG nXPelsPerMeter;
    LONG nYPelsPerMeter;
};

// Cuts the text to the message block, terminator included.
void SetMessage(PngDibConverter* p, LPCWSTR pszText)
{
    ::lstrcpynW(p->m_pszMessage, pszText, kPngDibMessageUnits);
}

// The CString here has a destructor, so no libpng call may be made while it is alive. The callers,
// CheckCompression and ReadDibLayout, run before a libpng structure exists.
void FormatMessageText(PngDibConverter* p, LPCWSTR pszFormat, ...)
{
    CString strText;
    va_list args;
    va_start(args, pszFormat);
    strText.FormatV(pszFormat, args);
    va_end(args);
    SetMessage(p, strText);
}

// "[libpng] " and libpng's text, cut to the message block.
void SetLibpngMessage(PngDibConverter* p, png_const_charp pszLibpngText)
{
    wchar_t szText[kPngDibMessageUnits] = L"[libpng] ";
    const int nPrefix = static_cast<int>(wcslen(szText));
    int nUnits = ::MultiByteToWideChar(CP_ACP, 0, pszLibpngText != nullptr ? pszLibpngText : "", -1, szText + nPrefix,
                                       kPngDibMessageUnits - nPrefix);
    // A text too long for the rest of the array makes the conversion return 0 and may leave no
    // terminator. Ending the array by hand keeps the part that fitted.
    if (nUnits == 0)
    {
        szText[kPngDibMessageUnits - 1] = 0;
    }
    SetMessage(p, szText);
}

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// RunPngRead or RunPngWrite, so the message has to be stored first.
void PNGCBAPI PngErrorHandler(png_structp png, png_const_charp pszMessage)
{
    SetLibpngMessage(static_cast<PngDibConverter*>(png_get_error_ptr(png)), pszMessage);
    png_longjmp(png, 1);
}

// Warnings are dropped and do not touch the message block, so a successful run ends with an empty
// message.
void PNGCBAPI PngWarningHandler(png_structp, png_const_charp)
{
}

// Called after every read with the bytes left in the source. A chunk whose
// data and CRC do not fit in them cannot be complete; it is refused at its
// header, before libpng allocates and clears a buffer of the claimed length
// (libpng only warns about oversized chunks while reading).
void CheckChunkHeader(png_structp png, png_const_bytep pData, size_t nLength, ULONGLONG nLeft)
{
    // The signature is an 8-byte read too, hence the test of the I/O state. The 4 is the CRC
    // behind the data: a chunk claiming 100 bytes needs 104, so it is refused when 60 are left.
    // The sum is made in 64 bits because a claimed length near the 32-bit limit would wrap to a
    // small number.
    if (nLength == 8 && (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR &&
        static_cast<ULONGLONG>(png_get_uint_32(pData)) + 4 > nLeft)
    {
        png_error(png, "Read error: Chunk longer than the data left");
    }
}

// Copies from the caller's block and moves the offset on. The request is compared with the bytes
// left, not added to the offset, so a huge length cannot wrap past the test; this relies on the
// offset never exceeding the size.
void PNGCBAPI ReadPngFromMemory(png_structp png, png_bytep pData, size_t nLength)
{
    PngDibConverter* p = static_cast<PngReadRun*>(png_get_io_ptr(png))->pConverter;
    if (p->m_pSource == nullptr || nLength > p->m_nSourceSize - p->m_nSourceOffset)
    {
        png_error(png, "Read error: Unexpected end of file");
    }
    memcpy(pData, p->m_pSource + p->m_nSourceOffset, nLength);
    p->m_nSourceOffset += nLength;
    CheckChunkHeader(png, pData, nLength, p->m_nSourceSize - p->m_nSourceOffset);
}

// libpng's standard file reader with the chunk check.
void PNGCBAPI ReadPngFromFile(png_structp png, png_bytep pData, size_t nLength)
{
    PngReadRun* pRun = static_cast<PngReadRun*>(png_get_io_ptr(png));
    if (fread(pData, 1, nLength, pRun->pFile) != nLength)
    {
        png_error(png, "Read Error");
    }
    pRun->nFileOffset += nLength;
    // Stops at 0 instead of wrapping when more was read than the recorded length, as happens when
    // that length is unknown.
    const ULONGLONG nLeft = pRun->nFileLength > pRun->nFileOffset ? pRun->nFileLength - pRun->nFileOffset : 0;
    CheckChunkHeader(png, pData, nLength, nLeft);
}

// Only IHDR, PLTE, tRNS, pHYs, IDAT and IEND are used: every other chunk is
// passed over unread instead of being parsed, checked and stored.
void SkipUnusedChunks(png_structp png)
{
    static const png_byte kPhys[] = {'p', 'H', 'Y', 's', 0};
    // The order of these two calls matters. The first, with a count of -1, makes libpng discard
    // the optional chunks it would otherwise parse, pHYs among them; the second takes pHYs off
    // that list again. Reversed, the resolution would be lost.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kPhys, 1);
}

// Hands libpng's output to the converter's callback. The callback counts in int, so larger blocks
// go out in pieces of at most 0x40000000 bytes. A result smaller than the piece ends the run as a
// write error, and so does a missing callback.
void PNGCBAPI WritePngToCallback(png_structp png, png_bytep pData, size_t nLength)
{
    PngDibConverter* p = static_cast<PngWriteRun*>(png_get_io_ptr(png))->pConverter;
    while (nLength > 0)
    {
        const int nPiece = nLength > 0x40000000 ? 0x40000000 : static_cast<int>(nLength);
        if (p->m_pfnOutput == nullptr || p->m_pfnOutput(p->m_pUserValue, pData, nPiece) < nPiece)
        {
            png_error(png, "Write error");
        }
        pData += nPiece;
        nLength -= static_cast<size_t>(nPiece);
    }
}

// The callback receives its bytes at once, so nothing is buffered here that would need flushing.
void PNGCBAPI FlushNothing(png_structp)
{
}

// Bytes per DIB row, rounded up to a multiple of 4. Five pixels of 24 bits are 120 bits: (120 +
// 31) / 32 = 4 units, so 16 bytes for 15 bytes of pixels.
ULONGLONG DibStride(ULONGLONG nWidth, ULONGLONG nBitCount)
{
    return ((nBitCount * nWidth + 31) / 32) * 4;
}

// Clears pointer and size together, so it can be called repeatedly and when no result exists.
void FreeConverterDib(PngDibConverter* p)
{
    free(p->m_pResultDib);
    p->m_pResultDib = nullptr;
    p->m_nResultSize = 0;
}

// ---- PNG to DIB ------------------------------------------------------------

ULONGLONG SourceLength(const PngReadRun& run)
{
    return run.pFile != nullptr ? run.nFileLength : run.pConverter->m_nSourceSize;
}

// Copies the facts of the file's header into the converter. It must run before the transformations
// are applied, because libpng then changes the colour type and depth it reports.
void RecordPngHeader(PngReadRun& run)
{
    PngDibConverter* p = run.pConverter;
    png_uint_32 nWidth = 0;
    png_uint_32 nHeight = 0;
    int nCompression = 0;
    int nFilter = 0;
    png_get_IHDR(run.png, run.info, &nWidth, &nHeight, &p->m_nBitDepth, &p->m_nColorType, &p->m_nInterlace,
                 &nCompression, &nFilter);
    switch (p->m_nColorType)
    {
    case PNG_COLOR_TYPE_RGB:
        p->m_nBitsPerPngPixel = p->m_nBitDepth * 3;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        p->m_nBitsPerPngPixel = p->m_nBitDepth * 2;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        p->m_nBitsPerPngPixel = p->m_nBitDepth * 4;
        break;
    // Grey and palette images have one sample per pixel, so the depth is already the pixel size.
    default:
        p->m_nBitsPerPngPixel = p->m_nBitDepth;
        break;
    }
    png_uint_32 nResX = 0;
    png_uint_32 nResY = 0;
    int nUnit = 0;
    // A pHYs chunk with no known unit gives only an aspect ratio, which the pixels-per-metre
    // fields of a DIB cannot express.
    if (png_get_pHYs(run.png, run.info, &nResX, &nResY, &nUnit) != 0 && nUnit == PNG_RESOLUTION_METER)
    {
        p->m_nXPelsPerMeter = static_cast<int>(nResX);
        p->m_nYPelsPerMeter = static_cast<int>(nResY);
    }
}

// Every transparent PNG becomes RGB with alpha; no gamma, no background.
void SetReadTransformations(PngReadRun& run)
{
    const int nColorType = run.pConverter->m_nColorType;
    const bool bTrns = png_get_valid(run.png, run.info, PNG_INFO_tRNS) != 0;
    if (bTrns || (nColorType & PNG_COLOR_MASK_ALPHA) != 0)
    {
        // The palette type carries the colour bit too, so this catches only grey images. The alpha
        // form has to be RGB because ChooseDibForm knows no grey form with alpha.
        if ((nColorType & PNG_COLOR_MASK_COLOR) == 0)
        {
            png_set_gray_to_rgb(run.png);
        }
        if (nColorType == PNG_COLOR_TYPE_PALETTE)
        {
            png_set_expand(run.png);
        }
        if (bTrns)
        {
            png_set_tRNS_to_alpha(run.png);
        }
    }
    // A DIB made here has no 16-bit samples; libpng keeps the high byte of each. ChooseDibForm
    // counts on this, since its grey table would otherwise need 65536 entries.
    if (run.pConverter->m_nBitDepth > 8)
    {
        png_set_strip_16(run.png);
    }
    // DIB pixels are stored blue first.
    png_set_bgr(run.png);
    png_set_interlace_handling(run.png);
}

// Chooses the DIB depth and fills the colour table; false for a colour type
// that has no DIB form. pTable receives up to 256 entries.
bool ChooseDibForm(PngReadRun& run, WORD& nBitCount, RGBQUAD* pTable, int& nColors)
{
    const int nColorType = png_get_color_type(run.png, run.info);
    const int nDepth = png_get_bit_depth(run.png, run.info);
    nColors = 0;
    switch (nColorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        // This reader gives 2-bit pixels a 4-bit DIB; the rows are widened after decoding. The
        // table keeps just the 4 entries that 2 bits can address.
        nBitCount = static_cast<WORD>(nDepth == 2 ? 4 : nDepth);
        nColors = 1 << nDepth;
        for (int i = 0; i < nColors; ++i)
        {
            // Spreads the levels evenly from black to white. At depth 2 the divisor is 3, which
            // gives 0, 85, 170 and 255.
            const BYTE level = static_cast<BYTE>(i * 255 / (nColors - 1));
            pTable[i] = {level, level, level, 0};
        }
        return nDepth <= 8;
    case PNG_COLOR_TYPE_PALETTE:
    {
        png_colorp pPalette = nullptr;
        int nEntries = 0;
        // A palette image without a palette cannot be given colours, so it is refused.
        if (png_get_PLTE(run.png, run.info, &pPalette, &nEntries) == 0)
        {
            return false;
        }
        nBitCount = static_cast<WORD>(nDepth == 2 ? 4 : nDepth);
        nColors = nEntries > 256 ? 256 : nEntries;
        for (int i = 0; i < nColors; ++i)
        {
            pTable[i] = {pPalette[i].blue, pPalette[i].green, pPalette[i].red, 0};
        }
        return true;
    }
    case PNG_COLOR_TYPE_RGB:
        nBitCount = 24;
        return nDepth == 8;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        nBitCount = 32;
        return nDepth == 8;
    default:
        return false;
    }
}

// Widens a row of 2-bit pixels in place to 4 bits per pixel, high nibble first.
void WidenTwoBitRow(BYTE* pRow, BYTE* pSpare, png_uint_32 nWidth)
{
    memcpy(pSpare, pRow, (nWidth + 3) / 4);
    memset(pRow, 0, (nWidth + 1) / 2);
    for (png_uint_32 x = 0; x < nWidth; ++x)
    {
        const BYTE value = static_cast<BYTE>((pSpare[x / 4] >> ((3 - x % 4) * 2)) & 3);
        pRow[x / 2] |= static_cast<BYTE>((x % 2) == 0 ? value << 4 : value);
    }
}

// Largest colour index in the rows of a 1-, 4- or 8-bit DIB.
int MaxColorIndex(const BYTE* pBits, ULONGLONG nStride, png_uint_32 nWidth, png_uint_32 nHeight, WORD nBitCount)
{
    const unsigned nMask = (1u << nBitCount) - 1;
    const unsigned nPerByte = 8u / nBitCount;
    int nMax = 0;
    for (png_uint_32 y = 0; y < nHeight; ++y)
    {
        const BYTE* pRow = pBits + nStride * y;
        for (png_uint_32 x = 0; x < nWidth; ++x)
        {
            const unsigned nShift = 8 - nBitCount * (x % nPerByte + 1);
            nMax = std::max(nMax, static_cast<int>((pRow[x / nPerByte] >> nShift) & nMask));
        }
    }
    return nMax;
}

// Pixels of a palette PNG may use entries that its palette lacks. The table
// is padded (black) up to the largest index used, so that the DIB is
// consistent and the PNG writer, which refuses such indices, can save it.
// The bits move up behind the longer table. False when memory runs out.
bool PadColorTable(PngReadRun& run, WORD nBitCount, int& nColors, ULONGLONG nStride, png_uint_32 nWidth,
                   png_uint_32 nHeight)
{
    // The PNG depth limits the indices, not the DIB depth: a 2-bit image with 4 entries is
    // complete although its DIB has 4 bits. Grey tables are full by construction and leave here.
    if (nColors >= (1 << png_get_bit_depth(run.png, run.info)))
    {
        return true;
    }
    const ULONGLONG nOldOffset = sizeof(BITMAPINFOHEADER) + 4ull * static_cast<ULONGLONG>(nColors);
    const int nUsed = MaxColorIndex(run.pDib + nOldOffset, nStride, nWidth, nHeight, nBitCount) + 1;
    if (nUsed <= nColors)
    {
        return true;
    }
    // With 10 entries and a largest index of 12, nUsed is 13, the block grows by 12 bytes and the
    // pixels move from offset 80 to 92. The added entries are not filled here: ReadPngInto later
    // copies nColors entries from its zeroed table.
    const ULONGLONG nGrowth = 4ull * static_cast<ULONGLONG>(nUsed - nColors);
    BYTE* pLarger = static_cast<BYTE*>(realloc(run.pDib, run.nDibSize + nGrowth));
    // On failure the old block is still held by the run, and PngToDib frees it.
    if (pLarger == nullptr)
    {
        return false;
    }
    run.pDib = pLarger;
    // Source and target overlap, so memcpy would not do.
    memmove(run.pDib + nOldOffset + nGrowth, run.pDib + nOldOffset, nStride * nHeight);
    run.nDibSize += nGrowth;
    nColors = nUsed;
    return true;
}

// Decodes the image into run.pDib as a bottom-up DIB. The transformations must be set after the
// header is read and before png_read_update_info, since the depth, row size and colour table are
// then taken from the updated values. The header is written last, when the final number of colours
// is known.
int ReadPngInto(PngReadRun& run)
{
    PngDibConverter* p = run.pConverter;
    png_read_info(run.png, run.info);
    RecordPngHeader(run);
    const png_uint_32 nWidth = png_get_image_width(run.png, run.info);
    const png_uint_32 nHeight = png_get_image_height(run.png, run.info);
    const ULONGLONG nRawBytes = static_cast<ULONGLONG>(png_get_rowbytes(run.png, run.info)) * nHeight;
    // Refuses the image before its pixels are allocated. An RGB image of 10000 x 10000 needs
    // 300,000,000 raw bytes, while a source of 100,000 bytes allows 103,265,536.
    if (nRawBytes > SourceLength(run) * kMaxInflateRatio + kInflateSlack)
    {
        return PngDibBadPng;
    }

    SetReadTransformations(run);
    png_read_update_info(run.png, run.info);
    WORD nBitCount = 0;
    RGBQUAD table[256] = {};
    int nColors = 0;
    if (!ChooseDibForm(run, nBitCount, table, nColors))
    {
        return PngDibBadPng;
    }
    const ULONGLONG nStride = DibStride(nWidth, nBitCount);
    // libpng writes this many bytes through each row pointer, so a longer row would run into its
    // neighbour or past the block.
    if (png_get_rowbytes(run.png, run.info) > nStride)
    {
        return PngDibBadPng;
    }
    const ULONGLONG nHeaderBytes = sizeof(BITMAPINFOHEADER) + 4ull * static_cast<ULONGLONG>(nColors);
    run.nDibSize = nHeaderBytes + nStride * nHeight;
    // Zeroed memory gives the row padding a defined value, as libpng fills only the pixel bytes.
    run.pDib = static_cast<BYTE*>(calloc(1, run.nDibSize));
    run.pRows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * nHeight));
    if (run.pDib == nullptr || run.pRows == nullptr)
    {
        return PngDibNoMemory;
    }
    BYTE* pBits = run.pDib + nHeaderBytes;
    for (png_uint_32 i = 0; i < nHeight; ++i)
    {
        // A positive biHeight means that the bottom row comes first. In an image 3 rows high, PNG
        // row 0 goes to the third stride of the block.
        run.pRows[i] = pBits + (nHeight - 1 - i) * nStride;
    }
    // Runs all passes of an interlaced image; this needs every row pointer in place beforehand.
    png_read_image(run.png, run.pRows);

    if (png_get_bit_depth(run.png, run.info) == 2)
    {
        run.pSpare = static_cast<BYTE*>(malloc((nWidth + 3) / 4));
        if (run.pSpare == nullptr)
        {
            return PngDibNoMemory;
        }
        for (png_uint_32 i = 0; i < nHeight; ++i)
        {
            WidenTwoBitRow(run.pRows[i], run.pSpare, nWidth);
        }
    }
    free(run.pRows);
    run.pRows = nullptr;
    // Reads on to the end of the PNG. An error there fails the whole run, and the finished pixels
    // are thrown away.
    png_read_end(run.png, nullptr);
    if (nBitCount <= 8 && !PadColorTable(run, nBitCount, nColors, nStride, nWidth, nHeight))
    {
        return PngDibNoMemory;
    }

    BITMAPINFOHEADER* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(run.pDib);
    pHeader->biSize = sizeof(BITMAPINFOHEADER);
    pHeader->biWidth = static_cast<LONG>(nWidth);
    pHeader->biHeight = static_cast<LONG>(nHeight);
    pHeader->biPlanes = 1;
    pHeader->biBitCount = nBitCount;
    pHeader->biCompression = BI_RGB;
    pHeader->biSizeImage = static_cast<DWORD>(nStride * nHeight);
    pHeader->biXPelsPerMeter = p->m_nXPelsPerMeter;
    pHeader->biYPelsPerMeter = p->m_nYPelsPerMeter;
    pHeader->biClrUsed = static_cast<DWORD>(nColors);
    memcpy(run.pDib + sizeof(BITMAPINFOHEADER), table, 4u * static_cast<unsigned>(nColors));
    return PngDibOk;
}

// Holds the recovery point: a libpng error anywhere below ends here with 5.
int RunPngRead(PngReadRun* pRun)
{
    PngDibConverter* p = pRun->pConverter;
    pRun->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, p, PngErrorHandler, PngWarningHandler);
    pRun->info = pRun->png != nullptr ? png_create_info_struct(pRun->png) : nullptr;
    if (pRun->info == nullptr)
    {
        return PngDibNoMemory;
    }
    // Must come before the first libpng call that reads data. The jump is valid only while this
    // function is active, which is why all decoding is started from here.
    if (setjmp(png_jmpbuf(pRun->png)) != 0)
    {
        return PngDibLibpngError;
    }
    if (p->m_nIoKind == PngDibIoFile)
    {
        if (p->m_pszFileName == nullptr)
        {
            SetMessage(p, L"Input filename not set");
            return PngDibUnknownError;
        }
        pRun->pFile = _wfopen(p->m_pszFileName, L"rb");
        if (pRun->pFile == nullptr)
        {
            return PngDibReadError;
        }
        const __int64 nLength = _filelengthi64(_fileno(pRun->pFile));
        // An unknown length counts as 0, and CheckChunkHeader then refuses the first chunk.
        pRun->nFileLength = nLength > 0 ? static_cast<ULONGLONG>(nLength) : 0;
        png_set_read_fn(pRun->png, pRun, ReadPngFromFile);
    }
    else
    {
        // Rewinds, so the same source can be decoded more than once.
        p->m_nSourceOffset = 0;
        png_set_read_fn(pRun->png, pRun, ReadPngFromMemory);
    }
    SkipUnusedChunks(pRun->png);
    return ReadPngInto(*pRun);
}

// The file is closed after libpng's structures are gone. Parts that were never reached are null
// and are skipped or harmless to free.
void EndPngRead(PngReadRun& run)
{
    if (run.png != nullptr)
    {
        png_destroy_read_struct(&run.png, run.info != nullptr ? &run.info : nullptr, nullptr);
    }
    if (run.pFile != nullptr)
    {
        fclose(run.pFile);
    }
    free(run.pRows);
    free(run.pSpare);
}

// ---- DIB to PNG ------------------------------------------------------------

bool ReadDword(const PngDibConverter* p, ULONGLONG nOffset, DWORD& value)
{
    if (p->m_nDibSize < nOffset + 4)
    {
        return false;
    }
    memcpy(&value, p->m_pDib + nOffset, 4);
    return true;
}

// Decides which pairs of compression and bit depth can be written. Where no message is set,
// FinishRun supplies the general text for the code.
int CheckCompression(PngDibConverter* p, DibLayout& layout)
{
    const WORD n = layout.nBitCount;
    switch (layout.nCompression)
    {
    case BI_RGB:
        if (n != 1 && n != 4 && n != 8 && n != 16 && n != 24 && n != 32)
        {
            FormatMessageText(p, L"Unsupported bit depth (%d)", static_cast<int>(n));
            return PngDibUnsupportedImage;
        }
        // Uncompressed 16-bit pixels are 5-5-5 by definition; for BI_BITFIELDS the kind is set
        // later, from the masks.
        layout.nSixteenBitKind = n == 16 ? 555 : 0;
        return PngDibOk;
    case BI_RLE8:
        return n == 8 ? PngDibOk : PngDibUnsupportedImage;
    case BI_RLE4:
        return n == 4 ? PngDibOk : PngDibUnsupportedImage;
    case BI_BITFIELDS:
        return n == 16 || n == 32 ? PngDibOk : PngDibUnsupportedImage;
    default:
        SetMessage(p, L"Unsupported compression scheme");
        return PngDibUnsupportedImage;
    }
}

// Accepts just the mask sets the writer can handle: 5-5-5, 5-6-5, and 32-bit pixels stored as
// blue, green, red and a fourth byte. That last order is the one png_set_bgr expects.
int CheckBitfields(const PngDibConverter* p, DibLayout& layout)
{
    DWORD masks[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        if (!ReadDword(p, sizeof(BITMAPINFOHEADER) + 4u * static_cast<unsigned>(i), masks[i]))
        {
            return PngDibBadBmp;
        }
    }
    if (layout.nBitCount == 16 && masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F)
    {
        layout.nSixteenBitKind = 555;
    }
    else if (layout.nBitCount == 16 && masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F)
    {
        layout.nSixteenBitKind = 565;
    }
    else if (!(layout.nBitCount == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
    {
        return PngDibUnsupportedImage;
    }
    return PngDibOk;
}

// Checks the header and derives every offset and size the writer uses. Later functions index the
// DIB without further tests, so a layout may be used only if this returned PngDibOk.
int ReadDibLayout(PngDibConverter* p, DibLayout& layout)
{
    DWORD nHeaderSize = 0;
    if (!ReadDword(p, 0, nHeaderSize) || (nHeaderSize >= sizeof(BITMAPINFOHEADER) && p->m_nDibSize < nHeaderSize))
    {
        return PngDibBadBmp;
    }
    if (nHeaderSize < sizeof(BITMAPINFOHEADER))
    {
        FormatMessageText(p, L"Unexpected BMP header size (%d)", static_cast<int>(nHeaderSize));
        return PngDibBadBmp;
    }
    BITMAPINFOHEADER header;
    memcpy(&header, p->m_pDib, sizeof(header));
    layout = {};
    layout.nWidth = header.biWidth;
    layout.bTopDown = header.biHeight < 0;
    // Negated in 64 bits, because the lowest LONG has no positive counterpart.
    const LONGLONG nHeight = header.biHeight < 0 ? -static_cast<LONGLONG>(header.biHeight) : header.biHeight;
    if (layout.nWidth < 1 || layout.nWidth > kMaxDimension || nHeight < 1 || nHeight > kMaxDimension)
    {
        FormatMessageText(p, L"Unreasonable image dimensions (%dx%d)", static_cast<int>(header.biWidth),
                          static_cast<int>(nHeight));
        return PngDibBadBmp;
    }
    layout.nHeight = static_cast<LONG>(nHeight);
    layout.nBitCount = header.biBitCount;
    layout.nCompression = header.biCompression;
    layout.nXPelsPerMeter = header.biXPelsPerMeter;
    layout.nYPelsPerMeter = header.biYPelsPerMeter;
    int nResult = CheckCompression(p, layout);
    if (nResult != PngDibOk)
    {
        return nResult;
    }
    // A count of 0 means a full table for depths below 16, for example 256 entries at 8 bits.
    // CheckCompression has already limited the depth, which keeps the shift in range.
    layout.nColors = header.biClrUsed != 0 ? header.biClrUsed : (layout.nBitCount < 16 ? 1u << layout.nBitCount : 0);
    // SetWriteChunks and ExpandRleDib use tables of 256 entries and rely on this limit, which also
    // holds for depths that need no table.
    if (layout.nColors > 256)
    {
        return PngDibUnsupportedImage;
    }
    const bool bBitfields = layout.nCompression == BI_BITFIELDS;
    // A 40-byte header with 8-bit pixels and a full table puts the pixels at 40 + 1024 = 1064.
    layout.nBitsOffset = header.biSize + (bBitfields ? 12u : 0u) + 4 * layout.nColors;
    layout.nStride = DibStride(static_cast<ULONGLONG>(layout.nWidth), layout.nBitCount);
    const bool bRle = layout.nCompression == BI_RLE8 || layout.nCompression == BI_RLE4;
    // The length of RLE data cannot be computed from the dimensions, so for those DIBs only the
    // start of the pixels is checked.
    if (p->m_nDibSize < layout.nBitsOffset ||
        (!bRle && p->m_nDibSize < layout.nBitsOffset + layout.nStride * static_cast<ULONGLONG>(layout.nHeight)))
    {
        return PngDibBadBmp;
    }
    return bBitfields ? CheckBitfields(p, layout) : PngDibOk;
}

// Draws an RLE DIB into an uncompressed DIB section of the same depth and
// palette and copies its rows (bottom-up) into a new block.
BYTE* ExpandRleDib(const PngDibConverter* p, const DibLayout& layout)
{
    // GetDIBits may fill a whole 256-entry table, whatever biClrUsed says.
    const size_t nInfoBytes = sizeof(BITMAPINFOHEADER) + 4 * 256;
    BITMAPINFO* pSource = static_cast<BITMAPINFO*>(calloc(1, nInfoBytes));
    BITMAPINFO* pTarget = static_cast<BITMAPINFO*>(calloc(1, nInfoBytes));
    const ULONGLONG nBitsBytes = layout.nStride * static_cast<ULONGLONG>(layout.nHeight);
    BYTE* pRows = static_cast<BYTE*>(malloc(nBitsBytes));
    HDC hDC = ::CreateCompatibleDC(nullptr);
    void* pSectionBits = nullptr;
    HBITMAP hSection = nullptr;
    bool bDone = false;
    if (pSource != nullptr && pTarget != nullptr && pRows != nullptr && hDC != nullptr)
    {
        memcpy(pSource, p->m_pDib, sizeof(BITMAPINFOHEADER));
        memcpy(pSource->bmiColors, p->m_pDib + layout.nBitsOffset - 4 * layout.nColors, 4 * layout.nColors);
        // The colours were copied directly behind a plain 40-byte header, so a larger size taken
        // over from the DIB would make GDI look for them in the wrong place.
        pSource->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // GDI reads no more compressed bytes than the DIB holds.
        const ULONGLONG nCompressed = p->m_nDibSize - layout.nBitsOffset;
        pSource->bmiHeader.biSizeImage = nCompressed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(nCompressed);
        memcpy(pTarget, pSource, nInfoBytes);
        pTarget->bmiHeader.biCompression = BI_RGB;
        pTarget->bmiHeader.biSizeImage = 0;
        // A positive height makes the rows bottom-up whatever the source says; PrepareRows depends
        // on it.
        pTarget->bmiHeader.biHeight = layout.nHeight;
        hSection = ::CreateDIBSection(hDC, pTarget, DIB_RGB_COLORS, &pSectionBits, nullptr, 0);
    }
    if (hSection != nullptr)
    {
        // The previous bitmap is remembered because the section has to leave the DC again before
        // GetDIBits may read it and before it is deleted.
        HGDIOBJ hOld = ::SelectObject(hDC, hSection);
        ::StretchDIBits(hDC, 0, 0, layout.nWidth, layout.nHeight, 0, 0, layout.nWidth, layout.nHeight,
                        p->m_pDib + layout.nBitsOffset, pSource, DIB_RGB_COLORS, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(hDC, hOld);
        // Success means that every row was delivered; a smaller count is treated as a failure and
        // the block is dropped.
        bDone = ::GetDIBits(hDC, hSection, 0, static_cast<UINT>(layout.nHeight), pRows, pTarget, DIB_RGB_COLORS) ==
                layout.nHeight;
        ::DeleteObject(hSection);
    }
    if (hDC != nullptr)
    {
        ::DeleteDC(hDC);
    }
    free(pSource);
    free(pTarget);
    if (!bDone)
    {
        free(pRows);
        return nullptr;
    }
    return pRows;
}

// 5-5-5 or 5-6-5 pixels into 24-bit rows in blue, green, red order.
BYTE* ConvertSixteenBitDib(const PngDibConverter* p, const DibLayout& layout)
{
    const ULONGLONG nOutStride = static_cast<ULONGLONG>(layout.nWidth) * 3;
    BYTE* pOut = static_cast<BYTE*>(malloc(nOutStride * static_cast<ULONGLONG>(layout.nHeight)));
    if (pOut == nullptr)
    {
        return nullptr;
    }
    const bool b565 = layout.nSixteenBitKind == 565;
    for (LONG y = 0; y < layout.nHeight; ++y)
    {
        const BYTE* pIn = p->m_pDib + layout.nBitsOffset + layout.nStride * static_cast<ULONGLONG>(y);
        BYTE* pRow = pOut + nOutStride * static_cast<ULONGLONG>(y);
        for (LONG x = 0; x < layout.nWidth; ++x)
        {
            const unsigned v = pIn[2 * x] | (pIn[2 * x + 1] << 8);
            const unsigned blue = v & 0x1F;
            const unsigned green = b565 ? (v >> 5) & 0x3F : (v >> 5) & 0x1F;
            const unsigned red = b565 ? (v >> 11) & 0x1F : (v >> 10) & 0x1F;
            // The top bits are repeated at the bottom so that full intensity stays full: 31
            // becomes 248 | 7 = 255, where a plain shift would stop at 248. A 6-bit green of 32
            // becomes 128 | 2 = 130.
            pRow[3 * x] = static_cast<BYTE>((blue << 3) | (blue >> 2));
            pRow[3 * x + 1] = static_cast<BYTE>(b565 ? (green << 2) | (green >> 4) : (green << 3) | (green >> 2));
            pRow[3 * x + 2] = static_cast<BYTE>((red << 3) | (red >> 2));
        }
    }
    return pOut;
}

// Row pointers in PNG order (top row first); the rows of a bottom-up block
// are taken in reverse. Made before anything is written, so a failure here
// leaves no partial output.
int PrepareRows(PngWriteRun& run, const DibLayout& layout)
{
    const PngDibConverter* p = run.pConverter;
    const BYTE* pBits = p->m_pDib + layout.nBitsOffset;
    ULONGLONG nStride = layout.nStride;
    bool bTopDown = layout.bTopDown;
    if (layout.nSixteenBitKind != 0)
    {
        run.pConverted = ConvertSixteenBitDib(p, layout);
        pBits = run.pConverted;
        nStride = static_cast<ULONGLONG>(layout.nWidth) * 3;
    }
    else if (layout.nCompression == BI_RLE8 || layout.nCompression == BI_RLE4)
    {
        run.pConverted = ExpandRleDib(p, layout);
        pBits = run.pConverted;
        bTopDown = false;
    }
    run.pRows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * static_cast<size_t>(layout.nHeight)));
    // Both converters return null on failure, so this one test covers them and the pointer array.
    // Blocks already made stay in the run for EndPngWrite.
    if (pBits == nullptr || run.pRows == nullptr)
    {
        return PngDibNoMemory;
    }
    for (LONG i = 0; i < layout.nHeight; ++i)
    {
        const LONG nDibRow = bTopDown ? i : layout.nHeight - 1 - i;
        // libpng takes non-const rows but transforms its own copy of each, so the caller's DIB is
        // not changed.
        run.pRows[i] = const_cast<png_bytep>(pBits + nStride * static_cast<ULONGLONG>(nDibRow));
    }
    return PngDibOk;
}

// Sets the optional chunks and the palette. It has to run after png_set_IHDR, because libpng
// checks the palette against the colour type, and before png_write_info, which writes them out.
void SetWriteChunks(PngWriteRun& run, const DibLayout& layout)
{
    const PngDibConverter* p = run.pConverter;
    if (p->m_bWriteGamma)
    {
        // A narrow window around 1 / 2.2 instead of an exact comparison of doubles.
        if (p->m_dGamma > 0.454539 && p->m_dGamma < 0.454551)
        {
            png_set_sRGB(run.png, run.info, PNG_sRGB_INTENT_RELATIVE);
        }
        png_set_gAMA(run.png, run.info, p->m_dGamma);
    }
    if (layout.nSixteenBitKind != 0)
    {
        // Records how many bits of each widened sample are real: 5, 6, 5 or 5, 5, 5.
        png_color_8 sbit = {};
        sbit.red = 5;
        sbit.green = static_cast<png_byte>(layout.nSixteenBitKind == 565 ? 6 : 5);
        sbit.blue = 5;
        png_set_sBIT(run.png, run.info, &sbit);
    }
    // Negative resolutions have no PNG form.
    if (layout.nXPelsPerMeter > 0 && layout.nYPelsPerMeter > 0)
    {
        png_set_pHYs(run.png, run.info, static_cast<png_uint_32>(layout.nXPelsPerMeter),
                     static_cast<png_uint_32>(layout.nYPelsPerMeter), PNG_RESOLUTION_METER);
    }
    // For palette images this table is required. A true-colour DIB that carries a table gets it as
    // a suggested palette.
    if (layout.nColors != 0)
    {
        png_color palette[256];
        const RGBQUAD* pTable = reinterpret_cast<const RGBQUAD*>(p->m_pDib + layout.nBitsOffset - 4 * layout.nColors);
        for (ULONGLONG i = 0; i < layout.nColors; ++i)
        {
            // A DIB entry is stored blue first, a PNG entry red first.
            palette[i] = {pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue};
        }
        png_set_PLTE(run.png, run.info, palette, static_cast<int>(layout.nColors));
    }
}

// Maps the DIB depth to a PNG form: 32 bits to RGB with alpha, 16 and 24 to RGB, 8 and below to a
// palette image of the same depth. The fourth byte of a 32-bit pixel is written as alpha
// unchanged.
int WritePngFrom(PngWriteRun& run, const DibLayout& layout)
{
    const int nColorType = layout.nBitCount == 32
                               ? PNG_COLOR_TYPE_RGB_ALPHA
                               : (layout.nBitCount <= 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
    const int nDepth = layout.nBitCount > 8 ? 8 : layout.nBitCount;
    const int nResult = PrepareRows(run, layout);
    if (nResult != PngDibOk)
    {
        return nResult;
    }
    png_set_IHDR(run.png, run.info, static_cast<png_uint_32>(layout.nWidth), static_cast<png_uint_32>(layout.nHeight),
                 nDepth, nColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetWriteChunks(run, layout);
    // Palette pixels are indices with no channel order to swap, and DIB and PNG both pack them
    // from the high bits down.
    if (layout.nBitCount > 8)
    {
        png_set_bgr(run.png);
    }
    png_write_info(run.png, run.info);
    png_write_image(run.png, run.pRows);
    png_write_end(run.png, nullptr);
    return PngDibOk;
}

// Holds the recovery point: a libpng error anywhere below ends here with 5.
int RunPngWrite(PngWriteRun* pRun, const DibLayout* pLayout)
{
    PngDibConverter* p = pRun->pConverter;
    pRun->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, p, PngErrorHandler, PngWarningHandler);
    pRun->info = pRun->png != nullptr ? png_create_info_struct(pRun->png) : nullptr;
    if (pRun->info == nullptr)
    {
        return PngDibNoMemory;
    }
    if (setjmp(png_jmpbuf(pRun->png)) != 0)
    {
        return PngDibLibpngError;
    }
    if (p->m_nIoKind == PngDibIoFile)
    {
        // DibToPng has already made sure that a file name is set.
        pRun->pFile = _wfopen(p->m_pszFileName, L"wb");
        if (pRun->pFile == nullptr)
        {
            return PngDibWriteError;
        }
        png_init_io(pRun->png, pRun->pFile);
    }
    else
    {
        png_set_write_fn(pRun->png, pRun, WritePngToCallback, FlushNothing);
    }
    return WritePngFrom(*pRun, *pLayout);
}

// Closing the file reports a failure to write its last buffered bytes.
int EndPngWrite(PngWriteRun& run, int nResult)
{
    if (run.png != nullptr)
    {
        png_destroy_write_struct(&run.png, run.info != nullptr ? &run.info : nullptr);
    }
    // fclose stands before the test of nResult so that the file is closed after a failed run too.
    // An earlier error code is kept.
    if (run.pFile != nullptr && fclose(run.pFile) != 0 && nResult == PngDibOk)
    {
        nResult = PngDibWriteError;
    }
    free(run.pRows);
    free(run.pConverted);
    return nResult;
}

// Keeps a message that was set during the run, such as libpng's own text, and fills in the general
// one only if the block is empty. Both conversions clear the block at their start, so an old
// message cannot be taken for a new one.
int FinishRun(PngDibConverter* p, int nResult)
{
    if (nResult != PngDibOk && p->m_pszMessage[0] == 0)
    {
        LPCWSTR pszText = GetPngDibErrorText(nResult);
        if (pszText != nullptr)
        {
            SetMessage(p, pszText);
        }
    }
    return nResult;
}

// Accepts null, which lets the public functions check pointer and direction in one call.
bool IsConverter(const PngDibConverter* p, int nKind)
{
    return p != nullptr && p->m_nKind == nKind;
}
} // namespace

// Returns null for an unknown kind or when memory runs out. All fields start as zero, so unset
// pointers can be tested and freed; DestroyPngDibConverter releases the object.
PngDibConverter* CreatePngDibConverter(int nKind)
{
    if (nKind != DibToPngConverter && nKind != PngToDibConverter)
    {
        return nullptr;
    }
    PngDibConverter* p = static_cast<PngDibConverter*>(calloc(1, sizeof(PngDibConverter)));
    if (p == nullptr)
    {
        return nullptr;
    }
    p->m_pszMessage = static_cast<wchar_t*>(calloc(kPngDibMessageUnits, sizeof(wchar_t)));
    if (p->m_pszMessage == nullptr)
    {
        free(p);
        return nullptr;
    }
    p->m_nKind = nKind;
    if (nKind == DibToPngConverter)
    {
        p->m_dGamma = kRecordedGamma;
        p->m_bWriteGamma = TRUE;
    }
    return p;
}

// Frees the message, the copied file name and a result that was not fetched. The DIB or PNG data
// given as input belongs to the caller and is left alone.
bool DestroyPngDibConverter(PngDibConverter* pConverter)
{
    if (!IsConverter(pConverter, DibToPngConverter) && !IsConverter(pConverter, PngToDibConverter))
    {
        return false;
    }
    FreeConverterDib(pConverter);
    free(pConverter->m_pszMessage);
    free(pConverter->m_pszFileName);
    free(pConverter);
    return true;
}

// Stores the pointer without copying, so the DIB must stay valid until DibToPng has returned. A
// null pointer is accepted here and reported by DibToPng.
bool SetConverterDib(PngDibConverter* pConverter, const void* pDib, ULONGLONG nSize)
{
    if (!IsConverter(pConverter, DibToPngConverter))
    {
        return false;
    }
    pConverter->m_pDib = static_cast<const BYTE*>(pDib);
    pConverter->m_nDibSize = nSize;
    return true;
}

// Works for both directions: the name is the source of one and the target of the other. It also
// switches the converter to file I/O, replacing a memory source or callback set before.
bool SetConverterFileName(PngDibConverter* pConverter, LPCWSTR pszFileName)
{
    if (pConverter == nullptr || pszFileName == nullptr)
    {
        return false;
    }
    // Copied before the old name is freed, so a failure leaves the converter as it was and the
    // current name may be passed in again.
    wchar_t* pszCopy = _wcsdup(pszFileName);
    if (pszCopy == nullptr)
    {
        return false;
    }
    free(pConverter->m_pszFileName);
    pConverter->m_pszFileName = pszCopy;
    pConverter->m_nIoKind = PngDibIoFile;
    return true;
}

// Sends the PNG to AppendPngBytes. That function receives the value from SetConverterUserValue as
// its first argument, so this value must be set before DibToPng runs.
bool SetConverterBufferOutput(PngDibConverter* pConverter)
{
    if (!IsConverter(pConverter, DibToPngConverter))
    {
        return false;
    }
    pConverter->m_pfnOutput = AppendPngBytes;
    pConverter->m_nIoKind = PngDibIoCallback;
    return true;
}

void SetConverterUserValue(PngDibConverter* pConverter, void* pUserValue)
{
    if (pConverter != nullptr)
    {
        pConverter->m_pUserValue = pUserValue;
    }
}

// Keeps only the pointer, so the data must outlive the call to PngToDib. It replaces a file name
// as the source.
bool SetConverterMemorySource(PngDibConverter* pConverter, const void* pData, LONGLONG nSize)
{
    if (!IsConverter(pConverter, PngToDibConverter))
    {
        return false;
    }
    pConverter->m_pSource = static_cast<const BYTE*>(pData);
    if (nSize >= 0)
    {
        pConverter->m_nSourceSize = static_cast<ULONGLONG>(nSize);
    }
    pConverter->m_nSourceOffset = 0;
    pConverter->m_nIoKind = PngDibIoMemory;
    return true;
}

int PngToDib(PngDibConverter* pConverter)
{
    if (!IsConverter(pConverter, PngToDibConverter))
    {
        return PngDibUnknownError;
    }
    pConverter->m_pszMessage[0] = 0;
    // The previous result goes first, so after a failed run the converter holds no DIB instead of
    // an outdated one.
    FreeConverterDib(pConverter);
    PngReadRun run = {};
    run.pConverter = pConverter;
    const int nResult = RunPngRead(&run);
    EndPngRead(run);
    if (nResult == PngDibOk)
    {
        pConverter->m_pResultDib = run.pDib;
        pConverter->m_nResultSize = run.nDibSize;
    }
    else
    {
        free(run.pDib);
    }
    return FinishRun(pConverter, nResult);
}

// Missing input is reported before any file is opened, and so is a DIB that ReadDibLayout rejects.
// An existing output file therefore stays untouched in those cases.
int DibToPng(PngDibConverter* pConverter)
{
    if (!IsConverter(pConverter, DibToPngConverter))
    {
        return PngDibUnknownError;
    }
    pConverter->m_pszMessage[0] = 0;
    if (pConverter->m_nIoKind == PngDibIoFile && pConverter->m_pszFileName == nullptr)
    {
        SetMessage(pConverter, L"Output filename not set");
        return FinishRun(pConverter, PngDibUnknownError);
    }
    if (pConverter->m_pDib == nullptr)
    {
        SetMessage(pConverter, L"Input DIB not set");
        return FinishRun(pConverter, PngDibUnknownError);
    }
    DibLayout layout = {};
    int nResult = ReadDibLayout(pConverter, layout);
    if (nResult == PngDibOk)
    {
        PngWriteRun run = {};
        run.pConverter = pConverter;
        // RunPngWrite finishes before EndPngWrite starts, as its result is an argument. The run is
        // passed by reference, so the cleanup sees everything that was acquired.
        nResult = EndPngWrite(run, RunPngWrite(&run, &layout));
    }
    return FinishRun(pConverter, nResult);
}

// Passes ownership to the caller, who must release the block with free; the converter forgets it,
// so a second call yields null. The return value is true in every case, so success shows only in
// the pointer.
bool GetConverterDib(PngDibConverter* pConverter, BYTE** ppDib)
{
    if (ppDib != nullptr)
    {
        *ppDib = pConverter != nullptr ? pConverter->m_pResultDib : nullptr;
    }
    if (pConverter != nullptr && ppDib != nullptr)
    {
        pConverter->m_pResultDib = nullptr;
    }
    return true;
}

// The table is indexed by the result code, so its order must follow the codes; 5, for example, is
// the libpng error. Success and unknown codes give null, which callers must expect.
LPCWSTR GetPngDibErrorText(int nCode)
{
    static const LPCWSTR kTexts[] = {nullptr,
                                     L"Unknown error",
                                     L"Incompatible library version",
                                     L"Unable to allocate memory",
                                     L"Invalid or unsupported image",
                                     L"libpng reported an error",
                                     L"Invalid BMP image",
                                     L"Invalid PNG image",
                                     L"Unable to read file",
                                     L"Unable to write file"};
    if (nCode < 0 || nCode >= static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0])))
    {
        return nullptr;
    }
    return kTexts[nCode];
}
