/*
 * Builds pictures in memory byte by byte with declared sizes of the test's choosing, and feeds
 * them to CDibImage's loaders through functions of one shared signature. The first test walks a
 * table of forged inputs and expects a refusal, an empty image, a log entry and little growth of
 * the process's peak memory. The second loads intact pictures the same way, then a folder of GIF
 * files if it is there, so a size check made too strict shows up as well. The fixture keeps OLE
 * initialised around both.
 */
#include "Shared/framework/CFile.h"
#include "Shared/images/DibImage.h"
#include "Shared/images/PictureSizeCheck.h"
#include "tests/core/TestLogHost.h"
#include "tests/images/ImageTestSupport.h"
#include "tests/images/RedBlueJpeg.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstring>
#include <functional>

// Tiny files whose headers declare huge pictures must be refused before
// anything is decoded; real pictures of every kind still load.

namespace
{
// Index of the 0xFF byte that opens the frame header in kRedBlueJpeg. The edits below count from
// here, so new sample bytes need a new offset.
const size_t kJpegFrameAt = 158;

// The small JPEG declaring another size; bProgressive makes its frame SOF2.
Bytes JpegDeclaring(int nWidth, int nHeight, bool bProgressive = false)
{
    Bytes jpeg(kRedBlueJpeg, kRedBlueJpeg + sizeof(kRedBlueJpeg));
    EXPECT_EQ(0xC0, jpeg[kJpegFrameAt + 1]);
    jpeg[kJpegFrameAt + 1] = bProgressive ? 0xC2 : 0xC0;
    // In a frame header the height comes before the width, both 16-bit with the high byte first:
    // 4000 is 0x0FA0 and goes in as 0x0F, 0xA0. The compressed data stays that of the small
    // picture.
    jpeg[kJpegFrameAt + 5] = static_cast<BYTE>(nHeight >> 8);
    jpeg[kJpegFrameAt + 6] = static_cast<BYTE>(nHeight);
    jpeg[kJpegFrameAt + 7] = static_cast<BYTE>(nWidth >> 8);
    jpeg[kJpegFrameAt + 8] = static_cast<BYTE>(nWidth);
    return jpeg;
}

void AppendLittleEndian(Bytes& bytes, DWORD nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
    {
        bytes.push_back(static_cast<BYTE>(nValue >> (8 * i)));
    }
}

// A BMP file of the header's size; nRowBytes bytes of pixel data follow
// (all of them when -1).
Bytes Bmp(LONG nWidth, LONG nHeight, WORD nBitCount, DWORD nCompression, LONGLONG nRowBytes = -1)
{
    const ULONGLONG nStride = GetDibRowStride(nWidth, nBitCount);
    // A negative height marks top-down rows, so the sign is dropped here. The product is 64-bit:
    // 30000 x 30000 at 24 bits has rows of 90000 bytes and 2,700,000,000 bytes in all, more than a
    // signed 32-bit number holds.
    const ULONGLONG nFull = nStride * static_cast<ULONGLONG>(nHeight < 0 ? -nHeight : nHeight);
    const size_t nData = static_cast<size_t>(nRowBytes < 0 ? nFull : static_cast<ULONGLONG>(nRowBytes));
    Bytes bmp;
    bmp.push_back('B');
    bmp.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header. Both size fields count the bytes
    // really present, so the forged claim lies in the width and height alone.
    AppendLittleEndian(bmp, static_cast<DWORD>(54 + nData), 4);
    AppendLittleEndian(bmp, 0, 4);
    AppendLittleEndian(bmp, 54, 4);
    AppendLittleEndian(bmp, 40, 4);
    AppendLittleEndian(bmp, static_cast<DWORD>(nWidth), 4);
    AppendLittleEndian(bmp, static_cast<DWORD>(nHeight), 4);
    AppendLittleEndian(bmp, 1, 2);
    AppendLittleEndian(bmp, nBitCount, 2);
    AppendLittleEndian(bmp, nCompression, 4);
    AppendLittleEndian(bmp, static_cast<DWORD>(nData), 4);
    AppendLittleEndian(bmp, 0, 16);
    for (size_t i = 0; i < nData; ++i)
    {
        bmp.push_back(static_cast<BYTE>(i % 3 == 2 ? 0xFF : 0x20)); // red pixels
    }
    return bmp;
}

// A GIF whose logical screen and single 1 x 1 image are as given.
Bytes Gif(WORD nScreenWidth, WORD nScreenHeight, WORD nImageWidth, WORD nImageHeight)
{
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLittleEndian(gif, nScreenWidth, 2);
    AppendLittleEndian(gif, nScreenHeight, 2);
    gif.insert(gif.end(), {0xF0, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0, 0, 0, 0});
    AppendLittleEndian(gif, nImageWidth, 2);
    AppendLittleEndian(gif, nImageHeight, 2);
    // The compressed data is the same whatever size was passed in, so a large image size has
    // nothing to back it.
    gif.insert(gif.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    return gif;
}

DWORD Crc32(const BYTE* p, size_t n)
{
    DWORD c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
        {
            // Zero minus the low bit gives a mask of all ones or all zeros, so the polynomial is
            // mixed in just when the bit shifted out is 1.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
    }
    return ~c;
}

// A real 1 x 1 PNG whose IHDR (CRC mended) declares the given size.
Bytes PngDeclaring(DWORD nWidth, DWORD nHeight)
{
    TestPng spec;
    spec.rows = {Bytes{1, 2, 3}};
    Bytes png = WriteTestPng(spec);
    EXPECT_GT(png.size(), 33u);
    // PNG numbers are big-endian. The 8-byte signature and the 4-byte length and type of IHDR come
    // first, so the width sits at 16 and the height at 20.
    const BYTE size[8] = {BYTE(nWidth >> 24),  BYTE(nWidth >> 16),  BYTE(nWidth >> 8),  BYTE(nWidth),
                          BYTE(nHeight >> 24), BYTE(nHeight >> 16), BYTE(nHeight >> 8), BYTE(nHeight)};
    std::memcpy(png.data() + 16, size, 8);
    // The CRC covers 4 type bytes and 13 data bytes from offset 12 and is stored behind them, at
    // 12 + 17 = 29. With a stale CRC the file could be refused for its checksum and the size would
    // go untested.
    const DWORD crc = Crc32(png.data() + 12, 17);
    const BYTE crcBytes[4] = {BYTE(crc >> 24), BYTE(crc >> 16), BYTE(crc >> 8), BYTE(crc)};
    std::memcpy(png.data() + 29, crcBytes, 4);
    return png;
}

// The peak covers the life of the process and does not fall, so the difference of two calls still
// shows a block that was freed in between.
SIZE_T PeakPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakPagefileUsage;
}

using Loader = std::function<bool(CDibImage&, const Bytes&)>;

bool ThroughSystemLoader(CDibImage& image, const Bytes& bytes)
{
    return image.LoadPictureFromMemory(bytes.data(), bytes.size());
}

bool ThroughBmpReader(CDibImage& image, const Bytes& bytes)
{
    return image.LoadBmpFromMemory(bytes.data(), bytes.size());
}

bool ThroughGifDecoder(CDibImage& image, const Bytes& bytes)
{
    return image.LoadGifFromMemory(bytes.data(), bytes.size());
}

bool ThroughPngConverter(CDibImage& image, const Bytes& bytes)
{
    return image.LoadPngFromMemory(bytes.data(), bytes.size());
}

class HostilePictureTest : public ::testing::Test
{
protected:
    // SUCCEEDED also accepts S_FALSE, returned when the thread was initialised before; that call
    // needs its own OleUninitialize too.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }

    TestLogHost m_host;
};
} // namespace

TEST_F(HostilePictureTest, ForgedSizesAreRefusedWithoutAHugeAllocation)
{
    struct Case
    {
        const char* pszName;
        Bytes bytes;
        Loader load;
    };
    // The first GIF puts a huge screen around a 1 x 1 image, so checking the image size alone
    // would miss it. The four-byte JPEG has no size to judge at all.
    const Case cases[] = {
        {"jpeg 4000 x 4000", JpegDeclaring(4000, 4000), ThroughSystemLoader},
        {"jpeg 6910 x 16128 progressive", JpegDeclaring(6910, 16128, true), ThroughSystemLoader},
        {"jpeg 32768 x 32767", JpegDeclaring(32768, 32767), ThroughSystemLoader},
        {"jpeg without a frame header", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, ThroughSystemLoader},
        {"bmp 30000 x 30000 without rows", Bmp(30000, 30000, 24, BI_RGB, 12), ThroughSystemLoader},
        {"bmp top-down 30000 x -30000", Bmp(30000, -30000, 24, BI_RGB, 12), ThroughSystemLoader},
        {"bmp run-length 30000 x 30000", Bmp(30000, 30000, 8, BI_RLE8, 4), ThroughSystemLoader},
        {"bmp 30000 x 30000, own reader", Bmp(30000, 30000, 24, BI_RGB, 12), ThroughBmpReader},
        {"gif screen 65535 x 65535", Gif(65535, 65535, 1, 1), ThroughSystemLoader},
        {"gif image 65535 x 65535", Gif(65535, 65535, 65535, 65535), ThroughSystemLoader},
        {"gif image 65535 x 65535, own decoder", Gif(65535, 65535, 65535, 65535), ThroughGifDecoder},
        {"png 100000 x 100000", PngDeclaring(100000, 100000), ThroughPngConverter},
        {"png given to the system loader", PngDeclaring(100000, 100000), ThroughSystemLoader},
    };
    // Read after the table is built, so the forged files' own bytes do not count as growth.
    const SIZE_T nPeakBefore = PeakPrivateBytes();
    for (const Case& c : cases)
    {
        CDibImage image;
        EXPECT_FALSE(c.load(image, c.bytes)) << c.pszName;
        EXPECT_TRUE(image.IsEmpty()) << c.pszName;
    }
    // The smallest of the forged pictures would need 48 MB.
    EXPECT_LT(PeakPrivateBytes() - nPeakBefore, static_cast<SIZE_T>(32) << 20);
    // Asked once after the loop, so a pass does not tell which case wrote the line.
    EXPECT_TRUE(m_host.LogContains(L"the picture's size does not match its data"));
}

