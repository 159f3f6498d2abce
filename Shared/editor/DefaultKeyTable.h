#pragma once

#include <windows.h>

// Editor actions: what a key press means. 0 = no binding; 1..54 engine
// actions; 56..61 come only from the host's own bindings.
enum EditorAction
{
    EditorAction_None = 0,
    EditorAction_Host1 = 1,
    EditorAction_Cut,
    EditorAction_Copy,
    EditorAction_Paste,
    EditorAction_PastePlainText,
    EditorAction_PasteSpecial,
    EditorAction_PickUpFormat,
    EditorAction_ApplyFormat,
    EditorAction_Host9,
    EditorAction_Find,
    EditorAction_FindNext,
    EditorAction_FindPrevious,
    EditorAction_Replace,
    EditorAction_SpellCheck,
    EditorAction_Undo,
    EditorAction_Redo,
    EditorAction_SelectAll,
    EditorAction_SelectParagraph,
    EditorAction_InsertDate,
    EditorAction_InsertTime,
    EditorAction_UpperCase,
    EditorAction_LowerCase,
    EditorAction_TitleCase,
    EditorAction_MoveParagraphUp,
    EditorAction_MoveParagraphDown,
    EditorAction_ToggleBullets,
    EditorAction_ToggleNumbering,
    EditorAction_Indent,
    EditorAction_Outdent,
    EditorAction_SortDescending,
    EditorAction_InsertAlarm,
    EditorAction_InsertCheckBox,
    EditorAction_InsertTask,
    EditorAction_InsertHyperlink,
    EditorAction_InsertTable,
    EditorAction_InsertRowAbove,
    EditorAction_InsertRowBelow,
    EditorAction_InsertColumnLeft,
    EditorAction_InsertColumnRight,
    EditorAction_Strikeout,
    EditorAction_Bold,
    EditorAction_Underline,
    EditorAction_Italic,
    EditorAction_FontNameMenu,
    EditorAction_FontSizeMenu,
    EditorAction_FontBigger,
    EditorAction_FontSmaller,
    EditorAction_ContextMenu,
    EditorAction_Host49,
    EditorAction_Host50,
    EditorAction_Host51,
    EditorAction_Host52,
    EditorAction_Host53,
    EditorAction_Host54,
    EditorAction_Host56 = 56,
    EditorAction_Host57,
    EditorAction_Host58,
    EditorAction_Host59,
    EditorAction_Host60,
    EditorAction_Host61
};

// The engine's default binding of a key with its modifier flags (each exactly
// 0 up or 1 down); 0 when unbound. Matching is exact: an extra or missing
// modifier leaves the key unbound. Reads only the thread's keyboard layout.
int DefaultKeyActions(UINT nVirtKey, int nCtrl, int nShift, int nAlt, int nWin);
