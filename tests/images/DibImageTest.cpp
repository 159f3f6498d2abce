/*
 * Builds small images, BMP files and archive records in memory and checks what CDibImage makes of
 * them, from block layout and pixel access to file formats, drawing and GDI conversion. Store and
 * Load form the archive round trip; HeaderBytes, Concat and MakeBmp assemble sound or damaged
 * input, and TestLogHost shows which message a refusal logged. Canvas is the drawing target whose
 * pixels are read back. Several tests load bad data into an image that already holds pixels, so a
 * refusal must also empty it. Rectangles given to the image include their right and bottom edges.
 */
#include "Shared/images/DibImage.h"
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/core/Color.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "tests/core/TestLogHost.h"
#include "tests/images/ImageTestSupport.h"
#include "tests/images/RedBlueJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// The image's bytes of pixel (x, y) as a COLORREF, for comparing with a DC.
COLORREF ToColorRef(DWORD value)
{
    // Pixel values keep red in bits 16 to 23, a COLORREF keeps it in the low byte: 0xFF0000
    // becomes 0x0000FF.
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// The value goes in as it is, so a 32-bit image needs its alpha in the top byte: 0xFF123456 is
// opaque, 0x00123456 is not.
CDibImage SolidImage(int nWidth, int nHeight, WORD nBitCount, DWORD value)
{
    CDibImage image;
    image.Create(nWidth, nHeight, nBitCount);
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            image.SetPixelValue(x, y, value);
        }
    }
    return image;
}

Bytes Store(CDibImage& image)
{
    CMemFile file;
    {
        // The inner scope destroys the archive, which flushes its buffer, before the file's length
        // is taken.
        CArchive ar(&file, CArchive::store);
        image.Serialize(ar);
    }
    const UINT nLength = static_cast<UINT>(file.GetLength());
    // Detach hands the memory over to this function, which therefore frees it after copying.
    BYTE* pData = file.Detach();
    Bytes bytes(pData, pData + nLength);
    free(pData);
    return bytes;
}

// Loads the archive form; false when it throws.
bool Load(const Bytes& bytes, CDibImage& image)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try
    {
        image.Serialize(ar);
        return true;
    }
    catch (CArchiveException&)
    {
        // Only this exception counts as a refusal; another type leaves the function and fails the
        // test.
        return false;
    }
}

void AppendDword(Bytes& bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first, as the file formats store it: 0x00000428 gives 28 04 00 00.
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

Bytes HeaderBytes(LONG nWidth, LONG nHeight, WORD nBitCount, DWORD nCompression = BI_RGB, DWORD nSize = 40)
{
    BITMAPINFOHEADER header = {};
    // Changes the size field alone. The result is 40 bytes long even for nSize 124, so a caller
    // that claims a longer header appends the rest itself.
    header.biSize = nSize;
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biPlanes = 1;
    header.biBitCount = nBitCount;
    header.biCompression = nCompression;
    Bytes bytes(sizeof(header));
    memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

// A BMP file: file header (size = the whole length unless given), then the rest.
Bytes MakeBmp(const Bytes& rest, DWORD nOffBits = 54, int nSizeDelta = 0, WORD nType = 0x4D42)
{
    // The low byte comes first, so 0x4D42 is written as 42 4D, the letters BM.
    Bytes bmp = {static_cast<BYTE>(nType), static_cast<BYTE>(nType >> 8)};
    // The file header takes 14 bytes: type 2, size 4, reserved 4, offset 4. A nonzero nSizeDelta
    // makes the size field disagree with the real length.
    AppendDword(bmp, static_cast<DWORD>(14 + rest.size() + nSizeDelta));
    AppendDword(bmp, 0);
    // The default 54 is 14 bytes of file header plus 40 of info header, with no colour table
    // between them and the bits.
    AppendDword(bmp, nOffBits);
    bmp.insert(bmp.end(), rest.begin(), rest.end());
    return bmp;
}

// The first argument is taken by value, so the caller's bytes stay unchanged and can be reused in
// other cases.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 24-bit DIB section selected into a memory DC, filled with one colour.
class Canvas
{
public:
    Canvas(int nWidth, int nHeight, COLORREF crFill)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        m_hDC = ::CreateCompatibleDC(nullptr);
        void* pBits = nullptr;
        m_hBitmap = ::CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        // The previous bitmap is kept because the new one must be selected out before it can be
        // deleted.
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        HBRUSH hBrush = ::CreateSolidBrush(crFill);
        const RECT rc = {0, 0, nWidth, nHeight};
        ::FillRect(m_hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
    }

    // Undoes the constructor in reverse: deselect, delete the bitmap, delete the DC.
    ~Canvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_hDC; }
    // Takes top-down coordinates whatever the row order in memory, and answers a COLORREF.
    COLORREF Pixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

private:
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
};

// 2 x 1 pixels: red, blue.
const BYTE kRedBlueGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0xF0, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0A, 0x00, 0x3B,
};

} // namespace

