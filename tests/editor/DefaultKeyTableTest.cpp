/*
 * Checks which editor action DefaultKeyActions gives for a key and the state of its four
 * modifiers. One test walks a table of combinations in which 0 stands for no action; the other
 * switches the thread's keyboard layout, since Ctrl+Alt+V depends on it. The lookups are plain
 * calls with numbers, so no window or key message is involved.
 */
#include "Shared/editor/DefaultKeyTable.h"

#include <gtest/gtest.h>

namespace
{
struct KeyCase
{
    // Ints rather than flags, because the table also passes a 2: 'X' with ctrl 1 gives Cut, with
    // ctrl 2 it gives 0.
    UINT key;
    int ctrl, shift, alt, win;
    int action;
};

const UINT kOemPeriod = 0xBE;
const UINT kOem4 = 0xDB;
} // namespace

TEST(DefaultKeyTable, ExactModifierMatching)
{
    const KeyCase cases[] = {
        {'X', 1, 0, 0, 0, EditorAction_Cut},
        {'X', 1, 1, 0, 0, 0},
        {'X', 1, 0, 1, 0, 0},
        {'X', 1, 0, 0, 1, 0},
        {'V', 1, 0, 0, 0, EditorAction_Paste},
        {'V', 1, 1, 0, 0, EditorAction_PasteSpecial},
        {'T', 1, 0, 0, 0, EditorAction_InsertTable},
        {'T', 1, 1, 1, 0, EditorAction_InsertTable},
        {'T', 1, 0, 1, 0, EditorAction_TitleCase},
        {VK_DELETE, 0, 0, 0, 0, EditorAction_Host9},
        {VK_DELETE, 0, 1, 0, 0, EditorAction_Cut},
        {VK_DELETE, 1, 0, 0, 0, 0},
        {VK_BACK, 0, 0, 0, 0, 0},
        {VK_BACK, 0, 0, 1, 0, EditorAction_Undo},
        {VK_BACK, 0, 1, 0, 0, EditorAction_Host54},
        {VK_BACK, 1, 0, 1, 0, EditorAction_Host53},
        {VK_BACK, 1, 0, 0, 0, 0},
        {VK_RETURN, 0, 0, 0, 0, 0},
        {VK_RETURN, 1, 0, 0, 0, EditorAction_InsertRowBelow},
        {VK_APPS, 0, 0, 0, 0, EditorAction_ContextMenu},
        {VK_APPS, 0, 1, 0, 0, 0},
        {VK_F1, 0, 0, 0, 0, EditorAction_Host1},
        {VK_F12, 0, 0, 0, 0, EditorAction_InsertTable},
        {kOemPeriod, 1, 1, 0, 0, EditorAction_FontBigger},
        {kOem4, 1, 0, 0, 0, EditorAction_FontBigger},
        {'S', 1, 0, 0, 0, EditorAction_Host49},
        {'N', 1, 0, 0, 0, 0},
        {'X', 2, 0, 0, 0, 0},
        {'X', 1, 0, 0, 2, 0},
    };
    for (const KeyCase& c : cases)
    {
        EXPECT_EQ(c.action, DefaultKeyActions(c.key, c.ctrl, c.shift, c.alt, c.win))
            << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt << " win " << c.win;
    }
}

TEST(DefaultKeyTable, PastePlainTextFollowsTheKeyboardLayout)
{
    HKL hungarian = LoadKeyboardLayoutW(L"0000040E", KLF_ACTIVATE);
    // Asks for the layout now active instead of relying on the load, which can fail. The low byte
    // of the handle tells the primary language, so where the switch to Hungarian did not happen
    // the test expects PastePlainText rather than 0.
    bool isHungarian = (reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFF) == 0x0E;
    int expected = isHungarian ? 0 : EditorAction_PastePlainText;
    EXPECT_EQ(expected, DefaultKeyActions('V', 1, 0, 1, 0));
    EXPECT_EQ(expected, DefaultKeyActions('V', 1, 1, 1, 0));
    EXPECT_EQ(EditorAction_Paste, DefaultKeyActions('V', 1, 0, 0, 0));
    HKL english = LoadKeyboardLayoutW(L"00000409", KLF_ACTIVATE);
    if (english != nullptr && (reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFF) == 0x09)
    {
        EXPECT_EQ(EditorAction_PastePlainText, DefaultKeyActions('V', 1, 0, 1, 0));
    }
    (void)hungarian;
}
