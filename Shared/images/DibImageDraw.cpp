/*
 * Puts a packed DIB on a device context and builds one from GDI bitmaps or metafiles. Plain
 * drawing hands the bits to GDI, while keyed or alpha drawing computes each pixel into a temporary
 * 24-bit section that is then copied to the target. Rectangles are inclusive and top-down, but the
 * rows in memory run bottom-up, so the drawing code converts between the two. Metafile export
 * records a plain draw; metafile import plays the records into a screen-compatible bitmap and
 * passes it to the bitmap import. The drawing methods leave the image block unchanged, while both
 * import methods empty it before they start.
 */
#include "DibImage.h"

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/Color.h"
#include "Shared/core/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Both edges belong to the rectangle, hence the added 1: left 10 and right 19 give 10 columns. A
// right edge one less than the left gives 0, which is how an empty rectangle shows up.
int WidthOf(const RECT& rc)
{
    return rc.right - rc.left + 1;
}

int HeightOf(const RECT& rc)
{
    return rc.bottom - rc.top + 1;
}

// The members stand in the byte order of a 24-bit DIB pixel, so b, g and r go to offsets 0, 1 and
// 2 of an output pixel.
struct Bgr
{
    BYTE b;
    BYTE g;
    BYTE r;

    bool operator==(const Bgr& other) const { return b == other.b && g == other.g && r == other.r; }
};

// A COLORREF keeps red in its low byte, the reverse of a DIB pixel, so the channels are picked by
// name and not copied as bytes.
Bgr BgrOf(COLORREF cr)
{
    return {GetBValue(cr), GetGValue(cr), GetRValue(cr)};
}

// The skin's colour fade, so keyed images fade exactly as skin pieces do.
Bgr BlendTo(const Bgr& colour, const Bgr& target, int nPercent)
{
    CColor result(colour.r, colour.g, colour.b);
    result.BlendTo(RGB(target.r, target.g, target.b), nPercent);
    return {result.m_blue, result.m_green, result.m_red};
}

// Source alpha over the colour behind, after the extra transparency.
void BlendAlpha(BYTE* pOut, const Bgr& source, int nAlpha, const DibBlendParams& params)
{
    const int nExtra = params.m_nExtraTransparency;
    // This shortcut also keeps opaque pixels exact. The formula at the end divides by 256, not
    // 255, so a channel of 255 at alpha 255 would come out as 255 * 255 >> 8 = 254.
    if (nAlpha == 255 && nExtra == 0)
    {
        pOut[0] = source.b;
        pOut[1] = source.g;
        pOut[2] = source.r;
        return;
    }
    // With no fixed background the output already holds the destination's own pixel, copied in by
    // DrawBlended, so leaving it alone shows what is behind. With a fixed background nothing has
    // been copied in, and the colour must be written here.
    if (nAlpha == 0)
    {
        if (params.m_pBackground != nullptr)
        {
            const Bgr background = BgrOf(*params.m_pBackground);
            pOut[0] = background.b;
            pOut[1] = background.g;
            pOut[2] = background.r;
        }
        return;
    }
    if (nExtra > 0)
    {
        // The extra percentage scales the pixel's own alpha: alpha 200 with 25 percent extra
        // becomes 200 * 75 / 100 = 150. The percentage has to stay within 0 to 100, or the weights
        // below leave the byte range.
        nAlpha = nAlpha * (100 - nExtra) / 100;
    }
    // The colour behind must be read before the first write to pOut, because without a fixed
    // background it comes from those same three bytes. For a source channel of 200, alpha 128 and
    // 100 behind, the result is (25600 + 12700) >> 8 = 149.
    const Bgr behind = params.m_pBackground != nullptr ? BgrOf(*params.m_pBackground) : Bgr{pOut[0], pOut[1], pOut[2]};
    pOut[0] = static_cast<BYTE>((source.b * nAlpha + behind.b * (255 - nAlpha)) >> 8);
    pOut[1] = static_cast<BYTE>((source.g * nAlpha + behind.g * (255 - nAlpha)) >> 8);
    pOut[2] = static_cast<BYTE>((source.r * nAlpha + behind.r * (255 - nAlpha)) >> 8);
}

