/*
 * Checks what an editor does when one of its pop-up menus reports a choice. No menu is opened: the
 * tests send the message a pop-up would send, with the colour, item id or icon number in the first
 * parameter and, for menus, the menu's address in the second. The editor uses that address to tell
 * which menu has spoken, so the same colour can go to the text or to the background. The results
 * are read from formats, table cells and stored bytes, and where a choice changes the document,
 * Undo mostly has to restore it.
 */
#include "FxEditTestSupport.h"
#include "TableTestSupport.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace
{
const COLORREF kRed = RGB(255, 0, 0);

COLORREF TextColorAt(CFxEdit& edit, int nParagraph, int nIndex)
{
    // The null arguments skip the attributes that are not wanted. The start value 0 is black and
    // so cannot pass for kRed.
    COLORREF cr = 0;
    edit.GetParagraph(nParagraph).GetFormatAt(nIndex, &cr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return cr;
}

class FxEditPopupChoicesTest : public TableEditorTest
{
protected:
    static LPARAM Menu(const void* pMenu) { return reinterpret_cast<LPARAM>(pMenu); }
};
} // namespace

TEST_F(FxEditPopupChoicesTest, AColourUpToTheNextParagraphsStartColoursOnlyTheFirstParagraph)
{
    // The selection runs from the first l of "hello" to the start of "world", so it holds
    // characters 2 to 4 and none of the second paragraph.
    CFxEdit* pEdit = Load(L"hello world", {0, 2}, {1, 0}, true);
    ASSERT_NE(nullptr, pEdit);
    const std::vector<BYTE> before = StoredBytes(*pEdit);
    const COLORREF crUnset = TextColorAt(*pEdit, 1, 0);

    EXPECT_EQ(1, pEdit->SendMessage(UWM_COLOR_CHOSEN, kRed, Menu(pEdit->GetTextColorMenu())));

    EXPECT_NE(kRed, TextColorAt(*pEdit, 0, 1));
    EXPECT_EQ(kRed, TextColorAt(*pEdit, 0, 2));
    EXPECT_EQ(kRed, TextColorAt(*pEdit, 0, 4));
    EXPECT_EQ(crUnset, TextColorAt(*pEdit, 1, 0));
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, StoredBytes(*pEdit));

    // A pop-up that is not the editor's changes nothing.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 5));
    pEdit->SendMessage(UWM_COLOR_CHOSEN, kRed, 0);
    EXPECT_EQ(before, StoredBytes(*pEdit));
}

TEST_F(FxEditPopupChoicesTest, ABackgroundForSelectedCellsColoursTheCellsNotTheText)
{
    // Paragraphs 0 and 1 are the two lines of the first cell and paragraph 2 is B, so the
    // selection spans the two cells of the upper row. C and D below must keep their background.
    CFxEdit* pEdit = Load(L"[A+a B | C D]", {0, 0}, {2, 0}, true);
    ASSERT_NE(nullptr, pEdit);
    const std::vector<BYTE> before = StoredBytes(*pEdit);

    pEdit->SendMessage(UWM_COLOR_CHOSEN, kRed, Menu(pEdit->GetBackColorMenu()));

    const CTableStructure& table = *pEdit->GetTables().GetTable(0);
    EXPECT_EQ(kRed, table.GetCellBackColor(0, 0));
    EXPECT_EQ(kRed, table.GetCellBackColor(1, 0));
    EXPECT_NE(kRed, table.GetCellBackColor(0, 1));
    COLORREF crBack = 0;
    // The background of the characters is stored apart from that of the cell and must not change
    // with it.
    pEdit->GetParagraph(0).GetFormatAt(0, nullptr, &crBack, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(kRed, crBack);
    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(before, StoredBytes(*pEdit));
}

TEST_F(FxEditPopupChoicesTest, ASizeChosenWithoutSelectionBecomesThePendingFontOnly)
{
    CFxEdit* pEdit = Load(L"text", {0, 4}, {0, 4}, true);
    ASSERT_NE(nullptr, pEdit);
    // The message carries only the id, so the menu needs an item with id 5014 before the choice is
    // sent.
    pEdit->GetFontSizeMenu()->AppendItem(L"14", 5014);
    const std::vector<BYTE> before = StoredBytes(*pEdit);

    pEdit->SendMessage(UWM_MENU_ITEM_CHOSEN, 5014, Menu(pEdit->GetFontSizeMenu()));

    EXPECT_TRUE(pEdit->HasPendingFormat());
    // Without a selection there is no text to change: the bytes stay the same and no undo step
    // appears.
    EXPECT_EQ(before, StoredBytes(*pEdit));
    EXPECT_FALSE(pEdit->CanUndo(nullptr));

    // With a selection the size is stored negative, as one step.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 2));
    pEdit->SendMessage(UWM_MENU_ITEM_CHOSEN, 5014, Menu(pEdit->GetFontSizeMenu()));
    EXPECT_EQ(-14, pEdit->GetParagraph(0).GetFontAt(1)->lfHeight);
    EXPECT_NE(-14, pEdit->GetParagraph(0).GetFontAt(2)->lfHeight);
    EXPECT_TRUE(pEdit->CanUndo(nullptr));
}

TEST_F(FxEditPopupChoicesTest, AHistoryEntryReplacesTheFieldsTextAndUndoBringsItBack)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeSingleLine);
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetText(L"old", true);
    CStringArray entries;
    entries.Add(L"first");
    entries.Add(L"second");
    entries.Add(L"third entry");
    pEdit->SetHistory(entries);
    ASSERT_NE(nullptr, pEdit->GetHistoryMenu());

    // The ids count from 1, so 3 picks the third entry. It has 11 characters, and caret and anchor
    // both end behind it. The ids 4 and 0 below lie just outside the list on either side.
    pEdit->SendMessage(UWM_MENU_ITEM_CHOSEN, 3, Menu(pEdit->GetHistoryMenu()));
    CString strText;
    pEdit->GetText(strText);
    EXPECT_EQ(std::wstring(L"third entry"), std::wstring(strText));
    EXPECT_EQ(EditPosition(0, 11), pEdit->GetCaret());
    EXPECT_EQ(EditPosition(0, 11), pEdit->GetAnchor());

    // Ids outside the list are ignored.
    pEdit->SendMessage(UWM_MENU_ITEM_CHOSEN, 4, Menu(pEdit->GetHistoryMenu()));
    pEdit->SendMessage(UWM_MENU_ITEM_CHOSEN, 0, Menu(pEdit->GetHistoryMenu()));
    pEdit->GetText(strText);
    EXPECT_EQ(std::wstring(L"third entry"), std::wstring(strText));

    // A single Undo brings back "old", so the two ignored ids left no step of their own.
    ASSERT_TRUE(pEdit->Undo());
    pEdit->GetText(strText);
    EXPECT_EQ(std::wstring(L"old"), std::wstring(strText));
}

TEST_F(FxEditPopupChoicesTest, AnIconPickIsRefusedByAReadOnlyEditor)
{
    CFxEdit* pEdit = Load(L"text", {0, 0}, {0, 0}, true);
    ASSERT_NE(nullptr, pEdit);
    pEdit->SetReadOnly(true);
    // The return value tells whether the icon was taken: 0 while read-only, 1 for the same message
    // once that is lifted.
    EXPECT_EQ(0, pEdit->SendMessage(UWM_ICON_CHOSEN, 1000, 0));
    pEdit->SetReadOnly(false);
    EXPECT_EQ(1, pEdit->SendMessage(UWM_ICON_CHOSEN, 1000, 0));
}
