/*
 * Drives a rich editor's format bar with real mouse and key input, then checks both the document
 * and the checked state of the buttons. Each test gets its editor from BarEditor, which loads the
 * paragraphs, shows the bar and takes the focus. Clicks and popup choices are queued on a
 * CMenuScript as lambdas and played by RunToEnd, so rectangles and menu items are read when a step
 * is due, after scrolling or opening has settled them. A test therefore has to finish one script
 * before it can look at the state that script leaves.
 */
#include "FormatBarTestSupport.h"

#include "Shared/controls/SColorMenu.h"
#include "Shared/controls/SMenu.h"
#include "Shared/controls/SMenuItem.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "tests/controls/MenuTestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
const wchar_t kBullet = 0x2022;

// The face the font-name case picked from the open list, and the one before.
CString s_strChosenFace;
// Both strings are static because the lambdas in the case table capture nothing: one step stores
// the face, and later steps and the final check read it.
CString s_strOldFace;

// Alignment is 0 for left, 1 for centre and 2 for right. Weight 900 is what the bar counts as
// bold. The defaults let a case write just {L"one"} for a plain left paragraph.
struct Paragraph
{
    std::wstring text;
    int alignment = 0;
    LONG weight = 400;
};

// Real mouse and key input on a focused rich editor whose format bar shows
// the buttons 1 to 23; menus that open run their own loop, so every step
// goes through a CMenuScript.
class FxEditFormatBarClickTest : public FxEditKeysTest
{
protected:
    // The base's host is destroyed first. Assigning the new one directly would build it while the
    // old one was still alive.
    void SetUp() override
    {
        FxEditKeysTest::SetUp();
        m_pHost.reset();
        m_pHost = std::make_unique<FormatBarHost>();
    }

