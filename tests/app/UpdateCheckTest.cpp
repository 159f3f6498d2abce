/*
 * Checks the update query from the request line to its effects: the updates handed over, the
 * message boxes, the stored notices and the date of the last check. The fixture points
 * RunUpdateQuery at a loopback server with a prepared reply, and Query collects what would be
 * shown in m_shown. Boxes go to a global through a hook, because the hook is a plain function. The
 * last two tests run the same request on CCheckForUpdatesThread, which posts a message to a window
 * and keeps the reply until TakeReply fetches it.
 */
#include "tests/core/LoopbackHttpServer.h"

#include "app/core/Prefs.h"
#include "app/core/UpdateServer.h"
#include "app/integration/CheckForUpdatesThread.h"
#include "app/integration/ServerNotifications.h"
#include "app/integration/UpdateCheck.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Base64.h"
#include "Shared/core/HttpClient.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/core/TestLogHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Values stand in brackets after their names, while UpdateAvailable is a bare word. Several tests
// append further fields to this text or compare against its values.
const char kUpdateReply[] = "Result:[Success] UpdateAvailable VersionStrFull:[2.18 build 1500] UpdateType:[Major] "
                            "VersionBuild:[1500] DownloadURL:[https://dl.test/get] WhatsNewURL:[https://dl.test/new]";

std::vector<CString> g_boxes;

int RecordBox(const CString& strText, UINT, const CString&)
{
    g_boxes.push_back(strText);
    return IDOK;
}

// Wraps notice lines the way a reply carries them, as Base64 inside Transmit[...]. The encoded
// length has to include the terminating zero, because CStringA reads the buffer as a
// zero-terminated string.
std::string Block(const std::string& lines)
{
    std::vector<wchar_t> text(Base64EncodedLength(lines.size()));
    Base64Encode(text.data(), lines.data(), lines.size());
    return "Transmit[" + std::string(CStringA(text.data()).GetString()) + "]";
}

// The product preferences, a loopback update server, message boxes recorded
// and the shown updates collected.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsListening());
        // The module has to exist before Load runs. Load finds it by the language name given here,
        // which differs from the file name.
        WriteLanguageModule(m_host.Folder().File(L"English.lng"), L"English (Default)",
                            L"COMMON_SERVER_COMMUNICATON_ERROR=Server error: ^R\r\n"
                            L"CHECKUPDATES_DLG_YOU_HAVE_LATEST_VER_MSG=You have the latest version.\r\n"
                            L"MAIN_WND_STATUS_UPDATE_NOTIFICATION=New version:\r\n"
                            L"MAIN_WND_STATUS_ENDING_CLICK_FOR_DETAILS=Click for details.\r\n");
        m_pLanguage = std::make_unique<CLanguage>(m_host.Folder().Path() + L"\\");
        ASSERT_TRUE(m_pLanguage->Load(L"English (Default)"));
        CProductPrefsParts parts;
        // Notices() casts to this concrete type, so the preferences must be built with a
        // CServerNotifications object.
        parts.m_pServerNotices = std::make_unique<CServerNotifications>();
        m_pPrefs = std::make_unique<CPrefs>(std::move(parts));
        g_boxes.clear();
        SetAppMessageBoxHook(&RecordBox);
        // The timeout outlives the fixture, so TearDown puts the old value back. The short 1500 ms
        // makes the slow reply of 4000 ms fail quickly.
        m_nSavedTimeout = GetHttpTimeoutMs();
        SetHttpTimeoutMs(1500);
    }

    void TearDown() override
    {
        SetAppMessageBoxHook(nullptr);
        SetHttpTimeoutMs(m_nSavedTimeout);
    }

    CString Checker() const { return m_server.Url(L"/update/check").c_str(); }

    // Runs one query on the calling thread, so the tests can read m_shown and g_boxes as soon as
    // it returns. A silent query stands for an automatic check, the other kind for a manual one.
    bool Query(bool bSilent, bool bBeta = false)
    {
        return RunUpdateQuery(bBeta, Checker(), CRunningVersion(), bSilent,
                              [this](const CUpdateHandOver& handOver) { m_shown.push_back(handOver); });
    }

    // The reference stays valid as long as m_pPrefs, which owns the notices.
    CServerNotifications& Notices() { return *static_cast<CServerNotifications*>(m_pPrefs->GetServerNotices()); }

    // Members are destroyed in reverse order, so the preferences and the server go before the
    // language and the log folder.
    TestLogHost m_host;
    std::unique_ptr<CLanguage> m_pLanguage;
    LoopbackHttpServer m_server{16, 60000};
    std::unique_ptr<CPrefs> m_pPrefs;
    std::vector<CUpdateHandOver> m_shown;
    DWORD m_nSavedTimeout = 0;
};
} // namespace

