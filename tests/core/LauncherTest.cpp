/*
 * Checks which shell calls OpenLink and LaunchFile make, and in what order, without starting any
 * program. RecordingShell installs itself as the shell layer, writes each launch down as a line of
 * text and lets only the calls listed in m_succeeding succeed. Since a failed call leads to the
 * next method, the recorded list shows the whole fallback chain. Files, folders, moved paths and
 * registry entries come from its maps and sets, which a test fills before the call.
 */
#include "TestLogHost.h"

#include "Shared/core/Launcher.h"
#include "Shared/core/ShellLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Records every launch instead of doing it; each call fails unless told.
class RecordingShell : public CShellLayer
{
public:
    // Takes over the global shell layer for the lifetime of the object, so two of these must not
    // overlap.
    RecordingShell() { SetShellLayer(this); }
    // Removes the pointer before the object is gone; otherwise later calls would go through a
    // dangling one.
    ~RecordingShell() override { SetShellLayer(nullptr); }

    bool ShellExecuteEx(SHELLEXECUTEINFOW& info) override
    {
        std::wstring call = std::wstring(L"ex ") + Text(info.lpVerb) + L" " + Text(info.lpFile);
        // lpClass has a meaning only when this flag is set, so it is not read otherwise.
        if ((info.fMask & SEE_MASK_CLASSNAME) != 0)
        {
            call += std::wstring(L" as ") + Text(info.lpClass);
        }
        // The path must travel in lpFile alone; anything in lpParameters would mean it had been
        // split into a command line.
        EXPECT_EQ(nullptr, info.lpParameters);
        EXPECT_EQ(SW_SHOW, info.nShow);
        m_calls.push_back(call);
        // The text just recorded is also the key for success, so m_succeeding has to use exactly
        // the same wording.
        return m_succeeding.count(call) != 0;
    }

    INT_PTR ShellExecute(HWND, LPCWSTR pszVerb, LPCWSTR pszFile, int nShow) override
    {
        EXPECT_EQ(SW_SHOW, nShow);
        std::wstring call = std::wstring(L"run ") + Text(pszVerb) + L" " + Text(pszFile);
        m_calls.push_back(call);
        // ShellExecute reports success by a value above 32, so 42 passes and 2 fails; the 2 comes
        // back in the logged error codes.
        return m_succeeding.count(call) != 0 ? 42 : 2;
    }

    // A fixed code that the expected log lines repeat as error code 5.
    DWORD GetLastError() override { return 5; }
    HWND GetDesktopWindow() override { return nullptr; }
    bool FileExists(const CString& strPath) override { return m_files.count(strPath.GetString()) != 0; }
    bool FolderExists(const CString& strPath) override { return m_folders.count(strPath.GetString()) != 0; }
    CString GetMyDocumentsFolder() override { return L"C:\\Docs"; }

    CString CorrectPortablePath(const CString& strPath) override
    {
        auto it = m_moved.find(strPath.GetString());
        // A path without an entry comes back unchanged.
        return it != m_moved.end() ? CString(it->second.c_str()) : strPath;
    }

    bool ReadClassesRootDefault(const CString& strSubKey, CString& strValue) override
    {
        auto it = m_registry.find(strSubKey.GetString());
        // The value is emptied when the key is missing, so no earlier content survives a failed
        // read.
        strValue = it != m_registry.end() ? it->second.c_str() : L"";
        return it != m_registry.end();
    }

    // Makes a null verb visible as (null); building a std::wstring from a null pointer is
    // undefined.
    static const wchar_t* Text(LPCWSTR psz) { return psz != nullptr ? psz : L"(null)"; }

    std::vector<std::wstring> m_calls;
    std::set<std::wstring> m_succeeding;
    std::set<std::wstring> m_files;
    std::set<std::wstring> m_folders;
    std::map<std::wstring, std::wstring> m_moved;
    std::map<std::wstring, std::wstring> m_registry;
};

using Calls = std::vector<std::wstring>;

// Positions of the lines in the log, -1 for a missing one.
std::vector<int> FindInOrder(const CString& strLog, const std::vector<CString>& lines)
{
    std::vector<int> positions;
    for (const CString& strLine : lines)
    {
        // Find gives the first occurrence, so each line searched for should be specific enough not
        // to match an earlier entry.
        positions.push_back(strLog.Find(strLine));
    }
    return positions;
}
} // namespace

