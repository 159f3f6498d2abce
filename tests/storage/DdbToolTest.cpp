// Runs the built ddbtool.exe (tools/ddbtool beside the tests folder of the
// build) and checks its output and exit codes.
#include "Shared/core/Logger.h"
#include "Shared/framework/CString.h"
#include "tests/framework/ConsoleRun.h"
#include "tests/framework/TempFolder.h"
#include "tests/storage/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{
using ToolRun = ConsoleRun;

CString ToolPath()
{
    // The parts are joined without a separator, so the module folder has to end in a backslash.
    return GetModuleFolder() + L"..\\..\\tools\\ddbtool\\ddbtool.exe";
}

ToolRun RunTool(const CString& strArguments)
{
    return RunConsoleProgram(ToolPath(), strArguments);
}

std::string Trimmed(const std::string& text)
{
    // Only the end is trimmed, which removes the line break after a printed id.
    const size_t nEnd = text.find_last_not_of("\r\n ");
    return nEnd == std::string::npos ? std::string() : text.substr(0, nEnd + 1);
}

bool Contains(const std::string& text, const char* pszPart)
{
    return text.find(pszPart) != std::string::npos;
}
} // namespace

class DdbToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before the test body, so a tool that was not built is reported as such and not as
        // a row of wrong exit codes.
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(ToolPath()))
            << "ddbtool.exe not found beside the tests";
        // Quoted, so that a path with spaces stays one argument.
        m_strFile = L"\"" + m_folder.File(L"tool.ddb") + L"\"";
    }

    // Puts the file right after the command and the rest behind it. Tests that name another file,
    // or pass no arguments, call RunTool directly.
    ToolRun Run(LPCWSTR pszCommand, const CString& strRest = CString())
    {
        return RunTool(CString(pszCommand) + L" " + m_strFile + (strRest.IsEmpty() ? L"" : L" " + strRest));
    }

    // Adds a record; its id as printed, empty on failure.
    CString Add(const CString& strRest)
    {
        const ToolRun run = Run(L"add", strRest);
        // Not an ASSERT, since gtest's fatal assertions need a void function; after a failure the
        // test goes on with whatever id came back.
        EXPECT_EQ(0u, run.m_nExitCode);
        const std::string id = Trimmed(run.m_output);
        EXPECT_EQ(32u, id.size());
        return CString(id.c_str());
    }

    TempFolder m_folder;
    CString m_strFile;
};

TEST_F(DdbToolTest, CreateAddReadUpdateCheckAndDefragment)
{
    ASSERT_EQ(0u, Run(L"create").m_nExitCode);
    const CString strId = Add(L"7 \"hello world\"");
    const CString strSecond = Add(L"7 hex:00FF10 --reserve 50");

    const ToolRun read = Run(L"read", strId);
    EXPECT_EQ(0u, read.m_nExitCode);
    // Compared untrimmed: read prints the record's bytes and no line end.
    EXPECT_EQ("hello world", read.m_output);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(std::string("\x00\xFF\x10", 3), Run(L"read", strSecond).m_output);

    // Grows the record from 11 to 35 bytes with the second one behind it, so it has to move.
    EXPECT_EQ(0u, Run(L"update", strId + L" \"hello again, now longer than before\"").m_nExitCode);
    EXPECT_EQ("hello again, now longer than before", Run(L"read", strId).m_output);

    const ToolRun header = Run(L"header");
    EXPECT_EQ(0u, header.m_nExitCode);
    EXPECT_TRUE(Contains(header.m_output, "signature       0x5F44425F")) << header.m_output;
    EXPECT_TRUE(Contains(header.m_output, "creator         Quillmarsh [")) << header.m_output;

    // The grown first record moved and left free space behind.
    const ToolRun list = Run(L"list");
    EXPECT_EQ(0u, list.m_nExitCode);
    EXPECT_TRUE(Contains(list.m_output, "free")) << list.m_output;
    const ToolRun check = Run(L"check");
    EXPECT_EQ(0u, check.m_nExitCode) << check.m_output;
    EXPECT_TRUE(Contains(check.m_output, "check: OK")) << check.m_output;

    const ToolRun defrag = Run(L"defrag");
    EXPECT_EQ(0u, defrag.m_nExitCode) << defrag.m_output;
    EXPECT_TRUE(Contains(defrag.m_output, "fragmentation ")) << defrag.m_output;
    // The gap is gone, and the record must still answer to the id printed when it was added.
    EXPECT_FALSE(Contains(Run(L"list").m_output, "free"));
    EXPECT_EQ(0u, Run(L"check").m_nExitCode);
    EXPECT_EQ("hello again, now longer than before", Run(L"read", strId).m_output);
}

