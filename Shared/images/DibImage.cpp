/*
 * Holds one uncompressed or bitfields bitmap as a single malloc block: a BITMAPINFOHEADER,
 * optional masks, colour table, then bottom-up rows. The free functions derive sizes and offsets
 * from header fields, and the class methods reach pixels through them, so the header must be in
 * place before anything else in the block is addressed. Conversions, crops and resampling build a
 * local image and then move its block over with Detach and Attach, which lets the source be the
 * same object. Loading from memory or an archive checks the header against the available bytes and
 * then passes through NormalizeDepth.
 */
#include "DibImage.h"

#include "Shared/core/Logger.h"
#include "Shared/framework/CArchive.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
const ULONGLONG kHeaderBytes = sizeof(BITMAPINFOHEADER);
const ULONGLONG kMaskBytes = 12;

// The test for a == 0 comes first because the overflow check divides by a. An overflowing product
// becomes ULLONG_MAX, which AllocateBlock refuses, so a huge header cannot wrap round to a small
// allocation.
ULONGLONG SaturatingMultiply(ULONGLONG a, ULONGLONG b)
{
    return (a != 0 && b > ULLONG_MAX / a) ? ULLONG_MAX : a * b;
}

ULONGLONG SaturatingAdd(ULONGLONG a, ULONGLONG b)
{
    return b > ULLONG_MAX - a ? ULLONG_MAX : a + b;
}

bool IsPlainOrBitfields(const BITMAPINFOHEADER* pHeader)
{
    return pHeader->biCompression == BI_RGB || pHeader->biCompression == BI_BITFIELDS;
}

BYTE* AllocateBlock(ULONGLONG nSize)
{
    // A size that would not survive the cast to size_t is refused here, including the saturated
    // value ULLONG_MAX. Zero also gives null, so callers have a single failure result to test.
    if (nSize == 0 || nSize >= static_cast<ULONGLONG>(SIZE_MAX))
    {
        return nullptr;
    }
    return static_cast<BYTE*>(malloc(static_cast<size_t>(nSize)));
}

bool IsUsualDepth(WORD nBitCount)
{
    return nBitCount == 1 || nBitCount == 4 || nBitCount == 8 || nBitCount == 16 || nBitCount == 24 || nBitCount == 32;
}

// Rows of 2-bit indices into rows of 4-bit indices, high nibble first.
void WidenTwoBitRows(const BYTE* pIn, BYTE* pOut, LONG nWidth, LONG nHeight)
{
    const ULONGLONG nInStride = GetDibRowStride(nWidth, 2);
    const ULONGLONG nOutStride = GetDibRowStride(nWidth, 4);
    for (LONG y = 0; y < nHeight; ++y)
    {
        const BYTE* pInRow = pIn + nInStride * static_cast<ULONGLONG>(y);
        BYTE* pOutRow = pOut + nOutStride * static_cast<ULONGLONG>(y);
        // The nibbles are ORed in below, so the row must start at zero; this also clears the
        // padding at its end.
        memset(pOutRow, 0, static_cast<size_t>(nOutStride));
        for (LONG x = 0; x < nWidth; ++x)
        {
            // The leftmost pixel sits in the top two bits. The byte 0x1B holds the indices 0, 1,
            // 2, 3 and becomes the two bytes 0x01 and 0x23.
            const BYTE nIndex = static_cast<BYTE>((pInRow[x / 4] >> (6 - 2 * (x % 4))) & 3);
            pOutRow[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? nIndex << 4 : nIndex);
        }
    }
}

BYTE ChannelOf(DWORD value, int nChannel)
{
    return static_cast<BYTE>(value >> (8 * nChannel));
}

// Weight of one source column (or row) in the area-weighted mode.
double EdgeWeight(int i, double v0, double v1, int nLast)
{
    // Weights are halved because AreaPixel adds a column weight to a row weight, so a fully
    // covered pixel gets 0.5 + 0.5 = 1. With v0 = 2.25, column 2 is covered for three quarters and
    // gets 0.375.
    if (i < v0)
    {
        return (1.0 - (v0 - std::floor(v0))) / 2.0;
    }
    if (i >= v1)
    {
        return (v1 - nLast) / 2.0;
    }
    return 0.5;
}
} // namespace

ULONGLONG GetDibRowStride(LONG nWidth, WORD nBitCount)
{
    if (nWidth <= 0)
    {
        return 0;
    }
    // Rows are padded to a multiple of four bytes. A width of 5 at 24 bits is 120 bits; (120 + 31)
    // / 32 = 4 words, so the stride is 16 bytes. Widening first keeps the product out of 32-bit
    // arithmetic.
    return (static_cast<ULONGLONG>(nWidth) * nBitCount + 31) / 32 * 4;
}

