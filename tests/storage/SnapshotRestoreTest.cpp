/*
 * Checks that opening a data file through its stored snapshot gives the same records and typed
 * order as scanning it, and that a damaged snapshot is refused in favour of the scan. Build writes
 * and closes a file, View turns an open store into a comparable StoreView, and the tests edit the
 * raw bytes between opens to steer which path Open takes. The log text and the count of header
 * reads tell the paths apart. The bytes are copied before the first open, because every open
 * withdraws the reference to the snapshot.
 */
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace storetest;

namespace
{

const LPCWSTR kRestored = L"Info: Cache was successfully restored from the cache record.";
const size_t kCachePositionOffset = 464;
// Stored entry: id[16] type u16 dataSize u32 totalLength u32 position u64 hasData u8.
const size_t kEntryBytes = 35;
// Fields are packed, so each offset is the sum of the sizes before it: 16, 16 + 2 = 18, 18 + 4 =
// 22, 22 + 4 = 26, and the last 8 + 1 bytes bring the entry to 35.
const size_t kEntryTypeOffset = 16;
const size_t kEntryDataSizeOffset = 18;
const size_t kEntryTotalOffset = 22;
const size_t kEntryPositionOffset = 26;

// What the store says about every record, typed order included.
struct StoreView
{
    std::map<CRecordId, std::pair<WORD, Bytes>> m_records;
    std::map<WORD, std::vector<CRecordId>> m_typed;

    bool operator==(const StoreView& other) const
    {
        return m_records == other.m_records && m_typed == other.m_typed;
    }
};

class SnapshotRestoreTest : public StoreTest
{
protected:
    // Records of three types; some grown (moved out of id order), some
    // deleted (free blocks); nMinSize 65 keeps data out of the snapshot.
    std::vector<CRecordId> Build(int nCount, UINT32 nMinSize, const CByteBuffer* pKey)
    {
        CDataFile store;
        EXPECT_TRUE(store.Create(Path(), pKey));
        std::vector<CRecordId> ids;
        for (int i = 0; i < nCount; ++i)
        {
            ids.push_back(Add(store, MakeData(nMinSize + i % 40, i), static_cast<WORD>(1 + i % 3), 0));
        }
        for (int i = 0; i < nCount; i += 7)
        {
            EXPECT_TRUE(Modify(store, ids[i], MakeData(nMinSize + 200, i + 1), 0));
        }
        for (int i = 3; i < nCount; i += 11)
        {
            EXPECT_TRUE(store.DeleteRecord(ids[i]));
        }
        store.Close(false);
        return ids;
    }

    // Ids that no longer read are left out of m_records, so deleted records show up as absences.
    // m_typed keeps index order, so views also differ when only the order within a type does.
    static StoreView View(CDataFile& store, const std::vector<CRecordId>& ids)
    {
        StoreView view;
        for (const CRecordId& id : ids)
        {
            CByteBuffer data;
            WORD nType = 0;
            if (store.ReadRecord(id, &data, &nType))
            {
                view.m_records[id] = {nType, ToBytes(data)};
            }
        }
        for (WORD nType = 1; nType <= 3; ++nType)
        {
            for (UINT32 i = 0; i < store.GetRecordCount(nType, false); ++i)
            {
                view.m_typed[nType].push_back(store.GetRecordIdByIndex(i, nType, false));
            }
        }
        return view;
    }

    // Offset in the file of the snapshot's data.
    static size_t SnapshotData(const Bytes& bytes)
    {
        return static_cast<size_t>(ReadAt<ULONGLONG>(bytes, kCachePositionOffset)) + 40;
    }
};

// A keyed snapshot of many chunks, with records out of id order and free
// blocks, restores to what a scan of the same file gives.
TEST_F(SnapshotRestoreTest, RestoredIndexEqualsTheScannedOne)
{
    CByteBuffer key = MakeKey(48, 11);
    std::vector<CRecordId> ids = Build(12000, 20, &key);
    const Bytes file = ReadFileBytes(Path());
    // 10909 live entries of 35 bytes make 381815 bytes, short of the 524288 asked for here, so the
    // small records' data, kept in the snapshot too, is needed to pass it.
    ASSERT_GT(ReadAt<UINT32>(file, SnapshotData(file) - 40 + 24), 262144u * 2) << "the snapshot spans chunks";

    StoreView restored;
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path(), &key));
        EXPECT_EQ(1, CountInLog(kRestored));
        EXPECT_EQ(1u, store.GetRecordHeaderReads());
        restored = View(store, ids);
        store.Close(false);
    }
    Bytes unnamed = file;
    memset(unnamed.data() + kCachePositionOffset, 0, 24);
    WriteFileBytes(Path(), unnamed);
    CDataFile store;
    ASSERT_TRUE(store.Open(Path(), &key));
    EXPECT_EQ(1, CountInLog(kRestored)) << "scanned";
    const StoreView scanned = View(store, ids);
    // Deletion takes indexes 3, 14, 25 and so on: (12000 + 7) / 11 = 1091 records, leaving 10909.
    EXPECT_EQ(ids.size() - (ids.size() + 7) / 11, scanned.m_records.size());
    EXPECT_TRUE(restored == scanned);
}

