/*
 * Translates a key press with its modifier states into the editor's default action. Modifiers are
 * checked and packed into a bit mask, one layout-dependent combination is decided first, and the
 * rest is looked up by linear search in a constant table. Anything unmatched yields
 * EditorAction_None. No state is kept between calls.
 */
#include "DefaultKeyTable.h"

namespace
{
// Modifier bits of a binding.
constexpr unsigned C = 1;
constexpr unsigned S = 2;
constexpr unsigned A = 4;

struct Binding
{
    UINT m_nKey;
    // The exact set of modifiers, not a minimum: 0 means that none of them may be down.
    unsigned m_nMods;
    int m_nAction;
};

const UINT kOemPeriod = 0xBE;
const UINT kOemComma = 0xBC;
const UINT kOem4 = 0xDB;
const UINT kOem6 = 0xDD;
const BYTE kHungarianLanguageByte = 0x0E;

// Letters must be upper case because virtual key codes equal the upper-case characters; 'v' is
// 0x76, which is VK_F7. Several rows may share an action, but each key and modifier pair appears
// once, since the first match wins. A row for V with Ctrl+Alt would never be reached, as
// DefaultKeyActions handles it before the search.
const Binding kBindings[] = {
    {VK_F1, 0, EditorAction_Host1},
    {'X', C, EditorAction_Cut},
    {VK_DELETE, S, EditorAction_Cut},
    {'C', C, EditorAction_Copy},
    {VK_INSERT, C, EditorAction_Copy},
    {'V', C, EditorAction_Paste},
    {VK_INSERT, S, EditorAction_Paste},
    {'V', C | S, EditorAction_PasteSpecial},
    {'C', A, EditorAction_PickUpFormat},
    {'V', A, EditorAction_ApplyFormat},
    {VK_DELETE, 0, EditorAction_Host9},
    {'F', C, EditorAction_Find},
    {'G', C, EditorAction_FindNext},
    {VK_F3, 0, EditorAction_FindNext},
    {'G', C | S, EditorAction_FindPrevious},
    {VK_F3, S, EditorAction_FindPrevious},
    {'H', C, EditorAction_Replace},
    {'S', A, EditorAction_SpellCheck},
    {'Z', C, EditorAction_Undo},
    {VK_BACK, A, EditorAction_Undo},
    {'Y', C, EditorAction_Redo},
    {'Z', C | S, EditorAction_Redo},
    {'A', C, EditorAction_SelectAll},
    {'L', C, EditorAction_SelectParagraph},
    {'D', C, EditorAction_InsertDate},
    {'M', C, EditorAction_InsertTime},
    {'U', C | S, EditorAction_UpperCase},
    {'U', C | A, EditorAction_UpperCase},
    {'D', C | S, EditorAction_LowerCase},
    {'T', C | A, EditorAction_TitleCase},
    {VK_UP, C | S, EditorAction_MoveParagraphUp},
    {VK_DOWN, C | S, EditorAction_MoveParagraphDown},
    {'8', C | S, EditorAction_ToggleBullets},
    {'L', C | S, EditorAction_ToggleBullets},
    {'7', C | S, EditorAction_ToggleNumbering},
    {'M', C | S, EditorAction_Outdent},
    {'O', C, EditorAction_SortDescending},
    {VK_F9, A, EditorAction_SortDescending},
    {'A', A, EditorAction_InsertAlarm},
    {'C', C | S, EditorAction_InsertCheckBox},
    {'3', C, EditorAction_InsertTask},
    {'K', C, EditorAction_InsertHyperlink},
    {'H', C | S, EditorAction_InsertHyperlink},
    {'T', C, EditorAction_InsertTable},
    {'T', C | S, EditorAction_InsertTable},
    {'T', C | S | A, EditorAction_InsertTable},
    {VK_F12, 0, EditorAction_InsertTable},
    {VK_UP, C | A, EditorAction_InsertRowAbove},
    {VK_RETURN, C, EditorAction_InsertRowBelow},
    {VK_DOWN, C | A, EditorAction_InsertRowBelow},
    {'R', A, EditorAction_InsertRowBelow},
    {VK_LEFT, C | A, EditorAction_InsertColumnLeft},
    {VK_RIGHT, C | A, EditorAction_InsertColumnRight},
    {'R', C | A, EditorAction_InsertColumnRight},
    {'0', C, EditorAction_Strikeout},
    {'5', C, EditorAction_Strikeout},
    {'B', C, EditorAction_Bold},
    {'U', C, EditorAction_Underline},
    {'I', C, EditorAction_Italic},
    {'F', C | S, EditorAction_FontNameMenu},
    {'P', C | A, EditorAction_FontSizeMenu},
    {kOemPeriod, C | S, EditorAction_FontBigger},
    {kOem4, C, EditorAction_FontBigger},
    {kOemComma, C | S, EditorAction_FontSmaller},
    {kOem6, C, EditorAction_FontSmaller},
    {VK_APPS, 0, EditorAction_ContextMenu},
    {'S', C, EditorAction_Host49},
    {'P', C, EditorAction_Host50},
    {'P', A, EditorAction_Host51},
    {VK_F2, C, EditorAction_Host51},
    {'Q', C, EditorAction_Host52},
    {VK_LEFT, A, EditorAction_Host53},
    {VK_BACK, C | A, EditorAction_Host53},
    {VK_RIGHT, A, EditorAction_Host54},
    {VK_BACK, S, EditorAction_Host54},
};

// Modifier states must be exactly 0 or 1; a raw GetKeyState value such as -128 is rejected.
bool IsFlag(int nValue)
{
    return nValue == 0 || nValue == 1;
}

// Windows reports AltGr as Ctrl+Alt, and AltGr+V types @ on a Hungarian layout, so the shortcut is
// given up there to keep that character available.
int PastePlainTextForLayout()
{
    // The low word of the layout handle is the language identifier: 0x040E for Hungarian gives
    // 0x0E, 0x0409 for US English gives 0x09.
    BYTE languageByte = static_cast<BYTE>(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)) & 0xFF);
    return languageByte == kHungarianLanguageByte ? EditorAction_None : EditorAction_PastePlainText;
}
} // namespace

int DefaultKeyActions(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin)
{
    // Any nonzero nWin ends the lookup, so combinations with the Windows key are left alone.
    if (nWin != 0 || !IsFlag(nCtrl) || !IsFlag(nShift) || !IsFlag(nAlt))
    {
        return EditorAction_None;
    }
    // Ctrl+Shift gives 1 | 2 = 3, Ctrl+Alt gives 1 | 4 = 5.
    unsigned mods = (nCtrl ? C : 0) | (nShift ? S : 0) | (nAlt ? A : 0);
    if (nVirtKey == 'V' && (mods == (C | A) || mods == (C | S | A)))
    {
        return PastePlainTextForLayout();
    }
    for (const Binding& binding : kBindings)
    {
        // Both parts must be equal: Ctrl+X cuts, while Ctrl+Shift+X has mask 3, matches no row and
        // gives EditorAction_None.
        if (binding.m_nKey == nVirtKey && binding.m_nMods == mods)
        {
            return binding.m_nAction;
        }
    }
    return EditorAction_None;
}
