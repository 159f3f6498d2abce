#include "Shared/controls/SScrollBar.h"
#include "tests/editor/FxEditTestSupport.h"

#include <algorithm>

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
