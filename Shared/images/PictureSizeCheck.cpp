#include "PictureSizeCheck.h"

namespace
{
// Huffman-coded JPEG spends at least one bit on every 8 x 8 block of a
// scanned component, and a block of the most subsampled component covers
// at most 16 times 64 pixels: 8,192 pixels per byte. Real encoders stay far
// below that (a flat grey progressive picture needs about 350). The same
// bound serves run-length BMPs and the GIF screen, whose own codings stay
// under it.
const ULONGLONG kMaxPixelsPerByte = 8192;

const BYTE kJpegMarker = 0xFF;
const BYTE kJpegStartOfImage = 0xD8;
const BYTE kJpegEndOfImage = 0xD9;
const BYTE kJpegStartOfScan = 0xDA;

const DWORD kBmpFileHeaderBytes = 14;
const DWORD kBmpCoreHeaderBytes = 12;

WORD ReadBigEndian16(const BYTE* p)
{
    return static_cast<WORD>((p[0] << 8) | p[1]);
}

WORD ReadLittleEndian16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD ReadLittleEndian32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

bool FitsCompressed(ULONGLONG nWidth, ULONGLONG nHeight, ULONGLONG nLength)
{
    // Both factors are below 2^32, so the product cannot overflow.
    return nWidth > 0 && nHeight > 0 && nWidth * nHeight / kMaxPixelsPerByte <= nLength;
}

// Start-of-frame markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool IsStartOfFrame(BYTE nMarker)
{
    return nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 && nMarker != 0xCC;
}

// Walks the marker segments up to the frame header; a stream that reaches
// its scan or its end first declares nothing and is refused.
bool IsJpegPlausible(const BYTE* pData, ULONGLONG nLength)
{
    ULONGLONG nAt = 2;
    while (nAt + 4 <= nLength)
    {
        if (pData[nAt] != kJpegMarker)
        {
            return false;
        }
        const BYTE nMarker = pData[nAt + 1];
        if (nMarker == kJpegMarker)
        {
            ++nAt; // fill byte
            continue;
        }
        if (nMarker == kJpegStartOfScan || nMarker == kJpegEndOfImage)
        {
            return false;
        }
        if (nMarker == 0x01 || (nMarker >= 0xD0 && nMarker <= 0xD7))
        {
            nAt += 2; // no length
            continue;
        }
        const WORD nSegment = ReadBigEndian16(pData + nAt + 2);
        if (IsStartOfFrame(nMarker))
        {
            // Precision (1), height (2), width (2).
            if (nSegment < 7 || nAt + 9 > nLength)
            {
                return false;
            }
            return FitsCompressed(ReadBigEndian16(pData + nAt + 7), ReadBigEndian16(pData + nAt + 5), nLength);
        }
        if (nSegment < 2)
        {
            return false;
        }
        nAt += 2 + static_cast<ULONGLONG>(nSegment);
    }
    return false;
}

// The logical screen and the first image both count: the loader draws the
// image on a bitmap of the screen's size.
bool IsGifPlausible(const BYTE* pData, ULONGLONG nLength)
{
    if (nLength < 13 || !FitsCompressed(ReadLittleEndian16(pData + 6), ReadLittleEndian16(pData + 8), nLength))
    {
        return false;
    }
    const BYTE nPacked = pData[10];
    ULONGLONG nAt = 13 + ((nPacked & 0x80) != 0 ? 3ull * (2u << (nPacked & 7)) : 0);
    while (nAt < nLength)
    {
        const BYTE nBlock = pData[nAt];
        if (nBlock == 0x2C)
        {
            return nAt + 10 <= nLength &&
                   FitsCompressed(ReadLittleEndian16(pData + nAt + 5), ReadLittleEndian16(pData + nAt + 7), nLength);
        }
        if (nBlock != 0x21 || nAt + 2 >= nLength)
        {
            return false;
        }
        nAt += 2; // introducer and label, then the sub-blocks
        while (nAt < nLength && pData[nAt] != 0)
        {
            nAt += 1 + static_cast<ULONGLONG>(pData[nAt]);
        }
        ++nAt;
    }
    return false;
}

// Uncompressed rows must all lie in the file; run-length data is held to
// the compressed bound.
bool IsBmpPlausible(const BYTE* pData, ULONGLONG nLength)
{
    if (nLength < kBmpFileHeaderBytes + kBmpCoreHeaderBytes)
    {
        return false;
    }
    const BYTE* pInfo = pData + kBmpFileHeaderBytes;
    const DWORD nInfoSize = ReadLittleEndian32(pInfo);
    ULONGLONG nWidth = 0;
    ULONGLONG nHeight = 0;
    WORD nBitCount = 0;
    DWORD nCompression = BI_RGB;
    if (nInfoSize == kBmpCoreHeaderBytes)
    {
        nWidth = ReadLittleEndian16(pInfo + 4);
        nHeight = ReadLittleEndian16(pInfo + 6);
        nBitCount = ReadLittleEndian16(pInfo + 10);
    }
    else if (nInfoSize >= sizeof(BITMAPINFOHEADER) && nLength >= kBmpFileHeaderBytes + sizeof(BITMAPINFOHEADER))
    {
        const LONG nSignedWidth = static_cast<LONG>(ReadLittleEndian32(pInfo + 4));
        const LONG nSignedHeight = static_cast<LONG>(ReadLittleEndian32(pInfo + 8));
        // Negative heights are top-down; the magnitude counts.
        nWidth = nSignedWidth < 0 ? 0 : static_cast<ULONGLONG>(nSignedWidth);
        nHeight = nSignedHeight < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(nSignedHeight))
                                    : static_cast<ULONGLONG>(nSignedHeight);
        nBitCount = ReadLittleEndian16(pInfo + 14);
        nCompression = ReadLittleEndian32(pInfo + 16);
    }
    else
    {
        return false;
    }
    if (nWidth == 0 || nHeight == 0)
    {
        return false;
    }
    if (nCompression != BI_RGB && nCompression != BI_BITFIELDS)
    {
        return FitsCompressed(nWidth, nHeight, nLength);
    }
    const ULONGLONG nStride = (nWidth * nBitCount + 31) / 32 * 4;
    return nBitCount > 0 && nStride <= nLength / nHeight;
}
} // namespace

bool IsSystemPictureSizePlausible(const BYTE* pData, ULONGLONG nLength)
{
    if (pData == nullptr || nLength < 4)
    {
        return false;
    }
    if (pData[0] == kJpegMarker && pData[1] == kJpegStartOfImage)
    {
        return IsJpegPlausible(pData, nLength);
    }
    if (pData[0] == 'G' && pData[1] == 'I' && pData[2] == 'F')
    {
        return IsGifPlausible(pData, nLength);
    }
    if (pData[0] == 'B' && pData[1] == 'M')
    {
        return IsBmpPlausible(pData, nLength);
    }
    return false;
}
