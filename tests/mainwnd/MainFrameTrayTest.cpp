#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/controls/TrayIcon.h"
#include "Shared/core/InProcessCopyData.h"
#include "Shared/core/ShellLayer.h"
#include "app/integration/ExternalFilesMgr.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
// The notification area as a recorder: every icon call succeeds.
class RecordingTray : public CShellLayer
{
public:
    RecordingTray() { SetShellLayer(this); }
    ~RecordingTray() override { SetShellLayer(nullptr); }
    bool NotifyIcon(DWORD nMessage, NOTIFYICONDATAW& data) override
    {
        m_messages.push_back(nMessage);
        m_strTip = data.szTip;
        return true;
    }
    std::vector<DWORD> m_messages;
    CString m_strTip;
};

bool HasTaskbarButton(HWND hWnd)
{
    return (::GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
}

// Takes a posted message of the kind off the queue; false when none is there.
bool TakePosted(UINT nMessage)
{
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, nMessage, nMessage, PM_REMOVE) != FALSE;
}

class MainFrameTrayTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_prefs.m_bSysTrayShow = false;
        m_prefs.m_bSysTrayMin = false;
        m_prefs.m_bSysTrayClose = false;
        m_prefs.m_bSysTrayRightClkOnly = true;
        m_pFiles = std::make_unique<CExternalFilesMgr>();
    }
    void TearDown() override
    {
        CMainFrame::SetUpdateNoticeHandler(nullptr);
        MainFrameTest::TearDown();
        m_pFiles.reset();
    }

    // A temporary attachment copy as the manager keeps it.
    CString AddTempCopy()
    {
        const CString strPath = m_folder.File(L"attachment.txt");
        std::ofstream(strPath.GetString()) << "copy";
        m_pFiles->AddTempFile(strPath, false);
        return strPath;
    }

    RecordingTray m_tray;
    std::unique_ptr<CExternalFilesMgr> m_pFiles;
};

struct UpdateNotice
{
    static bool Show(CWnd*, const CStringArray& fields)
    {
        s_fields.clear();
        for (INT_PTR i = 0; i < fields.GetSize(); ++i)
        {
            s_fields.push_back(fields[i]);
        }
        ++s_nShown;
        return true;
    }
    static inline std::vector<CString> s_fields;
    static inline int s_nShown = 0;
};
} // namespace

TEST(MainFrameTrayTipTest, TheTipIsCutInTheMiddleOfThePathToTheTraysLength)
{
    const CString strShort = L"C:\\Notes\\home.ddb";
    EXPECT_EQ(CString(L"Quillmarsh Organizer C:\\Notes\\home.ddb"), CMainFrame::MakeTrayTooltip(strShort));
    EXPECT_EQ(CString(L"Quillmarsh Organizer "), CMainFrame::MakeTrayTooltip(CString()));

    CString strLong = L"C:\\Data\\";
    while (strLong.GetLength() < 196)
    {
        strLong += L"folder\\";
    }
    strLong = strLong.Left(196) + L".ddb";
    ASSERT_EQ(200, strLong.GetLength());
    const CString strTip = CMainFrame::MakeTrayTooltip(strLong);
    EXPECT_EQ(127, strTip.GetLength());
    EXPECT_EQ(CString(L"Quillmarsh Organizer C:\\Data...") + strLong.Right(96), strTip);

    // 106 characters of path fit exactly; one more is cut.
    const CString strFits = CString(L'x', 106);
    EXPECT_EQ(CString(L"Quillmarsh Organizer ") + strFits, CMainFrame::MakeTrayTooltip(strFits));
    EXPECT_EQ(127, CMainFrame::MakeTrayTooltip(strFits + L"y").GetLength());
}

