/*
 * Checks CLogger by the file it leaves behind: a FolderHost names the data folder, a logger is
 * opened, lines go in through LogPrintf, and the file is read back as raw bytes and searched as
 * UTF-16 text. The host is never passed to the logger, yet it must exist before the logger is
 * built, because the logger takes its folder from it and registers itself there. The log is read
 * after the logger's scope has ended where the finish line matters, since closing writes that
 * line. Faults during formatting are provoked in a child process, so that a crash shows up as a
 * failed test instead of ending the whole run.
 */
#include "Shared/core/AppConnector.h"
#include "Shared/core/FaultGuard.h"
#include "Shared/core/Logger.h"
#include "tests/framework/ChildTest.h"
#include "tests/framework/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Connector whose data folder the test chooses; no logger of its own.
class FolderHost : public CAppConnector
{
public:
    explicit FolderHost(const CString& strFolder) : m_strFolder(strFolder) {}

    unsigned GetBuildNumber() override { return 1; }
    CString GetVersionString() override { return L"1"; }
    CString GetAppTitle() override { return L"Test"; }
    unsigned GetMinResourceBuildNumber() override { return 1; }
    CString GetProjectSignature() override { return L"Test"; }
    CString& GetDataFolder(CString& strFolder) override
    {
        strFolder = m_strFolder;
        return strFolder;
    }
    void SetLogger(CLogger* pLogger) override { m_pLogger = pLogger; }
    CLogger* GetLogger() override { return m_pLogger; }
    int TranslateKey(UINT, int, int, int, int) override { return 0; }
    void OpenInternalLink(LPCWSTR) override {}
    bool GetDefaultToolbarButtons(int, CToolbarButtonDescriptorArray&) override { return false; }
    int GetPasteClipboardCommand() override { return 0; }

    CString m_strFolder;
    // Not owned: the host keeps the pointer it was given and never deletes it, so the logger's own
    // scope decides its lifetime.
    CLogger* m_pLogger = nullptr;
};

// Returns the whole file, or no bytes when it cannot be opened; callers see a missing file and an
// empty one alike, so they check the size or search for text.
std::vector<BYTE> ReadBytes(const CString& strPath)
{
    std::vector<BYTE> bytes;
    // Sharing for reading and writing keeps this open from being refused merely because another
    // handle is writing the file.
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return bytes;
    }
    LARGE_INTEGER size;
    GetFileSizeEx(hFile, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty())
    {
        ReadFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    }
    CloseHandle(hFile);
    return bytes;
}

// Views the bytes from fromByte on as UTF-16 units. The offset must be even, or the units are read
// across their boundaries; a single byte left at the end is dropped by the division by 2.
CString AsText(const std::vector<BYTE>& bytes, size_t fromByte = 0)
{
    if (bytes.size() <= fromByte)
    {
        return CString();
    }
    return CString(reinterpret_cast<const wchar_t*>(bytes.data() + fromByte),
                   static_cast<int>((bytes.size() - fromByte) / 2));
}

// Returns void because ASSERT_NE leaves the function with a bare return. A failed open therefore
// ends this helper but not the test that called it.
void WriteBytes(const CString& strPath, const std::vector<BYTE>& bytes)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD written = 0;
    WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(hFile);
}

// 73 units with the byte order mark, so 146 bytes; the tests use 146 as the offset of the first
// byte behind the header.
const wchar_t kHeader[] = L"\xFEFF*** Information: New entries are added to the bottom of this file.\r\n\r\n\r\n";

// A log file of exactly nBytes: header, then numbered lines of 100 bytes each,
// the last line padded so the size is exact.
std::vector<BYTE> MakeLog(size_t nBytes)
{
    CString text = kHeader;
    int n = 0;
    // A numbered line is 48 units plus the line break, so 50 units or 100 bytes. For 731136 bytes
    // the header's 146 are followed by 7309 lines, which gives 731046, and 45 padding units fill
    // the last 90 bytes.
    while (static_cast<size_t>(text.GetLength()) * 2 + 100 <= nBytes)
    {
        CString line;
        line.Format(L"line %06d ", n++);
        while (line.GetLength() < 48)
        {
            line += L'.';
        }
        text += line + L"\r\n";
    }
    while (static_cast<size_t>(text.GetLength()) * 2 < nBytes)
    {
        text += L'x';
    }
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.GetString()),
                            reinterpret_cast<const BYTE*>(text.GetString()) + text.GetLength() * 2);
    // Matters for odd sizes: for 731137 the padding overshoots to 731138 bytes and the resize cuts
    // the last unit in half, which puts the file exactly one byte over the limit.
    bytes.resize(nBytes, 'y');
    return bytes;
}

