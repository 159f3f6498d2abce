/*
 * Tests the status bar, first inside a small host window that draws the skin's frame and forwards
 * clicks, and at the end inside a full skinned window. The bar has no window of its own here: the
 * host's WM_PAINT draws it through the skin, and panes are then found by the rectangles in their
 * m_rect. A test therefore adds panes, repaints, and only then reads positions or clicks. The host
 * counts its paints and keeps the result of OnClick for its left presses, which shows when the bar
 * redraws and which clicks it takes.
 */
#include "ControlTestSupport.h"
#include "SkinnedControlTest.h"
#include "SkinnedWindowTestSupport.h"
#include "LayoutTestSupport.h"

#include "Shared/controls/SStatusBar.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/themes/BufferedPaintDC.h"
#include "tests/framework/FreeGdiSlots.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const int kHostX = 60;
const int kHostY = 80;
const int kHostWidth = 520;
const int kHostHeight = 200;

// A frame drawn by the skin with the status bar at its bottom; clicks go to
// the bar as a skinned window passes them.
class CBarHostWnd : public CTestHostWnd
{
public:
    // The bar gets its host before the window exists; the window is created later, in the
    // fixture's SetUp.
    CBarHostWnd() : m_bar(this) {}

    CSStatusBar m_bar;
    int m_nPaints = 0;
    // One entry per left press, in order: true where the bar took the click.
    std::vector<bool> m_clickResults;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            // The cache bitmap belongs to the host, so it outlives the single paint and can serve
            // the next one.
            CBufferedPaintDC dc(this, true, &m_cache);
            RECT rect;
            GetClientRect(&rect);
            const bool none[3] = {false, false, false};
            // Handing the bar to the frame drawing is what puts it on the screen; clicks then rely
            // on the pane rectangles of this drawing.
            TestSkin().DrawWindowFrame(&dc, rect, true, none, none, false, L"Status", -1, true,
                                       m_bar.GetSkinStatusBar());
            ++m_nPaints;
            return 0;
        }
        if (message == WM_LBUTTONDOWN)
        {
            // The casts keep the sign of client coordinates: a low word of 0xFFFB is -5, not
            // 65531.
            const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            m_clickResults.push_back(m_bar.OnClick(point));
            return 0;
        }
        return CTestHostWnd::WindowProc(message, wParam, lParam);
    }

private:
    CBitmap m_cache;
};

class StatusBarTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        ASSERT_TRUE(m_host.CreateHost(kHostX, kHostY, kHostWidth, kHostHeight));
    }

    void Repaint()
    {
        // No RDW_ALLCHILDREN is needed, since the bar is painted by the host itself and is not a
        // child window.
        m_host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpQueued();
    }

    // Clicks the middle of a pane's last drawn rectangle, or a client point.
    void ClickAt(POINT client)
    {
        MoveCursorTo(kHostX + client.x, kHostY + client.y);
        SendMouseButton(true);
        SendMouseButton(false);
    }

    void ClickPane(UINT64 nId)
    {
        // The pane must exist and have been drawn: the result of FindPane is used unchecked, and
        // before a paint m_rect gives no position to click.
        const RECT& rect = m_host.m_bar.FindPane(nId)->m_rect;
        ClickAt(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }

    CBarHostWnd m_host;
};
} // namespace