// With "SysTrayClose" the title-bar close hides the window into the tray:
// the open note is stored, the program goes on, the icon and its menu are
// there; a double click on the icon brings the window back.
TEST_F(MainFrameTrayTest, CloseGoesToTheTrayAndTheIconBringsTheWindowBack)
{
    m_prefs.m_bSysTrayClose = true;
    OpenFrame();
    Select(Note(0));
    Type(L" more");
    const HWND hWnd = m_pFrame->GetSafeHwnd();
    ASSERT_TRUE(HasTaskbarButton(hWnd));
    EXPECT_EQ(nullptr, m_pFrame->GetTrayIcon()) << "no icon while \"SysTrayShow\" is off";

    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(TakePosted(WM_QUIT)) << "the program keeps running";
    EXPECT_TRUE(m_pFrame->IsHiddenToTray());
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    EXPECT_FALSE(HasTaskbarButton(hWnd));
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0)));
    ASSERT_NE(nullptr, m_pFrame->GetTrayIcon());
    EXPECT_EQ(CMainFrame::MakeTrayTooltip(m_strPath), m_tray.m_strTip);

    CSMenu* pMenu = m_pFrame->GetTrayMenu();
    ASSERT_NE(nullptr, pMenu);
    std::vector<int> ids;
    for (int i = 0; i < pMenu->GetItemCount(); ++i)
    {
        ids.push_back(pMenu->GetItem(i)->m_nId);
    }
    const std::vector<int> expected = {2900, 0, 2482, 2481, 2027, 0, 2700, 0, 1090};
    EXPECT_EQ(expected.size(), ids.size());
    for (size_t i = 0; i < expected.size() && i < ids.size(); ++i)
    {
        if (expected[i] != 0)
        {
            EXPECT_EQ(expected[i], ids[i]) << "item " << i;
        }
    }

    m_pFrame->SendMessage(UWM_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(m_pFrame->IsHiddenToTray());
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_TRUE(HasTaskbarButton(hWnd));
    EXPECT_EQ(nullptr, m_pFrame->GetTrayIcon()) << "back on the taskbar, the icon follows \"SysTrayShow\"";

    // File > Exit ends the program even with "SysTrayClose".
    m_pFrame->RunCommand(1090);
    EXPECT_TRUE(TakePosted(WM_QUIT));
}

// A close into the tray keeps the attachment copies (they are open in
// other programs); the real exit deletes them.
TEST_F(MainFrameTrayTest, AttachmentCopiesStayUntilTheRealExit)
{
    m_prefs.m_bSysTrayClose = true;
    OpenFrame();
    const CString strCopy = AddTempCopy();
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(m_pFrame->IsHiddenToTray());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strCopy));

    m_pFrame->RunCommand(1090);
    EXPECT_TRUE(TakePosted(WM_QUIT));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strCopy));
}

// Without "SysTrayClose" the close ends the program; a note that cannot be
// stored stops it, and the window stays with the copies in place.
TEST_F(MainFrameTrayTest, CloseEndsTheProgramUnlessTheNoteCannotBeStored)
{
    auto pPlan = std::make_shared<storetest::FaultPlan>();
    OpenFrame(pPlan);
    const CString strCopy = AddTempCopy();
    Select(Note(0));
    Type(L" more");
    pPlan->m_mode = storetest::FaultPlan::FailAlways;
    pPlan->m_nFailAt = pPlan->m_nWrites + 1;
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(TakePosted(WM_QUIT));
    EXPECT_TRUE(::IsWindowVisible(m_pFrame->GetSafeHwnd()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strCopy));

    pPlan->m_mode = storetest::FaultPlan::None;
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(TakePosted(WM_QUIT));
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strCopy));
}

