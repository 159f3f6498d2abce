/*
 * Checks the editor's layout around its format bar and its history button, and the rules by which
 * a text enters a history list. The layout tests compare rectangles before and after a part is
 * shown or removed, so the text view must give up exactly the space the part takes and get it back
 * later. The history test runs in both reading directions, while PushHistory is tested on plain
 * string arrays apart from the menu.
 */
#include "FxEditTestSupport.h"

#include "Shared/controls/SMenu.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/SToolBar.h"
#include "tests/controls/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Turns the child's screen rectangle into the parent's client coordinates. Both corners are mapped
// in one call with a count of two, which lets Windows treat them as a rectangle and keep left and
// right in order when the parent is mirrored.
RECT ChildRect(CWnd* pParent, CWnd* pChild)
{
    RECT rect = {};
    pChild->GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, pParent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CStringArray Entries(std::initializer_list<LPCWSTR> texts)
{
    CStringArray entries;
    for (LPCWSTR p : texts)
    {
        entries.Add(p);
    }
    return entries;
}

class FxEditFormatBarTest : public FxEditTest
{
protected:
    // Returns null if creation fails. The bar is not shown yet; the test does that itself so it
    // can compare both states. The width of 400 is what the bar's right edge is checked against.
    CFxEdit* MakeRichEditorWithBar()
    {
        auto pEdit = std::make_unique<CFxEdit>(nullptr);
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, true))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, 400, 300);
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }
};

TEST_F(FxEditFormatBarTest, TheFormatBarSitsOnTopAndTheViewAndBarBelowIt)
{
    CFxEdit* pEdit = MakeRichEditorWithBar();
    ASSERT_NE(nullptr, pEdit);
    CSToolBar* pBar = pEdit->GetFormatBar();
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(1, pBar->GetStyle());
    ASSERT_NE(nullptr, pEdit->GetTextColorMenu());
    ASSERT_NE(nullptr, pEdit->GetFontSizeMenu());

    pEdit->ShowFormatBar(true);
    const RECT bar = ChildRect(pEdit, pBar);
    EXPECT_EQ(0, bar.top);
    EXPECT_EQ(400, bar.right);
    EXPECT_EQ(pBar->GetHeight(), bar.bottom);
    // The view leaves one pixel below the bar, but the scroll bar does not: a bar 26 high puts the
    // view at 27 and the scroll bar at 26.
    EXPECT_EQ(bar.bottom + 1, pEdit->GetViewRect().top);
    EXPECT_EQ(bar.bottom, ChildRect(pEdit, pEdit->GetScrollBar()).top);

    pEdit->ShowFormatBar(false);
    // A hidden bar still exists but reports no height, so the view and the scroll bar both move up
    // to 0.
    EXPECT_EQ(0, pBar->GetHeight());
    EXPECT_EQ(0, pEdit->GetViewRect().top);
    EXPECT_EQ(0, ChildRect(pEdit, pEdit->GetScrollBar()).top);

    // Only rich editors have a bar.
    CFxEdit* pField = MakeEditor(FxEditModePlain, 200, 100);
    // Asking a plain editor for a bar is allowed and simply leaves it without one.
    pField->CreateFormatBar();
    EXPECT_EQ(nullptr, pField->GetFormatBar());
}

