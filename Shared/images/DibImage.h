#pragma once

#include "Shared/framework/CObject.h"

#include <windows.h>

class CArchive;
class CByteBuffer;
class CChunkedBuffer;
class CFile;
struct PngDibConverter;

// Sizes of the packed DIB layout, in bytes. They use 64-bit arithmetic and
// saturate at ULLONG_MAX, so absurd headers give sizes no block can have.
ULONGLONG GetDibRowStride(LONG nWidth, WORD nBitCount);
ULONGLONG GetDibBitsSize(LONG nWidth, LONG nHeight, WORD nBitCount);
// Colour-table entries implied by a depth: 2, 16, 256, else 0.
UINT GetDibPaletteSize(WORD nBitCount);
// Header, masks (BI_BITFIELDS only), colour table and bits.
ULONGLONG GetPackedDibSize(LONG nWidth, LONG nHeight, WORD nBitCount, ULONGLONG nColors, DWORD nCompression);
// biSize 40, positive width and height (bottom-up), one plane, 1 to 48 bits.
bool IsValidDibHeader(const BITMAPINFOHEADER* pHeader);
// Colour-table entries of a header: biClrUsed, else GetDibPaletteSize.
ULONGLONG GetDibColorCount(const BITMAPINFOHEADER* pHeader);

// Output callback of the PNG writer: appends the bytes to the CChunkedBuffer
// given as user value. Returns nLength, or 0 for no bytes or a failed append.
int AppendPngBytes(void* pUserValue, const BYTE* pBytes, int nLength);

// Options of CDibImage::DrawBlended.
struct DibBlendParams
{
    BYTE m_bUseAlpha = 0;                    // per-pixel alpha (32-bit images) instead of a key colour
    RGBTRIPLE m_keyColor = {0, 0, 0};        // blue, green, red
    const COLORREF* m_pBackground = nullptr; // colour behind the image; null: the destination
    int m_nExtraTransparency = 0;            // percent, 0 for none

    void SetKeyColor(COLORREF crKey);
};

// A picture as one packed DIB block (header, optional masks and colour table,
// bottom-up rows) from the C run-time heap; the image owns it, null is empty.
// Pixel coordinates are top-down: (0, 0) is the top-left pixel. A pixel
// value is blue in bits 0-7, green 8-15, red 16-23, alpha 24-31. Rectangles
// called inclusive include their right column and bottom row.
class CDibImage : public CObject
{
public:
    CDibImage();
    CDibImage(const CDibImage& src);
    ~CDibImage() override;
    // Frees this block, then copies the other's; an empty source empties this image.
    CDibImage& operator=(const CDibImage& src);

    // Archive form: u32 N, then the N-byte block. Loading also takes the
    // header-and-bits form (N <= 40, see the source) and N = 0 as an empty
    // image; an empty image stores N = 0. Throws CArchiveException on bad data.
    void Serialize(CArchive& ar) override;

    // Creating and copying. The image must be empty before Create; colour
    // table and bits are left uninitialised. False when nothing was made.
    bool Create(int nWidth, int nHeight, WORD nBitCount);
    void Free();
    // Copies a packed DIB of nSize bytes when its header is acceptable and
    // nSize covers the block it describes; otherwise the image stays empty.
    bool SetPackedDib(const void* pDib, ULONGLONG nSize);
    // Takes a malloc block (ownership passes to the image), dropping the old one.
    void Attach(BYTE* pBlock);
    // Hands the block to the caller (free() it); the image is empty.
    BYTE* Detach();
    bool CreateFromBitmap(HBITMAP hBitmap, HPALETTE hPalette = nullptr);
    // Plays Windows-metafile bits into a cx by cy bitmap and takes it.
    bool CreateFromMetafile(const void* pBits, UINT nSize, int cx, int cy);
    void CopyFrom(const CDibImage& src);
    // Makes the block nSize bytes; contents kept only when it shrinks.
    void Reallocate(ULONGLONG nSize);
    bool IsEqual(const CDibImage& other) const;
    // Inclusive rectangle of a 24- or 32-bit source; false (image empty)
    // when the rectangle is empty or leaves the source.
    bool CreateCrop(const CDibImage& src, const RECT& rcInclusive);
    bool CreateAs24Bit(const CDibImage& src);
    bool CreateAs32Bit(const CDibImage& src);
    bool ConvertTo24Bit();
    bool CreateResampled(const CDibImage& src, int nWidth, int nHeight);

