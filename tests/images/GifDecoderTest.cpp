/*
 * Builds GIF streams byte by byte, loads them through CGifDecoder from a CMemFile and compares
 * result codes, frame fields, colour indices and converted images with values worked out
 * independently. The encoders turn indices into packed LZW codes, the Put helpers wrap those in
 * sub-blocks, descriptors and extensions, and a header and trailer complete the stream. In these
 * tests 0 means accepted, 1 means refused with no frames left, and 3 means that the first 87a
 * image was kept although unusable bytes followed it. The corpus tests compare first frames of
 * real files with stored digests, skipping when their folder is absent, and load randomly damaged
 * streams.
 */
#include "Shared/images/GifDecoder.h"

#include "Shared/core/Md5.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// Codes of given widths, least significant bit first.
class CodeWriter
{
public:
    // Places nCode above the bits still waiting and emits each full byte. nCode must fit in nBits,
    // because it is not masked and higher bits would spill into the next code. Codes 4, 1, 2 of
    // three bits each give 4 + (1 << 3) + (2 << 6) = 0x8C as the first byte, with one zero bit
    // left waiting.
    void Put(int nCode, int nBits)
    {
        m_nAccumulator |= static_cast<unsigned long long>(nCode) << m_nBits;
        m_nBits += nBits;
        // Fewer than 8 bits remain after this loop, so the next code of up to 12 bits fits easily
        // in the 64-bit accumulator.
        while (m_nBits >= 8)
        {
            m_bytes.push_back(static_cast<BYTE>(m_nAccumulator & 0xFF));
            m_nAccumulator >>= 8;
            m_nBits -= 8;
        }
    }

    // Ends the stream, padding the last byte with zero bits at the top; nothing is added when the
    // codes end on a byte boundary. The waiting bits are not cleared, so call it once, after the
    // last Put.
    Bytes Finish()
    {
        if (m_nBits > 0)
        {
            m_bytes.push_back(static_cast<BYTE>(m_nAccumulator & 0xFF));
        }
        return m_bytes;
    }

private:
    Bytes m_bytes;
    unsigned long long m_nAccumulator = 0;
    int m_nBits = 0;
};

// Packs hand-written (code, width) pairs. The caller must widen the codes where the decoder's
// table would, as nothing here follows the table.
Bytes EncodeCodes(const std::vector<std::pair<int, int>>& codes)
{
    CodeWriter writer;
    for (const auto& code : codes)
    {
        writer.Put(code.first, code.second);
    }
    return writer.Finish();
}

// Literal codes only, with a clear code before the table would widen the
// codes, so every code has nMinCodeSize + 1 bits.
Bytes EncodeLiterals(const Bytes& indices, int nMinCodeSize)
{
    const int nClear = 1 << nMinCodeSize;
    const int nBits = nMinCodeSize + 1;
    // After a clear the next free entry is nClear + 2, and each literal but the first adds one
    // entry. With size 4, 14 literals bring the next free entry from 18 to 31, which still fits 5
    // bits; a fifteenth would make it 32 and widen the codes to 6 bits.
    const size_t nPerClear = static_cast<size_t>(nClear - 2);
    CodeWriter writer;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // True for the first index too, so a non-empty stream opens with a clear code. Empty input
        // gives the end code alone.
        if (i % nPerClear == 0)
        {
            writer.Put(nClear, nBits);
        }
        writer.Put(indices[i], nBits);
    }
    // The end code follows at most nPerClear literals, so it still has the starting width.
    writer.Put(nClear + 1, nBits);
    return writer.Finish();
}

// nCount literal codes of minimum code size 2 without any clear code after
// the first, the code width growing as the decoder's table fills.
Bytes EncodeWithoutClears(int nCount)
{
    CodeWriter writer;
    int nBits = 3;
    // With codes 4 (clear) and 5 (end) reserved, 6 is the first entry the decoder adds.
    int nNext = 6;
    writer.Put(4, nBits);
    for (int i = 0; i < nCount; ++i)
    {
        writer.Put(i % 4, nBits);
        // The first literal has no predecessor and adds no entry. The count stops at 4096, the
        // size of a full table.
        if (i > 0 && nNext <= 4095)
        {
            ++nNext;
            // The width grows as soon as the next free entry no longer fits. The literals at i = 1
            // and 2 raise nNext to 7 and then 8, so the first three literals take 3 bits and the
            // fourth takes 4. Twelve bits is the LZW limit in GIF.
            if (nNext > (1 << nBits) - 1 && nBits < 12)
            {
                ++nBits;
            }
        }
    }
    writer.Put(5, nBits);
    return writer.Finish();
}

