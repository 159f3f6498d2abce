/*
 * Checks defragmentation and repair of a CDataFile down to exact byte positions. Damage is made by
 * closing the file, clearing the header's snapshot entry and patching the raw bytes; with a
 * snapshot still named, the next open could restore from it and not scan the records. Open then
 * does the repair, while Defragment and DefragmentFull close gaps. Results are checked through the
 * store and, in places, by walking the bytes on disk. The sums rely on a record taking a 40-byte
 * header plus its allocated size.
 */
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

// Position of the first record, directly behind the file header. Offsets below are built on it, so
// they follow a change of the header size.
const ULONGLONG kFirst = kDataFileHeaderSize;

// Given to SetRepairRequestProbe, this makes Open run its scan for errors without a key being
// pressed.
bool ShiftHeld()
{
    return true;
}

class MaintenanceTest : public StoreTest
{
protected:
    // Has to run on a closed file, as the bytes are rewritten whole. The next open then reads the
    // record headers and so sees what a test has patched.
    void ForgetSnapshot()
    {
        Bytes bytes = ReadFileBytes(Path());
        memset(bytes.data() + 464, 0, 24);
        WriteFileBytes(Path(), bytes);
    }

    // Patches the record header at nPosition of the closed file.
    template <typename T> void PatchRecord(ULONGLONG nPosition, size_t nField, T value)
    {
        // nField is the offset within the record header: the tests use 12 for the last word of the
        // id, 16 for the state and 28 for the allocated size.
        Bytes bytes = ReadFileBytes(Path());
        WriteAt<T>(bytes, static_cast<size_t>(nPosition) + nField, value);
        WriteFileBytes(Path(), bytes);
    }

    // Includes the 40-byte header, so a record with 10 bytes allocated gives 50.
    UINT32 TotalLength(CDataFile& store, const CRecordId& id)
    {
        UINT32 nTotal = 0;
        store.GetRecordSizes(id, &nTotal, nullptr);
        return nTotal;
    }

    static size_t FreeRecords(const std::vector<WalkedRecord>& records)
    {
        size_t nFree = 0;
        for (const WalkedRecord& record : records)
        {
            nFree += record.m_header.m_nState == RECSTATE_DELETED ? 1 : 0;
        }
        return nFree;
    }
};

TEST_F(MaintenanceTest, FullDefragmentationPacksRecordsAndKeepsTheirScrambledData)
{
    CByteBuffer key = MakeKey(100, 1);
    CDataFile store;
    ASSERT_TRUE(store.Create(Path(), &key));
    store.SetCacheLimits(0, 0); // every read below comes from the disk
    std::vector<CRecordId> ids;
    for (int i = 0; i < 8; ++i)
    {
        // Reserves cycle through 0, 30 and 60 percent, and lengths differ so that mixed-up records
        // show. Record 3 takes 40 + 6000 bytes, while deleting record 0 frees 40 + 30 = 70, far
        // too little to hold it.
        ids.push_back(Add(store, MakeData(i == 3 ? 6000 : 30 + i * 40, i), 5, i % 3 * 30));
    }
    ASSERT_TRUE(store.DeleteRecord(ids[0])); // a small gap before the large record forces a move via the end
    ASSERT_TRUE(store.DeleteRecord(ids[2]));
    ASSERT_TRUE(store.DeleteRecord(ids[5]));
    ASSERT_TRUE(store.DefragmentFull());
    EXPECT_EQ(0, store.GetFreeSpaceCount());
    EXPECT_EQ(0, store.GetFragmentationLevel());
    std::vector<WalkedRecord> records = WalkRecords(ReadFileBytes(Path()));
    EXPECT_EQ(0u, FreeRecords(records));
    EXPECT_EQ(5u, records.size());
    for (int i : {1, 3, 4, 6, 7})
    {
        EXPECT_EQ(MakeData(i == 3 ? 6000 : 30 + i * 40, i), ReadData(store, ids[i])) << i;
    }
    EXPECT_EQ(0, ReadAt<UINT32>(ReadFileBytes(Path()), 456)) << "resume id cleared";
    store.Close(false);
    // Without the snapshot, the open rebuilds its table from the moved headers, so the second
    // round of reads shows that the file is right by itself and not just in the store's memory.
    ForgetSnapshot();
    ASSERT_TRUE(store.Open(Path(), &key));
    for (int i : {1, 3, 4, 6, 7})
    {
        EXPECT_EQ(MakeData(i == 3 ? 6000 : 30 + i * 40, i), ReadData(store, ids[i])) << i;
    }
}

