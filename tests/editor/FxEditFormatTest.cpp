/*
 * Calls the rich editor's format commands directly, without mouse or keys, and checks the text,
 * the bar's buttons and the undo steps. A test loads paragraphs through Make, selects with Select
 * and sends a command, often through Toggle, which sets the button before the command reads it.
 * Stored document bytes are compared where nothing at all may differ. The font-size list runs its
 * own loop inside the command, so a timer callback reads and closes it through globals.
 */
#include "FormatBarTestSupport.h"
#include "FxEditTestSupport.h"

#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "tests/document/DocumentTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class FxEditFormatTest : public FxEditTest
{
protected:
    void SetUp() override
    {
        FxEditTest::SetUp();
        m_pBarHost = std::make_unique<FormatBarHost>();
    }
    void TearDown() override
    {
        // The base is torn down first, so the bar host outlives whatever the base destroys. This
        // is the reverse of the order in SetUp.
        FxEditTest::TearDown();
        m_pBarHost.reset();
    }

    // A rich editor with its bar shown and the paragraphs loaded; each
    // paragraph's text in the default font with weight nWeight.
    CFxEdit* Make(const std::vector<std::wstring>& texts, LONG nWeight = 400)
    {
        // Null means that creating or loading failed, and the tests assert on it. Otherwise
        // m_editors keeps the editor and the caller gets a borrowed pointer.
        auto pEdit = std::make_unique<CFxEdit>(nullptr);
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, true))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, 560, 300);
        pEdit->ShowFormatBar(true);
        CRichTextDocument document;
        for (const std::wstring& text : texts)
        {
            CRichTextLine line;
            line.SetText(CString(text.c_str()));
            LOGFONTW font = *GetDefaultFont();
            font.lfWeight = nWeight;
            // The end index is inclusive, so an empty paragraph has no valid range and is skipped.
            if (line.GetLength() > 0)
            {
                line.SetFont(0, line.GetLength() - 1, &font);
            }
            document.InsertLine(line);
        }
        if (!pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }

    // The end is exclusive: 10 to 14 selects the characters 10 to 13. Equal ends make a plain
    // caret.
    static void Select(CFxEdit* pEdit, int p0, int i0, int p1, int i1)
    {
        pEdit->SetCaretPosition(EditPosition(p0, i0), EditPosition(p1, i1));
    }

    // Presses a check button as the bar does: flip, then the command.
    static void Toggle(CFxEdit* pEdit, int nId)
    {
        CSToolBar* pBar = pEdit->GetFormatBar();
        // The command takes the button's state as the wanted result, so the flip must come first.
        // Without it, bold on plain text would ask for plain text.
        pBar->CheckButton(nId, !pBar->IsButtonChecked(nId));
        pEdit->OnFormatCommand(pBar, nId);
    }

    // The stored bytes of the editor's document.
    static doctest::Bytes Lines(CFxEdit* pEdit)
    {
        // The bytes hold formatting as well as text, so equal results show that an undo or a
        // pending format left no trace.
        CRichTextDocument document;
        pEdit->SaveDocument(document, nullptr);
        return doctest::StoreDocument(document);
    }

    static LONG WeightAt(CFxEdit* pEdit, int nParagraph, int nIndex)
    {
        return pEdit->GetParagraph(nParagraph).GetFontAt(nIndex)->lfWeight;
    }

    std::unique_ptr<FormatBarHost> m_pBarHost;
};

