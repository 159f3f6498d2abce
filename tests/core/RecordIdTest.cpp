/*
 * Pins down how a 128-bit id made of four 32-bit words is built, compared, incremented, printed
 * and stored. Word 0 is the most significant and word 3 the least, so a single number lands in
 * word 3 and carries move towards word 0. ExpectWords checks the words one by one, while Text
 * gives the printed form for string checks and failure messages. The storage tests compare exact
 * bytes, so a change of byte or word order fails here even if saving and loading still agree with
 * each other.
 */
#include "Shared/core/RecordId.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const UINT32 kMax = 0xFFFFFFFFu;

void ExpectWords(const CRecordId& id, UINT32 w0, UINT32 w1, UINT32 w2, UINT32 w3)
{
    EXPECT_EQ(w0, id.GetWord(0));
    EXPECT_EQ(w1, id.GetWord(1));
    EXPECT_EQ(w2, id.GetWord(2));
    EXPECT_EQ(w3, id.GetWord(3));
}

// Returns a CString by value, because the string that ToString fills is local to this function.
CString Text(const CRecordId& id)
{
    CString s;
    return id.ToString(s);
}
} // namespace

TEST(RecordId, Constructors)
{
    ExpectWords(CRecordId(), 0, 0, 0, 0);
    ExpectWords(CRecordId(true), kMax, kMax, kMax, kMax);
    ExpectWords(CRecordId(false), 0, 0, 0, 0);
    ExpectWords(CRecordId(7), 0, 0, 0, 7);
    ExpectWords(CRecordId(0x80000001u), 0, 0, 0, 0x80000001u);
    CRecordId id(1, 2, 3, 4);
    id.SetValue(9);
    ExpectWords(id, 0, 0, 0, 9);
}

TEST(RecordId, CompareIsUnsignedWordByWordFromWordZero)
{
    struct Case
    {
        CRecordId a;
        CRecordId b;
        int expected;
    };
    // The rows with 0x80000000 against 0x7FFFFFFF fail if words are compared as signed. The row
    // (0,0,1,0) against (0,0,0,kMax) shows that a higher word decides before a lower one is looked
    // at.
    const Case cases[] = {
        {CRecordId(), CRecordId(1), -1},
        {CRecordId(), CRecordId(1, 0, 0, 0), -1},
        {CRecordId(0x80000000u, 0, 0, 0), CRecordId(0x7FFFFFFFu, kMax, kMax, kMax), 1},
        {CRecordId(0, 0, 1, 0), CRecordId(0, 0, 0, kMax), 1},
        {CRecordId(0, 0, 0, 0x80000000u), CRecordId(0, 0, 0, 0x7FFFFFFFu), 1},
        {CRecordId(5, 6, 7, 8), CRecordId(5, 6, 7, 8), 0},
        {CRecordId(true), CRecordId(true), 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, c.a.Compare(c.b)) << Text(c.a).GetString() << " vs " << Text(c.b).GetString();
        EXPECT_EQ(-c.expected, c.b.Compare(c.a));
    }
    EXPECT_TRUE(CRecordId(1) < CRecordId(2));
    EXPECT_TRUE(CRecordId(3) == CRecordId(3));
}

TEST(RecordId, CompareInt)
{
    EXPECT_EQ(0, CRecordId().CompareInt(0));
    EXPECT_EQ(1, CRecordId(1, 0, 0, 0).CompareInt(0));
    // A nonzero word above word 3 makes the id larger than any 32-bit number, even kMax.
    EXPECT_EQ(1, CRecordId(0, 0, 1, 0).CompareInt(kMax));
    EXPECT_EQ(-1, CRecordId(5).CompareInt(6));
    EXPECT_EQ(1, CRecordId(0x80000000u).CompareInt(1));
    EXPECT_EQ(0, CRecordId(kMax).CompareInt(kMax));
}

