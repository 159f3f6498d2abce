/*
 * Runs scripted key presses against a focused editor and compares the text, anchor and caret they
 * leave. Two tables feed one parameterized test: a row makes its own editor through FocusedEditor,
 * sends its keys through Press and is read back in text indexes. The other tests cover what a row
 * can't express, such as a page distance that depends on the view height, messages posted to the
 * host and the return value of OnKeyDown. Where return values or posted messages matter, the
 * handler is called directly, so no pump runs between key and check.
 */
#include "FxEditKeysTestSupport.h"

#include "Shared/controls/PrivateMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One key script: the editor's lines and selection (text indexes), the keys,
// and the text and selection they leave.
struct KeyScript
{
    // ScriptName turns this into the test's name, so two rows of one table must still differ once
    // punctuation and blanks have become underscores.
    const char* pszName;
    const wchar_t* pszLines;
    // The end that stays put while Shift moves the caret. It may lie after the caret: {0, 3} with
    // caret {0, 1} is a selection made backwards.
    EditPosition anchor;
    EditPosition caret;
    const wchar_t* pszKeys;
    const wchar_t* pszText; // null: unchanged
    EditPosition anchorAfter;
    EditPosition caretAfter;
};

// Both lines have five characters, so {0, 5} is the end of the first paragraph and {1, 5} the end
// of the note.
const wchar_t kTwoLines[] = L"hello\r\nworld";

// All rows leave the text null, so the test also proves that moving changes no text. The line
// break counts as one caret step: Right at {0, 5} gives {1, 0}, and Left goes back. Without Shift,
// Left and Right collapse a selection to its earlier or later end, whichever way it was made.
const KeyScript kNavigationScripts[] = {
    {"Shift+Right extends by one", kTwoLines, {0, 1}, {0, 1}, L"S+Right", nullptr, {0, 1}, {0, 2}},
    {"Right collapses to the later end", kTwoLines, {0, 3}, {0, 1}, L"Right", nullptr, {0, 3}, {0, 3}},
    {"Left collapses to the earlier end", kTwoLines, {0, 1}, {0, 3}, L"Left", nullptr, {0, 1}, {0, 1}},
    {"Right at a paragraph end", kTwoLines, {0, 5}, {0, 5}, L"Right", nullptr, {1, 0}, {1, 0}},
    {"Ctrl+Right at a paragraph end", kTwoLines, {0, 5}, {0, 5}, L"C+Right", nullptr, {1, 0}, {1, 0}},
    {"Ctrl+Right to the next word", L"one two", {0, 1}, {0, 1}, L"C+Right", nullptr, {0, 4}, {0, 4}},
    {"Ctrl+Left to the word start", L"one two", {0, 6}, {0, 6}, L"C+Left", nullptr, {0, 4}, {0, 4}},
    {"Left at a paragraph start", kTwoLines, {1, 0}, {1, 0}, L"Left", nullptr, {0, 5}, {0, 5}},
    {"Right at the note's end stays", kTwoLines, {1, 5}, {1, 5}, L"Right", nullptr, {1, 5}, {1, 5}},
    {"End and Home", kTwoLines, {0, 2}, {0, 2}, L"End", nullptr, {0, 5}, {0, 5}},
    {"Home", kTwoLines, {0, 2}, {0, 2}, L"Home", nullptr, {0, 0}, {0, 0}},
    {"Ctrl+End", kTwoLines, {0, 2}, {0, 2}, L"C+End", nullptr, {1, 5}, {1, 5}},
    {"Ctrl+Home", kTwoLines, {1, 2}, {1, 2}, L"C+Home", nullptr, {0, 0}, {0, 0}},
    {"Shift+End selects to the end", kTwoLines, {0, 1}, {0, 1}, L"S+End", nullptr, {0, 1}, {0, 5}},
    {"Down keeps the column", kTwoLines, {0, 2}, {0, 2}, L"Down", nullptr, {1, 2}, {1, 2}},
    {"Up keeps the column", L"hello\r\nhello", {1, 2}, {1, 2}, L"Up", nullptr, {0, 2}, {0, 2}},
    {"Up at the first line stays", kTwoLines, {0, 2}, {0, 2}, L"Up", nullptr, {0, 2}, {0, 2}},
    {"Ctrl+Down to the next paragraph's start", L"aaa\r\nbbb\r\nccc", {0, 2}, {0, 2}, L"C+Down", nullptr,
     {1, 0}, {1, 0}},
    {"Ctrl+Up to the previous paragraph's start", L"aaa\r\nbbb\r\nccc", {2, 2}, {2, 2}, L"C+Up", nullptr,
     {1, 0}, {1, 0}},
    {"Shift+Down selects a line", kTwoLines, {0, 0}, {0, 0}, L"S+Down S+Home", nullptr, {0, 0}, {1, 0}},
    {"Escape collapses to the caret", kTwoLines, {0, 1}, {0, 4}, L"Esc", nullptr, {0, 4}, {0, 4}},
};