    // Returns null when creating or loading fails, so callers assert on it before use. On success
    // m_editors owns the editor, and the returned pointer is good until that list is cleared.
    CFxEdit* BarEditor(const std::vector<Paragraph>& paragraphs)
    {
        auto pEdit = std::make_unique<CFxEdit>(nullptr);
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, true))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, kHostWidth, kHostHeight);
        pEdit->ShowFormatBar(true);
        CRichTextDocument document;
        for (const Paragraph& paragraph : paragraphs)
        {
            CRichTextLine line;
            line.SetText(CString(paragraph.text.c_str()));
            line.SetAlignment(paragraph.alignment);
            // A copy of the default font, so the weight is the one thing that sets a paragraph
            // apart from unformatted text.
            LOGFONTW font = *GetDefaultFont();
            font.lfWeight = paragraph.weight;
            // SetFont takes the last index inclusively: "one" is covered by 0 to 2. An empty line
            // would give 0 to -1, so it is left without a font.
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
        // The move above emptied pEdit, so the pointer has to come from the list.
        CFxEdit* pResult = m_editors.back().get();
        // Away from the buttons: the first move onto one is a real move.
        ::SetCursorPos(1, 1);
        // Injected keys go to whichever window has the focus in the foreground, so the host must
        // be active before the editor takes the focus.
        EXPECT_TRUE(ActivateWindow(m_host.GetSafeHwnd()));
        pResult->SetFocus();
        pResult->UpdateWindow();
        // Handles the messages that activation, focus and layout left in the queue, so the first
        // script step starts from a settled window.
        PumpPending();
        return pResult;
    }

    // The button scrolled into view, then a click at its centre.
    static CMenuScript& ClickButton(CMenuScript& script, CSToolBar* pBar, int nId)
    {
        // Nothing moves yet: the steps are queued and run later. The lambdas hold the bar and the
        // id by value because they outlive this call.
        return script
            .Do([pBar, nId]() {
                // Off the bar first: the move onto the button is a real one.
                ::SetCursorPos(1, 1);
                // Scrolling can shift the button, so it happens in a step of its own before the
                // click step asks for the rectangle.
                pBar->EnsureButtonVisible(nId);
                pBar->UpdateWindow();
            })
            .Click([pBar, nId]() {
                // The rectangle is used as screen coordinates as it stands, unlike a menu item's
                // m_rect, which has to go through ScreenCentre with the menu's window.
                const RECT rect = pBar->GetButtonRect(nId);
                return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            });
    }

    // A chord of keys, held in order and released in reverse.
    static void SendChord(std::initializer_list<WORD> keys)
    {
        // Ctrl, Shift and F give six events: Ctrl down, Shift down, F down, F up, Shift up, Ctrl
        // up. They are sent in one SendInput call so that other input cannot slip in between and
        // split the chord.
        std::vector<INPUT> inputs;
        for (WORD vk : keys)
        {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            inputs.push_back(input);
        }
        // The iterator starts one past the last key, which is why the body steps back before it
        // reads.
        for (auto it = keys.end(); it != keys.begin();)
        {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = *--it;
            input.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(input);
        }
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    // Waits for the menu to open, then clicks its item with that text.
    static CMenuScript& ChooseMenuText(CMenuScript& script, CSMenu* pMenu, const CString& strText)
    {
        // The item is looked up by text each time it is needed, as it may not exist before the
        // menu opens. The text is captured by value because callers pass a literal, whose
        // temporary CString is gone by the time the script runs.
        auto item = [pMenu, strText]() -> CSMenuItem* {
            for (int i = 0; i < pMenu->GetItemCount(); ++i)
            {
                if (pMenu->GetItem(i)->m_strText == strText)
                {
                    return pMenu->GetItem(i);
                }
            }
            return nullptr;
        };
        // The order of the conditions matters: item() can be null until the list is filled, and
        // only after that test may its rectangle be read. An empty rectangle means the item has no
        // place on screen to click.
        return script
            .WaitFor([pMenu, item]() { return pMenu->IsOpen() && item() != nullptr && !::IsRectEmpty(&item()->m_rect); },
                     "menu item shown")
            .Click([pMenu, item]() { return ScreenCentre(pMenu->GetSafeHwnd(), item()->m_rect); });
    }

    static CMenuScript& ChooseColorCell(CMenuScript& script, CSColorMenu* pMenu, int nCell)
    {
        // Works like ChooseMenuText, but a cell is named by its index, so there is no search. The
        // rectangle is read again for the click rather than kept from the wait.
        return script
            .WaitFor([pMenu, nCell]() {
                const RECT rect = pMenu->GetElementRect(nCell);
                return pMenu->IsOpen() && !::IsRectEmpty(&rect);
            },
                     "colour picker shown")
            .Click([pMenu, nCell]() { return ScreenCentre(pMenu->GetSafeHwnd(), pMenu->GetElementRect(nCell)); });
    }

    // There is no null check, so nIndex must name a character that has a font; an empty paragraph
    // has none to offer.
    static const LOGFONTW& FontAt(CFxEdit* pEdit, int nParagraph, int nIndex)
    {
        return *pEdit->GetParagraph(nParagraph).GetFontAt(nIndex);
    }
    static COLORREF ColorAt(CFxEdit* pEdit, int nParagraph, int nIndex, bool bBack)
    {
        // GetFormatAt delivers both colours at once, and bBack picks the one to return. The null
        // arguments are results this helper does not need.
        COLORREF crText = 0;
        COLORREF crBack = 0;
        pEdit->GetParagraph(nParagraph).GetFormatAt(nIndex, &crText, &crBack, nullptr, nullptr, nullptr, nullptr);
        return bBack ? crBack : crText;
    }
    static CString TextOf(CFxEdit* pEdit, int nParagraph) { return pEdit->GetParagraph(nParagraph).GetText(); }
};
} // namespace

