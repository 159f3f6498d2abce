/*
 * Damages chosen bytes of small store files and checks how much survives when they are opened or
 * changed. Each test builds a file through CDataFile, closes it, patches the raw bytes and opens
 * it again. The parameterized test pairs one patch with an outcome and a log line. The other two
 * loop over damage to a record header that the snapshot contradicts, and over damage to the
 * snapshot's free entry. Many offsets are fixed numbers, so the order, sizes and reserves of the
 * added records must agree with them.
 */
#include "tests/storage/StoreModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace storetest;

namespace
{

// A tiny file: records a (20 bytes), b (100 bytes, reserve 10), c (50 bytes)
// and the snapshot record behind them.
const size_t kPosA = 1464;
// A record is a 40-byte header plus its allocation. That gives 1464 + 40 + 20 = 1524 here, then
// 1524 + 40 + 110 = 1674, where 110 is 100 bytes with 10% reserve, then 1674 + 40 + 50 = 1764.
const size_t kPosB = kPosA + 60;
const size_t kPosC = kPosB + 150;
const size_t kPosSnapshot = kPosC + 90;
const size_t kSnapshotData = kPosSnapshot + 40;
// In the snapshot: version, free count, external count, first entry.
const size_t kFirstEntry = kSnapshotData + 12;
// The fixed part of an entry begins with the 16-byte id and has the 8-byte position at offset 26;
// the patches rely on both.
const size_t kEntryBytes = 35; // + inline data
// The first entry carries its record's 20 data bytes inline, so the second starts 55 bytes after
// it.
const size_t kSecondEntry = kFirstEntry + kEntryBytes + 20;

enum class Outcome
{
    Refused,    // the open fails with cause 6 and leaves the file as it was
    AllRecords, // a, b and c read back
    AllButA,    // b and c read back
    AllButB,    // a and c read back
    BUnderA     // b's copy under a's id won over a (more data); c reads back
};

struct CorruptionCase
{
    const char* m_pszName;
    bool m_bForgetSnapshot; // record damage shows only when the file is scanned
    // Runs after the snapshot reference has been cleared, if it is, and may also resize the file.
    std::function<void(Bytes&)> m_patch;
    Outcome m_outcome;
    // Null when the case checks no log line.
    const wchar_t* m_pszLog;
};

// T decides how many bytes are overwritten, so callers name it: Put<BYTE> changes one,
// Put<ULONGLONG> eight. The lambda copies offset and value because it is kept in the case table
// and runs long after this call has returned.
template <typename T> std::function<void(Bytes&)> Put(size_t nOffset, T value)
{
    return [=](Bytes& bytes) { WriteAt<T>(bytes, nOffset, value); };
}

class CorruptionTest : public StoreTest, public ::testing::WithParamInterface<CorruptionCase>
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        CDataFile store;
        ASSERT_TRUE(store.Create(Path()));
        m_a = Add(store, MakeData(20, 1), 1, 0);
        m_b = Add(store, MakeData(100, 2), 2, 10);
        m_c = Add(store, MakeData(50, 3), 3, 0);
        // Checks the constants against the real layout. Without it, a change of layout would make
        // the patches hit other fields. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(static_cast<LONGLONG>(kPosC), store.GetRecordPosition(m_c));
        store.Close(false);
        Bytes bytes = ReadFileBytes(Path());
        // Offset 464 of the file header holds the position of the snapshot record, whose data
        // begins with format version 101.
        ASSERT_EQ(kPosSnapshot, ReadAt<ULONGLONG>(bytes, 464));
        ASSERT_EQ(101u, ReadAt<UINT32>(bytes, kSnapshotData));
    }

    CRecordId m_a;
    CRecordId m_b;
    CRecordId m_c;
};

