/*
 * Damages small PNGs, BMPs and archive records with random edits and loads the results many times
 * over. PNG seeds go through Mutate, some then through FixPngCrcs, and into the loader; accepted
 * images of either format go to ExpectUsable, which touches all their pixels. Each test draws from
 * one generator in a fixed order, so adding, removing or moving a draw changes the cases after it.
 */
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/images/DibImage.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "tests/images/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

// Mutated inputs for the loaders: every run must end in a valid image or a
// clean refusal. Fixed seeds keep the cases the same from run to run.

namespace
{
UINT32 Crc32(const BYTE* pData, size_t nLength)
{
    UINT32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < nLength; ++i)
    {
        crc ^= pData[i];
        for (int k = 0; k < 8; ++k)
        {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Rewrites the CRC of every complete chunk, so mutations reach past the checks.
void FixPngCrcs(Bytes& png)
{
    size_t nPos = 8;
    // A chunk has 12 bytes besides its data: length, type and CRC, 4 each.
    while (nPos + 12 <= png.size())
    {
        const size_t nLength =
            (static_cast<size_t>(png[nPos]) << 24) | (png[nPos + 1] << 16) | (png[nPos + 2] << 8) | png[nPos + 3];
        // The loop condition keeps this subtraction from going below zero, while adding a damaged
        // length near 4 GB to nPos could wrap in a 32-bit build. Past a chunk that does not fit,
        // the next start is unknown, so the rest keeps its old CRCs.
        if (nLength > png.size() - nPos - 12)
        {
            return;
        }
        // The CRC covers the type and the data but not the length, so an empty chunk still has 4
        // bytes to sum.
        const UINT32 crc = Crc32(&png[nPos + 4], nLength + 4);
        for (int i = 0; i < 4; ++i)
        {
            png[nPos + 8 + nLength + i] = static_cast<BYTE>(crc >> (24 - 8 * i));
        }
        nPos += 12 + nLength;
    }
}

// One to four random edits at positions below nLimit.
Bytes Mutate(const Bytes& base, std::mt19937& rng, size_t nLimit = SIZE_MAX)
{
    Bytes data = base;
    std::uniform_int_distribution<int> operations(1, 4);
    const int nOperations = operations(rng);
    // A cut at position 0 leaves nothing to edit, and the range below would then wrap around from
    // 0 - 1; the empty test ends the loop first.
    for (int i = 0; i < nOperations && !data.empty(); ++i)
    {
        // The range is worked out anew for each edit because earlier ones may have changed the
        // size. nLimit must be at least 1.
        const size_t nPos = std::uniform_int_distribution<size_t>(0, std::min(data.size(), nLimit) - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 5)(rng))
        {
        case 0:
            data[nPos] ^= static_cast<BYTE>(1u << (rng() % 8));
            break;
        case 1:
            data[nPos] = static_cast<BYTE>(rng());
            break;
        case 2:
        {
            static const BYTE kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
            data[nPos] = kEdges[rng() % sizeof(kEdges)];
            break;
        }
        case 3:
            data.resize(nPos);
            break;
        case 4:
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(nPos), static_cast<BYTE>(rng()));
            break;
        default:
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(nPos));
            break;
        }
    }
    return data;
}

// Reads every pixel of an accepted image, whatever its depth.
void ExpectUsable(const CDibImage& image)
{
    // A failed ASSERT leaves this helper only; the calling loop goes on with its next case.
    ASSERT_TRUE(image.IsValid());
    DWORD combined = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            combined |= image.GetPixel(x, y);
        }
    }
    const WORD nBitCount = image.GetBitCount();
    // ImageToRgba divides 8 by the depth for images below 24 bits. At 16 bits that gives 0 pixels
    // per byte and then a remainder by zero, so other depths stay out.
    if (nBitCount == 1 || nBitCount == 2 || nBitCount == 4 || nBitCount == 8 || nBitCount == 24 || nBitCount == 32)
    {
        EXPECT_EQ(static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 4, ImageToRgba(image).size());
    }
    (void)combined;
}