// Each case selects "hello" in a new editor, clicks one button, makes a choice if a popup opens,
// and waits until the document shows the effect. Index 4 is the "o", the last selected character,
// so a change that stops short of the selection's end is noticed.
TEST_F(FxEditFormatBarClickTest, EveryKindOfButtonChangesTheDocumentWhenClicked)
{
    struct Case
    {
        const char* name;
        int nButton;
        // Follow-up steps after the click (a choice in the popup), may be empty.
        std::function<void(CMenuScript&, CFxEdit*)> choose;
        // Asked while waiting and once more after the script, so it must read the editor without
        // changing it.
        std::function<bool(CFxEdit*)> done;
    };
    // Font heights are negative when they give the character height, so sizes are compared by
    // magnitude: -20 is bigger than -16.
    const LONG nHeight = std::abs(GetDefaultFont()->lfHeight);
    // "hello world" has 11 characters, so the bullets case takes a longer text as proof that a
    // prefix was put in. The painter case differs from the others: its click arms the painter and
    // is not expected to alter the document.
    const Case cases[] = {
        {"bold", CFxEdit::kFormatBold, nullptr, [](CFxEdit* p) { return FontAt(p, 0, 4).lfWeight == 900; }},
        {"italic", CFxEdit::kFormatItalic, nullptr, [](CFxEdit* p) { return FontAt(p, 0, 4).lfItalic != 0; }},
        {"underline", CFxEdit::kFormatUnderline, nullptr,
         [](CFxEdit* p) { return FontAt(p, 0, 4).lfUnderline != 0; }},
        {"strike-through", CFxEdit::kFormatStrikeOut, nullptr,
         [](CFxEdit* p) { return FontAt(p, 0, 4).lfStrikeOut != 0; }},
        {"bigger", CFxEdit::kFormatGrow, nullptr,
         [nHeight](CFxEdit* p) { return std::abs(FontAt(p, 0, 4).lfHeight) > nHeight; }},
        {"smaller", CFxEdit::kFormatShrink, nullptr,
         [nHeight](CFxEdit* p) { return std::abs(FontAt(p, 0, 4).lfHeight) < nHeight; }},
        {"text colour", CFxEdit::kFormatTextColor,
         [](CMenuScript& s, CFxEdit* p) { ChooseColorCell(s, p->GetTextColorMenu(), 7); },
         [](CFxEdit* p) { return ColorAt(p, 0, 4, false) == p->GetTextColorMenu()->GetCellColor(7); }},
        {"background colour", CFxEdit::kFormatBackColor,
         [](CMenuScript& s, CFxEdit* p) { ChooseColorCell(s, p->GetBackColorMenu(), 12); },
         [](CFxEdit* p) { return ColorAt(p, 0, 4, true) == p->GetBackColorMenu()->GetCellColor(12); }},
        {"painter", CFxEdit::kFormatPainter, nullptr, [](CFxEdit* p) { return p->IsFormatPainterArmed(); }},
        {"right", CFxEdit::kFormatAlignRight, nullptr, [](CFxEdit* p) { return p->GetParagraph(0).GetAlignment() == 2; }},
        {"centre", CFxEdit::kFormatCenter, nullptr, [](CFxEdit* p) { return p->GetParagraph(0).GetAlignment() == 1; }},
        {"bullets", CFxEdit::kFormatBullets, nullptr,
         [](CFxEdit* p) { return TextOf(p, 0).GetLength() > 11 && p->GetParagraph(0).GetListPrefix(true, nullptr, nullptr); }},
        {"numbers", CFxEdit::kFormatNumbering, nullptr,
         [](CFxEdit* p) { return TextOf(p, 0).Left(3) == L"1. "; }},
        {"date stamp", CFxEdit::kFormatDateStamp, nullptr,
         [](CFxEdit* p) { return TextOf(p, 0).Find(p->FormatStampDate()) >= 0; }},
        {"time stamp", CFxEdit::kFormatTimeStamp, nullptr,
         [](CFxEdit* p) { return TextOf(p, 0).Find(p->FormatStampTime()) >= 0; }},
        {"font size list", CFxEdit::kFormatFontSize,
         [](CMenuScript& s, CFxEdit* p) { ChooseMenuText(s, p->GetFontSizeMenu(), L"36"); },
         [](CFxEdit* p) { return std::abs(FontAt(p, 0, 4).lfHeight) == 36; }},
        {"font name list", CFxEdit::kFormatFontName,
         [](CMenuScript& s, CFxEdit* p) {
             // Three steps in a fixed order: the list must be open before a face can be picked,
             // and the pick must be stored before the click step searches for it.
             s.WaitFor([p]() { return p->GetFontNameMenu()->IsOpen(); }, "font names open")
                 .Do([p]() {
                     // The first listed face that is not the current one.
                     for (int i = 0; i < p->GetFontNameMenu()->GetItemCount(); ++i)
                     {
                         CSMenuItem* pItem = p->GetFontNameMenu()->GetItem(i);
                         // Separators cannot be chosen, the checked item would change nothing, and
                         // an item with an empty rectangle has no place to click.
                         if (!pItem->IsSeparator() && !pItem->m_bChecked && !::IsRectEmpty(&pItem->m_rect))
                         {
                             // If no item qualifies, the string stays empty and the case's done
                             // check keeps failing, so the case cannot pass by accident.
                             s_strChosenFace = pItem->m_strText;
                             return;
                         }
                     }
                 });
             // Finds the stored text again when the click is due, so the position is the one the
             // item has at that moment.
             s.Click([p]() {
                 CSMenu* pMenu = p->GetFontNameMenu();
                 for (int i = 0; i < pMenu->GetItemCount(); ++i)
                 {
                     if (pMenu->GetItem(i)->m_strText == s_strChosenFace)
                     {
                         return ScreenCentre(pMenu->GetSafeHwnd(), pMenu->GetItem(i)->m_rect);
                     }
                 }
                 // Reached when no item matches. The screen corner gives the click somewhere
                 // harmless to the list, and the done check then reports the failure.
                 return POINT{0, 0};
             });
         },
         // The list shows full names; the face is what changes.
         [](CFxEdit* p) { return !s_strChosenFace.IsEmpty() && s_strOldFace != FontAt(p, 0, 4).lfFaceName; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a face picked in an earlier case could still count as chosen.
        s_strChosenFace.Empty();
        // Editors are placed at the same spot in the host, so the previous one goes before the
        // next is made and cannot receive its clicks.
        m_editors.clear();
        CFxEdit* pEdit = BarEditor({{L"hello world"}});
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 5));
        // Read before the click, since afterwards the old face can no longer be found in the
        // document.
        s_strOldFace = FontAt(pEdit, 0, 4).lfFaceName;
        CMenuScript script;
        ClickButton(script, pEdit->GetFormatBar(), c.nButton);
        if (c.choose)
        {
            // Queued behind the click, because that click is what opens the popup these steps wait
            // for.
            c.choose(script, pEdit);
        }
        // The lambda may refer to locals because RunToEnd finishes inside the same pass of the
        // loop.
        script.WaitFor([&]() { return c.done(pEdit); }, c.name);
        script.RunToEnd();
        EXPECT_TRUE(c.done(pEdit));
    }
}

