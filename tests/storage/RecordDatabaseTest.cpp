/*
 * Exercises CRecordDatabase, which keeps a record as a head record plus separate field records in
 * a CDataFile. The fixture creates an empty database first; a test then goes through the public
 * calls and, via Store(), inspects or alters the store beneath them, so it can check sizes, write
 * counts and damaged heads. Reopen() closes and opens the file, so that later answers rest on what
 * was saved. Refused calls are judged by their return value and often by their log line too, which
 * makes the wording of those lines part of what is tested.
 */
#include "Shared/storage/RecordDatabase.h"

#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
const WORD kNoteType = 3;

// The terminating zero is left out, so an expected value holds just the characters, the same way
// SetText stores them.
std::vector<BYTE> Bytes(const char* pszText)
{
    return std::vector<BYTE>(pszText, pszText + std::strlen(pszText));
}

// Copies the buffer into a vector so that gtest can compare contents and print the bytes on
// failure; a size of zero gives an empty vector.
std::vector<BYTE> ToVector(const CByteBuffer& buffer)
{
    return std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The cast keeps the low 32 bits and the shift brings down the high ones. FileTimeValue is the
// inverse; dates are compared through it because FILETIME has no comparison operators.
FILETIME MakeFileTime(ULONGLONG nValue)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(nValue);
    ft.dwHighDateTime = static_cast<DWORD>(nValue >> 32);
    return ft;
}

ULONGLONG FileTimeValue(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Gives tests a known starting value, counted in steps of 100 nanoseconds since 1601: an untouched
// head still equals it, while a touched one compares greater.
const FILETIME kOldDate = MakeFileTime(126000000000000000ULL); // in 2000

// Head bytes as the database writes them: type, dates, count, field entries.
std::vector<BYTE> HeadBytes(WORD nType, UINT32 nCount, const std::vector<CRecordId>& fields, size_t nSize)
{
    // The buffer starts as zeros, so the dates between the type and the count stay zero. A size
    // below 24 has no room for the count, which is then left out; the 20-byte malformed head is
    // made that way.
    std::vector<BYTE> bytes(nSize, 0);
    std::memcpy(bytes.data(), &nType, sizeof(nType));
    if (nSize >= 24)
    {
        std::memcpy(bytes.data() + 20, &nCount, sizeof(nCount));
    }
    // An entry takes 20 bytes, with the type at its start and the id 4 bytes in. The bound drops
    // entries that would run past nSize, so a head can claim more fields than it holds: with nSize
    // 44, 24 + 20 = 44 admits the first entry and 24 + 40 = 64 stops the second. Types are single
    // bits by position: 1, 2, 4.
    for (size_t i = 0; i < fields.size() && 24 + 20 * (i + 1) <= nSize; ++i)
    {
        const WORD nFieldType = static_cast<WORD>(1u << i);
        std::memcpy(bytes.data() + 24 + 20 * i, &nFieldType, sizeof(nFieldType));
        fields[i].CopyTo(bytes.data() + 24 + 20 * i + 4);
    }
    return bytes;
}

// Changes one byte on disk behind the database's back. Share mode 0 asks for exclusive access, so
// the database must be closed first or the open fails. The ASSERT macros need a void function and
// return from this helper only, not from the calling test.
void PatchByte(const CString& strPath, LONG nOffset, BYTE value)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    ::SetFilePointer(hFile, nOffset, nullptr, FILE_BEGIN);
    DWORD nWritten = 0;
    ::WriteFile(hFile, &value, 1, &nWritten, nullptr);
    ::CloseHandle(hFile);
    // Checked after the handle is closed, since a failing ASSERT returns at once and would
    // otherwise leave the file locked.
    ASSERT_EQ(1u, nWritten);
}
} // namespace

class RecordDatabaseTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can rely on an open, empty
    // database without a key.
    void SetUp() override
    {
        m_strPath = m_host.Folder().File(L"fields.ddb");
        m_db.SetCacheLimits();
        ASSERT_TRUE(m_db.Create(m_strPath));
    }

    // A null pKey is for a file created without a key; a keyed file needs the key it was created
    // with. Cached heads and fields must not be what makes a later check pass, hence the full
    // close.
    void Reopen(const CByteBuffer* pKey = nullptr)
    {
        m_db.Close(false);
        ASSERT_TRUE(m_db.Open(m_strPath, pKey));
    }

    // The length comes from strlen, so an empty string stores an empty field. nReserve is extra
    // room in percent of the data size, and bTouch says whether the head's modified date moves.
    bool SetText(const CRecordId& id, WORD nField, const char* pszText, int nReserve = 0, bool bTouch = true)
    {
        return m_db.SetField(id, nField, pszText, static_cast<UINT32>(std::strlen(pszText)), nReserve, bTouch);
    }

    // Expects the field to exist: a failed read is recorded as a test failure. A field that exists
    // but is empty succeeds with an empty vector, so tests for absent fields call GetField
    // themselves.
    std::vector<BYTE> Field(const CRecordId& id, WORD nField)
    {
        CByteBuffer data;
        EXPECT_TRUE(m_db.GetField(id, nField, data));
        return ToVector(data);
    }

    CDataFile& Store() { return m_db.GetDataFile(); }

    // Data size and allocated size of a store record.
    std::pair<UINT32, UINT32> Sizes(const CRecordId& id)
    {
        UINT32 nTotal = 0;
        UINT32 nData = 0;
        Store().GetRecordSizes(id, &nTotal, &nData);
        // The total includes the 40-byte record header, which is taken off here: a total of 104 is
        // reported as 64 allocated.
        return {nData, nTotal - 40};
    }

    // Comparing this count before and after a call shows that nothing was written, which the
    // file's contents alone could not prove if the same bytes were written again.
    ULONGLONG Writes() { return Store().GetCachedFile().GetWriteCount(); }

    ULONGLONG Modified(const CRecordId& id)
    {
        DatabaseRecordInfo info;
        EXPECT_TRUE(m_db.GetRecordInfo(id, info, false));
        return FileTimeValue(info.m_ftModified);
    }

    // The search restarts one character after the last hit and ends when Find returns -1.
    // Counting, unlike a test for presence, can show that one call added a line although the same
    // text had been logged before.
    int CountInLog(LPCWSTR pszText)
    {
        const CString strLog = m_host.ReadLog();
        int nCount = 0;
        for (int nAt = strLog.Find(pszText); nAt >= 0; nAt = strLog.Find(pszText, nAt + 1))
        {
            ++nCount;
        }
        return nCount;
    }

    // Members are destroyed in reverse order, so m_db goes before m_host, whose folder holds the
    // database file.
    TestLogHost m_host;
    CString m_strPath;
    CRecordDatabase m_db;
};

// A head is 24 bytes plus 20 per field. The 64 bytes allocated at creation are 24 + 2 x 20, so two
// fields fit in place; the third needs 84 and forces a new position. The id stays valid through
// the move, so callers may keep it.
TEST_F(RecordDatabaseTest, NewHeadHasRoomForTwoFieldsAndMovesForTheThird)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_NE(0, id.CompareInt(0));
    EXPECT_EQ(std::make_pair(24u, 64u), Sizes(id));
    const LONGLONG nPosition = Store().GetRecordPosition(id);

    ASSERT_TRUE(SetText(id, 1, "one"));
    ASSERT_TRUE(SetText(id, 2, "two"));
    EXPECT_EQ(nPosition, Store().GetRecordPosition(id));
    EXPECT_EQ(std::make_pair(64u, 64u), Sizes(id));

    ASSERT_TRUE(SetText(id, 4, "four"));
    EXPECT_NE(nPosition, Store().GetRecordPosition(id));
    EXPECT_EQ(std::make_pair(84u, 84u), Sizes(id)); // heads are rewritten without reserve
    EXPECT_EQ(Bytes("two"), Field(id, 2));
}

TEST_F(RecordDatabaseTest, RecordsAndFieldsSurviveReopen)
{
    // A record of another type is created between the two notes, so the index by type has to skip
    // it: note is 0 and note2 is 1 within kNoteType.
    const CRecordId note = m_db.CreateRecord(kNoteType, 6);
    const CRecordId folder = m_db.CreateRecord(2, 3);
    const CRecordId note2 = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(note, 4, "plain text", 20));
    ASSERT_TRUE(SetText(note, 16, "body", 20));
    ASSERT_TRUE(SetText(folder, 1, "folder"));
    // A null pointer with size 0 is the valid way to store an empty field, which must come back as
    // present and empty.
    ASSERT_TRUE(m_db.SetField(note2, 8, nullptr, 0, 0, true));
    // Set last, because a touching SetText on this record would move the modified date again.
    ASSERT_TRUE(m_db.SetRecordDates(folder, &kOldDate, &kOldDate));

    Reopen();

    EXPECT_EQ(Bytes("plain text"), Field(note, 4));
    EXPECT_EQ(Bytes("body"), Field(note, 16));
    EXPECT_EQ(Bytes("folder"), Field(folder, 1));
    EXPECT_TRUE(Field(note2, 8).empty());
    // The answer depends on field type 4, which note has; folder has a field too, but of type 1.
    EXPECT_TRUE(m_db.HasTextField(note));
    EXPECT_FALSE(m_db.HasTextField(folder));
    EXPECT_EQ(2u, m_db.GetRecordCount(kNoteType));
    EXPECT_EQ(note, m_db.GetRecordId(0, kNoteType));
    EXPECT_EQ(note2, m_db.GetRecordId(1, kNoteType));
    DatabaseRecordInfo info;
    ASSERT_TRUE(m_db.GetRecordInfo(folder, info, false));
    EXPECT_EQ(2, info.m_nType);
    EXPECT_EQ(FileTimeValue(kOldDate), FileTimeValue(info.m_ftCreated));
    EXPECT_EQ(FileTimeValue(kOldDate), FileTimeValue(info.m_ftModified));
}

