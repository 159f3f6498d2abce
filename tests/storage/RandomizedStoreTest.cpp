/*
 * Drives a CDataFile through 2000 random steps per run and keeps a map from record id to type and
 * data as the expected contents. Step draws an action, applies it to the store and updates the map
 * only once the store reports success. Now and then the file is closed, checked on disk and
 * reopened, or defragmented, and the whole store is compared with the map. Every draw comes from
 * the one seeded generator, so an added or removed draw changes all later steps of a run.
 */
#include "tests/storage/StoreModel.h"

#include <gtest/gtest.h>

#include <random>

using namespace storetest;

namespace
{

struct RandomRun
{
    bool m_bKey;
    bool m_bHoldData; // records cache keeps small records' data
    bool m_bSnapshot; // reopen from the snapshot, else by a scan
    unsigned m_nSeed;
};

// Random adds, rewrites, deletes, reads, reopens and defragmentations checked
// against a map of what the store should hold.
class RandomizedStoreTest : public StoreTest, public ::testing::WithParamInterface<RandomRun>
{
protected:
    // Weighted towards short records: 5% are empty, 40% have 1 to 64 bytes, 40% have 65 to 2064
    // and the rest 2000 to 21999.
    UINT32 RandomSize()
    {
        unsigned nKind = m_random() % 100;
        if (nKind < 5)
        {
            return 0;
        }
        if (nKind < 45)
        {
            return 1 + m_random() % 64;
        }
        if (nKind < 85)
        {
            return 65 + m_random() % 2000;
        }
        return 2000 + m_random() % 20000;
    }

    int RandomReserve()
    {
        const int reserves[] = {-3, 0, 0, 10, 50, 200, 1500};
        return reserves[m_random() % 7];
    }

    // The model must not be empty, or the modulo divides by zero; Step ensures this by adding
    // whenever the model is empty.
    CRecordId PickId()
    {
        auto it = m_model.begin();
        std::advance(it, m_random() % m_model.size());
        return it->first;
    }

    void Open()
    {
        m_store.SetCacheLimits(GetParam().m_bHoldData ? 10000000 : 0, GetParam().m_bHoldData ? 1000 : 0);
        ASSERT_TRUE(m_store.Open(Path(), Key()));
    }

    void Reopen()
    {
        m_store.Close(m_random() % 2 == 0);
        ExpectFileMatches(ReadFileBytes(Path()), Key(), m_model);
        ExpectRepairLeavesFileAlone(Key());
        if (!GetParam().m_bSnapshot)
        {
            Bytes bytes = ReadFileBytes(Path());
            // Clearing these bytes makes the next Open scan the file. It has to come after Close
            // and the file checks, which need the file as the store left it.
            memset(bytes.data() + 464, 0, 24);
            WriteFileBytes(Path(), bytes);
        }
        Open();
        ExpectStoreMatches(m_store, m_model);
    }

    void Step()
    {
        unsigned nAction = m_random() % 100;
        if (nAction < 35 || m_model.empty())
        {
            ModelRecord record{static_cast<WORD>(1 + m_random() % 4), MakeData(RandomSize(), m_random())};
            CRecordId id = Add(m_store, record.m_data, record.m_nType, RandomReserve());
            ASSERT_NE(0, id.CompareInt(0));
            m_model[id] = record;
        }
        else if (nAction < 60)
        {
            CRecordId id = PickId();
            // One rewrite in ten passes the data the record already has, so an unchanged rewrite
            // is tried too, possibly with a different reserve.
            Bytes data = m_random() % 10 == 0 ? m_model[id].m_data : MakeData(RandomSize(), m_random());
            ASSERT_TRUE(Modify(m_store, id, data, RandomReserve()));
            m_model[id].m_data = data;
        }
        else if (nAction < 78)
        {
            CRecordId id = PickId();
            ASSERT_TRUE(m_store.DeleteRecord(id));
            m_model.erase(id);
        }
        else if (nAction < 95)
        {
            CRecordId id = PickId();
            ASSERT_EQ(m_model[id].m_data, ReadData(m_store, id));
        }
        else if (nAction < 98)
        {
            Reopen();
        }
        else
        {
            // Ids must survive either kind of defragmentation, because the model is compared under
            // its old ids.
            ASSERT_TRUE(m_random() % 2 == 0 ? m_store.DefragmentFull() : m_store.Defragment(-1));
            ExpectStoreMatches(m_store, m_model);
        }
    }

    const CByteBuffer* Key() const { return GetParam().m_bKey ? &m_key : nullptr; }

    std::mt19937 m_random;
    CByteBuffer m_key = MakeKey(1848, 7);
    CDataFile m_store;
    StoreModel m_model;
};

TEST_P(RandomizedStoreTest, MatchesASimpleModel)
{
    m_random.seed(GetParam().m_nSeed);
    ASSERT_TRUE(m_store.Create(Path(), Key()));
    for (int i = 0; i < 2000 && !HasFailure(); ++i)
    {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        Step();
    }
    ExpectStoreMatches(m_store, m_model);
    Reopen();
    m_store.Close();
}

// The eight runs cover each combination of the three flags once, each with its own seed.
INSTANTIATE_TEST_SUITE_P(Runs, RandomizedStoreTest,
                         ::testing::Values(RandomRun{false, true, true, 1}, RandomRun{true, true, true, 2},
                                           RandomRun{false, false, true, 3}, RandomRun{true, false, false, 4},
                                           RandomRun{false, true, false, 5}, RandomRun{true, true, false, 6},
                                           RandomRun{true, false, true, 7}, RandomRun{false, false, false, 8}));

} // namespace
