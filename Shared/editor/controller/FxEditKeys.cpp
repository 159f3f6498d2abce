/*
 * Turns a key press into an editor action or a caret move. The connector first translates the key
 * with its modifiers into an action number, and a table runs that action; only a key without an
 * editor action goes on to the second table, which is searched by key code. The handlers there
 * change the caret or the text and leave flags in the KeyPress, and EndKey then does the common
 * work from those flags: collapsing the selection, sound, scrolling, redrawing and notification.
 * The state before the key must therefore be read before any handler runs.
 */
#include "FxEditKeyPress.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SToolBar.h"
#include "Shared/core/AppConnector.h"
#include "Shared/core/Logger.h"
#include "Shared/editor/DefaultKeyTable.h"
#include "Shared/editor/win32/FxEditCommands.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cstdlib>

namespace
{
const int kHoverSoundIntervalMs = 170;
const int kPageKeyMargin = 10;
const int kFontSizeButton = 22;
const int kFontNameButton = 23;

bool IsDown(int nVirtKey)
{
    // The high bit tells that the key is down; the low bit is the toggle state and is masked out.
    return (::GetKeyState(nVirtKey) & 0x8000) != 0;
}
} // namespace

// ---- key handling ----

int CFxEdit::OnKeyDown(UINT nVirtKey, LPARAM)
{
    try
    {
        CAppConnector* pConnector = GetAppConnector();
        if (pConnector == nullptr)
        {
            LogAssertion(L"Connector pointer is null [E2]", L"FxEdit", __LINE__);
            return 0;
        }
        // The key handlers index the caret's paragraph without a check of their own, so an empty
        // layout has to be turned away here.
        if (m_layout.GetParagraphCount() == 0)
        {
            return 0;
        }
        KeyPress key;
        key.nVirtKey = nVirtKey;
        // Must come before the action and the handlers, since EndKey compares the caret with the
        // state stored here.
        ReadKeyPress(key);
        const int nAction = pConnector->TranslateKey(nVirtKey, key.bCtrl ? 1 : 0, key.bShift ? 1 : 0,
                                                     key.bAlt ? 1 : 0, key.bWin ? 1 : 0);
        StopCaretFlash();
        const int nActionResult = RunKeyAction(nAction, key);
        if (nActionResult != kKeyNotAnAction)
        {
            // An action's answer goes straight back and EndKey is skipped, so redrawing and
            // notifying are left to the action itself.
            return nActionResult;
        }
        // A key code that no handler takes leaves nResult at 0, which reports the key as not
        // handled.
        if (RunKeyCode(key))
        {
            EndKey(key);
        }
        return key.nResult;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnKeyDown");
        return 0;
    }
}

void CFxEdit::ReadKeyPress(KeyPress& key) const
{
    key.bCtrl = IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL);
    key.bShift = IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT);
    key.bAlt = IsDown(VK_LMENU) || IsDown(VK_RMENU);
    key.bWin = IsDown(VK_LWIN) || IsDown(VK_RWIN);
    key.bWasEmpty = m_anchor == m_caret;
    key.nOldCaretParagraph = m_caret.paragraph;
    key.bWasOutsideTables = !IsParagraphInTable(m_caret.paragraph);
}