// Colour key: the key is transparent, near-key greys fade toward the colour behind.
void BlendKey(BYTE* pOut, const Bgr& source, const DibBlendParams& params)
{
    const Bgr key = {params.m_keyColor.rgbtBlue, params.m_keyColor.rgbtGreen, params.m_keyColor.rgbtRed};
    const Bgr behind = params.m_pBackground != nullptr ? BgrOf(*params.m_pBackground) : Bgr{pOut[0], pOut[1], pOut[2]};
    Bgr result = source;
    // When the colour behind equals the key, the source is written unchanged: a key pixel then
    // already has the colour that should show there, and near-key greys need no fade.
    if (!(behind == key))
    {
        if (source == key)
        {
            return;
        }
        const int db = std::abs(source.b - key.b);
        const int dg = std::abs(source.g - key.g);
        const int dr = std::abs(source.r - key.r);
        // The two channel distances from green must total less than 7 for a colour to count as
        // grey. (100, 102, 104) totals 4 and passes; (100, 104, 108) totals 8 and keeps its own
        // colour.
        const bool bNearlyGrey = std::abs(source.r - source.g) + std::abs(source.b - source.g) < 7;
        if (bNearlyGrey && db < 30 && dg < 30 && dr < 30)
        {
            // The percentage is the summed distance from the key, on a scale where 90 would be 100
            // percent. Distances of 15, 15 and 15 give 45 / 90 = 50 percent. Each distance is at
            // most 29 here, so the value stays below 100.
            result = BlendTo(source, behind, static_cast<int>((db + dg + dr) / 90.0 * 100.0));
        }
    }
    pOut[0] = result.b;
    pOut[1] = result.g;
    pOut[2] = result.r;
}

// Demands a non-empty inclusive rectangle wholly within the image. For a width of 100 the largest
// accepted right edge is 99.
bool IsInside(const RECT& rc, int nWidth, int nHeight)
{
    return rc.left >= 0 && rc.top >= 0 && rc.left <= rc.right && rc.top <= rc.bottom && rc.right < nWidth &&
           rc.bottom < nHeight;
}
} // namespace

// ---- Plain drawing ---------------------------------------------------------

void CDibImage::Draw(HDC hDC, int x, int y, int nZoom) const
{
    if (!IsValid())
    {
        return;
    }
    if (nZoom == 1)
    {
        ::SetDIBitsToDevice(hDC, x, y, static_cast<DWORD>(GetWidth()), static_cast<DWORD>(GetHeight()), 0, 0, 0,
                            static_cast<UINT>(GetHeight()), GetBits(), GetBitmapInfo(), DIB_RGB_COLORS);
        return;
    }
    const RECT rcSource = {0, 0, GetWidth() - 1, GetHeight() - 1};
    // The destination is inclusive as well, so 1 comes off each far edge: a 10-pixel-wide image at
    // x = 5 with zoom 3 spans columns 5 to 34, which is 30 pixels.
    const RECT rcDest = {x, y, x + nZoom * GetWidth() - 1, y + nZoom * GetHeight() - 1};
    StretchDraw(hDC, rcSource, rcDest, false, nullptr);
}

void CDibImage::DrawPart(HDC hDC, int x, int y, const RECT& rcSource, const DibBlendParams* pParams, int nZoom) const
{
    if (!IsValid())
    {
        return;
    }
    // Blend parameters take priority over zoom: a blended part goes through DrawBlended even at
    // zoom 1. In the two plain branches GDI counts source rows from the bottom of the DIB, so the
    // start row is height - bottom - 1. For rows 10 to 19 of a 100-row image that is 80.
    const RECT rcDest = {x, y, x + nZoom * WidthOf(rcSource) - 1, y + nZoom * HeightOf(rcSource) - 1};
    if (pParams != nullptr)
    {
        DrawBlended(hDC, rcSource, rcDest, pParams);
    }
    else if (nZoom == 1)
    {
        ::SetDIBitsToDevice(hDC, x, y, static_cast<DWORD>(WidthOf(rcSource)), static_cast<DWORD>(HeightOf(rcSource)),
                            rcSource.left, GetHeight() - rcSource.bottom - 1, 0, static_cast<UINT>(GetHeight()),
                            GetBits(), GetBitmapInfo(), DIB_RGB_COLORS);
    }
    else
    {
        StretchDraw(hDC, rcSource, rcDest, false, nullptr);
    }
}

