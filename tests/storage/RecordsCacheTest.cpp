/*
 * Tests the snapshot record that CDataFile leaves on close so that the next open can restore its
 * cache without scanning the file. The file header names the snapshot; tests read or zero that
 * entry in the raw bytes and tell a restore from a scan by log lines and read counters. The rule
 * they guard is that a snapshot stays named just while it matches the file: the first change
 * withdraws it, and closing after changes names a valid one again. With none named, a scan must
 * find the same records.
 */
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

const LPCWSTR kRestored = L"Info: Cache was successfully restored from the cache record.";

class RecordsCacheTest : public StoreTest
{
protected:
    // A snapshot counts as named when both values are nonzero. They occupy offsets 464 to 471 and
    // 484 to 487, inside the 24 bytes that ForgetSnapshot clears.
    static bool NamesSnapshot(const Bytes& bytes)
    {
        return ReadAt<ULONGLONG>(bytes, 464) != 0 && ReadAt<UINT32>(bytes, 484) != 0;
    }

    // Clears the entry in the header but leaves the snapshot record itself in the file, so the
    // next open has to scan. The whole file is read and rewritten, so the store must be closed.
    void ForgetSnapshot()
    {
        Bytes bytes = ReadFileBytes(Path());
        memset(bytes.data() + 464, 0, 24);
        WriteFileBytes(Path(), bytes);
    }

    // The store goes out of scope on return, which closes the file and leaves a snapshot. Lengths
    // run from 20 to 69 bytes and types cycle through 1, 2 and 3, so a test can recompute what
    // record i holds.
    std::vector<CRecordId> CreateFile(int nCount, const CByteBuffer* pKey = nullptr)
    {
        CDataFile store;
        EXPECT_TRUE(store.Create(Path(), pKey));
        std::vector<CRecordId> ids;
        for (int i = 0; i < nCount; ++i)
        {
            ids.push_back(Add(store, MakeData(20 + i % 50, i), static_cast<WORD>(1 + i % 3), 10));
        }
        return ids;
    }
};

TEST_F(RecordsCacheTest, CleanCloseLeavesASnapshotThatTheFirstChangeWithdraws)
{
    CByteBuffer key = MakeKey(64, 3);
    std::vector<CRecordId> ids = CreateFile(3, &key);
    ASSERT_TRUE(NamesSnapshot(ReadFileBytes(Path())));

    CDataFile store;
    ASSERT_TRUE(store.Open(Path(), &key));
    EXPECT_TRUE(LogContains(kRestored));
    EXPECT_TRUE(NamesSnapshot(ReadFileBytes(Path()))) << "an unchanged file keeps its snapshot named";
    EXPECT_EQ(1u, store.GetRecordCount(STOREREC_CACHE, true));

    const ULONGLONG nReads = store.GetCachedFile().GetSystemReadCount();
    EXPECT_EQ(MakeData(20, 0), ReadData(store, ids[0]));
    EXPECT_EQ(nReads, store.GetCachedFile().GetSystemReadCount()) << "small data comes with the snapshot";

    ASSERT_TRUE(Modify(store, ids[1], MakeData(30, 9), 10));
    EXPECT_FALSE(NamesSnapshot(ReadFileBytes(Path()))) << "no stale snapshot may be named while the file is open";
    store.Close();
    EXPECT_TRUE(NamesSnapshot(ReadFileBytes(Path())));
    ASSERT_TRUE(store.Open(Path(), &key));
    EXPECT_EQ(2, CountInLog(kRestored));
    EXPECT_EQ(MakeData(30, 9), ReadData(store, ids[1]));
}

TEST_F(RecordsCacheTest, ReopeningWithASnapshotReadsOneRecordHowEverLargeTheFile)
{
    std::vector<CRecordId> ids = CreateFile(5000);
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(1u, store.GetRecordHeaderReads());
        // File header, snapshot header, snapshot data, header compare before withdrawing the snapshot.
        EXPECT_LE(store.GetCachedFile().GetSystemReadCount(), 4u);
        EXPECT_EQ(5000u,
                  store.GetRecordCount(1, false) + store.GetRecordCount(2, false) + store.GetRecordCount(3, false));
        EXPECT_EQ(MakeData(20 + 4999 % 50, 4999), ReadData(store, ids[4999]));
        store.Close(false);
    }
    ForgetSnapshot();
    CDataFile store;
    ASSERT_TRUE(store.Open(Path()));
    // The scan reads the headers of the 5000 data records and that of the snapshot record, which
    // is still in the file although no longer named.
    EXPECT_GT(store.GetRecordHeaderReads(), 5000u);
    EXPECT_EQ(1, CountInLog(kRestored));
}