TEST_F(FxEditFormatBarClickTest, AClickedAlignmentOrListButtonShowsCheckedAndAnotherClickUndoesIt)
{
    CFxEdit* pEdit = BarEditor({{L"one"}, {L"two"}});
    ASSERT_NE(nullptr, pEdit);
    CSToolBar* pBar = pEdit->GetFormatBar();
    // Runs from the start of "one" to the end of "two", so both paragraphs are affected. The waits
    // below watch paragraph 1, the later of the two, before the next click is made.
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(1, 3));
    CMenuScript script;
    ClickButton(script, pBar, CFxEdit::kFormatCenter);
    script.WaitFor([&]() { return pEdit->GetParagraph(1).GetAlignment() == 1; }, "centred");
    ClickButton(script, pBar, CFxEdit::kFormatAlignLeft);
    script.WaitFor([&]() { return pEdit->GetParagraph(1).GetAlignment() == 0; }, "left again");
    ClickButton(script, pBar, CFxEdit::kFormatNumbering);
    script.WaitFor([&]() { return TextOf(pEdit, 1) == L"2. two"; }, "numbered");
    script.RunToEnd();
    EXPECT_EQ(CString(L"1. one"), TextOf(pEdit, 0));
    EXPECT_EQ(CString(L"2. two"), TextOf(pEdit, 1));
    // The three alignments exclude each other, but a list is independent of them, so left and
    // numbering are checked together.
    EXPECT_TRUE(pBar->IsButtonChecked(CFxEdit::kFormatAlignLeft));
    EXPECT_FALSE(pBar->IsButtonChecked(CFxEdit::kFormatCenter));
    EXPECT_TRUE(pBar->IsButtonChecked(CFxEdit::kFormatNumbering));

    // A second script, because the checks above need the first one to have ended with the numbers
    // still in place.
    CMenuScript second;
    // The button is checked now, so the same click takes the prefixes away: "2. two" becomes "two"
    // again.
    ClickButton(second, pBar, CFxEdit::kFormatNumbering);
    second.WaitFor([&]() { return TextOf(pEdit, 1) == L"two"; }, "numbers removed");
    second.RunToEnd();
    EXPECT_EQ(CString(L"one"), TextOf(pEdit, 0));
    EXPECT_FALSE(pBar->IsButtonChecked(CFxEdit::kFormatNumbering));
}

