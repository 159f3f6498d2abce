#pragma once

#include "Shared/core/ByteBuffer.h"
#include "Shared/core/OwnedControls.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CObject.h"

#include <windows.h>

class CDibImage;

// One image of a GIF stream: its place on the logical screen, one colour
// index per pixel (top row first), its colour table and the graphic-control
// values in force when it was read.
class CGifFrame : public CObject
{
public:
    static const int kColorTableBytes = 768;

    CGifFrame();
    ~CGifFrame() override;

    UINT m_nWidth;
    UINT m_nHeight;
    UINT m_nLeft;
    UINT m_nTop;
    int m_nTransparentIndex;  // -1 for none
    int m_nDisposal;          // disposal method minus 1; -1 when none was read
    int m_nDelay;             // milliseconds; -1 when none was read
    CByteBuffer m_indices;    // width x height bytes, zero where no data reached
    CByteBuffer m_colorTable; // 256 x red, green, blue; zero past the loaded entries
    int m_nColorCount;

    CGifFrame(const CGifFrame&) = delete;
    CGifFrame& operator=(const CGifFrame&) = delete;
};

// Reads a GIF87a or GIF89a stream into frames (owned, in stream order) and
// turns the first frame into a DIB. Only the first frame becomes an image;
// the others are kept until the decoder is cleared or destroyed.
class CGifDecoder : public COwnedControls
{
public:
    enum Result
    {
        GifOk = 0,
        GifMalformed = 1, // malformed or unreadable data
        GifNoMemory = 2,
        GifBadTrailer = 3 // bad data after the last decoded image
    };

    CGifDecoder();
    ~CGifDecoder() override;

    void Clear();
    // Parses the stream from the file's position. A load succeeded when the
    // result is GifOk and at least one frame was read. Frames of an earlier
    // load are dropped first.
    int Load(CFile& file);
    // The first frame (nFrame is ignored) as a 24-bit image, or a 32-bit one
    // with alpha 0 at the transparent index and 255 elsewhere.
    bool FrameToImage(int nFrame, CDibImage& image) const;

    int GetFrameCount() const { return GetCount(); }
    // Null outside the list.
    const CGifFrame* GetFrame(int nIndex) const;
    // Of the first frame: 0, null or 0 when there is none.
    void GetFrameSize(UINT* pWidth, UINT* pHeight) const;
    const BYTE* GetFramePixels() const;
    const BYTE* GetFramePalette() const;
    int GetFrameTransparentIndex() const;

    UINT GetScreenWidth() const { return m_nScreenWidth; }
    UINT GetScreenHeight() const { return m_nScreenHeight; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }

private:
    struct GraphicControl
    {
        int m_nTransparentIndex = -1;
        int m_nDisposal = -1;
        int m_nDelay = -1;
    };

    int ParseStream(CFile& file);
    int ReadBlocks(CFile& file, bool b89a, const BYTE* pGlobalTable, int nGlobalCount, bool& bTrailer);
    int ReadImage(CFile& file, bool b89a, const BYTE* pGlobalTable, int nGlobalCount, const GraphicControl& gce);
    int ReadFrameData(CFile& file, CGifFrame& frame, BYTE nPacked, const BYTE* pGlobalTable, int nGlobalCount);
    int DecodeImageData(CFile& file, CGifFrame& frame, int nMinCodeSize, bool bInterlaced);
    int ReadCode(CFile& file, int nBits, int nEndCode);
    int CheckRest(CFile& file);
    int Fail(int nResult);

    COLORREF m_crBackground;
    int m_nBitsLeft;
    int m_nBytesLeft;
    int m_nCurrentByte;
    BYTE m_subBlock[256];
    const BYTE* m_pReadPos;
    UINT m_nScreenWidth;
    UINT m_nScreenHeight;
};

// Reads three bytes, moves back and compares them with "GIF"; false when
// three bytes cannot be read.
bool IsGifSignature(CFile& file);
