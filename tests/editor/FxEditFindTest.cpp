/*
 * Checks searching, hit marking, replacing and web search in the editor, both by direct calls and
 * through the modal find and replace dialog. A test loads a text, sets a selection, runs a command
 * and compares the selection, text or marks with what it expects. The preferences are the shared
 * state: editor and dialog read the remembered texts, options and search provider there, and the
 * dialog writes back to them. Dialog drivers and the recorders for messages, sounds and shell
 * calls have to be set up before the command that triggers them, since the dialog runs inside that
 * command.
 */
#include "DialogTestSupport.h"
#include "FxEditTestSupport.h"

#include "Shared/controls/CheckBox.h"
#include "Shared/controls/SButton.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/ShellLayer.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/editor/dialogs/FindReplaceDlg.h"
#include "Shared/tree/AlarmInfo.h"
#include "tests/framework/BareEnginePrefs.h"

#include <string>
#include <vector>

namespace
{
// Editors with a language and search highlighting, and preferences.
class FxEditFindTest : public FxEditTest
{
protected:
    // The fixture keeps the editor, so the returned pointer must not be deleted. It is null when
    // the window cannot be created.
    CFxEdit* MakeSearchEditor(LPCWSTR pszText)
    {
        auto pEdit = std::make_unique<CFxEdit>(m_language.Get());
        if (!pEdit->Create(&m_host, FxEditModeRich, false, true, false))
        {
            return nullptr;
        }
        pEdit->MoveWindow(0, 0, kHostWidth, kHostHeight);
        // Marking hits has to be allowed for each editor; one made without this call reports that
        // it marked nothing.
        pEdit->EnableSearchHighlight();
        pEdit->SetText(pszText, false);
        m_editors.push_back(std::move(pEdit));
        // The local pointer is empty after the move, so the address is taken from the list.
        return m_editors.back().get();
    }

    // A character counts as marked when its format carries a colour other than the default one.
    // This only works on text that has no such colour of its own.
    static bool IsMarked(CFxEdit& edit, int nParagraph, int nIndex)
    {
        // Starting from the default means that a call which reports no colour reads as unmarked.
        COLORREF crMark = DefaultColor;
        edit.GetParagraph(nParagraph).GetFormatAt(nIndex, nullptr, nullptr, &crMark, nullptr, nullptr, nullptr);
        return crMark != DefaultColor;
    }

    CDialogTestLanguage m_language;
    // Tests set these fields directly to play the part of earlier sessions, and read them to see
    // what the dialog stored.
    CBareEnginePrefs m_prefs;
};

CString FieldText(CFxEdit* pField)
{
    CString strText;
    pField->GetText(strText);
    return strText;
}

// Writes anchor and caret as "paragraph,position-paragraph,position", unsorted, so the direction
// of a selection shows too. A hit at 4 to 7 in the first paragraph reads "0,4-0,7", and backward
// searches also leave the caret at its end.
std::wstring Sel(CFxEdit& edit)
{
    const EditPosition a = edit.GetAnchor();
    const EditPosition c = edit.GetCaret();
    return std::to_wstring(a.paragraph) + L"," + std::to_wstring(a.position) + L"-" + std::to_wstring(c.paragraph) +
           L"," + std::to_wstring(c.position);
}

// Records what the shell is asked to open; every call succeeds.
class CRecordingShell : public CShellLayer
{
public:
    // Registers itself for its own lifetime, so it has to be created before the command under
    // test, and only one can be active at a time.
    CRecordingShell() { SetShellLayer(this); }
    ~CRecordingShell() override { SetShellLayer(nullptr); }
    INT_PTR ShellExecute(HWND, LPCWSTR, LPCWSTR pszFile, int) override
    {
        m_opened.push_back(pszFile);
        // ShellExecute reports success by a value above 32.
        return 42;
    }
    bool ShellExecuteEx(SHELLEXECUTEINFOW& info) override
    {
        // Both ways of opening something end in one list, so a test need not know which of them
        // the editor uses.
        m_opened.push_back(info.lpFile);
        return true;
    }
    std::vector<std::wstring> m_opened;
};
} // namespace