ULONGLONG GetDibBitsSize(LONG nWidth, LONG nHeight, WORD nBitCount)
{
    if (nHeight <= 0)
    {
        return 0;
    }
    return SaturatingMultiply(GetDibRowStride(nWidth, nBitCount), static_cast<ULONGLONG>(nHeight));
}

UINT GetDibPaletteSize(WORD nBitCount)
{
    switch (nBitCount)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    // Depths without a default table report 0. NormalizeDepth relies on this to recognise a 2-bit
    // image that brings no colours of its own.
    default:
        return 0;
    }
}

ULONGLONG GetPackedDibSize(LONG nWidth, LONG nHeight, WORD nBitCount, ULONGLONG nColors, DWORD nCompression)
{
    // A 2 x 2 image at 24 bits without colours takes 40 + 2 * 8 = 56 bytes. The masks are counted
    // for BI_BITFIELDS alone, and GetBits must add up the same parts in the same order.
    ULONGLONG nSize = kHeaderBytes + (nCompression == BI_BITFIELDS ? kMaskBytes : 0);
    nSize = SaturatingAdd(nSize, SaturatingMultiply(4, nColors));
    return SaturatingAdd(nSize, GetDibBitsSize(nWidth, nHeight, nBitCount));
}

bool IsValidDibHeader(const BITMAPINFOHEADER* pHeader)
{
    // Requiring a positive height rules out top-down bitmaps, which GetPixelAddress could not
    // address. The exact biSize rules out the longer header variants, since the masks and the
    // table are expected right after the basic header.
    return pHeader != nullptr && pHeader->biSize == kHeaderBytes && pHeader->biWidth > 0 && pHeader->biHeight > 0 &&
           pHeader->biPlanes == 1 && pHeader->biBitCount >= 1 && pHeader->biBitCount <= 48;
}

ULONGLONG GetDibColorCount(const BITMAPINFOHEADER* pHeader)
{
    // A nonzero biClrUsed counts at every depth, so even a 24-bit image may carry a table that has
    // to be skipped to reach the rows.
    return pHeader->biClrUsed != 0 ? pHeader->biClrUsed : GetDibPaletteSize(pHeader->biBitCount);
}

void DibBlendParams::SetKeyColor(COLORREF crKey)
{
    // COLORREF keeps red in its low byte while RGBTRIPLE starts with blue, so the channels are
    // moved one by one.
    m_keyColor.rgbtBlue = GetBValue(crKey);
    m_keyColor.rgbtGreen = GetGValue(crKey);
    m_keyColor.rgbtRed = GetRValue(crKey);
}

// ---- Block and header ------------------------------------------------------

CDibImage::CDibImage() : m_pDib(nullptr)
{
}

// The pointer must be null before the assignment runs, because the assignment begins by freeing
// the current block.
CDibImage::CDibImage(const CDibImage& src) : CObject(), m_pDib(nullptr)
{
    *this = src;
}

CDibImage::~CDibImage()
{
    Free();
}

// A deep copy; the image ends up empty if the source is empty or the allocation fails. The self
// test keeps Free from destroying the source. Only the bytes that the header accounts for are
// copied, so any surplus at the end of the source block is dropped.
CDibImage& CDibImage::operator=(const CDibImage& src)
{
    if (this == &src)
    {
        return *this;
    }
    Free();
    if (src.m_pDib != nullptr)
    {
        const ULONGLONG nSize = src.GetBlockSize();
        m_pDib = AllocateBlock(nSize);
        if (m_pDib != nullptr)
        {
            memcpy(m_pDib, src.m_pDib, static_cast<size_t>(nSize));
        }
    }
    return *this;
}

void CDibImage::Free()
{
    free(m_pDib);
    m_pDib = nullptr;
}

// Takes ownership of a block that must come from malloc or realloc, since Free releases it with
// free. Passing null empties the image. Passing the block already held does nothing; otherwise it
// would be freed and then kept.
void CDibImage::Attach(BYTE* pBlock)
{
    if (pBlock != m_pDib)
    {
        Free();
        m_pDib = pBlock;
    }
}

// Ownership passes to the caller. A temporary image emptied this way has nothing left to free in
// its destructor.
BYTE* CDibImage::Detach()
{
    return std::exchange(m_pDib, nullptr);
}

