/*
 * Exercises CDataFile through its public calls and checks the outcome both by asking the store and
 * by reading the file's bytes from disk and walking its records. Tests of the fixture start with
 * an open, empty store without a key at Path(). The layout tests rest on one sum: a record takes a
 * 40-byte header plus its allocated bytes, so 100 bytes of data without reserve fill 140 bytes of
 * file. An open store refuses a second opener, so a test closes m_store before another CDataFile
 * uses the same path or before it patches the bytes.
 */
#include "tests/storage/StoreTestSupport.h"

#include "Shared/storage/WriteFaultSwitchFile.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace
{

// Records start right after the file header, so this is where the first record of a new store
// goes.
const ULONGLONG kFirst = kDataFileHeaderSize;

class DataFileTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A failure here is fatal, and gtest then skips the test body, so the tests can use
        // m_store without checking that it is open.
        ASSERT_TRUE(m_store.Create(Path()));
    }

    // Adds a record of type 5 whose contents follow from size and seed, so MakeData with the same
    // two values gives the expected bytes later. A zero id means that the add failed; it is only
    // an EXPECT because gtest's fatal assertions need a void function.
    CRecordId AddSized(UINT32 nSize, UINT32 nSeed = 1, int nReserve = 0)
    {
        CRecordId id = Add(m_store, MakeData(nSize, nSeed), 5, nReserve);
        EXPECT_NE(0, id.CompareInt(0));
        return id;
    }

    ULONGLONG PositionOf(const CRecordId& id) { return static_cast<ULONGLONG>(m_store.GetRecordPosition(id)); }

    // Reads the file while the store still has it open, so the result is what the store has
    // written out, not what it holds in memory.
    std::vector<WalkedRecord> Walk() { return WalkRecords(ReadFileBytes(Path())); }

    CDataFile m_store;
};

// Notes the system calls that change the file: 'W' a write at offset 0 (the
// file header), 'w' any other write, 'F' a flush.
class RecordingFile : public CFile
{
public:
    // The string is borrowed and must outlive the file object.
    explicit RecordingFile(std::string* pEvents) : m_pEvents(pEvents) {}

    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override
    {
        // Write needs this offset to tell the file header from the rest.
        m_nAt = CFile::Seek(lOff, nFrom);
        return m_nAt;
    }
    // The letter follows from the offset before the write. The offset then moves on by nCount, so
    // a write that continues straight after the header counts as 'w'. Reads are not followed: the
    // letters hold for writes that come after a seek or another write.
    void Write(const void* lpBuf, UINT nCount) override
    {
        *m_pEvents += m_nAt == 0 ? 'W' : 'w';
        CFile::Write(lpBuf, nCount);
        m_nAt += nCount;
    }
    void Flush() override
    {
        *m_pEvents += 'F';
        CFile::Flush();
    }

private:
    std::string* m_pEvents;
    ULONGLONG m_nAt = 0;
};

// The order protects against a stop half-way. The header lets go of the old snapshot before any
// record changes, and names the new one only once its data has been flushed, so it does not point
// to a snapshot that is outdated or incomplete.
TEST_F(DataFileTest, SnapshotAndHeaderReachTheDiskInOrderAtClose)
{
    m_store.Close(false);
    // Declared before the store and so destroyed after it: the string is still there for whatever
    // the store writes while closing.
    std::string events;
    CDataFile store;
    store.SetFileFactory([&events]() { return new RecordingFile(&events); });
    ASSERT_TRUE(store.Open(Path()));
    EXPECT_EQ("", events) << "an open that changes nothing writes nothing";
    Add(store, MakeData(100, 1));
    ASSERT_LE(2u, events.size());
    EXPECT_EQ("WF", events.substr(0, 2)) << "withdrawing the snapshot reference is flushed before the change";
    Add(store, MakeData(100, 2));
    // Drops the events of the two adds, so that what follows comes from Close alone.
    events.clear();
    store.Close(false);
    // The snapshot's data, a flush, the header naming it, a flush; a last
    // flush at the close itself.
    const size_t nHeader = events.rfind('W');
    ASSERT_NE(std::string::npos, nHeader) << events;
    EXPECT_EQ('F', events[nHeader - 1]) << events;
    EXPECT_EQ("WFF", events.substr(nHeader)) << events;
}