TEST_F(RecordDatabaseTest, KeyedFileReadsBackAndRefusesAnotherKey)
{
    CByteBuffer key(5);
    std::memcpy(key.GetData(), "k3y!!", 5);
    // Replaces the file without a key that SetUp created at the same path.
    ASSERT_TRUE(m_db.Create(m_strPath, &key));
    const CRecordId id = m_db.CreateRecord(kNoteType, 2);
    ASSERT_TRUE(SetText(id, 16, "scrambled body"));

    Reopen(&key);
    EXPECT_EQ(Bytes("scrambled body"), Field(id, 16));

    m_db.Close(false);
    // Both keys are five bytes long, so the refusal cannot come from a difference in length. The
    // failed open must also leave the database closed, not half open.
    CByteBuffer otherKey(5);
    std::memcpy(otherKey.GetData(), "other", 5);
    CFileException error;
    EXPECT_FALSE(m_db.Open(m_strPath, &otherKey, &error));
    EXPECT_EQ(CFileException::invalidFile, error.m_cause);
    EXPECT_FALSE(m_db.IsOpen());
}

TEST_F(RecordDatabaseTest, IdenticalBytesWriteNothingButTouchStillDatesTheHead)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 16, "same body", 20));
    ASSERT_TRUE(m_db.SetRecordDates(id, nullptr, &kOldDate));
    // Taken after the date change, so that the writes of SetRecordDates are not counted.
    const ULONGLONG nWrites = Writes();

    ASSERT_TRUE(SetText(id, 16, "same body", 20, false));
    EXPECT_EQ(nWrites, Writes());
    EXPECT_EQ(FileTimeValue(kOldDate), Modified(id));

    // The field bytes are unchanged here as well, yet the head has to be dated. The check is
    // repeated after Reopen to show that the new date was saved and not just cached.
    ASSERT_TRUE(SetText(id, 16, "same body", 20, true));
    EXPECT_GT(Modified(id), FileTimeValue(kOldDate));
    Reopen();
    EXPECT_GT(Modified(id), FileTimeValue(kOldDate));
}

TEST_F(RecordDatabaseTest, NewFieldWithoutTouchIsListedAndKeepsTheDate)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(m_db.SetRecordDates(id, nullptr, &kOldDate));

    // A new field has to be entered in the head even without a touch, or it could not be found
    // after a reopen. The head is therefore saved, but with its old modified date.
    ASSERT_TRUE(SetText(id, 32, "alarms", 0, false));
    Reopen();

    EXPECT_EQ(Bytes("alarms"), Field(id, 32));
    EXPECT_EQ(FileTimeValue(kOldDate), Modified(id));
}

TEST_F(RecordDatabaseTest, DeletingAFieldRemovesItsRecordAndTouchesTheHead)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 4, "text"));
    ASSERT_TRUE(SetText(id, 8, "preview"));
    ASSERT_TRUE(m_db.SetRecordDates(id, nullptr, &kOldDate));
    const ULONGLONG nWrites = Writes();

    EXPECT_TRUE(m_db.DeleteField(id, 16)); // absent: nothing changes
    EXPECT_EQ(nWrites, Writes());
    EXPECT_EQ(FileTimeValue(kOldDate), Modified(id));

    EXPECT_TRUE(m_db.DeleteField(id, 4));
    // The field of type 8 is the one left. A count of 2 would mean that the entry had left the
    // head while its data stayed in the store.
    EXPECT_EQ(1u, Store().GetRecordCount(STOREREC_DB_FIELD, false));
    EXPECT_GT(Modified(id), FileTimeValue(kOldDate));
    Reopen();
    CByteBuffer data;
    EXPECT_FALSE(m_db.GetField(id, 4, data));
    EXPECT_FALSE(m_db.HasTextField(id));
    EXPECT_EQ(Bytes("preview"), Field(id, 8));
}

