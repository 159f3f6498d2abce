/*
 * Carries out the formatting commands of the editor: font styles and sizes, alignment, lists,
 * letter case, and the dispatch to insert and painter commands. OnFormatCommand picks the handler
 * for a toolbar command. The handlers that edit paragraphs turn the selection into a FormatSpan of
 * text indices and pass a small change function to ChangeFormatParagraphs, which applies it to a
 * copy of each paragraph and records undo. Relayout, repaint and notification follow only after
 * that. With a bare caret, style and size commands set a pending format instead of changing text.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/SToolBar.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace
{
const int kSelectSoundIntervalMs = 170;
const LONG kBoldWeight = 900;
const LONG kNormalWeight = 400;

// Whether the font has the style of command 1 to 4.
bool HasStyle(const LOGFONTW& font, int nCommand)
{
    switch (nCommand)
    {
    case CFxEdit::kFormatBold:
        // Only a weight of exactly 900 counts as bold, which is also what SetStyle writes. A font
        // of weight 700 reads as not bold, so switching bold on rewrites it to 900.
        return font.lfWeight == kBoldWeight;
    case CFxEdit::kFormatItalic:
        return font.lfItalic != 0;
    case CFxEdit::kFormatUnderline:
        return font.lfUnderline != 0;
    default:
        return font.lfStrikeOut != 0;
    }
}

void SetStyle(LOGFONTW& font, int nCommand, bool bOn)
{
    switch (nCommand)
    {
    case CFxEdit::kFormatBold:
        font.lfWeight = bOn ? kBoldWeight : kNormalWeight;
        break;
    case CFxEdit::kFormatItalic:
        font.lfItalic = bOn ? TRUE : FALSE;
        break;
    case CFxEdit::kFormatUnderline:
        font.lfUnderline = bOn ? TRUE : FALSE;
        break;
    // Strike-out is the default branch here and in HasStyle, so the caller must pass one of the
    // four style commands; OnFormatCommand checks that range before it calls ApplyStyleCommand.
    default:
        font.lfStrikeOut = bOn ? TRUE : FALSE;
        break;
    }
}

// Title case: upper case at a word start (the paragraph's first character,
// or after a character that is neither letter nor digit), else lower case.
wchar_t ConvertCase(const CString& strText, int nIndex, int nMode)
{
    // Mode 1 is upper case, mode 2 title case, and other values give lower case. In title case "3d
    // MODEL" becomes "3d Model": the digit is returned as it is, the d follows a digit and stays
    // lower, and the M follows a space. One character always yields one character, so text indices
    // stay valid.
    wchar_t ch = strText[nIndex];
    bool bUpper = nMode == 1;
    if (nMode == 2)
    {
        if (!std::iswalpha(ch))
        {
            return ch;
        }
        const wchar_t chBefore = nIndex > 0 ? strText[nIndex - 1] : L' ';
        bUpper = nIndex == 0 || (!std::iswalpha(chBefore) && !std::iswdigit(chBefore));
    }
    if (bUpper)
    {
        ::CharUpperBuffW(&ch, 1);
    }
    else
    {
        ::CharLowerBuffW(&ch, 1);
    }
    return ch;
}
} // namespace

// ---- the range of the format commands ----

CFxEdit::FormatSpan CFxEdit::GetFormatRange()
{
    // Returns the selection with text indices in place of caret positions, the end position being
    // exclusive. Callers need this form because the changes work on characters of the text.
    FormatSpan range;
    GetSelectionRange(&range.start, &range.end, &range.cells, true);
    range.empty = m_anchor == m_caret;
    range.start.position = m_layout.GetParagraph(range.start.paragraph).CaretToTextIndex(range.start.position);
    range.end.position = m_layout.GetParagraph(range.end.paragraph).CaretToTextIndex(range.end.position);
    // If the selection runs from paragraph 2 to position 0 of a non-empty paragraph 3, the range
    // ends at the end of paragraph 2. An empty last paragraph stays in the range, as does the last
    // one of a cell selection.
    if (!range.cells && range.end.paragraph > range.start.paragraph && range.end.position == 0 &&
        m_layout.GetParagraph(range.end.paragraph).GetLength() > 0)
    {
        // A selection ending at a line start leaves that line alone.
        --range.end.paragraph;
        range.end.position = m_layout.GetParagraph(range.end.paragraph).GetLength();
    }
    return range;
}

// Gives the first and last character to change in one paragraph, both inclusive. With an end
// position of 3 the last index is 2; an inner paragraph of length 5 gives 0 to 4. An empty
// paragraph gives 0 and -1, so callers must cope with *pTo below *pFrom. False means the paragraph
// lies outside the selected cells.
bool CFxEdit::GetFormatRangeChars(const FormatSpan& range, int nParagraph, int* pFrom, int* pTo)
{
    if (range.cells && !IsParagraphInSelectedCells(nParagraph, nullptr))
    {
        return false;
    }
    const int nLength = m_layout.GetParagraph(nParagraph).GetLength();
    *pFrom = nParagraph == range.start.paragraph ? range.start.position : 0;
    *pTo = nParagraph == range.end.paragraph ? range.end.position - 1 : nLength - 1;
    return true;
}

void CFxEdit::RelayoutFormatRange(const FormatSpan& range)
{
    // Anchor or caret may lie outside the range, for instance in a last line that GetFormatRange
    // dropped. For a range of 2 to 3 with the caret in 4, paragraphs 2 to 4 are laid out.
    const int nFirst = std::min({range.start.paragraph, m_anchor.paragraph, m_caret.paragraph});
    const int nLast = std::max({range.end.paragraph, m_anchor.paragraph, m_caret.paragraph});
    Relayout(nFirst, nLast, true, false);
}

// Layout comes before the repaint so that the new lines are drawn. bRefresh is separate from
// bChanged because the toolbar may need to be brought back in step even when no paragraph changed.
void CFxEdit::FinishFormatCommand(const FormatSpan& range, bool bChanged, bool bRefresh)
{
    if (bChanged)
    {
        RelayoutFormatRange(range);
        RepaintNow();
        NotifyModified(false, true);
        PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
    }
    if (bRefresh)
    {
        UpdateFormatState(true);
    }
}

// ---- commands ----

LRESULT CFxEdit::OnFormatBarAction(WPARAM wParam, LPARAM lParam)
{
    // The bar pointer is only compared with m_pFormatBar in OnFormatCommand, never dereferenced.
    return OnFormatCommand(reinterpret_cast<CSToolBar*>(wParam), static_cast<int>(lParam));
}

// Returns 0 only when the editor is not in rich mode or is read-only. Otherwise the result is 1,
// even for a command from another bar, an unknown command or an exception. A null bar is accepted,
// so commands can also come from elsewhere than the toolbar.
LRESULT CFxEdit::OnFormatCommand(CSToolBar* pBar, int nCommand)
{
    if (m_nMode != FxEditModeRich || m_bReadOnly)
    {
        return 0;
    }
    if (pBar != m_pFormatBar && pBar != nullptr)
    {
        return 1;
    }
    try
    {
        if (RunInsertCommand(nCommand))
        {
            return 1;
        }
        if (nCommand >= kFormatBold && nCommand <= kFormatStrikeOut)
        {
            ApplyStyleCommand(nCommand);
        }
        else if (nCommand == kFormatGrow || nCommand == kFormatShrink)
        {
            ApplySizeCommand(nCommand == kFormatGrow);
        }
        else if (nCommand == kFormatAlignLeft || nCommand == kFormatAlignRight || nCommand == kFormatCenter)
        {
            // Alignment values are 0 for left, 1 for centre and 2 for right.
            ApplyAlignment(nCommand == kFormatAlignLeft ? 0 : (nCommand == kFormatCenter ? 1 : 2));
        }
        else if (nCommand == kFormatBullets || nCommand == kFormatNumbering)
        {
            ApplyListCommand(nCommand);
        }
        else if (nCommand == kFormatPainter)
        {
            RunPainterCommand();
        }
        else if (nCommand == kFormatTextColor || nCommand == kFormatBackColor || nCommand == kFormatFontSize ||
                 nCommand == kFormatFontName)
        {
            OpenFormatDropDown(nCommand);
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnFormatCommand");
    }
    return 1;
}

// Shared loop of the paragraph commands. The change function gets the paragraph number, a working
// copy of the line and the inclusive character bounds, and returns whether it altered the copy.
// bRecordAll takes the copy over whatever it returns. The selection is passed by reference and
// restored at the end, so a change function may shift its offsets on the way. Returns whether an
// undo step was opened.
bool CFxEdit::ChangeFormatParagraphs(const FormatSpan& range, LPCWSTR pszLabelKey, bool bRecordAll,
                                     UndoSelection& selection, const FormatParagraphChange& change)
{
    bool bOpen = false;
    try
    {
        for (int i = range.start.paragraph; i <= range.end.paragraph; ++i)
        {
            int nFrom = 0;
            int nTo = 0;
            if (!GetFormatRangeChars(range, i, &nFrom, &nTo))
            {
                continue;
            }
            CEditorParagraph& paragraph = m_layout.GetParagraph(i);
            CRichTextLine line(paragraph);
            if (!change(i, line, nFrom, nTo) && !bRecordAll)
            {
                continue;
            }
            // The step is opened at the first paragraph to be recorded, so a command that alters
            // nothing leaves no empty step in the undo list.
            if (!bOpen)
            {
                m_undo.OpenStep(GetStepLabel(pszLabelKey));
                bOpen = true;
            }
            // The undo record needs both the old paragraph and the new line, so it must be made
            // before ReplaceParagraphLine overwrites the old content.
            m_undo.AddChange(i, paragraph, line);
            ReplaceParagraphLine(i, line);
        }
    }
    catch (...)
    {
        // Paragraphs replaced before the failure stay changed. Closing the step keeps them
        // undoable and stops later edits from landing in a step left open; the exception then goes
        // on to the command's own handler.
        if (bOpen)
        {
            RestoreTextSelection(selection);
            m_undo.CloseStep();
        }
        throw;
    }
    if (bOpen)
    {
        RestoreTextSelection(selection);
        m_undo.CloseStep();
    }
    return bOpen;
}

void CFxEdit::ApplyStyleCommand(int nCommand)
{
    if (m_pFormatBar == nullptr)
    {
        return;
    }
    // The button's checked state is the target, not a toggle of the text, so a selection of mixed
    // bold and normal text ends up uniform. The button must therefore have its new state before
    // the command arrives.
    const bool bWanted = m_pFormatBar->IsButtonChecked(nCommand);
    const FormatSpan range = GetFormatRange();
    // With a bare caret there are no characters to change: the reference font gets the style and
    // becomes the pending format, and no undo step is made.
    if (range.empty)
    {
        LOGFONTW font = {};
        GetReferenceFormat(range, true, &font, nullptr, nullptr);
        SetStyle(font, nCommand, bWanted);
        SetPendingFormat(&font, nullptr, nullptr);
        UpdateFormatState(true);
        return;
    }
    UndoSelection selection = GetTextSelection();
    const bool bChanged = ChangeFormatParagraphs(
        range, L"EDITCTL_UNDO_FONT_FORMATTING", false, selection,
        [nCommand, bWanted](int, CRichTextLine& line, int nFrom, int nTo) {
            bool bAny = false;
            for (int j = nFrom; j <= nTo; ++j)
            {
                const LOGFONTW* pFont = line.GetFontAt(j);
                if (pFont != nullptr && HasStyle(*pFont, nCommand) != bWanted)
                {
                    // Each character starts from its own font, so a selection with several faces
                    // or sizes keeps them and only the one style changes.
                    LOGFONTW font = *pFont;
                    SetStyle(font, nCommand, bWanted);
                    line.SetFont(j, j, &font);
                    bAny = true;
                }
            }
            return bAny;
        });
    FinishFormatCommand(range, bChanged, true);
}

void CFxEdit::ApplySizeCommand(bool bGrow)
{
    const FormatSpan range = GetFormatRange();
    if (range.empty)
    {
        LOGFONTW font = {};
        GetReferenceFormat(range, true, &font, nullptr, nullptr);
        const int nHeight = StepFontHeight(font.lfHeight, bGrow);
        // The sign of lfHeight tells Windows whether it means character height (negative) or cell
        // height (positive). It is kept and only the size is taken from StepFontHeight: from -16,
        // a stepped value of 18 or -18 gives -18.
        font.lfHeight = font.lfHeight < 0 ? -std::abs(nHeight) : std::abs(nHeight);
        SetPendingFormat(&font, nullptr, nullptr);
        FinishFormatCommand(range, true, true);
        return;
    }
    UndoSelection selection = GetTextSelection();
    ChangeFormatParagraphs(range, L"EDITCTL_UNDO_FONT_FORMATTING", true, selection,
                           [bGrow](int, CRichTextLine& line, int nFrom, int nTo) {
                               // An empty paragraph has its last index below its first and is left
                               // without a font call. It is still recorded, since this command
                               // records each paragraph it visits.
                               if (nTo >= nFrom)
                               {
                                   if (bGrow)
                                   {
                                       line.GrowFont(nFrom, nTo);
                                   }
                                   else
                                   {
                                       line.ShrinkFont(nFrom, nTo);
                                   }
                               }
                               return true;
                           });
    FinishFormatCommand(range, true, true);
}

// Works on whole paragraphs and ignores the character bounds, so a bare caret aligns the paragraph
// it is in. Paragraphs already aligned that way are skipped, and if all are, there is no undo
// step.
void CFxEdit::ApplyAlignment(int nAlignment)
{
    const FormatSpan range = GetFormatRange();
    UndoSelection selection = GetTextSelection();
    const bool bChanged = ChangeFormatParagraphs(range, L"EDITCTL_UNDO_ALIGNMENT", false, selection,
                                                 [nAlignment](int, CRichTextLine& line, int, int) {
                                                     if (line.GetAlignment() == nAlignment)
                                                     {
                                                         return false;
                                                     }
                                                     line.SetAlignment(nAlignment);
                                                     return true;
                                                 });
    FinishFormatCommand(range, bChanged, true);
}

void CFxEdit::ApplyListCommand(int nCommand)
{
    if (m_pFormatBar == nullptr)
    {
        return;
    }
    const bool bWanted = m_pFormatBar->IsButtonChecked(nCommand);
    // Checked buttons also choose the undo label: insertion if either list button is on, deletion
    // if both are off.
    const bool bAnyChecked =
        m_pFormatBar->IsButtonChecked(kFormatBullets) || m_pFormatBar->IsButtonChecked(kFormatNumbering);
    const FormatSpan range = GetFormatRange();
    // Anchor and caret as text offsets, moved with the prefixes.
    UndoSelection selection = GetTextSelection();
    int nLast = -1;
    ChangeFormatParagraphs(
        range, bAnyChecked ? L"EDITCTL_UNDO_TXT_INSERT" : L"EDITCTL_UNDO_DELETION", true, selection,
        [&](int i, CRichTextLine& line, int, int) {
            // The paragraph above serves as the model for the new prefix. The loop runs downwards
            // and replaces each line at once, so the model already carries its new prefix if it
            // was changed in this command. The first paragraph has no model.
            const CRichTextLine* pModel = i > 0 ? &m_layout.GetParagraph(i - 1) : nullptr;
            int nShift = 0;
            if (nCommand == kFormatBullets)
            {
                // The old prefix is removed before a new one is added, so applying the command
                // twice does not stack prefixes. Both calls return a shift in length, and their
                // sum moves the selection.
                nShift = line.ApplyListPrefix(nullptr, true, NoCheckState);
                nShift += bWanted ? line.ApplyListPrefix(pModel, false, NoCheckState) : 0;
            }
            else
            {
                nShift = line.ApplyNumberingPrefix(nullptr, true);
                nShift += bWanted ? line.ApplyNumberingPrefix(pModel, false) : 0;
            }
            if (selection.anchorParagraph == i)
            {
                // A net shift of 3 moves an anchor at 5 to 8. An anchor at 1 with a shift of -2
                // would fall before the text and is held at 0.
                selection.anchorIndex = std::max(0, selection.anchorIndex + nShift);
            }
            if (selection.caretParagraph == i)
            {
                selection.caretIndex = std::max(0, selection.caretIndex + nShift);
            }
            nLast = i;
            return true;
        });
    RelayoutFormatRange(range);
    RepaintNow();
    NotifyModified(false, true);
    // nLast stays -1 if no paragraph was handled, and then the saved text is left alone.
    if (nLast >= 0)
    {
        m_strSavedParagraph = m_layout.GetParagraph(nLast).GetText();
    }
    UpdateFormatState(true);
    PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
}

// ---- case, indenting and moving paragraphs ----

void CFxEdit::ChangeCase(int nMode)
{
    // Rich mode is not required here, unlike in OnFormatCommand. Without a selection there is
    // nothing to convert.
    if (m_bReadOnly || m_bPassword || m_anchor == m_caret)
    {
        return;
    }
    try
    {
        const FormatSpan range = GetFormatRange();
        UndoSelection selection = GetTextSelection();
        const bool bOpen = ChangeFormatParagraphs(
            range, L"EDITCTL_UNDO_FONT_FORMATTING", false, selection,
            [nMode](int, CRichTextLine& line, int nFrom, int nTo) {
                const CString strOld = line.GetText();
                CString strNew = strOld;
                for (int j = std::max(0, nFrom); j <= nTo && j < strOld.GetLength(); ++j)
                {
                    // Characters are read from strOld and written to strNew, so the word-start
                    // test in ConvertCase looks at the original neighbours.
                    strNew.SetAt(j, ConvertCase(strOld, j, nMode));
                }
                // Text already in the wanted case counts as unchanged, so upper-casing "ABC" adds
                // no undo step and does not notify a modification.
                if (strNew == strOld)
                {
                    return false;
                }
                line.SetText(strNew, false, false, nullptr, false);
                return true;
            });
        if (!bOpen)
        {
            return;
        }
        RelayoutFormatRange(range);
        NotifyModified(false, false);
        RepaintNow();
        UpdateCaret(false, false);
        PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ChangeCase");
    }
}

// ---- commands other parts of the editor carry out ----

bool CFxEdit::RunInsertCommand(int nCommand)
{
    using Command = void (CFxEdit::*)();
    static const struct
    {
        int nId;
        Command pfn;
    } kCommands[] = {
        {kFormatDateStamp, &CFxEdit::InsertDateStamp},      {kFormatTimeStamp, &CFxEdit::InsertTimeStamp},
        {kFormatAttachment, &CFxEdit::OnInsertAttachment}, {kFormatImage, &CFxEdit::OnInsertImageFromFile},
        {kFormatSpellCheck, &CFxEdit::SpellCheck},          {kFormatInsertTable, &CFxEdit::InsertTable},
        {kFormatAlarm, &CFxEdit::InsertAlarm},
    };
    for (const auto& command : kCommands)
    {
        // True means that the command number was found and its method called, not that anything
        // was inserted. OnFormatCommand then stops looking. A new entry needs a member function
        // without parameters that returns void.
        if (command.nId == nCommand)
        {
            (this->*command.pfn)();
            return true;
        }
    }
    return false;
}

void CFxEdit::RunPainterCommand()
{
    // A second press disarms the painter. The flag changes first, so UpdateFormatState and
    // PickUpFormat both run with its new value, whether it was switched on or off.
    m_bFormatPainterArmed = !m_bFormatPainterArmed;
    UpdateFormatState(true);
    PickUpFormat();
}

void CFxEdit::MoveParagraphUp()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        MoveParagraph(true);
    }
}

void CFxEdit::MoveParagraphDown()
{
    if (!m_bReadOnly && !m_bPassword)
    {
        MoveParagraph(false);
    }
}