// The freed block has 200 bytes, more than 100 + 60, so it is split. The new record takes 40 + 100
// = 140 of the block's 240 bytes, and the other 100 become a free record with a 40-byte header and
// 60 bytes allocated.
TEST_F(DataFileTest, FreeBlockLongerThanWantedPlus60IsSplit)
{
    CRecordId a = AddSized(200);
    // With no live record behind it, the deleted one would be the last, and the file would be cut
    // instead of keeping a free block.
    CRecordId b = AddSized(10);
    ASSERT_TRUE(m_store.DeleteRecord(a));
    CRecordId c = AddSized(100, 2);
    EXPECT_EQ(kFirst, PositionOf(c));
    std::vector<WalkedRecord> records = Walk();
    ASSERT_EQ(3u, records.size());
    const RecordHeader& tail = records[1].m_header;
    EXPECT_EQ(kFirst + 140, records[1].m_nPosition);
    // The remainder never was a record, so it has a zero id and type 0; the header of a deleted
    // record keeps its id.
    EXPECT_EQ(0, tail.GetId().CompareInt(0));
    EXPECT_EQ(RECSTATE_DELETED, tail.m_nState);
    EXPECT_EQ(0, tail.m_nType);
    EXPECT_EQ(0u, tail.m_nDataSize);
    EXPECT_EQ(60u, tail.m_nAllocated);
    EXPECT_EQ(0u, tail.m_nFlags);
    EXPECT_EQ(b, records[2].m_header.GetId());
    EXPECT_EQ(1, m_store.GetFreeSpaceCount());
    EXPECT_EQ(MakeData(100, 2), ReadData(m_store, c));
}

// Here 200 is not above 150 + 60 = 210, so the block is not split. The new record keeps all of it
// and takes 40 + 200 = 240 bytes on disk for 150 bytes of data.
TEST_F(DataFileTest, FreeBlockUpTo60LongerIsTakenWhole)
{
    CRecordId a = AddSized(200);
    AddSized(10);
    ASSERT_TRUE(m_store.DeleteRecord(a));
    CRecordId c = AddSized(150, 3);
    UINT32 nTotal = 0;
    m_store.GetRecordSizes(c, &nTotal, nullptr);
    EXPECT_EQ(kFirst, PositionOf(c));
    EXPECT_EQ(240u, nTotal);
    EXPECT_EQ(0, m_store.GetFreeSpaceCount());
    EXPECT_EQ(MakeData(150, 3), ReadData(m_store, c));
}

// Either block could hold 100 bytes. The one of exactly 100 is chosen although the one of 260
// comes first in the file.
TEST_F(DataFileTest, ExactBlockWinsOverAnEarlierLooserOne)
{
    CRecordId a = AddSized(260);
    // The small live records keep the two free blocks from merging with each other and from being
    // cut off at the end of the file.
    AddSized(10);
    CRecordId b = AddSized(100);
    AddSized(10);
    const ULONGLONG nPosB = PositionOf(b);
    ASSERT_TRUE(m_store.DeleteRecord(a));
    ASSERT_TRUE(m_store.DeleteRecord(b));
    EXPECT_EQ(nPosB, PositionOf(AddSized(100, 4)));
}

// An empty record is a 40-byte header with nothing allocated. The free block of 50 bytes is passed
// over, and each of the two records lengthens the file by 40 bytes.
TEST_F(DataFileTest, EmptyRecordsAppendBareHeadersAndSkipBlocksBelow104)
{
    CRecordId a = AddSized(50);
    AddSized(10);
    ASSERT_TRUE(m_store.DeleteRecord(a));
    const ULONGLONG nLength = m_store.GetFileLength();
    CRecordId e1 = Add(m_store, Bytes());
    CRecordId e2 = Add(m_store, Bytes());
    EXPECT_EQ(nLength, PositionOf(e1));
    EXPECT_EQ(nLength + 40, PositionOf(e2));
    EXPECT_EQ(nLength + 80, m_store.GetFileLength());
    // Starts with five bytes, so the size check below proves that reading an empty record empties
    // the buffer.
    CByteBuffer data(5);
    WORD nType = 0;
    EXPECT_TRUE(m_store.ReadRecord(e2, &data, &nType));
    EXPECT_EQ(0u, data.GetSize());
    EXPECT_EQ(5, nType);
}