// The editor's actions, one row each; kKeyNotAnAction for values the editor
// leaves to the key codes (host commands, unbound keys). Rows whose
// operation is still missing count as handled, as the actions do when
// their operation refuses.
int CFxEdit::RunKeyAction(int nAction, KeyPress& key)
{
    using Run = int (*)(CFxEdit&, KeyPress&);
    struct Row
    {
        int nAction;
        Run pfnRun;
    };
    // The lambdas capture nothing and so fit a plain function pointer. Each returns the key's
    // result, and a new action needs just a new row.
    static const Row s_rows[] = {
        {EditorAction_Cut, [](CFxEdit& e, KeyPress&) { if (e.CanCut()) e.Cut(); return 1; }},
        {EditorAction_Copy, [](CFxEdit& e, KeyPress&) { if (e.CanCopy()) e.Copy(); return 1; }},
        {EditorAction_Paste, [](CFxEdit& e, KeyPress&) { if (e.CanPaste()) e.Paste(0); return 1; }},
        {EditorAction_PastePlainText, [](CFxEdit& e, KeyPress&) { if (e.CanPaste()) e.Paste(CF_UNICODETEXT); return 1; }},
        {EditorAction_PasteSpecial, [](CFxEdit& e, KeyPress&) { if (e.CanPaste()) e.PasteSpecial(); return 1; }},
        {EditorAction_PickUpFormat, [](CFxEdit& e, KeyPress&) { e.PickUpFormat(); return 1; }},
        {EditorAction_ApplyFormat, [](CFxEdit& e, KeyPress&) { e.ApplyPickedFormat(); return 1; }},
        {EditorAction_Find, [](CFxEdit& e, KeyPress&) { e.OnFind(); return 1; }},
        {EditorAction_Replace, [](CFxEdit& e, KeyPress&) { e.OnReplace(); return 1; }},
        // Without a remembered search text the key is the main window's.
        {EditorAction_FindNext, [](CFxEdit& e, KeyPress&) { return CFxEdit::HasSearchText() && e.FindNext() ? 1 : 0; }},
        {EditorAction_FindPrevious, [](CFxEdit& e, KeyPress&) { return CFxEdit::HasSearchText() && e.FindPrevious() ? 1 : 0; }},
        {EditorAction_SpellCheck, [](CFxEdit& e, KeyPress&) { e.SpellCheck(); return 1; }},
        {EditorAction_Undo,
         [](CFxEdit& edit, KeyPress&) {
             edit.Undo();
             return 1;
         }},
        {EditorAction_Redo,
         [](CFxEdit& edit, KeyPress&) {
             edit.Redo();
             return 1;
         }},
        {EditorAction_SelectAll,
         [](CFxEdit& edit, KeyPress&) {
             edit.SelectAll();
             return 1;
         }},
        {EditorAction_SelectParagraph,
         [](CFxEdit& edit, KeyPress&) {
             edit.SelectParagraph();
             return 1;
         }},
        {EditorAction_InsertDate, [](CFxEdit& e, KeyPress&) { e.InsertDateStamp(); return 1; }},
        {EditorAction_InsertTime, [](CFxEdit& e, KeyPress&) { e.InsertTimeStamp(); return 1; }},
        {EditorAction_UpperCase,
         [](CFxEdit& edit, KeyPress&) {
             // ChangeCase is told the case by number: 1 for upper here, 0 for lower and 2 for
             // title case in the next two rows.
             edit.ChangeCase(1);
             return 1;
         }},
        {EditorAction_LowerCase,
         [](CFxEdit& edit, KeyPress&) {
             edit.ChangeCase(0);
             return 1;
         }},
        {EditorAction_TitleCase,
         [](CFxEdit& edit, KeyPress&) {
             edit.ChangeCase(2);
             return 1;
         }},
        {EditorAction_MoveParagraphUp, [](CFxEdit& e, KeyPress&) { e.MoveParagraphUp(); return 1; }},
        {EditorAction_MoveParagraphDown, [](CFxEdit& e, KeyPress&) { e.MoveParagraphDown(); return 1; }},
        {EditorAction_ToggleBullets,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatBullets);
             return 1;
         }},
        {EditorAction_ToggleNumbering,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatNumbering);
             return 1;
         }},
        {EditorAction_Indent,
         [](CFxEdit& edit, KeyPress&) {
             edit.Indent();
             return 1;
         }},
        {EditorAction_Outdent,
         [](CFxEdit& edit, KeyPress&) {
             edit.Outdent();
             return 1;
         }},
        {EditorAction_SortDescending,
         [](CFxEdit& edit, KeyPress&) {
             edit.SortLines(true);
             return 1;
         }},
        {EditorAction_InsertAlarm, [](CFxEdit& e, KeyPress&) { e.InsertAlarm(); return 1; }},
        {EditorAction_InsertCheckBox, [](CFxEdit& e, KeyPress&) { e.InsertCheckBox(); return 1; }},
        {EditorAction_InsertTask, [](CFxEdit&, KeyPress&) { return 1; }},      // check box, date, time
        {EditorAction_InsertHyperlink, [](CFxEdit& e, KeyPress&) { e.OnInsertHyperlink(); return 1; }},
        {EditorAction_InsertTable,
         [](CFxEdit& edit, KeyPress&) {
             // The context menu's table command.
             edit.PostMessage(WM_COMMAND, IDM_EDIT_INSERT_TABLE, 0);
             // The command is only queued at this point and runs after the key has been dealt
             // with.
             return 1;
         }},
        {EditorAction_InsertRowAbove,
         [](CFxEdit& edit, KeyPress&) {
             // The flag gives the side: false inserts above and true below, and for columns false
             // means left and true right.
             edit.InsertTableRow(false);
             return 1;
         }},
        {EditorAction_InsertRowBelow,
         [](CFxEdit& edit, KeyPress&) {
             edit.InsertTableRow(true);
             return 1;
         }},
        {EditorAction_InsertColumnLeft,
         [](CFxEdit& edit, KeyPress&) {
             edit.InsertTableColumn(false);
             return 1;
         }},
        {EditorAction_InsertColumnRight,
         [](CFxEdit& edit, KeyPress&) {
             edit.InsertTableColumn(true);
             return 1;
         }},
        {EditorAction_Strikeout,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatStrikeOut);
             return 1;
         }},
        {EditorAction_Bold,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatBold);
             return 1;
         }},
        {EditorAction_Underline,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatUnderline);
             return 1;
         }},
        {EditorAction_Italic,
         [](CFxEdit& edit, KeyPress&) {
             edit.ToggleFormatButton(kFormatItalic);
             return 1;
         }},
        {EditorAction_FontNameMenu,
         [](CFxEdit& edit, KeyPress&) {
             edit.PressFormatBarButton(kFontNameButton);
             return 1;
         }},
        {EditorAction_FontSizeMenu,
         [](CFxEdit& edit, KeyPress&) {
             edit.PressFormatBarButton(kFontSizeButton);
             return 1;
         }},
        {EditorAction_FontBigger,
         [](CFxEdit& edit, KeyPress&) {
             // Growing and shrinking have no on or off state, so the command goes out without
             // inverting a button first.
             edit.OnFormatCommand(edit.m_pFormatBar, kFormatGrow);
             return 1;
         }},
        {EditorAction_FontSmaller,
         [](CFxEdit& edit, KeyPress&) {
             edit.OnFormatCommand(edit.m_pFormatBar, kFormatShrink);
             return 1;
         }},
        {EditorAction_ContextMenu,
         [](CFxEdit& edit, KeyPress&) {
             edit.ShowContextMenuAtCaret();
             return 1;
         }},
    };
    const Row* pEnd = s_rows + sizeof(s_rows) / sizeof(s_rows[0]);
    const Row* pRow = std::find_if(s_rows, pEnd, [nAction](const Row& row) { return row.nAction == nAction; });
    // The value for no action is -1, not 0, because a row may itself answer 0. Find next without a
    // search text does so, and the key then ends unhandled without being tried by its key code.
    return pRow != pEnd ? pRow->pfnRun(*this, key) : kKeyNotAnAction;
}