TEST_F(FxEditFormatBarTest, AHistoryListAddsAButtonBesideTheTextAndAMenu)
{
    for (const bool bMirrored : {false, true})
    {
        SCOPED_TRACE(bMirrored);
        // Declared outside the if so that the language stays in force for the whole pass,
        // including the creation of the editor.
        std::unique_ptr<CRightToLeftLanguage> pLanguage;
        if (bMirrored)
        {
            pLanguage = std::make_unique<CRightToLeftLanguage>();
            if (!pLanguage->IsLoaded())
            {
                // Skipping leaves the test at once, but the unmirrored pass comes first and has
                // already run.
                GTEST_SKIP() << "no right-to-left language module";
            }
        }
        CFxEdit* pEdit = MakeEditor(FxEditModeSingleLine, 300, 24);
        // The view without a button is the measure for the rest: the button must fill its height
        // and take its outer edge.
        const RECT before = pEdit->GetViewRect();
        EXPECT_TRUE(IsRectEmpty(&pEdit->GetHistoryButtonRect()));

        pEdit->SetHistory(Entries({L"alpha", L"beta"}));
        const RECT button = pEdit->GetHistoryButtonRect();
        const RECT view = pEdit->GetViewRect();
        ASSERT_FALSE(IsRectEmpty(&button));
        EXPECT_EQ(before.top, button.top);
        EXPECT_EQ(before.bottom, button.bottom);
        // The button sits where a line of text ends: on the right normally, on the left when
        // mirrored. The view shrinks to meet it without a gap.
        if (bMirrored)
        {
            EXPECT_EQ(before.left, button.left);
            EXPECT_EQ(button.right, view.left);
        }
        else
        {
            EXPECT_EQ(before.right, button.right);
            EXPECT_EQ(button.left, view.right);
        }
        ASSERT_NE(nullptr, pEdit->GetHistoryMenu());
        EXPECT_EQ(2, pEdit->GetHistoryMenu()->GetItemCount());
        // Ids count from 1, so the item at index 1 has id 2.
        EXPECT_EQ(2, pEdit->GetHistoryMenu()->GetItem(1)->m_nId);

        // The arrow is drawn in the text colour inside the button.
        pEdit->UpdateWindow();
        HDC hDC = ::GetDC(pEdit->GetSafeHwnd());
        // The corner pixel stands for the background, and pixels that differ from it count as ink.
        // Painting was forced beforehand, or the old contents would be counted.
        const COLORREF crBack = ::GetPixel(hDC, button.left, button.top);
        int nInk = 0;
        for (int y = button.top; y < button.bottom; ++y)
        {
            for (int x = button.left; x < button.right; ++x)
            {
                nInk += ::GetPixel(hDC, x, y) != crBack ? 1 : 0;
            }
        }
        ::ReleaseDC(pEdit->GetSafeHwnd(), hDC);
        EXPECT_GT(nInk, 4);

        // An empty list takes away both button and menu, and the view regains its full width.
        pEdit->SetHistory(CStringArray());
        EXPECT_TRUE(IsRectEmpty(&pEdit->GetHistoryButtonRect()));
        EXPECT_EQ(nullptr, pEdit->GetHistoryMenu());
        EXPECT_EQ(before.right, pEdit->GetViewRect().right);
        EXPECT_EQ(before.left, pEdit->GetViewRect().left);
        pEdit->ShowWindow(SW_HIDE);
    }
}

TEST_F(FxEditFormatBarTest, PushHistoryPutsAModifiedTextInFrontOnce)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeSingleLine, 300, 24);
    struct Case
    {
        LPCWSTR pszText;
        int nModified;
        int nStartCount;    // entries "e0".."eN-1" before
        LPCWSTR pszPresent; // inserted at index 1 before the push, when set
        int nCount;         // entries after
    };
    // With e0 to e24 present, "new" goes in front and e24 is lost, so the count stays at 25.
    const Case cases[] = {
        {L"new", 0, 3, nullptr, 3},   // not modified: nothing
        {L"", 1, 3, nullptr, 3},      // empty: nothing
        {L"new", 1, 3, nullptr, 4},
        {L"new", 1, 25, nullptr, 25}, // the last entry drops out
        {L"new", 1, 3, L"new", 4},    // moves to the front instead
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nStartCount);
        CStringArray entries;
        for (int i = 0; i < c.nStartCount; ++i)
        {
            CString s;
            s.Format(L"e%d", i);
            entries.Add(s);
        }
        if (c.pszPresent != nullptr)
        {
            // The list becomes e0, new, e1, e2. After the push it must read new, e0, e1, e2, still
            // four entries.
            entries.InsertAt(1, c.pszPresent);
        }
        pEdit->SetText(c.pszText, false);
        // Set after the text, so the flag has the case's value whatever SetText does to it.
        pEdit->SetModified(c.nModified);
        pEdit->PushHistory(entries);
        ASSERT_EQ(c.nCount, static_cast<int>(entries.GetSize()));
        // The text is expected in front only if it is both modified and not empty; otherwise e0
        // must still lead.
        if (c.nModified != 0 && c.pszText[0] != L'\0')
        {
            EXPECT_STREQ(c.pszText, entries[0]);
            EXPECT_STREQ(L"e0", entries[1]);
            // Starts behind the front entry: a second copy of the text further down would fail
            // here.
            for (int i = 1; i < static_cast<int>(entries.GetSize()); ++i)
            {
                EXPECT_STRNE(c.pszText, entries[i]);
            }
        }
        else
        {
            EXPECT_STREQ(L"e0", entries[0]);
        }
    }
}
} // namespace
