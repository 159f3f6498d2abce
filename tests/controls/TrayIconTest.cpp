/*
 * Follows a tray icon through its life: the constructor adds it, SetTooltip changes it and the
 * destructor removes it. In all tests but the last a recorder takes the place of the shell; it
 * keeps the calls and the last record sent, and can be told to fail a number of calls. It is
 * declared before the icon so that it also sees the removal. The last test talks to the real shell
 * and judges by the log.
 */
#include "ControlTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/TrayIcon.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TrayIconTest, AddsWithTheRecordAndTipRules)
{
    CShellRecorder shell;
    CTestHostWnd owner;
    ASSERT_TRUE(owner.CreateHost(10, 10, 50, 50));
    {
        CTrayIcon icon(&owner, CString());
        ASSERT_EQ(std::vector<DWORD>({NIM_ADD}), shell.m_trayCalls);
        EXPECT_EQ(owner.GetSafeHwnd(), shell.m_lastTray.hWnd);
        EXPECT_EQ(0x826u, shell.m_lastTray.uID);
        EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON), shell.m_lastTray.uFlags); // no tip when empty
        EXPECT_EQ(UWM_TRAY_NOTIFY, shell.m_lastTray.uCallbackMessage);
        EXPECT_EQ(sizeof(NOTIFYICONDATAW), shell.m_lastTray.cbSize);
    }
    EXPECT_EQ(std::vector<DWORD>({NIM_ADD, NIM_DELETE}), shell.m_trayCalls);

    shell.m_trayCalls.clear();
    const CString strLong(L'x', 200);
    CTrayIcon icon(&owner, strLong);
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), shell.m_lastTray.uFlags);
    // The tip field of the record holds 128 characters including the terminating zero, so 127 of
    // the 200 remain.
    EXPECT_EQ(CString(L'x', 127), CString(shell.m_lastTray.szTip));
    icon.SetTooltip(strLong); // the same text cut: nothing sent
    icon.SetTooltip(CString(L'x', 127));
    // The comparison is made with the shortened text, so neither call reaches the shell and the
    // add stays the sole entry.
    EXPECT_EQ(1u, shell.m_trayCalls.size());
    icon.SetTooltip(L"3 alarms");
    ASSERT_EQ(std::vector<DWORD>({NIM_ADD, NIM_MODIFY}), shell.m_trayCalls);
    EXPECT_EQ(CString(L"3 alarms"), CString(shell.m_lastTray.szTip));
    EXPECT_NE(0u, shell.m_lastTray.uFlags & NIF_TIP);
    // NIF_TIP has to stay set when the text is emptied, as the shell would otherwise ignore the
    // field and go on showing the old tip.
    icon.SetTooltip(CString());
    EXPECT_EQ(CString(), CString(shell.m_lastTray.szTip));
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), shell.m_lastTray.uFlags); // flags stay
}

namespace
{
// Counts the places where the text occurs. The search resumes one character after each hit, and
// the loop ends when Find returns -1.
int CountInLog(const TestLogHost& host, LPCWSTR pszLine)
{
    const CString strLog = host.ReadLog();
    int nLines = 0;
    for (int n = strLog.Find(pszLine); n >= 0; n = strLog.Find(pszLine, n + 1))
    {
        ++nLines;
    }
    return nLines;
}
} // namespace

// A call is tried up to ten times; only a call that failed them all leaves
// one line in the log, however many attempts it took.
TEST(TrayIconTest, EachCallIsTriedTenTimesAndAFailedCallLoggedOnce)
{
    TestLogHost host;
    CShellRecorder shell;
    const LPCWSTR pszAddFailed = L"Error: Cannot insert system tray icon. Error code: 1400";
    struct Case
    {
        int nFailures;
        size_t nCalls;
        int nLogLines;
        bool bAdded;
    };
    // With 3 failures the fourth call succeeds and nothing is logged. With 10 all attempts are
    // used up, and with 25 the icon also gives up after ten.
    for (const Case& c : {Case{3, 4, 0, true}, Case{10, 10, 1, false}, Case{25, 10, 1, false}})
    {
        shell.m_trayCalls.clear();
        shell.m_nTrayFailures = c.nFailures;
        // The log grows from case to case, so only the difference to the earlier count belongs to
        // this icon.
        const int nBefore = CountInLog(host, pszAddFailed);
        auto pIcon = std::make_unique<CTrayIcon>(nullptr, L"tip");
        EXPECT_EQ(c.nCalls, shell.m_trayCalls.size()) << c.nFailures;
        EXPECT_EQ(c.nLogLines, CountInLog(host, pszAddFailed) - nBefore) << c.nFailures;
        EXPECT_EQ(c.bAdded, pIcon->IsAdded()) << c.nFailures;
        // The case with 25 leaves failures unused. They are dropped before the icon is destroyed
        // at the end of the pass, so the removal of an added icon succeeds.
        shell.m_nTrayFailures = 0;
    }
    shell.m_trayCalls.clear();
    shell.m_nTrayFailures = 0;
    {
        CTrayIcon icon(nullptr, L"a");
        shell.m_nTrayFailures = 10;
        icon.SetTooltip(L"b");
        // The update has used up its ten failures; ten more are needed for the removal by the
        // destructor.
        shell.m_nTrayFailures = 10;
    }
    // One successful add, ten attempts to update and ten to remove.
    EXPECT_EQ(21u, shell.m_trayCalls.size());
    EXPECT_EQ(1, CountInLog(host, L"Error: Cannot update system tray icon. Error code: 1400"));
    EXPECT_EQ(1, CountInLog(host, L"Error: Cannot remove system tray icon. Error code: 1400"));
}

// A desktop without a notification area: the icon's whole life leaves one
// line, and what the shell never took is neither changed nor removed.
TEST(TrayIconTest, AnIconTheShellRefusedIsLoggedOnceForItsWholeLife)
{
    TestLogHost host;
    CShellRecorder shell;
    shell.m_nTrayFailures = 1000;
    {
        CTrayIcon icon(nullptr, L"tip");
        icon.SetTooltip(L"other tip");
        icon.SetTooltip(L"third tip");
        // The new tip is still kept in the icon's own record, although it was never sent.
        EXPECT_EQ(CString(L"third tip"), CString(icon.GetData().szTip));
    }
    // All ten calls belong to the failed add; the two tips and the destructor sent nothing.
    EXPECT_EQ(10u, shell.m_trayCalls.size());
    EXPECT_EQ(1, CountInLog(host, L"system tray icon")) << host.ReadLog().GetString();
}

TEST(TrayIconTest, RealShellTakesAddModifyAndDelete)
{
    TestLogHost host;
    CTestHostWnd owner;
    ASSERT_TRUE(owner.CreateHost(10, 10, 50, 50));
    {
        CTrayIcon icon(&owner, L"First tip");
        icon.SetTooltip(L"Second tip");
    }
    // The real shell offers no record to inspect, so the test relies on the rule that a failed
    // call leaves a line with these words.
    EXPECT_FALSE(host.LogContains(L"system tray icon")) << host.ReadLog().GetString();
}