// Gives each test its own folder and connector. The folder is declared first, so the host is
// destroyed before the folder it points to.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_host = std::make_unique<FolderHost>(m_folder.Path() + L"\\");
    }

    CString LogPath() const { return m_folder.File(L"test.log"); }

    TempFolder m_folder;
    std::unique_ptr<FolderHost> m_host;
};
} // namespace

TEST_F(LoggerTest, NewFileGetsHeaderStartLineLinesAndFinishLine)
{
    {
        CLogger logger(L"test.log");
        // The host starts with a null logger, so this shows that constructing the logger
        // registered it.
        EXPECT_EQ(&logger, m_host->GetLogger());
        EXPECT_STREQ(LogPath(), logger.GetFilePath());
        LogPrintf(L"Init: value %d and %s", 42, L"text");
    }
    std::vector<BYTE> bytes = ReadBytes(LogPath());
    ASSERT_GE(bytes.size(), 146u);
    EXPECT_EQ(0, memcmp(bytes.data(), kHeader, 146));
    CString text = AsText(bytes, 146);
    EXPECT_EQ(0, text.Find(L"\r\n\r\n++++++++++++++++++++++ Application started at "));
    int line = text.Find(L"] Init: value 42 and text\r\n");
    ASSERT_GT(line, 0);
    // The index found is that of the closing bracket. In "[HH:MM:SS]" the opening bracket lies 9
    // units before it and the colons 6 and 3 units before it.
    EXPECT_EQ(L'[', text[line - 9]);
    EXPECT_EQ(L':', text[line - 6]);
    EXPECT_EQ(L':', text[line - 3]);
    int finish = text.Find(L"---------------------- Application finished at ");
    EXPECT_GT(finish, line);
    // The last six units are three line breaks, and nothing may follow them.
    EXPECT_EQ(text.GetLength() - 6, text.Find(L"\r\n\r\n\r\n", finish));
    // "%m\%d\%Y - %I:%M:%S %p": e.g. 12\17\2026 - 01:05:09 AM
    CString stamp = text.Mid(finish + 47, 24);
    // The finish marker is 47 units long, so the stamp starts right behind it. Its 24 units are a
    // 10-unit date, " - ", an 8-unit time, a space and AM or PM.
    EXPECT_EQ(L'\\', stamp[2]);
    EXPECT_EQ(L'\\', stamp[5]);
    EXPECT_STREQ(L" - ", stamp.Mid(10, 3)) << stamp.GetString();
    EXPECT_TRUE(stamp.Right(2) == L"AM" || stamp.Right(2) == L"PM") << stamp.GetString();
}

TEST_F(LoggerTest, TrimsOnlyAboveTheLimitAndKeepsWholeLines)
{
    // The first two sizes sit on both sides of the limit, one byte apart; the third needs many
    // lines dropped and not just the first.
    struct Case
    {
        size_t size;
        bool trimmed;
    } cases[] = {{731136, false}, {731137, true}, {900000, true}};
    for (const Case& c : cases)
    {
        std::vector<BYTE> original = MakeLog(c.size);
        WriteBytes(LogPath(), original);
        {
            // Opening and closing is enough to trim an existing file, so no line is logged that
            // could blur the comparison.
            CLogger logger(L"test.log");
        }
        std::vector<BYTE> after = ReadBytes(LogPath());
        ASSERT_GE(after.size(), 146u);
        EXPECT_EQ(0, memcmp(after.data(), kHeader, 146)) << c.size;
        CString text = AsText(after, 146);
        int started = text.Find(L"\r\n\r\n++++++++++++++++++++++ Application started at ");
        ASSERT_GE(started, 0) << c.size;
        // The start line is appended behind the old content, so everything before it is what
        // survived of the original.
        CString kept = text.Left(started);
        if (!c.trimmed)
        {
            EXPECT_EQ(0, memcmp(after.data(), original.data(), original.size())) << c.size;
            continue;
        }
        EXPECT_LE(static_cast<size_t>(kept.GetLength()) * 2, 731136u) << c.size;
        // The kept text is the original's tail and starts at a line start.
        CString originalText = AsText(original, 146);
        EXPECT_STREQ(originalText.Right(kept.GetLength()), kept);
        // The dropped part. It must end in a line break, otherwise the kept text would begin in
        // the middle of a line.
        CString before = originalText.Left(originalText.GetLength() - kept.GetLength());
        EXPECT_STREQ(L"\r\n", before.Right(2));
        // It is the longest tail that starts after a line end: starting one
        // line earlier would not fit (the first line is always dropped).
        int previousLine = before.Left(before.GetLength() - 2).ReverseFind(L'\n');
        // Negative when just the first line was dropped, as for 731137, and then there is no
        // earlier start to compare. For 900000 bytes 1688 lines go and 731054 bytes stay; one line
        // more would make 731154, above 731136.
        if (previousLine >= 0)
        {
            size_t longer = static_cast<size_t>(originalText.GetLength() - (previousLine + 1));
            EXPECT_GT(longer * 2, 731136u) << c.size;
        }
    }
}