TEST_F(FxEditFindTest, FindTextWalksFromTheSelectionAndWrapsOnce)
{
    struct Case
    {
        LPCWSTR pszText;
        EditPosition anchor;
        EditPosition caret;
        LPCWSTR pszFind;
        bool bMatchCase;
        bool bBackwards;
        LPCWSTR pszSelected; // empty: not found
    };
    // Positions count characters from 0. In "a c and a-c" the pattern "a?c" cannot match at 0,
    // because a blank stands at 1; the first match is "a-c", from 8 to 11.
    const Case cases[] = {
        // The hit at the selection is passed over.
        {L"abc def abc", {0, 0}, {0, 3}, L"abc", false, false, L"0,8-0,11"},
        // The only occurrence, selected: the search wraps and meets it.
        {L"xx abc yy", {0, 3}, {0, 6}, L"abc", false, false, L""},
        {L"xx abc yy", {0, 3}, {0, 6}, L"abc", false, true, L""},
        // Forwards past the last paragraph to the first.
        {L"abc\r\nx\r\ny", {2, 0}, {2, 0}, L"abc", false, false, L"0,0-0,3"},
        // Backwards: the last hit before the start, then the paragraph before.
        {L"abc abc abc", {0, 8}, {0, 8}, L"abc", false, true, L"0,4-0,7"},
        {L"abc\r\nzz", {1, 1}, {1, 1}, L"abc", false, true, L"0,0-0,3"},
        // Backwards, after the wrap, a hit behind the start is not taken.
        {L"one abc\r\ntwo", {0, 2}, {0, 2}, L"abc", false, true, L""},
        // "?" is one character that is not white space.
        {L"a c and a-c", {0, 0}, {0, 0}, L"a?c", false, false, L"0,8-0,11"},
        {L"zz abc", {0, 0}, {0, 0}, L"a?c", false, false, L"0,3-0,6"},
        {L"a c", {0, 0}, {0, 0}, L"a?c", false, false, L""},
        // Case.
        {L"zz abc", {0, 0}, {0, 0}, L"ABC", false, false, L"0,3-0,6"},
        {L"zz abc", {0, 0}, {0, 0}, L"ABC", true, false, L""},
        // An empty text finds nothing.
        {L"abc", {0, 0}, {0, 0}, L"", false, false, L""},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh editor, so no selection or mark carries over.
        CFxEdit* pEdit = MakeSearchEditor(c.pszText);
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetCaretPosition(c.anchor, c.caret);
        // A failed search has to leave the selection alone, so this state is the expected one
        // whenever the case names no hit.
        const std::wstring before = Sel(*pEdit);
        const CString strFind(c.pszFind);
        // The last argument asks for the hit to be selected, not just reported.
        const bool bFound = pEdit->FindText(&strFind, c.bMatchCase, c.bBackwards, true);
        const std::wstring expected = *c.pszSelected != 0 ? c.pszSelected : before;
        EXPECT_EQ(*c.pszSelected != 0, bFound) << c.pszText << " / " << c.pszFind;
        EXPECT_EQ(expected, Sel(*pEdit)) << c.pszText << " / " << c.pszFind;
    }
}