TEST_F(FxEditFormatTest, BoldOverAMixedSelectionShowsUncheckedAndMakesAllBoldInOneStep)
{
    CFxEdit* pEdit = Make({L"plain and bold"});
    ASSERT_NE(nullptr, pEdit);
    CSToolBar* pBar = pEdit->GetFormatBar();
    ASSERT_EQ(23, pBar->GetButtonCount());
    // In "plain and bold" the word "bold" covers the characters 10 to 13, and 9 is the space
    // before it, which must keep its weight of 400.
    Select(pEdit, 0, 10, 0, 14);
    Toggle(pEdit, CFxEdit::kFormatBold); // "bold" becomes 900
    EXPECT_EQ(900, WeightAt(pEdit, 0, 10));
    EXPECT_EQ(400, WeightAt(pEdit, 0, 9));
    // Taken after the first change, so the single Undo below must come back to this state and not
    // to the loaded text.
    const doctest::Bytes before = Lines(pEdit);

    Select(pEdit, 0, 6, 0, 14); // "and bold": mixed
    // One plain character is enough to leave the button unchecked, so the next toggle asks for
    // bold and not for its removal.
    EXPECT_FALSE(pBar->IsButtonChecked(CFxEdit::kFormatBold));
    Toggle(pEdit, CFxEdit::kFormatBold);
    for (int i = 6; i < 14; ++i)
    {
        EXPECT_EQ(900, WeightAt(pEdit, 0, i)) << i;
    }
    EXPECT_TRUE(pBar->IsButtonChecked(CFxEdit::kFormatBold));
    EXPECT_EQ(1, pEdit->IsModified());
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, Lines(pEdit));
}

// The bar tests for exactly 900, not for a minimum weight. Text of weight 700 therefore shows as
// not bold, and the toggle raises it instead of making it plain.
TEST_F(FxEditFormatTest, ImportedWeightSevenHundredIsNotBoldUntilBoldMakesItNineHundred)
{
    CFxEdit* pEdit = Make({L"heavy"}, 700);
    ASSERT_NE(nullptr, pEdit);
    Select(pEdit, 0, 0, 0, 5);
    EXPECT_FALSE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatBold));
    Toggle(pEdit, CFxEdit::kFormatBold);
    EXPECT_EQ(900, WeightAt(pEdit, 0, 2));
}

TEST_F(FxEditFormatTest, AnEmptySelectionChangesThePendingFormatOnly)
{
    CFxEdit* pEdit = Make({L"text"});
    ASSERT_NE(nullptr, pEdit);
    const doctest::Bytes before = Lines(pEdit);
    Select(pEdit, 0, 2, 0, 2);
    Toggle(pEdit, CFxEdit::kFormatBold);
    // With no characters to format, the choice is kept for text still to be typed. The bar shows
    // it, but there is no change to undo.
    EXPECT_TRUE(pEdit->HasPendingFormat());
    EXPECT_TRUE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatBold));
    EXPECT_EQ(0, pEdit->IsModified());
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
    EXPECT_EQ(before, Lines(pEdit));

    // Size up marks the note modified, still without touching the text.
    pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatGrow);
    EXPECT_EQ(1, pEdit->IsModified());
    EXPECT_EQ(before, Lines(pEdit));
    CString strSize;
    // The expected size comes from the same stepping function, starting from the default font, so
    // the test does not depend on what that font's size is.
    strSize.Format(L"%d", StepFontHeight(std::abs(GetDefaultFont()->lfHeight), true));
    // FindButton turns the command id into a position, which is what GetButton needs.
    const int nSize = pEdit->GetFormatBar()->FindButton(CFxEdit::kFormatFontSize);
    EXPECT_STREQ(strSize, pEdit->GetFormatBar()->GetButton(nSize).m_strText);

    // Moving the caret drops it.
    Select(pEdit, 0, 0, 0, 0);
    EXPECT_FALSE(pEdit->HasPendingFormat());
    EXPECT_FALSE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatBold));
}

TEST_F(FxEditFormatTest, ASelectionEndingAtALineStartLeavesThatLine)
{
    CFxEdit* pEdit = Make({L"first", L"second", L"third"});
    ASSERT_NE(nullptr, pEdit);
    // The selection reaches the start of "second" but holds none of its characters, so just
    // "first" is centred. The bar must follow the same rule and not show the second line's
    // alignment.
    Select(pEdit, 0, 2, 1, 0);
    pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatCenter);
    EXPECT_EQ(1, pEdit->GetParagraph(0).GetAlignment());
    EXPECT_EQ(0, pEdit->GetParagraph(1).GetAlignment());
    EXPECT_TRUE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatCenter));
    EXPECT_FALSE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatAlignLeft));

    // Nothing to change: no step.
    CString strLabel;
    pEdit->CanUndo(&strLabel);
    pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatCenter);
    // One Undo takes back the first centring. If the repeated command had been recorded too, a
    // step would remain and the next check would fail.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
}

