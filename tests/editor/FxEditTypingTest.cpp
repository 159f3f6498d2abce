/*
 * Types into a focused editor and checks the text, caret, tables, fonts, sounds and undo steps
 * that result. A test builds a document, loads it through Focused or TableNote, sets the caret
 * with Place and then sends input: key presses by Press, which go to the window with the focus,
 * single characters by OnChar, or an input method composition. Input that travels through the
 * message queue has to be pumped before the text is read. The last tests cover the calculation
 * that typing "=" sets off.
 */
#include "FxEditKeysTestSupport.h"

#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/document/TableStructure.h"
#include "Shared/editor/ImeSupport.h"
#include "Shared/themes/UISound.h"

#include <gtest/gtest.h>
#include <imm.h>

#include <string>
#include <vector>

namespace
{
CRichTextLine Plain(LPCWSTR pszText)
{
    CRichTextLine line;
    line.SetText(CString(pszText));
    return line;
}

// The sound hook is a plain function and carries no test object, so the events go to a global
// list. A test has to clear it before it starts recording.
std::vector<std::wstring> g_sounds;
void RecordSound(LPCWSTR pszEvent, int)
{
    g_sounds.push_back(pszEvent);
}

class FxEditTypingTest : public FxEditKeysTest
{
protected:
    void TearDown() override
    {
        // Removed after each test, whether it was set or not, so that later tests do not add to
        // the list.
        SetUISoundHook(nullptr);
        FxEditKeysTest::TearDown();
    }

    // "above", a table of nColumns x nRows cells holding "c0", "c1", ... (row
    // by row), then "below" unless bTableEnds.
    CFxEdit* TableNote(int nColumns, int nRows, bool bTableEnds = false)
    {
        CRichTextDocument note;
        note.InsertLine(Plain(L"above"));
        CTableStructure table;
        table.Create(nColumns, nRows, 100, true, DefaultColor, DefaultColor);
        // Ties the table to the paragraphs from index 1 on, after "above". In a table of 2 x 2 the
        // cells c0 to c3 are therefore paragraphs 1 to 4, and "below" is 5.
        table.SetFirstLine(1);
        for (int i = 0; i < table.GetLineCount(); ++i)
        {
            note.InsertLine(Plain((L"c" + std::to_wstring(i)).c_str()));
        }
        note.GetTables().AddTable(table);
        if (!bTableEnds)
        {
            note.InsertLine(Plain(L"below"));
        }
        return Focused(note);
    }

    // Loads the note into a new editor and gives it the focus; returns null if either creation or
    // loading fails. The host is activated first because key presses need a window that really has
    // the focus, and the pump lets the focus messages finish before a test starts.
    CFxEdit* Focused(const CRichTextDocument& note)
    {
        CFxEdit* pEdit = MakeEditor(FxEditModeRich);
        if (pEdit == nullptr || !pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr))
        {
            return nullptr;
        }
        EXPECT_TRUE(ActivateWindow(m_host.GetSafeHwnd()));
        pEdit->SetFocus();
        PumpPending();
        return pEdit;
    }

    // Anchor and caret are set to the same place, so nothing is selected. The index is a caret
    // position, which need not equal a text index; TextIndexToCaret converts.
    static void Place(CFxEdit* pEdit, int nParagraph, int nIndex)
    {
        pEdit->SetCaretPosition(EditPosition(nParagraph, nIndex), EditPosition(nParagraph, nIndex));
    }

    // Opens the input method and sets the composition string.
    static void Compose(HIMC hImc, const wchar_t* pszText)
    {
        ::ImmSetOpenStatus(hImc, TRUE);
        ::ImmSetCompositionStringW(hImc, SCS_SETSTR, const_cast<wchar_t*>(pszText),
                                   static_cast<DWORD>(wcslen(pszText) * sizeof(wchar_t)), nullptr, 0);
        // Lets the editor handle the composition messages, so that IsComposing can be asked right
        // after.
        PumpPreTranslated();
    }

