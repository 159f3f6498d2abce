/*
 * Checks what the editor draws by reading pixels back and comparing them with the positions the
 * editor itself reports. CCapture copies the client area, caret points, cell extents and link
 * areas say where something should be, and the skin or the sample note says in which colour. A
 * capture is a snapshot that does not follow later changes, so every change must be painted with
 * UpdateWindow before it is taken. Exact colours are compared where the fill is plain, and Near is
 * used where it may carry a gradient. The typing test needs no expected colours: it compares the
 * screen after a partial repaint with the screen after a whole one.
 */
#include "FxEditTestSupport.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "Shared/framework/CWinThread.h"
#include "Shared/themes/Skin.h"
#include "tests/controls/LayoutTestSupport.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// The editor's client area as the screen shows it, blitted from its DC.
class CCapture
{
public:
    // Copying does not make the window paint. What is still waiting to be drawn is missing from
    // the capture.
    explicit CCapture(HWND hWnd)
    {
        RECT client = {};
        ::GetClientRect(hWnd, &client);
        // A client rectangle starts at 0,0, so right and bottom are the width and height.
        m_nWidth = client.right;
        m_nHeight = client.bottom;
        HDC hWindowDC = ::GetDC(hWnd);
        HDC hMemDC = ::CreateCompatibleDC(hWindowDC);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_nWidth;
        // The negative height stores the top row first. With 32 bits per pixel rows have no
        // padding either, so pixel x,y is found at y * width + x.
        info.bmiHeader.biHeight = -m_nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pBits = nullptr;
        HBITMAP hBitmap = ::CreateDIBSection(hWindowDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
        ::BitBlt(hMemDC, 0, 0, m_nWidth, m_nHeight, hWindowDC, 0, 0, SRCCOPY);
        ::GdiFlush();
        // GDI may hold drawing calls back in a batch, so the bits may be read only after the
        // GdiFlush above. They are copied into the vector because deleting the bitmap frees them.
        const DWORD* p = static_cast<const DWORD*>(pBits);
        m_pixels.assign(p, p + static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
        ::SelectObject(hMemDC, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemDC);
        ::ReleaseDC(hWnd, hWindowDC);
    }

    // The bitmap keeps red in the high byte and blue in the low one, the reverse of a COLORREF, so
    // the bytes are swapped: 0x00112233 becomes RGB(0x11, 0x22, 0x33), which is 0x00332211. A
    // point outside gives CLR_INVALID, which equals no colour made by RGB.
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        {
            return CLR_INVALID;
        }
        const DWORD v = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Pixels of the rectangle (inclusive) that differ from cr.
    int CountOther(const RECT& rect, COLORREF cr) const
    {
        // Points outside the capture count as different, so a rectangle that hangs over the edge
        // raises the result.
        int nCount = 0;
        for (int y = rect.top; y <= rect.bottom; ++y)
        {
            for (int x = rect.left; x <= rect.right; ++x)
            {
                nCount += At(x, y) != cr ? 1 : 0;
            }
        }
        return nCount;
    }
    // Rows of the view that differ from another capture.
    int CountRowsDiffering(const CCapture& other, const RECT& view) const
    {
        // Unlike in CountOther, right and bottom are exclusive here, as in the editor's view
        // rectangle. A row counts once however many of its pixels differ, and its scan ends at the
        // first difference.
        int nRows = 0;
        for (int y = view.top; y < view.bottom; ++y)
        {
            bool bDiffers = false;
            for (int x = view.left; x < view.right && !bDiffers; ++x)
            {
                bDiffers = At(x, y) != other.At(x, y);
            }
            nRows += bDiffers ? 1 : 0;
        }
        return nRows;
    }
    // Takes an inclusive rectangle, hence the + 1: from left 2 to right 4 in one row are 3 pixels.
    // Points outside the capture are never counted as equal.
    int CountEqual(const RECT& rect, COLORREF cr) const
    {
        return (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1) - CountOther(rect, cr);
    }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<DWORD> m_pixels;
};

// Cell fills may carry the skin's glass gradient: near the colour is enough.
bool Near(COLORREF a, COLORREF b)
{
    // Each channel is compared on its own. Against RGB(40, 160, 60) a green of 200 still passes,
    // but 201 fails even if red and blue match exactly.
    const int nTolerance = 40;
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

class FxEditPaintTest : public FxEditTest
{
protected:
    // Loads the sample note with the caret at its start and paints it, so a capture may follow at
    // once. It also sets m_nAfterTable.
    CFxEdit* LoadSample()
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        CRichTextDocument note;
        m_nAfterTable = BuildSampleNote(note);
        EXPECT_TRUE(pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr));
        pEdit->UpdateWindow();
        return pEdit;
    }
    // The box of character i of a one-line paragraph: from its caret point
    // to the next one, over the caret's height (inclusive).
    static RECT CharBox(CFxEdit& edit, int nParagraph, int i)
    {
        int nHeight = 0;
        const POINT a = edit.GetCaretPoint(EditPosition(nParagraph, i), &nHeight, nullptr);
        const POINT b = edit.GetCaretPoint(EditPosition(nParagraph, i + 1), nullptr, nullptr);
        // The next caret point belongs to the next character, so one pixel is taken off: carets at
        // x 10 and 18 give a box from 10 to 17. Both points must lie on the same line, or the
        // width is meaningless.
        return RECT{a.x, a.y, b.x - 1, a.y + nHeight - 1};
    }
    COLORREF Background(CFxEdit& edit) const
    {
        CColor cr;
        edit.GetBackgroundColor(cr);
        return cr;
    }

    // Paragraph number returned by BuildSampleNote, from which the selection test counts. It stays
    // 0 until LoadSample has run.
    int m_nAfterTable = 0;
};
} // namespace