void CDibImage::StretchDraw(HDC hDC, const RECT& rcSource, const RECT& rcDest, bool bHalftone,
                            const DibBlendParams* pParams) const
{
    if (!IsValid())
    {
        return;
    }
    if (pParams != nullptr)
    {
        DrawBlended(hDC, rcSource, rcDest, pParams);
        return;
    }
    // Without halftone the stretch uses whatever mode the context already has. SetStretchBltMode
    // returns 0 on failure, so the old mode is put back only when there is one to restore.
    const int nOldMode = bHalftone ? ::SetStretchBltMode(hDC, HALFTONE) : 0;
    ::StretchDIBits(hDC, rcDest.left, rcDest.top, WidthOf(rcDest), HeightOf(rcDest), rcSource.left,
                    GetHeight() - rcSource.bottom - 1, WidthOf(rcSource), HeightOf(rcSource), GetBits(),
                    GetBitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
    if (bHalftone && nOldMode != 0)
    {
        ::SetStretchBltMode(hDC, nOldMode);
    }
}

// ---- Blended drawing -------------------------------------------------------

void CDibImage::DrawBlended(HDC hDC, const RECT& rcSource, const RECT& rcDest, const DibBlendParams* pParams) const
{
    const WORD nBitCount = GetBitCount();
    const bool bUseAlpha = pParams != nullptr && pParams->m_bUseAlpha != 0;
    // Blending reads whole colour pixels, so depths with a colour table draw nothing, and
    // per-pixel alpha needs the fourth byte of a 32-bit image. The source rectangle must lie fully
    // inside the image; it is rejected here, not clipped.
    if (!IsValid() || (nBitCount != 24 && nBitCount != 32) || (bUseAlpha && nBitCount != 32) ||
        !IsInside(rcSource, GetWidth(), GetHeight()) || WidthOf(rcDest) <= 0 || HeightOf(rcDest) <= 0)
    {
        return;
    }
    const COLORREF* pBackground = pParams != nullptr ? pParams->m_pBackground : nullptr;
    int nWorkWidth = WidthOf(rcDest);
    int nWorkHeight = HeightOf(rcDest);
    // With a fixed background the destination need not be read, so the work can be done at the
    // smaller of source and destination size in each direction and stretched afterwards. A 100 by
    // 100 source drawn at 300 by 300 is blended at 100 by 100; drawn at 50 by 50 it is blended at
    // 50 by 50. Without a background the section must match the destination pixel for pixel.
    if (pBackground != nullptr)
    {
        nWorkWidth = std::min(nWorkWidth, WidthOf(rcSource));
        nWorkHeight = std::min(nWorkHeight, HeightOf(rcSource));
    }
    HDC hMemDC = ::CreateCompatibleDC(hDC);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWorkWidth;
    // A positive height makes the section bottom-up, the row order that DrawBlendedPixels writes.
    info.bmiHeader.biHeight = nWorkHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pSectionBits = nullptr;
    HBITMAP hSection =
        hMemDC != nullptr ? ::CreateDIBSection(hMemDC, &info, DIB_RGB_COLORS, &pSectionBits, nullptr, 0) : nullptr;
    if (hSection != nullptr && pSectionBits != nullptr)
    {
        // The previous bitmap is kept so that it can be selected back before the section is
        // deleted; GDI does not delete a bitmap that is still selected into a context.
        HGDIOBJ hOld = ::SelectObject(hMemDC, hSection);
        if (pBackground == nullptr)
        {
            ::BitBlt(hMemDC, 0, 0, nWorkWidth, nWorkHeight, hDC, rcDest.left, rcDest.top, SRCCOPY);
        }
        ::GdiFlush();
        // GDI may batch calls, so the flush has to come between the copy from the destination and
        // this direct access to the section's memory. Otherwise the blend could read pixels that
        // have not arrived yet.
        DrawBlendedPixels(static_cast<BYTE*>(pSectionBits), nWorkWidth, nWorkHeight, rcSource, pParams);
        if (pBackground == nullptr)
        {
            ::BitBlt(hDC, rcDest.left, rcDest.top, nWorkWidth, nWorkHeight, hMemDC, 0, 0, SRCCOPY);
        }
        else
        {
            const int nOldMode = ::SetStretchBltMode(hDC, HALFTONE);
            ::StretchBlt(hDC, rcDest.left, rcDest.top, WidthOf(rcDest), HeightOf(rcDest), hMemDC, 0, 0, nWorkWidth,
                         nWorkHeight, SRCCOPY);
            ::SetStretchBltMode(hDC, nOldMode);
        }
        ::SelectObject(hMemDC, hOld);
    }
    if (hSection != nullptr)
    {
        ::DeleteObject(hSection);
    }
    if (hMemDC != nullptr)
    {
        ::DeleteDC(hMemDC);
    }
}

// Nearest-neighbour pass over the working section (rows counted from the
// bottom); the section's bottom row shows the source rectangle's bottom row.
void CDibImage::DrawBlendedPixels(BYTE* pSection, int nWorkWidth, int nWorkHeight, const RECT& rcSource,
                                  const DibBlendParams* pParams) const
{
    // The sizes are 64-bit so that the products of position and size below cannot overflow an int.
    const LONGLONG nSourceWidth = WidthOf(rcSource);
    const LONGLONG nSourceHeight = HeightOf(rcSource);
    // Rows are padded as in any DIB, so the stride and not 3 * width leads to the next row.
    const size_t nStride = static_cast<size_t>(GetDibRowStride(nWorkWidth, 24));
    for (int y = 0; y < nWorkHeight; ++y)
    {
        // The quotient runs from 0 to at most nSourceHeight - 1, so the row stays inside the
        // rectangle. With 10 source rows and 20 working rows, y = 0 and 1 both read the bottom row
        // and y = 18 and 19 the top one.
        const int nSourceRow = rcSource.bottom - static_cast<int>(y * nSourceHeight / nWorkHeight);
        BYTE* pRow = pSection + static_cast<size_t>(y) * nStride;
        for (int x = 0; x < nWorkWidth; ++x)
        {
            const DWORD value = GetPixel(rcSource.left + static_cast<int>(x * nSourceWidth / nWorkWidth), nSourceRow);
            const Bgr source = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                static_cast<BYTE>(value >> 16)};
            BYTE* pOut = pRow + 3 * static_cast<size_t>(x);
            if (pParams == nullptr)
            {
                pOut[0] = source.b;
                pOut[1] = source.g;
                pOut[2] = source.r;
            }
            else if (pParams->m_bUseAlpha != 0)
            {
                BlendAlpha(pOut, source, static_cast<int>(value >> 24), *pParams);
            }
            else
            {
                BlendKey(pOut, source, *pParams);
            }
        }
    }
}

