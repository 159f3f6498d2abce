// The update check of a real program run against a loopback update server:
// the automatic check after the delayed start, ignoring the found version,
// and a manual check after a restart.
#include "tests/core/LoopbackHttpServer.h"

#include "DataFileBuilder.h"
#include "ProgramDriver.h"
#include "ProgramIds.h"

#include "Shared/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ProgramIds;

namespace
{
const UINT kHelpUpdatesCheck = 2832;
const wchar_t kCheckDlgClass[] = L"QmCheckForUpdatesDlg";
const wchar_t kAvailableDlgClass[] = L"QmUpdateAvailableDlg";
// The test finds the check box by this caption, so the text has to match the dialog's letter for
// letter.
const wchar_t kIgnoreCaption[] = L"Do not tell me about this version again in automatic checks";

// Wraps notice lines the way the server's reply carries them: Base64 between "Transmit[" and "]".
// The Base64 alphabet has no square bracket, so the closing one is unmistakable even if the lines
// hold some. The encoded text is read back up to its terminating null.
std::string NoticeBlock(const std::string& lines)
{
    std::vector<wchar_t> text(Base64EncodedLength(lines.size()));
    Base64Encode(text.data(), lines.data(), lines.size());
    return "Transmit[" + std::string(CStringA(text.data()).GetString()) + "]";
}

// Points the program's update check at the server while it lives.
class CheckerAddress
{
public:
    // A process gets its environment when it is created, so this object has to exist before the
    // program is started.
    explicit CheckerAddress(const std::wstring& strUrl)
    {
        ::SetEnvironmentVariableW(L"QM_UPDATE_CHECK_URL", strUrl.c_str());
    }
    // A null value removes the variable, so later tests in this process do not inherit the
    // address.
    ~CheckerAddress() { ::SetEnvironmentVariableW(L"QM_UPDATE_CHECK_URL", nullptr); }
};

// A hidden window counts as gone just like a destroyed one. The state is asked once more after the
// loop, so a window that closes during the last pause still gives true.
bool WaitGone(HWND hWnd, DWORD nMilliseconds)
{
    const DWORD nStart = ::GetTickCount();
    while (::IsWindow(hWnd) && ::IsWindowVisible(hWnd) && ::GetTickCount() - nStart < nMilliseconds)
    {
        ::Sleep(50);
    }
    return !::IsWindow(hWnd) || !::IsWindowVisible(hWnd);
}
} // namespace

