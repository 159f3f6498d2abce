/*
 * Exercises CIntArray, the probe cursor of a binary search and SortWithContext. The array tests
 * build their input with MakeArray and compare the result through ToVector, so a failure shows
 * whole contents. The sort tests pass a counter or generator state through the context pointer,
 * and the element type Counted brings its own swap to make exchanges visible. The generators start
 * from fixed seeds, so a failing run can be repeated.
 */
#include "Shared/core/CBinarySearchCursor.h"
#include "Shared/core/CIntArray.h"
#include "Shared/core/SortWithContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Appends in the order given and does not sort, so callers that go on to use the sorted methods
// must list the values in ascending order.
CIntArray MakeArray(std::initializer_list<int> values)
{
    CIntArray array;
    for (int n : values)
    {
        array.Add(n);
    }
    return array;
}

std::vector<int> ToVector(const CIntArray& array)
{
    return std::vector<int>(array.GetData(), array.GetData() + array.GetSize());
}
} // namespace

TEST(CBinarySearchCursorTest, EmptyHasNoProbeAndSingleProbesZero)
{
    int nProbe = 0;
    CBinarySearchCursor empty(0);
    EXPECT_FALSE(empty.Next(nProbe));

    CBinarySearchCursor single(1);
    ASSERT_TRUE(single.Next(nProbe));
    EXPECT_EQ(0, nProbe);
    // With one element, nothing is left on either side of probe 0, so the next call has to report
    // the end.
    single.Narrow(false);
    EXPECT_FALSE(single.Next(nProbe));
}

TEST(CIntArrayTest, FindSortedReportsHitsAndInsertPositions)
{
    CIntArray array = MakeArray({1, 5, 9, 12});
    struct Case
    {
        int nValue;
        int nFound;
        int nInsert;
    };
    const Case cases[] = {
        {1, 0, 1}, {5, 1, 2}, {9, 2, 3}, {12, 3, 4}, // hits: the position after the element
        {0, -1, 0}, {3, -1, 1}, {6, -1, 2}, {10, -1, 3}, {99, -1, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nFound, array.FindSorted(c.nValue)) << c.nValue;
        // With true the result is the number of elements not greater than the value: 5 gives 2
        // because it stands at index 1, and the absent 6 gives 2 as well, the index of 9.
        EXPECT_EQ(c.nInsert, array.FindSorted(c.nValue, true)) << c.nValue;
        EXPECT_EQ(c.nFound != -1, array.ContainsSorted(c.nValue)) << c.nValue;
    }

    CIntArray empty;
    EXPECT_EQ(-1, empty.FindSorted(7));
    EXPECT_EQ(0, empty.FindSorted(7, true));
}

TEST(CIntArrayTest, AddSortedKeepsAscendingSetFromAnyOrder)
{
    CIntArray array;
    // Eleven inputs with 7, -3 and 5 given twice leave eight elements.
    for (int n : {7, -3, 12, 7, 0, 5, -3, 100, 6, 1, 5})
    {
        array.AddSorted(n);
    }
    EXPECT_EQ((std::vector<int>{-3, 0, 1, 5, 6, 7, 12, 100}), ToVector(array));

    CIntArray present = MakeArray({1, 5, 9});
    present.AddSorted(5);
    EXPECT_EQ((std::vector<int>{1, 5, 9}), ToVector(present));
}

TEST(CIntArrayTest, RemoveSortedAndRemoveFromValue)
{
    CIntArray array = MakeArray({1, 5, 9});
    array.RemoveSorted(4);
    EXPECT_EQ((std::vector<int>{1, 5, 9}), ToVector(array));
    array.RemoveSorted(5);
    EXPECT_EQ((std::vector<int>{1, 9}), ToVector(array));

    struct Case
    {
        int nValue;
        std::vector<int> expected;
    };
    // The cut starts at the value or, if it is absent, where it would stand: 6 drops just the 9, 0
    // empties the array and 10 drops nothing.
    const Case cases[] = {
        {6, {1, 5}}, {5, {1}}, {1, {}}, {0, {}}, {9, {1, 5}}, {10, {1, 5, 9}},
    };
    for (const Case& c : cases)
    {
        CIntArray values = MakeArray({1, 5, 9});
        values.RemoveFromValue(c.nValue);
        EXPECT_EQ(c.expected, ToVector(values)) << c.nValue;
    }
}

