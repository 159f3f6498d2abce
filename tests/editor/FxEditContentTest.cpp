/*
 * Checks how text, documents and undo histories get into and out of an editor, and which notices
 * its owner receives on the way. Small builders make plain documents and labelled undo steps, and
 * Paragraphs reads the editor back for comparison. Posted notices pile up at the host until
 * TakePosted removes and counts them, so tests drain them before the action they measure. Several
 * tests first put the editor or an output variable into a wrong state, to show that the call under
 * test really overwrites it. The closing test uses an undo stack alone, with no editor.
 */
#include "FxEditTestSupport.h"

#include "Shared/controls/SScrollBar.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableStructure.h"
#include "tests/document/DocumentTestUtils.h"
#include "tools/editordemo/SampleNote.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace
{
std::vector<std::wstring> Paragraphs(CFxEdit& edit)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < edit.GetParagraphCount(); ++i)
    {
        texts.emplace_back(static_cast<LPCWSTR>(edit.GetParagraph(i).GetText()));
    }
    return texts;
}

CRichTextDocument PlainDocument(const std::vector<std::wstring>& texts)
{
    CRichTextDocument document;
    for (const std::wstring& text : texts)
    {
        CRichTextLine line;
        line.SetText(CString(text.c_str()));
        document.InsertLine(line);
    }
    return document;
}

// Records one step with a label on a history without an owner.
void AddStep(CUndoStack& stack, LPCWSTR pszLabel)
{
    // A change has to lie between OpenStep and CloseStep. This one swaps an empty line for an
    // empty line, so the step counts and carries its label without needing real text.
    stack.OpenStep(pszLabel);
    stack.AddChange(0, CRichTextLine(), CRichTextLine());
    stack.CloseStep();
}
} // namespace

TEST_F(FxEditTest, ANewEditorIsEmptyAndUnmodified)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    ASSERT_NE(nullptr, pEdit);
    // Starts with text so that the check below proves GetText clears the string for an empty
    // editor.
    CString strText(L"x");
    pEdit->GetText(strText);
    EXPECT_TRUE(pEdit->IsEmpty());
    EXPECT_EQ(0, pEdit->GetTextLength());
    EXPECT_TRUE(strText.IsEmpty());
    EXPECT_EQ(0, pEdit->IsModified());
    EXPECT_EQ(EditPosition(0, 0), pEdit->GetCaret());
    EXPECT_EQ(1, pEdit->SendMessage(UWM_EDITOR_QUERY, 0, 0));
}

TEST_F(FxEditTest, SetTextSplitsAtEveryLineBreakAndSendsNoModifiedNotice)
{
    // A CR LF pair counts as one break, and a break at the end opens an empty last paragraph. The
    // single-line mode keeps what stands before the first break. The number mode refuses the whole
    // text when one character is no digit: "12a" leaves one empty paragraph, not "12".
    struct
    {
        int mode;
        const wchar_t* text;
        std::vector<std::wstring> paragraphs;
    } const cases[] = {
        {FxEditModeRich, L"one\r\ntwo", {L"one", L"two"}},
        {FxEditModeRich, L"a\nb", {L"a", L"b"}},
        {FxEditModeRich, L"a\rb", {L"a", L"b"}},
        {FxEditModeRich, L"a\r\n", {L"a", L""}},
        {FxEditModePlain, L"a\r\n\r\nb", {L"a", L"", L"b"}},
        {FxEditModeSingleLine, L"ab\r\ncd", {L"ab"}},
        {FxEditModeNumber, L"12a", {L""}},
        {FxEditModeNumber, L"123", {L"123"}},
    };
    for (const auto& c : cases)
    {
        CFxEdit* pEdit = MakeEditor(c.mode);
        ASSERT_NE(nullptr, pEdit);
        // Creating the editor may already have posted notices; they are removed so that the count
        // below belongs to SetText alone.
        m_host.TakePosted(UWM_EDITOR_MODIFIED);
        pEdit->SetText(c.text, false);
        EXPECT_EQ(c.paragraphs, Paragraphs(*pEdit)) << c.text;
        EXPECT_EQ(0, pEdit->IsModified());
        EXPECT_EQ(0, m_host.TakePosted(UWM_EDITOR_MODIFIED)) << c.text;
    }
    CFxEdit* pEdit = MakeEditor(FxEditModePlain);
    pEdit->SetText(L"one\r\ntwo", true);
    CString strText;
    pEdit->GetText(strText);
    EXPECT_STREQ(L"one\r\ntwo", strText);
    // With true as the second argument the caret goes to the end of the text: paragraph 1, after
    // the three characters of "two".
    EXPECT_EQ(EditPosition(1, 3), pEdit->GetCaret());
}

