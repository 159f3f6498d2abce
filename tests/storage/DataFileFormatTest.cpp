/*
 * Pins down the format on disk: the size rules, the key checksum, the scrambling and the exact
 * bytes of a file header and a record header. The first four tests call the format helpers
 * directly. The last two create a store and compare the file with a buffer built by hand. They
 * read the file while the store is still open, so header and record must be readable there as soon
 * as Create and Add return.
 */
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

TEST(DataFileFormat, AllocationRule)
{
    struct Case
    {
        UINT32 m_nSize;
        int m_nReserve;
        UINT32 m_nExpected;
    };
    // The reserve is a percentage added to the size, and with a reserve the result is at least 64:
    // 10 + 50% is 15 and becomes 64, while 10 without reserve stays 10. A negative reserve counts
    // as 0, and 1024 + 20 as 20. The extra is capped at 1048576, so 10000000 bytes with 20% get
    // 11048576 and not 12000000.
    const Case cases[] = {
        {0, 0, 0},
        {10, 50, 64},
        {10, 0, 10},
        {63, 1, 64},
        {64, 1, 64},
        {1000, 20, 1200},
        {1000, -5, 1000},
        {1000, 1024 + 20, 1200},
        {10000000, 20, 11048576},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_nExpected, ComputeAllocatedSize(c.m_nSize, NormalizeReservePercent(c.m_nReserve)))
            << c.m_nSize << " bytes, reserve " << c.m_nReserve;
    }
}

TEST(DataFileFormat, DefragmentationWantsAtLeastNotExactly64)
{
    EXPECT_EQ(150u, ComputeDefragmentedSize(100, 50));
    EXPECT_EQ(64u, ComputeDefragmentedSize(10, 10));
    EXPECT_EQ(10u, ComputeDefragmentedSize(10, 0));
    // 60 + 6 = 66 is already above the minimum and stays as it is.
    EXPECT_EQ(66u, ComputeDefragmentedSize(60, 10));
    EXPECT_EQ(2000000u + 1048576u, ComputeDefragmentedSize(2000000, 100));
}

TEST(DataFileFormat, KeyChecksumWeightsBytesByIndex)
{
    EXPECT_EQ(0u, ComputeKeyChecksum(nullptr, 0));
    const BYTE key[] = {9, 2, 3};
    // The first byte has weight 0, so its 9 adds nothing: the sum is 0 + 2 + 6 = 8.
    EXPECT_EQ((0 * 9 + 1 * 2 + 2 * 3) * kKeyChecksumMultiplier, ComputeKeyChecksum(key, 3));
    const BYTE big[] = {0xFF, 0xFF};
    // The sum is 0 * 255 + 1 * 255; read as a signed char, the second byte would count as -1.
    EXPECT_EQ(0xFFu * kKeyChecksumMultiplier, ComputeKeyChecksum(big, 2)) << "bytes are unsigned";
}

TEST(DataFileFormat, ScrambleIsItsOwnInverseAndDependsOnOffsetAndKey)
{
    CByteBuffer key = MakeKey(1848, 1);
    const Bytes plain = MakeData(500, 2);
    Bytes once = plain;
    // 1504 is where the first record's data starts, 1464 + 40. Unscrambling needs the same offset
    // and key.
    ScrambleBuffer(once.data(), 500, 1504, key.GetData(), 1848);
    EXPECT_NE(plain, once);
    Bytes twice = once;
    ScrambleBuffer(twice.data(), 500, 1504, key.GetData(), 1848);
    EXPECT_EQ(plain, twice);

    Bytes moved = plain;
    ScrambleBuffer(moved.data(), 500, 1505, key.GetData(), 1848);
    EXPECT_NE(once, moved);
    CByteBuffer otherKey = MakeKey(1848, 2);
    Bytes other = plain;
    ScrambleBuffer(other.data(), 500, 1504, otherKey.GetData(), 1848);
    EXPECT_NE(once, other);

    Bytes clear = plain;
    ScrambleBuffer(clear.data(), 500, 1504, nullptr, 0);
    EXPECT_EQ(plain, clear);
}

class NewFileTest : public StoreTest
{
};