TEST_F(FxEditFindTest, ABareCaretIsSearchedFromItselfByTheDialogAndFindNext)
{
    struct Case
    {
        LPCWSTR pszText;
        EditPosition caret;
        LPCWSTR pszFind;
        LPCWSTR pszSelected;
    };
    // The row with "hello" in both paragraphs is the telling one: if the hit right at the caret
    // were passed over, the search would wrap and end at 0,0-0,5 instead of 1,0-1,5.
    const Case cases[] = {
        {L"hello world", {0, 0}, L"hello", L"0,0-0,5"},  // at the start
        {L"hello world", {0, 6}, L"world", L"0,6-0,11"}, // right at the caret
        {L"hello world", {0, 3}, L"hello", L"0,0-0,5"},  // in the middle: wraps
        {L"hello world", {0, 11}, L"hello", L"0,0-0,5"}, // at the end: wraps
        {L"hello\r\nhello", {1, 0}, L"hello", L"1,0-1,5"},
        {L"hello world", {0, 6}, L"xyz", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.caret.paragraph << "," << c.caret.position << " " << c.pszFind);
        // The dialog's Find button.
        CMessageBoxRecorder boxes;
        CFxEdit* pEdit = MakeSearchEditor(c.pszText);
        pEdit->SetCaretPosition(c.caret, c.caret);
        const std::wstring before = Sel(*pEdit);
        const std::wstring expected = *c.pszSelected != 0 ? c.pszSelected : before;
        // The callback runs while OnFind is inside its modal loop. It has to end with a command
        // that closes the dialog, or OnFind would not return.
        CModalDriver<CFindReplaceDlg> driver([&](CFindReplaceDlg& dialog) {
            dialog.GetFindField()->SetText(c.pszFind, true);
            dialog.GetFindField()->SetModified(1);
            SendCommand(dialog, CFindReplaceDlg::IdFind);
        });
        pEdit->OnFind();
        // Had the dialog not opened, the callback would not have run and nothing in it would have
        // been checked.
        EXPECT_EQ(1, driver.Runs());
        EXPECT_EQ(expected, Sel(*pEdit));
        // A message appears exactly when nothing was found.
        EXPECT_EQ(*c.pszSelected != 0, boxes.Shown().empty());

        // Find next with the remembered text.
        pEdit->SetCaretPosition(c.caret, c.caret);
        // FindNext takes its text from the preferences. With the caret put back, the same hit is
        // expected as from the dialog.
        m_prefs.m_strFindReplDlgFindLine = c.pszFind;
        EXPECT_EQ(*c.pszSelected != 0, pEdit->FindNext());
        EXPECT_EQ(expected, Sel(*pEdit));
    }
}

TEST_F(FxEditFindTest, AReminderWhoseDescriptionHoldsTheTextIsSelectedAsOneCharacter)
{
    CFxEdit* pEdit = MakeSearchEditor(L"");
    CRichTextLine line;
    // The reminder goes between the two blanks at position 5 and moves the rest by one, so the
    // word "dentist" starts at 12 instead of 11.
    line.SetText(L"Call  now, dentist");
    CRichTextAttachment alarm(AttachmentTypeAlarm);
    alarm.GetAlarm()->m_strDescription = L"Visit the Dentist";
    line.InsertAttachment(5, alarm);
    CRichTextDocument document;
    document.InsertLine(line);
    ASSERT_TRUE(pEdit->LoadDocument(document, 0, 0, 0, 0, 0, nullptr));
    // In the paragraph's text the reminder is a single placeholder character; its description is
    // not part of that text.
    ASSERT_EQ(ObjectCharacter, pEdit->GetParagraph(0).GetText()[5]);

    // Returns the position of the reminder's character, or -1. Here the case is ignored, so
    // "dentist" matches "Dentist".
    EXPECT_EQ(5, pEdit->FindInAlarms(L"dentist", 0, 0, false, false));
    EXPECT_EQ(-1, pEdit->FindInAlarms(L"dentist", 0, 0, true, false));
    // Searching backwards from 4 does not reach the reminder at 5.
    EXPECT_EQ(-1, pEdit->FindInAlarms(L"dentist", 0, 4, false, true));

    // The reminder comes before the text hit forwards, after it backwards.
    const CString strFind(L"dentist");
    // Each search goes on from the previous hit: forwards to the reminder at 5, on to the word at
    // 12 to 19, then back to the reminder.
    ASSERT_TRUE(pEdit->FindText(&strFind, false, false, true));
    EXPECT_EQ(L"0,5-0,6", Sel(*pEdit));
    ASSERT_TRUE(pEdit->FindText(&strFind, false, false, true));
    EXPECT_EQ(L"0,12-0,19", Sel(*pEdit));
    ASSERT_TRUE(pEdit->FindText(&strFind, false, true, true));
    EXPECT_EQ(L"0,5-0,6", Sel(*pEdit));
}