TEST(UpdateJourney, AutomaticCheckIgnoreThisVersionAndManualCheckAfterRestart)
{
    ProgramDriver driver;
    ASSERT_TRUE(driver.IsReady());
    LoopbackHttpServer server(8, 120000);
    ASSERT_TRUE(server.IsListening());
    // The two addresses differ on purpose: the download is https, the news page plain http, which
    // the log check below expects to be dropped.
    server.SetReply("/update/check", "Result:[Success] UpdateAvailable VersionStrFull:[2.18 build 1500] "
                                     "UpdateType:[Major] VersionBuild:[1500] DownloadURL:[https://dl.test/get] "
                                     "WhatsNewURL:[http://dl.test/new] " +
                                         NoticeBlock("ID:12|>MSG:Hello from the server|>URL:https://n.test/|>END."));
    // Declared after the server, so the variable is removed before the server ends.
    CheckerAddress address(server.Url(L"/update/check"));
    {
        // The inner scope ends the builder before the program opens the same file.
        DataFileBuilder builder(driver.DataFile());
        builder.AddNote(builder.Root(), L"Note", L"text");
    }
    // A portable installation checks on starts 5, 9, ...; the first start long ago.
    ASSERT_TRUE(driver.WritePrefs(L"AIDCounter=4\r\nInternetCheckForAutoUpdate=true\r\n"
                                  L"FirstStartDateTime=45000\r\nLastCheckForUpdatesDateTime=0\r\n"));
    // With 4 stored, this run stands for start 5, a checking one. The restart further down would
    // be start 6, which is not, so its request can come only from the menu command.
    ASSERT_TRUE(driver.Start());

    // The delayed start comes after two idle minutes.
    ASSERT_TRUE(driver.SetClockOffset(300));
    // The clock was moved ahead first, so the timer fired by hand finds the idle time already past
    // and the test need not wait for it.
    driver.FireTimer(kTimerDelayedStart);
    HWND hAvailable = driver.WaitForTopLevel(kAvailableDlgClass, 20000);
    ASSERT_NE(nullptr, hAvailable) << CStringA(driver.ReadLog()).GetString();
    // FindWindowExW looks at direct children only, so the box has to sit directly on the dialog.
    HWND hIgnore = ::FindWindowExW(hAvailable, nullptr, nullptr, kIgnoreCaption);
    ASSERT_NE(nullptr, hIgnore);
    ::SendMessageW(hIgnore, BM_CLICK, 0, 0);
    ::PostMessageW(hAvailable, WM_COMMAND, IDCANCEL, 0);
    // The click was sent and so handled before the cancel was posted. Cancelling still keeps the
    // tick, as the stored version below shows.
    ASSERT_TRUE(WaitGone(hAvailable, 10000));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // This parameter tells the automatic check from the manual one, whose request must lack it.
    EXPECT_NE(std::string::npos, requests[0].find("&silent_mode=true"));
    ASSERT_EQ(0, driver.Close());

    const CString log = driver.ReadLog();
    EXPECT_NE(-1, log.Find(L"Info: Check for update thread is started"));
    // No scanner manager in this installation.
    EXPECT_NE(-1, log.Find(L"Error: Cannot load TWAIN scanner driver. Scanner finctionality is distabled."));
    EXPECT_NE(-1, log.Find(L"dropped (not https): http://dl.test/new"));
    // The whole version text from the reply is stored, not the build number 1500 alone.
    EXPECT_STREQ(L"2.18 build 1500", driver.ReadPref(L"AppVerToIgnoreOnCheckingUpdates").GetString());
    EXPECT_FALSE(driver.ReadPref(L"LastCheckForUpdatesDateTime").IsEmpty());
    // The preference was written as 0 before the start, so another value shows that the check
    // stored its time. An empty value would also differ from 0, hence the separate test above.
    EXPECT_NE(L"0", driver.ReadPref(L"LastCheckForUpdatesDateTime"));
    EXPECT_FALSE(driver.ReadPref(L"GLOBAL_SEARCH_HASH").IsEmpty()) << "the notices are stored";

    // After a restart the manual check still shows the ignored version, with
    // its box ticked; the choice stays.
    ASSERT_TRUE(driver.Start());
    driver.PostCommand(kHelpUpdatesCheck);
    HWND hCheck = driver.WaitForTopLevel(kCheckDlgClass, 10000);
    ASSERT_NE(nullptr, hCheck);
    ::PostMessageW(hCheck, WM_COMMAND, IDOK, 0);
    hAvailable = driver.WaitForTopLevel(kAvailableDlgClass, 20000);
    ASSERT_NE(nullptr, hAvailable) << CStringA(driver.MessageBoxTexts()).GetString();
    ::PostMessageW(hAvailable, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitGone(hAvailable, 10000));
    EXPECT_TRUE(WaitGone(hCheck, 10000)) << "a successful check closes the dialog";
    // The server outlives the restart and its list goes on: one automatic request, then one
    // manual.
    EXPECT_EQ(2u, server.Requests().size());
    EXPECT_EQ(std::string::npos, server.Requests()[1].find("silent_mode"));
    ASSERT_EQ(0, driver.Close());
    // The second dialog was cancelled with its box untouched, so the ignored version must be
    // unchanged.
    EXPECT_STREQ(L"2.18 build 1500", driver.ReadPref(L"AppVerToIgnoreOnCheckingUpdates").GetString());
}