// The densest LZW data there is: one index repeated, each code the string
// just added to the table (lengths 1, 2, 3, ...), codes of minimum size 2,
// until nPixels indices are encoded or the table is full.
Bytes EncodeRun(ULONGLONG nPixels)
{
    CodeWriter writer;
    int nBits = 3;
    writer.Put(4, nBits);
    writer.Put(1, nBits);
    ULONGLONG nDone = 1;
    // Each code names the entry that the decoder creates while reading it: the previous string
    // plus its own first index.
    for (int nCode = 6; nCode <= 4095 && nDone < nPixels; ++nCode)
    {
        // Code 8 is the first to need 4 bits, and the decoder has widened by then because entry 7
        // filled the 3-bit range.
        if (nCode > (1 << nBits) - 1)
        {
            ++nBits;
        }
        writer.Put(nCode, nBits);
        // Code 6 stands for 2 indices, code 7 for 3, and so on, so the total runs 1, 3, 6, 10. The
        // last string is written whole and may overshoot nPixels.
        nDone += static_cast<ULONGLONG>(nCode - 4);
    }
    writer.Put(5, nBits);
    return writer.Finish();
}

// Data sub-blocks of at most 255 bytes and the zero terminator.
Bytes SubBlocks(const Bytes& data)
{
    Bytes out;
    // 300 bytes become a block of 255, a block of 45 and the terminator; empty data becomes the
    // terminator alone.
    for (size_t i = 0; i < data.size(); i += 255)
    {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<BYTE>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    return out;
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Takes first by value so that a case table can join a shared tail and a trailer without changing
// the original.
Bytes Concat(Bytes first, const Bytes& second)
{
    Append(first, second);
    return first;
}

// GIF stores 16-bit numbers low byte first: 300 is written as 0x2C, 0x01.
void PutU16(Bytes& out, int nValue)
{
    out.push_back(static_cast<BYTE>(nValue & 0xFF));
    out.push_back(static_cast<BYTE>((nValue >> 8) & 0xFF));
}

// Entry i of the test colour tables.
BYTE Red(int i)
{
    return static_cast<BYTE>(i * 16);
}
BYTE Green(int i)
{
    return static_cast<BYTE>(255 - i * 16);
}
BYTE Blue(int i)
{
    return static_cast<BYTE>(i * 8 + 1);
}
// The colour of entry i as CDibImage::GetPixel reports it, with red in bits 16 to 23 and blue
// lowest, unlike RGB(), which puts red lowest. Entry 3 is (48, 207, 25), hence 0x30CF19.
DWORD PixelValue(int i)
{
    return (static_cast<DWORD>(Red(i)) << 16) | (Green(i) << 8) | Blue(i);
}

// Entries are written as red, green, blue. nEntries must match the size announced in the packed
// byte that precedes the table, or the decoder would read colours as structure.
void PutColorTable(Bytes& out, int nEntries)
{
    for (int i = 0; i < nEntries; ++i)
    {
        out.insert(out.end(), {Red(i), Green(i), Blue(i)});
    }
}

// Header and screen descriptor, with a 16-entry global table or none.
Bytes Header(const char* pszVersion, int nWidth, int nHeight, bool bGlobalTable = true)
{
    Bytes out = {'G', 'I', 'F'};
    for (int i = 0; i < 3; ++i)
    {
        out.push_back(static_cast<BYTE>(pszVersion[i]));
    }
    PutU16(out, nWidth);
    PutU16(out, nHeight);
    // 0x83 sets the table flag in the top bit, and its low three bits, 3, give 2^(3+1) = 16
    // entries, the number written below.
    out.push_back(bGlobalTable ? 0x83 : 0x00);
    out.push_back(1); // background index
    out.push_back(0); // aspect
    if (bGlobalTable)
    {
        PutColorTable(out, 16);
    }
    return out;
}

// A negative nTransparent leaves the transparency flag clear and writes index 0 as a filler.
// nDelay is in hundredths of a second. For transparent index 3 and disposal 2 the packed byte is
// (2 << 2) | 1 = 9.
void PutGraphicControl(Bytes& out, int nTransparent, int nDelay, int nDisposalMethod)
{
    const BYTE nPacked = static_cast<BYTE>((nDisposalMethod << 2) | (nTransparent >= 0 ? 1 : 0));
    out.insert(out.end(), {0x21, 0xF9, 4, nPacked});
    PutU16(out, nDelay);
    out.push_back(static_cast<BYTE>(nTransparent >= 0 ? nTransparent : 0));
    out.push_back(0);
}

// The offset is fixed at (1, 2), so tests can tell the two fields apart. In nPacked, 0x80
// announces a local colour table, which the caller must write next, 0x40 marks interlaced rows,
// and the low three bits give the table size.
void PutDescriptor(Bytes& out, int nWidth, int nHeight, BYTE nPacked = 0)
{
    out.push_back(0x2C);
    PutU16(out, 1); // left
    PutU16(out, 2); // top
    PutU16(out, nWidth);
    PutU16(out, nHeight);
    out.push_back(nPacked);
}

void PutImageData(Bytes& out, const Bytes& data, int nMinCodeSize)
{
    // The minimum code size stands outside the sub-blocks and must be the one the data was encoded
    // with, except where a test wants a mismatch.
    out.push_back(static_cast<BYTE>(nMinCodeSize));
    Append(out, SubBlocks(data));
}

// An image whose indices are given in stream order.
void PutImage(Bytes& out, int nWidth, int nHeight, const Bytes& streamIndices, BYTE nPacked = 0)
{
    PutDescriptor(out, nWidth, nHeight, nPacked);
    // Minimum code size 4 limits the indices to 0 to 15; 16 would be the clear code.
    PutImageData(out, EncodeLiterals(streamIndices, 4), 4);
}

// Indices 0 to 15 in a sequence whose i / 5 term breaks the plain step of 7, so shifted or swapped
// pixels show up. Different small seeds give different images, which tells frames apart.
Bytes Pattern(int nCount, int nSeed = 0)
{
    Bytes indices;
    for (int i = 0; i < nCount; ++i)
    {
        indices.push_back(static_cast<BYTE>((i * 7 + i / 5 + nSeed) % 16));
    }
    return indices;
}

// Takes the bytes by value because CMemFile needs a writable buffer and uses this one directly.
// The file and its buffer are gone on return, so what the tests read afterwards must be held by
// the decoder itself.
int LoadBytes(CGifDecoder& decoder, Bytes bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    return decoder.Load(file);
}

// Copies the decoder's current frame, which after a load is the first one, or returns an empty
// vector when there are no pixels.
Bytes FrameIndices(const CGifDecoder& decoder)
{
    UINT nWidth = 0;
    UINT nHeight = 0;
    decoder.GetFrameSize(&nWidth, &nHeight);
    const BYTE* pPixels = decoder.GetFramePixels();
    return pPixels != nullptr ? Bytes(pPixels, pPixels + nWidth * nHeight) : Bytes();
}

TEST(GifDecoderTest, SingleImageBecomesA24BitImage)
{
    for (const char* pszVersion : {"87a", "89a"})
    {
        Bytes gif = Header(pszVersion, 6, 4);
        PutImage(gif, 6, 4, Pattern(24));
        gif.push_back(0x3B);
        CGifDecoder decoder;
        ASSERT_EQ(0, LoadBytes(decoder, gif)) << pszVersion;
        ASSERT_EQ(1, decoder.GetFrameCount());
        EXPECT_EQ(Pattern(24), FrameIndices(decoder));
        const CGifFrame* pFrame = decoder.GetFrame(0);
        EXPECT_EQ(1u, pFrame->m_nLeft);
        EXPECT_EQ(2u, pFrame->m_nTop);
        EXPECT_EQ(16, pFrame->m_nColorCount);
        // Without a graphic control extension the three values are -1, which differs from a stored
        // index or delay of 0.
        EXPECT_EQ(-1, pFrame->m_nTransparentIndex);
        EXPECT_EQ(-1, pFrame->m_nDelay);
        EXPECT_EQ(-1, pFrame->m_nDisposal);
        // The header names background index 1, so the colour comes from entry 1 of the global
        // table.
        EXPECT_EQ(RGB(Red(1), Green(1), Blue(1)), decoder.GetBackgroundColor());

        CDibImage image;
        ASSERT_TRUE(decoder.FrameToImage(3, image)); // any number gives the first frame
        EXPECT_EQ(24, image.GetBitCount());
        ASSERT_EQ(6, image.GetWidth());
        ASSERT_EQ(4, image.GetHeight());
        for (int i = 0; i < 24; ++i)
        {
            // The image has no alpha, so the top byte of the pixel value is masked off.
            EXPECT_EQ(PixelValue(Pattern(24)[i]), image.GetPixel(i % 6, i / 6) & 0xFFFFFF) << i;
        }
    }
}

TEST(GifDecoderTest, WhatFollowsTheOnly87aImageIsChecked)
{
    // A complete second image with its own 4-entry table: 0x81 is the local table flag plus size
    // field 1, hence 2^(1+1) = 4.
    Bytes localImage;
    PutDescriptor(localImage, 4, 4, 0x81);
    PutColorTable(localImage, 4);
    PutImageData(localImage, EncodeLiterals(Bytes(16, 1), 2), 2);
    Bytes comment = {0x21, 0xFE};
    // 300 bytes take two sub-blocks, so skipping the comment requires following the chain beyond
    // the first block.
    Append(comment, SubBlocks(Bytes(300, 'x')));
    Bytes truncatedImage;
    PutDescriptor(truncatedImage, 4, 4);
    truncatedImage.push_back(2);
    // The block announces 20 bytes but holds two, so the stream ends inside it.
    truncatedImage.insert(truncatedImage.end(), {20, 1, 2});
    struct Case
    {
        const char* pszName;
        Bytes tail;
        int nResult;
        int nFrames;
    };
    // A readable tail gives 0, yet a second 87a image does not become a frame. A wrong or absent
    // trailer gives 3 and keeps the first image, while a tail cut off inside a block gives 1 and
    // drops it.
    const Case cases[] = {
        {"second image, trailer", Concat(localImage, {0x3B}), 0, 1},
        {"comment, trailer", Concat(comment, {0x3B}), 0, 1},
        {"stray byte", Bytes{0x01, 0x3B}, 3, 1},
        {"no trailer", Bytes(), 3, 1},
        {"truncated extension", Bytes{0x21, 0xFE, 10, 'a'}, 1, 0},
        {"truncated image", truncatedImage, 1, 0},
    };
    for (const Case& c : cases)
    {
        Bytes gif = Header("87a", 4, 4);
        PutImage(gif, 4, 4, Pattern(16));
        Append(gif, c.tail);
        CGifDecoder decoder;
        EXPECT_EQ(c.nResult, LoadBytes(decoder, gif)) << c.pszName;
        EXPECT_EQ(c.nFrames, decoder.GetFrameCount()) << c.pszName;
    }
}

TEST(GifDecoderTest, AnimationKeepsEveryFrameWithItsGraphicControl)
{
    Bytes gif = Header("89a", 5, 5);
    PutGraphicControl(gif, 3, 25, 2);
    PutImage(gif, 5, 5, Pattern(25, 1));
    PutImage(gif, 2, 3, Pattern(6, 2)); // the extension stays in force
    PutGraphicControl(gif, -1, 7, 0);
    PutImage(gif, 5, 1, Pattern(5, 3));
    gif.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    ASSERT_EQ(3, decoder.GetFrameCount());
    // Transparent index, delay and disposal for each frame. Delays become milliseconds (25 gives
    // 250), and the disposal is the stored method less one, so 2 gives 1 and 0 gives -1. The third
    // frame's own extension replaces the first, switching transparency off.
    const int expected[3][3] = {{3, 250, 1}, {3, 250, 1}, {-1, 70, -1}};
    for (int i = 0; i < 3; ++i)
    {
        const CGifFrame* pFrame = decoder.GetFrame(i);
        EXPECT_EQ(expected[i][0], pFrame->m_nTransparentIndex) << i;
        EXPECT_EQ(expected[i][1], pFrame->m_nDelay) << i;
        EXPECT_EQ(expected[i][2], pFrame->m_nDisposal) << i;
    }
    EXPECT_EQ(Bytes(decoder.GetFrame(1)->m_indices.GetData(), decoder.GetFrame(1)->m_indices.GetData() + 6),
              Pattern(6, 2));
    // Loading further frames leaves the first one current, so these calls still describe frame 0.
    EXPECT_EQ(Pattern(25, 1), FrameIndices(decoder));
    EXPECT_EQ(3, decoder.GetFrameTransparentIndex());
}

TEST(GifDecoderTest, ScreenAndFrameSizeRules)
{
    struct Case
    {
        const char* pszName;
        const char* pszVersion;
        int nScreenWidth;
        int nSecondWidth; // -1: no second image
        int nResult;
        UINT nFinalScreenWidth;
    };
    // A zero screen width is fatal for 89a but stays 0 for 87a. The first 89a frame may enlarge
    // the screen, to its own width without the left offset (4, not 5); later frames must be
    // non-empty and no wider than it. The screen width remains readable after a refusal.
    const Case cases[] = {
        {"89a screen width 0", "89a", 0, -1, 1, 0},
        {"87a screen width 0", "87a", 0, -1, 0, 0},
        {"89a first frame grows the screen", "89a", 2, -1, 0, 4},
        {"89a later frame wider than the screen", "89a", 4, 5, 1, 4},
        {"89a later frame of width 0", "89a", 4, 0, 1, 4},
        {"89a later frame as wide as the screen", "89a", 4, 4, 0, 4},
    };
    for (const Case& c : cases)
    {
        Bytes gif = Header(c.pszVersion, c.nScreenWidth, 4);
        PutImage(gif, 4, 4, Pattern(16));
        if (c.nSecondWidth >= 0)
        {
            PutImage(gif, c.nSecondWidth, 4, Pattern(c.nSecondWidth * 4));
        }
        gif.push_back(0x3B);
        CGifDecoder decoder;
        EXPECT_EQ(c.nResult, LoadBytes(decoder, gif)) << c.pszName;
        EXPECT_EQ(c.nFinalScreenWidth, decoder.GetScreenWidth()) << c.pszName;
        // One bad frame refuses the whole 89a stream, so even the valid first frame is gone.
        const int nFrames = c.nResult != 0 ? 0 : (c.nSecondWidth >= 0 ? 2 : 1);
        EXPECT_EQ(nFrames, decoder.GetFrameCount()) << c.pszName;
    }
}

TEST(GifDecoderTest, TransparentIndexGivesAlphaZeroExactlyThere)
{
    Bytes gif = Header("89a", 4, 4);
    PutGraphicControl(gif, 5, 0, 0);
    const Bytes indices = {5, 1, 2, 5, 0, 5, 5, 3, 4, 6, 7, 8, 9, 5, 10, 11};
    PutImage(gif, 4, 4, indices);
    gif.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    CDibImage image;
    ASSERT_TRUE(decoder.FrameToImage(0, image));
    ASSERT_EQ(32, image.GetBitCount());
    for (int i = 0; i < 16; ++i)
    {
        // Transparent pixels keep their palette colour below the zero alpha; the comparison covers
        // all 32 bits.
        const DWORD nAlpha = indices[i] == 5 ? 0 : 0xFF000000;
        EXPECT_EQ(nAlpha | PixelValue(indices[i]), image.GetPixel(i % 4, i / 4)) << i;
    }
}

TEST(GifDecoderTest, InterlacedRowsArriveInPassOrder)
{
    struct Case
    {
        int nHeight;
        std::vector<int> rowOrder;
    };
    // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from
    // 1. Ten rows arrive as 0 8, then 4, then 2 6, then 1 3 5 7 9. Heights below 5 leave the
    // second pass empty, which must not consume any data.
    const Case cases[] = {
        {1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {5, {0, 4, 2, 1, 3}}, {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases)
    {
        // Row r of the image holds the value r in both columns.
        Bytes stream;
        for (int nRow : c.rowOrder)
        {
            stream.insert(stream.end(), 2, static_cast<BYTE>(nRow));
        }
        Bytes gif = Header("89a", 2, c.nHeight);
        // 0x40 is the interlace flag; the stream is in pass order, and the decoder must hand the
        // rows back from top to bottom.
        PutImage(gif, 2, c.nHeight, stream, 0x40);
        gif.push_back(0x3B);
        CGifDecoder decoder;
        ASSERT_EQ(0, LoadBytes(decoder, gif)) << c.nHeight;
        Bytes expected;
        for (int nRow = 0; nRow < c.nHeight; ++nRow)
        {
            expected.insert(expected.end(), 2, static_cast<BYTE>(nRow));
        }
        EXPECT_EQ(expected, FrameIndices(decoder)) << c.nHeight;
    }
}

TEST(GifDecoderTest, CodesBeyondTheTableExtendThePreviousString)
{
    // Minimum code size 2: clear 4, end 5; code 6 is (1, 2), 7 is (2, 1); the
    // table then needs 4-bit codes and 8, not yet defined, is 6 + its first index.
    const Bytes data = EncodeCodes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {8, 4}, {5, 4}});
    Bytes gif = Header("89a", 7, 1);
    PutDescriptor(gif, 7, 1);
    PutImageData(gif, data, 2);
    gif.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    // The codes contribute 1, then 2, then (1, 2), then (1, 2, 1): seven indices for the seven
    // pixels.
    EXPECT_EQ((Bytes{1, 2, 1, 2, 1, 2, 1}), FrameIndices(decoder));
}

TEST(GifDecoderTest, MalformedCodeStreamsAreRefused)
{
    struct Case
    {
        const char* pszName;
        Bytes data;
        int nMinCodeSize;
        int nResult;
    };
    // The first literal adds nothing, so 4091 literals create entries 6 to 4095 and just fill the
    // table, while one more has no room and is refused. Code 7 directly after a clear has no
    // previous string to extend.
    const Case cases[] = {
        {"table full at 4096 entries", EncodeWithoutClears(4092), 2, 1},
        {"table filled to 4096 entries", EncodeWithoutClears(4091), 2, 0},
        {"undefined first code", EncodeCodes({{4, 3}, {7, 3}, {5, 3}}), 2, 1},
        {"minimum code size 0", EncodeLiterals(Bytes(8, 0), 2), 0, 1},
        {"minimum code size 12", EncodeLiterals(Bytes(8, 0), 2), 12, 1},
    };
    for (const Case& c : cases)
    {
        Bytes gif = Header("89a", 100, 100);
        // 10000 pixels exceed the roughly 4090 literals, so the image is not complete before the
        // table limit is reached.
        PutDescriptor(gif, 100, 100);
        PutImageData(gif, c.data, c.nMinCodeSize);
        gif.push_back(0x3B);
        CGifDecoder decoder;
        EXPECT_EQ(c.nResult, LoadBytes(decoder, gif)) << c.pszName;
        EXPECT_EQ(c.nResult == 0 ? 1 : 0, decoder.GetFrameCount()) << c.pszName;
    }
}

TEST(GifDecoderTest, PixelsNeverReachedAndMissingColourTablesAreZero)
{
    // Half of the data, no colour table at all.
    Bytes gif = Header("89a", 6, 6, false);
    PutImage(gif, 6, 6, Bytes(18, 9));
    gif.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    Bytes expected(36, 0);
    // Data ending early is no error: the 18 indices fill the first three rows and the rest stay 0.
    std::fill(expected.begin(), expected.begin() + 18, static_cast<BYTE>(9));
    EXPECT_EQ(expected, FrameIndices(decoder));
    EXPECT_EQ(0, decoder.GetFrame(0)->m_nColorCount);
    // The palette has 256 entries of three bytes, all zero here, so pixels of any index come out
    // black.
    EXPECT_EQ(Bytes(768, 0), Bytes(decoder.GetFramePalette(), decoder.GetFramePalette() + 768));
    CDibImage image;
    ASSERT_TRUE(decoder.FrameToImage(0, image));
    EXPECT_EQ(0u, image.GetPixel(5, 5) & 0xFFFFFF);
}

TEST(GifDecoderTest, SizesBeyondWhatTheDataCanHoldAreRefused)
{
    Bytes gif = Header("89a", 1, 1);
    // The first frame may enlarge a 1 x 1 screen, so the refusal must come from comparing the size
    // with the data. Four indices cannot fill about 4.29 billion pixels.
    PutDescriptor(gif, 65535, 65535);
    PutImageData(gif, EncodeLiterals(Bytes(4, 1), 4), 4);
    gif.push_back(0x3B);
    CGifDecoder decoder;
    EXPECT_EQ(1, LoadBytes(decoder, gif));
    EXPECT_EQ(0, decoder.GetFrameCount());
}

TEST(GifDecoderTest, SizesAreBoundByTheDensestLzwData)
{
    // 2048 x 2048 pixels in about 4 KB of data: the densest stream decodes whole.
    const Bytes run = EncodeRun(2048ULL * 2048);
    Bytes dense = Header("89a", 1, 1);
    PutDescriptor(dense, 2048, 2048);
    PutImageData(dense, run, 2);
    dense.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, dense));
    const Bytes indices = FrameIndices(decoder);
    EXPECT_EQ(Bytes(2048 * 2048, 1), indices);

    // The same data cannot fill 8192 x 4096 pixels; the size is refused
    // before anything is allocated for it.
    Bytes forged = Header("89a", 1, 1);
    // Even a full table yields at most 4091 * 4092 / 2 = 8370186 indices from one run, far below
    // these 33554432 pixels.
    PutDescriptor(forged, 8192, 4096);
    PutImageData(forged, run, 2);
    forged.push_back(0x3B);
    EXPECT_LT(forged.size(), 4500u);
    // Uses the decoder that still holds the dense image, so the count of 0 below also shows that a
    // refused load drops the earlier frame.
    EXPECT_EQ(1, LoadBytes(decoder, forged));
    EXPECT_EQ(0, decoder.GetFrameCount());
}