TEST(DibImageLayout, StridesTablesAndSizes)
{
    // Rows are padded to four bytes: 3 pixels of 24 bits are 9 bytes, stored as 12; 33 pixels of 1
    // bit need 5 bytes, stored as 8.
    EXPECT_EQ(12u, GetDibRowStride(3, 24));
    EXPECT_EQ(8u, GetDibRowStride(33, 1));
    EXPECT_EQ(0u, GetDibPaletteSize(2));
    EXPECT_EQ(256u, GetDibPaletteSize(8));
    // Header 40, three colour masks 12, two table entries 8, and one row of 3 bytes padded to 4.
    EXPECT_EQ(40u + 12 + 8 + 4, GetPackedDibSize(1, 1, 24, 2, BI_BITFIELDS));
    // A row would take 12884901884 bytes, and INT_MAX such rows exceed 64 bits. The size then
    // saturates instead of wrapping to a small number that would pass a length check.
    EXPECT_EQ(ULLONG_MAX, GetPackedDibSize(INT_MAX, INT_MAX, 48, 0, BI_RGB));

    CDibImage image;
    ASSERT_TRUE(image.Create(5, 2, 8));
    EXPECT_EQ(256u, image.GetColorCount());
    // The bits start after the 40-byte header and 256 entries of 4 bytes: 40 + 1024 = 1064.
    EXPECT_EQ(1064, image.GetBits() - image.GetBlock());
    // Here biSizeImage holds the length of the whole block, header and table included, not just of
    // the bits.
    EXPECT_EQ(image.GetBlockSize(), image.GetHeader()->biSizeImage);
    EXPECT_EQ(0u, image.GetHeader()->biClrUsed);
    Bytes block(image.GetBlock(), image.GetBlock() + image.GetBlockSize());
    // A nonzero biClrUsed shortens the table, so the bits move up to 40 + 16 * 4 = 104. The block
    // keeps its old length, which is now more than needed and still accepted.
    reinterpret_cast<BITMAPINFOHEADER*>(block.data())->biClrUsed = 16;
    CDibImage sixteen;
    ASSERT_TRUE(sixteen.SetPackedDib(block.data(), block.size()));
    EXPECT_EQ(104, sixteen.GetBits() - sixteen.GetBlock());

    // The pixel address is top-down over bottom-up rows.
    CDibImage rows;
    rows.Create(3, 4, 24);
    // The top row is stored last: y 0 of four rows is stored row 3, at 3 * 12 bytes, and x 2 adds
    // 2 * 3.
    EXPECT_EQ(rows.GetBits() + 3 * 12 + 2 * 3, rows.GetPixelAddress(2, 0));
    EXPECT_EQ(nullptr, rows.GetPixelAddress(3, 0));
    EXPECT_EQ(nullptr, rows.GetPixelAddress(0, -1));
    // A refused Create also drops the 3 x 4 image that was there.
    EXPECT_FALSE(rows.Create(0, 4, 24));
    EXPECT_TRUE(rows.IsEmpty());
}

TEST(DibImageLayout, SetPackedDibChecksTheHeaderAndTheSize)
{
    const CDibImage source = MakePatternImage(4, 3, 24);
    // The block is 76 bytes: the 40-byte header and three rows of 12.
    const Bytes good(source.GetBlock(), source.GetBlock() + source.GetBlockSize());
    struct Case
    {
        // One case overwrites one header field and offers a changed length. The offsets are those
        // of BITMAPINFOHEADER: 4 width, 8 height, 14 bit count, 32 colours used.
        const char* pszName;
        size_t nOffset;
        LONG value;
        // Unsigned, so the -1 of the short case wraps and the sum with 76 comes out as 75.
        ULONGLONG nSizeDelta;
        bool bAccepted;
    };
    const Case cases[] = {
        {"as is", 0, 40, 0, true},     {"one byte short", 0, 40, static_cast<ULONGLONG>(-1), false},
        {"longer", 0, 40, 7, true},    {"header size", 0, 12, 0, false},
        {"no width", 4, 0, 0, false},  {"top-down", 8, -3, 0, false},
        {"48 bits", 14, 48, 0, false}, {"colours past the end", 32, 1000, 0, false},
    };
    for (const Case& c : cases)
    {
        Bytes block = good;
        // Eight spare bytes keep the case that claims 7 extra within the buffer.
        block.resize(block.size() + 8);
        // The bit count is a 2-byte field; copying four bytes there would also overwrite the start
        // of biCompression.
        memcpy(block.data() + c.nOffset, &c.value, c.nOffset == 14 ? 2 : 4);
        CDibImage image;
        EXPECT_EQ(c.bAccepted, image.SetPackedDib(block.data(), good.size() + c.nSizeDelta)) << c.pszName;
        EXPECT_EQ(c.bAccepted, image.IsValid()) << c.pszName;
    }
    CDibImage image;
    EXPECT_FALSE(image.SetPackedDib(nullptr, 100));
}