TEST_F(LoggerTest, LongLinesAreCutAt14335Units)
{
    CString longText(L'z', 20000);
    {
        CLogger logger(L"test.log");
        LogPrintf(L"%s", longText.GetString());
        LogPrintf(L"after");
    }
    CString text = AsText(ReadBytes(LogPath()));
    int start = text.Find(L"] zzz");
    ASSERT_GT(start, 0);
    int end = text.Find(L"\r\n", start);
    // The 2 is the bracket and space before the text, so the limit counts the message without its
    // time stamp. The cut line still gets its line break, as the search for the end shows.
    EXPECT_EQ(14335, end - start - 2);
    EXPECT_GT(text.Find(L"] after\r\n"), end);
}

TEST_F(LoggerTest, UnusableDataFolderFallsBackToDocuments)
{
    // Set before the logger is built, because the path is already settled when the constructor
    // returns. The missing subfolders are not created.
    m_host->m_strFolder = m_folder.Path() + L"\\missing\\folder\\";
    CString documentsLog;
    {
        CLogger logger(L"qm_logger_fallback_test.log");
        // Copied while the logger lives, because the file is read and deleted after it is gone.
        documentsLog = logger.GetFilePath();
        EXPECT_TRUE(logger.IsOpen());
        EXPECT_EQ(-1, documentsLog.Find(L"missing"));
        LogPrintf(L"Info: fallback");
    }
    EXPECT_GE(AsText(ReadBytes(documentsLog)).Find(L"Info: fallback"), 0);
    // This file lies outside the temporary folder, so the test has to remove it itself.
    DeleteFileW(documentsLog);
}

TEST_F(LoggerTest, SecondLoggerOnSameFileUsesTheNextFolder)
{
    CLogger first(L"test.log");
    CLogger second(L"test.log");
    EXPECT_STREQ(LogPath(), first.GetFilePath());
    EXPECT_STRNE(first.GetFilePath(), second.GetFilePath());
    EXPECT_TRUE(second.IsOpen());
    CString secondPath = second.GetFilePath();
    // Closed first so that its open handle does not stand in the way of the delete; the path was
    // copied beforehand.
    second.Close();
    DeleteFileW(secondPath);
}

TEST_F(LoggerTest, NullFormatAndAssertionLines)
{
    {
        CLogger logger(L"test.log");
        // A null format must not crash: it yields the fallback line and then "<invalid address>"
        // in place of the message.
        LogPrintf(nullptr);
        LogAssertion(L"Something is off", L"AppBase", 291);
    }
    CString text = AsText(ReadBytes(LogPath()));
    EXPECT_GE(text.Find(L"] Unknown exception occured on formating following log line:\r\n"), 0);
    EXPECT_GE(text.Find(L"] <invalid address>\r\n"), 0);
    EXPECT_GE(text.Find(L"] Log Assertion Failed: Something is off. [file: AppBase, line: 291]\r\n"), 0);
}

TEST_F(LoggerTest, WithoutConnectorNothingIsLoggedButTheFinishLineIsWritten)
{
    // Held by pointer so that the host can be destroyed before the logger, the reverse of the
    // other tests.
    auto logger = std::make_unique<CLogger>(L"test.log");
    m_host.reset();
    // LogPrintf reaches the logger through the connector, so without one the line is lost. The
    // logger still has its open file and writes the finish line on destruction.
    LogPrintf(L"Info: lost");
    logger.reset();
    CString text = AsText(ReadBytes(LogPath()));
    EXPECT_EQ(-1, text.Find(L"Info: lost"));
    EXPECT_GE(text.Find(L"Application finished at"), 0);
}

namespace
{
const wchar_t kFaultChildFolder[] = L"QM_LOGGER_FAULT_FOLDER";
const wchar_t kUnreadable[] = L"Error: Unable to display log line because of either invalid pointer or missed zero terminator";
const wchar_t kFallback[] = L"Unknown exception occured on formating following log line:";

// Text that runs up to a page the process may not read, with no terminator.
LPCWSTR UnterminatedText()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Two adjacent pages, the second made unreadable below. Text ending exactly at the border
    // makes a scan for the terminator fault at once instead of running into stray zeros.
    BYTE* pPages = static_cast<BYTE*>(VirtualAlloc(nullptr, info.dwPageSize * 2, MEM_COMMIT, PAGE_READWRITE));
    if (pPages == nullptr)
    {
        return nullptr;
    }
    DWORD old = 0;
    VirtualProtect(pPages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old);
    // Eight units are 16 bytes, so with a page of 4096 bytes the text starts at offset 4080 and
    // its ninth unit would be the first unreadable one.
    wchar_t* pText = reinterpret_cast<wchar_t*>(pPages + info.dwPageSize) - 8;
    wmemset(pText, L'z', 8);
    return pText;
}

