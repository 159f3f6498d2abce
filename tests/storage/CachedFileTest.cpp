/*
 * Drives CCachedFile over a real 4096-byte file and checks its read window, its compare-first
 * writes and its recovery from failed writes. The evidence is its counters, its log lines and the
 * bytes left on disk. The fixture writes the file anew before each test and keeps the same bytes
 * in memory as the expected content. Write failures come from a file object handed to the
 * constructor, whose plan must be set before the write under test. Tests that count prompts zero
 * the counter and install their prompt first.
 */
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace storetest;

namespace
{

class CachedFileTest : public StoreTest
{
protected:
    // 4096 bytes are twice the 2048-byte window, which leaves room for reads inside it, at its
    // end, beyond it and larger than it.
    void SetUp() override
    {
        StoreTest::SetUp();
        m_content = MakeData(4096, 7);
        WriteFileBytes(Path(L"plain.bin"), m_content);
        m_pPlan = std::make_shared<FaultPlan>();
    }

    // There is no modeCreate, so the content written by SetUp survives the open. A failed ASSERT
    // leaves only this helper; the calling test would run on with a file that is not open.
    void OpenFile(CCachedFile& file, UINT nExtraFlags = 0)
    {
        ASSERT_TRUE(file.Open(Path(L"plain.bin"), CFile::modeReadWrite | CFile::shareDenyWrite | nExtraFlags));
    }

    // The buffer shrinks to the count that Read returned, so a read at the end of the file
    // compares as empty instead of as zeros.
    Bytes ReadAtPos(CCachedFile& file, ULONGLONG nPos, UINT nCount)
    {
        Bytes bytes(nCount);
        file.Seek(static_cast<LONGLONG>(nPos), CFile::begin);
        bytes.resize(file.Read(bytes.data(), nCount));
        return bytes;
    }

    // nPos + nCount must not exceed the size of the content; the iterators are not checked.
    Bytes Slice(size_t nPos, size_t nCount) const
    {
        return Bytes(m_content.begin() + nPos, m_content.begin() + nPos + nCount);
    }

