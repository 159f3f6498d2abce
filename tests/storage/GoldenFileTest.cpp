// Fixed bytes that files on disk depend on: the key checksum, the scramble
// stream and a small keyed file written by an earlier build. A changed
// constant of the format fails here before it garbles a user's file.
#include "Shared/core/Logger.h"
#include "tests/storage/StoreModel.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

const char kGoldenKey[] = "golden-key";

CByteBuffer GoldenKey()
{
    CByteBuffer key(sizeof(kGoldenKey) - 1);
    memcpy(key.GetData(), kGoldenKey, sizeof(kGoldenKey) - 1);
    return key;
}

TEST(GoldenBytes, KeyChecksum)
{
    const CByteBuffer key = GoldenKey();
    EXPECT_EQ(31479u, ComputeKeyChecksum(key.GetData(), static_cast<UINT32>(key.GetSize())));
    const BYTE ramp[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ((0u + 1 + 2 + 3) * 0xFF * kKeyChecksumMultiplier, ComputeKeyChecksum(ramp, 4));
}

TEST(GoldenBytes, ScrambleStream)
{
    struct Case
    {
        ULONGLONG m_nOffset;
        UINT32 m_nCount;
        Bytes m_expected; // the stream itself: zeros scrambled
    };
    const Case cases[] = {
        {1504, 16, {0x73, 0x79, 0x35, 0x8F, 0x7F, 0x68, 0x75, 0x7C, 0x78, 0x71, 0x84, 0x79, 0x35, 0x72, 0x7F, 0x68}},
        {1505, 16, {0x6B, 0x25, 0x6A, 0x84, 0x78, 0x65, 0x6F, 0x68, 0x61, 0x63, 0x8D, 0x25, 0x6A, 0x6D, 0x78, 0x65}},
        {0x100000007ULL, 9, {0x68, 0x61, 0x63, 0x67, 0x25, 0x6A, 0x6D, 0x78, 0x65}}, // only the low 32 bits count
    };
    const CByteBuffer key = GoldenKey();
    for (const Case& c : cases)
    {
        Bytes data(c.m_nCount, 0);
        ScrambleBuffer(data.data(), c.m_nCount, c.m_nOffset, key.GetData(), static_cast<UINT32>(key.GetSize()));
        EXPECT_EQ(c.m_expected, data) << "offset " << c.m_nOffset;
    }
}

// keyed-golden.ddb, written by ddbtool with the key "golden-key": a bare
// empty record, a free record, records moved and grown, the snapshot last.
class GoldenFileTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_golden = ReadFileBytes(GetModuleFolder() + L"..\\..\\..\\..\\tests\\storage\\data\\keyed-golden.ddb");
        ASSERT_EQ(2690u, m_golden.size()) << "tests\\storage\\data\\keyed-golden.ddb not found";
        Bytes large(300);
        for (size_t i = 0; i < large.size(); ++i)
        {
            large[i] = static_cast<BYTE>(i * 7 + 3);
        }
        const char* pszMoved = "alpha record, now long enough to move away from its first place";
        const char* pszSmall = "grows and moves";
        m_model[CRecordId(2u)] = {5, Bytes(pszMoved, pszMoved + strlen(pszMoved))};
        m_model[CRecordId(3u)] = {6, Bytes()};
        m_model[CRecordId(4u)] = {7, large};
        m_model[CRecordId(6u)] = {9, Bytes(pszSmall, pszSmall + strlen(pszSmall))};
    }

    Bytes m_golden;
    StoreModel m_model;
};

TEST_F(GoldenFileTest, ReadsBackFromItsSnapshotAndByAScan)
{
    const CByteBuffer key = GoldenKey();
    ExpectFileMatches(m_golden, &key, m_model);
    for (bool bSnapshot : {true, false})
    {
        SCOPED_TRACE(bSnapshot ? "snapshot" : "scan");
        Bytes bytes = m_golden;
        if (!bSnapshot)
        {
            memset(bytes.data() + 464, 0, 24);
        }
        WriteFileBytes(Path(), bytes);
        const int nRestored = CountInLog(L"Info: Cache was successfully restored from the cache record.");
        CDataFile store;
        ASSERT_TRUE(store.Open(Path(), &key));
        EXPECT_EQ(bSnapshot ? nRestored + 1 : nRestored,
                  CountInLog(L"Info: Cache was successfully restored from the cache record."));
        ExpectStoreMatches(store, m_model);
        EXPECT_EQ(1, store.GetFreeSpaceCount());
        EXPECT_EQ(0xFFFF, store.GetRecordType(CRecordId(5u)));
        store.Close(false);
    }
    CDataFile store;
    EXPECT_FALSE(store.Open(Path())) << "the key's checksum is in the header";
}

} // namespace