TEST_F(RecordDatabaseTest, DeletingARecordRemovesItsHeadAndFields)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    const CRecordId other = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 4, "text"));
    ASSERT_TRUE(SetText(id, 16, "body"));
    ASSERT_TRUE(SetText(other, 4, "kept"));

    EXPECT_TRUE(m_db.DeleteRecord(id));
    EXPECT_EQ(1u, m_db.GetRecordCount(kNoteType));
    EXPECT_EQ(1u, Store().GetHeadRecordCount());
    // Both field records of id go with its head; the remaining one belongs to other.
    EXPECT_EQ(1u, Store().GetRecordCount(STOREREC_DB_FIELD, false));

    // The id is now unknown, so a second delete must fail with a log line and leave the other
    // record as it was.
    EXPECT_FALSE(m_db.DeleteRecord(id));
    EXPECT_TRUE(m_host.LogContains(L"Error: Attempt to delete record by invalid record ID."));
    Reopen();
    EXPECT_EQ(other, m_db.GetRecordId(0, kNoteType));
    EXPECT_EQ(Bytes("kept"), Field(other, 4));
}

TEST_F(RecordDatabaseTest, GetRecordInfoSumsTheSizesOfHeadAndFields)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    const std::vector<BYTE> body(1000, 'b');
    ASSERT_TRUE(m_db.SetField(id, 16, body.data(), 1000, 20, true));
    ASSERT_TRUE(SetText(id, 4, "0123456789"));

    DatabaseRecordInfo info;
    ASSERT_TRUE(m_db.GetRecordInfo(id, info, true));
    EXPECT_EQ(kNoteType, info.m_nType);
    // The data is the head with two entries, 24 + 2 x 20 = 64, plus both field lengths, 1074 in
    // total. On disk a record also takes its 40-byte header and its reserve: 1000 bytes with 20
    // percent extra take 1200, while the text has no reserve, so the sum is 104 + 1240 + 50 =
    // 1394.
    EXPECT_EQ(64u + 1000u + 10u, info.m_nDataSize);
    EXPECT_EQ((40u + 64u) + (40u + 1200u) + (40u + 10u), info.m_nDiskSize);
}

// Heads whose size does not match their field count are skipped at open;
// their fields stay in the store, unreferenced.
TEST_F(RecordDatabaseTest, MalformedHeadsAreSkippedAtOpen)
{
    struct Case
    {
        UINT32 nCount;
        size_t nSize;
        LPCWSTR pszLine;
    };
    // The first head claims two fields, 24 + 2 x 20 = 64 bytes, but has 44. In the second, 20 x
    // 3435973837 is 68719476740, which leaves 4 in 32 bits; 24 + 4 would equal the real 28, so the
    // expected size must be computed in 64 bits. The third is shorter than the fixed 24 bytes, so
    // there is no count to compare.
    const Case cases[] = {
        {2, 44, L"Error: DB record header seems to be corrupted. Expected size - 64, actual size - 44"},
        // 20 x count wraps to 4 in 32 bits: the size must not be taken as matching.
        {0xCCCCCCCDu, 28,
         L"Error: DB record header seems to be corrupted. Expected size - 68719476764, actual size - 28"},
        {0, 20, L"Error: Cannot get DB record header data."},
    };
    const CRecordId good = m_db.CreateRecord(kNoteType, 1);
    // The 44-byte head names this record. It must still be there at the end, as skipping a head
    // does not delete what the head refers to.
    const CRecordId field = Store().AddLiveRecord("x", 1, STOREREC_DB_FIELD, 0);
    for (const Case& c : cases)
    {
        const std::vector<BYTE> head = HeadBytes(kNoteType, c.nCount, {field, field}, c.nSize);
        ASSERT_NE(0,
                  Store().AddLiveRecord(head.data(), static_cast<UINT32>(c.nSize), STOREREC_DB_HEAD, 0).CompareInt(0));
    }

    Reopen();

    for (const Case& c : cases)
    {
        EXPECT_TRUE(m_host.LogContains(c.pszLine)) << CStringA(c.pszLine).GetString();
    }
    EXPECT_EQ(1u, m_db.GetRecordCount(kNoteType));
    EXPECT_EQ(good, m_db.GetRecordId(0, kNoteType));
    EXPECT_EQ(1u, Store().GetRecordCount(STOREREC_DB_FIELD, false));
}

