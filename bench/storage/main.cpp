// Runs one workload on the record store and on SQLite at several sizes and
// prints the time of each phase (medians of repeated runs), the ratio, the
// cost per operation, the final file sizes and what the store's reopen read;
// then the cost of flushing every change to the disk on both sides. A report
// only: the exit code is 0 whatever the numbers.
#include "bench/Stopwatch.h"
#include "bench/storage/BenchWorkload.h"
#include "bench/storage/SqliteTarget.h"
#include "bench/storage/StoreTarget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// These values index the step table, the name table, the times and the labels, so a new phase
// needs an entry in each, in the same order. kPhaseCount must stay last.
enum Phase
{
    kInsert,
    kRead,
    kRewrite,
    kReplace,
    kClose,
    kReopen,
    kPhaseCount
};

// m_bCompleted says that every phase succeeded; m_bIntact is only meaningful after that, since the
// check runs once the phases are done. Times of phases that were not reached stay 0.
struct RunResult
{
    double m_ms[kPhaseCount] = {};
    bool m_bCompleted = false;
    bool m_bIntact = false;
    ULONGLONG m_nFileSize = 0;
    CString m_strReopen;
    CString m_strFailure;
};

// Runs the workload's phases; stops at the first failing operation.
class WorkloadRun
{
public:
    // Each run builds its own workload from the same fixed seed, so every target and repeat sees
    // the same sizes and orders. The target is held by reference and must outlive the run.
    WorkloadRun(CBenchTarget& target, size_t nRecords) : m_target(target), m_workload(nRecords), m_keys(nRecords) {}

    RunResult Execute(const CString& strFolder)
    {
        RunResult result;
        // Creating the store is not part of any phase's time.
        if (!m_target.Create(strFolder))
        {
            result.m_strFailure = L"create failed";
            return result;
        }
        using Step = bool (WorkloadRun::*)();
        // Must follow the order of Phase, as must kNames below; the loop uses one index for all of
        // them.
        const Step steps[kPhaseCount] = {&WorkloadRun::Insert,  &WorkloadRun::Read,  &WorkloadRun::Rewrite,
                                         &WorkloadRun::Replace, &WorkloadRun::Close, &WorkloadRun::Reopen};
        static const LPCWSTR kNames[kPhaseCount] = {L"insert",        L"read",  L"rewrite",
                                                    L"delete/re-add", L"close", L"reopen"};
        for (int nPhase = 0; nPhase < kPhaseCount; ++nPhase)
        {
            Stopwatch watch;
            const bool bDone = (this->*steps[nPhase])();
            // Read the watch before anything else, so that failure handling and clean-up are not
            // counted.
            result.m_ms[nPhase] = watch.Milliseconds();
            if (!bDone)
            {
                result.m_strFailure.Format(L"%s failed", kNames[nPhase]);
                // Clears the files away so the next target starts in a clean folder.
                m_target.Remove();
                return result;
            }
        }
        result.m_bCompleted = true;
        // Ask before the second Close below: the store target overwrites its close figures on
        // every close.
        result.m_strReopen = m_target.DescribeReopen();
        // Runs on the reopened store, so it checks what survived closing, and outside the timed
        // phases.
        result.m_bIntact = Verify();
        m_target.Close();
        // The size is taken after closing, when SQLite has moved its log into the database file.
        result.m_nFileSize = m_target.GetFileSize();
        m_target.Remove();
        return result;
    }

private:
    // Fills m_keys, on which every later phase relies to find a slot's record.
    bool Insert()
    {
        for (size_t nSlot = 0; nSlot < m_keys.size(); ++nSlot)
        {
            if (!m_target.Insert(m_workload.GetData(nSlot), m_workload.GetSize(nSlot), m_keys[nSlot]))
            {
                return false;
            }
        }
        return true;
    }

    bool Read()
    {
        for (size_t nSlot : m_workload.GetReadOrder())
        {
            // Only the size is compared here; comparing the bytes is left to Verify so that it
            // does not add to the read time.
            if (!m_target.Read(m_keys[nSlot], m_buffer) || m_buffer.size() != m_workload.GetSize(nSlot))
            {
                return false;
            }
        }
        return true;
    }