TEST(DibImage, CopiesCompareAndReallocate)
{
    CDibImage a = MakePatternImage(6, 5, 32);
    CDibImage b;
    b = a;
    EXPECT_TRUE(a.IsEqual(b));
    // Assignment to itself must not release the block before copying from it.
    b = b;
    EXPECT_TRUE(a.IsEqual(b));
    // The last pixel of the top-down order changes, so a comparison that stops early would miss
    // it.
    b.SetPixelValue(5, 4, 0);
    EXPECT_FALSE(a.IsEqual(b));
    CDibImage empty;
    EXPECT_FALSE(a.IsEqual(empty));
    EXPECT_TRUE(empty.IsEqual(CDibImage()));
    b = empty;
    EXPECT_TRUE(b.IsEmpty());
    b.CopyFrom(a);
    EXPECT_TRUE(a.IsEqual(b));

    const BYTE* pBlock = b.GetBlock();
    // Asking for the present size must leave the block where it is.
    b.Reallocate(b.GetBlockSize());
    EXPECT_EQ(pBlock, b.GetBlock());
    // Shrinking keeps the leading bytes: the header and the first 20 bytes after it.
    b.Reallocate(60);
    ASSERT_NE(nullptr, b.GetBlock());
    EXPECT_EQ(0, memcmp(a.GetBlock(), b.GetBlock(), 60));
    // Twenty bytes cannot hold the 40-byte header, so the image becomes empty.
    b.Reallocate(20);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(DibImage, PixelsAndPalette)
{
    CDibImage mono;
    mono.Create(10, 1, 1);
    RGBQUAD* pTable = mono.GetColorTable();
    pTable[0] = {0, 0, 0, 0};
    // RGBQUAD lists blue, green, red, reserved. The colour therefore reads as 0x102030, and the
    // reserved 0x77 must not show up in it.
    pTable[1] = {0x30, 0x20, 0x10, 0x77};
    // Ten 1-bit pixels take 2 bytes, padded to a row of 4.
    memset(mono.GetBits(), 0, 4);
    // Byte 1 holds pixels 8 to 15 from its high bit down: 0x80 is pixel 8, 0x40 pixel 9.
    mono.GetBits()[1] = 0x40; // pixel 9
    EXPECT_EQ(0x102030u, mono.GetPixel(9, 0));
    EXPECT_EQ(0u, mono.GetPixel(8, 0));
    // The table has entries 0 and 1; an index outside it answers white.
    EXPECT_EQ(0xFFFFFFu, mono.GetPaletteColor(2));
    EXPECT_EQ(0xFFFFFFu, mono.GetPaletteColor(-1));

    CDibImage rgb;
    rgb.Create(2, 2, 24);
    // A 24-bit pixel has no room for the top byte, so 0xAA is lost.
    rgb.SetPixel(1, 0, 0xAA112233);
    EXPECT_EQ(0x112233u, rgb.GetPixel(1, 0));
    // Blue comes first in memory.
    EXPECT_EQ(0x33, rgb.GetPixelAddress(1, 0)[0]);
    rgb.SetPixel(2, 0, 0xFFFFFF); // outside: nothing is written
    rgb.SetPixelValue(-1, 0, 0xFFFFFF);
    // Reading outside the image gives 0, which is also how black reads.
    EXPECT_EQ(0u, rgb.GetPixel(2, 0));

    CDibImage alpha = SolidImage(3, 3, 32, 0xFF123456);
    // A 32-bit image whose pixels are fully opaque counts as having no alpha; one pixel at 0xFE is
    // enough to change that.
    EXPECT_FALSE(alpha.HasAlpha());
    alpha.SetPixelValue(2, 2, 0xFE123456);
    EXPECT_TRUE(alpha.HasAlpha());
    EXPECT_EQ(0xFE123456u, alpha.GetPixel(2, 2));
    EXPECT_FALSE(rgb.HasAlpha());
}

TEST(DibImage, CropsAndConvertsDepths)
{
    const CDibImage source = MakePatternImage(8, 6, 32);
    CDibImage crop;
    // Both edges belong to the crop: columns 2 to 4 make a width of 3, rows 1 to 4 a height of 4.
    ASSERT_TRUE(crop.CreateCrop(source, RECT{2, 1, 4, 4}));
    EXPECT_EQ(3, crop.GetWidth());
    EXPECT_EQ(4, crop.GetHeight());
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            EXPECT_EQ(source.GetPixel(x + 2, y + 1), crop.GetPixel(x, y));
        }
    }
    // Column 8 is one past the last, 7. The crop is refused as a whole, not clipped, and the
    // earlier result is dropped.
    EXPECT_FALSE(crop.CreateCrop(source, RECT{2, 1, 8, 4}));
    EXPECT_TRUE(crop.IsEmpty());
    // Left lies to the right of right, so the rectangle is empty.
    EXPECT_FALSE(crop.CreateCrop(source, RECT{3, 1, 2, 4}));

    CDibImage rgb;
    ASSERT_TRUE(rgb.CreateAs24Bit(source));
    EXPECT_EQ(24, rgb.GetBitCount());
    EXPECT_EQ(source.GetPixel(7, 5) & 0xFFFFFF, rgb.GetPixel(7, 5));
    CDibImage rgba;
    ASSERT_TRUE(rgba.CreateAs32Bit(rgb));
    EXPECT_EQ(rgb.GetPixel(3, 3), rgba.GetPixel(3, 3)); // alpha 0

    CDibImage palette;
    palette.Create(2, 2, 8);
    // Palette images are not converted. Unlike a refused crop, this refusal leaves the target's
    // earlier 24-bit image in place.
    EXPECT_FALSE(rgb.CreateAs24Bit(palette));
    EXPECT_EQ(24, rgb.GetBitCount());
    EXPECT_FALSE(palette.ConvertTo24Bit());

    CDibImage converted = source;
    // Converting in place must give the same block as CreateAs24Bit gave from the same source.
    EXPECT_TRUE(converted.ConvertTo24Bit());
    EXPECT_TRUE(converted.IsEqual(rgb));
}

TEST(DibImage, ResamplesByBoxAndByArea)
{
    // Shrinking averages whole blocks.
    CDibImage big;
    big.Create(100, 100, 24);
    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            // A checkerboard, so a 2 x 2 block holds two pixels of either colour. The averages are
            // (10 + 20) / 2 = 15, (20 + 30) / 2 = 25 and (40 + 50) / 2 = 45, which is 0x0F192D.
            big.SetPixelValue(x, y, (x + y) % 2 == 0 ? 0x0A1428 : 0x141E32);
        }
    }
    CDibImage small;
    ASSERT_TRUE(small.CreateResampled(big, 50, 50));
    EXPECT_EQ(24, small.GetBitCount());
    EXPECT_EQ(0x0F192Du, small.GetPixel(0, 0));
    // The far corner shows that the last block is averaged over its own pixels too.
    EXPECT_EQ(0x0F192Du, small.GetPixel(49, 49));

    // Same size: every pixel copied.
    const CDibImage pattern = MakePatternImage(9, 7, 32);
    CDibImage same;
    ASSERT_TRUE(same.CreateResampled(pattern, 9, 7));
    EXPECT_TRUE(SameBits(pattern, same));

    // Growing weighs the overlapped pixels: 0 and 200 become 0, ~120, 200.
    CDibImage pair;
    pair.Create(2, 1, 24);
    pair.SetPixelValue(0, 0, 0);
    pair.SetPixelValue(1, 0, 0xC8C8C8);
    CDibImage grown;
    ASSERT_TRUE(grown.CreateResampled(pair, 3, 1));
    EXPECT_EQ(0u, grown.GetPixel(0, 0));
    EXPECT_NEAR(120, static_cast<int>(grown.GetPixel(1, 0) & 0xFF), 1);
    EXPECT_EQ(0xC8C8C8u, grown.GetPixel(2, 0));

    // Palette images resample into 24-bit colour.
    CDibImage red;
    red.Create(4, 4, 8);
    memset(red.GetColorTable(), 0, 256 * 4);
    // Third in RGBQUAD is red, so index 3 is pure red while the other entries stay black.
    red.GetColorTable()[3] = {0, 0, 255, 0};
    // Four 8-bit pixels fill a row without padding, so the image has 16 bytes of bits.
    memset(red.GetBits(), 3, 16);
    CDibImage redGrown;
    ASSERT_TRUE(redGrown.CreateResampled(red, 10, 10));
    EXPECT_EQ(0xFF0000u, redGrown.GetPixel(5, 5));

    // A zero width is refused, and the earlier 10 x 10 result goes with it.
    EXPECT_FALSE(redGrown.CreateResampled(red, 0, 10));
    EXPECT_FALSE(redGrown.IsValid());
}