// The backup on exit cannot be stored (its folder's name is taken by a
// file): the exit stops, the window stays and the box names the place, on
// every attempt; once the backup can be stored the program ends.
TEST_F(MainFrameTrayTest, AFailedBackupAtExitStopsTheExit)
{
    m_prefs.m_bBackupPrefsEnableAutobackup = true;
    m_prefs.m_bBackupPrefsBackupOnExit = true;
    const CString strBlocked = m_folder.File(L"taken");
    std::ofstream(strBlocked.GetString()) << "a file, not a folder";
    m_prefs.m_strBackupPrefsBackupFolder = strBlocked + L"\\inner";
    OpenFrame();
    const CString strCopy = AddTempCopy();
    Select(Note(0));
    Type(L" more");
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt)
    {
        ScriptedBoxes::Reset(IDOK);
        m_pFrame->RunCommand(1090);
        EXPECT_FALSE(TakePosted(WM_QUIT)) << nAttempt;
        EXPECT_TRUE(::IsWindowVisible(m_pFrame->GetSafeHwnd())) << nAttempt;
        EXPECT_FALSE(m_pFrame->IsHiddenToTray()) << nAttempt;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strCopy)) << nAttempt;
        ASSERT_EQ(1u, ScriptedBoxes::s_texts.size()) << nAttempt;
        EXPECT_GE(ScriptedBoxes::s_texts[0].Find(L"taken"), 0) << CStringA(ScriptedBoxes::s_texts[0]).GetString();
    }
    EXPECT_EQ(CString(L"one more"), StoredText(Note(0))) << "the note is stored before the backup";

    const CString strBackups = m_folder.File(L"backups");
    m_prefs.m_strBackupPrefsBackupFolder = strBackups;
    ScriptedBoxes::Reset(IDOK);
    m_pFrame->RunCommand(1090);
    EXPECT_TRUE(TakePosted(WM_QUIT));
    EXPECT_TRUE(ScriptedBoxes::s_texts.empty());
    WIN32_FIND_DATAW data = {};
    HANDLE hFind = ::FindFirstFileW(strBackups + L"\\*.ddb", &data);
    EXPECT_NE(INVALID_HANDLE_VALUE, hFind) << "no backup written";
    if (hFind != INVALID_HANDLE_VALUE)
    {
        ::FindClose(hFind);
    }
}