    static std::wstring Paragraph(CFxEdit* pEdit, int nIndex)
    {
        const CString& strText = pEdit->GetParagraph(nIndex).GetText();
        return std::wstring(static_cast<LPCWSTR>(strText), strText.GetLength());
    }
};
} // namespace

// From the middle of c0 Tab goes to the start of c1, then on to c2 in the next row. The anchor
// follows the caret, so the cell's text is not selected and typing would not replace it.
TEST_F(FxEditTypingTest, TabWalksTheCellsRowByRow)
{
    CFxEdit* pEdit = TableNote(2, 2);
    ASSERT_NE(nullptr, pEdit);
    Place(pEdit, 1, 1);
    ASSERT_TRUE(Press(L"Tab"));
    EXPECT_EQ(EditPosition(2, 0), pEdit->GetCaret());
    ASSERT_TRUE(Press(L"Tab"));
    EXPECT_EQ(EditPosition(3, 0), pEdit->GetCaret());
    EXPECT_EQ(EditPosition(3, 0), pEdit->GetAnchor());
    // Ctrl+Tab types a Tab character in the cell.
    ASSERT_TRUE(Press(L"C+Tab"));
    EXPECT_EQ(L"\tc2", Paragraph(pEdit, 3));
    // Outside tables Tab is typed.
    Place(pEdit, 0, 5);
    ASSERT_TRUE(Press(L"Tab"));
    EXPECT_EQ(L"above\t", Paragraph(pEdit, 0));
}

// A refused join leaves both text and caret as they were, which is why the cases can share one
// editor without reloading. Index 2 is the end of a cell's two characters.
TEST_F(FxEditTypingTest, JoinsNeverCrossACellBorder)
{
    CFxEdit* pEdit = TableNote(2, 2);
    ASSERT_NE(nullptr, pEdit);
    const std::wstring strBefore = TextOf(pEdit);
    struct Case
    {
        int nParagraph;
        int nIndex;
        const wchar_t* pszKey;
    };
    const Case cases[] = {
        {1, 0, L"Back"}, // first cell, the paragraph above lies outside
        {2, 0, L"Back"}, // second cell into the first
        {1, 2, L"Del"},  // first cell into the second
        {4, 2, L"Del"},  // last cell into the paragraph below
        {5, 0, L"Back"}, // below into the last cell
    };
    for (const Case& c : cases)
    {
        Place(pEdit, c.nParagraph, c.nIndex);
        ASSERT_TRUE(Press(c.pszKey));
        EXPECT_EQ(strBefore, TextOf(pEdit)) << c.nParagraph << " " << c.pszKey;
        EXPECT_EQ(EditPosition(c.nParagraph, c.nIndex), pEdit->GetCaret()) << c.nParagraph;
    }
    // Inside one cell Enter adds a paragraph to it and Backspace joins again.
    Place(pEdit, 2, 1);
    ASSERT_TRUE(Press(L"Enter"));
    const CTableStructure* pTable = pEdit->GetTables().GetTable(0);
    ASSERT_NE(nullptr, pTable);
    // The column comes first: (1, 0) is the second cell of the first row, paragraph 2. Enter after
    // its "c" leaves "c" there and puts "1" into a new paragraph 3 of the same cell.
    EXPECT_EQ(2, pTable->GetCellLineCount(1, 0));
    EXPECT_EQ(L"1", Paragraph(pEdit, 3));
    ASSERT_TRUE(Press(L"Back"));
    EXPECT_EQ(1, pTable->GetCellLineCount(1, 0));
    EXPECT_EQ(strBefore, TextOf(pEdit));
}