TEST(GifDecoderTest, SignatureTestAndReload)
{
    struct Case
    {
        Bytes bytes;
        bool bGif;
    };
    const Case cases[] = {{{'G', 'I', 'F', '8'}, true}, {{'G', 'I', 'X'}, false}, {{'G', 'I'}, false}, {{}, false}};
    for (const Case& c : cases)
    {
        Bytes bytes = c.bytes;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        EXPECT_EQ(c.bGif, IsGifSignature(file));
        // The test must leave the file position where it was, even for short or empty input, so
        // that a load can follow on the same file.
        EXPECT_EQ(0u, file.GetPosition());
    }

    Bytes gif = Header("89a", 2, 2);
    PutImage(gif, 2, 2, Pattern(4));
    PutImage(gif, 2, 2, Pattern(4, 1));
    gif.push_back(0x3B);
    CGifDecoder decoder;
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    // Loading again replaces the frames instead of adding to them: the count stays 2, not 4.
    ASSERT_EQ(0, LoadBytes(decoder, gif));
    EXPECT_EQ(2, decoder.GetFrameCount());
    EXPECT_EQ(1, LoadBytes(decoder, Bytes{'G', 'I', 'F', '8', '9', 'a'}));
    EXPECT_EQ(0, decoder.GetFrameCount());
    CDibImage image;
    EXPECT_FALSE(decoder.FrameToImage(0, image));
}