TEST_F(StatusBarTest, PercentPanesShareWhatTheFixedPaneAndTheGapsLeave)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 50, true, 0);
    bar.AddPane(2, 77, false, 0);
    bar.AddPane(3, 50, true, 0);
    CSkin& skin = TestSkin();
    const int s = skin.GetScale();
    const int nGap = s * skin.GetDistBetweenStatusbarSections();
    // Percent panes share what is left after the gaps and the fixed pane. With a gap of 2, 401
    // leaves 401 - 4 - 77 = 320, so 50 percent is 160. The last width leaves 3, and 1.5 is cut
    // down to 1.
    for (int nAvailable : {401, 500, 77 + 2 * nGap + 3})
    {
        const int nExpected = static_cast<int>((nAvailable - 2 * nGap - 77) * 50 / 100.0);
        EXPECT_EQ(nExpected, bar.GetPane(0)->GetWidth(nAvailable, &skin)) << nAvailable;
        EXPECT_EQ(nExpected, bar.GetPane(2)->GetWidth(nAvailable, &skin)) << nAvailable;
        EXPECT_EQ(77, bar.GetPane(1)->GetWidth(nAvailable, &skin)) << nAvailable;
    }
    // A single percent pane has no gap to leave.
    CSStatusBar single(nullptr);
    // Needs no host, as only a width is computed and nothing is drawn.
    single.AddPane(1, 100, true, 0);
    EXPECT_EQ(300, single.GetPane(0)->GetWidth(300, &skin));

    // Drawn, the panes lie side by side with one gap between them.
    Repaint();
    // These are references to the panes' own rectangles, filled by the repaint above; another
    // repaint could change them.
    const RECT& first = bar.GetPane(0)->m_rect;
    const RECT& fixed = bar.GetPane(1)->m_rect;
    const RECT& last = bar.GetPane(2)->m_rect;
    const RECT& insets = skin.GetPieces().statusBar.contentInsets;
    // The drawn rectangle leaves out the scaled insets, so it is narrower than the pane: insets of
    // 3 and 4 at scale 1 turn 77 into 70.
    EXPECT_EQ(77 - s * (insets.left + insets.right), fixed.right - fixed.left);
    EXPECT_EQ(first.right - first.left, last.right - last.left);
    // The distance between drawn rectangles also contains insets, so the two sides are compared
    // with each other and not with nGap.
    EXPECT_EQ(fixed.left - first.right, last.left - fixed.right);
    EXPECT_GT(first.top, kHostHeight / 2);
}

TEST_F(StatusBarTest, RedrawsOnlyTheStripAndNothingWhenHidden)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 100, true, 0);
    Repaint();
    // The strip is the scaled bar height plus 1. A height of 20 at scale 1 gives 21, so the update
    // region starts at 200 - 21 = 179.
    const int nStrip = TestSkin().GetScale() * TestSkin().GetPieces().statusBar.height + 1;
    struct Case
    {
        bool bVisible;
        bool bImmediate;
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}})
    {
        bar.SetVisible(c.bVisible);
        // Drops any update still pending, for instance from the visibility change, so that what is
        // found below comes from Invalidate alone.
        m_host.ValidateRect(nullptr);
        const int nPaints = m_host.m_nPaints;
        bar.Invalidate(c.bImmediate);
        RECT update = {};
        // Must be asked before any messages are pumped, since a paint in between would clear the
        // region. FALSE leaves the background unerased.
        const BOOL bPending = ::GetUpdateRect(m_host.GetSafeHwnd(), &update, FALSE);
        if (!c.bVisible)
        {
            EXPECT_FALSE(bPending);
            EXPECT_EQ(nPaints, m_host.m_nPaints);
        }
        else if (c.bImmediate)
        {
            EXPECT_FALSE(bPending); // painted before returning
            EXPECT_EQ(nPaints + 1, m_host.m_nPaints);
        }
        else
        {
            EXPECT_TRUE(bPending);
            EXPECT_EQ(RECT({0, kHostHeight - nStrip, kHostWidth, kHostHeight}).top, update.top);
            EXPECT_EQ(kHostHeight, update.bottom);
            EXPECT_EQ(0, update.left);
            EXPECT_EQ(kHostWidth, update.right);
        }
    }
}

TEST_F(StatusBarTest, ScopedTextsPaintAtOnceAndEndInAnyOrder)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 100, true, 0);
    StatusPane* pPane = bar.FindPane(1);
    pPane->SetText(L"Ready", CString());
    Repaint();
    // Baseline taken after the repaint, so the differences below count just the paints that the
    // scopes cause.
    const int nPaints = m_host.m_nPaints;
    auto pOuter = std::make_unique<CStatusMessageScope>(1, &bar, L"Outer", CString());
    // The scope paints in its constructor, without any pumping here, so a message is visible even
    // while the program is too busy to handle its queue.
    EXPECT_EQ(nPaints + 1, m_host.m_nPaints);
    auto pInner = std::make_unique<CStatusMessageScope>(1, &bar, L"Inner", CString());
    auto pSame = std::make_unique<CStatusMessageScope>(1, &bar, L"Inner", CString());
    EXPECT_EQ(nPaints + 2, m_host.m_nPaints); // the same text again needs no paint
    // The outer message ends first although it lies under the others, so the shown text must stay
    // as it is.
    pOuter.reset();
    EXPECT_EQ(CString(L"Inner"), pPane->GetShownText());
    pSame.reset();
    pInner.reset();
    EXPECT_EQ(CString(L"Ready"), pPane->GetShownText());
    // Ending three scopes costs one paint in all, because only the last one changes the shown
    // text, from Inner back to Ready.
    EXPECT_EQ(nPaints + 3, m_host.m_nPaints);

    // A scope that outlives its pane is simply not found.
    auto pOrphan = std::make_unique<CStatusMessageScope>(1, &bar, L"Orphan", CString());
    // pPane must not be used from here on. The scope is still alive and has to look its pane up by
    // id when it ends.
    bar.RemovePane(1);
    pOrphan.reset();
    EXPECT_EQ(0, bar.GetPaneCount());
}