// A style key: the format bar's button inverted, then its command; nothing
// without a bar.
void CFxEdit::ToggleFormatButton(int nButton)
{
    if (m_pFormatBar != nullptr)
    {
        // Inverted before the command runs, so the bar already shows the new state when
        // OnFormatCommand is called.
        m_pFormatBar->CheckButton(nButton, !m_pFormatBar->IsButtonChecked(nButton));
        OnFormatCommand(m_pFormatBar, nButton);
    }
}

// A click on the format bar's button (a visible, enabled one opens its list).
void CFxEdit::PressFormatBarButton(int nButton)
{
    if (m_pFormatBar != nullptr)
    {
        m_pFormatBar->PressButton(nButton);
    }
}

void CFxEdit::ShowContextMenuAtCaret()
{
    // Scrolling comes before the caret's point is read, so that the menu opens where the caret is
    // after the scroll.
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
    StartCaretFlash();
    // With a selection the window has no system caret (its position reads
    // as 0, 0): the caret's place comes from the layout.
    int nHeight = 0;
    POINT pt = GetCaretPoint(m_caret, &nHeight, nullptr);
    // A caret left of or above the window would give the menu a place outside it; the menu then
    // opens near the top left corner.
    if (pt.x < 0 || pt.y < 0)
    {
        pt = {3, 3};
    }
    ShowContextMenu(pt);
}

