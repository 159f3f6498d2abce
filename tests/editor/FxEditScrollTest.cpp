#include "Shared/controls/SScrollBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/Skin.h"
#include "tests/editor/FxEditKeysTestSupport.h"
#include "tests/editor/FxEditTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>

namespace
{
// Scroll position after ScrollToCaret to the start of paragraph nParagraph,
// from the position nStart; pTop and pHeight get the caret line's document
// top and height.
LONGLONG ScrollTo(CFxEdit* pEdit, LONGLONG nStart, int nParagraph, int* pTop, int* pHeight)
{
    pEdit->GetScrollBar()->SetPos(nStart, 0);
    const EditPosition pos{nParagraph, 0};
    pEdit->SetCaretPosition(pos, pos);
    pEdit->GetScrollBar()->SetPos(nStart, 0);
    *pTop = pEdit->GetParagraphTop(nParagraph, false);
    pEdit->GetCaretPoint(pos, pHeight, nullptr);
    pEdit->ScrollToCaret(false, &pos);
    return pEdit->GetScrollBar()->GetPos();
}

TEST_F(FxEditTest, TheCaretLineKeepsAMarginOfTwoLinesOrASeventhOfTheView)
{
    // A view of about 700 pixels: the margin is two lines, not h / 7.
    CFxEdit* pEdit = MakeEditor(FxEditModePlain, 400, 704);
    ASSERT_NE(nullptr, pEdit);
    pEdit->GetScrollBar()->EnableSmoothScrolling(false);
    CString strText;
    for (int i = 0; i < 300; ++i)
    {
        strText += i == 0 ? L"line" : L"\r\nline";
    }
    pEdit->SetText(strText, false);
    const RECT view = pEdit->GetViewRect();
    const int h = view.bottom - view.top;
    ASSERT_GE(h, 690);
    int y = 0;
    int g = 0;

    // Below the view: the line's bottom ends a margin above the view's bottom.
    LONGLONG nPos = ScrollTo(pEdit, 0, 100, &y, &g);
    ASSERT_GT(g, 0);
    const int nMargin = std::min(h / 7, 2 * g);
    EXPECT_EQ(2 * g, nMargin);
    EXPECT_EQ(y + g + nMargin - h, nPos);

    // Above the view: the line's top starts a margin below the view's top.
    nPos = ScrollTo(pEdit, 3000, 150, &y, &g);
    EXPECT_EQ(y - nMargin, nPos);

    // Wholly inside, even within the margin: no scrolling.
    nPos = ScrollTo(pEdit, y - 1, 151, &y, &g);
    EXPECT_EQ(pEdit->GetParagraphTop(150, false) - 1, nPos);

    // Near the end the position stops at the bar's largest one.
    nPos = ScrollTo(pEdit, 0, 299, &y, &g);
    EXPECT_EQ(pEdit->GetScrollMax(), nPos);
    EXPECT_LE(pEdit->GetScrollMax(), y + g + nMargin - h);
}

TEST_F(FxEditTest, ASmallViewTakesASeventhOfItsHeightAsMargin)
{
    CFxEdit* pEdit = MakeEditor(FxEditModePlain, 400, 120);
    ASSERT_NE(nullptr, pEdit);
    pEdit->GetScrollBar()->EnableSmoothScrolling(false);
    CString strText = L"line";
    for (int i = 1; i < 100; ++i)
    {
        strText += L"\r\nline";
    }
    pEdit->SetText(strText, false);
    const int h = pEdit->GetViewRect().bottom - pEdit->GetViewRect().top;
    int y = 0;
    int g = 0;
    const LONGLONG nPos = ScrollTo(pEdit, 0, 50, &y, &g);
    ASSERT_LT(h / 7, 2 * g);
    EXPECT_EQ(y + g + h / 7 - h, nPos);
}
} // namespace

namespace
{
DWORD g_dwClock = 10000;
DWORD FakeClock()
{
    return g_dwClock;
}

LPARAM PointParam(POINT point)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y)));
}

// The default smooth scrolling, its animation run by the editor's clock:
// the tests step the clock and fire the bar's animation timer themselves.
class FxEditSmoothScrollTest : public FxEditKeysTest
{
protected:
    void SetUp() override
    {
        FxEditKeysTest::SetUp();
        CFxEdit::SetTickSource(&FakeClock);
    }

    // A focused rich editor of nLines lines "line N", caret at the start.
    CFxEdit* LongEditor(int nLines, int nHeight = 300)
    {
        std::wstring text;
        for (int i = 0; i < nLines; ++i)
        {
            text += (i == 0 ? L"line " : L"\r\nline ") + std::to_wstring(i);
        }
        CFxEdit* pEdit = FocusedEditor(FxEditModeRich, text, EditPosition(0, 0), EditPosition(0, 0), nHeight);
        if (pEdit != nullptr)
        {
            pEdit->GetScrollBar()->SetWheelLinesSource([] { return 3; });
            FinishAnimation(pEdit);
        }
        return pEdit;
    }