TEST_P(CorruptionTest, OpensAsFarAsTheDamageAllows)
{
    const CorruptionCase& c = GetParam();
    Bytes bytes = ReadFileBytes(Path());
    if (c.m_bForgetSnapshot)
    {
        // Clears the 8-byte position at 464 and the 16 bytes behind it. Clearing the position
        // alone is a case of its own, CacheIdWithoutPosition, which expects a warning.
        memset(bytes.data() + 464, 0, 24);
    }
    c.m_patch(bytes);
    WriteFileBytes(Path(), bytes);

    CDataFile store;
    CFileException error;
    bool bOpened = store.Open(Path(), nullptr, &error);
    // Checked before the outcome, because refused cases return early and most of them have a log
    // line too.
    if (c.m_pszLog != nullptr)
    {
        EXPECT_TRUE(LogContains(c.m_pszLog)) << CStringA(c.m_pszLog).GetString();
    }
    if (c.m_outcome == Outcome::Refused)
    {
        EXPECT_FALSE(bOpened);
        EXPECT_EQ(CFileException::invalidFile, error.m_cause);
        if (!c.m_bForgetSnapshot)
        {
            // A refused open must not write, so the file is compared with the patched bytes.
            EXPECT_EQ(bytes, ReadFileBytes(Path()));
        }
        return;
    }
    ASSERT_TRUE(bOpened);
    StoreModel model;
    model[m_a] = {1, MakeData(20, 1)};
    model[m_b] = {2, MakeData(100, 2)};
    model[m_c] = {3, MakeData(50, 3)};
    std::set<CRecordId> uncertain;
    if (c.m_outcome == Outcome::AllButA || c.m_outcome == Outcome::AllButB)
    {
        uncertain.insert(c.m_outcome == Outcome::AllButA ? m_a : m_b);
    }
    if (c.m_outcome == Outcome::BUnderA)
    {
        // The patch put a's id into b's header, so that id now stands for b's type and its 100
        // bytes. The copy has to come before the erase removes its source.
        model[m_a] = model[m_b];
        model.erase(m_b);
    }
    ExpectStoreMatches(store, model, uncertain);
    EXPECT_FALSE(store.IsReadOnly());

    // The file is sound afterwards: new records get new ids, and it survives a close.
    CRecordId added = Add(store, MakeData(10, 9));
    for (const auto& entry : model)
    {
        // A new id must lie above the surviving ones. CounterBehindTheRecords sets the counter
        // back to 2, and an add that used it unchanged would hand out b's id again.
        EXPECT_LT(entry.first, added);
    }
    store.Close();
    ASSERT_TRUE(store.Open(Path()));
    ExpectStoreMatches(store, model, uncertain);
    // Checked separately because the added record was not put into the model.
    EXPECT_EQ(MakeData(10, 9), ReadData(store, added));
}

std::function<void(Bytes&)> SwapFirstEntries()
{
    return [](Bytes& bytes)
    {
        // Swaps only the 16 id bytes and leaves the rest of both entries in place, so the ids run
        // 2, 1 instead of 1, 2.
        for (size_t i = 0; i < 16; ++i)
        {
            std::swap(bytes[kFirstEntry + i], bytes[kSecondEntry + i]);
        }
    };
}

