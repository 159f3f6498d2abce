#include "tests/storage/StoreModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace storetest;

namespace
{

// A small file, then a session of changes and a close; a fault is put at
// every write of the session in turn. Whatever happens, a reopened file
// (repaired where needed) holds every record that no interrupted or failed
// operation touched, exactly.
class FaultInjectionTest : public StoreTest, public ::testing::WithParamInterface<FaultPlan::Mode>
{
protected:
    struct Operation
    {
        std::function<bool(CDataFile&, StoreModel&, CRecordId&)> m_run; // sets the id it touches
        bool m_bAdd = false;
    };

    void SetUp() override
    {
        StoreTest::SetUp();
        m_key = MakeKey(1848, 42);
        BuildBase();
    }

    const CByteBuffer* Key() const { return m_bKeyed ? &m_key : nullptr; }

    void BuildBase()
    {
        m_ids.clear();
        m_baseline.clear();
        CDataFile store;
        ASSERT_TRUE(store.Create(Path(L"base.ddb"), Key()));
        const struct
        {
            UINT32 m_nSize;
            int m_nReserve;
        } records[] = {{30, 50}, {200, 0}, {3000, 20}, {0, 0}, {100, 0}, {500, 10}};
        for (int i = 0; i < 6; ++i)
        {
            ModelRecord record{static_cast<WORD>(i + 1), MakeData(records[i].m_nSize, i + 1)};
            m_ids.push_back(Add(store, record.m_data, record.m_nType, records[i].m_nReserve));
            m_baseline[m_ids.back()] = record;
        }
        store.Close();
        m_baseBytes = ReadFileBytes(Path(L"base.ddb"));
        m_nFirstNewId = ReadAt<UINT32>(m_baseBytes, 440);
        BuildOperations();
    }

    Operation Modify(int nRecord, UINT32 nSize, UINT32 nSeed, int nReserve)
    {
        CRecordId id = m_ids[nRecord];
        return {[=](CDataFile& store, StoreModel& model, CRecordId& touched)
                {
                    touched = id;
                    Bytes data = nSeed == 0 ? model[id].m_data : MakeData(nSize, nSeed);
                    bool bOk = StoreTest::Modify(store, id, data, nReserve);
                    model[id].m_data = data;
                    return bOk;
                }};
    }

    Operation Delete(int nRecord)
    {
        CRecordId id = m_ids[nRecord];
        return {[=](CDataFile& store, StoreModel& model, CRecordId& touched)
                {
                    touched = id;
                    model.erase(id);
                    return store.DeleteRecord(id);
                }};
    }

    Operation AddNew(UINT32 nSize, UINT32 nSeed, WORD nType, int nReserve)
    {
        return {[=](CDataFile& store, StoreModel& model, CRecordId& touched)
                {
                    ModelRecord record{nType, MakeData(nSize, nSeed)};
                    touched = Add(store, record.m_data, nType, nReserve);
                    if (touched.CompareInt(0) != 0)
                    {
                        model[touched] = record;
                    }
                    return touched.CompareInt(0) != 0;
                },
                true};
    }

    void BuildOperations()
    {
        m_operations = {
            Modify(0, 40, 101, 50), // in place
            Modify(1, 400, 102, 0), // moves
            Delete(2),
            AddNew(1000, 104, 7, 0), // into the freed block, split
            Modify(4, 0, 0, 0),      // identical data: nothing written
            AddNew(10, 106, 8, 50),
            Delete(5),
            Modify(3, 5000, 108, 10),
        };
    }

    // Runs the session over a fresh copy of the base file; returns the
    // writes it made. The model receives what the disk must hold.
    int RunSession(std::shared_ptr<FaultPlan> pPlan, StoreModel& model, std::set<CRecordId>& uncertain)
    {
        WriteFileBytes(Path(), m_baseBytes);
        model = m_baseline;
        auto pStore = std::make_unique<CDataFile>();
        pStore->SetFileFactory([pPlan]() { return new FaultyFile(pPlan); });
        // A failing or stopped header write may fail the open itself; the
        // operations then fail and the file keeps the base records.
        bool bAnyFailed = !pStore->Open(Path(), Key());
        EXPECT_TRUE(!bAnyFailed || pPlan->m_mode != FaultPlan::None);
        for (const Operation& operation : m_operations)
        {
            const bool bDeadBefore = pPlan->m_bDead;
            StoreModel after = model;
            CRecordId touched;
            bool bOk = operation.m_run(*pStore, after, touched);
            if (bDeadBefore)
            {
                continue; // nothing reaches the disk any more
            }
            if (bOk && !pPlan->m_bDead && !bAnyFailed)
            {
                model = after;
                continue;
            }
            bAnyFailed = bAnyFailed || !bOk;
            MarkUncertain(operation, touched, uncertain);
        }
        pStore->Close();
        pStore.reset();
        return pPlan->m_nWrites;
    }