// The keys the editor reads by their code; false when the code is none of
// them (the key is not handled).
bool CFxEdit::RunKeyCode(KeyPress& key)
{
    using Press = void (CFxEdit::*)(KeyPress&);
    struct Row
    {
        UINT nVirtKey;
        Press pfnPress;
    };
    // Keys that differ only in direction or distance share a handler, which looks at nVirtKey
    // again to tell them apart.
    static const Row s_rows[] = {
        {VK_END, &CFxEdit::MoveEnd},           {VK_HOME, &CFxEdit::MoveHome},
        {VK_RIGHT, &CFxEdit::MoveHorizontally}, {VK_LEFT, &CFxEdit::MoveHorizontally},
        {VK_UP, &CFxEdit::MoveVertically},      {VK_DOWN, &CFxEdit::MoveVertically},
        {VK_PRIOR, &CFxEdit::MoveVertically},   {VK_NEXT, &CFxEdit::MoveVertically},
        {VK_TAB, &CFxEdit::PressTab},           {VK_RETURN, &CFxEdit::PressEnter},
        {VK_BACK, &CFxEdit::PressDeleteKey},    {VK_DELETE, &CFxEdit::PressDeleteKey},
        {VK_ESCAPE, &CFxEdit::PressEscape},
    };
    const UINT nVirtKey = key.nVirtKey;
    const Row* pEnd = s_rows + sizeof(s_rows) / sizeof(s_rows[0]);
    const Row* pRow =
        std::find_if(s_rows, pEnd, [nVirtKey](const Row& row) { return row.nVirtKey == nVirtKey; });
    if (pRow == pEnd)
    {
        return false;
    }
    (this->*(pRow->pfnPress))(key);
    // True means that a handler was found, not that it did anything: EndKey also runs after a
    // handler that set no flag.
    return true;
}

void CFxEdit::EndKey(KeyPress& key)
{
    if (key.bMoved)
    {
        // With Shift the anchor stays where it was, and the distance to the moved caret becomes
        // the selection.
        if (!key.bShift)
        {
            m_anchor = m_caret;
        }
        PlayUISound(L"Hoover", 0, kHoverSoundIntervalMs);
        ScrollToCaret(false, nullptr);
        UpdateCaret(false, false);
        if (key.bFlash)
        {
            StartCaretFlash();
        }
        // The repaint is saved when nothing but the caret changes on screen: no selection before
        // or after, and neither the old nor the new paragraph is a horizontal line or lies in a
        // table. Right in plain text is quiet; Shift and Right leaves the anchor behind and
        // repaints.
        const bool bQuiet = key.bWasEmpty && m_anchor == m_caret && !IsParagraphHorizontalLine(m_anchor.paragraph) &&
                            !IsParagraphHorizontalLine(key.nOldCaretParagraph) && key.bWasOutsideTables &&
                            !IsParagraphInTable(m_caret.paragraph);
        if (!bQuiet)
        {
            RepaintNow();
        }
        key.nResult = 1;
    }
    else if (key.bModified)
    {
        m_anchor = m_caret;
        RepaintNow();
        NotifyModified(true, false);
        // A key that sets no strRemember stores an empty string, so the remembered list item lasts
        // only until the next change of the text.
        m_strSavedParagraph = key.strRemember;
        PlayUISound(L"Keyboard", 0, 0);
        key.nResult = 1;
    }
    else if (!key.bWasOutsideTables || IsParagraphInTable(m_caret.paragraph))
    {
        // Nothing moved and nothing changed, yet a table is repainted; nResult stays as the
        // handler left it.
        RepaintNow();
    }
}