TEST_F(FxEditFindTest, FindingWithoutSelectingLeavesTheSelectionAndMarksFollowThePreferences)
{
    CFxEdit* pEdit = MakeSearchEditor(L"alpha beta\r\nbeta alpha");
    pEdit->SetCaretPosition(EditPosition(0, 1), EditPosition(0, 2));
    const CString strFind(L"alpha");
    // With the last argument false the result only tells whether there is a hit.
    EXPECT_TRUE(pEdit->FindText(&strFind, false, false, false));
    EXPECT_EQ(L"0,1-0,2", Sel(*pEdit));

    // The remembered text differs from the document in case, so the marks below appear only
    // because matching case is off.
    m_prefs.m_strFindReplDlgFindLine = L"ALPHA";
    m_prefs.m_bFindReplDlgMatchCase = false;
    EXPECT_TRUE(pEdit->HighlightSearchHits());
    EXPECT_TRUE(pEdit->AreSearchMarksShown());
    EXPECT_TRUE(IsMarked(*pEdit, 0, 0));
    // Position 9 is the last letter of "alpha" in "beta alpha", which shows that the mark covers
    // the hit up to its end.
    EXPECT_TRUE(IsMarked(*pEdit, 1, 9));
    // Position 6 is the "b" of "beta" in the first paragraph, outside every hit.
    EXPECT_FALSE(IsMarked(*pEdit, 0, 6));
    EXPECT_TRUE(pEdit->ClearSearchHits());
    EXPECT_FALSE(pEdit->AreSearchMarksShown());
    EXPECT_FALSE(IsMarked(*pEdit, 0, 0));
    // The result tells whether there were marks to remove, so a second call returns false.
    EXPECT_FALSE(pEdit->ClearSearchHits());

    // Not allowed: nothing is marked.
    CFxEdit* pPlain = MakeEditor(FxEditModeRich);
    pPlain->SetText(L"alpha", false);
    // The preferences still hold "ALPHA", which would match this text, so the refusal comes from
    // the editor and not from a lack of hits.
    EXPECT_FALSE(pPlain->HighlightSearchHits());
    EXPECT_FALSE(pPlain->AreSearchMarksShown());
}

TEST_F(FxEditFindTest, FindNextAndPreviousUseTheRememberedTextAndSoundWhenTheyCannot)
{
    CSoundRecorder sounds;
    CFxEdit* pEdit = MakeSearchEditor(L"one two one two");
    m_prefs.m_strFindReplDlgFindLine.Empty();
    EXPECT_FALSE(pEdit->CanFindNext());
    EXPECT_FALSE(pEdit->FindNext());
    // The count of one also shows that merely asking CanFindNext makes no sound.
    EXPECT_EQ(1, sounds.Count(L"WarnMsg"));

    m_prefs.m_strFindReplDlgFindLine = L"two";
    EXPECT_TRUE(pEdit->CanFindNext());
    EXPECT_TRUE(pEdit->FindNext());
    EXPECT_EQ(L"0,4-0,7", Sel(*pEdit));
    // Finding the next hit marks the others along the way, without a separate call.
    EXPECT_TRUE(pEdit->AreSearchMarksShown());
    EXPECT_TRUE(pEdit->FindNext());
    EXPECT_EQ(L"0,12-0,15", Sel(*pEdit));
    // The hit at 12 is selected and passed over, so the one at 4 is next.
    EXPECT_TRUE(pEdit->FindPrevious());
    EXPECT_EQ(L"0,4-0,7", Sel(*pEdit));

    m_prefs.m_strFindReplDlgFindLine = L"three";
    EXPECT_FALSE(pEdit->FindNext());
    // A text that is not there gives a different sound from having no text at all, and the
    // selection stays on the last hit.
    EXPECT_EQ(1, sounds.Count(L"InfoMsg"));
    EXPECT_EQ(L"0,4-0,7", Sel(*pEdit));
}