bool CDibImage::IsValid() const
{
    return m_pDib != nullptr && IsValidDibHeader(GetHeader());
}

const BITMAPINFOHEADER* CDibImage::GetHeader() const
{
    return reinterpret_cast<const BITMAPINFOHEADER*>(m_pDib);
}

const BITMAPINFO* CDibImage::GetBitmapInfo() const
{
    return reinterpret_cast<const BITMAPINFO*>(m_pDib);
}

int CDibImage::GetWidth() const
{
    return m_pDib != nullptr ? GetHeader()->biWidth : 0;
}

int CDibImage::GetHeight() const
{
    return m_pDib != nullptr ? GetHeader()->biHeight : 0;
}

WORD CDibImage::GetBitCount() const
{
    return m_pDib != nullptr ? GetHeader()->biBitCount : 0;
}

ULONGLONG CDibImage::GetColorCount() const
{
    return m_pDib != nullptr ? GetDibColorCount(GetHeader()) : 0;
}

// The size is worked out from the header and not remembered from the allocation. SetPackedDib and
// LoadPackedForm may keep a block longer than this.
ULONGLONG CDibImage::GetBlockSize() const
{
    if (m_pDib == nullptr)
    {
        return 0;
    }
    const BITMAPINFOHEADER* pHeader = GetHeader();
    return GetPackedDibSize(pHeader->biWidth, pHeader->biHeight, pHeader->biBitCount, GetColorCount(),
                            pHeader->biCompression);
}

BYTE* CDibImage::GetBits()
{
    // The as_const call selects the const overload; without it this method would call itself
    // endlessly.
    return const_cast<BYTE*>(std::as_const(*this).GetBits());
}

const BYTE* CDibImage::GetBits() const
{
    if (m_pDib == nullptr)
    {
        return nullptr;
    }
    const ULONGLONG nMasks = GetHeader()->biCompression == BI_BITFIELDS ? kMaskBytes : 0;
    // For an 8-bit image with biClrUsed = 0 and no masks the rows start at 40 + 4 * 256 = 1064.
    return m_pDib + kHeaderBytes + nMasks + 4 * GetColorCount();
}

RGBQUAD* CDibImage::GetColorTable()
{
    return const_cast<RGBQUAD*>(std::as_const(*this).GetColorTable());
}

// The pointer is non-null for any held block, even one with no table, where it points at the rows.
// Check GetColorCount before reading an entry.
const RGBQUAD* CDibImage::GetColorTable() const
{
    if (m_pDib == nullptr)
    {
        return nullptr;
    }
    const ULONGLONG nMasks = GetHeader()->biCompression == BI_BITFIELDS ? kMaskBytes : 0;
    return reinterpret_cast<const RGBQUAD*>(m_pDib + kHeaderBytes + nMasks);
}

BYTE* CDibImage::GetPixelAddress(int x, int y)
{
    return const_cast<BYTE*>(std::as_const(*this).GetPixelAddress(x, y));
}

const BYTE* CDibImage::GetPixelAddress(int x, int y) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
    {
        return nullptr;
    }
    const WORD nBitCount = GetBitCount();
    const ULONGLONG nStride = GetDibRowStride(GetWidth(), nBitCount);
    // Callers count y from the top while rows are stored from the bottom, so in an image 10 high y
    // = 0 is stored row 9. Below 8 bits the result is the byte that holds the pixel: at 1 bit, x =
    // 10 gives byte 1 of the row.
    return GetBits() + static_cast<ULONGLONG>(GetHeight() - y - 1) * nStride +
           static_cast<ULONGLONG>(x) * nBitCount / 8;
}

// ---- Creating and copying --------------------------------------------------