TEST_F(NewFileTest, HeaderBytesOfANewFile)
{
    CByteBuffer key = MakeKey(16, 3);
    CDataFile store;
    ASSERT_TRUE(store.Create(Path(), &key));
    EXPECT_EQ(1464u, store.GetFileLength());
    Bytes bytes = ReadFileBytes(Path());
    ASSERT_EQ(1464u, bytes.size());

    // Starting from zeros makes the comparison cover every byte not set below, such as the
    // read-only byte at 414.
    Bytes expected(1464, 0);
    const BYTE signature[] = {0x5F, 0x42, 0x44, 0x5F};
    memcpy(expected.data(), signature, 4);
    WriteAt<UINT32>(expected, 4, 1);
    WriteAt<UINT32>(expected, 8, 1464);
    const CString strCreator = L"Test [" DATAFILE_CREATOR_HOST L"]";
    // Two bytes per UTF-16 character; the terminator comes from the zeros already there.
    memcpy(expected.data() + 12, static_cast<LPCWSTR>(strCreator), strCreator.GetLength() * 2);
    const BYTE type[] = {0x65, 0x65, 0x72, 0x74};
    memcpy(expected.data() + 416, type, 4);
    WriteAt<UINT32>(expected, 420, 7000);
    WriteAt<UINT32>(expected, 424, ComputeKeyChecksum(key.GetData(), 16));
    expected[440] = 1; // next record id: the id with value 1
    EXPECT_EQ(expected, bytes);

    CString strRead;
    store.GetCreatorSignature(strRead);
    EXPECT_EQ(strCreator, strRead);
    EXPECT_EQ(7000u, store.GetDataVersion());
    EXPECT_EQ(0x74726565u, store.GetDataType());
    EXPECT_FALSE(store.IsReadOnly());
}

TEST_F(NewFileTest, RecordHeaderBytesAndClearOrScrambledData)
{
    const Bytes data = MakeData(10, 4);
    CByteBuffer key = MakeKey(40, 5);
    for (bool bKey : {false, true})
    {
        CDataFile store;
        ASSERT_TRUE(store.Create(Path(), bKey ? &key : nullptr));
        CRecordId id = Add(store, data, 0x1234, 50);
        EXPECT_EQ(CRecordId(1u), id);
        // 10 bytes with 50% reserve are raised to the minimum of 64, behind a 40-byte header.
        EXPECT_EQ(1464u + 40 + 64, store.GetFileLength());
        Bytes bytes = ReadFileBytes(Path());
        ASSERT_EQ(1464u + 104, bytes.size());
        Bytes header(bytes.begin() + 1464, bytes.begin() + 1504);
        Bytes expected(40, 0);
        expected[12] = 1;                    // id value 1, word 3 little-endian
        WriteAt<WORD>(expected, 20, 0x1234); // type
        WriteAt<UINT32>(expected, 24, 10);   // data size
        WriteAt<UINT32>(expected, 28, 64);   // allocated
        // The field holds the reserve percentage, and bit 0x400 is added when the data is stored
        // without a key.
        WriteAt<UINT32>(expected, 32, bKey ? 50 : 50 | 0x400);
        EXPECT_EQ(expected, header) << (bKey ? "with key" : "without key");
        Bytes stored(bytes.begin() + 1504, bytes.begin() + 1514);
        if (bKey)
        {
            EXPECT_NE(data, stored);
            ScrambleBuffer(stored.data(), 10, 1504, key.GetData(), 40);
        }
        EXPECT_EQ(data, stored);
        EXPECT_EQ(2u, ReadAt<BYTE>(bytes, 440)) << "next id written alone";
        EXPECT_EQ(data, ReadData(store, id));

        CRecordId bare = Add(store, data, 1, 0);
        UINT32 nTotal = 0;
        UINT32 nSize = 0;
        store.GetRecordSizes(bare, &nTotal, &nSize);
        // The total includes the header, 40 + 10; without reserve the minimum of 64 does not
        // apply.
        EXPECT_EQ(50u, nTotal);
        EXPECT_EQ(10u, nSize);
        store.Close(false);
    }
}

} // namespace