    bool Rewrite()
    {
        for (size_t nSlot : m_workload.GetRewrites())
        {
            // Advance the version before fetching data and size, as both depend on it. A 1000-byte
            // record grows to between 1001 and 2000 bytes. The small cost of the draw is inside
            // the timed phase for both engines.
            m_workload.SetNextVersion(nSlot, m_workload.DrawLargerSize(nSlot));
            if (!m_target.Update(m_keys[nSlot], m_workload.GetData(nSlot), m_workload.GetSize(nSlot)))
            {
                return false;
            }
        }
        return true;
    }

    // A slot may also have been rewritten before, in which case it moves on to version 2 here.
    bool Replace()
    {
        for (size_t nSlot : m_workload.GetReplacements())
        {
            if (!m_target.Delete(m_keys[nSlot]))
            {
                return false;
            }
            m_workload.SetNextVersion(nSlot, m_workload.DrawSize());
            // The new record may get a different key, so the slot's entry in m_keys is
            // overwritten; the old key is dead after the delete.
            if (!m_target.Insert(m_workload.GetData(nSlot), m_workload.GetSize(nSlot), m_keys[nSlot]))
            {
                return false;
            }
        }
        return true;
    }

    bool Close() { return m_target.Close(); }
    bool Reopen() { return m_target.Reopen(); }

    bool Verify()
    {
        for (size_t nSlot = 0; nSlot < m_keys.size(); ++nSlot)
        {
            // The expected bytes are worked out again from slot and version. The size test must
            // come first, because memcmp takes its length from the buffer that was read.
            if (!m_target.Read(m_keys[nSlot], m_buffer) || m_buffer.size() != m_workload.GetSize(nSlot) ||
                std::memcmp(m_buffer.data(), m_workload.GetData(nSlot), m_buffer.size()) != 0)
            {
                return false;
            }
        }
        return true;
    }

    CBenchTarget& m_target;
    CBenchWorkload m_workload;
    std::vector<LONGLONG> m_keys;
    // Shared by Read and Verify, so its memory is reused from record to record.
    std::vector<BYTE> m_buffer;
};

// Formats in UTF-16 and writes UTF-8 to stdout. The arguments are variadic, so a CString has to be
// cast to LPCWSTR by the caller, as done throughout below.
void Print(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strText;
    strText.FormatV(pszFormat, args);
    va_end(args);
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, nullptr, 0, nullptr, nullptr);
    // The byte count includes the terminator that fputs needs; if the conversion fails, the single
    // zero byte prints nothing.
    std::vector<char> bytes(static_cast<size_t>(nBytes > 0 ? nBytes : 1), 0);
    ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, bytes.data(), nBytes, nullptr, nullptr);
    std::fputs(bytes.data(), stdout);
    // Flushed each time so that results show up during long runs, even when the output goes to a
    // pipe.
    std::fflush(stdout);
}

// Below 1 the store is faster, or smaller for file sizes: 50 ms against 200 ms gives 0.25. A zero
// on the SQLite side, as when its runs are skipped, prints a dash.
CString Ratio(double dStore, double dSqlite)
{
    CString strText(L"-");
    if (dSqlite > 0.0)
    {
        strText.Format(L"%.2f", dStore / dSqlite);
    }
    return strText;
}

// A factory instead of a target, because every repeat needs an object with no state from the run
// before.
typedef std::function<std::unique_ptr<CBenchTarget>()> TargetFactory;

// Runs the workload nRuns times on fresh targets; each phase's time is the
// median over the runs, the rest comes from the last run.
RunResult RunMedian(const TargetFactory& makeTarget, size_t nRecords, int nRuns, const CString& strFolder)
{
    // Needs nRuns of at least 1, since the last run is read after the loop.
    std::vector<RunResult> runs;
    for (int i = 0; i < nRuns; ++i)
    {
        std::unique_ptr<CBenchTarget> pTarget = makeTarget();
        runs.push_back(WorkloadRun(*pTarget, nRecords).Execute(strFolder));
        if (!runs.back().m_bCompleted)
        {
            // The first failing run ends the series and is returned as it is, with its own times
            // instead of medians.
            return runs.back();
        }
    }
    RunResult result = runs.back();
    for (int nPhase = 0; nPhase < kPhaseCount; ++nPhase)
    {
        std::vector<double> times;
        for (const RunResult& run : runs)
        {
            times.push_back(run.m_ms[nPhase]);
        }
        std::sort(times.begin(), times.end());
        // With three runs this is the middle one; with an even count it is the upper of the two
        // middle values, so two runs give the slower.
        result.m_ms[nPhase] = times[times.size() / 2];
    }
    return result;
}