TEST_F(FxEditFormatBarClickTest, FontListShortcutsOpenTheListsUnderTheirButtons)
{
    struct Case
    {
        const char* name;
        WORD second; // with Ctrl
        WORD key;
        int nButton;
    };
    const Case cases[] = {
        {"Ctrl+Shift+F", VK_LSHIFT, 'F', CFxEdit::kFormatFontName},
        {"Ctrl+Alt+P", VK_LMENU, 'P', CFxEdit::kFormatFontSize},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_editors.clear();
        CFxEdit* pEdit = BarEditor({{L"hello world"}});
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 5));
        // The menu has to match the button, since the same button's rectangle is later compared
        // with the list's position.
        CSMenu* pMenu = c.nButton == CFxEdit::kFormatFontName ? pEdit->GetFontNameMenu() : pEdit->GetFontSizeMenu();
        // Filled while the list is open, as its position on screen means nothing once it has
        // closed.
        RECT shown = {};
        RECT button = {};
        CMenuScript script;
        script.Do([&]() { SendChord({VK_LCONTROL, c.second, c.key}); })
            .WaitFor([&]() { return pMenu->IsOpen(); }, "list open")
            .Do([&]() {
                pMenu->GetWindowRect(&shown);
                button = pEdit->GetFormatBar()->GetButtonRect(c.nButton);
            });
        // The size case goes on to pick an item, which also shows that a list opened by keys works
        // like a clicked one. The name case closes its list directly, which lets the menu's own
        // loop end and the script finish.
        if (c.nButton == CFxEdit::kFormatFontSize)
        {
            ChooseMenuText(script, pMenu, L"28");
            script.WaitFor([&]() { return std::abs(FontAt(pEdit, 0, 2).lfHeight) == 28; }, "size chosen");
        }
        else
        {
            script.Do([pMenu]() { pMenu->Close(false, nullptr); });
        }
        script.RunToEnd();
        // The list may overlap the button by one pixel: with a button bottom of 40, a top of 39
        // still passes and 38 does not.
        EXPECT_GE(shown.top, button.bottom - 1);
        // The button must not stay pressed after its list has gone.
        EXPECT_TRUE(pEdit->GetFormatBar()->IsButtonChecked(c.nButton) == false);
        if (c.nButton == CFxEdit::kFormatFontSize)
        {
            EXPECT_EQ(28, std::abs(FontAt(pEdit, 0, 2).lfHeight));
        }
    }
}