bool CFxEdit::IsParagraphHorizontalLine(int nParagraph) const
{
    // The range is checked first because the key may have removed the paragraph that held the
    // caret before.
    return nParagraph >= 0 && nParagraph < m_layout.GetParagraphCount() &&
           m_layout.GetParagraph(nParagraph).IsHorizontalLine();
}

bool CFxEdit::IsParagraphInTable(int nParagraph) const
{
    return nParagraph >= 0 && nParagraph < m_layout.GetParagraphCount() &&
           GetCellAddress(nParagraph, false, true).IsInTable();
}

// ---- caret keys ----

void CFxEdit::MoveEnd(KeyPress& key)
{
    if (key.bCtrl)
    {
        const int nLast = m_layout.GetParagraphCount() - 1;
        // Ctrl goes to the end of the whole text; without it the caret stays in its line.
        m_caret = EditPosition(nLast, m_layout.GetParagraph(nLast).GetLastCaretIndex());
    }
    else
    {
        m_caret = m_layout.MovePosition(m_caret, CaretMoveLineEnd);
    }
    key.bFlash = true;
    key.bMoved = true;
}

void CFxEdit::MoveHome(KeyPress& key)
{
    m_caret = key.bCtrl ? EditPosition(0, 0) : m_layout.MovePosition(m_caret, CaretMoveLineStart);
    key.bFlash = true;
    key.bMoved = true;
}

void CFxEdit::MoveHorizontally(KeyPress& key)
{
    if (key.bAlt || key.bWin)
    {
        // No flag is set, so the key counts as not handled and Alt or Win combinations stay free
        // for others.
        return;
    }
    const bool bRight = key.nVirtKey == VK_RIGHT;
    // Set before any move is tried, so at the very start or end of the text the key still counts
    // as handled.
    key.bMoved = true;
    if (m_anchor != m_caret && !key.bShift)
    {
        // The selection collapses to its end in the key's direction.
        m_caret = bRight ? std::max(m_anchor, m_caret) : std::min(m_anchor, m_caret);
        key.bFlash = true;
        return;
    }
    // The move on screen is tried first. Only when it leads nowhere, or with Ctrl, does the
    // paragraph's own step by character or word decide.
    const EditPosition visual = MovePositionVisually(m_caret, bRight ? VisualMoveRight : VisualMoveLeft, 1);
    if (!key.bCtrl && visual != m_caret)
    {
        key.bFlash = visual.paragraph != m_caret.paragraph;
        m_caret = visual;
        return;
    }
    const CEditorParagraph& paragraph = m_layout.GetParagraph(m_caret.paragraph);
    const int nUnit = bRight ? (key.bCtrl ? CaretMoveNextWord : CaretMoveNextChar)
                             : (key.bCtrl ? CaretMovePrevWord : CaretMovePrevChar);
    const int nDelta = paragraph.GetCaretMove(m_caret.position, nUnit);
    if (nDelta != 0)
    {
        m_caret.position += nDelta;
        // A step of one or two positions is easy to follow and gets no flash; a jump over a word
        // of five letters does.
        key.bFlash = std::abs(nDelta) > 2;
    }
    else if (bRight && m_caret.paragraph + 1 < m_layout.GetParagraphCount())
    {
        // A step of 0 means that the paragraph ends here, so the caret crosses into the next one.
        m_caret = EditPosition(m_caret.paragraph + 1, 0);
        key.bFlash = true;
    }
    else if (!bRight && m_caret.paragraph > 0)
    {
        // Left from the start of paragraph 4 lands behind the last character of paragraph 3.
        m_caret = EditPosition(m_caret.paragraph - 1, m_layout.GetParagraph(m_caret.paragraph - 1).GetLastCaretIndex());
        key.bFlash = true;
    }
}