    Bytes m_content;
    std::shared_ptr<FaultPlan> m_pPlan;
};

// Prompts are plain functions without state of their own, so what they count or change has to be
// global.
int g_nPrompts = 0;
std::shared_ptr<FaultPlan> g_pHealOnPrompt;

bool DeclinePrompt(LPCWSTR)
{
    ++g_nPrompts;
    return false;
}

// g_pHealOnPrompt must hold the running test's plan by now, or the assignment dereferences null.
// The fault is cleared before the answer, because a repeated write would otherwise fail again.
bool RetryAndHealPrompt(LPCWSTR)
{
    ++g_nPrompts;
    g_pHealOnPrompt->m_mode = FaultPlan::None;
    return true;
}

TEST_F(CachedFileTest, ReadAheadWindowServesSmallReadsAndMissesAtItsEnd)
{
    CCachedFile file;
    OpenFile(file);
    // The miss at 0 loads [0, 2048) and the read at 40 is served from it: one system read, one
    // hit.
    EXPECT_EQ(Slice(0, 40), ReadAtPos(file, 0, 40));
    EXPECT_EQ(Slice(40, 40), ReadAtPos(file, 40, 40));
    EXPECT_EQ(1u, file.GetSystemReadCount());
    EXPECT_EQ(1u, file.GetWindowHits());

    // Ends exactly at the window's end: a miss that refills the window.
    EXPECT_EQ(Slice(2008, 40), ReadAtPos(file, 2008, 40));
    EXPECT_EQ(2u, file.GetSystemReadCount());
    EXPECT_EQ(2u, file.GetWindowMisses());

    // Sequential reads after a refill need no seek: the logical position is used.
    EXPECT_EQ(Slice(2048, 40), ReadAtPos(file, 2048, 40));
    // The refill at 2008 covers [2008, 4056), which includes 2048 to 2088, so no third read is
    // needed.
    EXPECT_EQ(2u, file.GetSystemReadCount());
}

TEST_F(CachedFileTest, LargeReadBypassesTheWindowAndLeavesItUnchanged)
{
    CCachedFile file;
    OpenFile(file);
    ReadAtPos(file, 0, 40);
    // Larger than the window, so it goes straight to the file as the second system read. Had it
    // replaced the window, the read at 100 would cost a third.
    EXPECT_EQ(m_content, ReadAtPos(file, 0, 4096));
    EXPECT_EQ(2u, file.GetSystemReadCount());
    EXPECT_EQ(Slice(100, 40), ReadAtPos(file, 100, 40));
    EXPECT_EQ(2u, file.GetSystemReadCount()) << "the window still holds [0, 2048)";
}

TEST_F(CachedFileTest, CompareFirstWriteSkipsBytesAlreadyOnDisk)
{
    CCachedFile file;
    OpenFile(file);
    ReadAtPos(file, 0, 40);

    Bytes same = Slice(100, 64);
    file.Seek(100, CFile::begin);
    file.Write(same.data(), 64, true); // inside the window
    Bytes sameFar = Slice(3000, 500);
    file.Seek(3000, CFile::begin);
    file.Write(sameFar.data(), 500, true); // compared against the disk
    EXPECT_EQ(0u, file.GetWriteCount());
    // A skipped write still moves the position, here to 3000 + 500; callers that write in sequence
    // depend on it.
    EXPECT_EQ(3500u, file.GetPosition());

    Bytes changed = MakeData(64, 99);
    file.Seek(100, CFile::begin);
    file.Write(changed.data(), 64, true);
    EXPECT_EQ(1u, file.GetWriteCount());
    EXPECT_EQ(64u, file.GetBytesWritten());
    EXPECT_EQ(changed, ReadAtPos(file, 100, 64)) << "the window was emptied by the overlapping write";
    file.Close();

    Bytes onDisk = ReadFileBytes(Path(L"plain.bin"));
    EXPECT_EQ(changed, Bytes(onDisk.begin() + 100, onDisk.begin() + 164));
}

TEST_F(CachedFileTest, SetLengthBelowTheWindowEmptiesIt)
{
    CCachedFile file;
    OpenFile(file);
    ReadAtPos(file, 0, 40);
    // The window holds [0, 2048) at this point, and everything in it from 1000 on stops existing.
    file.SetLength(1000);
    EXPECT_EQ(1000u, file.GetLength());
    EXPECT_EQ(1000u, file.GetPosition());
    EXPECT_EQ(Slice(960, 40), ReadAtPos(file, 960, 40));
    EXPECT_EQ(2u, file.GetSystemReadCount()) << "read from disk, not from the stale window";
    EXPECT_EQ(0u, ReadAtPos(file, 1000, 40).size());
}

TEST_F(CachedFileTest, CloseLogsWindowAndWriteStatistics)
{
    CCachedFile file;
    OpenFile(file);
    // One miss, then one hit: this gives the "1 (out of 2)" and the 50% in the log line.
    ReadAtPos(file, 0, 40);
    ReadAtPos(file, 40, 40);
    Bytes data = MakeData(40, 3);
    file.Seek(0, CFile::begin);
    file.Write(data.data(), 40, false);
    file.Close();
    EXPECT_TRUE(
        LogContains(L"Info - Low-level file cache stats. Successfull cache hits 1 (out of 2) - 50% of success"));
    EXPECT_TRUE(LogContains(L"Data writing operations: 1, 40 bytes of data"));
    // Closing resets the window counters, so hits have to be read before it.
    EXPECT_EQ(0u, file.GetWindowHits());
    EXPECT_EQ(1u, file.GetWriteCount()) << "write counters survive the close";
}

TEST_F(CachedFileTest, FirstFailureIsRetriedSilentlyAtTheSamePosition)
{
    g_nPrompts = 0;
    // This prompt would give up, so a write that succeeds with no prompt counted shows that the
    // silent retry comes first.
    CCachedFile::SetRetryPrompt(&DeclinePrompt);
    m_pPlan->m_mode = FaultPlan::Partial;
    m_pPlan->m_nFailAt = 1;
    CCachedFile file(new FaultyFile(m_pPlan));
    OpenFile(file);
    Bytes data = MakeData(300, 11);
    file.Seek(1000, CFile::begin);
    file.Write(data.data(), 300, false);
    EXPECT_EQ(1300u, file.GetPosition());
    file.Close();
    EXPECT_EQ(0, g_nPrompts);
    EXPECT_TRUE(LogContains(L"trying to recover, attempt 0"));
    // The retry has to begin at 1000 again. Continuing from wherever the failed attempt stopped
    // would shift the data or change the length of 4096.
    Bytes onDisk = ReadFileBytes(Path(L"plain.bin"));
    EXPECT_EQ(data, Bytes(onDisk.begin() + 1000, onDisk.begin() + 1300));
    EXPECT_EQ(4096u, onDisk.size());
}

TEST_F(CachedFileTest, WriteGivenUpThrowsInsteadOfBeingSkipped)
{
    struct Case
    {
        CCachedFile::RetryPrompt m_pPrompt;
        int m_nExpectedPrompts;
    };
    // With no prompt function the write throws without asking; with one that declines, it asks
    // once and then throws.
    const Case cases[] = {{nullptr, 0}, {&DeclinePrompt, 1}};
    for (const Case& c : cases)
    {
        g_nPrompts = 0;
        CCachedFile::SetRetryPrompt(c.m_pPrompt);
        auto pPlan = std::make_shared<FaultPlan>();
        pPlan->m_mode = FaultPlan::FailAlways;
        pPlan->m_nFailAt = 1;
        CCachedFile file(new FaultyFile(pPlan));
        OpenFile(file);
        Bytes data = MakeData(10, 1);
        file.Seek(0, CFile::begin);
        EXPECT_THROW(file.Write(data.data(), 10, false), CFileException);
        EXPECT_EQ(0u, file.GetWriteCount());
        EXPECT_EQ(c.m_nExpectedPrompts, g_nPrompts);
        file.Close();
    }
    EXPECT_EQ(m_content, ReadFileBytes(Path(L"plain.bin")));
}

TEST_F(CachedFileTest, RetryAnswerRepeatsTheWrite)
{
    g_nPrompts = 0;
    g_pHealOnPrompt = m_pPlan;
    CCachedFile::SetRetryPrompt(&RetryAndHealPrompt);
    // The first attempt and the silent retry both fail. The prompt then sets the mode to None and
    // answers true, and the next attempt writes the 20 bytes at 50.
    m_pPlan->m_mode = FaultPlan::FailAlways;
    m_pPlan->m_nFailAt = 1;
    CCachedFile file(new FaultyFile(m_pPlan));
    OpenFile(file);
    Bytes data = MakeData(20, 5);
    file.Seek(50, CFile::begin);
    file.Write(data.data(), 20, false);
    file.Close();
    EXPECT_EQ(1, g_nPrompts);
    Bytes onDisk = ReadFileBytes(Path(L"plain.bin"));
    EXPECT_EQ(data, Bytes(onDisk.begin() + 50, onDisk.begin() + 70));
    // Drops the global's share of the plan so that it does not outlive the test.
    g_pHealOnPrompt.reset();
}

int g_nRetryPrompts = 0;

// Answers "retry" without removing the fault; the script in the file below decides when a write
// gets through.
bool CountingRetryPrompt(LPCWSTR)
{
    ++g_nRetryPrompts;
    return true;
}

// Writes whose numbers (1-based) are listed fail once each.
class ScriptedFailureFile : public CFile
{
public:
    explicit ScriptedFailureFile(std::set<int> failing) : m_failing(std::move(failing)) {}