TEST_F(RecordsCacheTest, SessionThatOnlyReadsWritesNoSnapshot)
{
    std::vector<CRecordId> ids = CreateFile(4);
    ForgetSnapshot(); // as after a crash
    // The second round shows that the first session's close left nothing for the next open to
    // restore.
    for (int i = 0; i < 2; ++i)
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(MakeData(21, 1), ReadData(store, ids[1]));
        store.Close();
        EXPECT_FALSE(NamesSnapshot(ReadFileBytes(Path())));
    }
    EXPECT_FALSE(LogContains(kRestored));
}

TEST_F(RecordsCacheTest, OpenAfterACrashScansAndSeesEveryRecord)
{
    CDataFile store;
    ASSERT_TRUE(store.Create(Path()));
    CRecordId kept = Add(store, MakeData(500, 1));
    store.Close();
    // This open is the one restore counted below. The changes that follow withdraw the snapshot,
    // so the copied bytes name none and the copy has to be scanned.
    ASSERT_TRUE(store.Open(Path()));
    CRecordId added = Add(store, MakeData(70, 2));
    ASSERT_TRUE(store.DeleteRecord(kept));
    // The bytes on disk at this moment are what a crash would leave.
    WriteFileBytes(Path(L"crashed.ddb"), ReadFileBytes(Path()));
    store.Close();

    CDataFile crashed;
    ASSERT_TRUE(crashed.Open(Path(L"crashed.ddb")));
    EXPECT_EQ(1, CountInLog(kRestored)) << "only the first open restored a snapshot";
    EXPECT_EQ(MakeData(70, 2), ReadData(crashed, added));
    EXPECT_FALSE(crashed.ReadRecord(kept));
}

TEST_F(RecordsCacheTest, UnchangedSessionLeavesTheFileAsItWas)
{
    std::vector<CRecordId> ids = CreateFile(40);
    const std::vector<BYTE> before = ReadFileBytes(Path());
    for (int i = 0; i < 2; ++i)
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(MakeData(20 + 7 % 50, 7), ReadData(store, ids[7]));
        store.Close(true);
        // Read after Close(true), so that writes made by closing would be counted too.
        EXPECT_EQ(0u, store.GetCachedFile().GetWriteCount());
        EXPECT_TRUE(before == ReadFileBytes(Path())) << "open and close " << i;
    }
    EXPECT_EQ(2, CountInLog(kRestored));
}

TEST_F(RecordsCacheTest, CopyMadeBySaveAsWithdrawsItsSnapshotBeforeItsFirstChange)
{
    CreateFile(5);
    CDataFile store;
    ASSERT_TRUE(store.Open(Path()));
    ASSERT_TRUE(store.SaveAs(Path(L"copy.ddb"), false));
    EXPECT_TRUE(NamesSnapshot(ReadFileBytes(Path(L"copy.ddb")))) << "an unchanged copy keeps the valid snapshot";
    // After SaveAs the store works on the copy, so this record goes into copy.ddb and it is the
    // copy's snapshot that must be withdrawn.
    CRecordId added = Add(store, MakeData(90, 5));
    WriteFileBytes(Path(L"crashed.ddb"), ReadFileBytes(Path(L"copy.ddb")));
    store.Close();

    CDataFile crashed;
    ASSERT_TRUE(crashed.Open(Path(L"crashed.ddb")));
    EXPECT_EQ(1, CountInLog(kRestored)) << "the copy left after a crash is scanned";
    EXPECT_EQ(MakeData(90, 5), ReadData(crashed, added));
}

TEST_F(RecordsCacheTest, SnapshotRecordThatHadToMoveStillDescribesItself)
{
    std::vector<CRecordId> ids = CreateFile(50);
    CDataFile store;
    ASSERT_TRUE(store.Open(Path()));
    // A snapshot of 50 records is small; 3000 more make it outgrow its place, and it cannot grow
    // there with records behind it. CreateFile does not use type 4, so the count of that type is
    // exactly 3000.
    for (int i = 0; i < 3000; ++i)
    {
        ids.push_back(Add(store, MakeData(10, i), 4, 0)); // behind the snapshot record, which must then move
    }
    store.Close(false);
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ(2, CountInLog(kRestored));
    EXPECT_EQ(3000u, store.GetRecordCount(4, false));
    EXPECT_EQ(MakeData(10, 2999), ReadData(store, ids.back()));
    store.Close(false);
    ForgetSnapshot();
    ASSERT_TRUE(store.Open(Path())); // the scan agrees with what the snapshot said
    EXPECT_EQ(3000u, store.GetRecordCount(4, false));
    // A count of one means that the move left no second live snapshot record for the scan to find.
    EXPECT_EQ(1u, store.GetRecordCount(STOREREC_CACHE, true));
}

} // namespace