TEST(DibImageArchive, RoundTripsAndDropsOpaqueAlpha)
{
    CDibImage rgb = MakePatternImage(7, 3, 24);
    CDibImage back;
    ASSERT_TRUE(Load(Store(rgb), back));
    EXPECT_TRUE(rgb.IsEqual(back));

    CDibImage palette;
    palette.Create(9, 2, 1);
    // The bits follow the table directly, so one memset covers both. Nine 1-bit pixels take 2
    // bytes, padded to 4 in either row.
    memset(palette.GetColorTable(), 0x5A, 8 + 2 * 4); // table and both rows
    ASSERT_TRUE(Load(Store(palette), back));
    EXPECT_TRUE(palette.IsEqual(back));

    CDibImage rgba = MakePatternImage(4, 4, 32);
    ASSERT_TRUE(Load(Store(rgba), back));
    EXPECT_TRUE(rgba.IsEqual(back));

    // With alpha 255 throughout, the top byte carries no information: the image comes back with 24
    // bits and the same colours.
    CDibImage opaque = SolidImage(4, 4, 32, 0xFF405060);
    ASSERT_TRUE(Load(Store(opaque), back));
    EXPECT_EQ(24, back.GetBitCount());
    EXPECT_EQ(0x405060u, back.GetPixel(3, 3));

    CDibImage empty;
    const Bytes stored = Store(empty);
    // An empty image is stored as a single zero DWORD, and loading it empties a target that held
    // pixels.
    EXPECT_EQ(Bytes(4, 0), stored);
    ASSERT_TRUE(Load(stored, back));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(DibImageArchive, RefusesShortAndInconsistentRecords)
{
    TestLogHost host;
    // Header-and-bits form: biSize first, no colour table, exactly the bits.
    Bytes record = Concat(HeaderBytes(3, 2, 24), Bytes(24, 0x42)); // rows of 12 bytes
    CDibImage image;
    ASSERT_TRUE(Load(record, image));
    EXPECT_EQ(0x424242u, image.GetPixel(2, 1));
    // With 23 of the 24 bytes left the record is refused, and the image loaded just before is
    // emptied.
    record.pop_back();
    EXPECT_FALSE(Load(record, image));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(host.LogContains(L"deviceDependantBitmap bits data size is incorrect (expected size = 24, actual "
                                 L"size = 23)."));

    // A header that claims far more rows than follow is refused before any allocation.
    EXPECT_FALSE(Load(Concat(HeaderBytes(30000, 30000, 32), Bytes(64)), image));
    // 30000 * 4 * 30000 is 3600000000, which the message shows as a signed 32-bit number: minus
    // 4294967296 gives -694967296.
    EXPECT_TRUE(host.LogContains(L"(expected size = -694967296, actual size = 64)."));

    // The first four bytes are read as biSize, which leaves 36 header bytes to come; four are
    // there.
    EXPECT_FALSE(Load(Bytes({40, 0, 0, 0, 5, 0, 0, 0}), image));
    EXPECT_TRUE(host.LogContains(L"header size is incorrect (expected size = 36, actual size = 4)."));

    EXPECT_FALSE(Load(Concat(HeaderBytes(3, 2, 24, BI_BITFIELDS), Bytes(28)), image));

    // Packed form: N larger than the data, N smaller than the header computes.
    const CDibImage source = MakePatternImage(5, 5, 24);
    Bytes packed;
    // This form starts with the block's length, where the other starts with biSize. Five pixels
    // take 15 bytes, padded to 16, so the block is 40 + 5 * 16 = 120.
    AppendDword(packed, static_cast<DWORD>(source.GetBlockSize()));
    packed.insert(packed.end(), source.GetBlock(), source.GetBlock() + source.GetBlockSize());
    ASSERT_TRUE(Load(packed, image));
    EXPECT_TRUE(source.IsEqual(image));
    Bytes tooLong = packed;
    // Raises the stored length from 120 to 121 without a carry, so one byte is missing.
    tooLong[0] += 1;
    EXPECT_FALSE(Load(tooLong, image));
    EXPECT_TRUE(host.LogContains(L"deviceDependantBitmap size is incorrect (expected size = 121, actual size = 120)."));
    Bytes tooShort = packed;
    // A length of 119 is available in full, but the header's own dimensions need 120.
    tooShort[0] -= 1;
    EXPECT_FALSE(Load(tooShort, image));
    EXPECT_TRUE(image.IsEmpty());
    Bytes badHeader = packed;
    // Byte 4 is the low byte of biSize, right after the length. A header size of 41 is refused.
    badHeader[4] = 41;
    EXPECT_FALSE(Load(badHeader, image));
}

TEST(DibImageArchive, TwoBitImagesWidenAndOtherUnusualDepthsAreRefused)
{
    // 5 x 2 pixels of 2 bits, rows of 4 bytes, bottom row first:
    // bottom 0, 1, 2, 3, 2; top 3, 2, 1, 0, 0.
    const Bytes bits = {0x1B, 0x80, 0, 0, 0xE4, 0x00, 0, 0};
    CDibImage grey;
    // A byte holds four pixels from its high bits down: 0x1B is 00 01 10 11, so 0, 1, 2, 3, and
    // the 10 at the top of 0x80 is the fifth pixel, 2.
    ASSERT_TRUE(Load(Concat(HeaderBytes(5, 2, 2), bits), grey));
    EXPECT_EQ(4, grey.GetBitCount());
    // Without a colour table the four indices are grey levels.
    const Bytes greyPixels = {255, 255, 255, 255, 170, 170, 170, 255, 85,  85,  85,  255, 0,  0,
                              0,   255, 0,   0,   0,   255, 0,   0,   0,   255, 85,  85,  85, 255,
                              170, 170, 170, 255, 255, 255, 255, 255, 170, 170, 170, 255};
    // An index times 85 gives its grey: 0, 85, 170, 255. The list runs top row first, so it begins
    // with index 3, white.
    EXPECT_EQ(greyPixels, ImageToRgba(grey));

    // The packed form keeps its colour table; entries it lacks are black.
    Bytes block = HeaderBytes(5, 2, 2);
    // Byte 32 is the low byte of biClrUsed. Two bits allow four indices, and three entries follow.
    block[32] = 3; // biClrUsed
    // Written low byte first, the entries are blue, green and red for indices 0, 1 and 2.
    AppendDword(block, 0x0000FF);
    AppendDword(block, 0x00FF00);
    AppendDword(block, 0xFF0000);
    block.insert(block.end(), bits.begin(), bits.end());
    Bytes packed;
    AppendDword(packed, static_cast<DWORD>(block.size()));
    packed.insert(packed.end(), block.begin(), block.end());
    CDibImage coloured;
    ASSERT_TRUE(Load(packed, coloured));
    EXPECT_EQ(4, coloured.GetBitCount());
    EXPECT_EQ(0x0000FFu, coloured.GetPaletteColor(0));
    EXPECT_EQ(0xFF0000u, coloured.GetPaletteColor(2));
    // Index 3 has no entry of its own in the record, yet pixels use it, so its colour has to be
    // defined.
    EXPECT_EQ(0u, coloured.GetPaletteColor(3));
    CDibImage fromBlock;
    // The same block given directly must widen just as it does through the archive.
    ASSERT_TRUE(fromBlock.SetPackedDib(block.data(), block.size()));
    EXPECT_TRUE(coloured.IsEqual(fromBlock));

    // Both draw and save as PNG.
    Canvas canvas(5, 2, RGB(9, 9, 9));
    coloured.Draw(canvas.Dc(), 0, 0);
    // The top row is 3, 2, 1, 0, 0, so x 0 shows the added black and x 2 shows green. In the
    // bottom row, 0, 1, 2, 3, 2, green is at x 1 and red at x 2.
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(0, 0));
    EXPECT_EQ(RGB(0, 255, 0), canvas.Pixel(2, 0));
    EXPECT_EQ(RGB(0, 255, 0), canvas.Pixel(1, 1));
    EXPECT_EQ(RGB(255, 0, 0), canvas.Pixel(2, 1));
    CChunkedBuffer buffer;
    EXPECT_TRUE(grey.SavePngToBuffer(buffer));
    EXPECT_TRUE(coloured.SavePngToBuffer(buffer));

    // Depths that nothing can draw are refused, in both forms.
    for (WORD nBitCount : {WORD(3), WORD(5), WORD(15), WORD(20), WORD(48)})
    {
        // The bits have exactly the length the dimensions ask for, so the depth is what remains to
        // be refused.
        const Bytes record = Concat(HeaderBytes(4, 2, nBitCount), Bytes(GetDibBitsSize(4, 2, nBitCount), 0));
        CDibImage image;
        EXPECT_FALSE(Load(record, image)) << nBitCount;
        EXPECT_TRUE(image.IsEmpty()) << nBitCount;
        Bytes odd;
        // Prefixing the same bytes with their length turns the record into the packed form.
        AppendDword(odd, static_cast<DWORD>(record.size()));
        odd.insert(odd.end(), record.begin(), record.end());
        EXPECT_FALSE(Load(odd, image)) << nBitCount;
        EXPECT_TRUE(image.IsEmpty()) << nBitCount;
        EXPECT_FALSE(image.SetPackedDib(record.data(), record.size())) << nBitCount;
    }
}