// The table is the whole note, so without these two rules no caret position could lead to a line
// before or after it.
TEST_F(FxEditTypingTest, EnterAtTheTableEdgesAddsLinesOutsideIt)
{
    CRichTextDocument note;
    CTableStructure table;
    table.Create(1, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(0);
    note.InsertLine(Plain(L"c0"));
    note.InsertLine(Plain(L"c1"));
    note.GetTables().AddTable(table);
    CFxEdit* pEdit = Focused(note);
    ASSERT_NE(nullptr, pEdit);
    Place(pEdit, 0, 0);
    ASSERT_TRUE(Press(L"Enter"));
    ASSERT_EQ(3, pEdit->GetParagraphCount());
    EXPECT_FALSE(pEdit->GetCellAddress(0, false, false).IsInTable());
    // The new line takes index 0 and the table moves down by one; the caret stays with c0, now
    // paragraph 1.
    EXPECT_EQ(1, pEdit->GetTables().GetTable(0)->GetFirstLine());
    EXPECT_EQ(EditPosition(1, 0), pEdit->GetCaret());
    Place(pEdit, 2, 2);
    // c1 is paragraph 2 by now. Enter at its end adds paragraph 3 outside the table, so the cell
    // count stays and the "x" typed next lands below.
    ASSERT_TRUE(Press(L"Enter 'x'"));
    ASSERT_EQ(4, pEdit->GetParagraphCount());
    EXPECT_EQ(2, pEdit->GetTables().GetTable(0)->GetLineCount());
    EXPECT_FALSE(pEdit->GetCellAddress(3, false, false).IsInTable());
    EXPECT_EQ(L"x", Paragraph(pEdit, 3));
}

TEST_F(FxEditTypingTest, DeleteInTheEmptyCellOfAOneColumnTableRemovesItsRow)
{
    CRichTextDocument note;
    note.InsertLine(Plain(L"above"));
    CTableStructure table;
    table.Create(1, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(1);
    note.InsertLine(Plain(L""));
    note.InsertLine(Plain(L"kept"));
    note.GetTables().AddTable(table);
    CFxEdit* pEdit = Focused(note);
    ASSERT_NE(nullptr, pEdit);
    Place(pEdit, 1, 0);
    // The caret is in the empty first row. The row goes with its paragraph, while the table lives
    // on with "kept" as its one row.
    ASSERT_TRUE(Press(L"Del"));
    ASSERT_EQ(1, pEdit->GetTables().GetTableCount());
    EXPECT_EQ(1, pEdit->GetTables().GetTable(0)->GetRowCount());
    EXPECT_EQ(L"above\r\nkept", TextOf(pEdit));
}

TEST_F(FxEditTypingTest, EnterOnACheckBoxItem)
{
    CRichTextDocument note;
    CRichTextLine item = Plain(L" task");
    CRichTextAttachment box(AttachmentTypeCheckBox);
    box.SetCheckState(1);
    // The box takes up one text index, which TextOf shows as \x14. The item then reads box 0,
    // blank 1, "t" 2, "a" 3, so the caret at 3 splits "task" into "t" and "ask".
    item.InsertAttachment(0, box);
    note.InsertLine(item);
    CFxEdit* pEdit = Focused(note);
    ASSERT_NE(nullptr, pEdit);
    // Gives -1 where the paragraph does not begin with a check box, so a missing box cannot pass
    // for an unchecked one, which is 0.
    auto checkState = [pEdit](int nParagraph) {
        const CRichTextAttachment* pBox = pEdit->GetParagraph(nParagraph).GetAttachmentAt(0);
        return pBox != nullptr && pBox->GetType() == AttachmentTypeCheckBox ? pBox->GetCheckState() : -1;
    };
    // In the middle: the new item gets an unchecked box.
    Place(pEdit, 0, 3);
    ASSERT_TRUE(Press(L"Enter"));
    EXPECT_EQ(L"\x14 t\r\n\x14 ask", TextOf(pEdit));
    EXPECT_EQ(1, checkState(0));
    EXPECT_EQ(0, checkState(1));
    // The caret stands behind the new item's box and blank, in front of "ask".
    EXPECT_EQ(EditPosition(1, 2), pEdit->GetCaret());
    // At position 0 the whole item moves down with its state.
    Place(pEdit, 0, 0);
    ASSERT_TRUE(Press(L"Enter"));
    // The paragraph left above is empty and gets no box of its own.
    EXPECT_EQ(L"\r\n\x14 t\r\n\x14 ask", TextOf(pEdit));
    EXPECT_EQ(1, checkState(1));
}

TEST_F(FxEditTypingTest, ASymbolFontLastsForTheSymbolOnly)
{
    CRichTextDocument note;
    CRichTextLine line = Plain(L"x");
    line.SetFontFace(0, 0, L"Arial");
    note.InsertLine(line);
    CFxEdit* pEdit = Focused(note);
    ASSERT_NE(nullptr, pEdit);
    Place(pEdit, 0, 1);
    g_sounds.clear();
    // Set after the note is loaded and focused, so that only the typing below is recorded.
    SetUISoundHook(&RecordSound);
    ASSERT_TRUE(Press(L"':-)a'"));
    // The literal is split because "a" is a hexadecimal digit and would otherwise be read as part
    // of the \xF04A escape. The three typed characters have become one, so the symbol is index 1
    // and "a" is index 2.
    EXPECT_EQ(L"x\xF04A" L"a", TextOf(pEdit));
    const CEditorParagraph& paragraph = pEdit->GetParagraph(0);
    ASSERT_NE(nullptr, paragraph.GetFontAt(1));
    EXPECT_STREQ(L"Wingdings", paragraph.GetFontAt(1)->lfFaceName);
    ASSERT_NE(nullptr, paragraph.GetFontAt(2));
    EXPECT_STREQ(L"Arial", paragraph.GetFontAt(2)->lfFaceName);
    // Keyboard for ':' and '-', Select for the replacement, Keyboard for 'a'.
    const std::vector<std::wstring> expected = {L"Keyboard", L"Keyboard", L"Select", L"Keyboard"};
    EXPECT_EQ(expected, g_sounds);
}

// A single "a" is completed to "alpha" with the added part, 1 to 5, selected. The next character
// replaces that part, and since no entry begins with "ax", nothing is added again.
TEST_F(FxEditTypingTest, FieldsCompleteFromTheirHistoryAndNumberFieldsTakeDigits)
{
    CFxEdit* pField = FocusedEditor(FxEditModeSingleLine, L"", {0, 0}, {0, 0}, 30);
    ASSERT_NE(nullptr, pField);
    CStringArray history;
    history.Add(L"alpha");
    history.Add(L"beta");
    pField->SetHistory(history);
    ASSERT_TRUE(Press(L"'a'"));
    EXPECT_EQ(L"alpha", TextOf(pField));
    EXPECT_EQ(EditPosition(0, 1), TextAnchor(pField));
    EXPECT_EQ(EditPosition(0, 5), TextCaret(pField));
    ASSERT_TRUE(Press(L"'x'"));
    EXPECT_EQ(L"ax", TextOf(pField));
    // Enter in a field is the owner's.
    EXPECT_EQ(0, pField->OnKeyDown(VK_RETURN, 0));
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDIT_ENTER));

    CFxEdit* pNumber = MakeEditor(FxEditModeNumber, 100, 30);
    ASSERT_NE(nullptr, pNumber);
    pNumber->SetFocus();
    ASSERT_TRUE(Press(L"'a1b2'"));
    EXPECT_EQ(L"12", TextOf(pNumber));
    pNumber->SetReadOnly(true);
    // A digit would normally be accepted here, so the refusal comes from the read-only state.
    EXPECT_EQ(0, pNumber->OnChar(L'3'));
    EXPECT_EQ(L"12", TextOf(pNumber));
}