TEST_F(FxEditFindTest, TypingInTheFindDialogMarksHitsWithoutMovingTheSelection)
{
    CFxEdit* pEdit = MakeSearchEditor(L"alpha beta alpha\r\nbeta");
    // The selection lies in the second paragraph, away from the hits for "alpha", so any move
    // would show.
    pEdit->SetCaretPosition(EditPosition(1, 1), EditPosition(1, 2));
    m_prefs.m_strFindReplDlgFindLine = L"old";
    bool bMarked = false;
    bool bCleared = false;
    std::wstring selectionWhileMarked;
    CModalDriver<CFindReplaceDlg> driver([&](CFindReplaceDlg& dialog) {
        CFxEdit* pField = dialog.GetFindField();
        // Opened for finding, the dialog has no replace field; callers have to expect null.
        EXPECT_EQ(nullptr, dialog.GetReplaceField());
        EXPECT_TRUE(dialog.GetButton(CFindReplaceDlg::IdFind)->IsWindowEnabled());
        // Sets the text and then sends the modification message with the field's handle, so that
        // the dialog reacts as it would to typing.
        auto type = [&](LPCWSTR pszText) {
            pField->SetText(pszText, true);
            dialog.SendMessage(UWM_EDITOR_MODIFIED, reinterpret_cast<WPARAM>(pField->GetSafeHwnd()), 0);
        };
        type(L"alpha");
        // The marks need not be there when the message returns, so messages are pumped until they
        // appear. The result is false if they never do.
        bMarked = PumpUntil([&] { return pEdit->AreSearchMarksShown(); });
        selectionWhileMarked = Sel(*pEdit);
        EXPECT_TRUE(IsMarked(*pEdit, 0, 0));
        // In "alpha beta alpha" the second hit starts at 11.
        EXPECT_TRUE(IsMarked(*pEdit, 0, 11));
        // The text is remembered while the dialog is still open, not only when it closes.
        EXPECT_EQ(CString(L"alpha"), m_prefs.m_strFindReplDlgFindLine);
        type(L"");
        EXPECT_FALSE(dialog.GetButton(CFindReplaceDlg::IdFind)->IsWindowEnabled());
        // Emptying the field takes the marks away again, also with a delay, and leaves nothing to
        // search for, so the Find button is disabled.
        bCleared = PumpUntil([&] { return !pEdit->AreSearchMarksShown(); });
        EXPECT_FALSE(IsMarked(*pEdit, 0, 0));
        type(L"beta");
        // Waiting here lets the dialog deal with "beta" before it is cancelled.
        PumpUntil([&] { return pEdit->AreSearchMarksShown(); });
        SendCommand(dialog, CFindReplaceDlg::IdCancel);
    });
    pEdit->OnFind();
    EXPECT_EQ(1, driver.Runs());
    EXPECT_TRUE(bMarked);
    EXPECT_TRUE(bCleared);
    EXPECT_EQ(L"1,1-1,2", selectionWhileMarked);
    EXPECT_EQ(L"1,1-1,2", Sel(*pEdit));
    // Cancelled: the typed text stays remembered, the history is not pushed.
    EXPECT_EQ(CString(L"beta"), m_prefs.m_strFindReplDlgFindLine);
    EXPECT_EQ(0, m_prefs.m_findReplDlgFindHistory.GetSize());
}