// The middle record goes last, when both its neighbours are free, so one delete has to merge three
// blocks. A single header remains, and the space of the other two counts as allocated: 100 + (40 +
// 100) + (40 + 100) = 380.
TEST_F(DataFileTest, DeletingBetweenFreeBlocksLeavesOneFreeRecord)
{
    CRecordId a = AddSized(100);
    CRecordId b = AddSized(100);
    CRecordId c = AddSized(100);
    // Keeps the third record away from the end of the file, where deleting it would shorten the
    // file.
    CRecordId d = AddSized(10);
    ASSERT_TRUE(m_store.DeleteRecord(a));
    ASSERT_TRUE(m_store.DeleteRecord(c));
    ASSERT_TRUE(m_store.DeleteRecord(b));
    std::vector<WalkedRecord> records = Walk();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(RECSTATE_DELETED, records[0].m_header.m_nState);
    EXPECT_EQ(b, records[0].m_header.GetId()) << "the deleted record's header moves to the block's start";
    EXPECT_EQ(100u + 140 + 140, records[0].m_header.m_nAllocated);
    EXPECT_EQ(d, records[1].m_header.GetId());
    EXPECT_EQ(1, m_store.GetFreeSpaceCount());
}

// Deleting the last record makes it and the free block before it the tail of the file, and both
// are cut off. Of three records with 140 bytes each, one is left, and no free block remains to be
// tracked.
TEST_F(DataFileTest, DeletingTheLastRecordTruncatesIncludingAFreeBlockBeforeIt)
{
    AddSized(100);
    CRecordId b = AddSized(100);
    CRecordId c = AddSized(100);
    ASSERT_TRUE(m_store.DeleteRecord(b));
    ASSERT_TRUE(m_store.DeleteRecord(c));
    EXPECT_EQ(kFirst + 140, m_store.GetFileLength());
    EXPECT_EQ(0, m_store.GetFreeSpaceCount());
    EXPECT_EQ(kFirst + 140, ReadFileBytes(Path()).size());
}

// The last record can grow by lengthening the file: from 100 to 300 bytes it keeps its position
// and ends 40 + 300 = 340 bytes after it. A record with another one behind it has to move when it
// outgrows its block.
TEST_F(DataFileTest, LastRecordGrowsInPlaceOthersMoveAndLeaveTheirIdBehind)
{
    CRecordId a = AddSized(100);
    CRecordId b = AddSized(100);
    const ULONGLONG nPosB = PositionOf(b);
    ASSERT_TRUE(Modify(m_store, b, MakeData(300, 7)));
    EXPECT_EQ(nPosB, PositionOf(b));
    EXPECT_EQ(nPosB + 340, m_store.GetFileLength());

    ASSERT_TRUE(Modify(m_store, a, MakeData(200, 8)));
    EXPECT_NE(kFirst, PositionOf(a));
    std::vector<WalkedRecord> records = Walk();
    EXPECT_EQ(RECSTATE_DELETED, records[0].m_header.m_nState);
    // The id now stands in the file twice, in a deleted header and in a live one, so code that
    // walks the records must look at the state as well. The store itself resolves the id to the
    // live copy.
    EXPECT_EQ(a, records[0].m_header.GetId());
    EXPECT_EQ(MakeData(200, 8), ReadData(m_store, a));
    EXPECT_EQ(MakeData(300, 7), ReadData(m_store, b));
}

TEST_F(DataFileTest, RewritingIdenticalDataWritesNothing)
{
    // With limits of 0 the store holds no record data, so the second round shows that unchanged
    // data is also recognised when it has to be compared with the file.
    for (UINT32 nLimit : {CDataFile::kDefaultCachePerRecordLimit, 0u})
    {
        m_store.SetCacheLimits(nLimit, nLimit);
        CRecordId id = AddSized(500, 9, 20);
        const ULONGLONG nWrites = m_store.GetCachedFile().GetWriteCount();
        EXPECT_TRUE(Modify(m_store, id, MakeData(500, 9), 20));
        EXPECT_EQ(nWrites, m_store.GetCachedFile().GetWriteCount()) << "per-record limit " << nLimit;
        // Same size, other bytes: the length alone must not make the store skip the write.
        EXPECT_TRUE(Modify(m_store, id, MakeData(500, 10), 20));
        EXPECT_LT(nWrites, m_store.GetCachedFile().GetWriteCount());
    }
}