// The icon's mouse messages: the menu (posted) or a show/hide toggle.
TEST_F(MainFrameTrayTest, IconClicksOpenTheMenuOrToggleTheWindow)
{
    m_prefs.m_bSysTrayShow = true;
    OpenFrame();
    ASSERT_NE(nullptr, m_pFrame->GetTrayIcon());
    Pump();
    struct Case
    {
        LPARAM nMouse;
        bool bRightClickOnly;
        bool bMenu;
        bool bMinimised; // the toggle without "SysTrayMin" minimises
    };
    const Case cases[] = {{WM_RBUTTONUP, true, true, false},
                          {WM_RBUTTONUP, false, true, false},
                          {WM_LBUTTONUP, false, true, false},
                          {WM_LBUTTONUP, true, false, true},
                          {WM_LBUTTONDBLCLK, false, false, true},
                          {WM_MOUSEMOVE, true, false, false}};
    const HWND hWnd = m_pFrame->GetSafeHwnd();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMouse);
        m_prefs.m_bSysTrayRightClkOnly = c.bRightClickOnly;
        m_pFrame->SendMessage(UWM_TRAY_NOTIFY, 0, c.nMouse);
        EXPECT_EQ(c.bMenu, TakePosted(UWM_TRAY_MENU));
        EXPECT_EQ(c.bMinimised, ::IsIconic(hWnd) != FALSE);
        EXPECT_TRUE(::IsWindowVisible(hWnd));
        ::ShowWindow(hWnd, SW_RESTORE);
        Pump();
    }

    // With "SysTrayMin" a left click hides the window into the tray, the
    // next one brings it back.
    m_prefs.m_bSysTrayRightClkOnly = true;
    m_prefs.m_bSysTrayMin = true;
    m_pFrame->SendMessage(UWM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_TRUE(m_pFrame->IsHiddenToTray());
    EXPECT_FALSE(::IsWindowVisible(m_pFrame->GetSafeHwnd()));
    m_pFrame->SendMessage(UWM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_FALSE(m_pFrame->IsHiddenToTray());
    EXPECT_TRUE(::IsWindowVisible(m_pFrame->GetSafeHwnd()));

    // While a modal dialog has the window disabled the menu does not open
    // (the call would not return while it is open).
    ::EnableWindow(m_pFrame->GetSafeHwnd(), FALSE);
    EXPECT_EQ(1, m_pFrame->SendMessage(UWM_TRAY_MENU));
    EXPECT_FALSE(m_pFrame->GetTrayMenu()->IsOpen());
    ::EnableWindow(m_pFrame->GetSafeHwnd(), TRUE);
}

// Minimising with "SysTrayMin" takes the taskbar button away and shows the
// icon; showing the window again restores it.
TEST_F(MainFrameTrayTest, MinimiseIntoTheTrayAndBack)
{
    m_prefs.m_bSysTrayMin = true;
    OpenFrame();
    const HWND hWnd = m_pFrame->GetSafeHwnd();
    ::ShowWindow(hWnd, SW_MINIMIZE);
    Pump();
    EXPECT_FALSE(HasTaskbarButton(hWnd));
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    EXPECT_NE(nullptr, m_pFrame->GetTrayIcon());
    m_pFrame->ShowMainWindow();
    Pump();
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_FALSE(::IsIconic(hWnd));
    EXPECT_TRUE(HasTaskbarButton(hWnd));
}

// The update worker's result: five fields are shown; another count, or the
// same text from outside this process, shows nothing.
TEST_F(MainFrameTrayTest, UpdateResultsAreShownOnlyWithFiveFieldsFromThisProcess)
{
    OpenFrame();
    CMainFrame::SetUpdateNoticeHandler(&UpdateNotice::Show);
    UpdateNotice::s_nShown = 0;
    auto send = [this](const CString& strText, bool bInProcess) -> LRESULT
    {
        const DWORD nBytes = static_cast<DWORD>((strText.GetLength() + 1) * sizeof(wchar_t));
        if (bInProcess)
        {
            return CInProcessCopyData::Send(m_pFrame->GetSafeHwnd(), CMainFrame::kCopyDataUpdateFound,
                                            strText.GetString(), nBytes);
        }
        COPYDATASTRUCT data = {CMainFrame::kCopyDataUpdateFound, nBytes, const_cast<wchar_t*>(strText.GetString())};
        return m_pFrame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    const CString strFive = L"2.18::2.17 build 1410::minor::https://get.example/::https://news.example/";
    EXPECT_EQ(0, send(strFive, false));
    EXPECT_EQ(0, UpdateNotice::s_nShown);
    EXPECT_EQ(0, send(L"2.18::2.17::minor::https://get.example/", true));
    EXPECT_EQ(0, send(strFive + L"::extra", true));
    EXPECT_EQ(0, UpdateNotice::s_nShown);

    EXPECT_EQ(1, send(strFive, true));
    ASSERT_EQ(1, UpdateNotice::s_nShown);
    ASSERT_EQ(5u, UpdateNotice::s_fields.size());
    EXPECT_EQ(CString(L"2.18"), UpdateNotice::s_fields[0]);
    EXPECT_EQ(CString(L"https://news.example/"), UpdateNotice::s_fields[4]);

    // Without the update dialogs nothing is shown and the answer says so.
    CMainFrame::SetUpdateNoticeHandler(nullptr);
    EXPECT_EQ(0, send(strFive, true));
}

// The search asks for its results: filtering goes on (and the window shows).
TEST_F(MainFrameTrayTest, TheSearchFilterEventSwitchesFilteringOn)
{
    OpenFrame();
    ::ShowWindow(m_pFrame->GetSafeHwnd(), SW_MINIMIZE);
    Pump();
    ASSERT_EQ(0, m_pFrame->GetTree()->GetFilterMode());
    BroadcastAppEvent(APPEVT_SEARCH_GOTO_BEGIN, nullptr);
    Pump();
    EXPECT_NE(0, m_pFrame->GetTree()->GetFilterMode());
    EXPECT_FALSE(::IsIconic(m_pFrame->GetSafeHwnd()));
    // Again: the filter stays on (its state is read again).
    BroadcastAppEvent(APPEVT_SEARCH_GOTO_BEGIN, nullptr);
    Pump();
    EXPECT_NE(0, m_pFrame->GetTree()->GetFilterMode());
}
