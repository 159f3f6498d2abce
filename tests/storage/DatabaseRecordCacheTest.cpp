/*
 * Tests DatabaseRecordCache on its own, with no data file behind it. Entries go in with a number
 * and a type and are then looked up by id or by index within their type, where they must come out
 * in id order. The last test covers the field search within a single entry.
 */
#include "Shared/storage/DatabaseRecordCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
DatabaseRecordEntry* Add(DatabaseRecordCache& cache, UINT32 nId, WORD nType)
{
    auto pEntry = std::make_unique<DatabaseRecordEntry>();
    pEntry->m_id = CRecordId(nId);
    pEntry->m_nType = nType;
    // The entry moves into the cache; the returned pointer is only borrowed.
    return cache.Insert(std::move(pEntry));
}

std::vector<UINT32> TypeIds(const DatabaseRecordCache& cache, WORD nType)
{
    std::vector<UINT32> ids;
    for (UINT32 i = 0; i < cache.GetTypeCount(nType); ++i)
    {
        // An id made from one number keeps it in word 3.
        ids.push_back(cache.GetTypeEntry(nType, i)->m_id.GetWord(3));
    }
    return ids;
}
} // namespace

TEST(DatabaseRecordCacheTest, TypeGroupsEnumerateInIdOrderWhateverTheInsertionOrder)
{
    DatabaseRecordCache cache;
    Add(cache, 5, 3);
    Add(cache, 3, 3);
    Add(cache, 4, 7);
    Add(cache, 9, 3);

    EXPECT_EQ((std::vector<UINT32>{3, 5, 9}), TypeIds(cache, 3));
    EXPECT_EQ((std::vector<UINT32>{4}), TypeIds(cache, 7));
    // Type 3 has three entries, so index 3 is one past the end.
    EXPECT_EQ(nullptr, cache.GetTypeEntry(3, 3));
    EXPECT_EQ(4u, cache.Find(CRecordId(4u))->m_id.GetWord(3));
    EXPECT_EQ(nullptr, cache.Find(CRecordId(6u)));
}

TEST(DatabaseRecordCacheTest, RemovingTheLastEntryOfATypeKeepsTheTypeKnownUntilCleared)
{
    DatabaseRecordCache cache;
    Add(cache, 1, 3);
    Add(cache, 2, 4);

    cache.Remove(CRecordId(1u));
    cache.Remove(CRecordId(77u)); // unknown: nothing happens

    EXPECT_EQ(nullptr, cache.Find(CRecordId(1u)));
    // An emptied type stays distinct from one never seen, until Clear.
    EXPECT_TRUE(cache.HasType(3));
    EXPECT_EQ(0u, cache.GetTypeCount(3));
    EXPECT_EQ(1u, cache.GetCount());

    cache.Clear();
    EXPECT_FALSE(cache.HasType(3));
    EXPECT_FALSE(cache.HasType(4));
    EXPECT_EQ(0u, cache.GetCount());
}

TEST(DatabaseRecordCacheTest, FindFieldGivesTheFirstFieldOfAType)
{
    DatabaseRecordEntry entry;
    entry.m_fields = {{CRecordId(10u), 4}, {CRecordId(11u), 16}, {CRecordId(12u), 4}};

    EXPECT_EQ(0, entry.FindField(4));
    EXPECT_EQ(1, entry.FindField(16));
    EXPECT_EQ(-1, entry.FindField(8));
}