bool CDibImage::Create(int nWidth, int nHeight, WORD nBitCount)
{
    // The old block goes first, so a failed call leaves the image empty. On success only the
    // header is written; the caller must fill the colour table and the pixels.
    Free();
    if (nWidth <= 0 || nHeight <= 0)
    {
        return false;
    }
    const ULONGLONG nSize = GetPackedDibSize(nWidth, nHeight, nBitCount, GetDibPaletteSize(nBitCount), BI_RGB);
    m_pDib = AllocateBlock(nSize);
    if (m_pDib == nullptr)
    {
        return false;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = static_cast<DWORD>(kHeaderBytes);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = nBitCount;
    header.biCompression = BI_RGB;
    // The header field has 32 bits, so a larger size is capped instead of wrapping.
    header.biSizeImage = nSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(nSize);
    memcpy(m_pDib, &header, sizeof(header));
    return true;
}

// Returns true at once for the usual depths and widens an uncompressed 2-bit image to 4 bits. Any
// other depth frees the image and returns false.
bool CDibImage::NormalizeDepth()
{
    if (!IsValid() || IsUsualDepth(GetBitCount()))
    {
        return IsValid();
    }
    CDibImage wide;
    if (GetBitCount() != 2 || GetHeader()->biCompression != BI_RGB || !wide.Create(GetWidth(), GetHeight(), 4))
    {
        Free();
        return false;
    }
    // The image's own entries, black beyond them; grey levels without a table.
    RGBQUAD* pTable = wide.GetColorTable();
    // Create leaves the table unset. Entries 4 to 15 stay black and are not used by the widened
    // pixels, whose indices stop at 3.
    memset(pTable, 0, 16 * sizeof(RGBQUAD));
    const ULONGLONG nColors = GetColorCount();
    for (ULONGLONG i = 0; i < 4; ++i)
    {
        // Four evenly spaced grey levels: 0, 85, 170 and 255.
        const BYTE nLevel = static_cast<BYTE>(i * 85);
        pTable[i] = nColors == 0 ? RGBQUAD{nLevel, nLevel, nLevel, 0} : (i < nColors ? GetColorTable()[i] : RGBQUAD{});
    }
    WidenTwoBitRows(GetBits(), wide.GetBits(), GetWidth(), GetHeight());
    BITMAPINFOHEADER* pHeader = reinterpret_cast<BITMAPINFOHEADER*>(wide.m_pDib);
    pHeader->biXPelsPerMeter = GetHeader()->biXPelsPerMeter;
    pHeader->biYPelsPerMeter = GetHeader()->biYPelsPerMeter;
    // This has to come last: it frees the old block, from which the colours, rows and resolution
    // above are read.
    Attach(wide.Detach());
    return true;
}

bool CDibImage::SetPackedDib(const void* pDib, ULONGLONG nSize)
{
    // The current block is freed before pDib is read, so pDib must not point into this image's own
    // block.
    Free();
    if (pDib == nullptr || nSize < kHeaderBytes)
    {
        return false;
    }
    BITMAPINFOHEADER header;
    // Working on a copy of the header puts no alignment demand on pDib.
    memcpy(&header, pDib, sizeof(header));
    if (header.biBitCount < 1 || header.biBitCount > 32 || header.biWidth < 1 || header.biHeight <= 0 ||
        header.biSize != kHeaderBytes ||
        nSize < GetPackedDibSize(header.biWidth, header.biHeight, header.biBitCount, GetDibColorCount(&header),
                                 header.biCompression))
    {
        return false;
    }
    m_pDib = AllocateBlock(nSize);
    if (m_pDib != nullptr)
    {
        memcpy(m_pDib, pDib, static_cast<size_t>(nSize));
    }
    // A failed allocation also ends here: the null block makes NormalizeDepth return false.
    return NormalizeDepth();
}

void CDibImage::CopyFrom(const CDibImage& src)
{
    // Unlike the assignment operator, an empty source leaves this image unchanged.
    if (this == &src || src.m_pDib == nullptr)
    {
        return;
    }
    const ULONGLONG nSize = src.GetBlockSize();
    Reallocate(nSize);
    if (m_pDib != nullptr)
    {
        memcpy(m_pDib, src.m_pDib, static_cast<size_t>(nSize));
    }
}

// Makes room for nSize bytes that the caller will overwrite; when the block grows, its old
// contents are lost. There is no return value, so callers test m_pDib for null afterwards.
void CDibImage::Reallocate(ULONGLONG nSize)
{
    // A block too small for its own header would be read past its end.
    if (nSize < kHeaderBytes)
    {
        Free();
        return;
    }
    const ULONGLONG nCurrent = GetBlockSize();
    if (m_pDib != nullptr && nCurrent == nSize)
    {
        return;
    }
    if (m_pDib != nullptr && nSize < nCurrent)
    {
        BYTE* pSmaller = static_cast<BYTE*>(realloc(m_pDib, static_cast<size_t>(nSize)));
        if (pSmaller == nullptr)
        {
            // When realloc fails the old block is still allocated and has to be released here, or
            // the assignment below would lose it.
            Free();
        }
        m_pDib = pSmaller;
        return;
    }
    Free();
    m_pDib = AllocateBlock(nSize);
}

bool CDibImage::IsEqual(const CDibImage& other) const
{
    if (m_pDib == nullptr || other.m_pDib == nullptr)
    {
        return m_pDib == nullptr && other.m_pDib == nullptr;
    }
    const ULONGLONG nSize = GetBlockSize();
    // The comparison covers the whole block, header included, so equal pixels with a different
    // stored resolution count as different. Comparing the sizes first keeps memcmp inside both
    // blocks.
    return nSize == other.GetBlockSize() && memcmp(m_pDib, other.m_pDib, static_cast<size_t>(nSize)) == 0;
}

// All four edges of rc are inclusive: left = 2 and right = 5 give 4 columns, and right must stay
// below the source width. An unusable rectangle or depth leaves this image empty, because the
// empty result is attached all the same.
bool CDibImage::CreateCrop(const CDibImage& src, const RECT& rc)
{
    const WORD nBitCount = src.GetBitCount();
    const bool bUsable = src.IsValid() && (nBitCount == 24 || nBitCount == 32) && rc.left >= 0 && rc.top >= 0 &&
                         rc.left <= rc.right && rc.top <= rc.bottom && rc.right < src.GetWidth() &&
                         rc.bottom < src.GetHeight();
    CDibImage result;
    if (bUsable && result.Create(rc.right - rc.left + 1, rc.bottom - rc.top + 1, nBitCount))
    {
        const size_t nRowBytes = static_cast<size_t>(result.GetWidth()) * (nBitCount / 8);
        for (int i = 0; i < result.GetHeight(); ++i)
        {
            memcpy(result.GetPixelAddress(0, i), src.GetPixelAddress(rc.left, rc.top + i), nRowBytes);
        }
    }
    Attach(result.Detach());
    return IsValid();
}

bool CDibImage::CreateAs24Bit(const CDibImage& src)
{
    // A source refused here leaves the current image as it was, whereas a failed allocation
    // further down empties it.
    if (!src.IsValid() || src.GetBitCount() < 24 || !IsPlainOrBitfields(src.GetHeader()))
    {
        return false;
    }
    if (src.GetBitCount() == 24 && src.GetHeader()->biCompression == BI_BITFIELDS)
    {
        *this = src;
        return true;
    }
    CDibImage result;
    if (result.Create(src.GetWidth(), src.GetHeight(), 24))
    {
        const size_t nSourceBytes = src.GetBitCount() / 8u;
        for (int y = 0; y < src.GetHeight(); ++y)
        {
            const BYTE* pIn = src.GetPixelAddress(0, y);
            BYTE* pOut = result.GetPixelAddress(0, y);
            for (int x = 0; x < src.GetWidth(); ++x)
            {
                // The first three bytes of a pixel are blue, green and red, so for a 32-bit source
                // the fourth byte is dropped.
                memcpy(pOut + 3 * static_cast<size_t>(x), pIn + nSourceBytes * static_cast<size_t>(x), 3);
            }
        }
    }
    Attach(result.Detach());
    return IsValid();
}

bool CDibImage::CreateAs32Bit(const CDibImage& src)
{
    if (!src.IsValid() || src.GetBitCount() < 24 || !IsPlainOrBitfields(src.GetHeader()))
    {
        return false;
    }
    if (src.GetBitCount() == 24 && src.GetHeader()->biCompression == BI_BITFIELDS)
    {
        *this = src;
        return true;
    }
    CDibImage result;
    if (result.Create(src.GetWidth(), src.GetHeight(), 32))
    {
        for (int y = 0; y < src.GetHeight(); ++y)
        {
            for (int x = 0; x < src.GetWidth(); ++x)
            {
                // For a 24-bit source GetPixel returns a zero top byte, so the fourth byte of each
                // new pixel is 0, which HasAlpha counts as alpha.
                result.SetPixelValue(x, y, src.GetPixel(x, y));
            }
        }
    }
    Attach(result.Detach());
    return IsValid();
}

bool CDibImage::ConvertTo24Bit()
{
    if (!IsValid() || GetBitCount() < 24 || !IsPlainOrBitfields(GetHeader()))
    {
        return false;
    }
    if (GetBitCount() == 24 && GetHeader()->biCompression == BI_BITFIELDS)
    {
        return true;
    }
    CDibImage copy;
    // The current block is replaced only after the copy has succeeded; until then it serves as the
    // source.
    if (copy.CreateAs24Bit(*this))
    {
        Attach(copy.Detach());
    }
    return true;
}

// ---- Resampling ------------------------------------------------------------

namespace
{
// Mean of the source block of whole pixels (box mode).
DWORD BoxPixel(const CDibImage& src, int x0, int x1, int y0, int y1)
{
    // Both ranges include their ends. A block of one pixel needs no averaging, which is common
    // when the scale is near 1.
    if (x0 == x1 && y0 == y1)
    {
        return src.GetPixel(x0, y0);
    }
    ULONGLONG sums[4] = {};
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            const DWORD value = src.GetPixel(x, y);
            for (int c = 0; c < 4; ++c)
            {
                sums[c] += ChannelOf(value, c);
            }
        }
    }
    const ULONGLONG nCount = static_cast<ULONGLONG>(x1 - x0 + 1) * static_cast<ULONGLONG>(y1 - y0 + 1);
    DWORD result = 0;
    for (int c = 0; c < 4; ++c)
    {
        // The division truncates: channel values 10 and 11 average to 10. GetPixel has already
        // turned palette indices into colours, so colours are averaged and not indices.
        result |= static_cast<DWORD>(sums[c] / nCount) << (8 * c);
    }
    return result;
}

