/*
 * Checks files held in memory, first on a heap block or a caller's buffer, then on a global memory
 * handle. The main rules are who owns the block after attaching and detaching, and whether the
 * file may grow past it. Detach hands the block to the caller and leaves the file empty, so a
 * length that is still needed has to be read first.
 */
#include "Shared/framework/CMemFile.h"
#include "Shared/framework/CSharedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

TEST(CMemFile, GrowsAndReadsBack)
{
    // The grow step of 16 is far below the size of either write, so the buffer has to grow by many
    // steps at once.
    CMemFile file(16);
    std::vector<BYTE> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
    {
        // The cast keeps the low byte: i = 37 gives 259, stored as 3.
        data[i] = static_cast<BYTE>(i * 7);
    }
    file.Write(data.data(), 600);
    file.Write(data.data() + 600, 400);
    EXPECT_EQ(1000u, file.GetLength());
    EXPECT_EQ(1000u, file.GetPosition());
    EXPECT_EQ(0, std::memcmp(file.GetBuffer(), data.data(), data.size()));

    std::vector<BYTE> back(2000);
    file.SeekToBegin();
    EXPECT_EQ(1000u, file.Read(back.data(), static_cast<UINT>(back.size())));
    EXPECT_EQ(0, std::memcmp(back.data(), data.data(), data.size()));
    EXPECT_EQ(0u, file.Read(back.data(), 1));
}

TEST(CMemFile, GapsAndNewLengthReadAsZero)
{
    CMemFile file;
    file.Write("ab", 2);
    // The position goes from 2 to 7 without changing the length. Writing one byte there makes it 8
    // and fills the five skipped bytes with zeros.
    file.Seek(5, CFile::current);
    file.Write("c", 1);
    EXPECT_EQ(8u, file.GetLength());
    file.SetLength(10);
    const BYTE expected[] = {'a', 'b', 0, 0, 0, 0, 0, 'c', 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, file.GetBuffer(), sizeof(expected)));

    file.SetLength(4);
    // The position was 8 and is pulled back to the new end. The failed seek below then leaves it
    // at 4.
    EXPECT_EQ(4u, file.GetPosition());
    EXPECT_THROW(file.Seek(-5, CFile::end), CFileException);
    EXPECT_EQ(4u, file.GetPosition());
}

TEST(CMemFile, FixedAttachedBufferIsTheContentAndDoesNotGrow)
{
    BYTE buffer[4] = {'w', 'x', 'y', 'z'};
    // Without a grow step the buffer's present content counts as the file's content, so the length
    // is 4 at once.
    CMemFile file(buffer, sizeof(buffer));
    EXPECT_EQ(4u, file.GetLength());
    char ch = 0;
    file.Seek(2, CFile::begin);
    EXPECT_EQ(1u, file.Read(&ch, 1));
    EXPECT_EQ('y', ch);
    file.SeekToBegin();
    file.Write("AB", 2);
    EXPECT_EQ('A', buffer[0]);
    file.Seek(3, CFile::begin);
    // Two bytes from position 3 would end at 5, beyond the four available, so the write throws and
    // the length stays.
    EXPECT_THROW(file.Write("CD", 2), CMemoryException);
    EXPECT_EQ(4u, file.GetLength());
    EXPECT_EQ(buffer, file.Detach());
}

TEST(CMemFile, GrowableAttachStartsEmptyAndMovesOutWhenOutgrown)
{
    BYTE buffer[4] = {9, 9, 9, 9};
    CMemFile file;
    // With a grow step the buffer is only spare room, so the length starts at 0.
    file.Attach(buffer, sizeof(buffer), 64);
    EXPECT_EQ(0u, file.GetLength());
    file.Write("abc", 3);
    EXPECT_EQ('c', buffer[2]);
    // Three and five bytes make eight, which no longer fit into four, so the data moves to a block
    // of the file's own.
    file.Write("defgh", 5);
    EXPECT_EQ(8u, file.GetLength());
    EXPECT_EQ(9, buffer[3]); // the caller's block is left alone once outgrown
    BYTE* pData = file.Detach();
    // This has to hold before the free below, because buffer lives on the stack.
    ASSERT_NE(buffer, pData);
    EXPECT_EQ(0, std::memcmp(pData, "abcdefgh", 8));
    EXPECT_EQ(0u, file.GetLength());
    std::free(pData);
}

TEST(CMemFile, DetachHandsOverAMallocBlock)
{
    CMemFile file;
    file.Write("hello", 5);
    ULONGLONG nLength = file.GetLength();
    BYTE* pData = file.Detach();
    ASSERT_NE(nullptr, pData);
    EXPECT_EQ(5u, nLength);
    EXPECT_EQ(0, std::memcmp(pData, "hello", 5));
    std::free(pData);
    // The file can be used again.
    file.Write("x", 1);
    EXPECT_EQ(1u, file.GetLength());
    file.Close();
    EXPECT_EQ(0u, file.GetLength());
}

TEST(CSharedFile, HandleRoundTrip)
{
    CSharedFile writer(GMEM_MOVEABLE, 16);
    std::vector<BYTE> data(100);
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = static_cast<BYTE>(i + 1);
    }
    writer.Write(data.data(), static_cast<UINT>(data.size()));
    HGLOBAL hMem = writer.Detach();
    ASSERT_NE(nullptr, hMem);
    // The block is exactly as long as the data and not rounded up to the grow step.
    EXPECT_EQ(data.size(), ::GlobalSize(hMem));
    EXPECT_EQ(0u, writer.GetLength());

    CSharedFile reader;
    // FALSE forbids growing. The whole block counts as content, and a write at its end throws.
    reader.SetHandle(hMem, FALSE);
    EXPECT_EQ(100u, reader.GetLength());
    std::vector<BYTE> back(100);
    EXPECT_EQ(100u, reader.Read(back.data(), 100));
    EXPECT_EQ(data, back);
    EXPECT_THROW(reader.Write("x", 1), CMemoryException);
    EXPECT_EQ(hMem, reader.Detach()); // the block is ours again
    EXPECT_EQ(nullptr, ::GlobalFree(hMem));
}

TEST(CSharedFile, AttachedHandleCanGrowAndIsFreedByTheFile)
{
    HGLOBAL hMem = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(nullptr, hMem);
    std::memcpy(::GlobalLock(hMem), "abcd", 4);
    ::GlobalUnlock(hMem);
    CSharedFile file;
    // Growing is allowed here and the file takes over the block. The test does not use hMem again,
    // since growing may replace the handle.
    file.SetHandle(hMem);
    file.SeekToEnd();
    std::vector<BYTE> more(10000, 'z');
    file.Write(more.data(), static_cast<UINT>(more.size()));
    EXPECT_EQ(10004u, file.GetLength());
    EXPECT_EQ(0, std::memcmp(file.GetBuffer(), "abcdz", 5));
}