// The test exe sits in <repo>\build\win64\tests\images; the corpora lie
// beside the repository.
CString CorporaFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    // Keeps the trailing backslash so the relative path can be appended directly. The five steps
    // up lead from images through tests, win64, build and the repository to its parent.
    strPath = strPath.Left(strPath.ReverseFind(L'\\') + 1);
    return strPath + L"..\\..\\..\\..\\..\\shared\\corpora\\gif\\gifs\\";
}

bool ReadFileBytes(const CString& strPath, Bytes& bytes)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(file.GetLength()));
    // An empty file counts as read without calling Read; a short read counts as failure.
    return bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

// Red, green, blue, alpha of every pixel from the top row; a transparent
// pixel counts by its alpha alone (all four bytes 0).
CString CanonicalDigest(const CDibImage& image, int* pTransparent)
{
    Bytes canonical;
    *pTransparent = 0;
    // A 24-bit image is digested with alpha 255 throughout, so it gives the same digest as a fully
    // opaque 32-bit image of the same colours.
    const bool bAlpha = image.GetBitCount() == 32;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const DWORD nValue = image.GetPixel(x, y);
            if (bAlpha && (nValue >> 24) == 0)
            {
                canonical.insert(canonical.end(), 4, 0);
                ++*pTransparent;
                continue;
            }
            canonical.insert(canonical.end(),
                             {static_cast<BYTE>(nValue >> 16), static_cast<BYTE>(nValue >> 8),
                              static_cast<BYTE>(nValue), static_cast<BYTE>(bAlpha ? nValue >> 24 : 255)});
        }
    }
    return Md5HexOfBytes(canonical.data(), canonical.size());
}

