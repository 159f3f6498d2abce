/*
 * Tests a byte buffer in one block and a buffer made of chunks of up to 8192 bytes, together with
 * the conversions between them. Helpers turn vectors into either kind and back, so most checks
 * compare plain vectors. Attention goes to who owns the memory, what is left after a failed
 * allocation, and where the cut between chunks matters: equality and image detection depend on it,
 * joined content does not.
 */
#include "Shared/core/ByteBuffer.h"
#include "Shared/core/ChunkedBuffer.h"
#include "Shared/framework/CFile.h"
#include "Shared/framework/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
CByteBuffer MakeBuffer(std::vector<BYTE> bytes)
{
    CByteBuffer buffer(bytes.size());
    // An empty buffer has a null pointer, which must not be passed to memcpy even with size 0.
    if (!bytes.empty())
    {
        memcpy(buffer.GetData(), bytes.data(), bytes.size());
    }
    return buffer;
}

std::vector<BYTE> Bytes(const CByteBuffer& buffer)
{
    const BYTE* p = buffer.GetData();
    return std::vector<BYTE>(p, p + buffer.GetSize());
}

std::vector<BYTE> Pattern(size_t n)
{
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The added i >> 8 keeps the pattern from repeating every 256 bytes. Byte 0 is 0 and byte
        // 8192 is 32, so chunks in the wrong order would be noticed.
        bytes[i] = static_cast<BYTE>(i * 13 + (i >> 8));
    }
    return bytes;
}

CChunkedBuffer ChunksOf(const std::vector<std::vector<BYTE>>& pieces)
{
    CChunkedBuffer buffer;
    for (const std::vector<BYTE>& piece : pieces)
    {
        // Each piece becomes a chunk of its own, so a test decides where the content is cut.
        EXPECT_TRUE(buffer.AppendBlock(piece.data(), static_cast<UINT32>(piece.size())));
    }
    return buffer;
}

std::vector<BYTE> Content(const CChunkedBuffer& chunks)
{
    CByteBuffer joined;
    joined.AssignChunks(chunks);
    return Bytes(joined);
}
} // namespace

TEST(ByteBuffer, ResizeKeepsOrClearsBytes)
{
    CByteBuffer buffer = MakeBuffer({1, 2, 3, 4});
    BYTE* p = buffer.Resize(4, true);
    EXPECT_EQ(buffer.GetData(), p);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), Bytes(buffer)) << "same size must not zero-fill";

    ASSERT_NE(nullptr, buffer.Resize(8));
    EXPECT_EQ(8u, buffer.GetSize());
    // Only the four old bytes are compared, because without zero-filling the content of the new
    // ones is not defined.
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), std::vector<BYTE>(buffer.GetData(), buffer.GetData() + 4));

    buffer = MakeBuffer({1, 2, 3, 4});
    ASSERT_NE(nullptr, buffer.Resize(8, true));
    // Zero-filling on a change of size clears the old bytes too, not just the added ones.
    EXPECT_EQ(std::vector<BYTE>(8, 0), Bytes(buffer));

    // A null result is the normal outcome for size 0, not a sign of failure.
    EXPECT_EQ(nullptr, buffer.Resize(0));
    EXPECT_EQ(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetSize());
}

TEST(ByteBuffer, ZeroFillConstructorAndFailedAllocation)
{
    CByteBuffer zeros(16, true);
    EXPECT_EQ(std::vector<BYTE>(16, 0), Bytes(zeros));

    CByteBuffer buffer = MakeBuffer({9, 9});
    // Asks for 2^63 - 1 bytes, which cannot be allocated. The old content is given up as well: the
    // buffer ends empty, with no stale size.
    EXPECT_EQ(nullptr, buffer.Resize(~0ULL >> 1));
    EXPECT_EQ(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetSize());
}

TEST(ByteBuffer, CopiesAreDeepAndMovesHandOver)
{
    CByteBuffer a = MakeBuffer({1, 2, 3});
    CByteBuffer b(a);
    b.GetData()[0] = 7;
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3}), Bytes(a));
    // Copying onto itself must not free the bytes before they are read.
    a.Copy(a);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3}), Bytes(a));
    a = CByteBuffer();
    EXPECT_EQ(0u, a.GetSize());

    CByteBuffer moved(std::move(b));
    EXPECT_EQ((std::vector<BYTE>{7, 2, 3}), Bytes(moved));
    EXPECT_EQ(nullptr, b.GetData());
}