TEST_F(DataFileTest, TypedEnumerationIsInIdOrder)
{
    CRecordId ids[6];
    for (int i = 0; i < 6; ++i)
    {
        // Type 7 gets the ids at 0, 2 and 4, type 8 those at 1, 3 and 5. Once the id at 2 is
        // deleted, index 1 of type 7 is the id at 4.
        ids[i] = Add(m_store, MakeData(20, i), static_cast<WORD>(i % 2 == 0 ? 7 : 8), 0);
    }
    ASSERT_TRUE(m_store.DeleteRecord(ids[2]));
    ASSERT_TRUE(Modify(m_store, ids[0], MakeData(900, 1))); // moves to the end; order stays by id
    EXPECT_EQ(2u, m_store.GetRecordCount(7, false));
    EXPECT_EQ(ids[0], m_store.GetRecordIdByIndex(0, 7, false));
    EXPECT_EQ(ids[4], m_store.GetRecordIdByIndex(1, 7, false));
    EXPECT_EQ(3u, m_store.GetRecordCount(8, false));
    EXPECT_EQ(ids[5], m_store.GetRecordIdByIndex(2, 8, false));
    EXPECT_EQ(0u, m_store.GetRecordCount(7, true));

    ASSERT_TRUE(m_store.DeleteRecord(ids[0]));
    ASSERT_TRUE(m_store.DeleteRecord(ids[4]));
    EXPECT_EQ(0u, m_store.GetRecordCount(7, false));
    // Type 7 has lost its records but is still known, so the index is reported as out of range,
    // with a maximum of -1. Type 99 was never used and is reported as an invalid type. Both calls
    // return a zero id.
    EXPECT_EQ(0, m_store.GetRecordIdByIndex(0, 7, false).CompareInt(0));
    EXPECT_TRUE(LogContains(L"Max possible index value - -1, requested index value - 0"));
    EXPECT_EQ(0, m_store.GetRecordIdByIndex(0, 99, false).CompareInt(0));
    EXPECT_TRUE(LogContains(L"Error: Cannot get record ID by typed index, invalid type value specified (99)"));
}

TEST_F(DataFileTest, HeldDataFollowsTheLimits)
{
    // The second limit applies to a single record and is inclusive: 1000 bytes are held, 1001 are
    // not.
    m_store.SetCacheLimits(10000000, 1000);
    CRecordId held = AddSized(1000);
    AddSized(1001);
    CRecordId empty = Add(m_store, Bytes());
    EXPECT_EQ(1000u, m_store.GetHeldDataBytes());
    CByteBuffer data;
    EXPECT_TRUE(m_store.ReadRecord(empty, &data));
    EXPECT_EQ(0u, data.GetSize());

    // One byte less than the record's size drops the data at once, without waiting for another
    // read.
    m_store.SetCacheLimits(10000000, 999);
    EXPECT_EQ(0u, m_store.GetHeldDataBytes());
    m_store.SetCacheLimits(10000000, 2000);
    EXPECT_EQ(MakeData(1000, 1), ReadData(m_store, held));
    EXPECT_EQ(1000u, m_store.GetHeldDataBytes()) << "read data is kept when the limits allow";
    // The 1000 held bytes are below both numbers and still go, so do not count on held data
    // surviving a lower first limit.
    m_store.SetCacheLimits(5000, 2000);
    EXPECT_EQ(0u, m_store.GetHeldDataBytes());
}

TEST_F(DataFileTest, UnknownIdsAndMissingBuffers)
{
    CRecordId id = AddSized(30);
    CRecordId unknown(0u, 0u, 0u, 77u);
    // Deleting an unknown id counts as success and only leaves a log line, while modifying or
    // reading one fails.
    EXPECT_TRUE(m_store.DeleteRecord(unknown));
    EXPECT_TRUE(LogContains(L"Error: attempt to delete not existing record."));
    EXPECT_FALSE(Modify(m_store, unknown, MakeData(5, 1)));
    EXPECT_FALSE(m_store.ReadRecord(unknown));
    EXPECT_EQ(0xFFFF, m_store.GetRecordType(unknown));
    WORD nType = 0;
    // The data buffer is optional: a null pointer asks for the type alone.
    EXPECT_TRUE(m_store.ReadRecord(id, nullptr, &nType));
    EXPECT_EQ(5, nType);
}