    void MarkUncertain(const Operation& operation, const CRecordId& touched, std::set<CRecordId>& uncertain)
    {
        if (touched.CompareInt(0) != 0)
        {
            uncertain.insert(touched);
        }
        if (operation.m_bAdd)
        {
            // An add cut short may leave a whole record under an id it never returned.
            for (UINT32 n = m_nFirstNewId; n < m_nFirstNewId + 40; ++n)
            {
                uncertain.insert(CRecordId(n));
            }
        }
    }

    void ExpectReopenedFileHolds(const StoreModel& model, const std::set<CRecordId>& uncertain)
    {
        CDataFile store;
        CFileException error;
        ASSERT_TRUE(store.Open(Path(), Key(), &error)) << "cause " << error.m_cause;
        ExpectStoreMatches(store, model, uncertain);
        ASSERT_TRUE(store.DefragmentFull());
        ExpectStoreMatches(store, model, uncertain);
        store.Close();
        ExpectFileMatches(ReadFileBytes(Path()), Key(), model, uncertain);
        ASSERT_TRUE(store.Open(Path(), Key()));
        ExpectStoreMatches(store, model, uncertain);
    }

    // Opens a copy of the bytes with the repair requested and the plan's
    // faults, then closes; returns the writes made.
    int RunRepair(const Bytes& bytes, std::shared_ptr<FaultPlan> pPlan)
    {
        WriteFileBytes(Path(), bytes);
        CDataFile::SetRepairRequestProbe(&StoreTest::RepairRequest);
        {
            CDataFile store;
            store.SetFileFactory([pPlan]() { return new FaultyFile(pPlan); });
            store.Open(Path(), Key());
            CDataFile::SetRepairRequestProbe(&StoreTest::NoRepairRequest);
            store.Close();
        }
        CDataFile::SetRepairRequestProbe(&StoreTest::NoRepairRequest);
        return pPlan->m_nWrites;
    }

    void RunAtEveryWritePoint()
    {
        StoreModel unused;
        std::set<CRecordId> none;
        const int nWrites = RunSession(std::make_shared<FaultPlan>(), unused, none);
        const bool bRetried = GetParam() == FaultPlan::FailOnce || GetParam() == FaultPlan::Partial;
        for (int nAt = 1; nAt <= nWrites; ++nAt)
        {
            SCOPED_TRACE(::testing::Message() << "fault at write " << nAt);
            auto pPlan = std::make_shared<FaultPlan>();
            pPlan->m_mode = GetParam();
            pPlan->m_nFailAt = nAt;
            StoreModel model;
            std::set<CRecordId> uncertain;
            RunSession(pPlan, model, uncertain);
            if (GetParam() == FaultPlan::Crash || GetParam() == FaultPlan::CrashTorn)
            {
                EXPECT_TRUE(pPlan->m_bDead);
            }
            if (bRetried)
            {
                EXPECT_TRUE(uncertain.empty()) << "a single failure is retried and the operation completes";
            }
            ExpectReopenedFileHolds(model, uncertain);
            if (HasFatalFailure() || HasNonfatalFailure())
            {
                break;
            }
        }
    }