// Weighted mean of the source pixels that the target cell overlaps.
DWORD AreaPixel(const CDibImage& src, double x0, double x1, double y0, double y1)
{
    const int nFirstColumn = static_cast<int>(std::floor(x0));
    // Clamping keeps the last column inside the source when the cell reaches the right edge.
    const int nLastColumn = std::min(src.GetWidth() - 1, static_cast<int>(std::floor(x1)));
    const int nFirstRow = static_cast<int>(std::floor(y0));
    const int nLastRow = std::min(src.GetHeight() - 1, static_cast<int>(std::floor(y1)));
    double sums[4] = {};
    double total = 0.0;
    for (int t = nFirstRow; t <= nLastRow; ++t)
    {
        const double wy = EdgeWeight(t, y0, y1, nLastRow);
        for (int i = nFirstColumn; i <= nLastColumn; ++i)
        {
            const double weight = EdgeWeight(i, x0, x1, nLastColumn) + wy;
            if (weight <= 0.0)
            {
                continue;
            }
            const DWORD value = src.GetPixel(i, t);
            for (int c = 0; c < 4; ++c)
            {
                sums[c] += ChannelOf(value, c) * weight;
            }
            total += weight;
        }
    }
    DWORD result = 0;
    for (int c = 0; c < 4 && total > 0.0; ++c)
    {
        // The cap keeps a rounding error above 255 from spilling into the next channel. If no
        // pixel had any weight the loop is skipped and the result is 0.
        result |= static_cast<DWORD>(std::min(255.0, sums[c] / total)) << (8 * c);
    }
    return result;
}
} // namespace