TEST_F(RecordDatabaseTest, ReferencesToMissingOrForeignRecordsAreDroppedAtOpenAndOnSave)
{
    // This record exists but is a head, so an entry naming it has to be dropped for its kind,
    // while the entry for the missing id is dropped because nothing is found.
    const CRecordId otherHead = m_db.CreateRecord(kNoteType, 1);
    const CRecordId field = Store().AddLiveRecord("data", 4, STOREREC_DB_FIELD, 0);
    const CRecordId missing(0x7777u);
    // Field types 1, 2, 4: a real field, a missing record, another head.
    const std::vector<BYTE> head = HeadBytes(kNoteType, 3, {field, missing, otherHead}, 84);
    const CRecordId id = Store().AddLiveRecord(head.data(), 84, STOREREC_DB_HEAD, 0);

    Reopen();

    EXPECT_EQ(Bytes("data"), Field(id, 1));
    CByteBuffer data;
    EXPECT_FALSE(m_db.GetField(id, 2, data));
    EXPECT_FALSE(m_db.HasTextField(id));
    // Touching saves the head with the entries that survived loading: one valid field gives 24 +
    // 20 = 44 bytes, down from 84.
    ASSERT_TRUE(m_db.TouchRecord(id));
    EXPECT_EQ(44u, Sizes(id).first);
}

TEST_F(RecordDatabaseTest, GetRecordIdTellsUnknownTypesFromEmptiedOnes)
{
    EXPECT_EQ(0, m_db.GetRecordId(0, 9).CompareInt(0));
    EXPECT_TRUE(
        m_host.LogContains(L"Error: Cannot get record ID by typed index, invalid type value specified (9) [DB]"));

    // After a create and a delete the type is known but has no records, so the error changes from
    // an invalid type to an index out of range. The highest valid index is the count minus one,
    // here -1.
    const CRecordId id = m_db.CreateRecord(9, 1);
    ASSERT_TRUE(m_db.DeleteRecord(id));
    EXPECT_EQ(0u, m_db.GetRecordCount(9));
    EXPECT_EQ(0, m_db.GetRecordId(0, 9).CompareInt(0));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot get record ID by typed index, index value is out of valid range. "
                                   L"Max possible index value - -1, requested index value - 0 [DB]"));
}

TEST_F(RecordDatabaseTest, AFieldTheHeadCannotListIsDeletedAgain)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 4, "text"));
    const ULONGLONG nModified = Modified(id);
    // The head vanishes from the store behind the database's back, so saving it fails.
    ASSERT_TRUE(Store().DeleteRecord(id));

    // A field record whose head cannot be saved would stay in the store unreferenced, so it must
    // be deleted again. The one field record left is the earlier text, and the cached date and
    // field list must be as before the call.
    EXPECT_FALSE(SetText(id, 16, "body"));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot add database record field (cannot save header changes)"));
    EXPECT_EQ(1u, Store().GetRecordCount(STOREREC_DB_FIELD, false));
    EXPECT_EQ(nModified, Modified(id));
    CByteBuffer data;
    EXPECT_FALSE(m_db.GetField(id, 16, data));
}

TEST_F(RecordDatabaseTest, LookupFindsAHeadTheStoreHasAndReportsUnknownIds)
{
    const std::vector<BYTE> head = HeadBytes(5, 0, {}, 24);
    // Added straight to the store after the database was opened, so the database first meets this
    // head when it is looked up by id.
    const CRecordId id = Store().AddLiveRecord(head.data(), 24, STOREREC_DB_HEAD, 0);
    const int nMisses = CountInLog(L"Error: Cannot get database record cache references, as record ID is invalid");

    // False here means that the head has no text field, not that the lookup failed; the unchanged
    // miss count below tells the two apart.
    EXPECT_FALSE(m_db.HasTextField(id));
    ASSERT_TRUE(SetText(id, 4, "text"));
    EXPECT_EQ(1u, m_db.GetRecordCount(5));
    EXPECT_EQ(nMisses, CountInLog(L"Error: Cannot get database record cache references, as record ID is invalid"));

    CByteBuffer data;
    EXPECT_FALSE(m_db.GetField(CRecordId(0x5555u), 4, data));
    EXPECT_EQ(nMisses + 1, CountInLog(L"Error: Cannot get database record cache references, as record ID is invalid"));
    EXPECT_TRUE(m_host.LogContains(L"Error: Cannot get database record cache info on querying for record field data"));
}