    void Write(const void* lpBuf, UINT nCount) override
    {
        // Attempts are counted, so each retry uses up the next number. The throw comes before
        // CFile::Write, and a failed attempt leaves no bytes behind.
        if (m_failing.count(++m_nWrites) != 0)
        {
            AfxThrowFileException(CFileException::hardIO, ERROR_WRITE_FAULT, m_strFileName);
        }
        CFile::Write(lpBuf, nCount);
    }

private:
    std::set<int> m_failing;
    int m_nWrites = 0;
};

// Each write fails twice: the first failure is retried silently, the second
// asks; within 2 s of the prompt the second write's failures ask no more.
TEST_F(CachedFileTest, TwoFailuresWithinTwoSecondsGiveOnePrompt)
{
    g_nRetryPrompts = 0;
    CCachedFile::SetRetryPrompt(&CountingRetryPrompt);
    // Attempts 1 and 2 fail and 3 writes the first block; 4 and 5 fail and 6 writes the second.
    // Only the failure of attempt 2 may ask.
    CCachedFile file(new ScriptedFailureFile({1, 2, 4, 5}));
    OpenFile(file);
    const Bytes first = MakeData(30, 1);
    const Bytes second = MakeData(30, 2);
    file.Seek(0, CFile::begin);
    file.Write(first.data(), 30, false);
    EXPECT_EQ(1, g_nRetryPrompts);
    file.Write(second.data(), 30, false);
    EXPECT_EQ(1, g_nRetryPrompts);
    file.Close();
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    const Bytes onDisk = ReadFileBytes(Path(L"plain.bin"));
    EXPECT_EQ(expected, Bytes(onDisk.begin(), onDisk.begin() + 60));
}

TEST_F(CachedFileTest, RecoveryReopenNeverTruncatesACreatedFile)
{
    m_pPlan->m_mode = FaultPlan::FailOnce;
    // The failure comes when 100 bytes are already in the file. Reopening with the modeCreate flag
    // used below would empty it, and the final comparison of 150 bytes would fail.
    m_pPlan->m_nFailAt = 2;
    CCachedFile file(new FaultyFile(m_pPlan));
    ASSERT_TRUE(file.Open(Path(L"created.bin"), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    Bytes first = MakeData(100, 1);
    Bytes second = MakeData(50, 2);
    file.Write(first.data(), 100, false);
    file.Write(second.data(), 50, false);
    file.Close();
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(expected, ReadFileBytes(Path(L"created.bin")));
}

} // namespace
