/*
 * Exercises the array templates with string, number, byte, pointer and instance-counting elements,
 * covering index checks, edits, element lifetime, value initialisation, archive round trips and
 * typed pointer access. Make builds a string array and Joined flattens one to comma-separated
 * text, so a single comparison covers both order and contents. Tracked keeps a static count of
 * live objects, which the lifetime test reads between groups of operations. That count is shared
 * state, so it has to be back at zero once the arrays of the test are gone.
 */
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CArray.h"
#include "Shared/framework/CMemFile.h"

#include <gtest/gtest.h>

namespace
{

// Counts live objects so leaks and double destruction show up.
struct Tracked
{
    // The four constructors add one and the destructor takes one away. Assignment leaves the count
    // alone, because no object begins or ends there.
    static int s_nLive;

    Tracked() : m_str(L"default")
    {
        ++s_nLive;
    }
    explicit Tracked(LPCWSTR psz) : m_str(psz)
    {
        ++s_nLive;
    }
    Tracked(const Tracked& src) : m_str(src.m_str)
    {
        ++s_nLive;
    }
    // A moved-from object still runs its destructor later, so a move has to count as a new object
    // too.
    Tracked(Tracked&& src) noexcept : m_str(static_cast<CString&&>(src.m_str))
    {
        ++s_nLive;
    }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) noexcept = default;
    ~Tracked()
    {
        --s_nLive;
    }

    CString m_str;
};

int Tracked::s_nLive = 0;

// The comma goes before each element except the first, so empty elements stay visible: "a", "",
// "b" gives "a,,b". An empty array and an array holding one empty string both give "".
CString Joined(const CStringArray& arr)
{
    CString s;
    for (INT_PTR i = 0; i < arr.GetSize(); ++i)
    {
        s += i == 0 ? L"" : L",";
        s += arr[i];
    }
    return s;
}

CStringArray Make(std::initializer_list<LPCWSTR> items)
{
    CStringArray arr;
    for (LPCWSTR psz : items)
    {
        arr.Add(psz);
    }
    return arr;
}

} // namespace