TEST_F(MaintenanceTest, SurplusIsCutOnlyWhenMoreThan44Bytes)
{
    struct Case
    {
        UINT32 m_nFirstSize; // written with m_nFirstReserve, then shrunk
        int m_nFirstReserve;
        UINT32 m_nSize;
        int m_nReserve;
        UINT32 m_nExpectedTotal;
    };
    // The wanted size is the data plus its reserve in percent. 200 + 50% allocates 300 and 100 +
    // 50% wants 150, so 150 surplus bytes are cut. 194 against 150 leaves 44, which stays. 10
    // bytes with a 10 percent reserve would want 11, but 64 are kept; with no reserve the record
    // is cut to exactly 10.
    const Case cases[] = {
        {200, 50, 100, 50, 150 + 40}, // 300 allocated, 150 wanted
        {194, 0, 100, 50, 194 + 40},  // surplus of exactly 44 stays
        {200, 0, 10, 10, 64 + 40},
        {200, 0, 10, 0, 10 + 40},
    };
    for (const Case& c : cases)
    {
        CDataFile store;
        ASSERT_TRUE(store.Create(Path()));
        CRecordId a = Add(store, MakeData(c.m_nFirstSize, 1), 5, c.m_nFirstReserve);
        CRecordId b = Add(store, MakeData(30, 2));
        ASSERT_TRUE(Modify(store, a, MakeData(c.m_nSize, 3), c.m_nReserve));
        ASSERT_TRUE(store.DefragmentFull());
        EXPECT_EQ(c.m_nExpectedTotal, TotalLength(store, a)) << c.m_nFirstSize << "/" << c.m_nSize;
        // b must follow a directly and end the file with its 40 + 30 = 70 bytes. In the first case
        // a takes 190, so b starts at kFirst + 190 and the file ends at kFirst + 260.
        EXPECT_EQ(kFirst + c.m_nExpectedTotal, static_cast<ULONGLONG>(store.GetRecordPosition(b)));
        EXPECT_EQ(kFirst + c.m_nExpectedTotal + 70, store.GetFileLength());
        EXPECT_EQ(MakeData(c.m_nSize, 3), ReadData(store, a));
        EXPECT_EQ(MakeData(30, 2), ReadData(store, b));
        store.Close(false);
    }
}

TEST_F(MaintenanceTest, TrailingFreeRecordIsCutOffAndResumeIdCleared)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    CRecordId a = Add(store, MakeData(50, 1));
    store.Close(false);
    // Comes before the cut below, as the header would otherwise name a snapshot record that is
    // gone. The 90 bytes kept are a's header of 40 and its data of 50.
    ForgetSnapshot();
    Bytes bytes = ReadFileBytes(Path());
    bytes.resize(kFirst + 90); // drop the snapshot record: a's end
    RecordHeader tail = {};
    tail.m_nState = RECSTATE_DELETED;
    tail.m_nAllocated = 60;
    bytes.insert(bytes.end(), reinterpret_cast<BYTE*>(&tail), reinterpret_cast<BYTE*>(&tail) + 40);
    // Adds 60 zero bytes as the body of the free record, so that its allocated size ends exactly
    // at the end of the file.
    bytes.resize(bytes.size() + 60);
    WriteAt<UINT32>(bytes, 456, 1); // a resume id naming a
    WriteFileBytes(Path(), bytes);

    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(1, store.GetFreeSpaceCount());
    EXPECT_TRUE(store.Defragment(-1));
    EXPECT_EQ(kFirst + 90, store.GetFileLength());
    EXPECT_EQ(0, store.GetFreeSpaceCount());
    Bytes after = ReadFileBytes(Path());
    EXPECT_EQ(kFirst + 90, after.size());
    EXPECT_EQ(0u, ReadAt<UINT32>(after, 456));
    EXPECT_EQ(MakeData(50, 1), ReadData(store, a));
}