TEST_F(FxEditFormatTest, NumberingCountsUpAndRenumbersWhenAppliedAgain)
{
    CFxEdit* pEdit = Make({L"above", L"one", L"two", L"three"});
    ASSERT_NE(nullptr, pEdit);
    Select(pEdit, 1, 0, 3, 5);
    // The second round meets lines that are already numbered. The old prefix has to be replaced:
    // "1. one" stays as it is and does not become "1. 1. one".
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        // Set to checked outright, because a flip in the second round would ask for the numbers to
        // be removed.
        pEdit->GetFormatBar()->CheckButton(CFxEdit::kFormatNumbering, true);
        pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatNumbering);
        EXPECT_STREQ(L"above", pEdit->GetParagraph(0).GetText());
        EXPECT_STREQ(L"1. one", pEdit->GetParagraph(1).GetText());
        EXPECT_STREQ(L"2. two", pEdit->GetParagraph(2).GetText());
        EXPECT_STREQ(L"3. three", pEdit->GetParagraph(3).GetText());
        EXPECT_TRUE(pEdit->GetFormatBar()->IsButtonChecked(CFxEdit::kFormatNumbering));
    }
    pEdit->GetFormatBar()->CheckButton(CFxEdit::kFormatNumbering, false);
    pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatNumbering);
    EXPECT_STREQ(L"one", pEdit->GetParagraph(1).GetText());
    // Removing the numbers from three lines is a single step, so one Undo brings them back.
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_STREQ(L"1. one", pEdit->GetParagraph(1).GetText());
}

// The open font-size list as a timer saw it before closing it (the menu runs
// its own loop).
struct SeenItem
{
    CString strText;
    int nId = 0;
    bool bChecked = false;
};
// A timer callback receives no pointer of the caller's choosing, so the menu and the results pass
// through globals. Null means there is no menu to watch.
CSMenu* g_pOpenMenu = nullptr;
std::vector<SeenItem> g_seenItems;

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    // The timer may fire before the list is open. It is left running then, and the next tick tries
    // again.
    if (g_pOpenMenu == nullptr || !g_pOpenMenu->IsOpen())
    {
        return;
    }
    ::KillTimer(nullptr, nTimer);
    for (int i = 0; i < g_pOpenMenu->GetItemCount(); ++i)
    {
        const CSMenuItem* pItem = g_pOpenMenu->GetItem(i);
        // Copied out before the menu closes, because the test looks at the items after the command
        // has returned.
        g_seenItems.push_back(SeenItem{pItem->m_strText, pItem->m_nId, pItem->m_bChecked});
    }
    // Ends the menu's loop. Without this OnFormatCommand would not return and the test would hang.
    g_pOpenMenu->Close(false, nullptr);
}

