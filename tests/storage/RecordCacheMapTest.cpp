/*
 * Checks RecordCacheMap against a simple sorted vector, and ScrambleStream against a single
 * ScrambleBuffer call. The fixture applies each insert and removal to both the map and the
 * reference, and ExpectSame then compares lookups, counts per type and, on request, the full
 * order. Ids may repeat, so entries are told apart by a running tag stored in m_nPosition, which
 * shows which of several equal ids was found or removed. The cases range from short fixed lists to
 * thousands of random changes and a walk that removes entries as it goes.
 */
#include "Shared/storage/DataFile.h"
#include "Shared/storage/RecordCacheMap.h"
#include "Shared/storage/ScrambleStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// The reference: entries in id order, equal ids in the order they came;
// m_nPosition tags every inserted entry uniquely.
class ReferenceIndex
{
public:
    void Insert(const RecordCacheEntry& entry)
    {
        // upper_bound lands behind all entries with the same id, which keeps duplicates in order
        // of arrival; lower_bound would put the newest first and Find would return the wrong one.
        auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                                   [](const RecordCacheEntry& a, const RecordCacheEntry& b) { return a.m_id < b.m_id; });
        m_entries.insert(at, entry);
    }
    // The tag must be present: erasing the end iterator that find_if gives on a miss is undefined.
    void Remove(ULONGLONG nTag)
    {
        m_entries.erase(std::find_if(m_entries.begin(), m_entries.end(),
                                     [nTag](const RecordCacheEntry& e) { return e.m_nPosition == nTag; }));
    }
    const RecordCacheEntry* Find(const CRecordId& id) const
    {
        for (const RecordCacheEntry& entry : m_entries)
        {
            if (entry.m_id == id)
            {
                return &entry;
            }
        }
        return nullptr;
    }
    // Ids come out in id order, and a duplicate id appears once for each of its entries of this
    // type.
    std::vector<CRecordId> TypeIds(WORD nType) const
    {
        std::vector<CRecordId> ids;
        for (const RecordCacheEntry& entry : m_entries)
        {
            if (entry.m_nType == nType)
            {
                ids.push_back(entry.m_id);
            }
        }
        return ids;
    }
    const std::vector<RecordCacheEntry>& Entries() const { return m_entries; }

private:
    std::vector<RecordCacheEntry> m_entries;
};

const WORD kTypes[] = {3, 7, 11};

class RecordCacheMapTest : public ::testing::Test
{
protected:
    RecordCacheMapTest() : m_map(&m_store) {}

    void Insert(UINT32 nId, WORD nType)
    {
        RecordCacheEntry entry;
        entry.m_id = CRecordId(nId);
        entry.m_nType = nType;
        // The tag keeps counting when SmallCasesMatchTheReference clears both sides, so it stays
        // unique for the whole test.
        entry.m_nPosition = ++m_nTag;
        entry.m_nTotalLength = 40;
        RecordCacheEntry* pStored = m_map.Insert(entry);
        ASSERT_NE(nullptr, pStored);
        EXPECT_EQ(m_nTag, pStored->m_nPosition) << "Insert returns the new entry";
        m_reference.Insert(entry);
    }

    // Removes the first entry of the id; false when there is none.
    bool RemoveFirst(UINT32 nId)
    {
        RecordCacheEntry* pEntry = m_map.Find(CRecordId(nId));
        if (pEntry == nullptr)
        {
            return false;
        }
        // The tag is read before m_map.Remove, after which pEntry must no longer be used. Taking
        // it from the map's own entry removes the same one of several duplicates on both sides.
        m_reference.Remove(pEntry->m_nPosition);
        m_map.Remove(pEntry);
        return true;
    }

    // Lookups (and, when bWhole, the order and the typed indexes) agree.
    void ExpectSame(UINT32 nMaxId, bool bWhole)
    {
        ASSERT_EQ(static_cast<INT_PTR>(m_reference.Entries().size()), m_map.GetCount());
        // Ids that are absent are looked up as well, so a removed entry that can still be found is
        // caught. Callers pass an nMaxId no lower than the highest id they insert.
        for (UINT32 nId = 1; nId <= nMaxId; ++nId)
        {
            const RecordCacheEntry* pExpected = m_reference.Find(CRecordId(nId));
            const RecordCacheEntry* pFound = m_map.Find(CRecordId(nId));
            ASSERT_EQ(pExpected == nullptr, pFound == nullptr) << "id " << nId;
            if (pExpected != nullptr)
            {
                ASSERT_EQ(pExpected->m_nPosition, pFound->m_nPosition) << "the first of id " << nId;
            }
        }
        for (WORD nType : kTypes)
        {
            const std::vector<CRecordId> ids = m_reference.TypeIds(nType);
            ASSERT_EQ(ids.size(), m_map.GetTypeCount(nType));
            if (bWhole)
            {
                for (size_t i = 0; i < ids.size(); ++i)
                {
                    ASSERT_EQ(ids[i], m_map.GetTypeId(static_cast<UINT32>(i), nType)) << "type " << nType;
                }
            }
        }
        if (bWhole)
        {
            const std::vector<RecordCacheEntry>& entries = m_map.GetEntries();
            ASSERT_EQ(m_reference.Entries().size(), entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                ASSERT_EQ(m_reference.Entries()[i].m_nPosition, entries[i].m_nPosition) << "at " << i;
            }
        }
    }

    // Declared before m_map, which is given its address: members are built in this order and
    // destroyed in reverse, so the store outlives the map.
    CDataFile m_store;
    RecordCacheMap m_map;
    ReferenceIndex m_reference;
    ULONGLONG m_nTag = 0;
};

