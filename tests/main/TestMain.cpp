// The main() of every test executable: GoogleTest's own, plus one step. A
// sharded entry (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) picks its tests
// before anything runs; the variables then leave the environment, so that a
// child process started by a test (this program again with one test) runs
// that test instead of its shard of it.
#include <gtest/gtest.h>

#include <windows.h>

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
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new CShardVariablesReset);
    return RUN_ALL_TESTS();
}