TEST_F(FxEditTest, NumbersAreWrittenWithoutSignAndReadLikeTheCLibrary)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeNumber);
    CString strText;
    // The negative of INT_MIN does not fit an int, yet its digits 2147483648 are expected, so the
    // size of the number has to be worked out in a wider or unsigned type.
    for (auto [value, text] : {std::pair<int, const wchar_t*>{-5, L"5"},
                               {0, L"0"},
                               {INT_MAX, L"2147483647"},
                               {INT_MIN + 1, L"2147483647"},
                               {INT_MIN, L"2147483648"}})
    {
        pEdit->SetNumber(value);
        pEdit->GetText(strText);
        EXPECT_STREQ(text, strText) << value;
    }
    int nValue = -1;
    // The number mode would refuse "12ab", so a single-line editor supplies the text. Reading
    // skips leading blanks, accepts a sign and stops at the first character that is no digit; no
    // digits give 0.
    CFxEdit* pPlain = MakeEditor(FxEditModeSingleLine);
    for (auto [text, expected] : {std::pair<const wchar_t*, int>{L"12ab", 12}, {L"", 0}, {L"  -7", -7}})
    {
        pPlain->SetText(text, false);
        pPlain->GetNumber(&nValue);
        EXPECT_EQ(expected, nValue) << text;
    }
}

TEST_F(FxEditTest, LoadDocumentRestoresAValidViewAndTakesTheHistory)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    CUndoStack history;
    AddStep(history, L"typing");
    // Set beforehand so that the later check shows that loading clears the flag.
    pEdit->SetModified(1);
    const CRichTextDocument document = PlainDocument({L"first", L"second"});

    // Out-of-range paragraphs and indexes become 0.
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 2, 1, 1, 7, &history));
    // The anchor was given as paragraph 2, index 1. Only paragraphs 0 and 1 exist, so the
    // paragraph becomes 0 and the index stays. The caret was paragraph 1, index 7; "second" has
    // six characters, so its index becomes 0. Each value is corrected by itself.
    EXPECT_EQ(EditPosition(0, 1), pEdit->GetAnchor());
    EXPECT_EQ(EditPosition(1, 0), pEdit->GetCaret());
    EXPECT_EQ(0, pEdit->IsModified());
    CString strLabel;
    EXPECT_TRUE(pEdit->CanUndo(&strLabel));
    EXPECT_STREQ(L"typing", strLabel);
    EXPECT_EQ(pEdit, pEdit->GetUndoStack().GetOwner());

    ASSERT_TRUE(pEdit->LoadDocument(CRichTextDocument(), 0, 0, 0, 0, 0, nullptr));
    EXPECT_TRUE(pEdit->IsEmpty());
    // Loading without a history drops the steps taken over from the previous load.
    EXPECT_FALSE(pEdit->CanUndo(nullptr));
}

TEST_F(FxEditTest, AScrollPositionLoadedBeforeTheFirstSizeIsAppliedThen)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    // With no client area there is no page to scroll yet, so the position 120 has to be kept until
    // the window gets a size.
    pEdit->MoveWindow(0, 0, 0, 0);
    // A smooth scroll would reach the position over time, and the check below reads it at once.
    pEdit->GetScrollBar()->EnableSmoothScrolling(false);
    std::vector<std::wstring> texts(200, L"line");
    ASSERT_TRUE(pEdit->LoadDocument(PlainDocument(texts), 120, 0, 0, 0, 0, nullptr));
    pEdit->MoveWindow(0, 0, 300, 200);
    INT64 nPage = 0, nLine = 0, nMin = 0, nMax = 0, nPos = 0;
    pEdit->GetScrollBar()->GetScrollInfo(&nPage, &nLine, &nMin, &nMax, &nPos);
    EXPECT_EQ(120, nPos);
}

TEST_F(FxEditTest, ABodyThatCannotBeLoadedLeavesTheEditorEmptyAndUnmodified)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    pEdit->SetText(L"old body", false);
    pEdit->SetModified(1);
    // A table that names paragraphs the document does not have.
    CRichTextDocument broken = PlainDocument({L"only"});
    CTableStructure table;
    table.Create(2, 2, 100, true, DefaultColor, DefaultColor);
    table.SetFirstLine(0);
    broken.GetTables().AddTable(table);

    EXPECT_FALSE(pEdit->LoadDocument(broken, 0, 0, 0, 0, 0, nullptr));
    EXPECT_TRUE(pEdit->IsEmpty());
    EXPECT_EQ(0, pEdit->IsModified());
    // Saving it gives an empty body, never the old or a half-loaded one.
    CRichTextDocument saved = PlainDocument({L"stale"});
    ASSERT_TRUE(pEdit->SaveDocument(saved, nullptr));
    EXPECT_EQ(1, saved.GetLineCount());
    EXPECT_EQ(0, saved.GetLine(0)->GetLength());
}

TEST_F(FxEditTest, TheSampleNoteKeepsItsBytesThroughLoadAndSave)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeRich);
    CRichTextDocument note;
    BuildSampleNote(note);
    for (int i = 0; i < note.GetLineCount(); ++i)
    {
        doctest::UseKnownFonts(*note.GetLine(i));
    }
    // The note is stored and read back once before the editor sees it, so the editor starts from
    // what these bytes give and any difference at the end comes from its own load and save.
    const doctest::Bytes golden = doctest::StoreDocument(note);
    ASSERT_FALSE(golden.empty());
    CRichTextDocument stored;
    ASSERT_EQ(0, doctest::LoadDocument(golden, stored));

    ASSERT_TRUE(pEdit->LoadDocument(stored, 0, 0, 0, 0, 0, nullptr));
    CUndoStack history;
    AddStep(pEdit->GetUndoStack(), L"one");
    CRichTextDocument saved;
    ASSERT_TRUE(pEdit->SaveDocument(saved, &history));
    EXPECT_EQ(golden, doctest::StoreDocument(saved));
    EXPECT_TRUE(history.CanUndo(nullptr));
    // The saved history is detached: it has the step but does not point back to the editor, which
    // may be destroyed earlier.
    EXPECT_EQ(nullptr, history.GetOwner());
}