TEST_F(FxEditFormatTest, TheFontSizeListHoldsTheCurrentSizeInItsPlace)
{
    struct Case
    {
        int nHeight;
        int nIndex; // of the current size in the list
        int nId;
        int nCount;
    };
    // Size 14 belongs to the list of 25 and stands at index 5. Size 13 is missing, so it is
    // inserted before 14 at index 5 and the count becomes 26. Size 120 is larger than the rest and
    // goes last, at index 25.
    const Case cases[] = {{13, 5, 10, 26}, {120, 25, 50, 26}, {14, 5, 11, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nHeight);
        CFxEdit* pEdit = Make({L"sized"});
        ASSERT_NE(nullptr, pEdit);
        // A copy of the paragraph, which takes the new height and is then loaded as a document of
        // its own.
        CRichTextLine line(pEdit->GetParagraph(0));
        LOGFONTW font = *line.GetFontAt(0);
        // Negative, so that Windows takes the number as the character height, which is what the
        // list shows.
        font.lfHeight = -c.nHeight;
        line.SetFont(0, line.GetLength() - 1, &font);
        CRichTextDocument document;
        document.InsertLine(line);
        ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 2, nullptr));
        g_pOpenMenu = pEdit->GetFontSizeMenu();
        g_seenItems.clear();
        // Started before the command, which does not return while the list is open. The KillTimer
        // after it covers the case where the callback did not get to stop the timer.
        const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, &ReadAndCloseMenu);
        pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatFontSize);
        ::KillTimer(nullptr, nTimer);
        g_pOpenMenu = nullptr;
        // Asserted before the index is used, as a list that was not read would leave nothing to
        // look at.
        ASSERT_EQ(static_cast<size_t>(c.nCount), g_seenItems.size());
        const SeenItem& item = g_seenItems[static_cast<size_t>(c.nIndex)];
        CString strSize;
        strSize.Format(L"%d", c.nHeight);
        EXPECT_STREQ(strSize, item.strText);
        EXPECT_EQ(c.nId, item.nId);
        EXPECT_TRUE(item.bChecked);
        EXPECT_STREQ(L"8", g_seenItems[0].strText);
        // The current size is the one checked item, whether it was inserted or already belonged to
        // the list.
        EXPECT_EQ(1, std::count_if(g_seenItems.begin(), g_seenItems.end(), [](const SeenItem& s) { return s.bChecked; }));
    }
}

TEST_F(FxEditFormatTest, CaseConversions)
{
    struct Case
    {
        int nMode;
        LPCWSTR pszAfter;
    };
    // Mode 0 gives small letters, 1 capitals, and 2 a capital at each word's start. In mode 2 the
    // part after the hyphen counts as a word, so "wide" becomes "Wide", while "2nd" begins with a
    // digit and keeps its small n.
    const Case cases[] = {
        {0, L"> hello world-wide 2nd"},
        {1, L"> HELLO WORLD-WIDE 2ND"},
        {2, L"> Hello World-Wide 2nd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        CFxEdit* pEdit = Make({L"> hello WORLD-wide 2nd"});
        ASSERT_NE(nullptr, pEdit);
        // Starts behind the "> " and runs to the end of the text, which is 22 characters long.
        Select(pEdit, 0, 2, 0, 22);
        pEdit->ChangeCase(c.nMode);
        EXPECT_STREQ(c.pszAfter, pEdit->GetParagraph(0).GetText());
        ASSERT_TRUE(pEdit->Undo());
        EXPECT_STREQ(L"> hello WORLD-wide 2nd", pEdit->GetParagraph(0).GetText());
    }
}

// The two refusals answer differently: a bar that is not the editor's own gives 1, a read-only
// editor gives 0. The alignment is read after both, since the return value alone does not show
// that the text was left as it was.
TEST_F(FxEditFormatTest, AReadOnlyEditorOrAForeignBarChangesNothing)
{
    CFxEdit* pEdit = Make({L"text"});
    ASSERT_NE(nullptr, pEdit);
    Select(pEdit, 0, 0, 0, 4);
    CSToolBar other(nullptr, 1);
    EXPECT_EQ(1, pEdit->OnFormatCommand(&other, CFxEdit::kFormatCenter));
    EXPECT_EQ(0, pEdit->GetParagraph(0).GetAlignment());
    pEdit->SetReadOnly(true);
    EXPECT_EQ(0, pEdit->OnFormatCommand(pEdit->GetFormatBar(), CFxEdit::kFormatCenter));
    EXPECT_EQ(0, pEdit->GetParagraph(0).GetAlignment());
    // Read-only also disables the bar's window, so its buttons stop taking clicks.
    EXPECT_FALSE(pEdit->GetFormatBar()->IsWindowEnabled());
}
} // namespace