TEST_F(UpdateCheckTest, QueryCarriesVersionBetaWishAndSilenceButNoNoteData)
{
    m_server.SetReply("/update/check", "Result:[Success]");
    ASSERT_TRUE(Query(true, true));
    ASSERT_TRUE(Query(false, false));
    const std::vector<std::string> requests = m_server.Requests();
    ASSERT_EQ(2u, requests.size());
    // The running version is 2.17 build 1410, sent here as separate numbers and further on joined
    // as 2.17.1410.
    EXPECT_NE(std::string::npos,
              requests[0].find("GET /update/check?ver_major=2&ver_minor=17&build=1410&want_beta=1&"));
    EXPECT_NE(std::string::npos, requests[0].find("&silent_mode=true"));
    EXPECT_NE(std::string::npos, requests[1].find("&want_beta=0&"));
    // Searched without a value, so a manual check that sent the parameter with some other value
    // would fail as well.
    EXPECT_EQ(std::string::npos, requests[1].find("silent_mode"));
    for (const std::string& request : requests)
    {
        EXPECT_NE(std::string::npos, request.find("&appname=Quillmarsh&app_ver=2.17.1410"));
        EXPECT_EQ(std::string::npos, request.find("volume=")) << "item counts of the open file are not sent";
        EXPECT_EQ(std::string::npos, request.find("sk4=")) << "the skin is not sent";
    }
}

TEST_F(UpdateCheckTest, ReplyFixtures)
{
    struct Case
    {
        const char* pszName;
        std::string body;
        bool bSilent;
        bool bResult;
        size_t nShown;
        size_t nBoxes;
        const wchar_t* pszBoxPart;
    };
    // The columns after the body are the silent flag, the expected result, the updates shown, the
    // boxes and a part of the box text. A manual check always answers the user, with an update or
    // a box, while an automatic one never opens a box. StatusBar keeps an update out of the
    // automatic display only.
    const Case cases[] = {
        {"no update, manual", "Result:[Success]", false, true, 0, 1, L"latest version"},
        {"no update, automatic", "Result:[Success]", true, true, 0, 0, L""},
        {"update, automatic", kUpdateReply, true, true, 1, 0, L""},
        {"update, manual", kUpdateReply, false, true, 1, 0, L""},
        {"status bar only, automatic", std::string(kUpdateReply) + " NotificationType:[StatusBar]", true, true, 0, 0,
         L""},
        {"status bar only, manual", std::string(kUpdateReply) + " NotificationType:[StatusBar]", false, true, 1, 0,
         L""},
        {"garbage, manual", "<html><head></head><body>Oops: 100% down</body></html>", false, false, 0, 1,
         L"Oops: 100_ down"},
        {"garbage, automatic", "no such thing", true, false, 0, 0, L""},
    };
    for (const Case& c : cases)
    {
        m_shown.clear();
        g_boxes.clear();
        // Set back to zero, or a date stored by an earlier case would hide that a failed check
        // leaves it alone.
        m_pPrefs->m_dLastCheckForUpdatesDateTime = 0.0;
        m_server.SetReply("/update/check", c.body);
        EXPECT_EQ(c.bResult, Query(c.bSilent)) << c.pszName;
        EXPECT_EQ(c.nShown, m_shown.size()) << c.pszName;
        // This must stop the test on a mismatch, because the next lines index g_boxes[0].
        ASSERT_EQ(c.nBoxes, g_boxes.size()) << c.pszName;
        if (c.nBoxes > 0)
        {
            // The garbage case expects 100_ for 100%: the percent sign is replaced and the tags
            // are gone before the text is shown.
            EXPECT_NE(-1, g_boxes[0].Find(c.pszBoxPart)) << c.pszName << ": " << CStringA(g_boxes[0]).GetString();
            EXPECT_EQ(-1, g_boxes[0].Find(L"<body>")) << c.pszName;
        }
        // The date is stored exactly when the query succeeds, whether or not an update was found.
        EXPECT_EQ(c.bResult, m_pPrefs->m_dLastCheckForUpdatesDateTime > 0.0) << c.pszName;
    }
}