    // Half of a 77 ms step, then the rest: the view passes through a frame
    // between the two positions and ends at the bar's target.
    static void FinishAnimation(CFxEdit* pEdit)
    {
        CSScrollBar* pBar = pEdit->GetScrollBar();
        g_dwClock += 30;
        pBar->SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
        g_dwClock += 1000;
        pBar->SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
        PumpPending();
    }

    // A character as the loop delivers it (through the pre-translation).
    static void TypeCharacter(CFxEdit* pEdit, wchar_t ch)
    {
        pEdit->PostMessage(WM_CHAR, ch, 1);
        PumpPreTranslated();
    }

    static LONGLONG Target(CFxEdit* pEdit)
    {
        INT64 nPage, nLine, nMin, nMax, nPos;
        pEdit->GetScrollBar()->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        return nPos;
    }

    static bool CaretVisible(CFxEdit* pEdit)
    {
        int nHeight = 0;
        const POINT pt = pEdit->GetCaretPoint(pEdit->GetCaret(), &nHeight, nullptr);
        const RECT view = pEdit->GetViewRect();
        return nHeight > 0 && pt.y >= view.top && pt.y + nHeight <= view.bottom;
    }

    // The paragraph drawn at the view's top: what the user sees there.
    static int TopParagraph(CFxEdit* pEdit)
    {
        const RECT view = pEdit->GetViewRect();
        return pEdit->HitTest(POINT{view.left + 2, view.top + 1}, false).paragraph;
    }

    // A point of the bar's part in its client area.
    static POINT FindPart(CFxEdit* pEdit, int nPart)
    {
        CSScrollBar* pBar = pEdit->GetScrollBar();
        INT64 nPage, nLine, nMin, nMax, nPos;
        pBar->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
        RECT rect = {};
        pBar->GetClientRect(&rect);
        const int x = rect.right / 2;
        for (int y = 0; y < rect.bottom; ++y)
        {
            if (CSkin::GetSkin()->HitTestVScrollBar(rect, {x, y}, 0, static_cast<int>(nMax + nPage - 1),
                                                    static_cast<int>(nPage), static_cast<int>(nPos)) == nPart)
            {
                return {x, y};
            }
        }
        ADD_FAILURE() << "no point on part " << nPart;
        return {x, 0};
    }
};
} // namespace

TEST_F(FxEditSmoothScrollTest, TheViewFollowsTheCaretAndTheBarWithSmoothScrolling)
{
    struct Case
    {
        const char* name;
        int nLines;
        std::function<void(CFxEdit*)> act;
        bool bCaretVisible; // the caret moved and must be in view
    };
    const Case cases[] = {
        {"Enter past the bottom", 14,
         [this](CFxEdit* p) {
             const int nLast = p->GetParagraphCount() - 1;
             p->SetCaretPosition(EditPosition(nLast, 0), EditPosition(nLast, 0));
             ASSERT_TRUE(Press(L"Enter Enter Enter Enter Enter Enter Enter Enter"));
         },
         true},
        {"Ctrl+End", 200, [this](CFxEdit*) { ASSERT_TRUE(Press(L"C+End")); }, true},
        {"Page Down", 200, [this](CFxEdit*) { ASSERT_TRUE(Press(L"PgDn PgDn")); }, true},
        {"wheel", 200,
         [](CFxEdit* p) { p->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0); },
         false},
        {"scroll arrow", 200,
         [](CFxEdit* p) {
             const POINT down = FindPart(p, CSScrollBar::PartDownArrow);
             CSScrollBar* pBar = p->GetScrollBar();
             pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(down));
             EXPECT_EQ(CSScrollBar::PartDownArrow, pBar->GetPart());
             for (int i = 0; i < 5; ++i)
             {
                 pBar->SendMessage(WM_TIMER, CSScrollBar::kRepeatTimer, 0); // held down
             }
             pBar->SendMessage(WM_LBUTTONUP, 0, PointParam(down));
         },
         false},
        {"thumb drag", 200,
         [](CFxEdit* p) {
             POINT thumb = FindPart(p, CSScrollBar::PartThumb);
             CSScrollBar* pBar = p->GetScrollBar();
             pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(thumb));
             EXPECT_EQ(CSScrollBar::PartThumb, pBar->GetPart());
             thumb.y += 40;
             pBar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(thumb));
             pBar->SendMessage(WM_LBUTTONUP, 0, PointParam(thumb));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_editors.clear();
        CFxEdit* pEdit = LongEditor(c.nLines);
        ASSERT_NE(nullptr, pEdit);
        ASSERT_EQ(0, pEdit->GetScrollPos());
        c.act(pEdit);
        const LONGLONG nTarget = Target(pEdit);
        EXPECT_GT(nTarget, 0);
        FinishAnimation(pEdit);
        EXPECT_EQ(nTarget, pEdit->GetScrollPos());
        EXPECT_FALSE(pEdit->GetScrollBar()->IsAnimating());
        EXPECT_GT(TopParagraph(pEdit), 0);
        if (c.bCaretVisible)
        {
            EXPECT_TRUE(CaretVisible(pEdit));
        }
    }
}