// Operations a phase makes, for the cost per operation (0: not per operation).
size_t OperationsOf(int nPhase, size_t nRecords)
{
    // The fractions repeat those in the CBenchWorkload constructor and must change with them. For
    // 10000 records they give 1000 rewrites and 3000 replacements.
    switch (nPhase)
    {
    case kInsert:
    case kRead:
        return nRecords;
    case kRewrite:
        return nRecords / 10;
    case kReplace:
        return nRecords * 3 / 10; // delete and re-add pairs
    default:
        return 0;
    }
}

// Taking the array by reference fixes its length at compile time, so a shorter array will not
// compile.
void PhaseLabels(size_t nRecords, CString (&strLabels)[kPhaseCount])
{
    strLabels[kInsert].Format(L"insert %u", static_cast<UINT>(nRecords));
    strLabels[kRead].Format(L"read %u by id, random order", static_cast<UINT>(nRecords));
    strLabels[kRewrite].Format(L"rewrite %u larger", static_cast<UINT>(nRecords / 10));
    strLabels[kReplace].Format(L"delete and re-add %u", static_cast<UINT>(nRecords * 3 / 10));
    strLabels[kClose] = L"close";
    strLabels[kReopen] = L"reopen";
}

CString PerOperation(double dMs, size_t nOperations)
{
    CString strText(L"");
    if (nOperations != 0)
    {
        // Milliseconds to microseconds: 250 ms over 10000 operations is 25.0. Close and reopen
        // have no count and stay blank, as does the rewrite phase with fewer than 10 records.
        strText.Format(L"%.1f", 1000.0 * dMs / static_cast<double>(nOperations));
    }
    return strText;
}