// Exit code 1 means that the request was understood but could not be carried out, 2 that the
// command line itself is wrong. So 999, a well-formed id without a record, gives 1, and not-an-id
// gives 2.
TEST_F(DdbToolTest, FailuresGiveNonZeroExitCodes)
{
    ASSERT_EQ(0u, Run(L"create").m_nExitCode);
    const CString strId = Add(L"3 text");

    EXPECT_EQ(1u, Run(L"read", L"999").m_nExitCode);
    EXPECT_EQ(0u, Run(L"delete", strId).m_nExitCode);
    // The tool treats a second delete as a failure, although CDataFile::DeleteRecord returns true
    // for an unknown id.
    EXPECT_EQ(1u, Run(L"delete", strId).m_nExitCode);
    EXPECT_EQ(2u, Run(L"read", L"not-an-id").m_nExitCode);
    EXPECT_EQ(2u, Run(L"frobnicate").m_nExitCode);
    EXPECT_EQ(2u, RunTool(L"").m_nExitCode);
    EXPECT_EQ(1u, RunTool(L"check \"" + m_folder.File(L"missing.ddb") + L"\"").m_nExitCode);
}

TEST_F(DdbToolTest, KeyedFileNeedsItsKey)
{
    ASSERT_EQ(0u, Run(L"create", L"--key secret").m_nExitCode);
    const CString strId = Add(L"3 \"hidden text\" --key secret");

    EXPECT_EQ("hidden text", Run(L"read", strId + L" --key secret").m_output);
    // A missing key ends like a wrong one, with 1 and not with the 2 of a wrong command line.
    EXPECT_EQ(1u, Run(L"read", strId).m_nExitCode);
    EXPECT_EQ(1u, Run(L"read", strId + L" --key other").m_nExitCode);
}

