// The main() of every test executable: GoogleTest's own, plus one step. A
// sharded entry (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) picks its tests
// before anything runs; the variables then leave the environment, so that a
// child process started by a test (this program again with one test) runs
// that test instead of its shard of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
class CShardVariablesReset : public testing::Environment
{
public:
    void SetUp() override
    {
        for (const wchar_t* pszName : {L"GTEST_TOTAL_SHARDS", L"GTEST_SHARD_INDEX", L"GTEST_SHARD_STATUS_FILE"})
        {
            // "NAME=" removes the CRT's copy; the process block goes too.
            _wputenv((std::wstring(pszName) + L"=").c_str());
            ::SetEnvironmentVariableW(pszName, nullptr);
        }
    }
};

// A crash ends the test run at once with its place on stderr (the address
// and the stack words that point into this program, for addr2line), instead
// of the debugger's dialog that waits on the test display for ever.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pInfo)
{
    const CONTEXT* pContext = pInfo->ContextRecord;
    auto base = reinterpret_cast<ULONG_PTR>(GetModuleHandleW(nullptr));
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + pDos->e_lfanew);
    ULONG_PTR end = base + pNt->OptionalHeader.SizeOfImage;
    std::fprintf(stderr, "crash: exception 0x%08lx at 0x%llx (image base 0x%llx)\n",
                 pInfo->ExceptionRecord->ExceptionCode, static_cast<unsigned long long>(pContext->Rip),
                 static_cast<unsigned long long>(base));
    const auto* pStack = reinterpret_cast<const ULONG_PTR*>(pContext->Rsp);
    for (int i = 0; i < 400; ++i)
    {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(pStack + i, &info, sizeof(info)) == 0 || info.State != MEM_COMMIT)
        {
            break;
        }
        if (pStack[i] >= base && pStack[i] < end)
        {
            std::fprintf(stderr, "crash: stack 0x%llx\n", static_cast<unsigned long long>(pStack[i]));
        }
    }
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new CShardVariablesReset);
    return RUN_ALL_TESTS();
}
