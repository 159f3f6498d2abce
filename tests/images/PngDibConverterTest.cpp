/*
 * Drives the converter between PNG and DIB in both directions and checks its return codes, message
 * texts, pixels and written chunks. Inputs are built in memory, PNGs through WriteTestPng or by
 * splicing bytes and DIBs through MakeDib, so a test can also hand over malformed data. Decode and
 * Encode carry one conversion from a fresh converter record to a result that outlives it, and
 * several tests feed Encode's output back to Decode to compare pixels. A record needs its source
 * and output set before PngToDib or DibToPng runs; tests that call these directly also cover
 * missing settings and reuse of a record.
 */
#include "Shared/images/PngDibConverter.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/images/DibImage.h"
#include "tests/framework/TempFolder.h"
#include "tests/images/ImageTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Lets unique_ptr release a record through DestroyPngDibConverter, the counterpart of
// CreatePngDibConverter, even when a failed ASSERT returns from a test early.
struct ConverterDeleter
{
    // unique_ptr does not call its deleter for a null pointer, so the null case of
    // DestroyPngDibConverter needs the direct call in the first test.
    void operator()(PngDibConverter* p) const { DestroyPngDibConverter(p); }
};
using ConverterPtr = std::unique_ptr<PngDibConverter, ConverterDeleter>;

struct DecodeResult
{
    int nCode = -1;
    CString strMessage;
    // The tests expect this to be empty after a failed read.
    CDibImage image;
};

// Runs one read from memory. The message is copied into a CString and the DIB is attached to the
// image before pConverter goes out of scope, so the result does not depend on the record. The
// bytes in png must stay in place until PngToDib returns.
DecodeResult Decode(const Bytes& png)
{
    DecodeResult result;
    ConverterPtr pConverter(CreatePngDibConverter(PngToDibConverter));
    SetConverterMemorySource(pConverter.get(), png.data(), static_cast<LONGLONG>(png.size()));
    result.nCode = PngToDib(pConverter.get());
    result.strMessage = pConverter->m_pszMessage;
    // Starts as null so that Attach gets a defined pointer even if GetConverterDib stores nothing.
    BYTE* pDib = nullptr;
    GetConverterDib(pConverter.get(), &pDib);
    result.image.Attach(pDib);
    return result;
}

struct EncodeResult
{
    int nCode = -1;
    CString strMessage;
    Bytes png;
};

// Takes the size apart from the pointer, so a test can pass a block that is shorter than its
// header implies and see it refused.
EncodeResult Encode(const void* pDib, ULONGLONG nSize)
{
    EncodeResult result;
    // Declared before pConverter because locals are destroyed in reverse order: the record holds
    // this buffer's address as its user value, so the buffer has to outlive it.
    CChunkedBuffer buffer;
    ConverterPtr pConverter(CreatePngDibConverter(DibToPngConverter));
    SetConverterDib(pConverter.get(), pDib, nSize);
    SetConverterBufferOutput(pConverter.get());
    SetConverterUserValue(pConverter.get(), &buffer);
    result.nCode = DibToPng(pConverter.get());
    result.strMessage = pConverter->m_pszMessage;
    // Copied whatever the code is, which lets the refusal tests check that no bytes came out.
    result.png = ToBytes(buffer);
    return result;
}

EncodeResult Encode(const CDibImage& image)
{
    return Encode(image.GetBlock(), image.GetBlockSize());
}

// Takes ints so that literals need no casts; a value is cut to its low byte.
Bytes Row(std::initializer_list<int> values)
{
    Bytes row;
    for (int v : values)
    {
        row.push_back(static_cast<BYTE>(v));
    }
    return row;
}

// A packed DIB built field by field: header, then the given tail bytes.
Bytes MakeDib(LONG nWidth, LONG nHeight, WORD nBitCount, DWORD nCompression, const Bytes& tail, DWORD nClrUsed = 0)
{
    // Fields not set below stay zero, among them biSizeImage and the resolution.
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = nBitCount;
    header.biCompression = nCompression;
    header.biClrUsed = nClrUsed;
    // The tail follows the 40-byte header directly, so it must hold the colour masks, the colour
    // table and the pixel rows in that order, as far as the format has them. Nothing here checks
    // that it fits the dimensions, and the refusal tests rely on that.
    Bytes dib(sizeof(header) + tail.size());
    memcpy(dib.data(), &header, sizeof(header));
    std::copy(tail.begin(), tail.end(), dib.begin() + sizeof(header));
    return dib;
}