TEST_F(DdbToolTest, CheckFindsATruncatedTailAndRepairFixesIt)
{
    ASSERT_EQ(0u, Run(L"create").m_nExitCode);
    const CString strId = Add(L"3 \"some record data\"");
    // Opened for appending, so the ten bytes land behind the last record, where they are too few
    // for a 40-byte record header. The handle must be closed before the tool runs again, because
    // share mode 0 would keep it out.
    HANDLE hFile = ::CreateFileW(m_folder.File(L"tool.ddb"), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD nWritten = 0;
    ::WriteFile(hFile, "0123456789", 10, &nWritten, nullptr);
    ::CloseHandle(hFile);

    const ToolRun broken = Run(L"check");
    EXPECT_EQ(1u, broken.m_nExitCode);
    EXPECT_TRUE(Contains(broken.m_output, "problem: fewer than 40 bytes after the last record")) << broken.m_output;

    const ToolRun repair = Run(L"repair");
    // Code 3 tells a repair that changed something from one that found nothing to do, which gives
    // 0.
    EXPECT_EQ(3u, repair.m_nExitCode) << "repair changed the file";
    EXPECT_TRUE(Contains(repair.m_output, "repaired: file cut from")) << repair.m_output;
    const ToolRun fixed = Run(L"check");
    EXPECT_EQ(0u, fixed.m_nExitCode) << fixed.m_output;
    EXPECT_EQ("some record data", Run(L"read", strId).m_output);
}

// A file may end in exactly 40 bytes, the header of a record without data. Repair must not take
// that for a partial header and cut it off.
TEST_F(DdbToolTest, RepairLeavesAHealthyFileEndingInABareHeaderAlone)
{
    ASSERT_EQ(0u, Run(L"create").m_nExitCode);
    Add(L"5 \"hello world\"");
    Add(L"6 hex:");
    // Clears out free space first, so that the empty record added next ends the file.
    ASSERT_EQ(0u, Run(L"defrag").m_nExitCode);
    const CString strLast = Add(L"7 hex:");
    const ULONGLONG nLength = storetest::ReadFileBytes(m_folder.File(L"tool.ddb")).size();
    ASSERT_EQ(0u, Run(L"check").m_nExitCode);

    const ToolRun repair = Run(L"repair");
    EXPECT_EQ(0u, repair.m_nExitCode);
    EXPECT_TRUE(Contains(repair.m_output, "repair: no changes")) << repair.m_output;
    EXPECT_EQ(nLength, storetest::ReadFileBytes(m_folder.File(L"tool.ddb")).size());
    EXPECT_EQ(0u, Run(L"read", strLast).m_nExitCode);
}

TEST_F(DdbToolTest, RepairTurnsARecordOfUnknownStateIntoFreeSpace)
{
    ASSERT_EQ(0u, Run(L"create").m_nExitCode);
    const CString strFirst = Add(L"5 first");
    const CString strSecond = Add(L"5 second");
    const CString strThird = Add(L"5 third");
    storetest::Bytes bytes = storetest::ReadFileBytes(m_folder.File(L"tool.ddb"));
    ULONGLONG nSecond = 0;
    for (const storetest::WalkedRecord& record : storetest::WalkRecords(bytes))
    {
        // Of the three added records only "second" has 6 bytes; the others have 5. Without a match
        // the position stays 0, and the ASSERT below stops the test before it patches the file
        // header.
        nSecond = record.m_header.m_nDataSize == 6 ? record.m_nPosition : nSecond;
    }
    ASSERT_NE(0u, nSecond);
    // The state lies 16 bytes into the record header, and 9 is a value the store does not know.
    storetest::WriteAt<UINT32>(bytes, static_cast<size_t>(nSecond) + 16, 9);
    memset(bytes.data() + 464, 0, 24); // no snapshot: the open scans
    storetest::WriteFileBytes(m_folder.File(L"tool.ddb"), bytes);
    EXPECT_TRUE(Contains(Run(L"check").m_output, "state 9"));

    const ToolRun repair = Run(L"repair");
    EXPECT_EQ(3u, repair.m_nExitCode);
    const std::string expected = "repaired: record at " + std::to_string(nSecond) + ": unknown state 9, now free space";
    EXPECT_TRUE(Contains(repair.m_output, expected.c_str())) << repair.m_output;
    EXPECT_EQ(0u, Run(L"check").m_nExitCode);
    // Only the damaged record is lost; its neighbours on both sides keep their ids and data.
    EXPECT_EQ("first", Run(L"read", strFirst).m_output);
    EXPECT_EQ("third", Run(L"read", strThird).m_output);
    EXPECT_EQ(1u, Run(L"read", strSecond).m_nExitCode);
    EXPECT_EQ(0u, Run(L"repair").m_nExitCode) << "nothing left to repair";
}

TEST_F(DdbToolTest, CheckReportsFlagBitsAbove10)
{
    // A bare store (a key given): the added record is the first one.
    ASSERT_EQ(0u, Run(L"create", L"--key bits").m_nExitCode);
    Add(L"5 first --key bits");
    storetest::Bytes bytes = storetest::ReadFileBytes(m_folder.File(L"tool.ddb"));
    // The file header takes 1464 bytes and the flags lie 32 bytes into the record header: offset
    // 1496.
    const size_t nFlags = 1464 + 32;
    // 0x800 is bit 11, the lowest one that check objects to. It is ORed in, so the bits 0x50 that
    // the add had set remain and the report shows 0x850.
    storetest::WriteAt<UINT32>(bytes, nFlags, storetest::ReadAt<UINT32>(bytes, nFlags) | 0x800);
    storetest::WriteFileBytes(m_folder.File(L"tool.ddb"), bytes);

    // Run without the key the file was created with: check still reads the record headers and
    // reports the problem.
    const ToolRun check = Run(L"check");
    EXPECT_EQ(1u, check.m_nExitCode);
    EXPECT_TRUE(Contains(check.m_output, "problem: record at 1464: flag bits 11 to 31 set (flags 0x00000850)"))
        << check.m_output;
}