TEST_F(StatusBarTest, ClicksOpenWebLinksOrSendCommands)
{
    CShellRecorder shell;
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 30, true, 0);
    bar.AddPane(2, 60, false, 0);
    bar.AddPane(3, 60, false, 4711);
    bar.AddPane(4, 60, false, 4712);
    bar.AddPane(5, 50, false, 0);
    // The five panes cover the combinations: web link, link to a local file, command alone,
    // command with a mail link, and neither.
    bar.FindPane(1)->SetText(L"Notice", L"https://example.org/notice");
    bar.FindPane(2)->SetText(L"Local", L"file:///C:/Windows/notepad.exe");
    bar.FindPane(4)->SetText(L"Tip", L"mailto:someone@example.org");
    bar.FindPane(5)->SetText(L"Plain", CString());
    Repaint();
    // The message carries a different address from the pane's, so the recorded one tells which of
    // them a click uses.
    CStatusMessageScope scope(1, &bar, L"Busy", L"http://example.org/scoped");
    Repaint();

    ClickPane(1); // the pane's own link, not the message's
    ClickPane(2); // not a web address: logged only
    ClickPane(3); // command
    ClickPane(4); // a link wins over the command, and only web links open
    ClickPane(5); // neither: taken, nothing happens
    const RECT& first = bar.FindPane(1)->m_rect;
    const RECT& second = bar.FindPane(2)->m_rect;
    // The middle of the gap belongs to no pane, so OnClick returns false even though the point is
    // at the bar's height.
    ClickAt(POINT{(first.right + second.left) / 2, (first.top + first.bottom) / 2}); // between panes
    ClickAt(POINT{kHostWidth / 2, kHostHeight / 2});                                  // above the bar

    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open https://example.org/notice", shell.m_opened[0]);
    EXPECT_EQ(std::vector<UINT>({4711}), m_host.m_commands);
    // Seven clicks in order: the five on panes are taken, even where nothing opens, and the last
    // two are refused.
    EXPECT_EQ(std::vector<bool>({true, true, true, true, true, false, false}), m_host.m_clickResults);
    // Read from the fixture's inherited m_pHost, not from the window m_host. The log shows that
    // the refused addresses were at least noticed.
    EXPECT_TRUE(m_pHost->LogContains(L"file:///C:/Windows/notepad.exe"));
    EXPECT_TRUE(m_pHost->LogContains(L"mailto:someone@example.org"));

    // A hidden bar takes no clicks.
    bar.SetVisible(false);
    // Calls the bar directly with the rectangle from the last drawing, a point it would take if it
    // were visible.
    EXPECT_FALSE(bar.OnClick(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2}));
    EXPECT_EQ(1u, shell.m_opened.size());
}

TEST_F(StatusBarTest, SettingTheSameTextKeepsTheLink)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 100, true, 0);
    StatusPane* pPane = bar.FindPane(1);
    EXPECT_TRUE(pPane->SetText(L"Ready", L"https://a.example"));
    // SetText returns whether the text changed. With an equal text it leaves at once, so the new
    // address is ignored and the first one stays.
    EXPECT_FALSE(pPane->SetText(L"Ready", L"https://b.example"));
    EXPECT_EQ(CString(L"https://a.example"), pPane->GetLink());
    // The comparison is case-sensitive: "ready" differs from "Ready", so the text and the link are
    // both replaced, here by an empty link.
    EXPECT_TRUE(pPane->SetText(L"ready", CString()));
    EXPECT_TRUE(pPane->GetLink().IsEmpty());
}