    bool m_bKeyed = true;
    CByteBuffer m_key;
    std::vector<CRecordId> m_ids;
    StoreModel m_baseline;
    Bytes m_baseBytes;
    UINT32 m_nFirstNewId = 0; // ids from here on are handed out by the session
    std::vector<Operation> m_operations;
};

TEST_F(FaultInjectionTest, SessionWithoutFaultsMatchesTheModel)
{
    StoreModel model;
    std::set<CRecordId> uncertain;
    int nWrites = RunSession(std::make_shared<FaultPlan>(), model, uncertain);
    EXPECT_GT(nWrites, 20);
    EXPECT_TRUE(uncertain.empty());
    EXPECT_EQ(6u, model.size());
    ExpectReopenedFileHolds(model, uncertain);
}

TEST_P(FaultInjectionTest, EveryWritePointKeepsUntouchedRecords)
{
    RunAtEveryWritePoint();
}

// Without a key; the session ends by adding an empty record (a bare header
// at the end of the file).
TEST_P(FaultInjectionTest, KeylessSessionEndingInAnEmptyRecord)
{
    m_bKeyed = false;
    BuildBase();
    m_operations.push_back(AddNew(0, 0, 9, 0));
    RunAtEveryWritePoint();
}

// A damaged file whose repair makes several writes: a fault at any of them
// leaves a file that the next open repairs, with every record the damage did
// not touch intact.
TEST_P(FaultInjectionTest, EveryWritePointOfARepairKeepsUntouchedRecords)
{
    Bytes damaged = m_baseBytes;
    memset(damaged.data() + 464, 0, 24); // no snapshot
    for (const WalkedRecord& record : WalkRecords(m_baseBytes))
    {
        const size_t nAt = static_cast<size_t>(record.m_nPosition);
        if (record.m_header.GetId() == m_ids[1] && record.m_header.m_nState == RECSTATE_LIVE)
        {
            WriteAt<UINT32>(damaged, nAt + 24, record.m_header.m_nAllocated + 50); // data size above allocation
        }
        if (record.m_header.GetId() == m_ids[4] && record.m_header.m_nState == RECSTATE_LIVE)
        {
            WriteAt<UINT32>(damaged, nAt + 16, 7); // unknown state: salvaged as free space
        }
    }
    damaged.resize(damaged.size() + 20, 0x33); // a partial header at the end
    const std::set<CRecordId> uncertain = {m_ids[4]};
    const int nWrites = RunRepair(damaged, std::make_shared<FaultPlan>());
    EXPECT_GE(nWrites, 4);
    ExpectReopenedFileHolds(m_baseline, uncertain);
    for (int nAt = 1; nAt <= nWrites && !HasFailure(); ++nAt)
    {
        SCOPED_TRACE(::testing::Message() << "fault at write " << nAt);
        auto pPlan = std::make_shared<FaultPlan>();
        pPlan->m_mode = GetParam();
        pPlan->m_nFailAt = nAt;
        RunRepair(damaged, pPlan);
        ExpectReopenedFileHolds(m_baseline, uncertain);
    }
}

// A write given up on fails the operation; the store goes on with a cache
// rebuilt from the file, and works again once the disk does.
TEST_F(FaultInjectionTest, FailedOperationLeavesAUsableStore)
{
    auto pPlan = std::make_shared<FaultPlan>();
    WriteFileBytes(Path(), m_baseBytes);
    CDataFile store;
    store.SetFileFactory([pPlan]() { return new FaultyFile(pPlan); });
    ASSERT_TRUE(store.Open(Path(), &m_key));
    StoreModel model = m_baseline;

    pPlan->m_mode = FaultPlan::FailAlways;
    pPlan->m_nFailAt = pPlan->m_nWrites + 3; // inside the move of record 1
    EXPECT_FALSE(StoreTest::Modify(store, m_ids[1], MakeData(4000, 77)));
    EXPECT_TRUE(LogContains(L"Error: CFileException caught on modifying record in the data file."));
    pPlan->m_mode = FaultPlan::None;
    ASSERT_TRUE(store.IsOpen());
    ExpectStoreMatches(store, model); // the new copy never became live: the old one stays

    pPlan->m_mode = FaultPlan::FailAlways;
    pPlan->m_nFailAt = pPlan->m_nWrites + 2;
    EXPECT_EQ(0, Add(store, MakeData(300, 78)).CompareInt(0));
    pPlan->m_mode = FaultPlan::None;

    ASSERT_TRUE(StoreTest::Modify(store, m_ids[1], MakeData(4000, 79)));
    model[m_ids[1]].m_data = MakeData(4000, 79);
    CRecordId added = Add(store, MakeData(300, 80), 9);
    ASSERT_NE(0, added.CompareInt(0));
    model[added] = {9, MakeData(300, 80)};
    ExpectStoreMatches(store, model);
    store.Close();
    ExpectReopenedFileHolds(model, {});
}

TEST_F(FaultInjectionTest, FailedCopyIsReportedAndRemoved)
{
    auto pPlan = std::make_shared<FaultPlan>();
    WriteFileBytes(Path(), m_baseBytes);
    CDataFile store;
    store.SetFileFactory([pPlan]() { return new FaultyFile(pPlan); });
    ASSERT_TRUE(store.Open(Path(), &m_key));
    pPlan->m_mode = FaultPlan::FailAlways;
    pPlan->m_nFailAt = pPlan->m_nWrites + 2; // the copy's first data write
    CString strError;
    EXPECT_FALSE(store.SaveAs(Path(L"copy.ddb"), false, &strError));
    EXPECT_FALSE(strError.IsEmpty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(Path(L"copy.ddb")));
    pPlan->m_mode = FaultPlan::None;
    EXPECT_EQ(Path(), store.GetFilePath());
    ExpectStoreMatches(store, m_baseline);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultInjectionTest,
                         ::testing::Values(FaultPlan::FailOnce, FaultPlan::Partial, FaultPlan::FailAlways,
                                           FaultPlan::Crash, FaultPlan::CrashTorn));

} // namespace