// A damaged snapshot is refused and the file scanned: every record reads
// back as written.
TEST_F(SnapshotRestoreTest, DamagedSnapshotFallsBackToTheScan)
{
    struct Damage
    {
        const char* m_pszName;
        size_t m_nEntry;  // external entry
        size_t m_nOffset; // in the entry; ~0 for the entry count
        int m_nAdd;
    };
    // Offset 15 only picks the branch that copies the previous entry's whole 16-byte id, so m_nAdd
    // has no effect in that case.
    const Damage damages[] = {
        {"position moved by one", 500, kEntryPositionOffset, 1},
        {"total length one short", 20, kEntryTotalOffset, -1},
        {"data size past the room", 7, kEntryDataSizeOffset, 100000},
        {"id equal to its predecessor", 300, 15, -1},
        {"one entry more than stored", 0, ~size_t(0), 1},
        {"a position past the end", 1000, kEntryPositionOffset, 1 << 30},
    };
    std::vector<CRecordId> ids = Build(2000, 65, nullptr);
    const Bytes file = ReadFileBytes(Path());
    StoreView expected;
    {
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        expected = View(store, ids);
        store.Close(false);
    }
    const size_t nData = SnapshotData(file);
    // The data has a count at byte 4 and, from byte 8, 12 bytes for each item counted; the entry
    // count follows, then the entries.
    const size_t nEntries = nData + 8 + ReadAt<UINT32>(file, nData + 4) * 12;
    int nRestored = CountInLog(kRestored);
    // Shows that the undamaged snapshot is accepted; otherwise the cases below would pass without
    // testing a refusal.
    ASSERT_EQ(1, nRestored);
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.m_pszName);
        Bytes bytes = file;
        if (damage.m_nOffset == ~size_t(0))
        {
            WriteAt<UINT32>(bytes, nEntries, ReadAt<UINT32>(bytes, nEntries) + damage.m_nAdd);
        }
        else if (damage.m_nOffset == kEntryPositionOffset)
        {
            // For entry 500 this is 4 + 500 * 35 + 26 = 17530 bytes past nEntries. The fixed
            // stride holds because Build was given size 65, which leaves no data between entries.
            const size_t nAt = nEntries + 4 + damage.m_nEntry * kEntryBytes + damage.m_nOffset;
            WriteAt<ULONGLONG>(bytes, nAt, ReadAt<ULONGLONG>(bytes, nAt) + damage.m_nAdd);
        }
        else if (damage.m_nOffset == 15)
        {
            const size_t nAt = nEntries + 4 + damage.m_nEntry * kEntryBytes;
            memcpy(bytes.data() + nAt, bytes.data() + nAt - kEntryBytes, 16);
        }
        else
        {
            const size_t nAt = nEntries + 4 + damage.m_nEntry * kEntryBytes + damage.m_nOffset;
            WriteAt<UINT32>(bytes, nAt, ReadAt<UINT32>(bytes, nAt) + damage.m_nAdd);
        }
        WriteFileBytes(Path(), bytes);
        CDataFile store;
        ASSERT_TRUE(store.Open(Path()));
        EXPECT_EQ(nRestored, CountInLog(kRestored)) << "the damaged snapshot was used";
        // 182 of the 2000 records are deleted, so a scan still meets 1818 live ones.
        EXPECT_GT(store.GetRecordHeaderReads(), 1000u);
        EXPECT_TRUE(expected == View(store, ids));
        store.Close(false);
    }
    static_assert(kEntryTypeOffset == 16, "entry layout");
}

} // namespace