TEST(DibImageBmp, LoadsPlainBmpsAndRefusesOthers)
{
    const Bytes bits24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    const Bytes good = MakeBmp(Concat(HeaderBytes(2, 2, 24), bits24));
    CDibImage image;
    ASSERT_TRUE(image.LoadBmpFromMemory(good.data(), good.size()));
    // The first stored row is the bottom one, y 1. Its bytes 1, 2, 3 are blue, green, red, hence
    // 0x030201; two padding bytes end the row.
    EXPECT_EQ(0x030201u, image.GetPixel(0, 1));
    EXPECT_EQ(0x0C0B0Au, image.GetPixel(1, 0));

    Bytes bits32(2 * 2 * 4, 0x80);
    const Bytes deep = MakeBmp(Concat(HeaderBytes(2, 2, 32), bits32));
    ASSERT_TRUE(image.LoadBmpFromMemory(deep.data(), deep.size()));
    // A 32-bit BMP is reduced to 24 bits, so the fourth byte, 0x80 here, does not become alpha.
    EXPECT_EQ(24, image.GetBitCount());

    struct Case
    {
        const char* pszName;
        Bytes bmp;
        // A part of the message that must appear in the log, so a file refused for another reason
        // fails the case.
        const wchar_t* pszLogged;
    };
    const wchar_t* const kHeaderIncorrect =
        L"Error on reading deviceDependantBitmap - deviceDependantBitmap file header is incorrect.";
    // The byte counts after biSize has been read: the cut header has 9 - 4 = 5 left, the cut V5
    // header 40 + 60 - 4 = 96. For 100000 x 100000 the bits need 30000000000 bytes, which prints
    // as -64771072 in signed 32 bits. Offset 1078 is 54 + 256 * 4, room for a table that a 24-bit
    // image does not have.
    const Case cases[] = {
        {"short file header", Bytes(good.begin(), good.begin() + 13),
         L"Error on reading deviceDependantBitmap - deviceDependantBitmap file header size incorrect."},
        {"signature", MakeBmp(Concat(HeaderBytes(2, 2, 24), bits24), 54, 0, 0x4D43), kHeaderIncorrect},
        {"size field", MakeBmp(Concat(HeaderBytes(2, 2, 24), bits24), 54, 1), kHeaderIncorrect},
        {"colour table", MakeBmp(Concat(HeaderBytes(2, 2, 24), bits24), 1078), kHeaderIncorrect},
        {"bits cut", MakeBmp(Concat(HeaderBytes(2, 2, 24), Bytes(bits24.begin(), bits24.end() - 1))),
         L"bits data size is incorrect (expected size = 16, actual size = 15)."},
        {"huge dimensions", MakeBmp(Concat(HeaderBytes(100000, 100000, 24), bits24)),
         L"bits data size is incorrect (expected size = -64771072, actual size = 16)."},
        {"header cut", MakeBmp(Bytes({40, 0, 0, 0, 2, 0, 0, 0, 2})),
         L"header size is incorrect (expected size = 36, actual size = 5)."},
        {"V5 header", MakeBmp(Concat(HeaderBytes(2, 2, 24, BI_RGB, 124), Bytes(100))), L"general exception"},
        {"V5 header cut", MakeBmp(Concat(HeaderBytes(2, 2, 24, BI_RGB, 124), Bytes(60))),
         L"deviceDependantBitmap size is incorrect (expected size = 124, actual size = 96)."},
        {"top-down", MakeBmp(Concat(HeaderBytes(2, -2, 24), bits24)), L"general exception"},
        {"no planes",
         MakeBmp(Concat(
             []
             {
                 Bytes h = HeaderBytes(2, 2, 24);
                 // Byte 12 is the low byte of biPlanes, which has to be 1.
                 h[12] = 0;
                 return h;
             }(),
             bits24)),
         L"general exception"},
        {"bit fields", MakeBmp(Concat(HeaderBytes(2, 2, 32, BI_BITFIELDS), Bytes(28))), L"general exception"},
    };
    for (const Case& c : cases)
    {
        // A new host for every case, so a message logged by an earlier one cannot satisfy the
        // check.
        TestLogHost host;
        // Starts with pixels, so being empty afterwards proves that the failed load cleared them.
        CDibImage refused = MakePatternImage(2, 2, 24);
        EXPECT_FALSE(refused.LoadBmpFromMemory(c.bmp.data(), c.bmp.size())) << c.pszName;
        EXPECT_TRUE(refused.IsEmpty()) << c.pszName;
        EXPECT_TRUE(host.LogContains(c.pszLogged)) << c.pszName;
    }
    EXPECT_FALSE(image.LoadBmpFromMemory(nullptr, 0));

    TestLogHost host;
    TempFolder folder;
    const CString strPath = folder.File(L"plain.bmp");
    CChunkedBuffer file;
    file.AppendBlock(good.data(), static_cast<UINT32>(good.size()));
    ASSERT_TRUE(file.SaveToFile(strPath));
    ASSERT_TRUE(image.LoadBmpFile(strPath));
    EXPECT_EQ(0x0C0B0Au, image.GetPixel(1, 0));
    EXPECT_FALSE(image.LoadBmpFile(folder.File(L"missing.bmp")));
    EXPECT_TRUE(host.LogContains(L"Error: Cannot load deviceDependantBitmap file - general exception."));
}

