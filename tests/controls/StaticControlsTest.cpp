/*
 * Drives the text, link, splitter, image and line controls as children of a test host window and
 * checks what they measure, what they show on the screen and what they send to the host. The
 * fixture places the host at a fixed screen position, so adding kHostX and kHostY to a client
 * point gives the screen point that the mouse helpers and pixel reads take. Tests move the cursor
 * or send input, settle painting and queued messages, and then read pixels, control state or the
 * commands and messages the host recorded. Those records add up during a test, so they are cleared
 * before a new sequence is compared exactly.
 */
#include "ControlTestSupport.h"
#include "SkinnedControlTest.h"

#include "Shared/controls/HyperLink.h"
#include "Shared/controls/LayoutCell.h"
#include "Shared/controls/LayoutControlClasses.h"
#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SplitterCtl.h"
#include "Shared/controls/StaticImage.h"
#include "Shared/controls/StaticLine.h"
#include "Shared/controls/StaticText.h"
#include "tests/framework/FreeGdiSlots.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Screen position and size of the host. Client (10, 10) is read at screen (50, 70), which holds
// only while the host's client area starts at its top-left corner.
const int kHostX = 40;
const int kHostY = 60;
const int kHostWidth = 400;
const int kHostHeight = 200;

class StaticControlsTest : public SkinnedControlTest
{
protected:
    void SetUp() override
    {
        SkinnedControlTest::SetUp();
        ASSERT_TRUE(m_host.CreateHost(kHostX, kHostY, kHostWidth, kHostHeight));
    }

    // The client rectangle of a child as it shows on the screen.
    static RECT ScreenRect(CWnd& wnd)
    {
        // GetWindowRect gives the outer rectangle in screen coordinates. It matches the client
        // area only for a child without a border, so a control with one would bring border pixels
        // into the comparisons.
        RECT rect;
        wnd.GetWindowRect(&rect);
        return rect;
    }

    // RDW_UPDATENOW paints the window and its children before RedrawWindow returns. The pump then
    // handles what input has left in the queue, so pixels and hover state are read after both
    // steps.
    static void Settle(CWnd& wnd)
    {
        wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpQueued();
    }

    // The controls are locals of the test bodies and the host is a fixture member, so the controls
    // are destroyed first, while their parent still exists.
    CTestHostWnd m_host;
};

// What the skin draws for a splitter state into a bitmap of the size.
std::vector<COLORREF> SplitterPixels(int cx, int cy, bool bPressed, bool bHot)
{
    // The result has the form of a screen read, so a test can compare a whole splitter with one
    // vector comparison.
    HDC hScreen = ::GetDC(nullptr);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(hScreen));
    // Made compatible with the screen DC: a new memory DC holds a monochrome bitmap, and one made
    // from it would lose the colours being compared.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    // The old bitmap is kept to be selected again at the end, since a bitmap cannot be deleted
    // while a DC holds it. Detach later takes the handle out of the CDC, whose destructor would
    // otherwise delete the same DC a second time.
    HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
    TestSkin().DrawSplitter(&dc, RECT{0, 0, cx, cy}, false, bPressed, bHot);
    std::vector<COLORREF> pixels;
    // Row by row from the top, so pixel (x, y) is at index y * cx + x. The order must stay the
    // same as that of ScreenPixels, or equal pictures would compare as different.
    for (int y = 0; y < cy; ++y)
    {
        for (int x = 0; x < cx; ++x)
        {
            pixels.push_back(::GetPixel(dc.GetSafeHdc(), x, y));
        }
    }
    ::SelectObject(dc.GetSafeHdc(), hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(dc.Detach());
    ::ReleaseDC(nullptr, hScreen);
    return pixels;
}

} // namespace