TEST_F(FxEditFindTest, TheDialogReopensWithTheLastTextAndItsFindButtonSearches)
{
    CMessageBoxRecorder boxes;
    CFxEdit* pEdit = MakeSearchEditor(L"red green red");
    m_prefs.m_strFindReplDlgFindLine = L"green";
    m_prefs.m_bFindReplDlgMatchCase = true;
    CString strShown;
    bool bCaseShown = false;
    // The fields are read before anything is changed, so these are the values the dialog took from
    // the preferences.
    CModalDriver<CFindReplaceDlg> driver([&](CFindReplaceDlg& dialog) {
        dialog.GetFindField()->GetText(strShown);
        bCaseShown = dialog.GetMatchCaseBox()->m_bChecked;
        CString strPlacementKey = dialog.GetPlacementKey();
        EXPECT_EQ(CString(L"ReplaceTxtDlg"), strPlacementKey);
        dialog.GetFindField()->SetModified(1);
        SendCommand(dialog, CFindReplaceDlg::IdFind);
    });
    pEdit->OnFind();
    EXPECT_EQ(CString(L"green"), strShown);
    EXPECT_TRUE(bCaseShown);
    EXPECT_EQ(L"0,4-0,9", Sel(*pEdit));
    EXPECT_TRUE(pEdit->AreSearchMarksShown());
    // Pressing Find puts the text into the history. The size is asserted first because the next
    // line reads the first entry.
    ASSERT_EQ(1, m_prefs.m_findReplDlgFindHistory.GetSize());
    EXPECT_EQ(CString(L"green"), m_prefs.m_findReplDlgFindHistory[0]);
    EXPECT_TRUE(boxes.Shown().empty());

    // The selected text is the default; nothing found shows the message.
    m_prefs.m_bFindReplDlgMatchCase = false;
    pEdit->SetText(L"blue\r\nsky", false);
    // The selection covers both paragraphs, but only its first line, "blue", is offered. It also
    // wins over the remembered "green".
    pEdit->SetCaretPosition(EditPosition(0, 0), EditPosition(1, 3));
    CModalDriver<CFindReplaceDlg> second([&](CFindReplaceDlg& dialog) {
        dialog.GetFindField()->GetText(strShown);
        dialog.GetFindField()->SetText(L"cloud", true);
        SendCommand(dialog, CFindReplaceDlg::IdFind);
    });
    pEdit->OnFind();
    EXPECT_EQ(CString(L"blue"), strShown);
    EXPECT_EQ(std::vector<std::wstring>{L"Not found."}, boxes.Shown());
}

TEST_F(FxEditFindTest, WebSearchEncodesTheTextIntoThePattern)
{
    struct Case
    {
        LPCWSTR pszPattern;
        LPCWSTR pszText;
        LPCWSTR pszUrl;
    };
    // Characters are encoded as UTF-8 bytes: U+00EF becomes %C3%AF. A blank becomes %20 and not a
    // plus sign, while letters, digits and "-", "_", ".", "~" stay as they are.
    const Case cases[] = {
        {L"https://find.example/?q={SEARCH_QUERY}", L"C# & C++", L"https://find.example/?q=C%23%20%26%20C%2B%2B"},
        {L"https://find.example/s?x={SEARCH_QUERY}&l=en", L"na\x00EFve 100%",
         L"https://find.example/s?x=na%C3%AFve%20100%25&l=en"},
        {L"https://find.example/?q={SEARCH_QUERY}", L"a-b_c.d~e", L"https://find.example/?q=a-b_c.d~e"},
        // A pattern without the tag after its first character: the default engine.
        {L"{SEARCH_QUERY}https://find.example/", L"abc", L"https://www.google.com/search?q=abc"},
        {L"", L"a/b", L"https://www.google.com/search?q=a%2Fb"},
    };
    for (const Case& c : cases)
    {
        // The pattern is read at each call, so changing the preference is enough.
        m_prefs.m_strInternetSearchProviderQueryPattern = c.pszPattern;
        EXPECT_EQ(CString(c.pszUrl), CFxEdit::BuildSearchUrl(c.pszText)) << c.pszText;
    }
}