TEST(DibImagePng, RoundTripsThroughBuffersAndFiles)
{
    TempFolder folder;
    for (WORD nBitCount : {WORD(24), WORD(32)})
    {
        const CDibImage image = MakePatternImage(13, 9, nBitCount, nBitCount);
        CChunkedBuffer buffer;
        ASSERT_TRUE(image.SavePngToBuffer(buffer));
        const Bytes png = ToBytes(buffer);
        CDibImage back;
        ASSERT_TRUE(back.LoadPngFromMemory(png.data(), png.size()));
        EXPECT_TRUE(SameBits(image, back)) << nBitCount;

        // Separate names keep the 24-bit file from being overwritten by the 32-bit one.
        const CString strPath = folder.File(nBitCount == 24 ? L"rgb.png" : L"rgba.png");
        ASSERT_TRUE(image.SavePngFile(strPath));
        CDibImage fromFile;
        ASSERT_TRUE(fromFile.LoadPngFile(strPath));
        EXPECT_TRUE(SameBits(image, fromFile)) << nBitCount;
    }

    // A 32-bit BI_BITFIELDS image goes out through a plain 32-bit copy.
    const CDibImage plain = MakePatternImage(3, 3, 32);
    // Copies the 40-byte header alone; the three masks have to go between it and the bits.
    Bytes block(plain.GetBlock(), plain.GetBlock() + 40);
    reinterpret_cast<BITMAPINFOHEADER*>(block.data())->biCompression = BI_BITFIELDS;
    // Red, green and blue masks in the order BI_BITFIELDS expects. They describe the usual 32-bit
    // layout, so the saved pixels must equal the plain image's.
    AppendDword(block, 0xFF0000);
    AppendDword(block, 0xFF00);
    AppendDword(block, 0xFF);
    // Three rows of three 4-byte pixels, 36 bytes without padding.
    block.insert(block.end(), plain.GetBits(), plain.GetBits() + 36);
    CDibImage masked;
    ASSERT_TRUE(masked.SetPackedDib(block.data(), block.size()));
    CChunkedBuffer buffer;
    ASSERT_TRUE(masked.SavePngToBuffer(buffer));
    const Bytes png = ToBytes(buffer);
    CDibImage back;
    ASSERT_TRUE(back.LoadPngFromMemory(png.data(), png.size()));
    EXPECT_TRUE(SameBits(plain, back));
}

TEST(DibImagePng, ReportsFailures)
{
    TempFolder folder;
    const CDibImage image = MakePatternImage(4, 4, 24);
    // The subfolder does not exist, so the file cannot be created; the next line shows that the
    // same image saves under a good path.
    EXPECT_FALSE(image.SavePngFile(folder.File(L"no folder\\x.png")));
    EXPECT_TRUE(image.SavePngFile(folder.File(L"x.png")));

    // A 48-bit image is valid but has no PNG form: the buffer is left empty.
    CDibImage deep;
    // Create accepts 48 bits, although SetPackedDib refuses that depth.
    deep.Create(2, 2, 48);
    CChunkedBuffer buffer;
    // Old content in the buffer, so a size of 0 proves that the failed save cleared it.
    buffer.AppendBlock("old", 3);
    EXPECT_FALSE(deep.SavePngToBuffer(buffer));
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_FALSE(CDibImage().SavePngToBuffer(buffer));

    CDibImage loaded = MakePatternImage(2, 2, 24);
    EXPECT_FALSE(loaded.LoadPngFromMemory("not a png", 9));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(loaded.LoadPngFile(folder.File(L"missing.png")));
    EXPECT_FALSE(loaded.LoadPngResource(4242));
}

