/*
 * Runs rich editors through two features: carrying a picked character format from one place to
 * another, and shifting a paragraph by one place. A pick made through an editor can be read in the
 * fixture's buffer without being handed over, so a test can look at it between the pick and the
 * apply. The undo stack's step count then tells a call that changed something from one that did
 * nothing.
 */
#include "DialogTestSupport.h"
#include "FxEditTestSupport.h"

#include "Shared/document/FormatPainterBuffer.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "tests/framework/BareEnginePrefs.h"

#include <string>

namespace
{
const COLORREF kRed = RGB(220, 0, 0);

// Rich editors with a language, and the process's picked format.
class FxEditPainterTest : public FxEditTest
{
protected:
    // One paragraph per text; the first paragraph's characters 0 to 3 red.
    CFxEdit* MakeNote(std::initializer_list<LPCWSTR> texts)
    {
        // The raw pointer returned stays valid only while m_editors holds the editor; callers must
        // not delete it. It is read back from the vector because pEdit is empty after the move.
        auto pEdit = std::make_unique<CFxEdit>(m_language.Get());
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, false))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, kHostWidth, kHostHeight);
        CRichTextDocument document;
        for (LPCWSTR pszText : texts)
        {
            CRichTextLine line;
            line.SetText(pszText);
            document.InsertLine(line);
        }
        // Read at the moment of the call, so a test sets the flag before making the note it is
        // meant for. At least one text is needed here, since the first line is coloured.
        if (m_bRedStart)
        {
            document.GetLine(0)->SetTextColor(0, 3, kRed);
        }
        pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr);
        m_editors.push_back(std::move(pEdit));
        return m_editors.back().get();
    }

    static COLORREF TextColorAt(CFxEdit& edit, int nParagraph, int nIndex)
    {
        return TextColorOf(edit, nParagraph, nIndex);
    }

    CDialogTestLanguage m_language;
    CBareEnginePrefs m_prefs;
    CFormatPainterBuffer m_picked;
    bool m_bRedStart = true;
};

CString Text(CFxEdit& edit)
{
    CString strText;
    edit.GetText(strText);
    return strText;
}
} // namespace

TEST_F(FxEditPainterTest, AFormatPickedInOneNoteIsAppliedInAnotherAsOneStep)
{
    CFxEdit* pSource = MakeNote({L"Red text"});
    m_bRedStart = false;
    CFxEdit* pTarget = MakeNote({L"plain words", L"next line"});
    CSoundRecorder sounds;

    // Both ends are equal, so the pick works from the caret alone, inside the red word.
    pSource->SetCaretPosition(EditPosition(0, 1), EditPosition(0, 1));
    pSource->PickUpFormat();
    // Stops the test on null, as the next line dereferences the pointer.
    ASSERT_NE(nullptr, m_picked.GetTextColor());
    EXPECT_EQ(kRed, *m_picked.GetTextColor());

    // From the middle of the first paragraph to the start of the second:
    // only the first paragraph's part.
    pTarget->SetCaretPosition(EditPosition(0, 6), EditPosition(1, 0));
    pTarget->ApplyPickedFormat();
    // In "plain words" index 5 is the space before the selection, 6 is the "w" where it starts and
    // 10 the final "s".
    EXPECT_NE(kRed, TextColorAt(*pTarget, 0, 5));
    EXPECT_EQ(kRed, TextColorAt(*pTarget, 0, 6));
    EXPECT_EQ(kRed, TextColorAt(*pTarget, 0, 10));
    EXPECT_NE(kRed, TextColorAt(*pTarget, 1, 0));
    EXPECT_EQ(1, sounds.Count(L"Select"));
    CString strLabel;
    ASSERT_TRUE(pTarget->CanUndo(&strLabel));
    EXPECT_NE(-1, strLabel.Find(L"Formatting"));
    EXPECT_EQ(1, pTarget->GetUndoStack().GetStepCount());

    // Applying it again changes nothing and records nothing.
    pTarget->ApplyPickedFormat();
    EXPECT_EQ(1, pTarget->GetUndoStack().GetStepCount());

    ASSERT_TRUE(pTarget->Undo());
    EXPECT_NE(kRed, TextColorAt(*pTarget, 0, 6));
}

TEST_F(FxEditPainterTest, AnEmptySelectionGetsThePickedFormatForTyping)
{
    CFxEdit* pEdit = MakeNote({L"Red text"});
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(0, 0));
    pEdit->PickUpFormat();
    // Index 6 is the "x" of "text", outside the red word.
    pEdit->SetCaretPosition(EditPosition(0, 6), EditPosition(0, 6));
    pEdit->ApplyPickedFormat();
    // With nothing selected the format waits in the editor: the text keeps its colour and no undo
    // step appears.
    EXPECT_TRUE(pEdit->HasPendingFormat());
    EXPECT_NE(kRed, TextColorAt(*pEdit, 0, 6));
    EXPECT_EQ(0, pEdit->GetUndoStack().GetStepCount());

    // The pending format is what a second pick takes.
    m_bRedStart = false;
    // Emptied first, so that red found afterwards can only come from the second pick. The
    // character at the caret is not red, which leaves the pending format as its source.
    ClearFormatPainterBuffer();
    pEdit->PickUpFormat();
    ASSERT_NE(nullptr, m_picked.GetTextColor());
    EXPECT_EQ(kRed, *m_picked.GetTextColor());

    // Nothing picked, read-only or not rich: nothing happens.
    ClearFormatPainterBuffer();
    // Selects the word "text", so an apply would have characters to change if a format were still
    // there.
    pEdit->SetCaretPosition(EditPosition(0, 4), EditPosition(0, 8));
    pEdit->ApplyPickedFormat();
    EXPECT_EQ(0, pEdit->GetUndoStack().GetStepCount());
}

TEST_F(FxEditPainterTest, AParagraphMovesWithItsCaretAsOneStep)
{
    m_bRedStart = false;
    CFxEdit* pEdit = MakeNote({L"first", L"second", L"third"});
    pEdit->SetCaretPosition(EditPosition(0, 2), EditPosition(0, 2));
    pEdit->MoveParagraph(true); // the first cannot go up
    EXPECT_EQ(CString(L"first\r\nsecond\r\nthird"), Text(*pEdit));
    EXPECT_EQ(0, pEdit->GetUndoStack().GetStepCount());

    // The selection runs from column 5 to column 3. After the move both ends stand at column 3,
    // the second argument, one paragraph higher.
    pEdit->SetCaretPosition(EditPosition(1, 5), EditPosition(1, 3));
    pEdit->MoveParagraph(true);
    EXPECT_EQ(CString(L"second\r\nfirst\r\nthird"), Text(*pEdit));
    EXPECT_EQ(EditPosition(0, 3), pEdit->GetCaret());
    EXPECT_EQ(EditPosition(0, 3), pEdit->GetAnchor());
    EXPECT_NE(0, pEdit->IsModified());
    pEdit->MoveParagraph(false);
    pEdit->MoveParagraph(false);
    EXPECT_EQ(CString(L"first\r\nthird\r\nsecond"), Text(*pEdit));
    pEdit->MoveParagraph(false); // the last cannot go down
    // One move up and two down count; the refused moves at the top and the bottom add no step.
    EXPECT_EQ(3, pEdit->GetUndoStack().GetStepCount());

    ASSERT_TRUE(pEdit->Undo());
    EXPECT_EQ(CString(L"first\r\nsecond\r\nthird"), Text(*pEdit));
}