TEST_F(UpdateCheckTest, FoundUpdateIsHandedOverAndNoticed)
{
    m_server.SetReply("/update/check", kUpdateReply);
    ASSERT_TRUE(Query(true));
    ASSERT_EQ(1u, m_shown.size());
    // Join puts the offered version first, then the running version, the type, the download
    // address and the address of the news.
    EXPECT_STREQ(L"2.18 build 1500::2.17 build 1410::Major::https://dl.test/get::https://dl.test/new",
                 m_shown[0].Join().GetString());
    ASSERT_EQ(1, Notices().m_notices.GetSize());
    // The notice made from an update has the id -1 and takes its expiry build from VersionBuild,
    // here 1500.
    EXPECT_EQ(-1, Notices().m_notices[0].m_nId);
    EXPECT_EQ(1500, Notices().m_notices[0].m_nExpiryBuild);
    EXPECT_STREQ(L"https://dl.test/new", Notices().m_notices[0].m_strLink);
    EXPECT_NE(-1, Notices().m_notices[0].m_strText.Find(L"2.18 build 1500"));
}

TEST_F(UpdateCheckTest, IgnoredVersionStaysSilentOnlyInAutomaticChecks)
{
    // The ignored version is compared with the whole VersionStrFull text, build included. The
    // manual check disregards it, so m_shown goes from 0 to 1, and then to 2 once another version
    // is ignored.
    m_pPrefs->m_strAppVerToIgnoreOnCheckingUpdates = L"2.18 build 1500";
    m_server.SetReply("/update/check", kUpdateReply);
    ASSERT_TRUE(Query(true));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(1, Notices().m_notices.GetSize()) << "the status bar notice is still added";
    ASSERT_TRUE(Query(false));
    EXPECT_EQ(1u, m_shown.size());

    // Another version is shown again.
    m_pPrefs->m_strAppVerToIgnoreOnCheckingUpdates = L"2.17 build 1450";
    ASSERT_TRUE(Query(true));
    EXPECT_EQ(2u, m_shown.size());
}

TEST_F(UpdateCheckTest, BetaReplyIsShownLikeAnyUpdate)
{
    m_server.SetReply("/update/check", "Result:[Success] UpdateAvailable VersionStrFull:[2.19 beta 3] "
                                       "UpdateType:[Beta] VersionBuild:[1530] DownloadURL:[https://dl.test/beta]");
    ASSERT_TRUE(Query(true, true));
    ASSERT_EQ(1u, m_shown.size());
    EXPECT_STREQ(L"Beta", m_shown[0].m_strUpdateType);
    EXPECT_TRUE(m_shown[0].m_strWhatsNewUrl.IsEmpty());
    EXPECT_STREQ(L"https://dl.test/beta", Notices().m_notices[0].m_strLink) << "the download page when no what's new";
}