TEST(GifDecoderCorpusTest, FirstFrameMatchesTheReference)
{
    // Digests of the reference frames (frames/NAME-0.png, frames/NAME.png for
    // static ones) in the canonical form above, taken with ImageMagick. The
    // out-of-bounds file's first frame lies off the screen, so its digest is
    // that of the frame's own pixels.
    struct Case
    {
        const wchar_t* pszName;
        const char* pszDigest;
        int nTransparent;
        int nFrames;
    };
    const char* const kOpaque = "b7bd84900ee79f83c939dfdd87a17840";
    const char* const kTransparent = "fe5080c0ccfa6b2d056c7c42e00a5b2f";
    // Variants of one picture share a digest, so differences in looping, delay, interlacing or
    // disposal must not alter the first frame. 4099 is the number of transparent pixels among the
    // 10000.
    const Case cases[] = {
        {L"static_nontransparent", kOpaque, 0, 1},
        {L"static_transparent", kTransparent, 4099, 1},
        {L"animated_noloop", kOpaque, 0, 4},
        {L"animated_loop", kOpaque, 0, 4},
        {L"animated_loop_interlaced", kOpaque, 0, 4},
        {L"animated_loop_variable_delay", kOpaque, 0, 4},
        {L"animated_transparent_loop", kTransparent, 4099, 4},
        {L"animated_transparent_restoreprev_loop", kTransparent, 4099, 4},
        {L"animated_transparent_firstframerestoreprev_loop", kTransparent, 4099, 4},
        {L"animated_transparent_frame_norestore_loop", kTransparent, 4099, 4},
        {L"animated_transparent_frame_restorebackground_loop", kTransparent, 4099, 4},
        {L"animated_transparent_frame_restoreprev_loop", kTransparent, 4099, 4},
        {L"animated_transparent_loop_frames_out_of_bounds", kTransparent, 4099, 4},
    };
    const CString strFolder = CorporaFolder();
    // The corpus is optional, so without its folder the test is skipped; once the folder exists, a
    // file that cannot be read is a failure.
    if (::GetFileAttributesW(strFolder) == INVALID_FILE_ATTRIBUTES)
    {
        GTEST_SKIP() << "GIF corpus not found beside the repository";
    }
    for (const Case& c : cases)
    {
        // The narrow copy of the name is for the failure messages, which are narrow streams.
        const CStringA strName(c.pszName);
        Bytes bytes;
        ASSERT_TRUE(ReadFileBytes(strFolder + c.pszName + L".gif", bytes)) << strName.GetString();
        CGifDecoder decoder;
        ASSERT_EQ(0, LoadBytes(decoder, bytes)) << strName.GetString();
        EXPECT_EQ(c.nFrames, decoder.GetFrameCount()) << strName.GetString();
        EXPECT_EQ(100u, decoder.GetScreenWidth()) << strName.GetString();
        CDibImage image;
        ASSERT_TRUE(decoder.FrameToImage(0, image)) << strName.GetString();
        EXPECT_EQ(100, image.GetWidth()) << strName.GetString();
        EXPECT_EQ(100, image.GetHeight()) << strName.GetString();
        int nTransparent = 0;
        EXPECT_EQ(CString(c.pszDigest), CanonicalDigest(image, &nTransparent)) << strName.GetString();
        EXPECT_EQ(c.nTransparent, nTransparent) << strName.GetString();
    }
}