// What memory the process has not touched yet costs here (page faults):
// the store's reopen builds an index of 40 bytes per record.
void PrintFreshMemoryCost()
{
    // 16 MB, which is why the total is divided by 16 at the end.
    const SIZE_T nBytes = 16 << 20;
    Stopwatch watch;
    BYTE* pBlock = static_cast<BYTE*>(::VirtualAlloc(nullptr, nBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (pBlock == nullptr)
    {
        return;
    }
    // One write per 4096-byte page is enough: committed memory gets its physical page at the first
    // touch, and that fault is what is being timed.
    for (SIZE_T i = 0; i < nBytes; i += 4096)
    {
        pBlock[i] = 1;
    }
    const double dMs = watch.Milliseconds();
    ::VirtualFree(pBlock, 0, MEM_RELEASE);
    Print(L"fresh memory: %.1f ms per MB touched for the first time\n", dMs / 16);
}

// Prints nothing for a run that completed with its records intact.
void PrintOutcome(LPCWSTR pszName, const RunResult& result)
{
    if (!result.m_bCompleted)
    {
        Print(L"%s: %s\n", pszName, static_cast<LPCWSTR>(result.m_strFailure));
    }
    else if (!result.m_bIntact)
    {
        Print(L"%s: records NOT intact after the reopen\n", pszName);
    }
}

// The store against the fair SQLite; pOld, when given, is SQLite as the
// benchmark used to set it up.
void PrintSize(size_t nRecords, int nRuns, const RunResult& store, const RunResult& sqlite, const RunResult* pOld)
{
    CString strLabels[kPhaseCount];
    PhaseLabels(nRecords, strLabels);
    Print(L"== %u records (medians of %d runs) ==\n", static_cast<UINT>(nRecords), nRuns);
    // The column widths here must match those of the rows in the loop below.
    Print(L"%-30s %10s %10s %8s %10s %10s%s\n", L"phase", L"store ms", L"sqlite ms", L"ratio", L"store us/op",
          L"sqlite us/op", pOld != nullptr ? L"  sqlite-shipped ms  ratio" : L"");
    for (int nPhase = 0; nPhase < kPhaseCount; ++nPhase)
    {
        const size_t nOps = OperationsOf(nPhase, nRecords);
        CString strOld;
        if (pOld != nullptr)
        {
            // Widths 17 and 5 are the lengths of the extra headings "sqlite-shipped ms" and
            // "ratio".
            strOld.Format(L"  %17.1f  %5s", pOld->m_ms[nPhase],
                          static_cast<LPCWSTR>(Ratio(store.m_ms[nPhase], pOld->m_ms[nPhase])));
        }
        Print(L"%-30s %10.1f %10.1f %8s %10s %10s%s\n", static_cast<LPCWSTR>(strLabels[nPhase]), store.m_ms[nPhase],
              sqlite.m_ms[nPhase], static_cast<LPCWSTR>(Ratio(store.m_ms[nPhase], sqlite.m_ms[nPhase])),
              static_cast<LPCWSTR>(PerOperation(store.m_ms[nPhase], nOps)),
              static_cast<LPCWSTR>(PerOperation(sqlite.m_ms[nPhase], nOps)), static_cast<LPCWSTR>(strOld));
    }
    Print(L"%-30s %10I64u %10I64u %8s\n", L"final file size, bytes", store.m_nFileSize, sqlite.m_nFileSize,
          static_cast<LPCWSTR>(Ratio(static_cast<double>(store.m_nFileSize), static_cast<double>(sqlite.m_nFileSize))));
    Print(L"%s\n", static_cast<LPCWSTR>(store.m_strReopen));
    PrintOutcome(L"store", store);
    PrintOutcome(L"sqlite", sqlite);
    if (pOld != nullptr)
    {
        PrintOutcome(L"sqlite-shipped", *pOld);
    }
    Print(L"\n");
}

// Both sides with and without a flush of every change (store: Flush after
// each operation; SQLite: synchronous=FULL), per operation.
void RunFlushComparison(size_t nRecords, const CString& strFolder)
{
    // The two setups differ only in the last flag, so the gap between their columns is the cost of
    // syncing each commit.
    const CSqliteTarget::Setup normal = {&GetNoOverlappedSqlite(), true, false};
    const CSqliteTarget::Setup full = {&GetNoOverlappedSqlite(), true, true};
    // Braced initialisers are evaluated in order, so the four runs follow one another and can
    // share the folder. Their positions are the columns printed below. Each runs once, so the
    // times are single measurements.
    const RunResult results[] = {
        RunMedian([] { return std::make_unique<CStoreTarget>(false); }, nRecords, 1, strFolder),
        RunMedian([] { return std::make_unique<CStoreTarget>(true); }, nRecords, 1, strFolder),
        RunMedian([&] { return std::make_unique<CSqliteTarget>(L"sqlite", normal); }, nRecords, 1, strFolder),
        RunMedian([&] { return std::make_unique<CSqliteTarget>(L"sqlite", full); }, nRecords, 1, strFolder),
    };
    CString strLabels[kPhaseCount];
    PhaseLabels(nRecords, strLabels);
    Print(L"== flush per change, %u records, us per operation ==\n", static_cast<UINT>(nRecords));
    Print(L"%-30s %12s %12s %12s %12s\n", L"phase", L"store", L"store+flush", L"sqlite", L"sqlite FULL");
    // Only the phases that change records are shown, as reading has nothing to flush.
    for (int nPhase : {kInsert, kRewrite, kReplace})
    {
        const size_t nOps = OperationsOf(nPhase, nRecords);
        Print(L"%-30s %12s %12s %12s %12s\n", static_cast<LPCWSTR>(strLabels[nPhase]),
              static_cast<LPCWSTR>(PerOperation(results[0].m_ms[nPhase], nOps)),
              static_cast<LPCWSTR>(PerOperation(results[1].m_ms[nPhase], nOps)),
              static_cast<LPCWSTR>(PerOperation(results[2].m_ms[nPhase], nOps)),
              static_cast<LPCWSTR>(PerOperation(results[3].m_ms[nPhase], nOps)));
    }
    for (const RunResult& result : results)
    {
        PrintOutcome(L"flush run", result);
    }
    Print(L"\n");
}

CString MakeFolder(const CString& strBase)
{
    CString strFolder = strBase;
    if (strFolder.IsEmpty())
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        // The temp path ends in a backslash, so none is added. The process id keeps benchmarks
        // running at the same time in separate folders.
        strFolder.Format(L"%sqm_bench_%lu", szTemp, ::GetCurrentProcessId());
    }
    ::CreateDirectoryW(strFolder, nullptr);
    return strFolder;
}
} // namespace