TEST_F(MaintenanceTest, QuickRunResumesAtTheSavedRecord)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    CRecordId ids[5];
    for (int i = 0; i < 5; ++i)
    {
        ids[i] = Add(store, MakeData(60, i));
    }
    ASSERT_TRUE(store.DeleteRecord(ids[1]));
    ASSERT_TRUE(store.DeleteRecord(ids[3]));
    store.Close(false);
    ForgetSnapshot();
    Bytes bytes = ReadFileBytes(Path());
    // The run starts at record 2, so the gap of record 1 lies before it and stays, while the gap
    // of record 3 is closed. The saved id must be 0 again once the run is through.
    WriteAt<UINT32>(bytes, 456, ids[2].GetWord(3));
    WriteFileBytes(Path(), bytes);

    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(store.Defragment(-1));
    std::vector<WalkedRecord> records = WalkRecords(ReadFileBytes(Path()));
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(RECSTATE_DELETED, records[1].m_header.m_nState) << "the gap before the resume point stays";
    EXPECT_EQ(1u, FreeRecords(records));
    EXPECT_EQ(0u, ReadAt<UINT32>(ReadFileBytes(Path()), 456));
    for (int i : {0, 2, 4})
    {
        EXPECT_EQ(MakeData(60, i), ReadData(store, ids[i]));
    }
}

TEST_F(MaintenanceTest, FragmentationLevelIsTheFreeShareOfTheFile)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    // The lengths leave out the 40-byte headers, so the records take 25000 and 73536 bytes; with
    // the 1464 bytes of the file header that makes 100000. Deleting the first frees 25000 of them,
    // which is 25 percent, and does not shorten the file.
    CRecordId a = Add(store, MakeData(25000 - 40, 1));
    Add(store, MakeData(100000 - 1464 - 25000 - 40, 2));
    EXPECT_EQ(0, store.GetFragmentationLevel());
    ASSERT_TRUE(store.DeleteRecord(a));
    EXPECT_EQ(100000u, store.GetFileLength());
    EXPECT_EQ(25, store.GetFragmentationLevel());
}

TEST_F(MaintenanceTest, RepairCutsARecordBackToTheEndOfTheFile)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    CRecordId a = Add(store, MakeData(100, 1));
    CRecordId b = Add(store, MakeData(1000, 2));
    const ULONGLONG nPosB = static_cast<ULONGLONG>(store.GetRecordPosition(b));
    store.Close(false);
    ForgetSnapshot();
    Bytes bytes = ReadFileBytes(Path());
    // Cuts inside b's data, keeping its header and 600 of 1000 bytes. This also drops the snapshot
    // record behind it. Repair must shrink b to 40 + 600 = 640 and keep the data that is left, not
    // discard the record.
    bytes.resize(static_cast<size_t>(nPosB + 40 + 600));
    WriteFileBytes(Path(), bytes);

    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(LogContains(L"DB ERROR DETECTED: Record size exceed data file boundary - expected size 1000, while "
                            L"avilable size is 600!!!"));
    EXPECT_EQ(640u, TotalLength(store, b));
    EXPECT_EQ(MakeData(100, 1), ReadData(store, a));
    Bytes cut = MakeData(1000, 2);
    cut.resize(600);
    EXPECT_EQ(cut, ReadData(store, b));
}

TEST_F(MaintenanceTest, DuplicateIdsKeepTheRecordWithMoreData)
{
    struct Case
    {
        UINT32 m_nFirst;
        UINT32 m_nSecond;
        bool m_bSecondFree;
        int m_nSurvivor; // 0 first, 1 second
    };
    // The record with more data wins: 20 against 10 in either order. At 15 each the later one is
    // kept. In the last case the second has more data but is deleted, so it does not compete and
    // the first stays.
    const Case cases[] = {{10, 20, false, 1}, {20, 10, false, 0}, {15, 15, false, 1}, {10, 20, true, 0}};
    for (const Case& c : cases)
    {
        CDataFile store;
        ASSERT_TRUE(store.Create(Path()));
        CRecordId a = Add(store, MakeData(c.m_nFirst, 1));
        CRecordId b = Add(store, MakeData(c.m_nSecond, 2));
        const ULONGLONG nPosB = static_cast<ULONGLONG>(store.GetRecordPosition(b));
        store.Close(false);
        ForgetSnapshot();
        // The ids in this store differ in their last word, so copying that word gives b the id of
        // a.
        PatchRecord<UINT32>(nPosB, 12, a.GetWord(3));
        if (c.m_bSecondFree)
        {
            PatchRecord<UINT32>(nPosB, 16, RECSTATE_DELETED);
            // The error scan is requested so that the absence of a duplicate line means something:
            // a deleted record may share its id with a live one.
            CDataFile::SetRepairRequestProbe(&ShiftHeld);
        }
        const int nDuplicateLines = CountInLog(L"DB ERROR DETECTED: Duplicate record found");

        ASSERT_TRUE(store.Open(Path()));
        // The probe is static and outlives the store, so it is put back before the next case opens
        // its file.
        CDataFile::SetRepairRequestProbe(&StoreTest::NoRepairRequest);
        EXPECT_EQ(c.m_bSecondFree ? 0 : 1, CountInLog(L"DB ERROR DETECTED: Duplicate record found") - nDuplicateLines);
        EXPECT_EQ(c.m_nSurvivor == 0 ? MakeData(c.m_nFirst, 1) : MakeData(c.m_nSecond, 2), ReadData(store, a))
            << c.m_nFirst << "/" << c.m_nSecond;
        EXPECT_EQ(1u, store.GetRecordCount(5, false));
        store.Close(false);
    }
}

