/*
 * Checks how the main window places itself and its splitter, by opening it through OpenFrame over
 * the test's data file and comparing real window rectangles with expected numbers. The cases run
 * from the preferences into the window (a stored placement, a stored tree width) and, for the
 * splitter, back from the window into the preferences. Loops that open the window more than once
 * release the frame first and the data center second, because OpenFrame replaces the data center
 * while an old frame would still be using it.
 */
#include "tests/mainwnd/MainFrameTestSupport.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SplitterCtl.h"
#include "Shared/themes/ScreenMetrics.h"

namespace
{
RECT ScreenRect(CWnd* pWnd)
{
    RECT rect = {};
    ::GetWindowRect(pWnd->GetSafeHwnd(), &rect);
    return rect;
}

WINDOWPLACEMENT Placement(CWnd* pWnd)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    ::GetWindowPlacement(pWnd->GetSafeHwnd(), &placement);
    return placement;
}
} // namespace

TEST_F(MainFrameTest, ASecondStartFindsTheWindowByItsClassAndTheFirstStartOpensMaximised)
{
    OpenFrame();
    EXPECT_EQ(m_pFrame->GetSafeHwnd(), ::FindWindowW(CMainFrame::kWindowClassName, nullptr));
    EXPECT_EQ(m_pFrame.get(), GetMainFrame());
    EXPECT_TRUE(m_pFrame->IsZoomed());
    const RECT work = GetMonitorRectFromRect(RECT{10, 10, 20, 20}, false, true);
    // The restored size leaves an eighth of the work area free on each side. With a work area of
    // 1920 by 1040, dx is 240 and dy is 130, so the normal rectangle runs from (240, 130) to
    // (1680, 910).
    const int dx = (work.right - work.left) / 8;
    const int dy = (work.bottom - work.top) / 8;
    const RECT normal = Placement(m_pFrame.get()).rcNormalPosition;
    EXPECT_EQ(work.left + dx, normal.left);
    EXPECT_EQ(work.top + dy, normal.top);
    EXPECT_EQ(work.right - dx, normal.right);
    EXPECT_EQ(work.bottom - dy, normal.bottom);
    EXPECT_TRUE(m_pFrame->GetEditor() != nullptr && m_pFrame->GetTree() != nullptr);

    CString strTitle = m_pFrame->GetWindowText();
    EXPECT_EQ(CString(L"notes.ddb - Quillmarsh Organizer (") + m_strPath + L")", strTitle);
    // Destroying the frame must also clear what GetMainFrame and GetMainStatusBar return, or later
    // callers would get pointers to windows that are gone.
    m_pFrame.reset();
    EXPECT_EQ(nullptr, GetMainFrame());
    EXPECT_EQ(nullptr, GetMainStatusBar());
}

TEST_F(MainFrameTest, AStoredMinimisedPlacementOpensNormalUnlessClosingGoesToTheTray)
{
    for (bool bCloseToTray : {false, true})
    {
        SCOPED_TRACE(bCloseToTray);
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        placement.showCmd = SW_SHOWMINIMIZED;
        placement.rcNormalPosition = RECT{60, 40, 860, 640};
        m_prefs.SetWindowPlacement(L"Main App Window", placement);
        m_prefs.m_bSysTrayClose = bCloseToTray;
        OpenFrame();
        EXPECT_EQ(bCloseToTray, m_pFrame->IsIconic() != FALSE);
        if (!bCloseToTray)
        {
            EXPECT_TRUE(m_pFrame->IsWindowVisible());
            EXPECT_FALSE(m_pFrame->IsZoomed());
            // The stored rectangle runs from 60 to 860, so the opened window must be 800 wide.
            EXPECT_EQ(800, ScreenRect(m_pFrame.get()).right - ScreenRect(m_pFrame.get()).left);
        }
        m_pFrame.reset();
        m_pDataCenter.reset();
    }
}

// 23.608 % of 1000 is 236; the right-to-left layout puts the tree on the
// right and measures the stored width from the other side.
TEST_F(MainFrameTest, SplitterFollowsTheStoredWidthAndAMoveIsStoredFromTheTreeSide)
{
    for (bool bMirrored : {false, true})
    {
        SCOPED_TRACE(bMirrored);
        std::unique_ptr<CLanguage> pMirrored = bMirrored ? MakeMirroredLanguage() : nullptr;
        m_pLanguage = bMirrored ? pMirrored.get() : &m_language;
        ASSERT_EQ(bMirrored, IsMirroredLayout(true));
        m_prefs.m_dMainWndTreeWidth = 23.608;
        OpenFrame();
        m_pFrame->ShowWindow(SW_RESTORE);
        m_pFrame->SetWindowPos(nullptr, 40, 30, 1000, 700, SWP_NOZORDER);
        Pump();
        CSplitterCtl* pSplitter = m_pFrame->GetSplitter();
        const RECT tree = ScreenRect(m_pFrame->GetTree());
        const RECT splitter = ScreenRect(pSplitter);
        RECT client;
        m_pFrame->GetClientRect(&client);
        // The percentages below are taken from the client width. The check makes sure that it
        // equals the 1000 given to SetWindowPos, with no border taken off.
        ASSERT_EQ(1000, client.right);
        if (!bMirrored)
        {
            EXPECT_EQ(236, pSplitter->GetPosition());
            EXPECT_LE(tree.right, splitter.left);
        }
        else
        {
            // In the mirrored layout the 236 pixels of the tree lie at the right edge, so the bar
            // stands at 764.
            EXPECT_EQ(1000 - 236, pSplitter->GetPosition());
            EXPECT_GE(tree.left, splitter.right);
        }

        pSplitter->SetPosition(bMirrored ? 700 : 300);
        m_pFrame->SendMessage(UWM_SPLITTER_MOVED, reinterpret_cast<WPARAM>(pSplitter), 0);
        // Both drops give the tree 300 of 1000 pixels: the bar at 300 counts from the left edge,
        // the bar at 700 leaves 1000 - 700 on the right. Each is stored as 30 percent.
        EXPECT_NEAR(bMirrored ? 30.0 : 30.0, m_prefs.m_dMainWndTreeWidth, 1e-9);
        EXPECT_EQ(bMirrored ? 700 : 300, pSplitter->GetPosition()) << "the bar stays where it was dropped";
        m_pFrame.reset();
        m_pDataCenter.reset();
        // The frame and the data center were built with a pointer to this language, so it goes
        // after them, and m_pLanguage returns to the fixture's own language for the next round and
        // for TearDown.
        pMirrored.reset();
        m_pLanguage = &m_language;
    }
}