TEST_F(UpdateCheckTest, AddressesOtherThanHttpsAreDropped)
{
    // The reply starts with a plain Success and has no VersionBuild, yet it counts as an update.
    // Losing both addresses does not suppress it: it is shown and noticed with empty links.
    m_server.SetReply("/update/check",
                      "Success UpdateAvailable VersionStrFull:[2.18] DownloadURL:[http://dl.test/get] "
                      "WhatsNewURL:[file:///C:/Windows/system32/calc.exe]");
    ASSERT_TRUE(Query(true));
    ASSERT_EQ(1u, m_shown.size());
    EXPECT_TRUE(m_shown[0].m_strDownloadUrl.IsEmpty());
    EXPECT_TRUE(m_shown[0].m_strWhatsNewUrl.IsEmpty());
    EXPECT_TRUE(Notices().m_notices[0].m_strLink.IsEmpty());
    EXPECT_NE(-1, m_host.ReadLog().Find(L"dropped (not https): http://dl.test/get"));
}

TEST_F(UpdateCheckTest, OversizedAndSlowRepliesFailAsCommunicationErrors)
{
    m_server.SetReply("/big", std::string(40u * 1024 * 1024, 'S'));
    m_server.SetReply("/slow-check", "Result:[Success]", 4000);
    for (const wchar_t* pszPath : {L"/big", L"/slow-check"})
    {
        g_boxes.clear();
        const CString strChecker = m_server.Url(pszPath).c_str();
        // The query is not silent, so the failure opens a box. No update can be handed over from
        // these replies, which is why the callback may be null.
        EXPECT_FALSE(RunUpdateQuery(false, strChecker, CRunningVersion(), false, nullptr)) << CStringA(pszPath);
        ASSERT_EQ(1u, g_boxes.size());
        EXPECT_NE(-1, g_boxes[0].Find(L"HTTP_COMMUNICATION_ERROR")) << CStringA(g_boxes[0]).GetString();
        // The limit keeps a large reply body from ending up in the box.
        EXPECT_LT(g_boxes[0].GetLength(), 600);
    }
    EXPECT_EQ(0.0, m_pPrefs->m_dLastCheckForUpdatesDateTime);
}

TEST_F(UpdateCheckTest, ReplyTextIsLoggedAsTextNotAsFormat)
{
    // If this text were used as a printf format, it would consume arguments that nobody passed.
    // Each percent sign becomes an underscore in the log, and the query fails because the reply
    // reports no success.
    m_server.SetReply("/update/check", "%s%s%n%x %d");
    EXPECT_FALSE(Query(true));
    EXPECT_NE(-1, m_host.ReadLog().Find(L"_s_s_n_x _d"));
}

TEST_F(UpdateCheckTest, NoticeBlockOfTheReplyIsStored)
{
    // The |> marks separate the fields of a notice. The reply announces no update, so the one
    // stored notice can only come from the block.
    m_server.SetReply("/update/check", "Result:[Success] " + Block("ID:5|>MSG:Server says hi|>URL:https://n.test/5|>END."));
    ASSERT_TRUE(Query(true));
    ASSERT_EQ(1, Notices().m_notices.GetSize());
    EXPECT_STREQ(L"Server says hi", Notices().m_notices[0].m_strText);
}