TEST_F(RecordDatabaseTest, SetFieldRefusesASizeWithoutData)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);

    // A null pointer is accepted with size 0 only. With a size of 10 the call must fail before a
    // field record is created.
    EXPECT_FALSE(m_db.SetField(id, 4, nullptr, 10, 0, true));
    EXPECT_EQ(0u, Store().GetRecordCount(STOREREC_DB_FIELD, false));
    CByteBuffer data;
    EXPECT_FALSE(m_db.GetField(id, 4, data));
}

TEST_F(RecordDatabaseTest, ReadOnlyFileRefusesChangesButReads)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 4, "text"));
    m_db.Close(false);
    // A nonzero byte at offset 414 makes the next open read-only. It is patched while the database
    // is closed, as PatchByte needs the file to itself.
    PatchByte(m_strPath, 414, 1);
    ASSERT_TRUE(m_db.Open(m_strPath));

    EXPECT_TRUE(m_db.IsReadOnly());
    EXPECT_EQ(0, m_db.CreateRecord(kNoteType, 1).CompareInt(0));
    EXPECT_FALSE(SetText(id, 4, "changed"));
    EXPECT_FALSE(m_db.DeleteField(id, 4));
    EXPECT_FALSE(m_db.DeleteRecord(id));
    EXPECT_EQ(Bytes("text"), Field(id, 4));
    // The file name follows in the log, so the search covers just the fixed part of the text.
    for (LPCWSTR pszLine : {L"Warning: attempt to create record in read-only database file. File name - ",
                            L"Warning: attempt to set record field for read-only database file. File name - ",
                            L"Warning: attempt to delete record field from read-only database file. File name - ",
                            L"Warning: attempt to delete record from read-only database file. File name - "})
    {
        EXPECT_TRUE(m_host.LogContains(pszLine)) << CStringA(pszLine).GetString();
    }
}

TEST_F(RecordDatabaseTest, ClosedDatabaseRefusesEveryOperationWithItsLine)
{
    const CRecordId id = m_db.CreateRecord(kNoteType, 6);
    ASSERT_TRUE(SetText(id, 4, "text"));
    m_db.Close(false);
    CByteBuffer data;
    DatabaseRecordInfo info;
    struct Case
    {
        std::function<bool()> refused;
        LPCWSTR pszLine;
    };
    // A lambda returns true when its call was refused, whether that shows as false, a zero id or a
    // zero count. The lambdas capture by reference and run in the loop below, when the database is
    // already closed.
    const Case cases[] = {
        {[&] { return m_db.CreateRecord(kNoteType, 1).CompareInt(0) == 0; },
         L"Error: Cannot create new database record, as database is not open"},
        {[&] { return !SetText(id, 4, "x"); },
         L"Error: Cannot get database file record field data, as database is not open"},
        {[&] { return !m_db.GetField(id, 4, data); },
         L"Error: Cannot get database file record field data, as database is not open"},
        {[&] { return !m_db.DeleteField(id, 4); },
         L"Error: Cannot delete database file record field, as database is not open"},
        {[&] { return !m_db.DeleteRecord(id); }, L"Error: Cannot delete database record, as database is not open"},
        {[&] { return !m_db.GetRecordInfo(id, info, true); },
         L"Error: Cannot get database file record info, as database is not open"},
        {[&] { return !m_db.HasTextField(id); },
         L"Error: Cannot get database file record field presence status, as database is not open"},
        {[&] { return m_db.GetRecordCount(kNoteType) == 0; },
         L"Error: Cannot get records count by type in the database file, as database is not open"},
        {[&] { return m_db.GetRecordId(0, kNoteType).CompareInt(0) == 0; },
         L"Error: Cannot get record ID in the database file, as database is not open"},
        {[&] { return !m_db.SetRecordDates(id, &kOldDate, nullptr); },
         L"Error: Cannot get database record cache info on updating record modification/creation date"},
    };
    for (const Case& c : cases)
    {
        // SetText and GetField log the same text, so presence alone would let the second pass on
        // the first one's line. Requiring exactly one more also catches a call that logs twice.
        const int nBefore = CountInLog(c.pszLine);
        EXPECT_TRUE(c.refused()) << CStringA(c.pszLine).GetString();
        EXPECT_EQ(nBefore + 1, CountInLog(c.pszLine)) << CStringA(c.pszLine).GetString();
    }
}
