// Reading many records at once: the same bytes as one by one, every id the
// store has visited once, nothing for ids it lacks or cannot read.
#include "tests/storage/StoreTestSupport.h"

#include <map>

using namespace storetest;

namespace
{

class BulkReadTest : public StoreTest
{
protected:
    typedef std::map<CRecordId, Bytes> Visited;

    static Visited ReadAll(CDataFile& store, const std::vector<CRecordId>& ids, bool* pbOk = nullptr)
    {
        Visited visited;
        const bool bOk = store.ReadRecords(ids,
                                           [&](const CRecordId& id, const CByteBuffer& data)
                                           {
                                               EXPECT_EQ(0u, visited.count(id)) << "visited twice";
                                               visited[id] = ToBytes(data);
                                           });
        if (pbOk != nullptr)
        {
            *pbOk = bOk;
        }
        return visited;
    }
};

TEST_F(BulkReadTest, GivesWhatSingleReadsGiveForEveryKindOfRecord)
{
    CByteBuffer key = MakeKey(32, 5);
    // Sizes: empty, held small, mid, a gap wider than one shared read, and
    // records larger than one shared read may span.
    const UINT32 kSizes[] = {0, 12, 300, 5000, 200000, 30, 1500000, 700, 90000, 64, 2100000, 10};
    std::vector<CRecordId> ids;
    std::vector<CRecordId> skipped;
    {
        CDataFile store;
        ASSERT_TRUE(store.Create(Path(), &key));
        for (UINT32 i = 0; i < sizeof(kSizes) / sizeof(kSizes[0]); ++i)
        {
            ids.push_back(Add(store, MakeData(kSizes[i], i), static_cast<WORD>(3 + i % 2), i % 3 * 20));
            skipped.push_back(Add(store, MakeData(100000 + i * 1000, 50 + i))); // not asked for: gaps
        }
        ASSERT_TRUE(store.DeleteRecord(ids[3]));
        ASSERT_TRUE(Modify(store, ids[4], MakeData(250000, 77), 0)); // moves behind the others
        store.Close();
    }
    for (int nPass = 0; nPass < 2; ++nPass) // cold, then with the small records held
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path(), &key));
        std::vector<CRecordId> asked(ids.rbegin(), ids.rend()); // any order
        asked.push_back(CRecordId(999999u));
        bool bOk = false;
        Visited visited = ReadAll(store, asked, &bOk);
        EXPECT_TRUE(bOk);
        EXPECT_EQ(ids.size() - 1, visited.size());
        EXPECT_EQ(0u, visited.count(ids[3])) << "deleted";
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (i != 3)
            {
                EXPECT_EQ(ReadData(store, ids[i]), visited[ids[i]]) << "record " << i << " pass " << nPass;
            }
        }
        EXPECT_EQ(MakeData(250000, 77), visited[ids[4]]);
    }
}

TEST_F(BulkReadTest, RecordWhoseHeaderIsDamagedIsLeftOutAsSingleReadsRefuseIt)
{
    std::vector<CRecordId> ids;
    {
        CDataFile store;
        ASSERT_TRUE(store.Create(Path()));
        for (UINT32 i = 0; i < 6; ++i)
        {
            ids.push_back(Add(store, MakeData(400 + i, i)));
        }
        store.Close();
    }
    Bytes bytes = ReadFileBytes(Path());
    for (const WalkedRecord& record : WalkRecords(bytes))
    {
        if (record.m_header.GetId() == ids[2])
        {
            bytes[record.m_nPosition + 15] ^= 0x40; // a byte of the id
        }
    }
    WriteFileBytes(Path(), bytes);

    CDataFile store;
    ASSERT_TRUE(store.Open(Path()));
    Visited visited = ReadAll(store, ids);
    EXPECT_EQ(5u, visited.size());
    EXPECT_EQ(0u, visited.count(ids[2]));
    CByteBuffer data;
    EXPECT_FALSE(store.ReadRecord(ids[2], &data));
    EXPECT_EQ(MakeData(405, 5), visited[ids[5]]);
}

TEST_F(BulkReadTest, ClosedStoreVisitsNothing)
{
    CDataFile store;
    Visited visited;
    EXPECT_FALSE(store.ReadRecords({CRecordId(1u)}, [&](const CRecordId& id, const CByteBuffer&) { visited[id]; }));
    EXPECT_TRUE(visited.empty());
}

} // namespace