// Six characters: the bullet, a blank and four letters. Position 6 is therefore the end, and a
// continued item starts with its caret at 2, behind the copied bullet and blank.
const wchar_t kBulletItem[] = L"\x2022 item";

// A replacement is an undo step apart from the typing: after '(c)' the first undo gives "(c)" with
// the caret at 3, the second takes only the parenthesis and leaves "(c". In the sum row "Done.
// 1/4=" is 10 characters and the result adds 4, so the caret ends at 14. The surrogate row splits
// its literal before the b, which would otherwise be read as one more hex digit of the escape.
const KeyScript kEditingScripts[] = {
    {"Down at the note's end goes to the line end", L"ab", {0, 1}, {0, 1}, L"Down", nullptr, {0, 2}, {0, 2}},
    {"Down at the very end acts as Enter", L"ab", {0, 2}, {0, 2}, L"Down", L"ab\r\n", {1, 0}, {1, 0}},
    {"Enter splits the paragraph", L"hello", {0, 2}, {0, 2}, L"Enter", L"he\r\nllo", {1, 0}, {1, 0}},
    {"Enter replaces the selection", L"hello", {0, 1}, {0, 4}, L"Enter", L"h\r\no", {1, 0}, {1, 0}},
    {"Enter continues a bullet", kBulletItem, {0, 6}, {0, 6}, L"Enter", L"\x2022 item\r\n\x2022 ", {1, 2}, {1, 2}},
    {"A second Enter ends the list", kBulletItem, {0, 6}, {0, 6}, L"Enter Enter", L"\x2022 item\r\n", {1, 0},
     {1, 0}},
    {"Typing keeps the list going", kBulletItem, {0, 6}, {0, 6}, L"Enter 'x' Enter",
     L"\x2022 item\r\n\x2022 x\r\n\x2022 ", {2, 2}, {2, 2}},
    {"Shift+Enter leaves the bullet", kBulletItem, {0, 6}, {0, 6}, L"S+Enter", L"\x2022 item\r\n", {1, 0}, {1, 0}},
    {"Enter keeps two Tabs", L"\t\tx", {0, 3}, {0, 3}, L"Enter", L"\t\tx\r\n\t\t", {1, 2}, {1, 2}},
    {"Backspace joins", L"ab\r\ncd", {1, 0}, {1, 0}, L"Back", L"abcd", {0, 2}, {0, 2}},
    {"Delete joins", L"ab\r\ncd", {0, 2}, {0, 2}, L"Del", L"abcd", {0, 2}, {0, 2}},
    {"Backspace at the note's start", L"ab", {0, 0}, {0, 0}, L"Back", L"ab", {0, 0}, {0, 0}},
    {"Backspace and Delete one character", L"abcd", {0, 2}, {0, 2}, L"Back Del", L"ad", {0, 1}, {0, 1}},
    {"Ctrl+Backspace deletes the word", L"one two", {0, 7}, {0, 7}, L"C+Back", L"one ", {0, 4}, {0, 4}},
    {"Ctrl+Delete to the next word", L"one two", {0, 0}, {0, 0}, L"C+Del", L"two", {0, 0}, {0, 0}},
    {"Delete removes the selection", L"hello", {0, 1}, {0, 4}, L"Del", L"ho", {0, 1}, {0, 1}},
    {"Typing replaces the selection", L"hello", {0, 4}, {0, 1}, L"'X'", L"hXo", {0, 2}, {0, 2}},
    {"A surrogate pair is one character", L"", {0, 0}, {0, 0}, L"'a\xD83D\xDE00" L"b' Left Back",
     L"ab", {0, 1}, {0, 1}},
    {"(c) becomes the sign", L"", {0, 0}, {0, 0}, L"'a(c)'", L"a\x00A9", {0, 2}, {0, 2}},
    {"Undo brings the sequence back", L"", {0, 0}, {0, 0}, L"'(c)' C+Z", L"(c)", {0, 3}, {0, 3}},
    {"A second undo removes the parenthesis", L"", {0, 0}, {0, 0}, L"'(c)' C+Z C+Z", L"(c", {0, 2}, {0, 2}},
    {"Redo replaces again", L"", {0, 0}, {0, 0}, L"'(c)' C+Z C+Y", L"\x00A9", {0, 1}, {0, 1}},
    {"<= is replaced at once", L"", {0, 0}, {0, 0}, L"'<=>'", L"\x2264>", {0, 2}, {0, 2}},
    {"Lambda and Delta", L"", {0, 0}, {0, 0}, L"'(lambda)(Lambda)(Delta)(par)'", L"\x03BB\x039B\x2206\x00A7",
     {0, 4}, {0, 4}},
    {"12*3= calculates", L"", {0, 0}, {0, 0}, L"'12*3='", L"12*3=36", {0, 7}, {0, 7}},
    {"12= inserts nothing", L"", {0, 0}, {0, 0}, L"'12='", L"12=", {0, 3}, {0, 3}},
    {"a 12= repeats the number", L"", {0, 0}, {0, 0}, L"'a 12='", L"a 12=12", {0, 7}, {0, 7}},
    {"Only the last sentence counts", L"", {0, 0}, {0, 0}, L"'Done. 1/4='", L"Done. 1/4=0.25", {0, 14}, {0, 14}},
    {"Tab over two paragraphs indents", L"ab\r\ncd", {0, 0}, {1, 1}, L"Tab", L"\tab\r\n\tcd", {0, 0}, {1, 2}},
    {"Shift+Tab outdents", L"\tab", {0, 2}, {0, 2}, L"S+Tab", L"ab", {0, 1}, {0, 1}},
    {"Shift+Tab without a Tab changes nothing", L"ab", {0, 1}, {0, 1}, L"S+Tab", L"ab", {0, 1}, {0, 1}},
    {"Tab types a Tab", L"ab", {0, 1}, {0, 1}, L"Tab", L"a\tb", {0, 2}, {0, 2}},
};