TEST_F(FxEditFindTest, WebSearchTakesTheSelectionOnOneLineAndOpensIt)
{
    // Takes the place of the real shell, so no browser opens during the test.
    CRecordingShell shell;
    m_prefs.m_strInternetSearchProviderName = L"Finder";
    m_prefs.m_strInternetSearchProviderQueryPattern = L"https://find.example/?q={SEARCH_QUERY}";
    CFxEdit* pEdit = MakeSearchEditor(L"  C# & C++\r\n\tnext  ");
    CString strLabel;
    EXPECT_FALSE(pEdit->GetSearchInInternetMenuText(&strLabel)); // nothing selected
    pEdit->SelectAll();
    ASSERT_TRUE(pEdit->GetSearchInInternetMenuText(&strLabel));
    // Blanks at both ends are dropped, while the line break and the tab inside become three
    // blanks. The label then fits on one menu line.
    EXPECT_EQ(CString(L"Search Finder for \"C# & C++   next\""), strLabel);
    pEdit->SearchInInternet();
    // The address is built from the same cleaned text, so the three inner blanks appear as %20
    // three times.
    EXPECT_EQ(std::vector<std::wstring>{L"https://find.example/?q=C%23%20%26%20C%2B%2B%20%20%20next"},
              shell.m_opened);

    // Long selections: 32 characters and "..." in the label, 1900 searched.
    shell.m_opened.clear();
    // 3000 characters exceed both limits, which are separate: shortening the label does not
    // shorten the search.
    pEdit->SetText(CString(L'x', 3000), false);
    pEdit->SelectAll();
    ASSERT_TRUE(pEdit->GetSearchInInternetMenuText(&strLabel));
    EXPECT_EQ(CString(L"Search Finder for \"") + CString(L'x', 32) + L"...\"", strLabel);
    pEdit->SearchInInternet();
    ASSERT_EQ(1u, shell.m_opened.size());
    EXPECT_EQ(std::wstring(L"https://find.example/?q=") + std::wstring(1900, L'x'), shell.m_opened[0]);

    // Blanks and line breaks only: no command.
    shell.m_opened.clear();
    pEdit->SetText(L"  \r\n\t ", false);
    pEdit->SelectAll();
    EXPECT_FALSE(pEdit->GetSearchInInternetMenuText(&strLabel));
    // The command checks for itself that something is left to search for and does not rely on the
    // menu having hidden it.
    pEdit->SearchInInternet();
    EXPECT_TRUE(shell.m_opened.empty());
}

TEST_F(FxEditFindTest, ReplaceAllReplacesInItsRangeOneUndoStepEach)
{
    struct Case
    {
        LPCWSTR pszText;
        EditPosition anchor;
        EditPosition caret;
        LPCWSTR pszFind;
        LPCWSTR pszReplace;
        bool bMatchCase;
        bool bAll;
        bool bInSelection;
        // Also the number of undo steps expected, since each replacement is a step of its own.
        int nCount;
        LPCWSTR pszResult;
    };
    // In the first row the inserted "aa" is not searched again, or the replacing would not end:
    // three hits give six letters. In the row of three paragraphs the selection starts inside the
    // first "abc" and ends inside the last, so only the middle one lies fully within it.
    const Case cases[] = {
        {L"aaa", {0, 0}, {0, 0}, L"a", L"aa", false, true, false, 3, L"aaaaaa"},
        // A hit that crosses the selection's end stays.
        {L"abc abc abc", {0, 0}, {0, 6}, L"abc", L"X", false, true, true, 1, L"X abc abc"},
        {L"abc\r\nabc\r\nabc", {0, 1}, {2, 2}, L"abc", L"X", false, true, true, 1, L"abc\r\nX\r\nabc"},
        // Not all: the first hit of the range, not the one after the caret.
        {L"one two one", {0, 8}, {0, 8}, L"one", L"1", false, false, false, 1, L"1 two one"},
        {L"a1c a c ABC", {0, 0}, {0, 0}, L"a?c", L"Z", false, true, false, 2, L"Z a c Z"},
        {L"Abc abc", {0, 0}, {0, 0}, L"abc", L"x", true, true, false, 1, L"Abc x"},
        {L"abc", {0, 0}, {0, 0}, L"", L"x", false, true, false, 0, L"abc"},
        {L"abc", {0, 0}, {0, 0}, L"q", L"x", false, true, false, 0, L"abc"},
    };
    for (const Case& c : cases)
    {
        CFxEdit* pEdit = MakeSearchEditor(c.pszText);
        pEdit->SetCaretPosition(c.anchor, c.caret);
        EXPECT_EQ(c.nCount, pEdit->ReplaceAll(c.pszFind, c.pszReplace, c.bMatchCase, c.bAll, c.bInSelection))
            << c.pszText;
        CString strText;
        pEdit->GetText(strText);
        EXPECT_EQ(CString(c.pszResult), strText) << c.pszText;
        // The cases with no replacement also show that loading the text leaves no undo step
        // behind.
        EXPECT_EQ(c.nCount, pEdit->GetUndoStack().GetStepCount()) << c.pszText;
    }

    // Each replacement undoes on its own, under its label.
    CFxEdit* pEdit = MakeSearchEditor(L"aaa");
    ASSERT_EQ(3, pEdit->ReplaceAll(L"a", L"aa", false, true, false));
    CString strLabel;
    ASSERT_TRUE(pEdit->CanUndo(&strLabel));
    EXPECT_NE(-1, strLabel.Find(L"Replacement"));
    CString strText;
    // Each replacement made the text one letter longer, so undoing takes it from six letters to
    // five, four and three.
    for (LPCWSTR pszExpected : {L"aaaaa", L"aaaa", L"aaa"})
    {
        ASSERT_TRUE(pEdit->Undo());
        pEdit->GetText(strText);
        EXPECT_EQ(CString(pszExpected), strText);
    }

    // Read-only editors replace nothing.
    pEdit->SetReadOnly(true);
    // After the undo steps the text is "aaa" again and would match, so the 0 comes from the
    // read-only state.
    EXPECT_EQ(0, pEdit->ReplaceAll(L"a", L"b", false, true, false));
}

