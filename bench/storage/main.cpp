// Runs one workload on the record store and on SQLite and prints the time of
// each phase, the ratio, the final file sizes and what the store's reopen
// read. A report only: the exit code is 0 whatever the numbers.
#include "bench/BenchStopwatch.h"
#include "bench/storage/BenchWorkload.h"
#include "bench/storage/SqliteTarget.h"
#include "bench/storage/StoreTarget.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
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

struct RunResult
{
    double m_ms[kPhaseCount] = {};
    bool m_bCompleted = false;
    bool m_bIntact = false;
    ULONGLONG m_nFileSize = 0;
    CString m_strReopen;
    CString m_strFailure;
};

using Stopwatch = CBenchStopwatch;

// Runs the workload's phases; stops at the first failing operation.
class WorkloadRun
{
public:
    WorkloadRun(CBenchTarget& target, size_t nRecords) : m_target(target), m_workload(nRecords), m_keys(nRecords) {}

    RunResult Execute(const CString& strFolder)
    {
        RunResult result;
        if (!m_target.Create(strFolder))
        {
            result.m_strFailure = L"create failed";
            return result;
        }
        using Step = bool (WorkloadRun::*)();
        const Step steps[kPhaseCount] = {&WorkloadRun::Insert,  &WorkloadRun::Read,  &WorkloadRun::Rewrite,
                                         &WorkloadRun::Replace, &WorkloadRun::Close, &WorkloadRun::Reopen};
        static const LPCWSTR kNames[kPhaseCount] = {L"insert",        L"read",  L"rewrite",
                                                    L"delete/re-add", L"close", L"reopen"};
        for (int nPhase = 0; nPhase < kPhaseCount; ++nPhase)
        {
            Stopwatch watch;
            const bool bDone = (this->*steps[nPhase])();
            result.m_ms[nPhase] = watch.ElapsedMs();
            if (!bDone)
            {
                result.m_strFailure.Format(L"%s failed", kNames[nPhase]);
                m_target.Remove();
                return result;
            }
        }
        result.m_bCompleted = true;
        result.m_strReopen = m_target.DescribeReopen();
        result.m_bIntact = Verify();
        m_target.Close();
        result.m_nFileSize = m_target.GetFileSize();
        m_target.Remove();
        return result;
    }

private:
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
            m_workload.SetNextVersion(nSlot, m_workload.DrawLargerSize(nSlot));
            if (!m_target.Update(m_keys[nSlot], m_workload.GetData(nSlot), m_workload.GetSize(nSlot)))
            {
                return false;
            }
        }
        return true;
    }

    bool Replace()
    {
        for (size_t nSlot : m_workload.GetReplacements())
        {
            if (!m_target.Delete(m_keys[nSlot]))
            {
                return false;
            }
            m_workload.SetNextVersion(nSlot, m_workload.DrawSize());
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
    std::vector<BYTE> m_buffer;
};

void Print(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString strText;
    strText.FormatV(pszFormat, args);
    va_end(args);
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(nBytes > 0 ? nBytes : 1), 0);
    ::WideCharToMultiByte(CP_UTF8, 0, strText, -1, bytes.data(), nBytes, nullptr, nullptr);
    std::fputs(bytes.data(), stdout);
    std::fflush(stdout);
}

CString Ratio(double dStore, double dSqlite)
{
    CString strText(L"-");
    if (dSqlite > 0.0)
    {
        strText.Format(L"%.2f", dStore / dSqlite);
    }
    return strText;
}

void PrintReport(size_t nRecords, const RunResult& store, const RunResult& sqlite)
{
    const size_t nRewrites = nRecords / 10;
    const size_t nReplaced = nRecords * 3 / 10;
    CString strLabels[kPhaseCount];
    strLabels[kInsert].Format(L"insert %u", static_cast<UINT>(nRecords));
    strLabels[kRead].Format(L"read %u by id, random order", static_cast<UINT>(nRecords));
    strLabels[kRewrite].Format(L"rewrite %u larger", static_cast<UINT>(nRewrites));
    strLabels[kReplace].Format(L"delete and re-add %u", static_cast<UINT>(nReplaced));
    strLabels[kClose] = L"close";
    strLabels[kReopen] = L"reopen";
    Print(L"%-34s %12s %12s %14s\n", L"phase", L"store ms", L"sqlite ms", L"store/sqlite");
    double dStoreTotal = 0.0;
    double dSqliteTotal = 0.0;
    for (int nPhase = 0; nPhase < kPhaseCount; ++nPhase)
    {
        dStoreTotal += store.m_ms[nPhase];
        dSqliteTotal += sqlite.m_ms[nPhase];
        Print(L"%-34s %12.1f %12.1f %14s\n", static_cast<LPCWSTR>(strLabels[nPhase]), store.m_ms[nPhase],
              sqlite.m_ms[nPhase], static_cast<LPCWSTR>(Ratio(store.m_ms[nPhase], sqlite.m_ms[nPhase])));
    }
    Print(L"%-34s %12.1f %12.1f %14s\n", L"total", dStoreTotal, dSqliteTotal,
          static_cast<LPCWSTR>(Ratio(dStoreTotal, dSqliteTotal)));
    Print(L"%-34s %12I64u %12I64u %14s\n", L"final file size, bytes", store.m_nFileSize, sqlite.m_nFileSize,
          static_cast<LPCWSTR>(Ratio(static_cast<double>(store.m_nFileSize), static_cast<double>(sqlite.m_nFileSize))));
    Print(L"%s\n", static_cast<LPCWSTR>(store.m_strReopen));
    for (const RunResult* pResult : {&store, &sqlite})
    {
        const LPCWSTR pszName = pResult == &store ? L"store" : L"sqlite";
        if (!pResult->m_bCompleted)
        {
            Print(L"%s: %s\n", pszName, static_cast<LPCWSTR>(pResult->m_strFailure));
        }
        else
        {
            Print(L"%s: every record read back %s after the reopen\n", pszName,
                  pResult->m_bIntact ? L"intact" : L"NOT intact");
        }
    }
}

CString MakeFolder(const CString& strBase)
{
    CString strFolder = strBase;
    if (strFolder.IsEmpty())
    {
        wchar_t szTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, szTemp);
        strFolder.Format(L"%sqm_bench_%lu", szTemp, ::GetCurrentProcessId());
    }
    ::CreateDirectoryW(strFolder, nullptr);
    return strFolder;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    size_t nRecords = 100000;
    CString strBase;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (wcscmp(argv[i], L"--records") == 0)
        {
            nRecords = static_cast<size_t>(std::max(1, _wtoi(argv[i + 1])));
        }
        else if (wcscmp(argv[i], L"--folder") == 0)
        {
            strBase = argv[i + 1];
        }
    }
    const CString strFolder = MakeFolder(strBase);
    Print(L"Record store against SQLite %hs (WAL, synchronous=NORMAL, one commit per operation)\n",
          sqlite3_libversion());
    Print(L"%u records of %u to %u bytes, seed %u; store records with 20%% reserve\n\n", static_cast<UINT>(nRecords),
          CBenchWorkload::kMinSize, CBenchWorkload::kMaxSize, CBenchWorkload::kSeed);
    CStoreTarget store;
    const RunResult storeResult = WorkloadRun(store, nRecords).Execute(strFolder);
    CSqliteTarget sqlite;
    const RunResult sqliteResult = WorkloadRun(sqlite, nRecords).Execute(strFolder);
    ::RemoveDirectoryW(strFolder);
    PrintReport(nRecords, storeResult, sqliteResult);
    return 0;
}
