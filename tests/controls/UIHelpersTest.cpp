/*
 * Checks small helpers for the user interface: the wheel setting of the system, the test whether a
 * window belongs to this process, and the address of the online help. Opening the help goes
 * through a recorder, so the test can compare the address.
 */
#include "ControlTestSupport.h"

#include "Shared/controls/OnlineHelp.h"
#include "Shared/controls/UIHelpers.h"

#include <gtest/gtest.h>

TEST(UIHelpersTest, WheelLinesFollowTheSystemSetting)
{
    UINT nLines = 0;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0));
    EXPECT_EQ(static_cast<int>(nLines), GetWheelScrollLines());
    EXPECT_EQ(GetWheelScrollLines(), GetWheelScrollLines());
}

TEST(UIHelpersTest, OwnProcessWindows)
{
    EXPECT_FALSE(IsOwnProcessWindow(nullptr));
    CTestHostWnd wnd;
    ASSERT_TRUE(wnd.CreateHost(10, 10, 40, 40));
    EXPECT_TRUE(IsOwnProcessWindow(wnd.GetSafeHwnd()));
    // The shell's windows belong to another process.
    HWND hShell = ::GetShellWindow();
    // There may be no shell window, so the taskbar is tried next; without either, this check is
    // left out.
    if (hShell == nullptr)
    {
        hShell = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    }
    if (hShell != nullptr)
    {
        EXPECT_FALSE(IsOwnProcessWindow(hShell));
    }
    HWND hDestroyed = wnd.GetSafeHwnd();
    wnd.DestroyWindow();
    // The handle no longer names a window, which has to give the same answer as a foreign one.
    EXPECT_FALSE(IsOwnProcessWindow(hDestroyed));
}

TEST(UIHelpersTest, HelpAddressFormatsOnlyVersionAndLanguage)
{
    OnlineHelpSite site;
    // The percent signs must come out unchanged. If the address or the topic were used as a format
    // string, they would be taken for placeholders.
    site.strManualAddress = L"https://help.example/%d%s%n/online-manual";
    site.strAppName = L"organizer";
    site.nMajorVersion = 2;
    site.nMinorVersion = 17;
    EXPECT_EQ(CString(L"https://help.example/%d%s%n/online-manual?app-name=organizer&topic=100%s&version=2.17"
                      L"&platform=windows&lng=de"),
              BuildOnlineHelpAddress(site, L"100%s", L"de"));

    const OnlineHelpSite saved = GetOnlineHelpSite();
    SetOnlineHelpSite(site);
    CShellRecorder shell;
    OpenOnlineHelp(L"contents"); // no language module loaded
    // The site is a global setting. It is restored before the assertions, so a failing one cannot
    // leave the test address behind for later tests.
    SetOnlineHelpSite(saved);
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open https://help.example/%d%s%n/online-manual?app-name=organizer&topic=contents&version=2.17"
              L"&platform=windows&lng=",
              shell.m_opened[0]);
}
