/*
 * Tests the pointer containers, the search cursor and the attaching of a caller's memory block to
 * a CMemFile. The list is run against a std::deque that receives the same operations, and any
 * difference in order or count shows up on lookup. Since the list remembers a position between
 * lookups, the tests mix lookups with insertions, removals and indexes out of range. The entries
 * are mostly made-up addresses.
 */
#include "Shared/core/AttachBufferToMemFile.h"
#include "Shared/core/CBinarySearchCursor.h"
#include "Shared/core/IndexedPtrList.h"
#include "Shared/core/PointerArray.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{
// The result points at no object and must never be dereferenced; it serves as a distinct value to
// store and compare.
void* Ptr(intptr_t n)
{
    return reinterpret_cast<void*>(n);
}

void ExpectSameContent(CIndexedPtrList& list, const std::deque<void*>& model)
{
    ASSERT_EQ(static_cast<int>(model.size()), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
    {
        EXPECT_EQ(model[i], list.GetAt(i)) << i;
    }
}
} // namespace

TEST(IndexedPtrList, RandomAccessMatchesAModelThroughInsertionsAndRemovals)
{
    CIndexedPtrList list;
    std::deque<void*> model;
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step)
    {
        unsigned action = next(10);
        // Of ten draws three add, one removes and six look up. An empty model always adds, which
        // also keeps next from dividing by zero.
        if (action < 3 || model.empty())
        {
            // A different pointer in every step makes Find below return exactly the node at the
            // chosen index.
            void* p = Ptr(step + 1);
            list.AddHead(p);
            model.push_front(p);
        }
        else if (action < 4)
        {
            int index = static_cast<int>(next(static_cast<unsigned>(model.size())));
            EXPECT_EQ(model[index], list.RemoveNode(list.Find(model[index])));
            model.erase(model.begin() + index);
        }
        else
        {
            int index = static_cast<int>(next(static_cast<unsigned>(model.size())));
            ASSERT_EQ(model[index], list.GetAt(index)) << "step " << step;
        }
    }
    ExpectSameContent(list, model);
    // Walking backwards uses the cursor too.
    for (int i = list.GetCount() - 1; i >= 0; --i)
    {
        ASSERT_EQ(model[i], list.GetAt(i));
    }
}

TEST(IndexedPtrList, IndexBeyondTheListGivesNullAndLaterLookupsStillWork)
{
    CIndexedPtrList list;
    list.AddHead(Ptr(3));
    list.AddHead(Ptr(2));
    list.AddHead(Ptr(1));
    // Looking up the last node first gives the list a remembered position, which the two failing
    // lookups must not spoil.
    EXPECT_EQ(Ptr(3), list.GetAt(2));
    EXPECT_EQ(nullptr, list.GetNodeAt(5));
    EXPECT_EQ(nullptr, list.GetNodeAt(-1));
    EXPECT_EQ(Ptr(2), list.GetAt(1));
    // The cursor keeps naming the same node after AddHead.
    list.AddHead(Ptr(0));
    ExpectSameContent(list, {Ptr(0), Ptr(1), Ptr(2), Ptr(3)});
}

TEST(IndexedPtrList, FindRemoveAndRemoveAll)
{
    CIndexedPtrList list;
    int a = 0;
    int b = 0;
    list.AddHead(&a);
    list.AddHead(&b);
    // The list is now a, b, a from the head. Find must return the first of the two, and removing
    // that node must leave the other.
    list.AddHead(&a);
    CIndexedPtrList::Node* pFirstA = list.Find(&a);
    ASSERT_NE(nullptr, pFirstA);
    EXPECT_EQ(pFirstA, list.GetNodeAt(0));
    EXPECT_EQ(nullptr, list.Find(&list));
    EXPECT_EQ(nullptr, list.RemoveNode(nullptr));
    EXPECT_EQ(&a, list.RemoveNode(pFirstA));
    ExpectSameContent(list, {&b, &a});
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetAt(0));
    list.AddHead(&b);
    ExpectSameContent(list, {&b});
}

TEST(PointerArray, GrowsBy255AndKeepsItsEntries)
{
    CPointerArray array;
    for (intptr_t i = 1; i <= 255; ++i)
    {
        array.Add(Ptr(i));
    }
    // The 255 entries fill the first block exactly, so the next one forces the growth to 510.
    EXPECT_EQ(255, array.GetCapacity());
    array.Add(Ptr(256));
    EXPECT_EQ(510, array.GetCapacity());
    ASSERT_EQ(256, array.GetCount());
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(Ptr(i + 1), array.GetAt(i));
    }
    // Index 256 lies within the capacity but not within the count.
    EXPECT_EQ(nullptr, array.GetAt(256));
    array.RemoveAll();
    EXPECT_EQ(0, array.GetCount());
    EXPECT_EQ(0, array.GetCapacity());
}

TEST(PointerArray, FindAndRemove)
{
    CPointerArray array;
    for (intptr_t p : {10, 20, 30, 20})
    {
        array.Add(Ptr(p));
    }
    EXPECT_EQ(1, array.Find(Ptr(20)));
    EXPECT_EQ(-1, array.Find(Ptr(99)));
    EXPECT_TRUE(array.Remove(Ptr(20)));
    // The result is true for an absent pointer as well, so it does not tell whether something was
    // removed.
    EXPECT_TRUE(array.Remove(Ptr(99)));
    ASSERT_EQ(3, array.GetCount());
    EXPECT_EQ(Ptr(30), array.GetAt(1));
    EXPECT_EQ(Ptr(20), array.GetAt(2));
    array.RemoveAt(0);
    // An index past the end is ignored.
    array.RemoveAt(7);
    ASSERT_EQ(2, array.GetCount());
    EXPECT_EQ(Ptr(30), array.GetAt(0));
}

TEST(BinarySearchCursor, FirstProbes)
{
    int probe = 0;
    CBinarySearchCursor none(0);
    EXPECT_FALSE(none.Next(probe));
    CBinarySearchCursor one(1);
    ASSERT_TRUE(one.Next(probe));
    EXPECT_EQ(0, probe);
    one.Narrow(false);
    EXPECT_FALSE(one.Next(probe));
}

TEST(AttachBufferToMemFile, ReadsTheCallersBlockInPlace)
{
    // Laid out as a little-endian 32-bit 42 followed by a 16-bit 7.
    BYTE block[] = {0x2A, 0, 0, 0, 7, 0};
    {
        CMemFile file;
        AttachBufferToMemFile(file, block, sizeof(block), 0);
        EXPECT_EQ(sizeof(block), file.GetLength());
        EXPECT_EQ(0u, file.GetPosition());
        // Declared after the file, so it is destroyed first and never outlives the file it reads
        // from.
        CArchive ar(&file, CArchive::load);
        int value = 0;
        WORD word = 0;
        ar >> value >> word;
        EXPECT_EQ(42, value);
        EXPECT_EQ(7, word);
    }
    // The block is still the caller's after the file is gone.
    EXPECT_EQ(0x2A, block[0]);

    CMemFile empty;
    // A null block is accepted with size 0; with a size above 0 it throws.
    AttachBufferToMemFile(empty, nullptr, 0, 64);
    EXPECT_EQ(0u, empty.GetLength());
    EXPECT_THROW(AttachBufferToMemFile(empty, nullptr, 4, 0), CInvalidArgException);
}