TEST(CIntArrayTest, GetAtOutOfRangeThrowsInvalidArgument)
{
    CIntArray array = MakeArray({4});
    EXPECT_EQ(4, array.GetAt(0));
    EXPECT_THROW(array.GetAt(1), CInvalidArgException);
    EXPECT_THROW(array.GetAt(-1), CInvalidArgException);
    array.RemoveAll();
    EXPECT_EQ(0, array.GetSize());
}

namespace
{
// Element that counts how often the sort swaps it.
struct Counted
{
    int nKey;
    int nTag;
};
int g_nSwaps = 0;
// Found by argument-dependent lookup, so the count works only while the sort calls swap
// unqualified.
void swap(Counted& a, Counted& b)
{
    ++g_nSwaps;
    Counted t = a;
    a = b;
    b = t;
}
int CompareCounted(const Counted& a, const Counted& b, void* pContext)
{
    ++*static_cast<int*>(pContext);
    return a.nKey < b.nKey ? -1 : (a.nKey > b.nKey ? 1 : 0);
}
} // namespace

TEST(SortWithContextTest, SortsRandomDataOfManySizes)
{
    unsigned nSeed = 12345;
    for (int nCount : {0, 1, 2, 3, 8, 9, 10, 17, 100, 1000, 5000})
    {
        std::vector<Counted> values;
        for (int i = 0; i < nCount; ++i)
        {
            // Unsigned overflow wraps by definition. Fifty possible keys force many duplicates in
            // the larger arrays; the order among equal keys is not checked.
            nSeed = nSeed * 1103515245 + 12345;
            values.push_back({static_cast<int>((nSeed >> 8) % 50), i});
        }
        int nCalls = 0;
        SortWithContext(values.data(), static_cast<INT_PTR>(values.size()), &nCalls, CompareCounted);
        for (size_t i = 1; i < values.size(); ++i)
        {
            ASSERT_LE(values[i - 1].nKey, values[i].nKey) << "count " << nCount << " index " << i;
        }
        if (nCount > 1)
        {
            EXPECT_GT(nCalls, 0);
        }
    }
}

TEST(SortWithContextTest, EqualElementsAreNeverSwapped)
{
    for (int nCount : {5, 9, 40})
    {
        std::vector<Counted> values(nCount, Counted{3, 0});
        int nCalls = 0;
        // The counter is global and earlier sorts have raised it.
        g_nSwaps = 0;
        SortWithContext(values.data(), nCount, &nCalls, CompareCounted);
        EXPECT_EQ(0, g_nSwaps) << nCount;
    }
}

TEST(SortWithContextTest, SurvivesAnInconsistentComparator)
{
    // A comparator that answers at random must not make the sort leave the
    // array or loop forever.
    std::vector<int> values(500);
    for (int i = 0; i < 500; ++i)
    {
        values[i] = i;
    }
    unsigned nState = 7;
    SortWithContext(values.data(), 500, &nState, [](const int&, const int&, void* pContext) {
        unsigned& n = *static_cast<unsigned*>(pContext);
        n = n * 1103515245 + 12345;
        // The cast comes before the subtraction so that a remainder of 0 gives -1 and not a
        // wrapped unsigned value.
        return static_cast<int>((n >> 16) % 3) - 1;
    });
    long long nSum = 0;
    for (int n : values)
    {
        nSum += n;
    }
    // No order can be expected here, but the values 0 to 499 must still add up to 124750, which
    // exposes most lost or doubled elements.
    EXPECT_EQ(499LL * 500 / 2, nSum);
}