TEST_F(FxEditTest, NotificationsGoToTheOwnerEveryTime)
{
    CFxEdit* pEdit = MakeEditor(FxEditModePlain);
    m_host.TakePosted(UWM_EDITOR_CARET_MOVED);
    pEdit->EnableCaretNotify();
    // Switching the notice on posts one at once, so the owner learns the current position without
    // waiting for a move.
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_CARET_MOVED));
    pEdit->UpdateCaret(false, false);
    pEdit->RedrawWindow();
    EXPECT_EQ(0, m_host.TakePosted(UWM_EDITOR_CARET_MOVED));
    pEdit->SetText(L"abc", true);
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_CARET_MOVED));

    m_host.TakePosted(UWM_EDITOR_MODIFIED);
    pEdit->NotifyModified(false, false);
    pEdit->NotifyModified(false, false);
    // The second call posts too, although the editor is already marked as modified.
    EXPECT_EQ(2, m_host.TakePosted(UWM_EDITOR_MODIFIED));
    EXPECT_EQ(1, pEdit->IsModified());
    pEdit->NotifyStructureChanged();
    EXPECT_EQ(1, m_host.TakePosted(UWM_EDITOR_STRUCTURE));
}

TEST_F(FxEditTest, AutoHeightIsAskedOnceEvenWhenTheOwnerCannotMeetIt)
{
    CFxEdit* pEdit = MakeEditor(FxEditModeAutoHeight, 200, 10);
    int nDepth = 0;
    int nMaxDepth = 0;
    // The counter goes up on entry and down on exit, so a request raised from inside the callback
    // would bring the maximum to 2.
    m_host.m_onAutoHeight = [&] {
        // An owner that cannot grow the field and asks it to update again.
        ++nDepth;
        nMaxDepth = std::max(nMaxDepth, nDepth);
        pEdit->UpdateScrollBar();
        pEdit->MoveWindow(0, 0, 200, 10);
        --nDepth;
    };
    m_host.m_nAutoHeight = 0;
    pEdit->SetText(L"one\r\ntwo", false);
    EXPECT_GE(m_host.m_nAutoHeight, 1);
    EXPECT_EQ(1, nMaxDepth);

    // In mode 2 the height grows to three lines and stops.
    const int nOne = MakeEditor(FxEditModeAutoHeight, 200, 10)->GetRequiredHeight();
    // The callback would force the field back to 10 pixels, and it is not wanted for the
    // measurements that follow.
    m_host.m_onAutoHeight = nullptr;
    pEdit->SetText(L"1\r\n2\r\n3\r\n4\r\n5", false);
    // Despite its name this is the growth from an empty field to the limit, thus two further
    // lines. Five lines and three lines need the same height, which shows the limit; the plain
    // mode below asks for one line whatever its text.
    const int nLine = pEdit->GetRequiredHeight() - nOne;
    EXPECT_GT(nLine, 0);
    pEdit->SetText(L"1\r\n2\r\n3", false);
    EXPECT_EQ(nOne + nLine, pEdit->GetRequiredHeight());
    CFxEdit* pPlain = MakeEditor(FxEditModePlain, 200, 100);
    pPlain->SetText(L"1\r\n2\r\n3", false);
    EXPECT_EQ(nOne, pPlain->GetRequiredHeight());
}

TEST(UndoStackTest, ResetCopyAndLabels)
{
    CUndoStack stack;
    CString strLabel(L"x");
    EXPECT_FALSE(stack.CanUndo(&strLabel));
    EXPECT_TRUE(strLabel.IsEmpty());
    EXPECT_FALSE(stack.CanRedo(nullptr));
    AddStep(stack, L"first");
    AddStep(stack, L"second");
    EXPECT_TRUE(stack.CanUndo(&strLabel));
    EXPECT_STREQ(L"second", strLabel);
    EXPECT_FALSE(stack.CanRedo(nullptr));

    CUndoStack copy;
    copy = stack;
    EXPECT_EQ(nullptr, copy.GetOwner());
    EXPECT_EQ(2, copy.GetStepCount());
    // The index names the last step done: 1 with two steps, and -1 when there is nothing to undo.
    EXPECT_EQ(1, copy.GetCurrentIndex());

    stack.Reset();
    EXPECT_FALSE(stack.CanUndo(nullptr));
    EXPECT_EQ(-1, stack.GetCurrentIndex());
    // The copy holds its own steps, so resetting the source leaves it usable.
    EXPECT_TRUE(copy.CanUndo(nullptr));
}