TEST_F(FxEditPaintTest, InkLiesInTheLetterBoxesTheLayoutComputes)
{
    CFxEdit* pEdit = LoadSample();
    const CCapture capture(pEdit->GetSafeHwnd());
    const COLORREF crBack = Background(*pEdit);
    const CString strText(kSampleHitText);
    int nLetters = 0;
    // Stops before the search hit, so only plain text on the plain background is examined.
    for (int i = 0; i < kSampleHitFrom; ++i)
    {
        RECT box = CharBox(*pEdit, SampleHitAndLink, i);
        if (strText[i] == L' ')
        {
            // Antialiased neighbours may touch the box's edge columns.
            InflateRect(&box, -1, 0);
            EXPECT_EQ(0, capture.CountOther(box, crBack)) << "blank " << i;
        }
        else
        {
            EXPECT_GT(capture.CountOther(box, crBack), 0) << "letter " << i;
            ++nLetters;
        }
    }
    // Makes sure the loop really met letters and did not pass on blanks alone.
    EXPECT_GT(nLetters, 10);
    // Nothing is drawn below the text.
    RECT client = {};
    pEdit->GetClientRect(&client);
    // Nineteen rows close to the lower edge, from bottom - 20 to bottom - 2. Right is reduced by
    // one because CountOther includes it.
    const RECT below = {pEdit->GetViewRect().left, client.bottom - 20, pEdit->GetViewRect().right - 1,
                        client.bottom - 2};
    EXPECT_EQ(0, capture.CountOther(below, crBack));
}

TEST_F(FxEditPaintTest, SearchMarksAndLinkDotsSitWhereTheLayoutSays)
{
    CFxEdit* pEdit = LoadSample();
    // The marks have to be switched on and painted before the capture.
    pEdit->SetSearchMarksShown(true);
    pEdit->UpdateWindow();
    const CCapture capture(pEdit->GetSafeHwnd());
    // The blank inside "search hit" is filled with the mark colour.
    const RECT blank = CharBox(*pEdit, SampleHitAndLink, kSampleHitFrom + 6);
    EXPECT_EQ(kSampleHitColor, capture.At((blank.left + blank.right) / 2, (blank.top + blank.bottom) / 2));

    // Dots one pixel above the line's bottom under the link, none beside it.
    const RECT first = CharBox(*pEdit, SampleHitAndLink, kSampleLinkFrom);
    // kSampleLinkTo is the position behind the link, so its last character is one before.
    const RECT last = CharBox(*pEdit, SampleHitAndLink, kSampleLinkTo - 1);
    const COLORREF crLink = m_pSkin->GetColor(SkinColorHyperlinkText);
    const int y = first.bottom; // the caret stands on the line's bottom
    const int nDots = capture.CountEqual(RECT{first.left, y, last.right, y}, crLink);
    // The exact spacing of the dots is left open. One pixel in three is enough: a link 60 pixels
    // wide needs about 20.
    EXPECT_GE(nDots, (last.right - first.left) / 3);
    // The row directly below must be free of the link colour, which ties the dots to row y and not
    // just to its neighbourhood.
    EXPECT_EQ(0, capture.CountEqual(RECT{first.left, y + 1, last.right, y + 1}, crLink));
    const RECT before = CharBox(*pEdit, SampleHitAndLink, kSampleLinkFrom - 2);
    EXPECT_EQ(0, capture.CountEqual(RECT{before.left, y, before.right, y}, crLink));
    ASSERT_FALSE(pEdit->GetLinkAreas().empty());
    EXPECT_EQ(SampleHitAndLink, pEdit->GetLinkAreas()[0].paragraph);
    EXPECT_EQ(kSampleLinkFrom, pEdit->GetLinkAreas()[0].textIndex);
}