bool CDibImage::CreateResampled(const CDibImage& src, int nWidth, int nHeight)
{
    const WORD nBitCount = src.GetBitCount();
    if (!src.IsValid() || !IsPlainOrBitfields(src.GetHeader()) ||
        (nBitCount != 1 && nBitCount != 8 && nBitCount != 24 && nBitCount != 32))
    {
        return false;
    }
    CDibImage result;
    // Sources of 1, 8 and 24 bits give a 24-bit result; 32-bit sources keep their fourth channel.
    if (!result.Create(nWidth, nHeight, nBitCount == 32 ? 32 : 24))
    {
        Free();
        return false;
    }
    const LONGLONG sw = src.GetWidth();
    const LONGLONG sh = src.GetHeight();
    // Area weighting is used when the target has more pixels than the source and the source has
    // fewer than a million; otherwise whole pixels are averaged. The cast avoids overflow in the
    // int product.
    const bool bArea = sw * sh < static_cast<LONGLONG>(nWidth) * nHeight && sw * sh < 1000000;
    for (int m = 0; m < nHeight; ++m)
    {
        for (int n = 0; n < nWidth; ++n)
        {
            DWORD value = 0;
            if (bArea)
            {
                value = AreaPixel(src, static_cast<double>(n * sw) / nWidth,
                                  static_cast<double>((n + 1) * sw) / nWidth - 0.00000000001,
                                  static_cast<double>(m * sh) / nHeight,
                                  static_cast<double>((m + 1) * sh) / nHeight - 0.00000000001);
            }
            else
            {
                const int x0 = static_cast<int>(n * sw / nWidth);
                const int y0 = static_cast<int>(m * sh / nHeight);
                // Going from 10 to 4 columns, the cells cover 0-1, 2-4, 5-6 and 7-9, with no gap
                // or overlap. When this axis is enlarged the end would fall before x0, so max
                // keeps at least one pixel.
                const int x1 = static_cast<int>(std::min(sw - 1, std::max<LONGLONG>(x0, (n + 1) * sw / nWidth - 1)));
                const int y1 = static_cast<int>(std::min(sh - 1, std::max<LONGLONG>(y0, (m + 1) * sh / nHeight - 1)));
                value = BoxPixel(src, x0, x1, y0, y1);
            }
            result.SetPixelValue(n, m, value);
        }
    }
    Attach(result.Detach());
    return IsValid();
}