// The fixture is built anew for every row, so no editor, text or undo history carries over from
// one script to the next.
class FxEditKeyScriptTest : public FxEditKeysTest, public ::testing::WithParamInterface<KeyScript>
{
};

// The framework accepts only ASCII letters, digits and underscores in parameter names, so
// "Shift+Right extends by one" becomes "Shift_Right_extends_by_one".
std::string ScriptName(const ::testing::TestParamInfo<KeyScript>& info)
{
    std::string strName;
    for (const char* p = info.param.pszName; *p != 0; ++p)
    {
        // The cast matters where char is signed: isalnum is undefined for negative values other
        // than EOF.
        strName += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return strName;
}
} // namespace

TEST_P(FxEditKeyScriptTest, KeysLeaveTextAndSelection)
{
    const KeyScript& script = GetParam();
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, script.pszLines, script.anchor, script.caret);
    ASSERT_NE(nullptr, pEdit);
    // Without the marker some keys may still be queued, and the checks below would judge a script
    // that has only half run.
    ASSERT_TRUE(Press(script.pszKeys));
    const std::wstring strExpected = script.pszText != nullptr ? script.pszText : script.pszLines;
    EXPECT_EQ(strExpected, TextOf(pEdit));
    EXPECT_EQ(script.anchorAfter, TextAnchor(pEdit)) << TextAnchor(pEdit).paragraph << ","
                                                     << TextAnchor(pEdit).position;
    EXPECT_EQ(script.caretAfter, TextCaret(pEdit)) << TextCaret(pEdit).paragraph << "," << TextCaret(pEdit).position;
}

// The first argument becomes a prefix of the test names, so the two tables can be filtered apart
// and may share a row name.
INSTANTIATE_TEST_SUITE_P(Navigation, FxEditKeyScriptTest, ::testing::ValuesIn(kNavigationScripts),
                         ScriptName);