TEST_F(FxEditPaintTest, SelectionRunsBetweenCaretPointsAndOneBlankPastTheParagraphEnd)
{
    CFxEdit* pEdit = LoadSample();
    const int a = m_nAfterTable + 2;
    pEdit->SetCaretPosition(EditPosition(a, 5), EditPosition(a + 1, 5));
    pEdit->UpdateWindow();
    const CCapture capture(pEdit->GetSafeHwnd());
    // A test window does not reliably hold the focus, and the selection has another colour without
    // it. The expected colour is therefore chosen by the focus at this moment.
    const COLORREF crSelection = m_pSkin->GetColor(
        ::GetFocus() == pEdit->GetSafeHwnd() ? SkinColorTextEditorSelection : SkinColorTextEditorInactiveSelection);
    const COLORREF crBack = Background(*pEdit);
    // Reads the centre of a character's box. The colours are compared exactly, so the characters
    // picked below must have no ink there.
    auto middle = [&capture](const RECT& box) {
        return capture.At((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    };
    EXPECT_EQ(crBack, middle(CharBox(*pEdit, a, 3)));          // before the start
    EXPECT_EQ(crSelection, middle(CharBox(*pEdit, a, 9)));     // a blank inside
    EXPECT_EQ(crSelection, middle(CharBox(*pEdit, a + 1, 3))); // a blank in the second paragraph
    EXPECT_EQ(crBack, middle(CharBox(*pEdit, a + 1, 10)));     // past the end

    // One blank's width past the first paragraph's end.
    const int nEnd = pEdit->GetParagraph(a).GetLength();
    int nHeight = 0;
    const POINT end = pEdit->GetCaretPoint(EditPosition(a, nEnd), &nHeight, nullptr);
    // Character 3 serves as the measure of a blank. Its box is inclusive, so + 1 gives the full
    // width.
    const int nBlank = CharBox(*pEdit, a, 3).right - CharBox(*pEdit, a, 3).left + 1;
    const int y = end.y + nHeight / 2;
    // The two points leave some slack around the edge. With the paragraph ending at x 100 and a
    // blank 5 wide, 103 must be selected and 108 must be background.
    EXPECT_EQ(crSelection, capture.At(end.x + nBlank - 2, y));
    EXPECT_EQ(crBack, capture.At(end.x + nBlank + 3, y));
}

TEST_F(FxEditPaintTest, CellsAreFilledAndFramedAtTheirComputedEdges)
{
    CFxEdit* pEdit = LoadSample();
    const CCapture capture(pEdit->GetSafeHwnd());
    const CTableStructure* pTable = pEdit->GetTables().GetTable(0);
    ASSERT_NE(nullptr, pTable);
    const COLORREF crFrame = m_pSkin->GetColor(SkinColorTextEditorDefaultTableFrame);
    const RECT view = pEdit->GetViewRect();
    // Cell paragraphs run row by row through three columns, so column 2 of row 1 is 1 * 3 + 2 = 5
    // after the table's first paragraph. The last field tells whether a frame line is expected at
    // the right edge or the fill runs on to it.
    struct
    {
        int column, row, paragraph;
        COLORREF fill;
        bool rightBorder;
    } const cells[] = {
        {2, 0, SampleTableFirst + 2, kSampleCellColor, true},
        {2, 1, SampleTableFirst + 5, m_pSkin->GetColor(SkinColorTextEditorBackground), false},
        {0, 1, SampleTableFirst + 3, m_pSkin->GetColor(SkinColorTextEditorBackground), true},
    };
    for (const auto& c : cells)
    {
        // Confirms that paragraph and cell belong together before the cell's geometry is compared
        // with pixels at that paragraph's height.
        ASSERT_EQ(CellAddress(0, c.column, c.row), pEdit->GetCellAddress(c.paragraph, false, true));
        int x = 0;
        int nWidth = 0;
        pTable->GetCellExtentX(c.column, c.row, view, &x, &nWidth);
        // The last column can end beyond the view, where nothing is drawn. The edge is then taken
        // to be the last visible pixel.
        const int nRight = std::min<int>(x + nWidth, view.right - 1);
        const int y = pEdit->GetCaretPoint(EditPosition(c.paragraph, 0), nullptr, nullptr).y + 1;
        // The frame takes the single pixel column x, and the fill must begin directly beside it at
        // x + 1.
        EXPECT_EQ(crFrame, capture.At(x, y)) << c.column << "," << c.row;
        EXPECT_TRUE(Near(c.fill, capture.At(x + 1, y))) << c.column << "," << c.row;
        EXPECT_TRUE(Near(c.fill, capture.At(nRight - 1, y))) << c.column << "," << c.row;
        if (c.rightBorder)
        {
            EXPECT_EQ(crFrame, capture.At(nRight, y)) << c.column << "," << c.row;
        }
        else
        {
            EXPECT_NE(crFrame, capture.At(nRight, y)) << c.column << "," << c.row;
            EXPECT_TRUE(Near(c.fill, capture.At(nRight, y))) << c.column << "," << c.row;
        }
    }
}

TEST_F(FxEditPaintTest, ADisabledWhiteEditorPaintsLightGrey)
{
    CFxEdit* pEdit = LoadSample();
    const COLORREF crBack = m_pSkin->GetColor(SkinColorTextEditorBackground);
    pEdit->EnableWindow(FALSE);
    pEdit->UpdateWindow();
    const CCapture capture(pEdit->GetSafeHwnd());
    RECT client = {};
    pEdit->GetClientRect(&client);
    // Each channel drops by the sum of all three divided by 90. For white that is 765 / 90 = 8 in
    // whole numbers, so 255 becomes 247.
    const int nLower = (GetRValue(crBack) + GetGValue(crBack) + GetBValue(crBack)) / 90;
    // A dark channel stops at 0. RGB(90, 0, 0) drops by 1, so red becomes 89 while green and blue
    // stay 0 and do not turn negative.
    const COLORREF crExpected = RGB(std::max(0, GetRValue(crBack) - nLower), std::max(0, GetGValue(crBack) - nLower),
                                    std::max(0, GetBValue(crBack) - nLower));
    EXPECT_EQ(crExpected, capture.At(client.right / 2, client.bottom - 5));
    // The fixed number holds only for a white background. With another skin the formula above is
    // the whole test.
    if (crBack == RGB(255, 255, 255))
    {
        EXPECT_EQ(RGB(247, 247, 247), crExpected);
    }
}

TEST_F(FxEditPaintTest, AHalfScrolledTableIsDrawnFromItsTop)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich, 300, 120);
    CRichTextDocument document;
    const int nRows = 30;
    CTableStructure table;
    // One column of 30 rows, far taller than the 120 pixel editor, so the table's top can be
    // scrolled well out of sight.
    table.Create(1, nRows, 100, true, kSampleCellColor, DefaultColor);
    table.SetFirstLine(0);
    for (int i = 0; i < table.GetLineCount(); ++i)
    {
        CRichTextLine line;
        line.SetText(L"row");
        document.InsertLine(line);
    }
    document.GetTables().AddTable(table);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    // The range must reach past 200, or the position set next could not be reached and the table
    // would be less scrolled than intended.
    ASSERT_GT(pEdit->GetScrollMax(), 200);
    pEdit->GetScrollBar()->SetPos(200, 0);
    pEdit->UpdateWindow();
    const CCapture capture(pEdit->GetSafeHwnd());
    const RECT view = pEdit->GetViewRect();
    int nFill = 0;
    for (int y = view.top; y < view.bottom; ++y)
    {
        // Four pixels in from the left is past the frame line, so this column of pixels runs
        // through the cells' fill.
        nFill += Near(capture.At(view.left + 4, y), kSampleCellColor) ? 1 : 0;
    }
    // Frame lines and text may interrupt the fill, so only more than half of the rows is asked
    // for.
    EXPECT_GT(nFill, (view.bottom - view.top) / 2);
}