// ---- Pixels ----------------------------------------------------------------

DWORD CDibImage::GetPixel(int x, int y) const
{
    const BYTE* p = GetPixelAddress(x, y);
    if (p == nullptr)
    {
        return 0;
    }
    const WORD nBitCount = GetBitCount();
    if (nBitCount >= 32)
    {
        // The cast on the last byte keeps the shift by 24 out of the sign bit of int.
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    }
    if (nBitCount == 24)
    {
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    if (nBitCount == 8)
    {
        return GetPaletteColor(p[0]);
    }
    if (nBitCount == 1)
    {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the byte that
        // GetPixelAddress found.
        return GetPaletteColor((p[0] >> (7 - x % 8)) & 1);
    }
    return 0;
}

DWORD CDibImage::GetPaletteColor(int nIndex) const
{
    if (nIndex < 0 || static_cast<ULONGLONG>(nIndex) >= GetColorCount())
    {
        // An index beyond the table still gets a colour: black for 0 and white for the rest.
        return nIndex == 0 ? 0 : 0xFFFFFF;
    }
    const RGBQUAD& entry = GetColorTable()[nIndex];
    return entry.rgbBlue | (entry.rgbGreen << 8) | (entry.rgbRed << 16);
}

// Writes three channels and leaves the fourth byte of a 32-bit pixel alone; SetPixelValue writes
// that one too.
void CDibImage::SetPixel(int x, int y, DWORD value)
{
    BYTE* p = GetPixelAddress(x, y);
    if (p != nullptr && GetBitCount() >= 24)
    {
        p[0] = ChannelOf(value, 0);
        p[1] = ChannelOf(value, 1);
        p[2] = ChannelOf(value, 2);
    }
}

void CDibImage::SetPixelValue(int x, int y, DWORD value)
{
    BYTE* p = GetPixelAddress(x, y);
    const WORD nBitCount = GetBitCount();
    if (p != nullptr && (nBitCount == 24 || nBitCount == 32))
    {
        for (int c = 0; c < nBitCount / 8; ++c)
        {
            p[c] = ChannelOf(value, c);
        }
    }
}

bool CDibImage::HasAlpha() const
{
    if (!IsValid() || GetBitCount() != 32 || !IsPlainOrBitfields(GetHeader()))
    {
        return false;
    }
    for (int y = 0; y < GetHeight(); ++y)
    {
        const BYTE* pRow = GetPixelAddress(0, y);
        for (int x = 0; x < GetWidth(); ++x)
        {
            // One pixel with a fourth byte other than 255 settles the answer, so a fully opaque
            // image has to be scanned to its end.
            if (pRow[4 * static_cast<size_t>(x) + 3] != 255)
            {
                return true;
            }
        }
    }
    return false;
}

// ---- Archive form ----------------------------------------------------------

void CDibImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        const ULONGLONG nSize = GetBlockSize();
        if (nSize > 0xFFFFFFFFull)
        {
            AfxThrowArchiveException(CArchiveException::genericException);
        }
        // The length goes first, and an empty image is stored as the length 0 alone.
        ar << static_cast<DWORD>(nSize);
        if (nSize != 0)
        {
            ar.Write(m_pDib, static_cast<UINT>(nSize));
        }
        return;
    }
    Free();
    DWORD nSize = 0;
    ar >> nSize;
    if (nSize == 0)
    {
        return;
    }
    // The first number selects the form. Above 40 it is the length of a whole packed block;
    // otherwise it is taken as the biSize field of a bare header, and values below 40 are refused
    // later by IsValidDibHeader.
    if (nSize > kHeaderBytes)
    {
        LoadPackedForm(ar, nSize);
    }
    else
    {
        LoadHeaderAndBitsForm(ar, nSize);
    }
    if (!NormalizeDepth())
    {
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    // A 32-bit image whose fourth bytes are all 255 loses nothing by being reduced to 24 bits.
    if (GetBitCount() == 32 && !HasAlpha())
    {
        ConvertTo24Bit();
    }
}