TEST_F(StaticControlsTest, StaticTextMeasuresOneLineOrWrapped)
{
    CStaticText text;
    ASSERT_TRUE(text.Create(CString(), &m_host));
    // A room of 0 means no limit on the width, so the text is measured on one line unless
    // m_nWrapWidth is set.
    const SIZE empty = text.GetTextSize(0);
    EXPECT_GT(empty.cy, 0); // an empty text is one line high
    text.SetText(L"The quick brown fox jumps over the lazy dog");
    const SIZE line = text.GetTextSize(0);
    EXPECT_EQ(empty.cy, line.cy);
    EXPECT_GT(line.cx, 100);

    // Half the line's width cannot hold the text on one line. If the line is 240 wide, the room is
    // 120 and at least two lines are needed.
    const SIZE wrapped = text.GetTextSize(line.cx / 2);
    EXPECT_LE(wrapped.cx, line.cx / 2);
    EXPECT_GE(wrapped.cy, 2 * line.cy);

    // With room 0 the control's own wrap width decides. The same half width must therefore give
    // the same height as passing it as the room did.
    text.m_nWrapWidth = line.cx / 2; // narrower than the line: wrapped in it
    EXPECT_EQ(wrapped.cy, text.GetTextSize(0).cy);
    text.m_nWrapWidth = line.cx + 10; // wider: one line
    EXPECT_EQ(line.cy, text.GetTextSize(0).cy);
    EXPECT_EQ(line.cy, text.GetTextSize(line.cx + 10).cy);

    text.SetStyle(false, true, 0xFEFFFF);
    EXPECT_GE(text.GetTextSize(0).cx, line.cx); // bold is not narrower

    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(&text);
    // ASSERT stops the test here, because the lines below dereference the entry.
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(kLayoutRankStaticText, pEntry->m_nRank);
    EXPECT_FALSE(pEntry->m_bSubclasses);
    EXPECT_NE(nullptr, pEntry->m_pfnMeasure);
}

TEST_F(StaticControlsTest, LinkTooltipAndSize)
{
    struct Case
    {
        LPCWSTR pszText;
        LPCWSTR pszUrl;
        LPCWSTR pszShown;
        LPCWSTR pszTool; // null: no tooltip
    };
    // The tooltip adds the address only where the shown text does not already contain it. The
    // second case has it in the text, the third shows it in place of an empty text, and the fourth
    // has no address, so these three have no tooltip.
    const Case cases[] = {
        {L"Help", L"https://example.org/help", L"Help", L"Help\r\nhttps://example.org/help"},
        {L"See https://example.org", L"https://example.org", L"See https://example.org", nullptr},
        {L"", L"https://example.org", L"https://example.org", nullptr},
        {L"Options", L"", L"Options", nullptr},
    };
    for (const Case& c : cases)
    {
        CHyperLink link;
        ASSERT_TRUE(link.Create(c.pszText, c.pszUrl, 0, &m_host));
        link.MoveWindow(10, 10, 200, 20);
        EXPECT_EQ(CString(c.pszShown), link.GetText()) << c.pszText;
        EXPECT_EQ(c.pszTool != nullptr, link.HasTool()) << c.pszText;
        if (c.pszTool != nullptr)
        {
            EXPECT_EQ(CString(c.pszTool), link.GetToolText());
        }
    }

    CHyperLink link;
    ASSERT_TRUE(link.Create(L"A link label of several words", L"https://example.org", 0, &m_host));
    const SIZE line = link.GetTextSize(0);
    EXPECT_FALSE(link.IsWrapped());
    // Exactly the line's width still counts as enough room. IsWrapped reports on the latest
    // GetTextSize call, so it must be read before the next measurement.
    EXPECT_EQ(line.cx, link.GetTextSize(line.cx).cx);
    EXPECT_FALSE(link.IsWrapped());
    const SIZE wrapped = link.GetTextSize(line.cx / 2);
    EXPECT_TRUE(link.IsWrapped());
    // A wrapped link reports the full width it was offered, whereas the static text test only
    // requires a width no larger than the room.
    EXPECT_EQ(line.cx / 2, wrapped.cx);
    EXPECT_GE(wrapped.cy, 2 * line.cy);
    const LayoutControlClass* pEntry = CLayoutControlClasses::Find(&link);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_TRUE(pEntry->m_bFocusSound);
}