// Damage to the snapshot alone must cost no record, since the records can still be found by
// scanning. Two values follow from the layout: SnapshotTruncated sets the data size to 30, which
// ends 18 bytes into the first entry, and DataSizeAboveAllocation claims 500 bytes in a record
// that has 110.
const CorruptionCase kCases[] = {
    {"Signature", false, Put<BYTE>(0, 0x5E), Outcome::Refused,
     L"Error: invalid data file internal header signature detected (expected value - 1598308959"},
    {"Version2", false, Put<UINT32>(4, 2), Outcome::Refused, L"actual version - 2)."},
    {"HeaderSize1463", false, Put<UINT32>(8, 1463), Outcome::Refused, L"actual size - 1463)."},
    {"ShortHeader", false, [](Bytes& bytes) { bytes.resize(1000); }, Outcome::Refused, nullptr},
    {"ReadOnly7", false, Put<BYTE>(414, 7), Outcome::AllRecords,
     L"Warning: invalid data file header read-only flag detected. Value - 7"},
    {"CreatorWithoutNul", false, [](Bytes& bytes) { std::fill(bytes.begin() + 12, bytes.begin() + 414, 'A'); },
     Outcome::AllRecords, L"Warning: invalid data file header signature detected [too long or corrupted]."},
    {"CacheIdWithoutPosition", false, Put<ULONGLONG>(464, 0), Outcome::AllRecords,
     L"Warning: Invalid data file header cache record refference...Fixed"},
    {"CachePositionOnARecord", false, Put<ULONGLONG>(464, kPosB), Outcome::AllRecords,
     L"Info: Invalid cache record header format"},
    {"CachePositionBeyondTheFile", false, Put<ULONGLONG>(464, 0x7FFFFFFFFF), Outcome::AllRecords,
     L"Info: Invalid cache record header format"},
    {"SnapshotVersion100", false, Put<UINT32>(kSnapshotData, 100), Outcome::AllRecords,
     L"Warning: Unknown cache record format, skipping it."},
    {"SnapshotHugeFreeCount", false, Put<UINT32>(kSnapshotData + 4, 0xFFFFFFFF), Outcome::AllRecords,
     L"Error: Cache record data is invalid."},
    {"SnapshotHugeEntryCount", false, Put<UINT32>(kSnapshotData + 8, 0x10000000), Outcome::AllRecords,
     L"Error: Cache record data is invalid."},
    {"SnapshotEntriesOutOfOrder", false, SwapFirstEntries(), Outcome::AllRecords,
     L"Error: Cache record data is invalid."},
    {"SnapshotEntryBeyondTheFile", false, Put<ULONGLONG>(kFirstEntry + 26, 1000000), Outcome::AllRecords,
     L"Error: Cache record data is invalid."},
    {"SnapshotEntryInTheHeader", false, Put<ULONGLONG>(kFirstEntry + 26, 100), Outcome::AllRecords,
     L"Error: Cache record data is invalid."},
    {"SnapshotTruncated", false, [](Bytes& bytes) { WriteAt<UINT32>(bytes, kPosSnapshot + 24, 30); },
     Outcome::AllRecords, L"Error: Cannot serialize external records cache"},
    {"TrailingPartialHeader", true, [](Bytes& bytes) { bytes.resize(bytes.size() + 20, 0x33); }, Outcome::AllRecords,
     L"Error: Invalid record header size, seems like corrupted file"},
    {"AllocationPastTheEnd", true, Put<UINT32>(kPosA + 28, 0x7FFFFFF0), Outcome::AllRecords,
     L"DB ERROR DETECTED: Next record is corrupted"},
    {"DataSizeAboveAllocation", true, Put<UINT32>(kPosB + 24, 500), Outcome::AllButB,
     L"DB ERROR DETECTED: Invalid record size - actual size (500)"},
    {"DuplicateId", true, Put<UINT32>(kPosB + 12, 1), Outcome::BUnderA, L"DB ERROR DETECTED: Duplicate record found"},
    {"CounterBehindTheRecords", true, Put<UINT32>(440, 2), Outcome::AllRecords,
     L"Error: Invalid record ID detected in the data storage file."},
    {"UnknownStateAfterARecord", true, Put<UINT32>(kPosB + 16, 7), Outcome::AllButB,
     L"DB ERROR DETECTED: Record status is unknown - 7. Turning the record into free space"},
    {"UnknownStateOfTheFirstRecord", true, Put<UINT32>(kPosA + 16, 7), Outcome::AllButA,
     L"DB ERROR DETECTED: Record status is unknown - 7. Turning the record into free space"},
};