// The block as stored; it must hold the block its header describes.
void CDibImage::LoadPackedForm(CArchive& ar, DWORD nSize)
{
    const ULONGLONG nRemaining = ar.GetBytesRemaining();
    // Checked before allocating, so a wrong length does not first claim a large block.
    if (nRemaining < nSize)
    {
        LogPrintf(L"Error: [on loading serialized deviceDependantBitmap] deviceDependantBitmap size is incorrect "
                  L"(expected size = %d, actual size = %d).",
                  static_cast<int>(nSize), static_cast<int>(nRemaining));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    Reallocate(nSize);
    if (m_pDib == nullptr)
    {
        LogPrintf(L"Error: Not enough memory on serializing bitmap (mem size cannot allocate = %d).",
                  static_cast<int>(nSize));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    const UINT nRead = ar.Read(m_pDib, nSize);
    if (nRead < nSize)
    {
        // The partly filled block is dropped before the exception leaves, so the image stays
        // empty.
        Free();
        LogPrintf(L"Error: [on loading serialized deviceDependantBitmap] deviceDependantBitmap size is incorrect "
                  L"(expected size = %d, actual size = %d).",
                  static_cast<int>(nSize), static_cast<int>(nRead));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    // GetBlockSize works from the header, so the header is validated first. A stored block may be
    // longer than described but not shorter.
    if (!IsValid() || nSize < GetBlockSize())
    {
        Free();
        AfxThrowArchiveException(CArchiveException::genericException);
    }
}

// A BITMAPINFOHEADER whose first field was already read, then the rows; the
// colour table is not stored and reads as white. Only uncompressed headers
// with at most 256 colours are taken; the block is laid out by the header.
void CDibImage::LoadHeaderAndBitsForm(CArchive& ar, DWORD nHeaderSize)
{
    BITMAPINFOHEADER header = {};
    header.biSize = nHeaderSize;
    // The header has 40 bytes and its first 4 were consumed by Serialize, so 36 remain.
    const UINT nRead = ar.Read(reinterpret_cast<BYTE*>(&header) + 4, 36);
    if (nRead < 36)
    {
        LogPrintf(L"Error: [on loading serialized deviceDependantBitmap X2] header size is incorrect "
                  L"(expected size = %d, actual size = %d).",
                  36, static_cast<int>(nRead));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    if (!IsValidDibHeader(&header) || header.biCompression != BI_RGB || GetDibColorCount(&header) > 256)
    {
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    // The colour table is left out because the archive does not hold it. A 10 x 10 image at 8 bits
    // reads 10 * 12 = 120 bytes, while its block takes 40 + 1024 + 120 = 1184.
    const ULONGLONG nBitsSize = GetDibBitsSize(header.biWidth, header.biHeight, header.biBitCount);
    const ULONGLONG nRemaining = ar.GetBytesRemaining();
    if (nRemaining < nBitsSize || nBitsSize > 0xFFFFFFFFull)
    {
        LogPrintf(L"Error: [on loading serialized deviceDependantBitmap] deviceDependantBitmap bits data size is "
                  L"incorrect (expected size = %d, actual size = %d).",
                  static_cast<int>(nBitsSize), static_cast<int>(nRemaining));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    const ULONGLONG nBlockSize =
        GetPackedDibSize(header.biWidth, header.biHeight, header.biBitCount, GetDibColorCount(&header), BI_RGB);
    // The pointer is overwritten without a Free, which relies on Serialize having emptied the
    // image beforehand.
    m_pDib = AllocateBlock(nBlockSize);
    if (m_pDib == nullptr)
    {
        LogPrintf(L"Error: Not enough memory on serializing bitmap (mem size cannot allocate = %d).",
                  static_cast<int>(nBlockSize));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    // Filling with 0xFF makes the missing colour table white. The header must then be copied in
    // before GetBits is called, because GetBits computes its offset from it.
    memset(m_pDib, 0xFF, static_cast<size_t>(nBlockSize));
    memcpy(m_pDib, &header, sizeof(header));
    const UINT nBitsRead = ar.Read(GetBits(), static_cast<UINT>(nBitsSize));
    if (nBitsRead < nBitsSize)
    {
        Free();
        LogPrintf(L"Error: [on loading serialized deviceDependantBitmap] deviceDependantBitmap bits data size is "
                  L"incorrect (expected size = %d, actual size = %d).",
                  static_cast<int>(nBitsSize), static_cast<int>(nBitsRead));
        AfxThrowArchiveException(CArchiveException::genericException);
    }
}