TEST_F(StaticControlsTest, LinkOpensOnClickAndKeysAndGoesHot)
{
    // Screen (490, 310) lies outside the host, so no label starts hot and the pixel count before
    // the move can be 0.
    MoveCursorTo(kHostX + kHostWidth + 50, kHostY + kHostHeight + 50); // away from the labels
    CShellRecorder shell;
    CHyperLink web;
    ASSERT_TRUE(web.Create(L"Web site", L"https://example.org/", 0, &m_host));
    web.MoveWindow(10, 10, 150, 24);
    CHyperLink command;
    ASSERT_TRUE(command.Create(L"Command", L"", 77, &m_host));
    command.MoveWindow(10, 50, 150, 24);
    CHyperLink none;
    ASSERT_TRUE(none.Create(L"Nothing", L"", 0, &m_host));
    none.MoveWindow(10, 90, 150, 24);
    Settle(m_host);

    const COLORREF crLink = TestSkin().GetColor(SkinColorHyperlinkText);
    EXPECT_EQ(0, CountNear(ScreenPixels(ScreenRect(web)), crLink));
    const RECT webRect = ScreenRect(web);
    // The labels are 24 high, so 12 is the vertical middle; 20 to the right keeps the cursor
    // inside the 150 wide label.
    MoveCursorTo(webRect.left + 20, webRect.top + 12);
    Settle(web);
    EXPECT_TRUE(web.IsHover());
    EXPECT_GT(CountNear(ScreenPixels(ScreenRect(web)), crLink), 0); // hot
    SendMouseButton(true);
    SendMouseButton(false);
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(L"open https://example.org/", shell.m_opened[0]);

    for (CHyperLink* pLink : {&command, &none})
    {
        const RECT rect = ScreenRect(*pLink);
        MoveCursorTo(rect.left + 20, rect.top + 12);
        SendMouseButton(true);
        SendMouseButton(false);
    }
    // The command reaches the host through the queue, so it must be pumped before m_commands is
    // read.
    PumpQueued();
    EXPECT_EQ(std::vector<UINT>({77}), m_host.m_commands); // a click without command posts nothing
    // Client (395, 195) is inside the host but clear of the labels, which end at x 160 and y 114,
    // so the hover state has to be dropped.
    MoveCursorTo(kHostX + kHostWidth - 5, kHostY + kHostHeight - 5);
    Settle(m_host);
    EXPECT_FALSE(web.IsHover());

    // Forgets the 77 from the click, so that the list below holds the results of the keys alone.
    m_host.m_commands.clear();
    command.SetFocus();
    SendKey(VK_RETURN);
    PumpQueued();
    SendKey(VK_SPACE);
    PumpQueued();
    SendKey(VK_TAB);
    PumpQueued();
    none.SetFocus();
    SendKey(VK_SPACE);
    PumpQueued();
    PumpQueued();
    // Four keys went in and three commands come out, the last of them 0. A key can thus report
    // command 0, while the click on a label without a command added nothing.
    EXPECT_EQ(std::vector<UINT>({77, 77, 0}), m_host.m_commands);
    web.SetFocus();
    SendKey(VK_RETURN);
    PumpQueued();
    // The recorder was not cleared, so the open from the earlier click is counted here too.
    EXPECT_EQ(2u, shell.m_opened.size());
    Settle(web);
    EXPECT_GT(CountNear(ScreenPixels(ScreenRect(web)), crLink), 0); // focused draws hot
}

