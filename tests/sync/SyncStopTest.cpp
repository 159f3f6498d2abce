#include "tests/sync/SyncTestSupport.h"

#include "Shared/framework/CFile.h"
#include "app/sync/SyncMerge.h"
#include "tests/storage/StoreTestSupport.h"

#include <algorithm>
#include <memory>

namespace
{
// A data file whose writes stop reaching the disk once the shared switch is
// thrown, as when the process is killed: what was written stays, nothing
// after it lands.
class KilledFile : public CFile
{
public:
    explicit KilledFile(std::shared_ptr<bool> pKilled) : m_pKilled(std::move(pKilled)) {}

    void Write(const void* lpBuf, UINT nCount) override
    {
        if (!*m_pKilled)
        {
            CFile::Write(lpBuf, nCount);
        }
    }
    void SetLength(ULONGLONG dwNewLen) override
    {
        if (!*m_pKilled)
        {
            CFile::SetLength(dwNewLen);
        }
    }
    void Flush() override
    {
        if (!*m_pKilled)
        {
            CFile::Flush();
        }
    }

private:
    std::shared_ptr<bool> m_pKilled;
};

class ActionHookScope
{
public:
    explicit ActionHookScope(std::function<void(int)> hook) { CSyncMerge::SetActionHook(std::move(hook)); }
    ~ActionHookScope() { CSyncMerge::SetActionHook(nullptr); }
};
} // namespace

class SyncStopTest : public SyncTest
{
protected:
    // Both computers in step, then changes on both; B's reach the shared
    // file, so that A's next run works both ways (about twenty actions).
    void SetUpChanges()
    {
        CFolderItem* pOne = AddFolder(SyncFolder(0), L"One");
        for (LPCWSTR pszName : {L"Alpha", L"Beta", L"Gamma", L"Delta"})
        {
            AddNote(pOne, pszName, CString(pszName) + L" text");
        }
        CFolderItem* pTwo = AddFolder(SyncFolder(0), L"Two");
        AddNote(pTwo, L"Epsilon", L"e");
        AddNote(SyncFolder(0), L"Top", L"top");
        RunDone(0);
        RunDone(1);
        // A: new notes and a new folder with content, edits, a move, a delete.
        CFolderItem* pNew = AddFolder(SyncFolder(0), L"New");
        AddNote(pNew, L"N1", L"n1");
        AddNote(pNew, L"N2", L"n2");
        AddNote(pOne, L"A1", L"a1");
        AddNote(pTwo, L"A2", L"a2");
        SetText(Find(pOne, L"Alpha"), L"alpha by A");
        SetText(Find(pOne, L"Gamma"), L"gamma by A");
        Find(SyncFolder(0), L"Top")->MoveTo(pTwo, 0, false, false);
        CTreeNodeArray items;
        items.Add(Find(pOne, L"Delta"));
        Computer(0).MoveToRecycleBin(items);
        // B: new notes, an edit, a conflicting edit, a delete, a rename.
        CFolderItem* pOneB = static_cast<CFolderItem*>(Find(SyncFolder(1), L"One"));
        AddNote(pOneB, L"B1", L"b1");
        AddNote(SyncFolder(1), L"B2", L"b2");
        SetText(Find(pOneB, L"Beta"), L"beta by B");
        SetText(Find(pOneB, L"Gamma"), L"gamma by B");
        CTreeNodeArray itemsB;
        itemsB.Add(Find(SyncFolder(1), L"Two/Epsilon"));
        Computer(1).MoveToRecycleBin(itemsB);
        static_cast<CFolderItem*>(Find(SyncFolder(1), L"Two"))->SetTitle(L"Two (B)", true);
        RunDone(1);
        m_computers[0].reset();
        m_computers[1].reset();
        m_localBytes = storetest::ReadFileBytes(m_paths[0]);
        m_sharedBytes = storetest::ReadFileBytes(m_strShared);
    }