// A header on disk that disagrees with a trusted snapshot: changing the
// record must neither truncate the file nor write over its neighbour.
TEST_F(StoreTest, ChangesRefuseAHeaderThatDisagreesWithTheCache)
{
    struct Case
    {
        const char* m_pszName;
        // Offset within the 40-byte record header: 16 is the state, 20 the type, 28 the allocated
        // size.
        size_t m_nField;
        UINT32 m_nXor;
        bool m_bDelete; // else a rewrite that outgrows the record
    };
    // The second record has 301 bytes. 301 ^ 0x100 gives 45 and 301 ^ 0x4 gives 297, both less
    // than its data; the type goes from 5 to 21.
    const Case cases[] = {{"allocation bit, delete", 28, 0x100, true},
                          {"allocation bit, grow", 28, 0x4, false},
                          {"state, delete", 16, RECSTATE_DELETED, true},
                          {"type, grow", 20, 0x10, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        StoreModel model;
        std::vector<CRecordId> ids;
        {
            CDataFile store;
            ASSERT_TRUE(store.Create(Path()));
            for (UINT32 i = 0; i < 6; ++i)
            {
                ModelRecord record{5, MakeData(300 + i, i)};
                ids.push_back(Add(store, record.m_data));
                model[ids.back()] = record;
            }
            store.Close(false);
        }
        Bytes bytes = ReadFileBytes(Path());
        // The first record takes 40 + 300 bytes, so the second header starts 340 bytes behind the
        // file header.
        const size_t nSecond = kDataFileHeaderSize + 340 + c.m_nField;
        // XOR changes the field whatever value it held.
        WriteAt<UINT32>(bytes, nSecond, ReadAt<UINT32>(bytes, nSecond) ^ c.m_nXor);
        WriteFileBytes(Path(), bytes);

        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        // Earlier rounds of the loop may have logged the same line, so the test compares counts
        // instead of looking for its presence.
        const int nLines = CountInLog(L"Error: Data file cache corruption detected");
        // The open succeeds, so the mismatch has to be noticed when the change is made. 2000 bytes
        // cannot fit in the space of 301, which forces the path for a record that outgrows its
        // place.
        EXPECT_FALSE(c.m_bDelete ? store.DeleteRecord(ids[1]) : Modify(store, ids[1], MakeData(2000, 9)));
        EXPECT_EQ(nLines + 1, CountInLog(L"Error: Data file cache corruption detected"));
        EXPECT_EQ(bytes.size(), store.GetFileLength());
        std::set<CRecordId> uncertain = {ids[1]};
        ExpectStoreMatches(store, model, uncertain);
        store.Close(false);
        ExpectFileMatches(ReadFileBytes(Path()), nullptr, model, uncertain);
    }
}

// Snapshot entries must tile the file: a free entry that overlaps a live
// record (or leaves a gap) is not trusted, so no add overwrites that record.
TEST_F(StoreTest, SnapshotWhoseEntriesDoNotTileTheFileIsRebuilt)
{
    struct Case
    {
        const char* m_pszName;
        LONGLONG m_nPositionShift; // of the one free entry
        int m_nLengthShift;
    };
    // The free space starts at 1464 + 340 = 1804 and spans 100 bytes with its header. Shifted by
    // 200 it starts at 2004, inside the next record at [1904, 2244). The length shifts leave a gap
    // of 40 bytes or an overlap of 40.
    const Case cases[] = {{"free entry inside the next record", 200, 0},
                          {"free entry too short", 0, -40},
                          {"free entry too long", 0, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        StoreModel model;
        std::vector<CRecordId> ids;
        {
            CDataFile store;
            ASSERT_TRUE(store.Create(Path()));
            for (UINT32 i = 0; i < 4; ++i)
            {
                ModelRecord record{5, MakeData(i == 1 ? 60 : 300, i)}; // a gap too small for the snapshot
                ids.push_back(Add(store, record.m_data));
                model[ids.back()] = record;
            }
            ASSERT_TRUE(store.DeleteRecord(ids[1]));
            model.erase(ids[1]);
            store.Close(false);
        }
        Bytes bytes = ReadFileBytes(Path());
        // The snapshot's place depends on the records added, so it is read from the file header
        // instead of being a constant.
        const size_t nSnapshotData = static_cast<size_t>(ReadAt<ULONGLONG>(bytes, 464)) + kRecordHeaderSize;
        // With one free entry, the 8 bytes behind the count are its position and the next 4 its
        // length. Another count would mean that the patch below changes something else.
        ASSERT_EQ(1u, ReadAt<UINT32>(bytes, nSnapshotData + 4));
        const size_t nFree = nSnapshotData + 8;
        WriteAt<ULONGLONG>(bytes, nFree, ReadAt<ULONGLONG>(bytes, nFree) + c.m_nPositionShift);
        // A negative shift wraps when converted to UINT32, and the unsigned addition then gives
        // the intended subtraction.
        WriteAt<UINT32>(bytes, nFree + 8, ReadAt<UINT32>(bytes, nFree + 8) + c.m_nLengthShift);
        WriteFileBytes(Path(), bytes);

        const int nLines = CountInLog(L"Info: Invalid cache record data");
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(nLines + 1, CountInLog(L"Info: Invalid cache record data"));
        ModelRecord added{6, MakeData(300, 9)};
        // An add made after the rebuild must leave the three surviving records alone, which is
        // checked through the open store and then in the raw file.
        model[Add(store, added.m_data, 6)] = added;
        ExpectStoreMatches(store, model);
        store.Close(false);
        ExpectFileMatches(ReadFileBytes(Path()), nullptr, model);
    }
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Patches, CorruptionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CorruptionCase>& info) { return info.param.m_pszName; });

} // namespace