TEST(DibImagePicture, LoadsJpegThroughTheSystemPictureLoader)
{
    // The system picture loader works through COM, which the thread has to initialise first; the
    // call at the end balances it.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    CDibImage image;
    ASSERT_TRUE(image.LoadPictureFromMemory(kRedBlueJpeg, sizeof(kRedBlueJpeg)));
    EXPECT_EQ(16, image.GetWidth());
    EXPECT_EQ(8, image.GetHeight());
    EXPECT_EQ(24, image.GetBitCount());
    // Both samples lie well inside their halves of the 16 x 8 picture. JPEG is lossy, so the
    // channels are checked against limits and not exact values.
    const DWORD left = image.GetPixel(2, 2);
    const DWORD right = image.GetPixel(13, 5);
    EXPECT_GT((left >> 16) & 0xFF, 200u);
    EXPECT_LT(left & 0xFF, 50u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_LT((right >> 16) & 0xFF, 50u);

    TempFolder folder;
    CChunkedBuffer file;
    file.AppendBlock(kRedBlueJpeg, sizeof(kRedBlueJpeg));
    ASSERT_TRUE(file.SaveToFile(folder.File(L"red-blue.jpg")));
    CDibImage fromFile;
    ASSERT_TRUE(fromFile.LoadPictureFile(folder.File(L"red-blue.jpg")));
    EXPECT_TRUE(SameBits(image, fromFile));

    EXPECT_FALSE(fromFile.LoadPictureFromMemory("garbage!", 8));
    EXPECT_TRUE(fromFile.IsEmpty());
    EXPECT_FALSE(fromFile.LoadPictureFile(folder.File(L"missing.jpg")));
    ::OleUninitialize();
}

TEST(DibImagePicture, LoadsGifThroughTheGifDecoder)
{
    TestLogHost host;
    CDibImage image;
    ASSERT_TRUE(image.LoadGifFromMemory(kRedBlueGif, sizeof(kRedBlueGif)));
    EXPECT_EQ(24, image.GetBitCount());
    EXPECT_EQ(0xFF0000u, image.GetPixel(0, 0));
    EXPECT_EQ(0x0000FFu, image.GetPixel(1, 0));

    // Zero bytes in memory are refused without a log line, whereas an empty file is reported
    // further down.
    EXPECT_FALSE(image.LoadGifFromMemory(kRedBlueGif, 0));
    EXPECT_FALSE(host.LogContains(L"GIF file"));
    // The signature is right but the data ends within the header, so the decoder itself has to
    // fail.
    EXPECT_FALSE(image.LoadGifFromMemory("GIF89a??", 8));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(host.LogContains(L"Error: Cannot load GIF file - file loading error."));

    TempFolder folder;
    CChunkedBuffer file;
    // Nothing has been appended yet, so this writes a file of length 0.
    ASSERT_TRUE(file.SaveToFile(folder.File(L"empty.gif")));
    EXPECT_FALSE(image.LoadGifFile(folder.File(L"empty.gif")));
    EXPECT_TRUE(host.LogContains(L"Error: Cannot load GIF file - the file is empty."));
    // The buffer was still empty, so the second file holds exactly the GIF's bytes.
    file.AppendBlock(kRedBlueGif, sizeof(kRedBlueGif));
    ASSERT_TRUE(file.SaveToFile(folder.File(L"red-blue.gif")));
    EXPECT_TRUE(image.LoadGifFile(folder.File(L"red-blue.gif")));
    EXPECT_EQ(2, image.GetWidth());
}

TEST(DibImageDraw, DrawsPlainZoomedAndPartly)
{
    const CDibImage red = SolidImage(10, 10, 24, 0xFF0000);
    Canvas canvas(32, 32, RGB(255, 255, 255));
    // Zoom 2 turns 10 x 10 pixels into 20 x 20. From (1, 1) they cover 1 to 20, and 21 keeps the
    // background.
    red.Draw(canvas.Dc(), 1, 1, 2);
    EXPECT_EQ(RGB(255, 0, 0), canvas.Pixel(1, 1));
    EXPECT_EQ(RGB(255, 0, 0), canvas.Pixel(20, 20));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(21, 21));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(0, 0));

    const CDibImage pattern = MakePatternImage(8, 8, 24);
    Canvas part(8, 8, RGB(0, 0, 0));
    // Takes columns 2 to 4 and rows 3 to 5, a 3 x 3 part, so (3, 3) on the canvas stays black.
    pattern.DrawPart(part.Dc(), 0, 0, RECT{2, 3, 4, 5}, nullptr, 1);
    EXPECT_EQ(ToColorRef(pattern.GetPixel(2, 3)), part.Pixel(0, 0));
    EXPECT_EQ(ToColorRef(pattern.GetPixel(4, 5)), part.Pixel(2, 2));
    EXPECT_EQ(RGB(0, 0, 0), part.Pixel(3, 3));

    Canvas stretched(8, 8, RGB(0, 0, 0));
    // The source rectangle comes first: 2 x 2 pixels fill 4 x 4, so (3, 3) shows source pixel (1,
    // 1) and column 4 is untouched.
    pattern.StretchDraw(stretched.Dc(), RECT{0, 0, 1, 1}, RECT{0, 0, 3, 3}, false, nullptr);
    EXPECT_EQ(ToColorRef(pattern.GetPixel(1, 1)), stretched.Pixel(3, 3));
    EXPECT_EQ(RGB(0, 0, 0), stretched.Pixel(4, 4));
}