TEST(CArrayIndex, BadIndexesThrow)
{
    CStringArray arr = Make({L"a", L"b"});
    // The const reference makes carr[2] use the const operator, so that both access paths are
    // checked.
    const CStringArray& carr = arr;
    EXPECT_THROW(arr.GetAt(2), CInvalidArgException);
    EXPECT_THROW(arr.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(carr[2], CInvalidArgException);
    EXPECT_THROW(arr.ElementAt(5), CInvalidArgException);
    EXPECT_THROW(arr.SetAt(2, L"x"), CInvalidArgException);
    // Index 1 is valid here, but removing two elements from it would reach past the size of 2, so
    // the range is checked as a whole.
    EXPECT_THROW(arr.RemoveAt(1, 2), CInvalidArgException);
    EXPECT_THROW(arr.RemoveAt(-1), CInvalidArgException);
    EXPECT_THROW(arr.InsertAt(-1, L"x"), CInvalidArgException);
    EXPECT_THROW(arr.SetSize(-1), CInvalidArgException);
    EXPECT_THROW(arr.SetAtGrow(-1, L"x"), CInvalidArgException);
    // None of the rejected calls may have changed the array, not even partly.
    EXPECT_STREQ(L"a,b", Joined(arr));
    EXPECT_EQ(1, arr.GetUpperBound());
    CStringArray empty;
    EXPECT_THROW(empty[0], CInvalidArgException);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(-1, empty.GetUpperBound());
}

TEST(CArrayEdit, InsertAndRemoveKeepOwnedContents)
{
    // Each edit runs on a fresh a,b,c. Inserting at 5 first fills indexes 3 and 4 with empty
    // strings, hence "a,b,c,,,x". The cases that pass a[2], a[0] or the array itself check that
    // the source is read correctly while its own storage is being shifted or reallocated:
    // inserting the array into itself at 1 gives a, then a,b,c, then b,c.
    struct Case
    {
        const wchar_t* name;
        void (*edit)(CStringArray&);
        const wchar_t* expected;
    } cases[] = {
        {L"insert front", [](CStringArray& a) { a.InsertAt(0, L"x"); }, L"x,a,b,c"},
        {L"insert middle x2", [](CStringArray& a) { a.InsertAt(1, L"x", 2); }, L"a,x,x,b,c"},
        {L"insert at end", [](CStringArray& a) { a.InsertAt(3, L"x"); }, L"a,b,c,x"},
        {L"insert past end", [](CStringArray& a) { a.InsertAt(5, L"x"); }, L"a,b,c,,,x"},
        {L"insert own element", [](CStringArray& a) { a.InsertAt(0, a[2], 3); }, L"c,c,c,a,b,c"},
        {L"remove front", [](CStringArray& a) { a.RemoveAt(0); }, L"b,c"},
        {L"remove middle", [](CStringArray& a) { a.RemoveAt(1); }, L"a,c"},
        {L"remove all by range", [](CStringArray& a) { a.RemoveAt(0, 3); }, L""},
        {L"remove none at end", [](CStringArray& a) { a.RemoveAt(3, 0); }, L"a,b,c"},
        {L"insert array", [](CStringArray& a) {
             // The source array dies when the lambda returns, so the joined text is right only if
             // the target holds its own copies.
             CStringArray b = Make({L"y", L"z"});
             a.InsertAt(1, &b);
         }, L"a,y,z,b,c"},
        {L"insert self", [](CStringArray& a) { a.InsertAt(1, &a); }, L"a,a,b,c,b,c"},
        {L"append self", [](CStringArray& a) { EXPECT_EQ(3, a.Append(a)); }, L"a,b,c,a,b,c"},
        {L"set at grow", [](CStringArray& a) { a.SetAtGrow(4, a[0]); }, L"a,b,c,,a"},
        {L"shrink", [](CStringArray& a) { a.SetSize(1); }, L"a"},
        {L"grow", [](CStringArray& a) { a.SetSize(4); }, L"a,b,c,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStringArray arr = Make({L"a", L"b", L"c"});
        c.edit(arr);
        EXPECT_STREQ(c.expected, Joined(arr));
    }
}

TEST(CArrayEdit, AddingItsOwnElementWhileGrowingIsSafe)
{
    CStringArray arr;
    arr.Add(L"first element, long enough to be on the heap");
    // The argument refers into the array's own storage. When an addition reallocates, the old
    // element must stay readable until its copy is made.
    for (int i = 0; i < 200; ++i)
    {
        arr.Add(arr[0]);
    }
    EXPECT_EQ(201, arr.GetSize());
    EXPECT_STREQ(L"first element, long enough to be on the heap", arr[200]);
}

TEST(CArrayLifetime, ElementsAreConstructedAndDestroyedOnce)
{
    {
        CArray<Tracked> arr;
        arr.SetSize(10);
        EXPECT_EQ(10, Tracked::s_nLive);
        EXPECT_STREQ(L"default", arr[9].m_str);
        arr.Add(Tracked(L"added"));
        arr.InsertAt(2, Tracked(L"inserted"), 3);
        // The array holds 10 + 1 + 3 = 14 elements here. Removing the first four takes two
        // defaults and two inserted ones, which leaves ten, with the third inserted element at
        // index 0 and the added one at index 9.
        arr.RemoveAt(0, 4);
        arr.FreeExtra();
        EXPECT_EQ(10, Tracked::s_nLive);
        EXPECT_STREQ(L"inserted", arr[0].m_str);
        EXPECT_STREQ(L"added", arr[9].m_str);

        // Copying creates ten more objects, while moving hands over the existing ten and leaves
        // arr empty, so 20 are alive.
        CArray<Tracked> copy(arr);
        CArray<Tracked> moved(std::move(arr));
        EXPECT_EQ(0, arr.GetSize());
        EXPECT_EQ(20, Tracked::s_nLive);
        // The assignment replaces the ten elements of copy, and emptying moved afterwards must not
        // touch them, so ten remain.
        copy = moved;
        moved.RemoveAll();
        EXPECT_EQ(10, Tracked::s_nLive);
        EXPECT_STREQ(L"added", copy[9].m_str);
    }
    // Checked outside the block, after the destructors of all three arrays have run.
    EXPECT_EQ(0, Tracked::s_nLive);
}

TEST(CArrayValues, NewElementsAreValueInitialised)
{
    struct Record
    {
        CString name;
        int n;
        double d;
    };
    CArray<Record, const Record&> arr;
    arr.SetSize(100);
    arr.SetSize(0);
    // Growing again after shrinking to zero must give fresh values, even where the storage was
    // used before.
    arr.SetSize(50, 16);
    for (const Record& r : arr)
    {
        EXPECT_TRUE(r.name.IsEmpty());
        EXPECT_EQ(0, r.n);
        EXPECT_EQ(0.0, r.d);
    }
    CDWordArray dw;
    // Setting index 3 of an empty array creates four elements, and the three skipped ones read as
    // zero.
    dw.SetAtGrow(3, 7);
    EXPECT_EQ(0u, dw[0]);
    EXPECT_EQ(7u, dw[3]);
    EXPECT_EQ(4, dw.GetCount());
    EXPECT_EQ(dw.GetData() + 3, &dw.ElementAt(3));
}

TEST(CArraySerialize, RoundTripAndCountBound)
{
    CStringArray strings = Make({L"one", L"", L"three"});
    CDWordArray numbers;
    numbers.Add(1);
    numbers.Add(0xFFFFFFFF);
    CMemFile file;
    {
        // The storing archive is destroyed at the end of this block, so its buffered data reaches
        // the file before the rewind.
        CArchive ar(&file, CArchive::store);
        strings.Serialize(ar);
        numbers.Serialize(ar);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CStringArray strings2;
    CDWordArray numbers2;
    // The stream is read in sequence, so the arrays have to be loaded in the order in which they
    // were stored.
    strings2.Serialize(ar);
    numbers2.Serialize(ar);
    EXPECT_STREQ(L"one,,three", Joined(strings2));
    ASSERT_EQ(2, numbers2.GetSize());
    EXPECT_EQ(0xFFFFFFFFu, numbers2[1]);

    // A count far beyond the data is refused before allocating.
    const BYTE bogus[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 'x'};
    CMemFile bad;
    bad.Write(bogus, sizeof(bogus));
    bad.SeekToBegin();
    CArchive badAr(&bad, CArchive::load);
    CByteArray bytes;
    // The refused load leaves the array empty.
    EXPECT_THROW(bytes.Serialize(badAr), CArchiveException);
    EXPECT_EQ(0, bytes.GetSize());
}

TEST(CTypedPtrArray, TypedAccess)
{
    int a = 1;
    int b = 2;
    CTypedPtrArray<CPtrArray, int*> arr;
    arr.Add(&a);
    arr.InsertAt(0, &b);
    EXPECT_EQ(&b, arr[0]);
    EXPECT_EQ(&a, arr.GetAt(1));
    // ElementAt returns a reference, so this replaces the stored pointer and not the int behind
    // it. Both slots then point to b, and *arr[1] reads 2.
    arr.ElementAt(1) = &b;
    EXPECT_EQ(2, *arr[1]);
    EXPECT_THROW(arr.GetAt(2), CInvalidArgException);
}