TEST(ByteBuffer, HeapBlocks)
{
    BYTE* block = static_cast<BYTE*>(malloc(5));
    memcpy(block, "\x01\x02\x03\x04\x05", 5);
    CByteBuffer copy;
    // No length is passed: the size of 5 is taken from the heap block itself. The block is copied,
    // so it still belongs to the test.
    copy.CopyHeapBlock(block);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4, 5}), Bytes(copy));
    copy.CopyHeapBlock(nullptr);
    EXPECT_EQ(0u, copy.GetSize());

    CByteBuffer owner = MakeBuffer({8});
    // Replaces the old content and takes over the block, which the test must not free any more.
    // The given length of 3 may be less than the block holds.
    owner.Attach(block, 3);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3}), Bytes(owner));

    // A length beyond the block is cut to what the block holds.
    BYTE* small = static_cast<BYTE*>(malloc(2));
    small[0] = 4;
    small[1] = 5;
    owner.Attach(small, 100);
    EXPECT_EQ((std::vector<BYTE>{4, 5}), Bytes(owner));
}

TEST(ByteBuffer, ImageTypeFromTheFirstBytes)
{
    struct Case
    {
        std::vector<BYTE> bytes;
        const wchar_t* type;
    };
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0};
    // Has the full eight signature bytes but is one short of the ten at which the type is
    // recognised.
    std::vector<BYTE> png9(png.begin(), png.begin() + 9);
    std::vector<BYTE> jpg12 = {0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<BYTE> jpg13 = jpg12;
    // The same start is recognised with 13 bytes but not with 12.
    jpg13.push_back(0);
    const Case cases[] = {
        {{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, L"gif"},
        {{'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0}, L"gif"},
        {{'G', 'I', 'F', '8', '8', 'a', 0, 0, 0, 0}, L""},
        {png, L"png"},
        {png9, L""},
        {jpg12, L""},
        {jpg13, L"jpg"},
        {{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, L"bmp"},
        {{1, 0, 9, 0, 0, 3, 0, 0, 0, 0}, L"wmf"},
        {{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0}, L"wmf"},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, L"emf"},
        {{1, 0, 9, 0, 0, 4, 0, 0, 0, 0}, L""},
        {{}, L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.type, MakeBuffer(c.bytes).GetImageType()) << c.bytes.size() << " bytes";
    }
}

TEST(ChunkedBuffer, AllocateCutsIntoFullChunksAndARemainder)
{
    struct Case
    {
        ULONGLONG size;
        INT_PTR chunks;
        ULONGLONG last;
    };
    // Columns are the size, the number of chunks and the size of the last one. An exact multiple
    // adds no empty chunk: 16384 gives two full ones, while 8193 gives a full one and a single
    // byte.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {8191, 1, 8191}, {8192, 1, 8192}, {8193, 2, 1}, {16384, 2, 8192}};
    for (const Case& c : cases)
    {
        CChunkedBuffer buffer;
        // Old content that Allocate has to replace; for size 0 no chunk may be left.
        ASSERT_TRUE(buffer.AppendBlock("x", 1));
        ASSERT_TRUE(buffer.Allocate(c.size));
        ASSERT_EQ(c.chunks, buffer.GetChunkCount()) << c.size;
        EXPECT_EQ(c.size, buffer.GetSize());
        for (INT_PTR i = 0; i + 1 < c.chunks; ++i)
        {
            EXPECT_EQ(8192u, buffer.GetChunk(i).GetSize());
        }
        if (c.chunks > 0)
        {
            EXPECT_EQ(c.last, buffer.GetChunk(c.chunks - 1).GetSize()) << c.size;
        }
    }
}

TEST(ChunkedBuffer, AppendBlockRefusesEmptyInput)
{
    CChunkedBuffer buffer;
    EXPECT_FALSE(buffer.AppendBlock(nullptr, 4));
    EXPECT_FALSE(buffer.AppendBlock("abc", 0));
    EXPECT_EQ(0, buffer.GetChunkCount());
}

TEST(ChunkedBuffer, BlockAndChunksRoundTrip)
{
    std::vector<BYTE> bytes = Pattern(20000);
    CChunkedBuffer chunks;
    chunks.AssignBlock(MakeBuffer(bytes));
    // 20000 bytes are cut into 8192, 8192 and 3616.
    EXPECT_EQ(3, chunks.GetChunkCount());
    EXPECT_EQ(bytes, Content(chunks));

    CChunkedBuffer copy(chunks);
    // Flipping all bits changes the byte whatever its value, so a shared chunk would show in the
    // original.
    copy.GetChunk(0).GetData()[0] ^= 0xFF;
    EXPECT_EQ(bytes, Content(chunks)) << "copies must be deep";

    // Empty chunks add nothing to the joined content.
    CChunkedBuffer withEmpty = ChunksOf({{1, 2}, {3}});
    // Empties the chunk but leaves it in the list.
    withEmpty.GetChunk(0).Free();
    EXPECT_EQ((std::vector<BYTE>{3}), Content(withEmpty));

    // Assigning an empty block drops the earlier chunks.
    chunks.AssignBlock(CByteBuffer());
    EXPECT_EQ(0, chunks.GetChunkCount());
}

TEST(ChunkedBuffer, EqualityNeedsTheSameCut)
{
    std::vector<BYTE> bytes = Pattern(16);
    std::vector<BYTE> head(bytes.begin(), bytes.begin() + 8);
    std::vector<BYTE> tail(bytes.begin() + 8, bytes.end());
    std::vector<BYTE> changed = bytes;
    // Same length and cut, with one bit different in the very last byte, so the comparison has to
    // reach the end.
    changed[15] ^= 1;

    CChunkedBuffer emptyA;
    CChunkedBuffer emptyB;
    emptyB.Allocate(0);
    EXPECT_TRUE(emptyA.IsEqual(emptyB));
    EXPECT_TRUE(ChunksOf({bytes}).IsEqual(ChunksOf({bytes})));
    // The same 16 bytes in one chunk and in two do not count as equal.
    EXPECT_FALSE(ChunksOf({bytes}).IsEqual(ChunksOf({head, tail})));
    EXPECT_FALSE(ChunksOf({bytes}).IsEqual(ChunksOf({changed})));
    EXPECT_FALSE(ChunksOf({bytes}).IsEqual(ChunksOf({head})));
}

TEST(ChunkedBuffer, ImageTypeLooksAtTheFirstChunkOnly)
{
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    EXPECT_STREQ(L"png", ChunksOf({png}).GetImageType());
    // The signature is complete in this chunk, but eight bytes are too few for detection and the
    // second chunk is not consulted.
    std::vector<BYTE> head(png.begin(), png.begin() + 8);
    std::vector<BYTE> tail(png.begin() + 8, png.end());
    EXPECT_STREQ(L"", ChunksOf({head, tail}).GetImageType());
    EXPECT_STREQ(L"", CChunkedBuffer().GetImageType());
}

TEST(ChunkedBuffer, WriteReplacesTheFileContent)
{
    std::vector<BYTE> bytes = Pattern(9000);
    CChunkedBuffer chunks;
    chunks.AssignBlock(MakeBuffer(bytes));

    CMemFile file;
    // Longer than the new 9000 bytes and leaves the position at the end, so writing has to start
    // over from the beginning and cut off the rest.
    std::vector<BYTE> old(12000, 0xEE);
    file.Write(old.data(), static_cast<UINT>(old.size()));
    ASSERT_TRUE(chunks.Write(file));
    ASSERT_EQ(bytes.size(), file.GetLength());
    EXPECT_EQ(0, memcmp(bytes.data(), file.GetBuffer(), bytes.size()));

    // A fixed-size memory file cannot grow: the failure is reported, not thrown.
    BYTE small[16] = {};
    CMemFile fixed(small, sizeof(small));
    EXPECT_FALSE(chunks.Write(fixed));
}

TEST(ChunkedBuffer, SaveToFile)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    wchar_t path[MAX_PATH] = {};
    // With a unique number of 0 the call also creates the file, so saving has to overwrite an
    // existing one.
    ASSERT_NE(0u, GetTempFileNameW(folder, L"qmc", 0, path));

    std::vector<BYTE> bytes = Pattern(10000);
    CChunkedBuffer chunks;
    chunks.AssignBlock(MakeBuffer(bytes));
    EXPECT_TRUE(chunks.SaveToFile(path));
    {
        CFile file(path, CFile::modeRead);
        // One byte more than expected, so a file that is too long would show in the number of
        // bytes read.
        std::vector<BYTE> read(bytes.size() + 1);
        EXPECT_EQ(bytes.size(), file.Read(read.data(), static_cast<UINT>(read.size())));
        read.resize(bytes.size());
        EXPECT_EQ(bytes, read);
    }
    // Saving without any chunks succeeds and leaves an empty file rather than the old content.
    EXPECT_TRUE(CChunkedBuffer().SaveToFile(path));
    // The temporary file object is closed at the end of this statement, before the file is
    // deleted.
    EXPECT_EQ(0u, CFile(path, CFile::modeRead).GetLength());
    DeleteFileW(path);

    CString missing = CString(folder) + L"qm-no-such-folder\\x.bin";
    // The folder is not created on the way; saving just reports false.
    EXPECT_FALSE(chunks.SaveToFile(missing));
}