TEST_F(FxEditFormatBarClickTest, TheBarShowsTheParagraphAtTheCaretAfterCaretMoves)
{
    // Lists are recognised from the text itself: this paragraph and "1. first" are loaded as
    // ordinary text, with no list property set.
    const std::wstring bullet = std::wstring(1, kBullet) + L" item";
    CFxEdit* pEdit = BarEditor({{L"plain"}, {L"centred", 1}, {bullet}, {L"1. first"}, {L"bold", 0, 900},
                                {L"right", 2}, {L"plain again"}});
    ASSERT_NE(nullptr, pEdit);
    CSToolBar* pBar = pEdit->GetFormatBar();
    struct Row
    {
        const char* name;
        bool left, centre, right, bullets, numbers, bold;
    };
    // Indexed by paragraph number, so the rows must keep the order of the paragraphs loaded above.
    const Row rows[] = {
        {"plain", true, false, false, false, false, false},
        {"centred", false, true, false, false, false, false},
        {"bullet", true, false, false, true, false, false},
        {"numbered", true, false, false, false, true, false},
        {"bold", true, false, false, false, false, true},
        {"right", false, false, true, false, false, false},
        {"plain again", true, false, false, false, false, false},
    };
    // Compares the six buttons with the row. A wrong button is reported under the row's name and
    // does not stop the remaining comparisons.
    auto check = [&](int nParagraph) {
        const Row& r = rows[nParagraph];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.left, pBar->IsButtonChecked(CFxEdit::kFormatAlignLeft));
        EXPECT_EQ(r.centre, pBar->IsButtonChecked(CFxEdit::kFormatCenter));
        EXPECT_EQ(r.right, pBar->IsButtonChecked(CFxEdit::kFormatAlignRight));
        EXPECT_EQ(r.bullets, pBar->IsButtonChecked(CFxEdit::kFormatBullets));
        EXPECT_EQ(r.numbers, pBar->IsButtonChecked(CFxEdit::kFormatNumbering));
        EXPECT_EQ(r.bold, pBar->IsButtonChecked(CFxEdit::kFormatBold));
    };
    // Down through the paragraphs (the caret stays inside each), then up.
    pEdit->SetCaretPosition(EditPosition(0, 2), EditPosition(0, 2));
    check(0);
    for (int i = 1; i < 7; ++i)
    {
        ASSERT_TRUE(Press(L"Down"));
        ASSERT_EQ(i, pEdit->GetCaret().paragraph);
        check(i);
    }
    // Starts at 5 because the walk down ended on 6. Going back reaches the same paragraphs from
    // the other side, so a button left over from the neighbour below would show.
    for (int i = 5; i >= 0; --i)
    {
        ASSERT_TRUE(Press(L"Up"));
        ASSERT_EQ(i, pEdit->GetCaret().paragraph);
        check(i);
    }
    // Clicked into with the mouse.
    for (int i : {4, 0, 2, 1, 3, 6, 5})
    {
        // One script for each click, so the bar can be checked between clicks. The order begins
        // away from paragraph 0, where the caret stands, and does not repeat a paragraph in
        // succession; otherwise the wait could be satisfied before the click arrived.
        CMenuScript script;
        script.Click([&]() {
            POINT pt = TextPointOf(pEdit, i, 1);
            // TextPointOf gives a point in the editor, while Click needs one on the screen.
            pEdit->ClientToScreen(&pt);
            return pt;
        });
        script.WaitFor([&]() { return pEdit->GetCaret().paragraph == i; }, "caret moved");
        script.RunToEnd();
        check(i);
    }
    // Set directly, as a find would.
    for (int i : {4, 0, 2, 1, 3, 6})
    {
        pEdit->SetCaretPosition(EditPosition(i, 2), EditPosition(i, 2));
        check(i);
    }
}

// A caret inside a table cell shows its own paragraph, as anywhere else.
TEST_F(FxEditFormatBarClickTest, TheBarShowsTheCellParagraphAtTheCaret)
{
    // Paragraphs 1 to 4 become the cells, row by row: a1 and b1, then a2 and b2. "before" and
    // "after" stay outside the table.
    CFxEdit* pEdit = BarEditor({{L"before"}, {L"a1"}, {L"b1", 1}, {L"a2"}, {L"b2", 2}, {L"after"}});
    ASSERT_NE(nullptr, pEdit);
    CRichTextDocument document;
    // The table is added to a saved copy of the loaded text, and the editor sees it when that copy
    // is loaded again below.
    ASSERT_TRUE(pEdit->SaveDocument(document, nullptr));
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(1);
    document.GetTables().AddTable(table);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    CSToolBar* pBar = pEdit->GetFormatBar();
    const struct
    {
        int paragraph;
        bool left, centre, right;
    } rows[] = {{1, true, false, false}, {2, false, true, false}, {3, true, false, false}, {4, false, false, true}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.paragraph);
        // Before, between and after the two characters of a cell. The last is the cell's end,
        // where the neighbouring paragraph's alignment must not show through.
        for (int nPosition : {0, 1, 2})
        {
            pEdit->SetCaretPosition(EditPosition(r.paragraph, nPosition), EditPosition(r.paragraph, nPosition));
            EXPECT_EQ(r.left, pBar->IsButtonChecked(CFxEdit::kFormatAlignLeft)) << nPosition;
            EXPECT_EQ(r.centre, pBar->IsButtonChecked(CFxEdit::kFormatCenter)) << nPosition;
            EXPECT_EQ(r.right, pBar->IsButtonChecked(CFxEdit::kFormatAlignRight)) << nPosition;
            EXPECT_FALSE(pBar->IsButtonChecked(CFxEdit::kFormatBullets)) << nPosition;
            EXPECT_FALSE(pBar->IsButtonChecked(CFxEdit::kFormatNumbering)) << nPosition;
        }
    }
}