// Low byte first, the order of DIB fields: 0x7E0 becomes E0 07 00 00.
void AppendDword(Bytes& bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// High byte first, the order of PNG fields: 0x7FFFFFFF becomes 7F FF FF FF.
void AppendBigEndian(Bytes& bytes, DWORD value)
{
    for (int i = 3; i >= 0; --i)
    {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// A chunk with its length and CRC, inserted right after IHDR.
Bytes InsertChunk(const Bytes& png, const char* pszType, const Bytes& data)
{
    Bytes chunk;
    // A PNG chunk length counts the data alone, not the type or the CRC.
    AppendBigEndian(chunk, static_cast<DWORD>(data.size()));
    chunk.insert(chunk.end(), pszType, pszType + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the 4 bytes skipped. The inner call
    // returns zlib's starting value.
    const uLong nCrc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    AppendBigEndian(chunk, static_cast<DWORD>(nCrc));
    Bytes out = png;
    // IHDR ends at offset 33: 8 signature bytes, then 4 for the length, 4 for the type, 13 of data
    // and 4 for the CRC. This puts the new chunk ahead of the image data.
    out.insert(out.begin() + 33, chunk.begin(), chunk.end());
    return out;
}

// Keeps the terminating zero, which in a text chunk separates the keyword from the text: "Title"
// gives 6 bytes, a keyword with empty text.
Bytes Text(const char* psz)
{
    return Bytes(psz, psz + strlen(psz) + 1);
}

// One row of two pixels, 0x010203 and 0x040506. The remaining fields keep TestPng's defaults.
TestPng SmallRgbPng()
{
    TestPng rgb;
    rgb.nWidth = 2;
    rgb.rows = {Row({1, 2, 3, 4, 5, 6})};
    return rgb;
}

// CREATE_ALWAYS replaces an existing file, so a loop can write the same name again on each pass.
CString WriteBytesToFile(const TempFolder& folder, LPCWSTR pszName, const Bytes& bytes)
{
    const CString strPath = folder.File(pszName);
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
    return strPath;
}
} // namespace

TEST(PngDibConverter, RecordLifeCycleAndKinds)
{
    // 3 is not a converter kind, so no record is made.
    EXPECT_EQ(nullptr, CreatePngDibConverter(3));
    EXPECT_FALSE(DestroyPngDibConverter(nullptr));
    ConverterPtr pWriter(CreatePngDibConverter(DibToPngConverter));
    ASSERT_NE(nullptr, pWriter);
    EXPECT_DOUBLE_EQ(0.45455, pWriter->m_dGamma);
    EXPECT_TRUE(pWriter->m_bWriteGamma);
    // A setter that belongs to the other direction returns FALSE; the reader gets the same check
    // below.
    EXPECT_FALSE(SetConverterMemorySource(pWriter.get(), "x", 1));

    ConverterPtr pReader(CreatePngDibConverter(PngToDibConverter));
    EXPECT_FALSE(SetConverterDib(pReader.get(), "x", 1));
    EXPECT_FALSE(SetConverterBufferOutput(pReader.get()));
    EXPECT_EQ(PngDibUnknownError, PngToDib(pReader.get()));
    EXPECT_STREQ(L"Input filename not set", pReader->m_pszMessage);
    // The output is checked before the input: with neither set the message names the output, and
    // once buffer output is chosen it names the DIB.
    EXPECT_EQ(PngDibUnknownError, DibToPng(pWriter.get()));
    EXPECT_STREQ(L"Output filename not set", pWriter->m_pszMessage);
    SetConverterBufferOutput(pWriter.get());
    EXPECT_EQ(PngDibUnknownError, DibToPng(pWriter.get()));
    EXPECT_STREQ(L"Input DIB not set", pWriter->m_pszMessage);

    EXPECT_STREQ(L"Unable to write file", GetPngDibErrorText(PngDibWriteError));
    // 0 and 10 have no text, so callers of GetPngDibErrorText must be ready for null.
    EXPECT_EQ(nullptr, GetPngDibErrorText(0));
    EXPECT_EQ(nullptr, GetPngDibErrorText(10));
}

TEST(PngDibConverter, GreyPngsBecomePaletteDibsWithGreyTables)
{
    TestPng grey8;
    grey8.nWidth = 3;
    grey8.nColorType = PNG_COLOR_TYPE_GRAY;
    grey8.rows = {Row({0, 128, 255})};
    DecodeResult eight = Decode(WriteTestPng(grey8));
    ASSERT_EQ(PngDibOk, eight.nCode);
    EXPECT_EQ(8, eight.image.GetBitCount());
    EXPECT_EQ(256u, eight.image.GetColorCount());
    // The table maps an index to the same grey level, so sample 128 is stored as index 128 and
    // looks up 0x808080.
    EXPECT_EQ(0x808080u, eight.image.GetPaletteColor(128));
    EXPECT_EQ(128, eight.image.GetPixelAddress(1, 0)[0]);

    // 2-bit grey widens to 4 bits per pixel, high nibble first.
    TestPng grey2;
    grey2.nWidth = 5;
    grey2.nColorType = PNG_COLOR_TYPE_GRAY;
    grey2.nBitDepth = 2;
    grey2.rows = {Row({0x1B, 0x80})}; // pixels 0, 1, 2, 3, 2
    DecodeResult two = Decode(WriteTestPng(grey2));
    ASSERT_EQ(PngDibOk, two.nCode);
    EXPECT_EQ(4, two.image.GetBitCount());
    ASSERT_EQ(4u, two.image.GetColorCount());
    // Four levels spread over 0 to 255 in steps of 255 / 3 = 0x55. The table has 4 entries
    // although 4-bit pixels could address 16.
    const DWORD levels[] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(levels[i], two.image.GetPaletteColor(i));
    }
    const BYTE* pRow = two.image.GetPixelAddress(0, 0);
    EXPECT_EQ(0x01, pRow[0]);
    EXPECT_EQ(0x23, pRow[1]);
    EXPECT_EQ(0x20, pRow[2]);
}

TEST(PngDibConverter, TransparencyAndDeepSamples)
{
    // Palette with tRNS: 32 bits, alpha from tRNS, 255 for entries it does not list.
    TestPng palette;
    palette.nWidth = 3;
    palette.nColorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Entry 0 gets alpha 0, entry 1 gets 100 (0x64) and entry 2, which is not listed, gets 255.
    // GetPixel returns alpha in the top byte, then red, green and blue; the colour survives even
    // where alpha is 0.
    palette.trnsAlpha = {0, 100};
    palette.rows = {Row({0, 1, 2})};
    DecodeResult transparent = Decode(WriteTestPng(palette));
    ASSERT_EQ(PngDibOk, transparent.nCode);
    EXPECT_EQ(32, transparent.image.GetBitCount());
    EXPECT_EQ(0x00FF0000u, transparent.image.GetPixel(0, 0));
    EXPECT_EQ(0x6400FF00u, transparent.image.GetPixel(1, 0));
    EXPECT_EQ(0xFF0000FFu, transparent.image.GetPixel(2, 0));

    // Grey with a tRNS colour becomes RGB with alpha.
    TestPng keyed;
    keyed.nWidth = 2;
    keyed.nColorType = PNG_COLOR_TYPE_GRAY;
    keyed.rows = {Row({7, 9})};
    keyed.bTrnsColor = true;
    // Sample 7 matches the key and gets alpha 0, while 9 stays opaque. The matching pixel keeps
    // its grey value.
    keyed.trnsColor.gray = 7;
    DecodeResult grey = Decode(WriteTestPng(keyed));
    ASSERT_EQ(PngDibOk, grey.nCode);
    EXPECT_EQ(0x00070707u, grey.image.GetPixel(0, 0));
    EXPECT_EQ(0xFF090909u, grey.image.GetPixel(1, 0));

    // 16-bit samples keep their high bytes.
    TestPng deep;
    deep.nWidth = 1;
    deep.nBitDepth = 16;
    // The samples are 0x12FF, 0x3480 and 0xAB01. Rounding 0x12FF to 8 bits would give 0x13, so the
    // expected 0x12 shows that the low byte is dropped.
    deep.rows = {Row({0x12, 0xFF, 0x34, 0x80, 0xAB, 0x01})};
    deep.bMetrePhys = true;
    // The two resolutions differ so that swapped axes would show.
    deep.nResX = 2835;
    deep.nResY = 1417;
    DecodeResult sixteen = Decode(WriteTestPng(deep));
    ASSERT_EQ(PngDibOk, sixteen.nCode);
    EXPECT_EQ(24, sixteen.image.GetBitCount());
    EXPECT_EQ(0x1234ABu, sixteen.image.GetPixel(0, 0));
    EXPECT_EQ(2835, sixteen.image.GetHeader()->biXPelsPerMeter);
    EXPECT_EQ(1417, sixteen.image.GetHeader()->biYPelsPerMeter);
}

TEST(PngDibConverter, ShortPalettesArePaddedToTheIndicesUsed)
{
    struct Case
    {
        int nDepth;
        std::vector<png_color> palette;
        Bytes row; // packed indices
        int nWidth;
        WORD nDibBits;
        // One more than nHighIndex in every case: the table grows just far enough to cover the
        // largest index used.
        ULONGLONG nColors;
        int nHighIndex;
    };
    // In the 4-bit case 0x09 0x00 holds pixels 0, 9, 0, so one entry grows to ten. In the 2-bit
    // case 0x1C holds 0, 1, 3, so two entries grow to four, and the DIB uses 4 bits per pixel. In
    // the 1-bit case 0x40 holds 0, 1.
    const Case cases[] = {
        {8, {{255, 0, 0}, {0, 255, 0}}, Row({0, 1, 5}), 3, 8, 6, 5},
        {8, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, Row({2, 255}), 2, 8, 256, 255},
        {4, {{255, 0, 0}}, Row({0x09, 0x00}), 3, 4, 10, 9},
        {2, {{255, 0, 0}, {0, 255, 0}}, Row({0x1C}), 3, 4, 4, 3},
        {1, {{255, 0, 0}}, Row({0x40}), 2, 1, 2, 1},
    };
    for (const Case& c : cases)
    {
        TestPng spec;
        spec.nWidth = c.nWidth;
        spec.nColorType = PNG_COLOR_TYPE_PALETTE;
        spec.nBitDepth = c.nDepth;
        spec.palette = c.palette;
        spec.rows = {c.row};
        const Bytes png = WriteTestPng(spec);
        // Checks the input first, so that a failed decode below cannot come from an empty PNG.
        ASSERT_FALSE(png.empty()) << c.nDepth;
        DecodeResult result = Decode(png);
        ASSERT_EQ(PngDibOk, result.nCode) << c.nDepth;
        EXPECT_EQ(c.nDibBits, result.image.GetBitCount()) << c.nDepth;
        ASSERT_EQ(c.nColors, result.image.GetColorCount()) << c.nDepth;
        // The PNG's own entries first, black after them.
        EXPECT_EQ(0xFF0000u, result.image.GetPaletteColor(0)) << c.nDepth;
        EXPECT_EQ(0u, result.image.GetPaletteColor(c.nHighIndex)) << c.nDepth;

        // What loads can be saved, and reads back with the same indices.
        CChunkedBuffer buffer;
        ASSERT_TRUE(result.image.SavePngToBuffer(buffer)) << c.nDepth;
        DecodeResult back = Decode(ToBytes(buffer));
        ASSERT_EQ(PngDibOk, back.nCode) << c.nDepth;
        EXPECT_TRUE(SameBits(result.image, back.image)) << c.nDepth;
        EXPECT_EQ(c.nColors, back.image.GetColorCount()) << c.nDepth;
    }
}

TEST(PngDibConverter, ReadFailuresLeaveNoDib)
{
    TestPng rgb;
    rgb.nWidth = 64;
    rgb.nHeight = 64;
    for (int y = 0; y < 64; ++y)
    {
        Bytes row(64 * 3);
        for (size_t i = 0; i < row.size(); ++i)
        {
            // The cast wraps at 256, giving bytes that vary along a row and from row to row.
            row[i] = static_cast<BYTE>(i * 31 + y * 17);
        }
        rgb.rows.push_back(row);
    }
    Bytes png = WriteTestPng(rgb);
    // Listed while the PNG is still whole, because the cut below is worked out from the size of
    // the last chunk before IEND.
    const std::vector<PngChunk> chunks = ListPngChunks(png);
    ASSERT_EQ("IEND", chunks.back().type);
    // Cut inside the image data: IEND (12 bytes) and the end of the last IDAT go.
    png.resize(png.size() - 12 - chunks[chunks.size() - 2].data.size() / 2);
    DecodeResult cut = Decode(png);
    EXPECT_EQ(PngDibLibpngError, cut.nCode);
    EXPECT_TRUE(cut.image.IsEmpty());

    // Ten bytes are the 8-byte signature and half of IHDR's length field.
    DecodeResult tiny = Decode(Bytes(png.begin(), png.begin() + 10));
    EXPECT_EQ(PngDibLibpngError, tiny.nCode);
    EXPECT_STREQ(L"[libpng] Read error: Unexpected end of file", tiny.strMessage);
    EXPECT_TRUE(tiny.image.IsEmpty());

    ConverterPtr pConverter(CreatePngDibConverter(PngToDibConverter));
    SetConverterFileName(pConverter.get(), L"Z:\\no such folder\\none.png");
    // A file that cannot be opened has its own code, apart from the libpng error reported for bad
    // content.
    EXPECT_EQ(PngDibReadError, PngToDib(pConverter.get()));
    EXPECT_STREQ(L"Unable to read file", pConverter->m_pszMessage);
}

TEST(PngDibConverter, ChunksLongerThanTheDataLeftAreRefusedAtTheirHeader)
{
    // Signature, IHDR, then a chunk header claiming 2 GB and four bytes: 45 bytes.
    const Bytes png = WriteTestPng(SmallRgbPng());
    const wchar_t* const kRefusal = L"[libpng] Read error: Chunk longer than the data left";
    TempFolder folder;
    for (const char* pszType : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "IDAT", "quIt"})
    {
        Bytes forged(png.begin(), png.begin() + 33);
        // The largest length the PNG format permits, so the refusal has to come from comparing it
        // with the data left, not from the format's own limit.
        AppendBigEndian(forged, 0x7FFFFFFF);
        forged.insert(forged.end(), pszType, pszType + 4);
        forged.insert(forged.end(), {'a', 'b', 'c', 'd'});
        ASSERT_EQ(45u, forged.size());
        DecodeResult result = Decode(forged);
        EXPECT_EQ(PngDibLibpngError, result.nCode) << pszType;
        EXPECT_STREQ(kRefusal, result.strMessage) << pszType;
        EXPECT_TRUE(result.image.IsEmpty()) << pszType;

        // The same bytes go through a file as well, since both kinds of source must know how much
        // data is left.
        ConverterPtr pConverter(CreatePngDibConverter(PngToDibConverter));
        SetConverterFileName(pConverter.get(), WriteBytesToFile(folder, L"forged.png", forged));
        EXPECT_EQ(PngDibLibpngError, PngToDib(pConverter.get())) << pszType;
        EXPECT_STREQ(kRefusal, pConverter->m_pszMessage) << pszType;
    }
}

TEST(PngDibConverter, ChunksTheConverterDoesNotUseAreSkipped)
{
    const Bytes png = WriteTestPng(SmallRgbPng());
    // Well-formed and malformed forms alike: none of them changes the pixels.
    const struct
    {
        const char* pszType;
        Bytes data;
    } chunks[] = {
        {"tEXt", Text("Title")},
        {"zTXt", Bytes{'C', 0, 0, 0x78, 0x9C, 0xFF, 0xFF}},
        {"iTXt", Bytes{'T', 0, 1, 7}},
        {"sPLT", Text("none")},
        {"pCAL", Bytes{'x', 0, 1, 2}},
        {"sCAL", Bytes{9, '1', 0}},
        {"iCCP", Bytes{'p', 0, 0, 1, 2, 3}},
        {"gAMA", Bytes{0, 0, 0, 0}},
        {"tIME", Bytes{0xFF, 0xFF, 99, 99, 99, 99, 99}},
    };
    for (const auto& chunk : chunks)
    {
        // The inserted chunk has a correct CRC, so what is tried here is its content and not a
        // checksum error.
        DecodeResult result = Decode(InsertChunk(png, chunk.pszType, chunk.data));
        ASSERT_EQ(PngDibOk, result.nCode) << chunk.pszType;
        EXPECT_EQ(0x010203u, result.image.GetPixel(0, 0)) << chunk.pszType;
        EXPECT_EQ(0x040506u, result.image.GetPixel(1, 0)) << chunk.pszType;
    }

    // The resolution is still read from pHYs.
    const Bytes phys = {0, 0, 0x0B, 0x13, 0, 0, 0x05, 0x89, 1};
    DecodeResult withPhys = Decode(InsertChunk(png, "pHYs", phys));
    ASSERT_EQ(PngDibOk, withPhys.nCode);
    EXPECT_EQ(2835, withPhys.image.GetHeader()->biXPelsPerMeter);
    EXPECT_EQ(1417, withPhys.image.GetHeader()->biYPelsPerMeter);
}

TEST(PngDibConverter, WritesSrgbAndGammaAndNoText)
{
    const CDibImage image = MakePatternImage(5, 3, 24);
    EncodeResult result = Encode(image);
    ASSERT_EQ(PngDibOk, result.nCode);
    const std::vector<PngChunk> chunks = ListPngChunks(result.png);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ("IHDR", chunks[0].type);
    // IHDR data starts with 4 bytes each of width and height, so bit depth is at 8 and colour type
    // at 9.
    EXPECT_EQ(8, chunks[0].data[8]); // bit depth
    EXPECT_EQ(2, chunks[0].data[9]); // colour type
    // The flags catch a chunk that is absent, which the checks inside the loop would pass over in
    // silence.
    bool bSrgb = false;
    bool bGamma = false;
    for (const PngChunk& chunk : chunks)
    {
        EXPECT_TRUE(chunk.type != "tEXt" && chunk.type != "zTXt" && chunk.type != "iTXt") << chunk.type;
        if (chunk.type == "sRGB")
        {
            bSrgb = true;
            EXPECT_EQ(Bytes({1}), chunk.data);
        }
        if (chunk.type == "gAMA")
        {
            bGamma = true;
            EXPECT_EQ(Bytes({0, 0, 0xB1, 0x8F}), chunk.data); // 45455
        }
    }
    EXPECT_TRUE(bSrgb);
    EXPECT_TRUE(bGamma);

    DecodeResult back = Decode(result.png);
    ASSERT_EQ(PngDibOk, back.nCode);
    EXPECT_TRUE(SameBits(image, back.image));
}

TEST(PngDibConverter, ThirtyTwoBitDibsKeepTheirAlpha)
{
    CDibImage image = MakePatternImage(7, 4, 32);
    // A coloured pixel with alpha 0: its colour must come back unchanged, not cleared because it
    // is invisible.
    image.SetPixelValue(2, 1, 0x00102030);
    EncodeResult result = Encode(image);
    ASSERT_EQ(PngDibOk, result.nCode);
    // Colour type 6 is RGB with alpha.
    EXPECT_EQ(6, ListPngChunks(result.png)[0].data[9]);
    DecodeResult back = Decode(result.png);
    ASSERT_EQ(PngDibOk, back.nCode);
    EXPECT_TRUE(SameBits(image, back.image));
    EXPECT_EQ(0x00102030u, back.image.GetPixel(2, 1));
}

TEST(PngDibConverter, SixteenBitAndPaletteDibs)
{
    // 5-5-5 pixels widen channel by channel; a row is padded to 4 bytes.
    const Bytes dib555 = MakeDib(2, 1, 16, BI_RGB, {0xFF, 0x7F, 0x21, 0x04});
    EncodeResult sixteen = Encode(dib555.data(), dib555.size());
    ASSERT_EQ(PngDibOk, sixteen.nCode);
    DecodeResult back = Decode(sixteen.png);
    ASSERT_EQ(PngDibOk, back.nCode);
    EXPECT_EQ(0xFFFFFFu, back.image.GetPixel(0, 0));
    EXPECT_EQ(0x080808u, back.image.GetPixel(1, 0));
    bool bSbit = false;
    for (const PngChunk& chunk : ListPngChunks(sixteen.png))
    {
        bSbit = bSbit || (chunk.type == "sBIT" && chunk.data == Bytes({5, 5, 5}));
    }
    EXPECT_TRUE(bSbit);

    // 5-6-5 through masks: green has six bits.
    Bytes masked;
    // With BI_BITFIELDS the red, green and blue masks sit between header and pixels. 0x07E0 sets
    // all six green bits, which widen to 255.
    AppendDword(masked, 0xF800);
    AppendDword(masked, 0x7E0);
    AppendDword(masked, 0x1F);
    masked.insert(masked.end(), {0xE0, 0x07, 0, 0}); // pure green
    const Bytes dib565 = MakeDib(1, 1, 16, BI_BITFIELDS, masked);
    DecodeResult green = Decode(Encode(dib565.data(), dib565.size()).png);
    EXPECT_EQ(0x00FF00u, green.image.GetPixel(0, 0));

    // A 4-bit palette DIB stays a palette image with the same table and indices.
    Bytes table;
    for (int i = 0; i < 16; ++i)
    {
        // Entry i has red 15 * i, green 10 * i and blue 5 * i. At i = 15 that is 225, 150 and 75,
        // so no channel spills into the next.
        AppendDword(table, static_cast<DWORD>(i * 0x0F0A05));
    }
    // Five 4-bit pixels take 3 bytes, padded to 4, bottom row first. The unused nibble and the
    // padding are zero because the memcmp below covers them too.
    table.insert(table.end(), {0x01, 0x23, 0x40, 0x00, 0xFE, 0xDC, 0xB0, 0x00});
    const Bytes dib4 = MakeDib(5, 2, 4, BI_RGB, table);
    EncodeResult four = Encode(dib4.data(), dib4.size());
    ASSERT_EQ(PngDibOk, four.nCode);
    EXPECT_EQ(3, ListPngChunks(four.png)[0].data[9]);
    DecodeResult palette = Decode(four.png);
    ASSERT_EQ(4, palette.image.GetBitCount());
    // Skips the 40-byte headers, then compares 64 bytes of table and two 4-byte rows.
    EXPECT_EQ(0, memcmp(dib4.data() + 40, palette.image.GetBlock() + 40, 16 * 4 + 8));
}

TEST(PngDibConverter, RleDibsAreExpanded)
{
    Bytes tail;
    AppendDword(tail, 0x000000);
    AppendDword(tail, 0xFF0000);
    AppendDword(tail, 0x00FF00);
    // Bottom row: 4 x index 1; top row: 2 x index 2, 2 x index 1; end of bitmap.
    tail.insert(tail.end(), {4, 1, 0, 0, 2, 2, 2, 1, 0, 0, 0, 1});
    // The 3 is biClrUsed. With 0 an 8-bit DIB would have 256 entries, and the run codes would be
    // taken for colours.
    const Bytes dib = MakeDib(4, 2, 8, BI_RLE8, tail, 3);
    EncodeResult result = Encode(dib.data(), dib.size());
    ASSERT_EQ(PngDibOk, result.nCode);
    DecodeResult back = Decode(result.png);
    ASSERT_EQ(8, back.image.GetBitCount());
    EXPECT_EQ(0x00FF00u, back.image.GetPixel(0, 0));
    EXPECT_EQ(0xFF0000u, back.image.GetPixel(3, 0));
    EXPECT_EQ(0xFF0000u, back.image.GetPixel(0, 1));
}

TEST(PngDibConverter, RefusesDibsItCannotWrite)
{
    struct Case
    {
        const char* pszName;
        Bytes dib;
        int nCode;
        const wchar_t* pszMessage;
    };
    Bytes shortHeader = MakeDib(1, 1, 24, BI_RGB, Bytes(4));
    // Overwrites the low byte of biSize; the other three are zero, so the size reads 12.
    shortHeader[0] = 12;
    Bytes table300;
    for (int i = 0; i < 300; ++i)
    {
        AppendDword(table300, 0);
    }
    // Adds the one padded 24-bit row, so the block is long enough and the number of colours is
    // what gets refused.
    table300.resize(table300.size() + 4);
    Bytes badMasks;
    // The masks do not overlap and each covers 8 bits, but red is lowest and blue highest, the
    // reverse of the usual 32-bit layout.
    AppendDword(badMasks, 0xFF);
    AppendDword(badMasks, 0xFF00);
    AppendDword(badMasks, 0xFF0000);
    badMasks.resize(badMasks.size() + 4);
    // Sizes decide three of these cases. A 2x2 image at 24 bits needs two rows of 6 bytes padded
    // to 8, so 15 bytes are one short of 16. An 8-bit DIB with biClrUsed 0 needs 1024 bytes of
    // table, but 100 follow. Bytes(3, 40) is three bytes of value 40, too few to hold a header.
    const Case cases[] = {
        {"too wide", MakeDib(1000001, 1, 24, BI_RGB, Bytes(4)), PngDibBadBmp,
         L"Unreasonable image dimensions (1000001x1)"},
        {"no height", MakeDib(4, 0, 24, BI_RGB, Bytes(16)), PngDibBadBmp, L"Unreasonable image dimensions (4x0)"},
        {"header size", shortHeader, PngDibBadBmp, L"Unexpected BMP header size (12)"},
        {"2-bit", MakeDib(1, 1, 2, BI_RGB, Bytes(20)), PngDibUnsupportedImage, L"Unsupported bit depth (2)"},
        {"JPEG inside", MakeDib(1, 1, 24, BI_JPEG, Bytes(4)), PngDibUnsupportedImage,
         L"Unsupported compression scheme"},
        {"RLE8 at 4 bits", MakeDib(1, 1, 4, BI_RLE8, Bytes(68)), PngDibUnsupportedImage,
         L"Invalid or unsupported image"},
        {"masks", MakeDib(1, 1, 32, BI_BITFIELDS, badMasks), PngDibUnsupportedImage, L"Invalid or unsupported image"},
        {"bits missing", MakeDib(2, 2, 24, BI_RGB, Bytes(15)), PngDibBadBmp, L"Invalid BMP image"},
        {"table past the end", MakeDib(1, 1, 8, BI_RGB, Bytes(100)), PngDibBadBmp, L"Invalid BMP image"},
        {"300 colours", MakeDib(1, 1, 24, BI_RGB, table300, 300), PngDibUnsupportedImage,
         L"Invalid or unsupported image"},
        {"three bytes", Bytes(3, 40), PngDibBadBmp, L"Invalid BMP image"},
    };
    for (const Case& c : cases)
    {
        EncodeResult result = Encode(c.dib.data(), c.dib.size());
        EXPECT_EQ(c.nCode, result.nCode) << c.pszName;
        EXPECT_STREQ(c.pszMessage, result.strMessage) << c.pszName;
        EXPECT_TRUE(result.png.empty()) << c.pszName;
    }
}

namespace
{
// An output function that accepts part of a write: 8 bytes are answered with 4. The converter has
// to treat the short count as a failure.
int TakeHalf(void*, const BYTE*, int nLength)
{
    return nLength / 2;
}
} // namespace

TEST(PngDibConverter, ReportsOutputFailures)
{
    const CDibImage image = MakePatternImage(4, 4, 24);
    ConverterPtr pConverter(CreatePngDibConverter(DibToPngConverter));
    SetConverterDib(pConverter.get(), image.GetBlock(), image.GetBlockSize());
    SetConverterBufferOutput(pConverter.get());
    // Set after SetConverterBufferOutput so that this function is the one in place when DibToPng
    // runs. It ignores everything but the length, so this test sets no user value.
    pConverter->m_pfnOutput = TakeHalf;
    EXPECT_EQ(PngDibLibpngError, DibToPng(pConverter.get()));
    EXPECT_STREQ(L"[libpng] Write error", pConverter->m_pszMessage);

    TempFolder folder;
    // The subfolder does not exist, so the file cannot be created. Naming a file also takes the
    // record out of buffer output, while the DIB set above stays in use for all three runs.
    SetConverterFileName(pConverter.get(), folder.File(L"missing\\x.png"));
    EXPECT_EQ(PngDibWriteError, DibToPng(pConverter.get()));
    EXPECT_STREQ(L"Unable to write file", pConverter->m_pszMessage);

    SetConverterFileName(pConverter.get(), folder.File(L"x.png"));
    EXPECT_EQ(PngDibOk, DibToPng(pConverter.get()));
    // A successful run clears the message left by the failure before it.
    EXPECT_STREQ(L"", pConverter->m_pszMessage);
}