TEST(OpenLink, ChoosesWhatTheShellOpens)
{
    struct
    {
        LPCWSTR pszLink;
        LPCWSTR pszOpened;
    } cases[] = {
        {L"ann.lee@mail.example", L"run open mailto:ann.lee@mail.example"},
        {L"MAILTO:ann@mail.example", L"run open MAILTO:ann@mail.example"},
        {L"www.example.com", L"run open http://www.example.com"},
        {L"https://example.com/a?b=1", L"run open https://example.com/a?b=1"},
        {L"//server/share", L"run open //server/share"},
        {L"C:\\notes\\a.txt", L"run open C:\\notes\\a.txt"},
        {L"callto:12345", L"run open callto:12345"},
    };
    for (const auto& c : cases)
    {
        RecordingShell shell;
        // The expected call succeeds at once, so no fallback follows and the list holds exactly
        // one entry.
        shell.m_succeeding.insert(c.pszOpened);
        OpenLink(c.pszLink, nullptr);
        EXPECT_EQ(Calls({c.pszOpened}), shell.m_calls) << c.pszLink;
    }
}

TEST(OpenLink, RefusesQuotes)
{
    TestLogHost host;
    RecordingShell shell;
    for (LPCWSTR pszLink : {L"http://x.example/\" & calc", L"file://C:/a\"b.txt"})
    {
        OpenLink(pszLink, nullptr);
    }
    // The refusal comes before any method is tried, for web and file links alike.
    EXPECT_TRUE(shell.m_calls.empty());
    EXPECT_TRUE(host.LogContains(L"Error: Refused to open http://x.example/\" & calc: it contains a double quote"));
}

TEST(OpenLink, FileLinksOpenTheFile)
{
    RecordingShell shell;
    shell.m_files = {L"C:/docs/a b.txt"};
    shell.m_succeeding = {L"ex open C:/docs/a b.txt", L"ex open D:\\app\\moved.txt"};
    // The old path is not among the existing files; it opens only because the corrected path
    // replaces it.
    shell.m_moved[L"E:/gone/moved.txt"] = L"D:\\app\\moved.txt";

    OpenLink(L"file://C:/docs/a b.txt", nullptr);
    OpenLink(L"\"FILE://C:/docs/a b.txt\"", nullptr); // the closing quote is not part of the path
    OpenLink(L"file://E:/gone/moved.txt", nullptr);
    EXPECT_EQ(Calls({L"ex open C:/docs/a b.txt", L"ex open C:/docs/a b.txt", L"ex open D:\\app\\moved.txt"}),
              shell.m_calls);

    // No extension and not a folder: the whole link goes to the shell.
    shell.m_calls.clear();
    shell.m_succeeding = {L"run open file://C:/docs/readme"};
    OpenLink(L"file://C:/docs/readme", nullptr);
    EXPECT_EQ(Calls({L"run open file://C:/docs/readme"}), shell.m_calls);
}

TEST(OpenLink, FailedShellFallsBackToTheWebPageProgramThenTheFileChain)
{
    TestLogHost host;
    RecordingShell shell;
    // The extension leads to a class name, and the class to its open command. With both present,
    // the link is retried as .htm after the plain call fails.
    shell.m_registry[L".htm"] = L"htmlfile";
    shell.m_registry[L"htmlfile\\shell\\open\\command"] = L"\"C:\\b.exe\" \"%1\"";
    shell.m_succeeding = {L"ex open https://a.example as .htm"};
    OpenLink(L"https://a.example", nullptr);
    EXPECT_EQ(Calls({L"run open https://a.example", L"ex open https://a.example as .htm"}), shell.m_calls);

    shell.m_calls.clear();
    shell.m_succeeding = {L"ex open https://a.example"};
    // Without the association the .htm step makes no call, and the link goes on to the first
    // method of the file chain.
    shell.m_registry.clear();
    OpenLink(L"https://a.example", nullptr);
    EXPECT_EQ(Calls({L"run open https://a.example", L"ex open https://a.example"}), shell.m_calls);
    EXPECT_TRUE(host.LogContains(L"Warning: Failed to get the system https://a.example association."));
}

TEST(LaunchFile, FolderIsOnlyExplored)
{
    RecordingShell shell;
    shell.m_folders = {L"C:\\My Notes"};
    shell.m_succeeding = {L"run explore C:\\My Notes"};
    EXPECT_TRUE(LaunchFile(L"C:\\My Notes"));
    // The list has a single entry, so a folder skips the methods meant for files.
    EXPECT_EQ(Calls({L"run explore C:\\My Notes"}), shell.m_calls);
}