// A character beyond 16 bits arrives as two halves in two calls. The result 1 means the half was
// taken, not that the text has changed: a high half is held back until the next call decides about
// it.
TEST_F(FxEditTypingTest, ALoneSurrogateNeverEntersTheText)
{
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"", {0, 0}, {0, 0});
    ASSERT_NE(nullptr, pEdit);
    EXPECT_EQ(0, pEdit->OnChar(0xDE00)); // a low half alone is refused
    EXPECT_EQ(1, pEdit->OnChar(0xD83D)); // a high half waits
    EXPECT_EQ(L"", TextOf(pEdit));
    EXPECT_EQ(1, pEdit->OnChar(L'b')); // and is dropped by a character that is no low half
    EXPECT_EQ(L"b", TextOf(pEdit));
    EXPECT_EQ(1, pEdit->OnChar(0xD83D));
    EXPECT_EQ(1, pEdit->OnChar(0xDE00));
    EXPECT_EQ(L"b\xD83D\xDE00", TextOf(pEdit));
    // One undo step for the pair.
    EXPECT_TRUE(pEdit->Undo());
    EXPECT_EQ(L"b", TextOf(pEdit));
}

TEST_F(FxEditTypingTest, ACompositionArrivesAsTypedTextAlsoWhenTheFocusGoes)
{
    CImeSupport ime; // the program keeps one for its lifetime
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, L"ab", {0, 1}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    HWND hWnd = pEdit->GetSafeHwnd();
    HIMC hImc = ::ImmGetContext(hWnd);
    if (hImc == nullptr)
    {
        GTEST_SKIP() << "no input context";
    }
    // Later counts are relative to this one. Each completed composition of two characters adds two
    // steps, hence + 2 and then + 4; the cancelled one adds none.
    const int nSteps = pEdit->GetUndoStack().GetStepCount();
    const wchar_t szText[] = L"\x4E2D\x6587";
    Compose(hImc, szText);
    // The composition window follows the caret; the repaint timer runs.
    EXPECT_TRUE(pEdit->IsComposing());
    COMPOSITIONFORM form = {};
    ASSERT_TRUE(::ImmGetCompositionWindow(hImc, &form));
    // Compared with the position in the input context, so the window has to sit at the caret as it
    // is during the composition.
    const POINT caret = pEdit->GetCaretPoint(pEdit->GetCaret(), nullptr, nullptr);
    EXPECT_EQ(caret.x, form.ptCurrentPos.x);
    EXPECT_EQ(caret.y, form.ptCurrentPos.y);
    ::ImmNotifyIME(hImc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    PumpPreTranslated();
    PumpPreTranslated();
    EXPECT_FALSE(pEdit->IsComposing());
    EXPECT_EQ(L"a\x4E2D\x6587" L"b", TextOf(pEdit));
    EXPECT_EQ(nSteps + 2, pEdit->GetUndoStack().GetStepCount());
    // A cancelled composition leaves the text alone and stops the timer.
    ::ImmSetCompositionStringW(hImc, SCS_SETSTR, const_cast<wchar_t*>(szText), sizeof(wchar_t), nullptr, 0);
    // One character only is composed here, as the length passed above is that of a single wchar_t.
    PumpPreTranslated();
    EXPECT_TRUE(pEdit->IsComposing());
    ::ImmNotifyIME(hImc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    PumpPreTranslated();
    EXPECT_FALSE(pEdit->IsComposing());
    EXPECT_EQ(L"a\x4E2D\x6587" L"b", TextOf(pEdit));
    // Losing the focus completes the composition into this editor, not into
    // the window that takes the focus.
    CFxEdit* pOther = MakeEditor(FxEditModeRich, 100, 20);
    ASSERT_NE(nullptr, pOther);
    Compose(hImc, szText);
    ASSERT_TRUE(pEdit->IsComposing());
    pOther->SetFocus();
    PumpPreTranslated();
    PumpPreTranslated();
    EXPECT_FALSE(pEdit->IsComposing());
    EXPECT_EQ(L"a\x4E2D\x6587\x4E2D\x6587" L"b", TextOf(pEdit));
    EXPECT_EQ(nSteps + 4, pEdit->GetUndoStack().GetStepCount());
    EXPECT_EQ(L"", TextOf(pOther));
    EXPECT_FALSE(pOther->IsComposing());
    wchar_t szLeft[8] = {};
    // A length of 0 means that the input context holds no unfinished text which could still reach
    // the other editor.
    EXPECT_EQ(0, ::ImmGetCompositionStringW(hImc, GCS_COMPSTR, szLeft, sizeof(szLeft)));
    ::ImmSetOpenStatus(hImc, FALSE);
    ::ImmReleaseContext(hWnd, hImc);
}

// A double holds 0.1+0.2 as 0.30000000000000004; at twelve significant digits it reads 0.3, and
// 2/3 ends in a rounded 7. Twelve digits alone would not do for the rest: 4.9999999 would stay as
// it is, and 0.1+0.2-0.3 would leave a tiny remainder in place of 0.
TEST_F(FxEditTypingTest, EqualsPrintsTheValueAsTheUserReadsIt)
{
    struct Row
    {
        const wchar_t* typed;
        const wchar_t* text;
    };
    const Row rows[] = {
        {L"0.1+0.2=", L"0.1+0.2=0.3"},
        {L"1/3=", L"1/3=0.333333333333"},
        {L"2/3=", L"2/3=0.666666666667"},
        // The C runtime writes three exponent digits.
        {L"123456789*1000000=", L"123456789*1000000=1.23456789e+014"},
        {L"3-5.5=", L"3-5.5=-2.5"},
        {L"0.1+0.2-0.3=", L"0.1+0.2-0.3=0"},
        // Long runs of nines are binary noise to the reader.
        {L"4.9999999+0=", L"4.9999999+0=5"},
        {L"1.25*4=", L"1.25*4=5"},
        // Out of range or undefined: nothing is inserted, and no shorter
        // expression ("400") is tried.
        {L"10^400=", L"10^400="},
        {L"ln(0)=", L"ln(0)="},
        {L"cot(0)=", L"cot(0)="},
        {L"arcosh(-2)=", L"arcosh(-2)="},
    };
    CRichTextDocument note;
    note.InsertLine(Plain(L""));
    CFxEdit* pEdit = Focused(note);
    ASSERT_NE(nullptr, pEdit);
    for (const Row& row : rows)
    {
        // Loads the empty note again, so that the previous row's text cannot become part of the
        // expression.
        ASSERT_TRUE(pEdit->LoadDocument(note, 0, 0, 0, 0, 0, nullptr));
        for (const wchar_t* pch = row.typed; *pch != 0; ++pch)
        {
            pEdit->OnChar(*pch);
        }
        EXPECT_EQ(row.text, Paragraph(pEdit, 0)) << row.typed;
    }
}

// "=" at the end of a paragraph of 16,000 characters, in one keystroke: the
// candidates before the expression are words that no expression holds.
TEST_F(FxEditTypingTest, EqualsAtTheEndOfALongParagraph)
{
    struct Row
    {
        std::wstring text;
        const wchar_t* inserted;
    };
    std::wstring strWords;
    while (strWords.size() < 16000)
    {
        strWords += L"word ";
    }
    // Starts with "1" and grows by two characters a turn: 8000 turns reach 16,001 characters, so
    // the sum is 8001. Here the expression is the entire paragraph, not just its tail.
    std::wstring strSum = L"1";
    while (strSum.size() < 16000)
    {
        strSum += L"+1";
    }
    const Row rows[] = {
        {strWords + L"12*3", L"36"},
        // A is a memory letter: "a 12" fails at the 1, "12" is the value.
        {strWords + L"a 12", L"12"},
        {strWords + L"y 2^10", L"1024"},
        {strWords + L"10^400", L""},
        {strSum, L"8001"},
        {strWords + L"sum: 1+2", L"3"},
    };
    for (const Row& row : rows)
    {
        CRichTextDocument note;
        note.InsertLine(Plain(row.text.c_str()));
        CFxEdit* pEdit = Focused(note);
        ASSERT_NE(nullptr, pEdit);
        // The text index of the end is turned into a caret position, so that "=" follows the last
        // character.
        Place(pEdit, 0, pEdit->GetParagraph(0).TextIndexToCaret(static_cast<int>(row.text.size())));
        pEdit->OnChar(L'=');
        const std::wstring strAfter = Paragraph(pEdit, 0);
        // Has to stop the test on a mismatch: once it holds, the text is long enough for the
        // substr below, which yields an empty string when nothing was inserted.
        ASSERT_EQ(row.text + L"=", strAfter.substr(0, row.text.size() + 1)) << row.inserted;
        EXPECT_EQ(row.inserted, strAfter.substr(row.text.size() + 1));
    }
}