TEST_F(DataFileTest, ClosedStoreRefusesEverythingWithItsLogLine)
{
    m_store.Close(false);
    CRecordId id(1u);
    // Starts at 9, so the 0 expected below must come from the call. The creator string, in
    // contrast, keeps what the caller had in it.
    UINT32 nTotal = 9;
    m_store.GetRecordSizes(id, &nTotal, nullptr);
    CString strCreator = L"untouched";
    m_store.GetCreatorSignature(strCreator);
    EXPECT_EQ(0u, nTotal);
    EXPECT_EQ(CString(L"untouched"), strCreator);
    EXPECT_TRUE(m_store.IsReadOnly());
    EXPECT_EQ(0u, m_store.GetDataVersion());
    EXPECT_EQ(0, m_store.AddLiveRecord(nullptr, 0, 1, 0).CompareInt(0));
    EXPECT_FALSE(m_store.ModifyRecord(id, nullptr, 0, 0));
    EXPECT_FALSE(m_store.DeleteRecord(id));
    EXPECT_FALSE(m_store.ReadRecord(id));
    EXPECT_EQ(0u, m_store.GetRecordCount(1, false));
    EXPECT_FALSE(m_store.SaveAs(Path(L"copy.ddb"), true));
    EXPECT_FALSE(m_store.DefragmentFull());
    EXPECT_EQ(0, m_store.GetFragmentationLevel());
    // Checked for its value only; the list below has no log line for this call.
    EXPECT_EQ(0u, m_store.GetFileLength());
    const LPCWSTR lines[] = {
        L"Error: Cannot get record size on disk in the data file, as data file is not open",
        L"Error: Cannot get data file creator application signature as data file is not open",
        L"Error: Cannot set data file read only mode status",
        L"Error: Cannot get data file version as data file is not open",
        L"Error: Cannot add record to the data file, as data file is not open",
        L"Error: Cannot modify record in the data file, as data file is not open",
        L"Error: Cannot delete record in the data file, as data file is not open",
        L"Error: Cannot read record data from the data file, as data file is not open",
        L"Error: Cannot get typed records count in the data file, as data file is not open",
        L"Error: Cannot save data file under different name as data file is not open.",
        L"Error: Cannot defragment [full] data file, as data file is not open",
        L"Error: Cannot get fragmentation lever of the data file, as data file is not open",
    };
    for (LPCWSTR pszLine : lines)
    {
        EXPECT_TRUE(LogContains(pszLine)) << CStringA(pszLine).GetString();
    }
}

TEST_F(DataFileTest, WrongKeyIsRefusedAndTheFileLeftAlone)
{
    m_store.Close(false);
    CByteBuffer key = MakeKey(32, 1);
    ASSERT_TRUE(m_store.Create(Path(), &key));
    CRecordId id = AddSized(100);
    m_store.Close();
    // Taken before the refused opens, so the comparison after them shows that a refusal writes
    // nothing, be the key wrong or missing.
    const Bytes before = ReadFileBytes(Path());

    CByteBuffer wrong = MakeKey(32, 2);
    CFileException error;
    EXPECT_FALSE(m_store.Open(Path(), &wrong, &error));
    EXPECT_EQ(CFileException::invalidFile, error.m_cause);
    EXPECT_FALSE(m_store.Open(Path(), nullptr, &error));
    EXPECT_TRUE(LogContains(L"Error: Invalid database key checksum"));
    EXPECT_EQ(before, ReadFileBytes(Path()));

    // The same object opens normally after two refusals.
    ASSERT_TRUE(m_store.Open(Path(), &key, &error));
    EXPECT_EQ(MakeData(100, 1), ReadData(m_store, id));
}

TEST_F(DataFileTest, CreateOverAnExistingFileTruncatesIt)
{
    AddSized(5000);
    m_store.Close();
    CDataFile other;
    ASSERT_TRUE(other.Create(Path()));
    // This is the bare file header; nothing of the 5000-byte record remains.
    EXPECT_EQ(1464u, other.GetFileLength());
    EXPECT_EQ(0u, other.GetRecordCount(5, false));
}

TEST_F(DataFileTest, ReadOnlyFileRefusesChangesButReads)
{
    CRecordId id = AddSized(80);
    m_store.Close();
    Bytes bytes = ReadFileBytes(Path());
    // The byte at offset 414 of the file header makes the store read-only. It is set directly in
    // the closed file and takes effect at the next Open.
    bytes[414] = 1;
    WriteFileBytes(Path(), bytes);
    ASSERT_TRUE(m_store.Open(Path()));
    EXPECT_TRUE(m_store.IsReadOnly());
    EXPECT_EQ(MakeData(80, 1), ReadData(m_store, id));
    EXPECT_EQ(0, Add(m_store, MakeData(10, 1)).CompareInt(0));
    EXPECT_FALSE(Modify(m_store, id, MakeData(80, 2)));
    EXPECT_FALSE(m_store.DeleteRecord(id));
    // Unlike the three refused changes above, defragmenting a read-only store returns true.
    EXPECT_TRUE(m_store.Defragment(-1));
    EXPECT_TRUE(LogContains(L"Warning: attempt to add a new record to read-only data file."));
    EXPECT_TRUE(LogContains(L"Warning: attempt to modify record in read-only data file."));
    EXPECT_TRUE(LogContains(L"Warning: attempt to delete record from read-only data file."));
}