TEST(RecordId, AdditionCarriesAcrossWordsAndDropsTheLastCarry)
{
    CRecordId id(0, 0, 0, kMax);
    id.Increment();
    ExpectWords(id, 0, 0, 1, 0);

    CRecordId ones(true);
    ones.Increment();
    ExpectWords(ones, 0, 0, 0, 0);

    // Word 3 is 5 + (kMax - 4) = 2^32, so it becomes 0 and carries 1. Words 2 and 1 are kMax + 0 +
    // 1 and wrap in the same way, and the last carry turns word 0 from 1 into 2.
    CRecordId sum(1, kMax, kMax, 5);
    sum.Add(CRecordId(0, 0, 0, kMax - 4));
    ExpectWords(sum, 2, 0, 0, 0);

    CRecordId same(3, 4, 5, 6);
    same.Add(CRecordId());
    ExpectWords(same, 3, 4, 5, 6);
}

TEST(RecordId, TextForm)
{
    EXPECT_STREQ(L"00000000000000000000000000000000", Text(CRecordId()));
    EXPECT_STREQ(L"000000010000000000000000000000AB", Text(CRecordId(1, 0, 0, 0xAB)));

    CRecordId parsed;
    parsed.FromString(L"000000010000000000000000000000ab");
    ExpectWords(parsed, 1, 0, 0, 0xAB);
    EXPECT_STREQ(L"000000010000000000000000000000AB", Text(parsed));

    CRecordId random;
    random.CreateUnique();
    CRecordId back;
    back.FromString(Text(random));
    EXPECT_EQ(0, back.Compare(random));
}

TEST(RecordId, TextOfWrongLengthGivesZero)
{
    for (int length : {0, 31, 33})
    {
        CRecordId id(1, 2, 3, 4);
        id.FromString(CString(L'1', length));
        ExpectWords(id, 0, 0, 0, 0);
    }
}

TEST(RecordId, GroupsAreReadAsFarAsTheirHexDigitsGo)
{
    CRecordId id(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
    // Group 0 stops at 'G'; group 1 has no leading digit; group 2 is whole;
    // group 3 stops at a blank.
    id.FromString(L"12G45678xFFFFFFFabcdef0112 45678");
    // Word 1 keeps its starting value because its group begins with 'x', which is why the id is
    // filled with nonzero words first. The text must be exactly 32 characters long, or the whole
    // id would become zero.
    ExpectWords(id, 0x12, 0x22222222u, 0xABCDEF01u, 0x12);
}

TEST(RecordId, CreateUniqueGivesDistinctNonZeroIds)
{
    CRecordId a;
    CRecordId b;
    a.CreateUnique();
    b.CreateUnique();
    EXPECT_NE(0, a.CompareInt(0));
    EXPECT_NE(0, a.Compare(b));
}

TEST(RecordId, ByteAndArchiveForms)
{
    CRecordId id(1, 0x02030405u, 0, 0xA0B0C0D0u);
    BYTE bytes[16];
    id.CopyTo(bytes);
    // Words are stored from word 0 to word 3, each with its low byte first: 0x02030405 becomes 5,
    // 4, 3, 2.
    const BYTE expected[16] = {1, 0, 0, 0, 5, 4, 3, 2, 0, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(0, memcmp(expected, bytes, 16));
    CRecordId loaded;
    loaded.LoadFrom(bytes);
    EXPECT_EQ(0, loaded.Compare(id));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        id.Serialize(ar);
        // Close flushes what the archive has buffered, so the file length and contents are
        // complete when checked below.
        ar.Close();
    }
    ASSERT_EQ(16u, file.GetLength());
    EXPECT_EQ(0, memcmp(expected, file.GetBuffer(), 16));

    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CRecordId read;
    read.Serialize(ar);
    EXPECT_EQ(0, read.Compare(id));
}

TEST(RecordId, ShortArchiveThrows)
{
    // Ten bytes hold two whole words and half of the third, so loading runs out of data partway.
    BYTE bytes[10] = {};
    CMemFile file(bytes, sizeof(bytes));
    CArchive ar(&file, CArchive::load);
    CRecordId id;
    EXPECT_THROW(id.Serialize(ar), CArchiveException);
}