TEST_F(StaticControlsTest, SplitterDragsInsideItsLimits)
{
    CSplitterCtl splitter;
    ASSERT_TRUE(splitter.Create(&m_host));
    // The bar's thickness comes from the skin, so the positions below are written in terms of t
    // and not as fixed numbers.
    const int t = splitter.GetSize().cx;
    ASSERT_GT(t, 0);
    splitter.MoveWindow(100, 0, t, kHostHeight);
    Settle(m_host);
    const RECT start = ScreenRect(splitter);
    const int y = start.top + kHostHeight / 3;

    // Normal, hot and pressed states show what the skin draws for them.
    const std::vector<COLORREF> normal = SplitterPixels(t, kHostHeight, false, false);
    const std::vector<COLORREF> hot = SplitterPixels(t, kHostHeight, false, true);
    const std::vector<COLORREF> pressed = SplitterPixels(t, kHostHeight, true, false);
    // The states must look different, or the screen comparisons below could not tell one from
    // another.
    EXPECT_NE(normal, hot);
    EXPECT_NE(hot, pressed);
    EXPECT_EQ(normal, ScreenPixels(ScreenRect(splitter)));

    // Grabs the bar t / 2 from its left edge. The drag keeps that offset, so a cursor at client x
    // 150 + t / 2 puts the left edge at 150.
    MoveCursorTo(start.left + t / 2, y);
    Settle(splitter);
    EXPECT_TRUE(splitter.IsHover());
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), ::GetCursor());
    EXPECT_EQ(hot, ScreenPixels(ScreenRect(splitter)));

    SendMouseButton(true);
    EXPECT_TRUE(splitter.IsDragging());
    // Capture keeps the mouse moves coming to the bar when the cursor leaves it, as the second and
    // third steps do by leaving the host.
    EXPECT_EQ(splitter.GetSafeHwnd(), ::GetCapture());
    Settle(splitter);
    EXPECT_EQ(pressed, ScreenPixels(ScreenRect(splitter)));

    struct Step
    {
        int nCursorX; // client x of the host
        int nExpectedLeft;
    };
    // The bar keeps 20 from either edge of the host. With t = 6 the furthest left position is 400
    // - 20 - 6 = 374, so a cursor at 450 gives 374 and one at -30 gives 20.
    const Step steps[] = {
        {150 + t / 2, 150},
        {kHostWidth + 50, kHostWidth - 20 - t}, // past the right edge
        {-30, 20},                                // past the left edge
        {60 + t / 2, 60},
    };
    for (const Step& step : steps)
    {
        // Cleared for every step, so the comparison below demands exactly one notification per
        // move, also when the position was limited.
        m_host.m_messages.clear();
        MoveCursorTo(kHostX + step.nCursorX, y);
        EXPECT_EQ(step.nExpectedLeft, splitter.GetPosition()) << step.nCursorX;
        EXPECT_EQ(std::vector<UINT>({UWM_SPLITTER_MOVED}), m_host.m_messages) << step.nCursorX;
    }
    SendMouseButton(false);
    EXPECT_FALSE(splitter.IsDragging());
    EXPECT_EQ(nullptr, ::GetCapture());

    // Placed by code, the bar is limited too.
    m_host.m_messages.clear();
    // 1000 lies far beyond the host, so the result is the same right limit as in the drag, and the
    // host is notified once.
    splitter.SetPosition(1000);
    EXPECT_EQ(kHostWidth - 20 - t, splitter.GetPosition());
    EXPECT_EQ(std::vector<UINT>({UWM_SPLITTER_MOVED}), m_host.m_messages);
    // New limits apply to the next placement: 10 is less than 50, so the bar stops at 50.
    splitter.SetLimits(50, 50);
    splitter.SetPosition(10);
    EXPECT_EQ(50, splitter.GetPosition());
}

TEST_F(StaticControlsTest, ImageAndLine)
{
    CStaticLine line;
    ASSERT_TRUE(line.Create(&m_host, 0));
    const SIZE lineSize = TestSkin().GetSeparatorMinSize(true);
    EXPECT_EQ(lineSize.cx, line.GetSize().cx);
    EXPECT_EQ(lineSize.cy, line.GetSize().cy);

    CStaticImage image;
    ASSERT_TRUE(image.Create(&m_host));
    // Without an image the size is 0, so a layout reserves no width for it.
    EXPECT_EQ(0, image.GetImageSize().cx);
    const RECT piece = TestSkin().GetPieces().statusBar.left;
    image.SetSkinImage(piece);
    const int s = TestSkin().GetScale();
    // The right and bottom edges of a piece belong to it, hence the + 1. A piece from 10 to 14 is
    // 5 pixels wide and, at scale 2, takes 10 on the screen.
    EXPECT_EQ(s * (piece.right - piece.left + 1), image.GetImageSize().cx);
    EXPECT_EQ(s * (piece.bottom - piece.top + 1), image.GetImageSize().cy);

    // Larger than its window: drawn from the top-left corner, cropped.
    image.MoveWindow(10, 10, 2, 2);
    Settle(m_host);
    CDibImage part;
    ASSERT_TRUE(TestSkin().CopyImagePart(piece, part));
    // The comparison below reorders the bytes, as a COLORREF keeps red lowest: 0xFF102030 gives
    // RGB(0x10, 0x20, 0x30), which is 0x00302010.
    const DWORD first = part.GetPixel(0, 0);
    const COLORREF shown = ScreenPixel(kHostX + 10, kHostY + 10);
    // DIB pixels are 0xAARRGGBB.
    EXPECT_EQ(RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF), shown & 0xFFFFFF)
        << std::hex << first << " " << shown;

    image.SetCommand();
    // The image window covers only client 10 and 11 in both directions, so 11 is the last point
    // that still hits it.
    MoveCursorTo(kHostX + 11, kHostY + 11);
    SendMouseButton(true);
    SendMouseButton(false);
    PumpQueued();
    EXPECT_EQ(std::vector<UINT>({2833}), m_host.m_commands);
}