void CFxEdit::MoveVertically(KeyPress& key)
{
    const bool bPage = key.nVirtKey == VK_PRIOR || key.nVirtKey == VK_NEXT;
    const bool bUp = key.nVirtKey == VK_UP || key.nVirtKey == VK_PRIOR;
    // A page is the view height less the margin, so some of the old view stays visible: a height
    // of 400 moves by 390. The lower limit of 1 keeps a very low view from giving zero or a
    // negative distance.
    const int nDistance = bPage ? std::max(1, static_cast<int>(m_viewRect.bottom - m_viewRect.top) - kPageKeyMargin) : 1;
    EditPosition found = MovePositionVisually(m_caret, bUp ? VisualMoveUp : VisualMoveDown, nDistance);
    if (bPage && found == m_caret)
    {
        // Less than a page is left: the page key goes to the first (last) line.
        const int y = m_layout.GetCaretPoint(GetMetricsDC(this), m_caret, nullptr, nullptr).y;
        // With a distance of 390 and the caret at y 120, Page Up finds no place to go and is tried
        // again with 120, which reaches the top.
        const int nRest = bUp ? y : GetDocumentHeight() - y;
        if (nRest > 0 && nRest < nDistance)
        {
            found = MovePositionVisually(m_caret, bUp ? VisualMoveUp : VisualMoveDown, nRest);
        }
    }
    const int nLast = m_layout.GetParagraphCount() - 1;
    if (key.nVirtKey == VK_DOWN && m_pHistoryMenu != nullptr)
    {
        // Down opens the history drop-down instead.
        found = m_caret;
        ShowHistoryMenu();
    }
    if (!key.bCtrl)
    {
        if (found != m_caret)
        {
            m_caret = found;
            key.bMoved = true;
        }
    }
    else if (bUp ? m_caret.paragraph > 0 : m_caret.paragraph < nLast)
    {
        // With Ctrl the caret takes only the paragraph from the move and goes to its start,
        // whatever the column was.
        m_caret = EditPosition(found.paragraph, 0);
        key.bFlash = true;
        key.bMoved = true;
    }
    if (key.bMoved)
    {
        return;
    }
    const bool bPlain = !key.bCtrl && !key.bShift && !key.bAlt && !key.bWin;
    // Plain Down in the last paragraph of a rich note works in two steps: with the caret at 4 of 9
    // it first goes to 9, and the next Down acts as Enter and so opens a new line to write in.
    if (key.nVirtKey == VK_DOWN && bPlain && m_nMode == FxEditModeRich && m_caret.paragraph == nLast)
    {
        const int nEnd = m_layout.GetParagraph(nLast).GetLastCaretIndex();
        if (m_caret.position != nEnd)
        {
            m_caret.position = nEnd;
            m_anchor = m_caret;
            key.bMoved = true;
        }
        else
        {
            // The same KeyPress is passed on, so EndKey finishes the key by whatever Enter leaves
            // in it.
            PressEnter(key);
        }
        return;
    }
    // A number field keeps the key although the caret did not move; in the other modes it is
    // reported as not handled.
    key.nResult = m_nMode == FxEditModeNumber ? 1 : 0;
}

// ---- Tab and Escape ----

void CFxEdit::PressTab(KeyPress& key)
{
    // Where tabs are not allowed the key is reported as not handled; otherwise the tab goes in as
    // a typed character and OnChar's answer becomes the result.
    key.nResult = m_bTabsAllowed ? OnChar(L'\t') : 0;
}

void CFxEdit::PressEscape(KeyPress& key)
{
    // Each press of Escape undoes one thing, in this order: the selection, then the search marks,
    // then the focus. Only dropping a selection reports the key as handled.
    if (m_anchor != m_caret)
    {
        m_anchor = m_caret;
        PlayUISound(L"Hoover", 0, kHoverSoundIntervalMs);
        RepaintNow();
        key.nResult = 1;
    }
    else if (m_bSearchMarks)
    {
        PlayUISound(L"Hoover", 0, kHoverSoundIntervalMs);
        ClearSearchHits();
    }
    else if (CWnd* pTarget = GetNotifyWindow())
    {
        // Posted rather than sent, so the receiver acts after this key has ended; the window
        // handle tells it which editor asked.
        pTarget->PostMessage(UWM_FOCUS_TREE, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}