std::vector<Bytes> SeedPngs()
{
    std::vector<Bytes> seeds;
    for (WORD nBitCount : {WORD(24), WORD(32)})
    {
        CChunkedBuffer buffer;
        MakePatternImage(9, 7, nBitCount).SavePngToBuffer(buffer);
        seeds.push_back(ToBytes(buffer));
    }
    TestPng grey;
    grey.nWidth = 11;
    grey.nHeight = 6;
    grey.nColorType = PNG_COLOR_TYPE_GRAY;
    grey.nBitDepth = 2;
    grey.bInterlaced = true;
    for (int y = 0; y < grey.nHeight; ++y)
    {
        // Eleven 2-bit samples make 22 bits, so a row takes 3 bytes with 2 bits unused. The
        // largest first byte is 0x1B * 5 = 135, which fits.
        grey.rows.push_back(Bytes({static_cast<BYTE>(0x1B * y), 0xE4, 0x40}));
    }
    seeds.push_back(WriteTestPng(grey));
    TestPng palette;
    palette.nWidth = 5;
    palette.nHeight = 4;
    palette.nColorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {200, 100, 50}, {9, 9, 9}};
    // Two alpha values for three colours: PNG treats entries past the end of tRNS as opaque, so
    // index 2 has alpha 255.
    palette.trnsAlpha = {0, 128};
    for (int y = 0; y < palette.nHeight; ++y)
    {
        palette.rows.push_back(Bytes({0, 1, 2, static_cast<BYTE>(y % 3), 1}));
    }
    seeds.push_back(WriteTestPng(palette));
    return seeds;
}
} // namespace

TEST(ImageFuzz, MutatedPngsAreDecodedOrRefused)
{
    const std::vector<Bytes> seeds = SeedPngs();
    std::mt19937 rng(20240611u);
    int nAccepted = 0;
    for (int i = 0; i < 2400; ++i)
    {
        // Every third case edits only the header chunks.
        Bytes png = Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng, i % 3 == 0 ? 64 : SIZE_MAX);
        if (i % 2 == 0)
        {
            FixPngCrcs(png);
        }
        CDibImage image;
        if (image.LoadPngFromMemory(png.data(), png.size()))
        {
            ++nAccepted;
            ExpectUsable(image);
        }
        else
        {
            EXPECT_TRUE(image.IsEmpty()) << "case " << i;
        }
    }
    // Without this the test would also pass if the loader refused everything.
    EXPECT_GT(nAccepted, 0);
}

TEST(ImageFuzz, MutatedBmpsAndArchivesAreLoadedOrRefused)
{
    const CDibImage source = MakePatternImage(6, 5, 24);
    Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    const ULONGLONG nBits = GetDibBitsSize(6, 5, 24);
    bmp.insert(bmp.end(), source.GetBlock(), source.GetBlock() + 40);
    bmp.insert(bmp.end(), source.GetBits(), source.GetBits() + nBits);
    // One byte is enough for the size: rows of 18 bytes pad to 20, five make 100, and with 54
    // header bytes the file has 154.
    bmp[2] = static_cast<BYTE>(bmp.size());
    reinterpret_cast<BITMAPINFOHEADER*>(&bmp[14])->biSizeImage = 0;

    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        // Serialize both stores and loads, so it runs on a temporary copy of the const source. The
        // archive ends with this block, before the stored bytes are read.
        CDibImage(source).Serialize(ar);
    }
    const Bytes record(stored.GetBuffer(), stored.GetBuffer() + stored.GetLength());

    std::mt19937 rng(7u);
    int nAccepted = 0;
    for (int i = 0; i < 1500; ++i)
    {
        Bytes mutated = Mutate(bmp, rng);
        // Keep the file size field true half of the time, so the header check passes.
        if (i % 2 == 0 && mutated.size() >= 6)
        {
            const DWORD nSize = static_cast<DWORD>(mutated.size());
            // The size field fills bytes 2 to 5, hence the minimum of 6 above.
            memcpy(&mutated[2], &nSize, 4);
        }
        CDibImage image;
        if (image.LoadBmpFromMemory(mutated.data(), mutated.size()))
        {
            ++nAccepted;
            ExpectUsable(image);
        }

        const Bytes archive = Mutate(record, rng);
        // The file works on the vector's own memory, so archive must outlive it; being declared
        // first, it is destroyed last.
        CMemFile file(const_cast<BYTE*>(archive.data()), static_cast<UINT>(archive.size()));
        CArchive ar(&file, CArchive::load);
        CDibImage loaded;
        try
        {
            loaded.Serialize(ar);
            // Damaged records may load as an empty image without an exception, which counts as a
            // refusal too.
            if (!loaded.IsEmpty())
            {
                ExpectUsable(loaded);
            }
        }
        catch (CArchiveException&)
        {
            EXPECT_TRUE(loaded.IsEmpty()) << "case " << i;
        }
    }
    // Counts accepted BMPs only; archive loads do not add to it.
    EXPECT_GT(nAccepted, 0);
}