// Each case: ids inserted in turn (type = id % 3), then ids whose first
// entry is removed, then ids inserted again.
struct IndexCase
{
    const char* m_pszName;
    std::vector<UINT32> m_inserted;
    std::vector<UINT32> m_removed;
    std::vector<UINT32> m_reinserted;
};

TEST_F(RecordCacheMapTest, SmallCasesMatchTheReference)
{
    const IndexCase cases[] = {
        {"ascending", {1, 2, 3, 4, 5}, {3}, {}},
        {"descending", {5, 4, 3, 2, 1}, {5, 1}, {1}},
        {"duplicate id keeps both, first found first", {2, 4, 4, 6}, {}, {4}},
        {"removing the first of a duplicate finds the second", {2, 4, 6, 4}, {4}, {}},
        {"remove then add the same id", {1, 2, 3}, {2, 2, 3}, {2, 3, 3}},
        {"appends after out-of-order ids", {10, 20, 15, 30, 40, 5}, {20, 5}, {50, 1}},
    };
    for (const IndexCase& test : cases)
    {
        SCOPED_TRACE(test.m_pszName);
        // Both sides must be emptied together, or entries of the previous case would show up as
        // differences.
        m_map.Clear();
        m_reference = ReferenceIndex();
        for (UINT32 nId : test.m_inserted)
        {
            Insert(nId, kTypes[nId % 3]);
        }
        for (UINT32 nId : test.m_removed)
        {
            // The result is ignored because a case may remove an id that is already gone. In
            // "remove then add the same id" the second 2 finds nothing, 1 alone is left, and the
            // reinserts give 1, 2, 3, 3.
            RemoveFirst(nId);
        }
        ExpectSame(60, true);
        for (UINT32 nId : test.m_reinserted)
        {
            Insert(nId, kTypes[nId % 3]);
        }
        ExpectSame(60, true);
    }
}

// Enough changes to merge the overflow and drop removed entries several
// times, with typed walks in between (which merge on their own).
TEST_F(RecordCacheMapTest, RandomChangesMatchTheReference)
{
    std::mt19937 random(20261218);
    const UINT32 nMaxId = 3000;
    for (int nStep = 0; nStep < 12000; ++nStep)
    {
        const UINT32 nChoice = random() % 10;
        if (nChoice < 3)
        {
            // The id grows by one every four steps, so steps 4 to 7 would all insert id 2, and the
            // last step gives 3000. That equals nMaxId, so with more steps nMaxId must grow too or
            // the lookups miss the highest ids.
            Insert(static_cast<UINT32>(nStep / 4 + 1), kTypes[random() % 3]); // mostly ascending: appends
        }
        else if (nChoice < 6)
        {
            Insert(1 + random() % nMaxId, kTypes[random() % 3]);
        }
        else
        {
            // About four steps in ten try a removal; when the id is absent nothing changes on
            // either side.
            RemoveFirst(1 + random() % nMaxId);
        }
        // The full comparison runs at step 0 and every 1500 steps, the lighter one at the other
        // multiples of 250. ASSERT_NO_FATAL_FAILURE is needed to stop the test, as an ASSERT
        // inside ExpectSame leaves only that function.
        if (nStep % 1500 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectSame(nMaxId, true));
        }
        else if (nStep % 250 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectSame(nMaxId, false));
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(nMaxId, true));
}

TEST_F(RecordCacheMapTest, TypedWalkFollowsRemovalsWithoutRebuilding)
{
    for (UINT32 nId = 1; nId <= 300; ++nId)
    {
        Insert(nId, kTypes[nId % 3]);
    }
    // Walk a type while removing what was walked: the walk sees the rest.
    const WORD nType = kTypes[1];
    // Ids 1, 4, 7 up to 298 have this type, so the loop runs 100 times. Index 0 is read each time
    // because a removal moves the next id into its place.
    while (m_map.GetTypeCount(nType) != 0)
    {
        const CRecordId id = m_map.GetTypeId(0, nType);
        // Relies on GetWord(3) giving back the small number the id was built from. If nothing was
        // removed the assertion ends the test, where the loop would otherwise never finish.
        ASSERT_TRUE(RemoveFirst(id.GetWord(3)));
    }
    ExpectSame(300, true);
    EXPECT_EQ(CRecordId(), m_map.GetTypeId(0, nType)) << "an emptied type has no index 0";
}

// Applying the scramble in parts gives what one call over the whole gives.
TEST(ScrambleStreamTest, PartsEqualTheWhole)
{
    std::vector<BYTE> key(61);
    for (size_t i = 0; i < key.size(); ++i)
    {
        key[i] = static_cast<BYTE>(i * 37 + 5);
    }
    const UINT32 nCount = 5000;
    for (ULONGLONG nOffset : {1464ull, 1465ull, 0x100000003ull})
    {
        std::vector<BYTE> whole(nCount, 0x5A);
        std::vector<BYTE> parts = whole;
        ScrambleBuffer(whole.data(), nCount, nOffset, key.data(), static_cast<UINT32>(key.size()));
        ScrambleStream stream(nOffset, nCount, key.data(), static_cast<UINT32>(key.size()));
        UINT32 nDone = 0;
        // The parts end at 1, 7, 14, 114 and 1114, none a multiple of the 61-byte key, and the
        // last call takes the other 3886 bytes. They must be applied front to back, since the
        // stream is given its offset only once.
        for (UINT32 nPart : {1u, 6u, 7u, 100u, 1000u})
        {
            stream.Apply(parts.data() + nDone, nPart);
            nDone += nPart;
        }
        stream.Apply(parts.data() + nDone, nCount - nDone);
        EXPECT_TRUE(whole == parts) << "offset " << nOffset;
    }
}

} // namespace