TEST_F(FxEditSmoothScrollTest, TheAnimationPassesThroughTheFramesBetween)
{
    CFxEdit* pEdit = LongEditor(200);
    ASSERT_NE(nullptr, pEdit);
    ASSERT_TRUE(Press(L"C+End"));
    const LONGLONG nTarget = Target(pEdit);
    ASSERT_GT(nTarget, 0);
    EXPECT_TRUE(pEdit->GetScrollBar()->IsAnimating());
    // The long jump takes 231 ms: a third of it shows a frame on the way.
    g_dwClock += 77;
    pEdit->GetScrollBar()->SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    const LONGLONG nFrame = pEdit->GetScrollPos();
    EXPECT_GT(nFrame, 0);
    EXPECT_LT(nFrame, nTarget);
    g_dwClock += 200;
    pEdit->GetScrollBar()->SendMessage(WM_TIMER, CSScrollBar::kAnimationTimer, 0);
    EXPECT_EQ(nTarget, pEdit->GetScrollPos());
    EXPECT_TRUE(CaretVisible(pEdit));
}

TEST_F(FxEditSmoothScrollTest, ResizingKeepsTheViewInRangeAndAppliesALoadedPosition)
{
    // Scrolled to the end, the window grows: the view moves up to the new end.
    CFxEdit* pEdit = LongEditor(60, 200);
    ASSERT_NE(nullptr, pEdit);
    ASSERT_TRUE(Press(L"C+End"));
    FinishAnimation(pEdit);
    const LONGLONG nEnd = pEdit->GetScrollPos();
    ASSERT_GT(nEnd, 0);
    pEdit->MoveWindow(0, 0, kHostWidth, 380);
    FinishAnimation(pEdit);
    EXPECT_LT(pEdit->GetScrollPos(), nEnd);
    EXPECT_EQ(pEdit->GetScrollMax(), pEdit->GetScrollPos());
    EXPECT_TRUE(CaretVisible(pEdit));

    // A position loaded before the window had a size is taken once it has one.
    CRichTextDocument document;
    pEdit->SaveDocument(document, nullptr);
    auto pLoaded = std::make_unique<CFxEdit>(nullptr);
    ASSERT_TRUE(pLoaded->Create(&m_host, FxEditModeRich, false, true, false));
    ASSERT_TRUE(pLoaded->LoadDocument(document, 300, 20, 0, 20, 0, nullptr));
    pLoaded->MoveWindow(0, 0, kHostWidth, 200);
    FinishAnimation(pLoaded.get());
    EXPECT_EQ(300, pLoaded->GetScrollPos());
    EXPECT_EQ(300, Target(pLoaded.get()));
    EXPECT_GT(TopParagraph(pLoaded.get()), 0);
    m_editors.push_back(std::move(pLoaded));
}

// A typed character shows in the paint that follows it: the caret's line,
// pushed below the view by a wrap or typed into out of view, is scrolled to
// at once, not over an animation.
TEST_F(FxEditSmoothScrollTest, TypingScrollsToTheCaretLineAtOnce)
{
    CFxEdit* pEdit = LongEditor(200);
    ASSERT_NE(nullptr, pEdit);

    // Into a paragraph far below the view.
    pEdit->SetCaretPosition(EditPosition(150, 0), EditPosition(150, 0));
    TypeCharacter(pEdit, L'x');
    EXPECT_FALSE(pEdit->GetScrollBar()->IsAnimating());
    EXPECT_GT(pEdit->GetScrollPos(), 0);
    EXPECT_EQ(Target(pEdit), pEdit->GetScrollPos());
    EXPECT_TRUE(CaretVisible(pEdit));
    EXPECT_EQ(L"xline 150", std::wstring(pEdit->GetParagraph(150).GetText().GetString()));

    // At the end of the view's last whole line, until the line wraps below it.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    pEdit->ScrollToCaret(false, nullptr);
    FinishAnimation(pEdit);
    ASSERT_EQ(0, pEdit->GetScrollPos());
    const RECT view = pEdit->GetViewRect();
    const EditPosition last = pEdit->HitTest(POINT{view.left + 2, view.bottom - 1}, false);
    ASSERT_GT(last.paragraph, 0);
    const int nParagraph = last.paragraph - 1;
    const int nEnd = pEdit->GetParagraph(nParagraph).GetText().GetLength();
    pEdit->SetCaretPosition(EditPosition(nParagraph, nEnd), EditPosition(nParagraph, nEnd));
    ASSERT_TRUE(CaretVisible(pEdit));
    for (int i = 0; i < 400 && pEdit->GetScrollPos() == 0; ++i)
    {
        TypeCharacter(pEdit, i % 5 == 4 ? L' ' : L'w');
        ASSERT_FALSE(pEdit->GetScrollBar()->IsAnimating()) << i;
        ASSERT_TRUE(CaretVisible(pEdit)) << i;
    }
    EXPECT_GT(pEdit->GetScrollPos(), 0);
    EXPECT_EQ(Target(pEdit), pEdit->GetScrollPos());
}