DWORD WINAPI LogBadArgumentOnThread(LPVOID)
{
    // Addresses this low are not mapped on Windows, so reading the %s argument faults inside the
    // formatting.
    LogPrintf(L"Info: thread %s", reinterpret_cast<LPCWSTR>(0x20));
    return 0;
}

void GuardedFault(void*)
{
    int* volatile pBad = reinterpret_cast<int*>(0x18); // opaque to the compiler
    *pBad = 1;
}

// Runs one guard inside another. The inner result goes out through pContext, so the caller can
// tell that the inner guard took the fault and the outer one returned normally.
void GuardedNested(void* pContext)
{
    bool* pInnerReturned = static_cast<bool*>(pContext);
    *pInnerReturned = CFaultGuard::Run(&GuardedFault, nullptr);
}

// A C++ exception instead of a memory fault; the guard is expected to report both as false.
void GuardedThrow(void*)
{
    throw 1;
}

// Lines of the log without their time stamps, from the start line on.
std::vector<CString> LoggedTexts(const CString& strLog)
{
    std::vector<CString> texts;
    int at = 0;
    while (at < strLog.GetLength())
    {
        int end = strLog.Find(L"\r\n", at);
        end = end < 0 ? strLog.GetLength() : end;
        CString line = strLog.Mid(at, end - at);
        // "[HH:MM:SS] " takes 11 units with the closing bracket at index 9. Header, start line,
        // finish line and blank lines do not fit this shape and are passed over.
        if (line.GetLength() > 11 && line[0] == L'[' && line[9] == L']')
        {
            texts.push_back(line.Mid(11));
        }
        // Steps over the two units of the line break; after a last line without one it lands
        // beyond the length and ends the loop.
        at = end + 2;
    }
    return texts;
}
} // namespace

// Runs only as the child of the test below: each log call here faults while
// formatting, which ends the process unless the logger survives it.
TEST(LoggerFaultChild, DISABLED_LogsFormattingFaults)
{
    // The parent test hands over the folder under this name; run by hand without it, the test
    // stops at the next line.
    CString folder = GetChildTestVariable(kFaultChildFolder);
    ASSERT_FALSE(folder.IsEmpty());
    FolderHost host(folder + L"\\");
    CLogger logger(L"fault.log");
    LogPrintf(L"Info: argument %s", reinterpret_cast<LPCWSTR>(0x10));
    LogPrintf(reinterpret_cast<LPCWSTR>(0x10));
    LPCWSTR pszUnterminated = UnterminatedText();
    ASSERT_NE(nullptr, pszUnterminated);
    LogPrintf(pszUnterminated);
    // A fault on a second thread shows that the protection is not tied to the thread that created
    // the logger.
    HANDLE hThread = CreateThread(nullptr, 0, &LogBadArgumentOnThread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, hThread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, 30000));
    CloseHandle(hThread);

    // Starts as true so that a later false can only come from GuardedNested having stored it.
    bool bInnerReturned = true;
    EXPECT_TRUE(CFaultGuard::Run(&GuardedNested, &bInnerReturned));
    EXPECT_FALSE(bInnerReturned);
    EXPECT_FALSE(CFaultGuard::Run(&GuardedThrow, nullptr));
    // The guard must leave the thread's last error as it was, even when the guarded function
    // faults.
    SetLastError(1234);
    EXPECT_FALSE(CFaultGuard::Run(&GuardedFault, nullptr));
    EXPECT_EQ(1234u, GetLastError());
    LogPrintf(L"Info: still logging %d", 42);
}

TEST(LoggerFault, FormattingFaultsWriteTheFallbackLinesAndLoggingGoesOn)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    EXPECT_EQ(0, RunChildTest(L"LoggerFaultChild.DISABLED_LogsFormattingFaults", kFaultChildFolder, folder.Path()));
    // Read once the child has ended, so its logger has had the chance to write the finish line.
    CString log = AsText(ReadBytes(folder.File(L"fault.log")));
    std::vector<CString> expected = {
        kFallback, L"Info: argument %s", // the raw format
        kFallback, kUnreadable,          // format pointer not readable
        kFallback, kUnreadable,          // format without terminator
        kFallback, L"Info: thread %s",   // another thread
        L"Info: still logging 42",
    };
    std::vector<CString> texts = LoggedTexts(log);
    // Asserted before the loop, which indexes both lists with one counter; the log is printed to
    // show where they part.
    ASSERT_EQ(expected.size(), texts.size()) << CStringA(log).GetString();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_STREQ(expected[i], texts[i]) << i;
    }
    EXPECT_GE(log.Find(L"---------------------- Application finished at "), 0);
}