TEST(LaunchFile, EveryMethodFailingIsLoggedInOrder)
{
    TestLogHost host;
    RecordingShell shell;
    // With an association in place the second method is tried as well. m_succeeding stays empty,
    // so all five calls fail.
    shell.m_registry[L".pdf"] = L"pdffile";
    shell.m_registry[L"pdffile\\shell\\open\\command"] = L"\"C:\\v.exe\" \"%1\"";
    const CString strPath = L"C:\\a b\\%TEMP%.pdf";
    EXPECT_FALSE(LaunchFile(strPath));
    // The path goes to the shell unchanged, as the file and never expanded.
    EXPECT_EQ(Calls({L"ex open C:\\a b\\%TEMP%.pdf", L"ex open C:\\a b\\%TEMP%.pdf as .pdf",
                     L"run open C:\\a b\\%TEMP%.pdf", L"run (null) C:\\a b\\%TEMP%.pdf",
                     L"run explore C:\\a b\\%TEMP%.pdf"}),
              shell.m_calls);
    // Five failed calls give five messages, and a sixth line closes the chain. The first two carry
    // the 5 from GetLastError, the next three the 2 returned by ShellExecute.
    const std::vector<int> positions = FindInOrder(
        host.ReadLog(),
        {L"Error: Cannot launch file C:\\a b\\%TEMP%.pdf using ShellExecuteEx method. Error code = 5",
         L"Error: Cannot launch file C:\\a b\\%TEMP%.pdf using the file association (error code = 5)",
         L"Warning: Cannot launch file C:\\a b\\%TEMP%.pdf using ShellExecute method (error code = 2)",
         L"Warning: Cannot launch file C:\\a b\\%TEMP%.pdf using ShellExecute NULL method (error code = 2)",
         L"Warning: Cannot launch file C:\\a b\\%TEMP%.pdf using ShellExecute Explore method (error code = 2)",
         L"Error: Cannot launch file C:\\a b\\%TEMP%.pdf. I give up..."});
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // Checked first and fatally, because a missing line has position -1 and would make the
        // order check meaningless.
        ASSERT_GE(positions[i], 0) << i << "\n" << host.ReadLog().GetString();
        if (i > 0)
        {
            EXPECT_GT(positions[i], positions[i - 1]) << i;
        }
    }
}

TEST(LaunchFile, StopsAtTheFirstSuccessAndRefusesQuotes)
{
    TestLogHost host;
    RecordingShell shell;
    // Only the plain open call succeeds, so the two methods after it must not appear.
    shell.m_succeeding = {L"run open C:\\x.txt"};
    EXPECT_TRUE(LaunchFile(L"C:\\x.txt"));
    // No association for .txt: the association step makes no call.
    EXPECT_EQ(Calls({L"ex open C:\\x.txt", L"run open C:\\x.txt"}), shell.m_calls);
    EXPECT_TRUE(host.LogContains(L"Error: Failed to get the .txt registry association - HKCR entry doesn't exists."));

    shell.m_calls.clear();
    EXPECT_FALSE(LaunchFile(L"C:\\x.txt\" /evil"));
    EXPECT_TRUE(shell.m_calls.empty());
}

TEST(GetAssociationCommand, RemovesThePlaceholder)
{
    RecordingShell shell;
    shell.m_registry[L".one"] = L"t1";
    shell.m_registry[L"t1\\shell\\open\\command"] = L"\"C:\\p.exe\" \"%1\" /x";
    shell.m_registry[L".two"] = L"t2";
    shell.m_registry[L"t2\\shell\\open\\command"] = L"C:\\p.exe %1 %1";
    shell.m_registry[L".three"] = L"t3";
    // The quotes around %1 go with it, and the spaces on both sides remain, which leaves two in a
    // row.
    EXPECT_STREQ(L"\"C:\\p.exe\"  /x", GetAssociationCommand(L"one").GetString());
    // The extension may be given with or without its dot.
    EXPECT_STREQ(L"\"C:\\p.exe\"  /x", GetAssociationCommand(L".one").GetString());
    // Only the first %1 is removed; the second stays in the text.
    EXPECT_STREQ(L"C:\\p.exe  %1", GetAssociationCommand(L"two").GetString());
    // Here the class has no open command, and .four has no entry at all; both give an empty text.
    EXPECT_STREQ(L"", GetAssociationCommand(L"three").GetString());
    EXPECT_STREQ(L"", GetAssociationCommand(L"four").GetString());
    EXPECT_TRUE(shell.m_calls.empty());
}

TEST(ExpandEnvironmentVariables, GrowsPastTheFirstBuffer)
{
    // The expanded text is 402 characters long, 400 from the value and two brackets, far more than
    // the short input.
    const std::wstring value(400, L'v');
    SetEnvironmentVariableW(L"QM_LAUNCHER_TEST", value.c_str());
    EXPECT_STREQ((L"<" + value + L">").c_str(), ExpandEnvironmentVariables(L"<%QM_LAUNCHER_TEST%>").GetString());
    // Deletes the variable, which keeps the process environment as it was and sets up the next
    // check: an unknown name stays in the text, percent signs included.
    SetEnvironmentVariableW(L"QM_LAUNCHER_TEST", nullptr);
    EXPECT_STREQ(L"%QM_LAUNCHER_TEST%", ExpandEnvironmentVariables(L"%QM_LAUNCHER_TEST%").GetString());
}