TEST_F(MaintenanceTest, ShiftRepairFindsNoErrorsInAHealthyFile)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    std::vector<CRecordId> ids;
    for (int i = 0; i < 10; ++i)
    {
        // With 10 percent reserve a record has 330 bytes allocated. Deleting one leaves a 370-byte
        // gap, more than the 20-byte record needs, and growing another to 900 bytes cannot be done
        // in place. Both kinds of free record must pass as healthy.
        ids.push_back(Add(store, MakeData(300, i), 5, 10));
    }
    ASSERT_TRUE(store.DeleteRecord(ids[1]));
    Add(store, MakeData(20, 99));                         // splits the gap: a free record with the zero id
    ASSERT_TRUE(Modify(store, ids[4], MakeData(900, 4))); // moves: a free record keeps its id
    store.Close(false);

    CDataFile::SetRepairRequestProbe(&ShiftHeld);
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(LogContains(L"Strting data file"));
    EXPECT_TRUE(LogContains(L"Info: Database Scan for Errors is complete. No errors detected."));
    EXPECT_FALSE(LogContains(L"DB ERROR DETECTED"));
    EXPECT_EQ(MakeData(900, 4), ReadData(store, ids[4]));
    EXPECT_EQ(MakeData(300, 9), ReadData(store, ids[9]));
}

TEST_F(MaintenanceTest, RepairKeepsABareHeaderThatEndsTheFile)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    // The rounds of opening, closing and defragmenting shape the file so that the last empty
    // record is appended at its very end. The position check confirms this before the repair is
    // tried.
    Add(store, {'h', 'e', 'l', 'l', 'o'});
    store.Close(false);
    ASSERT_TRUE(store.Open(Path()));
    Add(store, Bytes(), 6);
    store.Close(false);
    ASSERT_TRUE(store.Open(Path()));
    ASSERT_TRUE(store.DefragmentFull());
    store.Close(false);
    ASSERT_TRUE(store.Open(Path()));
    const CRecordId last = Add(store, Bytes(), 7);
    const ULONGLONG nLength = store.GetFileLength();
    ASSERT_EQ(static_cast<LONGLONG>(nLength - 40), store.GetRecordPosition(last)) << "a bare header ends the file";
    store.Close(false);

    ExpectRepairLeavesFileAlone(nullptr);
    EXPECT_FALSE(LogContains(L"DB ERROR DETECTED"));
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(nLength, store.GetFileLength());
    EXPECT_EQ(7, store.GetRecordType(last));
    // The start position itself counts as a candidate, and a record needs no bytes beyond its
    // 40-byte header, so a search starting at the last header must return that header.
    EXPECT_EQ(nLength - 40, store.FindNextValidRecord(nLength - 40)) << "the search reaches the file's last header";
}

TEST_F(MaintenanceTest, SignatureSearchKeepsRecordsWithoutData)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    CRecordId a = Add(store, Bytes(100, 0));
    CRecordId empty = Add(store, Bytes(), 9);
    CRecordId c = Add(store, MakeData(100, 3));
    store.Close(false);
    ForgetSnapshot();
    // The chain now expects the next header at kFirst + 40 + 50, which lies among a's zero bytes,
    // while the real one is at kFirst + 140. The search has to find the empty record there,
    // although it is a header with no data, and a must still read back with its full 100 bytes.
    PatchRecord<UINT32>(kFirst, 28, 50); // a's allocation too small: its successor is lost from the chain

    ASSERT_TRUE(store.Open(Path()));
    EXPECT_TRUE(LogContains(L"DB ERROR DETECTED: Next record is corrupted"));
    EXPECT_EQ(9, store.GetRecordType(empty));
    EXPECT_EQ(Bytes(100, 0), ReadData(store, a));
    EXPECT_EQ(MakeData(100, 3), ReadData(store, c));
}

} // namespace