    // Pixels; coordinates outside the image read 0 and write nothing.
    DWORD GetPixel(int x, int y) const;
    DWORD GetPaletteColor(int nIndex) const;
    void SetPixel(int x, int y, DWORD value);      // 24-bit images: blue, green, red
    void SetPixelValue(int x, int y, DWORD value); // 24- and 32-bit images
    bool HasAlpha() const;

    // Drawing (rectangles inclusive).
    void Draw(HDC hDC, int x, int y, int nZoom = 1) const;
    void DrawPart(HDC hDC, int x, int y, const RECT& rcSource, const DibBlendParams* pParams, int nZoom = 1) const;
    void StretchDraw(HDC hDC, const RECT& rcSource, const RECT& rcDest, bool bHalftone,
                     const DibBlendParams* pParams) const;
    void DrawBlended(HDC hDC, const RECT& rcSource, const RECT& rcDest, const DibBlendParams* pParams) const;
    // A memory metafile of the image (the caller deletes it).
    bool CreateMetafile(HMETAFILE& hMetafile, int nMapMode) const;
    bool GetMetafileBits(CByteBuffer& bits, int nMapMode) const;

    // Loading empties the image first; true when it then holds a valid image.
    bool LoadBmpFile(LPCWSTR pszPath);
    bool LoadBmpFromMemory(const void* pData, ULONGLONG nLength);
    // JPEG, GIF, BMP and other formats of the system picture loader.
    bool LoadPictureFile(LPCWSTR pszPath);
    bool LoadPictureFromMemory(const void* pData, ULONGLONG nLength);
    // GIF through the GIF decoder (the first frame of an animation).
    bool LoadGifFile(LPCWSTR pszPath);
    bool LoadGifFromMemory(const void* pData, ULONGLONG nLength);
    bool LoadPngFile(LPCWSTR pszPath);
    bool LoadPngFromMemory(const void* pData, ULONGLONG nLength);
    // A resource of type "PNG" in the program's own module.
    bool LoadPngResource(UINT nResourceId);
    // True only when the whole PNG was written.
    bool SavePngFile(LPCWSTR pszPath) const;
    // Replaces the buffer's content; on failure the buffer is left empty.
    bool SavePngToBuffer(CChunkedBuffer& buffer) const;

    // The block and its parts.
    bool IsValid() const;
    bool IsEmpty() const { return m_pDib == nullptr; }
    const BITMAPINFOHEADER* GetHeader() const;
    const BITMAPINFO* GetBitmapInfo() const;
    int GetWidth() const;
    int GetHeight() const;
    WORD GetBitCount() const;
    ULONGLONG GetColorCount() const;
    // Block size computed from the header; 0 when empty.
    ULONGLONG GetBlockSize() const;
    const BYTE* GetBlock() const { return m_pDib; }
    BYTE* GetBits();
    const BYTE* GetBits() const;
    RGBQUAD* GetColorTable();
    const RGBQUAD* GetColorTable() const;
    // Null outside the image.
    BYTE* GetPixelAddress(int x, int y);
    const BYTE* GetPixelAddress(int x, int y) const;

private:
    // Loaded images are kept at depths that GDI and the PNG writer take
    // (1, 4, 8, 16, 24, 32 bits): 2 bits widen to 4; any other depth empties
    // the image. False when the image is then not valid.
    bool NormalizeDepth();
    void LoadPackedForm(CArchive& ar, DWORD nSize);
    void LoadHeaderAndBitsForm(CArchive& ar, DWORD nHeaderSize);
    bool LoadBmpFrom(CFile& file);
    bool LoadGifFrom(CFile& file);
    bool LoadPngWith(PngDibConverter* pConverter);
    bool SavePngWith(PngDibConverter* pConverter) const;
    void DrawBlendedPixels(BYTE* pSection, int nWorkWidth, int nWorkHeight, const RECT& rcSource,
                           const DibBlendParams* pParams) const;

    BYTE* m_pDib;
};