TEST_F(DataFileTest, SaveAsCopiesAndSwitchesOrKeeps)
{
    CByteBuffer key = MakeKey(20, 9);
    m_store.Close(false);
    ASSERT_TRUE(m_store.Create(Path(), &key));
    CRecordId id = AddSized(3000, 4);
    // With true the store stays on its own file; with false, as below, it goes on working in the
    // copy.
    ASSERT_TRUE(m_store.SaveAs(Path(L"kept.ddb"), true));
    EXPECT_EQ(Path(), m_store.GetFilePath());
    EXPECT_EQ(ReadFileBytes(Path()), ReadFileBytes(Path(L"kept.ddb")));

    ASSERT_TRUE(m_store.SaveAs(Path(L"switched.ddb"), false));
    EXPECT_EQ(Path(L"switched.ddb"), m_store.GetFilePath());
    // This change reaches switched.ddb alone, so that file ends with the data of seed 5 and the
    // other two keep seed 4.
    ASSERT_TRUE(Modify(m_store, id, MakeData(3000, 5)));
    m_store.Close();
    EXPECT_FALSE(m_store.SaveAs(Path(), true));

    for (LPCWSTR pszName : {L"test.ddb", L"kept.ddb", L"switched.ddb"})
    {
        CDataFile copy;
        ASSERT_TRUE(copy.Open(Path(pszName), &key));
        EXPECT_EQ(MakeData(3000, CString(pszName) == L"switched.ddb" ? 5 : 4), ReadData(copy, id));
    }
}

TEST_F(DataFileTest, SecondOpenerIsToldTheFileIsLocked)
{
    CDataFile second;
    CFileException error;
    // m_store still has the file open, which is why the cause is a sharing violation.
    EXPECT_FALSE(second.Open(Path(), nullptr, &error));
    EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
    EXPECT_TRUE(LogContains(L"Possible reason - file does not exists or no access rights to the file"));
    EXPECT_FALSE(second.Open(Path(L"missing.ddb"), nullptr, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
}

TEST_F(DataFileTest, SaveAsOntoItselfFails)
{
    AddSized(10);
    CString strError;
    // The refusal must not cost the store its file: it stays open with its one record.
    EXPECT_FALSE(m_store.SaveAs(Path(), false, &strError));
    EXPECT_TRUE(m_store.IsOpen());
    EXPECT_EQ(1u, m_store.GetRecordCount(5, false));
}

} // namespace

// A whole-program run switches the data file's writes off from outside: while
// the switch file exists, writes fail as on a full disk; afterwards they work.
TEST_F(DataFileTest, SwitchFileOfTheEnvironmentFailsWritesWhileItExists)
{
    m_store.Close();
    const CString strSwitch = Path(L"fail-writes");
    ::SetEnvironmentVariableW(CWriteFaultSwitchFile::kVariable, strSwitch);
    CDataFile store;
    // The variable matters while the store is being set up: it is cleared right afterwards, and
    // the switch file still works later. Clearing it before the ASSERT keeps a failed open from
    // leaving it set for other tests.
    const bool bOpened = store.Open(Path());
    ::SetEnvironmentVariableW(CWriteFaultSwitchFile::kVariable, nullptr);
    ASSERT_TRUE(bOpened);
    CRecordId first = Add(store, MakeData(300, 1));
    EXPECT_NE(0, first.CompareInt(0));

    WriteFileBytes(strSwitch, Bytes(2, 'x'));
    // The add fails with a zero id but leaves the store usable, so the next one succeeds without a
    // reopen.
    EXPECT_EQ(0, Add(store, MakeData(300, 2)).CompareInt(0));
    ::DeleteFileW(strSwitch);
    CRecordId second = Add(store, MakeData(300, 3));
    EXPECT_NE(0, second.CompareInt(0));
    store.Close();

    // A new store has nothing in memory, so both records must really have reached the disk.
    CDataFile reopened;
    ASSERT_TRUE(reopened.Open(Path()));
    CByteBuffer data;
    EXPECT_TRUE(reopened.ReadRecord(first, &data));
    EXPECT_TRUE(reopened.ReadRecord(second, &data));
}