// Scrolled into a long table: the rows above the view are passed by, but a
// merged cell that starts above and reaches into the view is filled, and the
// cells in view get their text.
TEST_F(FxEditPaintTest, AScrolledTableDrawsWhatReachesIntoTheView)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich, 300, 120);
    CRichTextDocument document;
    const COLORREF crMerged = RGB(40, 160, 60);
    CTableStructure table;
    table.Create(2, 40, 100, true, DefaultColor, DefaultColor);
    // Joins rows 10 to 25 of column 0. The colour is then set on the top cell of the joined range,
    // which lies above the view once row 15 is scrolled to the top.
    table.MergeCells(0, 10, 0, 25);
    table.GetCell(0, 10)->m_crBack = crMerged;
    table.SetFirstLine(0);
    for (int i = 0; i < table.GetLineCount(); ++i)
    {
        CRichTextLine line;
        line.SetText(L"WWW");
        document.InsertLine(line);
    }
    document.GetTables().AddTable(table);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    // Row 15's paragraph in column 1 at the top of the view.
    int nParagraph = 0;
    // Column 1 is asked because row 15 of column 0 lies within the merged cell and cannot serve as
    // a mark for that row.
    pEdit->GetTables().GetTable(0)->GetCellLines(1, 15, &nParagraph, nullptr);
    const int nTop = pEdit->GetCaretPoint(EditPosition(nParagraph, 0), nullptr, nullptr).y;
    // Moves on by the distance between the paragraph and the view's top. From position 0, a
    // paragraph at y 400 in a view starting at 5 needs position 395.
    pEdit->GetScrollBar()->SetPos(pEdit->GetScrollBar()->GetPos() + nTop - pEdit->GetViewRect().top, 0);
    // Has the whole view drawn anew at this position, so the capture does not depend on pixels
    // kept from before the scrolling.
    pEdit->Invalidate();
    pEdit->UpdateWindow();
    const CCapture capture(pEdit->GetSafeHwnd());
    const RECT view = pEdit->GetViewRect();
    const COLORREF crBack = m_pSkin->GetColor(SkinColorTextEditorBackground);
    const COLORREF crFrame = m_pSkin->GetColor(SkinColorTextEditorDefaultTableFrame);
    int nMerged = 0;
    int nInk = 0;
    // With two columns the middle of the view serves as their border. The strip starting 4 pixels
    // to its right lies in column 1, beside the merged cell.
    const int nMiddle = (view.left + view.right) / 2;
    for (int y = view.top; y < view.bottom; ++y)
    {
        nMerged += Near(capture.At(view.left + 4, y), crMerged) ? 1 : 0;
        for (int x = nMiddle + 4; x < nMiddle + 40; ++x)
        {
            const COLORREF cr = capture.At(x, y);
            // Ink is whatever is neither close to the background nor exactly the frame colour, so
            // the row lines are not taken for text.
            nInk += !Near(cr, crBack) && cr != crFrame ? 1 : 0;
        }
    }
    EXPECT_GT(nMerged, (view.bottom - view.top) / 2);
    EXPECT_GT(nInk, 20);
}