// ---- Metafiles -------------------------------------------------------------

bool CDibImage::CreateMetafile(HMETAFILE& hMetafile, int nMapMode) const
{
    hMetafile = nullptr;
    if (!IsValid())
    {
        return false;
    }
    // A null name makes a metafile in memory. The window extent is set to the image size, so one
    // logical unit stands for one image pixel and the player's viewport decides the final size.
    HDC hMetaDC = ::CreateMetaFileW(nullptr);
    if (hMetaDC == nullptr)
    {
        LogPrintf(L"Error: Cannot to create metafile out of DIB");
        return false;
    }
    ::SetMapMode(hMetaDC, nMapMode);
    ::SetWindowOrgEx(hMetaDC, 0, 0, nullptr);
    ::SetWindowExtEx(hMetaDC, GetWidth(), GetHeight(), nullptr);
    // Images with colour masks or more than 24 bits are recorded through a temporary 24-bit copy;
    // the others are recorded at their own depth.
    if (GetHeader()->biCompression == BI_BITFIELDS || GetBitCount() > 24)
    {
        CDibImage copy;
        if (copy.CreateAs24Bit(*this))
        {
            copy.Draw(hMetaDC, 0, 0, 1);
        }
    }
    else
    {
        Draw(hMetaDC, 0, 0, 1);
    }
    // Closing ends the recording and turns the context into a metafile handle, which then belongs
    // to the caller.
    hMetafile = ::CloseMetaFile(hMetaDC);
    return hMetafile != nullptr;
}

