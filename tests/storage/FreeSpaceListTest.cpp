/*
 * Checks FreeSpaceList against a plain vector of blocks that is searched from end to end. The
 * random test makes each change to both sides, puts each search to both, and compares their whole
 * contents after every step. Blocks are keyed by start position, which the test keeps unique and
 * free of overlap, so each search has one right answer. A second test with fixed numbers covers
 * Move, which the random steps don't call.
 */
#include "Shared/storage/FreeSpaceList.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

namespace
{

// The plain list the index must agree with: linear searches over blocks.
struct PlainList
{
    std::vector<FreeSpaceEntry> m_blocks;

    int IndexAt(ULONGLONG nPosition) const
    {
        for (size_t i = 0; i < m_blocks.size(); ++i)
        {
            if (m_blocks[i].m_nPosition == nPosition)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The range is half-open: a block at 1464 of length 40 covers 1464 to 1503, but not 1504. The
    // pointer refers into m_blocks, so it is good only until the vector next changes.
    const FreeSpaceEntry* Covering(ULONGLONG nPosition) const
    {
        for (const FreeSpaceEntry& block : m_blocks)
        {
            if (nPosition >= block.m_nPosition && nPosition < block.m_nPosition + block.m_nLength)
            {
                return &block;
            }
        }
        return nullptr;
    }

    // Closest length to nWanted among blocks at least nLeast long; on equal
    // distance the shorter, then the lower position.
    const FreeSpaceEntry* BestFit(ULONGLONG nLeast, ULONGLONG nWanted) const
    {
        const FreeSpaceEntry* pBest = nullptr;
        for (const FreeSpaceEntry& block : m_blocks)
        {
            if (block.m_nLength < nLeast)
            {
                continue;
            }
            auto key = [nWanted](const FreeSpaceEntry& b)
            {
                // The larger is picked first because the lengths are unsigned and a negative
                // difference would wrap. With nWanted 100, lengths 90 and 110 both give 10, and
                // the tuple then prefers 90, provided nLeast let it through.
                ULONGLONG nDiff = b.m_nLength > nWanted ? b.m_nLength - nWanted : nWanted - b.m_nLength;
                return std::make_tuple(nDiff, b.m_nLength, b.m_nPosition);
            };
            if (pBest == nullptr || key(block) < key(*pBest))
            {
                pBest = &block;
            }
        }
        return pBest;
    }
};

// Equal counts plus a hit for each plain block, whose positions are unique, leave no room for an
// extra block in the index.
void ExpectSame(const FreeSpaceList& index, const PlainList& plain)
{
    ASSERT_EQ(static_cast<INT_PTR>(plain.m_blocks.size()), index.GetCount());
    ULONGLONG nTotal = 0;
    for (const FreeSpaceEntry& block : plain.m_blocks)
    {
        FreeSpaceEntry found;
        ASSERT_TRUE(index.FindAt(block.m_nPosition, found));
        EXPECT_EQ(block.m_nLength, found.m_nLength);
        nTotal += block.m_nLength;
    }
    EXPECT_EQ(nTotal, index.GetTotalLength());
}

// Random adds, removals, moves, length changes and searches on disjoint
// blocks; after every step the index must hold exactly the plain list's
// blocks and answer every search as the linear one does.
TEST(FreeSpaceListTest, IndexAgreesWithAPlainListAfterEveryStep)
{
    std::mt19937 random(11);
    FreeSpaceList index;
    PlainList plain;
    const ULONGLONG kSlot = 1000; // block i lies in [i * kSlot, i * kSlot + length), length < kSlot
    // HasFailure ends the loop at the first mismatch, since an ASSERT in ExpectSame returns only
    // from that helper.
    for (int nStep = 0; nStep < 20000 && !::testing::Test::HasFailure(); ++nStep)
    {
        SCOPED_TRACE(::testing::Message() << "step " << nStep);
        const ULONGLONG nPosition = 1464 + (random() % 400) * kSlot;
        // Lengths run from 40 to 939, so neighbours never touch: a block at 1464 ends by 2403 and
        // the next slot starts at 2464.
        const UINT32 nLength = 40 + random() % 900;
        const int nAt = plain.IndexAt(nPosition);
        switch (random() % 5)
        {
        case 0:
            if (nAt < 0)
            {
                index.Add(nPosition, nLength);
                plain.m_blocks.push_back({nPosition, nLength});
            }
            break;
        case 1:
            EXPECT_EQ(nAt >= 0, index.Remove(nPosition));
            if (nAt >= 0)
            {
                plain.m_blocks.erase(plain.m_blocks.begin() + nAt);
            }
            break;
        case 2:
            EXPECT_EQ(nAt >= 0, index.SetLength(nPosition, nLength));
            if (nAt >= 0)
            {
                plain.m_blocks[nAt].m_nLength = nLength;
            }
            break;
        default:
        {
            const ULONGLONG nLeast = 40 + random() % 500;
            const ULONGLONG nWanted = nLeast + random() % 500;
            FreeSpaceEntry found;
            const FreeSpaceEntry* pExpected = plain.BestFit(nLeast, nWanted);
            ASSERT_EQ(pExpected != nullptr, index.FindBestFit(nLeast, nWanted, found));
            if (pExpected != nullptr)
            {
                EXPECT_EQ(pExpected->m_nPosition, found.m_nPosition);
                EXPECT_EQ(pExpected->m_nLength, found.m_nLength);
            }
            // The probe may fall inside the block, in the gap behind it or in an empty slot, so
            // hits and misses are both tried.
            const ULONGLONG nProbe = nPosition + random() % kSlot;
            const FreeSpaceEntry* pCovering = plain.Covering(nProbe);
            ASSERT_EQ(pCovering != nullptr, index.FindCovering(nProbe, found));
            if (pCovering != nullptr)
            {
                EXPECT_EQ(pCovering->m_nPosition, found.m_nPosition);
            }
            break;
        }
        }
        ExpectSame(index, plain);
    }
}

TEST(FreeSpaceListTest, MoveKeepsTheIndexesInStep)
{
    FreeSpaceList index;
    index.Add(2000, 500);
    ASSERT_TRUE(index.Move(2000, 2200, 300));
    FreeSpaceEntry found;
    EXPECT_FALSE(index.FindAt(2000, found));
    ASSERT_TRUE(index.FindBestFit(100, 300, found));
    EXPECT_EQ(2200u, found.m_nPosition);
    // A stale entry of length 500 would be found here, whereas the search above would still prefer
    // the exact 300.
    EXPECT_FALSE(index.FindBestFit(301, 400, found));
    EXPECT_EQ(300u, index.GetTotalLength());
}

} // namespace