TEST(UpdateCheckerAddress, HttpsUnlessALoopbackTestAddressIsSet)
{
    struct Case
    {
        const wchar_t* pszVariable;
        bool bTaken;
    };
    // Only a plain loopback host is taken. The third address merely begins like one, its host
    // being a longer name, so a prefix comparison would accept it wrongly. In the fourth the part
    // before the @ is user information and the host comes after it. Null removes the variable,
    // which leads to the built-in https address.
    const Case cases[] = {
        {L"http://127.0.0.1:8080/update/check", true},
        {L"http://example.test/update/check", false},
        {L"http://127.0.0.1.evil.test/update/check", false},
        {L"http://127.0.0.1:80@evil.test/x", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
    {
        ::SetEnvironmentVariableW(L"QM_UPDATE_CHECK_URL", c.pszVariable);
        const CString strAddress = GetUpdateCheckerAddress();
        if (c.bTaken)
        {
            EXPECT_STREQ(c.pszVariable, strAddress);
        }
        else
        {
            EXPECT_EQ(L"https://" + GetUpdateServerHost() + L"/update/check", strAddress)
                << (c.pszVariable != nullptr ? CStringA(c.pszVariable).GetString() : "");
        }
    }
    ::SetEnvironmentVariableW(L"QM_UPDATE_CHECK_URL", nullptr);
}

namespace
{
// A message-only window to receive the thread's report.
class ReportWindow
{
public:
    // The system class STATIC spares a registration of its own, and a message-only window never
    // appears on screen.
    ReportWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    ~ReportWindow() { ::DestroyWindow(m_hWnd); }

    // Waits for the report message; false when none came in time.
    bool WaitForReport(DWORD nMilliseconds) const
    {
        const DWORD nStart = ::GetTickCount();
        MSG msg;
        while (::GetTickCount() - nStart < nMilliseconds)
        {
            // The filter takes just this message and leaves others queued. Since it is removed, a
            // second wait needs a second report. The call must come from the thread that created
            // the window, because PeekMessageW reads only that thread's queue.
            if (::PeekMessageW(&msg, m_hWnd, UWM_UPDATE_CHECK_DONE, UWM_UPDATE_CHECK_DONE, PM_REMOVE))
            {
                return true;
            }
            ::Sleep(20);
        }
        return false;
    }

    HWND m_hWnd;
};
} // namespace

TEST_F(UpdateCheckTest, ThreadReportsItsReplyOnceAndOneRunsAtATime)
{
    if (!IsInternetAvailable())
    {
        GTEST_SKIP() << "the system reports no connection: the automatic check does not start";
    }
    // The delay of 500 ms keeps the first thread busy while the second Start is tried, which must
    // be refused.
    m_server.SetReply("/update/check", kUpdateReply, 500);
    ReportWindow window;
    ASSERT_TRUE(CCheckForUpdatesThread::Start(window.m_hWnd, false, Checker(), L"Quillmarsh", CRunningVersion()));
    EXPECT_FALSE(CCheckForUpdatesThread::Start(window.m_hWnd, false, Checker(), L"Quillmarsh", CRunningVersion()));
    ASSERT_TRUE(window.WaitForReport(10000));
    CString strReply;
    ASSERT_TRUE(CCheckForUpdatesThread::TakeReply(strReply));
    EXPECT_NE(-1, strReply.Find(L"2.18 build 1500"));
    // The first TakeReply emptied the slot, so the same reply cannot be handled twice.
    EXPECT_FALSE(CCheckForUpdatesThread::TakeReply(strReply));
    // The report can arrive before the thread has ended, so IsRunning is asked only after this
    // wait.
    CCheckForUpdatesThread::StopAndWait(5000);
    EXPECT_FALSE(CCheckForUpdatesThread::IsRunning());
    EXPECT_EQ(0.0, m_pPrefs->m_dLastCheckForUpdatesDateTime) << "the thread writes no preferences";
    EXPECT_NE(std::string::npos, m_server.Requests()[0].find("&silent_mode=true"));
}

TEST_F(UpdateCheckTest, ReplyAfterTheWindowClosedIsDropped)
{
    if (!IsInternetAvailable())
    {
        GTEST_SKIP() << "the system reports no connection: the automatic check does not start";
    }
    // With 800 ms of delay the reply is still on its way when StopAndWait is called right after
    // the start.
    m_server.SetReply("/update/check", kUpdateReply, 800);
    ReportWindow window;
    ASSERT_TRUE(CCheckForUpdatesThread::Start(window.m_hWnd, false, Checker(), L"Quillmarsh", CRunningVersion()));
    CCheckForUpdatesThread::StopAndWait(10000);
    EXPECT_FALSE(CCheckForUpdatesThread::IsRunning());
    // The thread is already finished here, so a short wait is enough to show that it posted
    // nothing. The reply must not be left for TakeReply either.
    EXPECT_FALSE(window.WaitForReport(300));
    CString strReply;
    EXPECT_FALSE(CCheckForUpdatesThread::TakeReply(strReply));
    EXPECT_NE(-1, m_host.ReadLog().Find(L"Update reply dropped"));
}