// Mutated streams: the decoder may refuse them but must neither crash nor
// report a result outside 0 to 3.
TEST(GifDecoderCorpusTest, MutatedStreamsAreHandled)
{
    // Two built streams are present in every run, so the test works without the corpus; the corpus
    // files join when they can be read.
    std::vector<Bytes> seeds;
    {
        Bytes gif = Header("89a", 8, 8);
        PutGraphicControl(gif, 2, 10, 1);
        PutImage(gif, 8, 8, Pattern(64), 0x40);
        PutImage(gif, 4, 4, Pattern(16, 1), 0x00);
        gif.push_back(0x3B);
        seeds.push_back(gif);
        Bytes gif87 = Header("87a", 6, 3, false);
        PutImage(gif87, 6, 3, Pattern(18), 0x82);
        gif87.push_back(0x3B);
        seeds.push_back(gif87);
    }
    const CString strFolder = CorporaFolder();
    for (const wchar_t* pszName :
         {L"animated_loop_interlaced", L"animated_transparent_loop_frames_out_of_bounds", L"static_transparent"})
    {
        Bytes bytes;
        if (ReadFileBytes(strFolder + pszName + L".gif", bytes))
        {
            seeds.push_back(bytes);
        }
    }

    // A fixed seed and plain remainders repeat the same sequence in each run. The choice of stream
    // depends on the number of seeds, so a case number from a failure message is reproducible only
    // with the same corpus files present.
    std::mt19937 random(20240611u);
    // Includes the block markers the builders write (0x21, 0x2C, 0x3B, 0xF9, 0xFE) and values at
    // the edges of a byte, which alter the structure more often than random bytes do.
    const BYTE kInteresting[] = {0x00, 0x01, 0x21, 0x2C, 0x3B, 0x7F, 0x80, 0xF9, 0xFE, 0xFF};
    int nLoaded = 0;
    for (int nCase = 0; nCase < 3000; ++nCase)
    {
        Bytes bytes = seeds[random() % seeds.size()];
        const int nMutations = 1 + static_cast<int>(random() % 6);
        // A truncation at position 0 empties the stream, and the check for that keeps the
        // remainder below from dividing by zero.
        for (int m = 0; m < nMutations && !bytes.empty(); ++m)
        {
            const size_t nAt = random() % bytes.size();
            switch (random() % 5)
            {
            case 0:
                bytes[nAt] ^= static_cast<BYTE>(1u << (random() % 8));
                break;
            case 1:
                bytes[nAt] = kInteresting[random() % sizeof(kInteresting)];
                break;
            case 2:
                bytes[nAt] = static_cast<BYTE>(random());
                break;
            case 3:
                // Cuts the stream at nAt, while the default case inserts a byte and shifts all
                // that follows.
                bytes.resize(nAt);
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nAt), static_cast<BYTE>(random()));
                break;
            }
        }
        CGifDecoder decoder;
        const int nResult = LoadBytes(decoder, bytes);
        ASSERT_TRUE(nResult >= 0 && nResult <= 3) << nCase;
        UINT nWidth = 0;
        UINT nHeight = 0;
        decoder.GetFrameSize(&nWidth, &nHeight);
        // Damaged sizes can be huge, so only frames of up to 1048576 pixels are converted, which
        // bounds the time and memory of 3000 cases.
        if (nResult == 0 && decoder.GetFrameCount() > 0 && static_cast<ULONGLONG>(nWidth) * nHeight <= (1u << 20))
        {
            CDibImage image;
            const bool bImage = decoder.FrameToImage(0, image);
            // A frame of zero width or height may load but has no image; any other loaded frame
            // must convert.
            EXPECT_EQ(nWidth > 0 && nHeight > 0, bImage) << nCase;
            ++nLoaded;
        }
    }
    EXPECT_GT(nLoaded, 0); // the mutations leave some streams readable
}
} // namespace
