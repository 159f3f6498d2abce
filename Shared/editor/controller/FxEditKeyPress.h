#pragma once

#include "Shared/editor/win32/FxEdit.h"

// RunKeyAction's answer for a value that is no editor action.
const int kKeyNotAnAction = -1;

// One key press while OnKeyDown runs: the modifiers (either key of a pair),
// the state before the key, and how the key ends.
struct CFxEdit::KeyPress
{
    UINT nVirtKey = 0;
    bool bCtrl = false;
    bool bShift = false;
    bool bAlt = false;
    bool bWin = false;
    bool bWasEmpty = false;
    int nOldCaretParagraph = 0;
    bool bWasOutsideTables = true;
    bool bMoved = false;    // caret moved: selection, sound, scrolling
    bool bModified = false; // text changed: redraw, notification, sound
    bool bFlash = false;    // the move asks for the caret-jump flash
    int nResult = 0;        // 1 handled
    CString strRemember;    // list item text that a second Enter ends
};