TEST_F(FxEditPaintTest, AMirroredLayoutPutsTheScrollBarOnTheLeft)
{
    CRightToLeftLanguage language;
    if (!language.IsLoaded())
    {
        GTEST_SKIP() << "no right-to-left language module";
    }
    CFxEdit* pEdit = MakeEditor(FxEditModePlain, 300, 200);
    pEdit->RecalcViewRect();
    RECT bar = {};
    pEdit->GetScrollBar()->GetWindowRect(&bar);
    pEdit->ScreenToClient(&bar);
    EXPECT_EQ(0, bar.left);
    // bar.right is exclusive, so the view may begin exactly at bar.right but not a pixel earlier.
    EXPECT_GT(pEdit->GetViewRect().left, bar.right - 1);
    EXPECT_EQ(300, pEdit->GetViewRect().right);
}

namespace
{
// A character as the application's loop delivers it.
void TypeThroughLoop(CFxEdit* pEdit, wchar_t ch)
{
    // The character is posted and the thread's queue then emptied completely, so messages that
    // typing sets off are handled too. AfxPreTranslateMessage sees each message first, and one it
    // consumes is not dispatched. The closing UpdateWindow paints what is still pending, so a
    // capture may follow.
    pEdit->PostMessage(WM_CHAR, ch, 1);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!AfxPreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    pEdit->UpdateWindow();
}

// Compares the lists pairwise, so the same links in another order count as different.
bool SameLinks(const std::vector<LinkArea>& a, const std::vector<LinkArea>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!::EqualRect(&a[i].rect, &b[i].rect) || a[i].paragraph != b[i].paragraph ||
            a[i].textIndex != b[i].textIndex)
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Typing repaints only what it changed: the screen and the links' hot
// rectangles then are those a whole repaint gives, whether the typed line
// keeps its height or wraps and pushes the rows below down.
TEST_F(FxEditPaintTest, TypingShowsWhatAWholeRepaintShows)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich, 360, 300);
    CRichTextDocument document;
    const CString strLink(L"https://example.org/");
    const int nColumns = 4;
    const int nRows = 12;
    CTableStructure table;
    table.Create(nColumns, nRows, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(1);
    // 1 + 48 + 3 = 52 paragraphs: number 0 above the table, 1 to 48 in the cells and 49 to 51
    // below.
    for (int i = 0; i < 1 + nColumns * nRows + 3; ++i)
    {
        CRichTextLine line;
        line.SetText(i == 0 || i > nColumns * nRows ? L"plain text with a link here" : L"cell");
        if (i % 5 == 0)
        {
            line.SetLink(0, 4, &strLink);
        }
        document.InsertLine(line);
    }
    // The merged cell spans rows 4 to 6 of the last column, below the row typed into, so the rows
    // pushed down include a merged one.
    table.MergeCells(3, 4, 3, 6);
    document.GetTables().AddTable(table);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    pEdit->UpdateWindow();
    int nCell = 0;
    // Column 1 of row 2 is paragraph 1 + 2 * 4 + 1 = 10. Like paragraph 0 it is a multiple of 5
    // and carries a link, so both cases type inside linked text.
    pEdit->GetTables().GetTable(0)->GetCellLines(1, 2, &nCell, nullptr);
    const struct
    {
        const char* name;
        int nParagraph;
    } cases[] = {{"a paragraph above the table", 0}, {"a cell", nCell}};
    const RECT view = pEdit->GetViewRect();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EditPosition at(c.nParagraph, 2);
        pEdit->SetCaretPosition(at, at);
        pEdit->Invalidate();
        pEdit->UpdateWindow();
        const int nLines = pEdit->GetParagraph(c.nParagraph).GetLineCount();
        // Types until the paragraph has two lines more than at the start. The limit of 60
        // characters keeps the loop finite if it never wraps.
        for (int i = 0; i < 60 && pEdit->GetParagraph(c.nParagraph).GetLineCount() < nLines + 2; ++i)
        {
            // Every fourth character is a blank, as in "mmm mmm ", which gives the line places to
            // break.
            TypeThroughLoop(pEdit, i % 4 == 3 ? L' ' : L'm');
            const CCapture typed(pEdit->GetSafeHwnd());
            // Screen and links must both be saved before Invalidate, because the whole repaint
            // replaces them. The links are copied for that reason and not held by reference.
            const std::vector<LinkArea> links = pEdit->GetLinkAreas();
            pEdit->Invalidate();
            pEdit->UpdateWindow();
            const CCapture whole(pEdit->GetSafeHwnd());
            ASSERT_EQ(0, typed.CountRowsDiffering(whole, view)) << "after " << i + 1 << " characters";
            ASSERT_TRUE(SameLinks(links, pEdit->GetLinkAreas())) << "after " << i + 1 << " characters";
        }
        // Shows that the loop ended by wrapping twice and not by running out of characters, so the
        // case where rows move down was really covered.
        EXPECT_GE(pEdit->GetParagraph(c.nParagraph).GetLineCount(), nLines + 2);
        // The view must not have scrolled, so the rows compared above were moved by the growing
        // paragraph alone.
        EXPECT_EQ(0, pEdit->GetScrollPos());
    }
}