TEST_F(StatusBarTest, PaintingKeepsNoGdiObjects)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 100, true, 0);
    bar.AddPane(2, 80, false, 0);
    bar.FindPane(1)->SetText(L"Ready", L"https://example.org");
    bar.FindPane(2)->SetText(L"12 notes", CString());
    // Lets objects that are created once and kept appear before the baseline, so they are not
    // taken for losses.
    for (int i = 0; i < 10; ++i)
    {
        Repaint();
    }
    const int nBefore = CountFreeGdiSlots();
    for (int i = 0; i < 200; ++i)
    {
        // A new scope per round sets the message and takes it away again, so the count covers
        // these changes as well as plain repaints.
        CStatusMessageScope scope(1, &bar, L"Busy", CString());
        Repaint();
    }
    EXPECT_GE(CountFreeGdiSlots(), nBefore);
}

namespace
{
// Mean x of the pixels in the pane's text colour, relative to the pane's middle.
int TextOffsetFromMiddle(const RECT& paneRect)
{
    // m_rect is in client coordinates, while ScreenPixels reads from the screen.
    RECT screen = paneRect;
    ::OffsetRect(&screen, kHostX, kHostY);
    const std::vector<COLORREF> pixels = ScreenPixels(screen);
    const int cx = screen.right - screen.left;
    const COLORREF crText = TestSkin().GetColor(SkinColorStatusBarText);
    long long nSum = 0;
    int nCount = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        if (IsNearColor(pixels[i], crText))
        {
            // Pixels are stored row by row, so the remainder is the column: with cx = 200, index
            // 410 is column 10.
            nSum += static_cast<long long>(i % static_cast<size_t>(cx));
            ++nCount;
        }
    }
    // A mean column of 20 in a pane 200 wide gives -80, so negative means left of the middle.
    // Without any text pixel the result is 0, which fails both the -100 and the 100 check, so a
    // missing text cannot pass.
    return nCount > 0 ? static_cast<int>(nSum / nCount) - cx / 2 : 0;
}
} // namespace

TEST_F(StatusBarTest, MirroredPaneTextsAreRightAligned)
{
    CSStatusBar& bar = m_host.m_bar;
    bar.AddPane(1, 100, true, 0);
    bar.FindPane(1)->SetText(L"Ready", CString());
    Repaint();
    EXPECT_LT(TextOffsetFromMiddle(bar.FindPane(1)->m_rect), -100);
    {
        // The language applies for the life of this object. The block ends it before the last
        // repaint, which checks that the text returns to the left.
        CRightToLeftLanguage language;
        ASSERT_TRUE(language.IsLoaded());
        Repaint();
        EXPECT_GT(TextOffsetFromMiddle(bar.FindPane(1)->m_rect), 100);
    }
    Repaint();
    EXPECT_LT(TextOffsetFromMiddle(bar.FindPane(1)->m_rect), -100);
}

TEST_F(StatusBarTest, ASkinnedWindowDrawsItsBarAndPassesItClicks)
{
    CShellRecorder shell;
    CTestFrameWnd wnd(true, true);
    ASSERT_TRUE(wnd.Create({300, 300, 700, 520}));
    CSStatusBar* pBar = wnd.GetStatusBar();
    pBar->AddPane(1, 100, true, 0);
    pBar->AddPane(2, 90, false, 0);
    pBar->FindPane(1)->SetText(L"Ready", CString());
    pBar->FindPane(2)->SetText(L"Notice", L"https://example.org/notice");
    wnd.ShowWindow(SW_SHOW);
    // Must come before the pane rectangle is read, since drawing sets it.
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpWithPreTranslate();
    const RECT pane = pBar->FindPane(2)->m_rect;
    // Stops here if the pane was not laid out, because the click below would then go to a
    // meaningless point.
    ASSERT_GT(pane.right, pane.left);
    RECT window;
    wnd.GetWindowRect(&window);
    EXPECT_GT(pane.top, (window.bottom - window.top) / 2);
    // The pane's middle is in client coordinates and has to be converted for SetCursorPos, which
    // takes screen coordinates.
    POINT point = {(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
    wnd.ClientToScreen(&point);
    ::SetCursorPos(point.x, point.y);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs)
    {
        input.type = INPUT_MOUSE;
    }
    // A move by 0 after the cursor is placed, then press and release. Sent in one SendInput call,
    // they cannot be mixed with other input.
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(3, inputs, sizeof(INPUT));
    // The click arrives through the message queue, so the address is recorded only once this has
    // run.
    PumpWithPreTranslate();
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open https://example.org/notice", shell.m_opened[0]);
}