TEST_F(FxEditFindTest, TheReplaceDialogReportsWhatWasReplaced)
{
    CMessageBoxRecorder boxes;
    CFxEdit* pEdit = MakeSearchEditor(L"cat dog cat\r\ncat");
    m_prefs.m_strFindReplDlgReplaceLine = L"cow";
    // Starts as the opposite of what is expected, so the check below also fails if the callback
    // did not run.
    bool bSelectionRadio = true;
    CModalDriver<CFindReplaceDlg> all([&](CFindReplaceDlg& dialog) {
        EXPECT_EQ(CString(L"FindTxtDlg"), dialog.GetPlacementKey());
        EXPECT_EQ(CString(L"cow"), FieldText(dialog.GetReplaceField()));
        // The default button is the single replacement, so pressing Enter does not replace
        // everything.
        EXPECT_EQ(dialog.GetButton(CFindReplaceDlg::IdReplace), dialog.GetDefaultButton());
        bSelectionRadio = dialog.GetSelectionRadio()->m_bChecked;
        dialog.GetFindField()->SetText(L"cat", true);
        SendCommand(dialog, CFindReplaceDlg::IdReplaceAll);
    });
    pEdit->OnReplace();
    // With nothing selected the dialog does not start out limited to the selection.
    EXPECT_FALSE(bSelectionRadio);
    CString strText;
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"cow dog cow\r\ncow"), strText);
    EXPECT_EQ(std::vector<std::wstring>{L"Made 3."}, boxes.Shown());

    // In the selection, one replacement without a message; none: not found.
    pEdit->SetCaretPosition(EditPosition(0, 4), EditPosition(1, 3));
    CModalDriver<CFindReplaceDlg> one([&](CFindReplaceDlg& dialog) {
        bSelectionRadio = dialog.GetSelectionRadio()->m_bChecked;
        dialog.GetFindField()->SetText(L"cow", true);
        dialog.GetReplaceField()->SetText(L"pig", true);
        SendCommand(dialog, CFindReplaceDlg::IdReplace);
    });
    pEdit->OnReplace();
    // A selection that reaches over a line break turns the option on by itself.
    EXPECT_TRUE(bSelectionRadio);
    pEdit->GetText(strText);
    EXPECT_EQ(CString(L"cow dog pig\r\ncow"), strText);
    // The recorder collects over the whole test, so a count still at one means that this
    // replacement showed no message.
    EXPECT_EQ(1u, boxes.Shown().size());
    CModalDriver<CFindReplaceDlg> none([&](CFindReplaceDlg& dialog) {
        dialog.GetFindField()->SetText(L"horse", true);
        SendCommand(dialog, CFindReplaceDlg::IdReplace);
    });
    pEdit->OnReplace();
    EXPECT_EQ((std::vector<std::wstring>{L"Made 3.", L"Not found."}), boxes.Shown());
}