INSTANTIATE_TEST_SUITE_P(Editing, FxEditKeyScriptTest, ::testing::ValuesIn(kEditingScripts),
                         ScriptName);

TEST_F(FxEditKeysTest, PageKeysMoveTheTextAreaLessTenPixelsAndStopAtTheEdges)
{
    std::wstring strLines;
    for (int i = 0; i < 100; ++i)
    {
        strLines += L"line " + std::to_wstring(i) + L"\r\n";
    }
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, strLines, {0, 0}, {0, 0}, 300);
    ASSERT_NE(nullptr, pEdit);
    const RECT view = pEdit->GetViewRect();
    // The target comes from the editor's own visual move by the view height less 10 pixels, so the
    // test depends on no particular font or line height.
    const EditPosition expected =
        pEdit->MovePositionVisually(EditPosition(0, 0), VisualMoveDown, view.bottom - view.top - 10);
    // Guards the test itself: with a tiny view the expected position would be near the start, and
    // a Page Down that hardly moves could pass.
    ASSERT_GT(expected.paragraph, 5);
    ASSERT_TRUE(Press(L"PgDn"));
    EXPECT_EQ(expected, pEdit->GetCaret());
    // Less than a page above: Page Up goes to the first line.
    ASSERT_TRUE(Press(L"Down PgUp"));
    EXPECT_EQ(EditPosition(0, 0), pEdit->GetCaret());
    // Page Down at the very end must not add a paragraph as Down does there; the index would then
    // be 101.
    ASSERT_TRUE(Press(L"C+End PgDn"));
    EXPECT_EQ(100, pEdit->GetCaret().paragraph);
    // One line above the end there is less than a page left, so the caret stops in the last
    // paragraph.
    ASSERT_TRUE(Press(L"Up PgDn"));
    EXPECT_EQ(100, pEdit->GetCaret().paragraph);
}

TEST_F(FxEditKeysTest, EscapeClearsSearchMarksElseHandsTheFocusBack)
{
    CFxEdit* pEdit = FocusedEditor(FxEditModeRich, kTwoLines, {0, 1}, {0, 1});
    ASSERT_NE(nullptr, pEdit);
    // Direct calls: the owner's queue is read before a pump dispatches it.
    pEdit->SetSearchMarksShown(true);
    // Both presses return 0, so the search marks and the posted message are what tell them apart:
    // the first clears the marks and posts nothing, the second posts the focus message.
    EXPECT_EQ(0, pEdit->OnKeyDown(VK_ESCAPE, 0));
    EXPECT_FALSE(pEdit->AreSearchMarksShown());
    EXPECT_EQ(0, m_host.TakePosted(UWM_FOCUS_TREE));
    EXPECT_EQ(0, pEdit->OnKeyDown(VK_ESCAPE, 0));
    EXPECT_EQ(1, m_host.TakePosted(UWM_FOCUS_TREE));
}

TEST_F(FxEditKeysTest, KeysTheEditorLeavesGoOnToTheParents)
{
    CFxEdit* pField = FocusedEditor(FxEditModeSingleLine, L"abc", {0, 1}, {0, 1}, 30);
    ASSERT_NE(nullptr, pField);
    pField->m_bTabsAllowed = false;
    // A return of 0 means the editor did not use the key, 1 that it did. The text check further
    // down shows that the refused Tab was not inserted either.
    EXPECT_EQ(0, pField->OnKeyDown(VK_TAB, 0));
    EXPECT_EQ(0, pField->OnKeyDown(VK_UP, 0));
    EXPECT_EQ(0, pField->OnKeyDown(VK_F5, 0));
    EXPECT_EQ(L"abc", TextOf(pField));
    CFxEdit* pNumber = MakeEditor(FxEditModeNumber, 100, 30);
    ASSERT_NE(nullptr, pNumber);
    // A number field keeps Up and Down to itself.
    EXPECT_EQ(1, pNumber->OnKeyDown(VK_UP, 0));
    // Without a connector no key is handled.
    m_pHost.reset();
    // Right moves the caret in the scripts above, so the 0 here comes from the connector being
    // gone.
    EXPECT_EQ(0, pField->OnKeyDown(VK_RIGHT, 0));
}