bool CDibImage::GetMetafileBits(CByteBuffer& bits, int nMapMode) const
{
    HMETAFILE hMetafile = nullptr;
    if (!CreateMetafile(hMetafile, nMapMode))
    {
        return false;
    }
    // The first call, without a buffer, only asks for the size; the second copies the data. The
    // handle is deleted on either outcome because the bits are a copy.
    const UINT nSize = ::GetMetaFileBitsEx(hMetafile, 0, nullptr);
    UINT nCopied = 0;
    if (nSize > 0 && bits.Resize(nSize) != nullptr)
    {
        nCopied = ::GetMetaFileBitsEx(hMetafile, nSize, bits.GetData());
    }
    ::DeleteMetaFile(hMetafile);
    return nCopied > 0;
}

// ---- From GDI ----------------------------------------------------------------

bool CDibImage::CreateFromBitmap(HBITMAP hBitmap, HPALETTE hPalette)
{
    Free();
    if (hPalette == nullptr)
    {
        hPalette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    }
    BITMAP bm = {};
    if (hBitmap == nullptr || ::GetObjectW(hBitmap, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    {
        return false;
    }
    // Device bitmaps may spread a pixel over several planes; planes times bits gives the depth of
    // the single-plane DIB, so 4 planes of 1 bit become 4 bits.
    const WORD nBitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    const ULONGLONG nSize = GetPackedDibSize(bm.bmWidth, bm.bmHeight, nBitCount, GetDibPaletteSize(nBitCount), BI_RGB);
    // The size is 64-bit and may saturate, so it is compared with SIZE_MAX before the cast;
    // otherwise a truncated size could yield a block that is too small.
    m_pDib = nSize < SIZE_MAX ? static_cast<BYTE*>(calloc(1, static_cast<size_t>(nSize))) : nullptr;
    if (m_pDib == nullptr)
    {
        return false;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = nBitCount;
    memcpy(m_pDib, &header, sizeof(header));
    // GDI works on a description with room for any table or masks it wants
    // to write; the block keeps the plain layout it was sized for.
    std::vector<BYTE> infoBuffer(sizeof(BITMAPINFOHEADER) + 4 * 256 + 12);
    // The room is 40 bytes of header, 1024 for 256 colour entries and 12 for three masks.
    BITMAPINFO* pInfo = reinterpret_cast<BITMAPINFO*>(infoBuffer.data());
    pInfo->bmiHeader = header;

    HDC hScreen = ::GetDC(nullptr);
    HPALETTE hOldPalette = ::SelectPalette(hScreen, hPalette, FALSE);
    ::RealizePalette(hScreen);
    ::GetDIBits(hScreen, hBitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, pInfo, DIB_RGB_COLORS);
    // The call above passes no bits, so GDI only fills in the header. If it reports no image size,
    // the size of the whole block stands in, limited to 32 bits.
    const DWORD nSizeImage = pInfo->bmiHeader.biSizeImage;
    header.biSizeImage = nSizeImage != 0 ? nSizeImage : static_cast<DWORD>(std::min<ULONGLONG>(nSize, 0xFFFFFFFFu));
    memcpy(m_pDib, &header, sizeof(header));
    // Resets whatever GDI changed in the description, so the second call delivers uncompressed
    // bits at the depth the block was sized for. The block's own header must be in place by then,
    // since GetBits works on the block.
    pInfo->bmiHeader = header;
    const int nRows =
        ::GetDIBits(hScreen, hBitmap, 0, static_cast<UINT>(bm.bmHeight), GetBits(), pInfo, DIB_RGB_COLORS);
    ::SelectPalette(hScreen, hOldPalette, FALSE);
    ::ReleaseDC(nullptr, hScreen);
    // GDI wrote the colour table into the separate description, so it is copied into the block
    // here. Depths above 8 bits have no table and copy 0 bytes.
    memcpy(m_pDib + sizeof(header), pInfo->bmiColors, 4 * static_cast<size_t>(GetDibPaletteSize(nBitCount)));
    if (nRows == 0)
    {
        Free();
    }
    return IsValid();
}

namespace
{
// A metafile has no pixels of its own: the size it is played at comes from
// outside (an RTF picture's goal size) and may be anything. Larger requests
// are played smaller with the same aspect ratio.
const LONGLONG kMaxMetafilePixels = 4096LL * 4096LL;
// A separate limit on the longer side is needed because a long, thin strip can pass the pixel
// limit.
const int kMaxMetafileSide = 16384;

// Both sizes must be positive on entry. 8192 by 8192 has four times the allowed pixels, so the
// scale is 0.5 and the result 4096 by 4096. 32768 by 100 passes the pixel limit, but the side
// limit halves it to 16384 by 50. The lower bound of 1 keeps a thin side from rounding down to
// nothing.
void FitMetafileSize(int& cx, int& cy)
{
    double scale = 1.0;
    if (static_cast<LONGLONG>(cx) * cy > kMaxMetafilePixels)
    {
        scale = std::sqrt(static_cast<double>(kMaxMetafilePixels) / (static_cast<double>(cx) * cy));
    }
    scale = std::min(scale, static_cast<double>(kMaxMetafileSide) / std::max(cx, cy));
    if (scale < 1.0)
    {
        cx = std::max(1, static_cast<int>(cx * scale));
        cy = std::max(1, static_cast<int>(cy * scale));
    }
}
} // namespace

bool CDibImage::CreateFromMetafile(const void* pBits, UINT nSize, int cx, int cy)
{
    Free();
    if (pBits == nullptr || nSize == 0 || cx <= 0 || cy <= 0)
    {
        return false;
    }
    FitMetafileSize(cx, cy);
    HMETAFILE hMetafile = ::SetMetaFileBitsEx(nSize, static_cast<const BYTE*>(pBits));
    if (hMetafile == nullptr)
    {
        return false;
    }
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemDC = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    HPALETTE hPalette = nullptr;
    if (hMemDC != nullptr && hBitmap != nullptr)
    {
        HGDIOBJ hOldBitmap = ::SelectObject(hMemDC, hBitmap);
        // The bitmap starts with undefined content and a metafile paints only what it records, so
        // the whole area is first filled with white. The anisotropic mode with a viewport of cx by
        // cy then lets the metafile's own window extent stretch over the bitmap.
        HGDIOBJ hOldBrush = ::SelectObject(hMemDC, ::GetStockObject(WHITE_BRUSH));
        ::PatBlt(hMemDC, 0, 0, cx, cy, PATCOPY);
        ::SetMapMode(hMemDC, MM_ANISOTROPIC);
        ::SetViewportOrgEx(hMemDC, 0, 0, nullptr);
        ::SetViewportExtEx(hMemDC, cx, cy, nullptr);
        ::PlayMetaFile(hMemDC, hMetafile);
        ::SelectObject(hMemDC, hOldBrush);
        // GetDIBits needs the bitmap out of the DC.
        ::SelectObject(hMemDC, hOldBitmap);
        // Only a palette-based screen needs this: its current system colours become the palette
        // used to read the bitmap. On other screens hPalette stays null and CreateFromBitmap falls
        // back to the default palette.
        if ((::GetDeviceCaps(hScreen, RASTERCAPS) & RC_PALETTE) != 0)
        {
            std::vector<BYTE> logPalette(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
            LOGPALETTE* pLogPalette = reinterpret_cast<LOGPALETTE*>(logPalette.data());
            pLogPalette->palVersion = 0x300;
            pLogPalette->palNumEntries =
                static_cast<WORD>(::GetSystemPaletteEntries(hScreen, 0, 255, pLogPalette->palPalEntry));
            hPalette = ::CreatePalette(pLogPalette);
        }
        // The result is not tested here because the GDI objects below must be released either way;
        // the final IsValid reports it.
        CreateFromBitmap(hBitmap, hPalette);
    }
    ::DeleteMetaFile(hMetafile);
    if (hBitmap != nullptr)
    {
        ::DeleteObject(hBitmap);
    }
    if (hPalette != nullptr)
    {
        ::DeleteObject(hPalette);
    }
    if (hMemDC != nullptr)
    {
        ::DeleteDC(hMemDC);
    }
    ::ReleaseDC(nullptr, hScreen);
    return IsValid();
}