TEST_F(StaticControlsTest, PaintingKeepsNoGdiObjects)
{
    CStaticText text;
    ASSERT_TRUE(text.Create(L"Static text", &m_host));
    text.MoveWindow(5, 5, 120, 20);
    CHyperLink link;
    ASSERT_TRUE(link.Create(L"Link", L"https://example.org", 0, &m_host));
    link.MoveWindow(5, 30, 120, 20);
    CSplitterCtl splitter;
    ASSERT_TRUE(splitter.Create(&m_host));
    splitter.MoveWindow(200, 0, splitter.GetSize().cx, kHostHeight);
    CStaticLine line;
    ASSERT_TRUE(line.Create(&m_host, 0));
    line.MoveWindow(5, 60, 120, 4);
    CStaticImage image;
    ASSERT_TRUE(image.Create(&m_host));
    image.SetSkinImage(TestSkin().GetPieces().statusBar.left);
    image.MoveWindow(5, 70, 40, 40);
    // Warm-up rounds, so that objects created once and then kept, such as fonts or cached bitmaps,
    // exist before the count is taken.
    for (int i = 0; i < 10; ++i)
    {
        // Switches between one line and a narrow room, so both ways of measuring are run, as in
        // the counted loop.
        text.GetTextSize(i % 2 == 0 ? 0 : 60);
        link.GetTextSize(i % 2 == 0 ? 0 : 30);
        Settle(m_host);
    }
    const int nBefore = CountFreeGdiSlots();
    // With 200 rounds, one object lost per round would lower the count by 200, which stands out
    // clearly.
    for (int i = 0; i < 200; ++i)
    {
        text.GetTextSize(i % 2 == 0 ? 0 : 60);
        link.GetTextSize(i % 2 == 0 ? 0 : 30);
        m_host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    PumpQueued();
    // More free slots than before is accepted, since objects may also be released meanwhile; only
    // a loss fails.
    EXPECT_GE(CountFreeGdiSlots(), nBefore);
}

TEST_F(StaticControlsTest, LayoutCellsMeasureTheStatics)
{
    CStaticText text;
    ASSERT_TRUE(text.Create(L"Words that wrap when the room is narrow", &m_host));
    CHyperLink link;
    ASSERT_TRUE(link.Create(L"A link label that wraps too", L"https://example.org", 0, &m_host));
    const SIZE textLine = text.GetTextSize(0);
    const SIZE linkLine = link.GetTextSize(0);
    // 60 is narrower than either label on one line, so a cell that respects the room must wrap
    // them.
    const SIZE narrow = {60, 0};
    for (CWnd* pControl : std::vector<CWnd*>{&text, &link})
    {
        // Measured before the loop with room 0, so these are the one-line sizes both checks refer
        // to.
        const SIZE line = pControl == &text ? textLine : linkLine;
        // Natural width 0: one line whatever the room.
        const SIZE unwrapped = CLayoutCell(pControl, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural)
                                   .MeasureControl(narrow);
        EXPECT_EQ(line.cx, unwrapped.cx);
        EXPECT_EQ(line.cy, unwrapped.cy);
        // A filled width wraps in the room offered.
        const SIZE wrapped =
            CLayoutCell(pControl, LayoutAlignTop, false, LayoutSizeFill, LayoutSizeNatural).MeasureControl(narrow);
        EXPECT_GE(wrapped.cy, 2 * line.cy);
        EXPECT_TRUE(CLayoutCell(pControl, LayoutAlignTop, false, LayoutSizeNatural, LayoutSizeNatural).IsStretchy());
    }

    CStaticLine line;
    ASSERT_TRUE(line.Create(&m_host, 1));
    CSplitterCtl splitter;
    ASSERT_TRUE(splitter.Create(&m_host));
    CStaticImage image;
    ASSERT_TRUE(image.Create(&m_host));
    image.SetSkinImage(TestSkin().GetPieces().statusBar.left);
    // Larger than the controls need, to show that natural cells return the control's own size and
    // do not grow into the room.
    const SIZE room = {300, 300};
    struct Case
    {
        CWnd* pControl;
        SIZE expected;
    };
    // The expected sizes are read when the list is built, so the image must already have its skin
    // image by then.
    for (const Case& c : {Case{&line, line.GetSize()}, Case{&splitter, splitter.GetSize()},
                          Case{&image, image.GetImageSize()}})
    {
        const SIZE size =
            CLayoutCell(c.pControl, LayoutAlignLeft, false, LayoutSizeNatural, LayoutSizeNatural).MeasureControl(room);
        EXPECT_EQ(c.expected.cx, size.cx);
        EXPECT_EQ(c.expected.cy, size.cy);
    }
}