TEST(DibImageDraw, BlendsWithAlphaAndWithAKeyColour)
{
    CDibImage rgba;
    rgba.Create(3, 1, 32);
    rgba.SetPixelValue(0, 0, 0x80C86432); // alpha 128
    rgba.SetPixelValue(1, 0, 0x00FFFFFF); // alpha 0
    rgba.SetPixelValue(2, 0, 0xFF0A0B0C);
    const COLORREF background = RGB(100, 50, 20);
    DibBlendParams params;
    params.m_bUseAlpha = 1;
    // With a background given, the blend uses this colour and not the black of the canvas, as the
    // fully transparent second pixel shows.
    params.m_pBackground = &background;
    Canvas canvas(3, 1, RGB(0, 0, 0));
    rgba.DrawBlended(canvas.Dc(), RECT{0, 0, 2, 0}, RECT{0, 0, 2, 0}, &params);
    // The weights are alpha and 255 - alpha, with a shift by 8 as the division. For red, 25600 +
    // 12700 = 38300 gives 149.
    EXPECT_EQ(RGB((200 * 128 + 100 * 127) >> 8, (100 * 128 + 50 * 127) >> 8, (50 * 128 + 20 * 127) >> 8),
              canvas.Pixel(0, 0));
    EXPECT_EQ(background, canvas.Pixel(1, 0));
    // Opaque pixels are copied: the weighted formula would turn 10 into 10 * 255 >> 8 = 9.
    EXPECT_EQ(RGB(10, 11, 12), canvas.Pixel(2, 0));

    // Over the destination with 50 % extra transparency: alpha 255 becomes 127.
    Canvas faded(1, 1, RGB(0, 0, 0));
    DibBlendParams fade;
    fade.m_bUseAlpha = 1;
    fade.m_nExtraTransparency = 50;
    // Draws source pixel 2 alone. No background is set, so the black canvas is blended with, and
    // red becomes 1270 >> 8 = 4.
    rgba.DrawBlended(faded.Dc(), RECT{2, 0, 2, 0}, RECT{0, 0, 0, 0}, &fade);
    EXPECT_EQ(RGB((10 * 127) >> 8, (11 * 127) >> 8, (12 * 127) >> 8), faded.Pixel(0, 0));

    // Key white over black: the key stays transparent, near-white greys fade
    // toward black by their distance, colours are copied.
    // The fade rounds as CColor::BlendTo does: 251 by 13 % toward 0 is 219.
    CDibImage keyed;
    keyed.Create(4, 1, 24);
    keyed.SetPixelValue(0, 0, 0xFAFAFA);
    // Near the key colour but not grey, so it must arrive unchanged.
    keyed.SetPixelValue(1, 0, 0xFAF0FA);
    keyed.SetPixelValue(2, 0, 0xFFFFFF);
    keyed.SetPixelValue(3, 0, 0xFBFBFB);
    DibBlendParams key;
    key.SetKeyColor(RGB(255, 255, 255));
    Canvas keyCanvas(4, 1, RGB(0, 0, 0));
    keyed.DrawBlended(keyCanvas.Dc(), RECT{0, 0, 3, 0}, RECT{0, 0, 3, 0}, &key);
    EXPECT_EQ(RGB(210, 210, 210), keyCanvas.Pixel(0, 0));
    EXPECT_EQ(RGB(250, 240, 250), keyCanvas.Pixel(1, 0));
    EXPECT_EQ(RGB(0, 0, 0), keyCanvas.Pixel(2, 0));
    CColor faded251(251, 251, 251);
    faded251.BlendTo(RGB(0, 0, 0), 13);
    EXPECT_EQ(RGB(219, 219, 219), static_cast<COLORREF>(faded251));
    // Ties the drawing to CColor::BlendTo itself, so a change of rounding in one of them shows up
    // here.
    EXPECT_EQ(static_cast<COLORREF>(faded251), keyCanvas.Pixel(3, 0));

    // A source rectangle outside the image draws nothing.
    keyed.DrawBlended(keyCanvas.Dc(), RECT{0, 0, 4, 0}, RECT{0, 0, 3, 0}, nullptr);
    // Column 4 lies past the last, 3. Pixel 2 of the image is white and no key is given, so a
    // drawing clipped to the image would have replaced this black.
    EXPECT_EQ(RGB(0, 0, 0), keyCanvas.Pixel(2, 0));
}

TEST(DibImageGdi, BitmapsAndMetafiles)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(nullptr, hBitmap);
    BYTE* pRows = static_cast<BYTE*>(pBits);
    for (int i = 0; i < 24; ++i)
    {
        // Two rows of 12 bytes. The largest value is 230, so none wraps and every byte is
        // distinct.
        pRows[i] = static_cast<BYTE>(i * 10);
    }
    CDibImage image;
    const bool bTaken = image.CreateFromBitmap(hBitmap);
    // Rows of 9 pixel bytes and 3 padding bytes.
    const bool bSameRows =
        bTaken && memcmp(pRows, image.GetBits(), 9) == 0 && memcmp(pRows + 12, image.GetBits() + 12, 9) == 0;
    ::DeleteObject(hBitmap);
    // Checked after the bitmap is deleted, so a failure here does not leak it; the comparison
    // above had to come earlier, while the bitmap still owned its bits.
    ASSERT_TRUE(bTaken);
    EXPECT_EQ(3, image.GetWidth());
    EXPECT_EQ(24, image.GetBitCount());
    EXPECT_TRUE(bSameRows);
    // y 1 is the first stored row, and x 1 starts at byte 3: 30, 40, 50 are blue, green, red,
    // hence 0x32281E.
    EXPECT_EQ(0x32281Eu, image.GetPixel(1, 1));

    const CDibImage red = SolidImage(4, 4, 24, 0xFF0000);
    CByteBuffer metafile;
    ASSERT_TRUE(red.GetMetafileBits(metafile, MM_ANISOTROPIC));
    CDibImage played;
    ASSERT_TRUE(played.CreateFromMetafile(metafile.GetData(), static_cast<UINT>(metafile.GetSize()), 4, 4));
    EXPECT_EQ(4, played.GetWidth());
    // The mask drops the top byte, so the check does not depend on its value.
    EXPECT_EQ(0xFF0000u, played.GetPixel(1, 1) & 0xFFFFFF);
    // Four bytes are no metafile; the failure must also clear the picture played before.
    EXPECT_FALSE(played.CreateFromMetafile("junk", 4, 4, 4));
    EXPECT_TRUE(played.IsEmpty());
}

TEST(DibImageMetafile, AHugeRequestedSizeIsPlayedSmallerWithItsAspectRatio)
{
    const CDibImage red = SolidImage(4, 4, 24, 0xFF0000);
    CByteBuffer metafile;
    ASSERT_TRUE(red.GetMetafileBits(metafile, MM_ANISOTROPIC));
    const struct
    {
        int cx;
        // The second case asks for 20000000 pixels, over the limit of 16777216, and is also wider
        // than 16384. The other two exceed the pixel limit many times over.
        int cy;
    } cases[] = {{32768, 32767}, {200000, 100}, {100000, 100000}};
    for (const auto& c : cases)
    {
        CDibImage played;
        ASSERT_TRUE(played.CreateFromMetafile(metafile.GetData(), static_cast<UINT>(metafile.GetSize()), c.cx, c.cy))
            << c.cx << "x" << c.cy;
        // Widened before multiplying, since the product of two int sizes could overflow.
        const LONGLONG nPixels = static_cast<LONGLONG>(played.GetWidth()) * played.GetHeight();
        EXPECT_LE(nPixels, 4096LL * 4096LL) << c.cx << "x" << c.cy;
        EXPECT_LE(played.GetWidth(), 16384);
        const double requested = static_cast<double>(c.cx) / c.cy;
        const double got = static_cast<double>(played.GetWidth()) / played.GetHeight();
        // The tolerance allows for whole pixels. At 16384 wide, a ratio of 2000 needs 8.19 rows;
        // with 8 the ratio is 2048, 2.4 % off.
        EXPECT_NEAR(1.0, got / requested, 0.05) << c.cx << "x" << c.cy;
        EXPECT_EQ(0xFF0000u, played.GetPixel(0, 0) & 0xFFFFFF);
    }
}