// Options: --records N (one size instead of 10k, 100k and 300k), --runs R
// (medians of R runs up to 100k records; larger sizes run once),
// --flush-records N (0 skips the flush comparison), --store-only 1 (no SQLite
// runs, for quick measurements of the store), --folder PATH.
int wmain(int argc, wchar_t** argv)
{
    std::vector<size_t> sizes = {10000, 100000, 300000};
    int nRuns = 3;
    size_t nFlushRecords = 2000;
    bool bStoreOnly = false;
    CString strBase;
    // Options come in name and value pairs. An unknown name is skipped along with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (wcscmp(argv[i], L"--records") == 0)
        {
            // _wtoi returns 0 for text that is not a number, so the lower bound also turns bad
            // input into 1.
            sizes = {static_cast<size_t>(std::max(1, _wtoi(argv[i + 1])))};
        }
        else if (wcscmp(argv[i], L"--runs") == 0)
        {
            nRuns = std::max(1, _wtoi(argv[i + 1]));
        }
        else if (wcscmp(argv[i], L"--flush-records") == 0)
        {
            nFlushRecords = static_cast<size_t>(std::max(0, _wtoi(argv[i + 1])));
        }
        else if (wcscmp(argv[i], L"--store-only") == 0)
        {
            bStoreOnly = _wtoi(argv[i + 1]) != 0;
        }
        else if (wcscmp(argv[i], L"--folder") == 0)
        {
            strBase = argv[i + 1];
        }
    }
    const CString strFolder = MakeFolder(strBase);
    // The fair setup uses the seek-based build with exclusive locking; the shipped one changes
    // both build and locking, so its column shows their combined effect.
    const CSqliteTarget::Setup fair = {&GetNoOverlappedSqlite(), true, false};
    const CSqliteTarget::Setup shipped = {&GetShippedSqlite(), false, false};
    // %hs is needed because the version is a narrow string in a wide format.
    Print(L"Record store against SQLite %hs, one commit per operation, no flush per operation\n",
          GetNoOverlappedSqlite().m_libversion());
    Print(L"sqlite: WAL, synchronous=NORMAL, locking_mode=EXCLUSIVE, built with SQLITE_WIN32_NO_OVERLAPPED (%s)\n",
          GetNoOverlappedSqlite().m_pszBuild);
    Print(L"sqlite-shipped: WAL, synchronous=NORMAL, normal locking (file locks per transaction), %s\n",
          GetShippedSqlite().m_pszBuild);
    Print(L"durability: store flushes at close and after header/snapshot saves (survives a killed process, not a "
          L"power loss in between); sqlite NORMAL syncs the log at checkpoints (a power loss may drop the last "
          L"commits, the file stays consistent)\n");
    PrintFreshMemoryCost();
    Print(L"records of %u to %u bytes, seed %u; store records with 20%% reserve\n\n", CBenchWorkload::kMinSize,
          CBenchWorkload::kMaxSize, CBenchWorkload::kSeed);
    for (size_t nRecords : sizes)
    {
        // 100000 records still get all the repeats; only sizes above that run once.
        const int nSizeRuns = nRecords > 100000 ? 1 : nRuns;
        const RunResult store =
            RunMedian([] { return std::make_unique<CStoreTarget>(); }, nRecords, nSizeRuns, strFolder);
        const RunResult sqlite =
            bStoreOnly ? RunResult()
                       : RunMedian([&] { return std::make_unique<CSqliteTarget>(L"sqlite", fair); }, nRecords,
                                   nSizeRuns, strFolder);
        // With the default sizes the shipped setup runs only at 100000 records; a single size
        // given by --records always includes it. It runs once, so its column is not a median.
        const bool bWithOld = !bStoreOnly && (nRecords == 100000 || sizes.size() == 1);
        RunResult old;
        if (bWithOld)
        {
            old = RunMedian([&] { return std::make_unique<CSqliteTarget>(L"sqlite-shipped", shipped); }, nRecords, 1,
                            strFolder);
        }
        PrintSize(nRecords, nSizeRuns, store, sqlite, bWithOld ? &old : nullptr);
    }
    if (nFlushRecords != 0)
    {
        RunFlushComparison(nFlushRecords, strFolder);
    }
    ::RemoveDirectoryW(strFolder);
    return 0;
}