TEST_F(HostilePictureTest, RealPicturesStillLoad)
{
    CDibImage image;
    ASSERT_TRUE(image.LoadPictureFromMemory(kRedBlueJpeg, sizeof(kRedBlueJpeg)));
    EXPECT_EQ(16, image.GetWidth());

    // Sizes at the edge of what the data holds.
    const Bytes bmp = Bmp(33, 7, 24, BI_RGB);
    // 33 pixels take 99 bytes, padded to a stride of 100, so seven rows need exactly the 700 bytes
    // supplied.
    ASSERT_TRUE(ThroughSystemLoader(image, bmp));
    EXPECT_EQ(33, image.GetWidth());
    EXPECT_EQ(7, image.GetHeight());
    // The top row of a bottom-up BMP is stored last, here from byte 600. That divides by 3, so the
    // pixel's bytes are 0x20, 0x20, 0xFF in blue, green, red order.
    EXPECT_EQ(0xFF2020u, image.GetPixel(0, 0) & 0xFFFFFF);
    ASSERT_TRUE(ThroughBmpReader(image, bmp));
    EXPECT_EQ(33, image.GetWidth());
    ASSERT_TRUE(ThroughSystemLoader(image, Bmp(33, -7, 24, BI_RGB)));
    EXPECT_EQ(7, image.GetHeight());
    EXPECT_FALSE(ThroughSystemLoader(image, Bmp(33, 7, 24, BI_RGB, 300))) << "four rows short";
    // A screen larger than its image is legal in a GIF, so this must not count as forged.
    EXPECT_TRUE(ThroughSystemLoader(image, Gif(200, 100, 1, 1)));

    // Every picture of the GIF corpus passes the system loader.
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strFolder(szPath);
    strFolder = strFolder.Left(strFolder.ReverseFind(L'\\') + 1) + L"..\\..\\..\\..\\..\\shared\\corpora\\gif\\gifs\\";
    WIN32_FIND_DATAW found = {};
    HANDLE hFind = ::FindFirstFileW(strFolder + L"*.gif", &found);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        // The checks above have already run, and a failure among them still fails the test despite
        // the skip.
        GTEST_SKIP() << "GIF corpus not found beside the repository (shared\\corpora\\gif)";
    }
    int nLoaded = 0;
    do
    {
        CFile file;
        ASSERT_TRUE(file.Open(strFolder + found.cFileName, CFile::modeRead | CFile::shareDenyWrite));
        Bytes bytes(static_cast<size_t>(file.GetLength()));
        ASSERT_EQ(bytes.size(), file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        // Checked apart from the load, so a refusal by the size check can be told from one further
        // on.
        EXPECT_TRUE(IsSystemPictureSizePlausible(bytes.data(), bytes.size())) << found.cFileName;
        CDibImage gif;
        EXPECT_TRUE(ThroughSystemLoader(gif, bytes)) << found.cFileName;
        ++nLoaded;
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    // Guards against a nearly empty folder; nLoaded counts files read, even those whose checks
    // failed.
    EXPECT_GE(nLoaded, 10);
}