    // A's run from the saved state, the writes of both files stopping after
    // nKillAfter actions (0: never); the number of actions taken.
    int RunFromSavedState(int nKillAfter)
    {
        m_computers[0].reset();
        storetest::WriteFileBytes(m_paths[0], m_localBytes);
        storetest::WriteFileBytes(m_strShared, m_sharedBytes);
        auto pKilled = std::make_shared<bool>(false);
        auto factory = [pKilled]() { return new KilledFile(pKilled); };
        m_computers[0] = std::make_unique<CDataCenter>(&m_language, true);
        m_computers[0]->GetDatabase().GetDataFile().SetFileFactory(factory);
        EXPECT_EQ(CDataCenter::kLoadOk, m_computers[0]->LoadFile(m_paths[0], nullptr));
        CDataCenter shared(&m_language, true);
        shared.GetDatabase().GetDataFile().SetFileFactory(factory);
        EXPECT_EQ(CDataCenter::kLoadOk, shared.LoadFile(m_strShared, nullptr));
        ActionHookScope hook(
            [pKilled, nKillAfter](int nChanges)
            {
                if (nKillAfter > 0 && nChanges >= nKillAfter)
                {
                    *pKilled = true;
                }
            });
        CFolderItem* pSync = SyncFolder(0);
        SyncPairStats stats;
        SyncFolderPair(*pSync->GetSyncManagers().GetAt(0), shared, pSync, &stats);
        m_computers[0].reset();
        return stats.m_nChanges;
    }

    // After a normal run of A: A's folder as stored, which the shared root
    // repeats line for line. Siblings are sorted: items made independently
    // on the two sides have no order between them that a run must keep.
    std::wstring Settled()
    {
        Reopen(0);
        RunDone(0);
        EXPECT_EQ(0, RunDone(0)) << "a further run finds nothing";
        std::wstring local = StoredOutline(0);
        EXPECT_EQ(local, SharedOutline());
        return SortedSiblings(local);
    }

    // The outline with each folder's lines (with their content) sorted.
    static std::wstring SortedSiblings(const std::wstring& outline)
    {
        std::vector<std::wstring> lines;
        size_t nStart = 0;
        while (nStart < outline.size())
        {
            size_t nEnd = outline.find(L'\n', nStart);
            lines.push_back(outline.substr(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
        size_t nIndex = 0;
        return SortLevel(lines, nIndex, 0);
    }

    static std::wstring SortLevel(const std::vector<std::wstring>& lines, size_t& nIndex, size_t nIndent)
    {
        std::vector<std::wstring> blocks;
        while (nIndex < lines.size() && lines[nIndex].find_first_not_of(L' ') == nIndent)
        {
            std::wstring block = lines[nIndex++] + L"\n";
            block += SortLevel(lines, nIndex, nIndent + 2);
            blocks.push_back(block);
        }
        std::sort(blocks.begin(), blocks.end());
        std::wstring out;
        for (const std::wstring& block : blocks)
        {
            out += block;
        }
        return out;
    }

    storetest::Bytes m_localBytes;
    storetest::Bytes m_sharedBytes;
};

// A run killed after N actions, for every N, then a normal run: the same
// files as after an uninterrupted run, with nothing twice.
TEST_F(SyncStopTest, RunKilledAfterAnyActionEndsLikeAnUninterruptedOne)
{
    SetUpChanges();
    const int nActions = RunFromSavedState(0);
    EXPECT_GE(nActions, 14);
    const std::wstring expected = Settled();
    EXPECT_NE(std::wstring::npos, expected.find(L"N Gamma: gamma by A")) << expected;
    EXPECT_NE(std::wstring::npos, expected.find(L"N Gamma: gamma by B")) << expected;
    for (int n = 1; n <= nActions; ++n)
    {
        SCOPED_TRACE(n);
        RunFromSavedState(n);
        EXPECT_EQ(expected, Settled());
    }
}

// A run that stops on an error keeps the records of what it did: the next
// run neither copies nor deletes again.
TEST_F(SyncStopTest, StoppedRunStoresItsRecordsOnBothFiles)
{
    SetUpChanges();
    const int nActions = RunFromSavedState(0);
    const std::wstring expected = Settled();
    for (int n : {1, nActions / 2, nActions - 1})
    {
        SCOPED_TRACE(n);
        m_computers[0].reset();
        storetest::WriteFileBytes(m_paths[0], m_localBytes);
        storetest::WriteFileBytes(m_strShared, m_sharedBytes);
        Reopen(0);
        ActionHookScope hook(
            [n](int nChanges)
            {
                if (nChanges >= n)
                {
                    throw 1;
                }
            });
        SyncRunResult result = Run(0);
        EXPECT_EQ(SyncRunResult::kFailed, result.m_nOutcome);
        EXPECT_GE(result.m_nChanges, n);
        CSyncMerge::SetActionHook(nullptr);
        EXPECT_EQ(expected, Settled());
    }
}
