#include "Shared/editor/win32/FxEdit.h"

#include "Shared/convert/HtmlScan.h"
#include "Shared/core/Logger.h"
#include "Shared/core/NumberText.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/editor/controller/ExpressionEvaluator.h"
#include "Shared/editor/controller/SymbolReplacement.h"
#include "Shared/themes/UISound.h"

#include <cwctype>
#include <vector>

namespace
{
const int kSelectSoundIntervalMs = 170;
const int kShortestExpression = 2;

bool IsDown(int nVirtKey)
{
    return (::GetKeyState(nVirtKey) & 0x8000) != 0;
}
} // namespace

// ---- typing ----

int CFxEdit::OnChar(UINT nChar)
{
    try
    {
        const wchar_t ch = static_cast<wchar_t>(nChar);
        if (m_bReadOnly || m_layout.GetParagraphCount() == 0 || nChar > 0xFFFF)
        {
            return 0;
        }
        if (ch < L' ' && !(ch == L'\t' && m_bTabsAllowed))
        {
            return 0;
        }
        if (m_nMode == FxEditModeNumber && !std::iswdigit(ch))
        {
            return 0;
        }
        StopCaretFlash();
        // A pair arrives as two messages; the text never holds half of one.
        const wchar_t chHigh = m_chHighSurrogate;
        m_chHighSurrogate = 0;
        if (IS_HIGH_SURROGATE(ch))
        {
            m_chHighSurrogate = ch;
            return 1;
        }
        if (IS_LOW_SURROGATE(ch))
        {
            if (chHigh == 0)
            {
                return 0;
            }
            const wchar_t pair[] = {chHigh, ch, 0};
            return TypeCharacters(pair);
        }
        if (ch == L'\t')
        {
            return TypeTab();
        }
        return TypeCharacters(CString(ch));
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnChar");
        return 0;
    }
}

int CFxEdit::TypeTab()
{
    const bool bShift = IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT);
    if (bShift || m_anchor.paragraph != m_caret.paragraph)
    {
        return IndentParagraphs(bShift) ? 1 : 0;
    }
    if (m_anchor != m_caret)
    {
        DeleteSelection(false, false, nullptr, false);
    }
    const bool bCtrl = IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL);
    if (m_nMode == FxEditModeRich && !bCtrl && GetCellAddress(m_anchor.paragraph, false, true).IsInTable())
    {
        return MoveToNextCell();
    }
    return TypeCharacters(L"\t");
}

// Tab in a cell: the first paragraph of the next cell, or a new row after
// the table's last cell.
int CFxEdit::MoveToNextCell()
{
    const CellAddress cell = GetCellAddress(m_anchor.paragraph, true, true);
    const CTableStructure* pTable = m_layout.GetTables().GetTable(cell.table);
    if (pTable == nullptr)
    {
        return 1;
    }
    int nColumn = cell.column;
    int nRow = cell.row;
    int nFirst = 0;
    int nCount = 0;
    do
    {
        if (++nColumn >= pTable->GetColumnCount())
        {
            nColumn = 0;
            ++nRow;
        }
        if (nRow >= pTable->GetRowCount())
        {
            PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
            InsertTableRow(true);
            return 1;
        }
        pTable->GetCellLines(nColumn, nRow, &nFirst, &nCount);
    } while (nCount <= 0);
    m_anchor = EditPosition(nFirst, 0);
    m_caret = m_anchor;
    PlayUISound(L"Hoover", 0, kSelectSoundIntervalMs);
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
    StartCaretFlash();
    return 1;
}

// Enters one character (two units for a surrogate pair) as one undo step,
// then tries the symbol table and the calculation.
int CFxEdit::TypeCharacters(const CString& strChars)
{
    const bool bWasEmpty = m_anchor == m_caret;
    if (!bWasEmpty)
    {
        DeleteSelection(false, false, nullptr, false);
    }
    const int p = m_anchor.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    const CRichTextLine before(paragraph);
    const TypedExtent extent = GetTypedExtent(p);
    m_caret = m_anchor;
    m_undo.OpenTextStep(LocalText(L"EDITCTL_UNDO_TYPING"));
    paragraph.CaretsToTextIndices(&m_anchor.position, &m_caret.position, nullptr);
    const int nAt = m_anchor.position;
    for (int i = 0; i < strChars.GetLength(); ++i)
    {
        paragraph.InsertChar(strChars[i], &m_anchor.position);
    }
    ApplyPendingFormat(paragraph, p, nAt, strChars.GetLength(), false);
    m_undo.AddChange(p, before, paragraph);
    m_caret = m_anchor;
    m_undo.CloseStep();
    if (bWasEmpty && p == 0)
    {
        CompleteFromHistory();
    }
    ShowTypedText(p, extent);
    if (m_bPassword)
    {
        return 1;
    }
    const bool bReplaced = ReplaceSymbol();
    const bool bCalculated = !bReplaced && strChars == L"=" && InsertCalculation(before.GetText().Left(nAt));
    if (!bReplaced && !bCalculated)
    {
        PlayUISound(L"Keyboard", 0, 0);
    }
    return 1;
}

// The first history entry that begins with the whole first paragraph
// completes it; the completed part stays selected.
void CFxEdit::CompleteFromHistory()
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(0);
    const CString strText = paragraph.GetText();
    const int nLength = strText.GetLength();
    for (INT_PTR i = 0; i < m_history.GetSize(); ++i)
    {
        const CString& strEntry = m_history[i];
        if (strEntry.GetLength() <= nLength || strEntry.Left(nLength) != strText)
        {
            continue;
        }
        const CRichTextLine before(paragraph);
        m_undo.OpenTextStep(LocalText(L"EDITCTL_UNDO_TYPING"));
        paragraph.InsertText(nLength, strEntry.Mid(nLength));
        paragraph.ResetLayout();
        m_undo.AddChange(0, before, paragraph);
        m_caret = EditPosition(0, strEntry.GetLength());
        m_undo.CloseStep();
        return;
    }
}

// The first row of the symbol table whose sequence ends the text before the
// anchor replaces it, as one undo step of its own.
bool CFxEdit::ReplaceSymbol()
{
    const int p = m_anchor.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    const int nEnd = paragraph.CaretToTextIndex(m_anchor.position);
    const SymbolReplacement* pRow = FindSymbolReplacement(paragraph.GetText(), nEnd);
    if (pRow == nullptr)
    {
        return false;
    }
    const int nLength = static_cast<int>(wcslen(pRow->pszSequence));
    const int nStart = nEnd - nLength;
    const CRichTextLine before(paragraph);
    const LOGFONTW* pFont = before.GetFontAt(nStart);
    const LOGFONTW font = pFont != nullptr ? *pFont : LOGFONTW{};
    m_undo.OpenTextStep(LocalText(L"EDITCTL_UNDO_TYPING"));
    paragraph.CaretsToTextIndices(nullptr, nullptr, nullptr);
    paragraph.DeleteText(nStart, nLength);
    paragraph.InsertText(nStart, CString(pRow->chSymbol));
    m_anchor = EditPosition(p, nStart + 1);
    m_caret = m_anchor;
    if (pRow->pszFace[0] != 0)
    {
        paragraph.SetFontFace(nStart, nStart, pRow->pszFace);
        if (pFont != nullptr && wcscmp(font.lfFaceName, pRow->pszFace) != 0)
        {
            // The next character typed returns to the text's font.
            SetPendingFormat(&font, nullptr, nullptr);
        }
    }
    m_undo.AddChange(p, before, paragraph);
    m_undo.CloseStep();
    // The relayout repaints.
    Relayout(p, p, false, false);
    NotifyModified(true, true);
    PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
    return true;
}

// "=" after an expression: its value after the "=". strLine is the text of
// the paragraph before the "=".
bool CFxEdit::InsertCalculation(const CString& strLine)
{
    CString strText = strLine;
    const int nSentence = FindLastSubstring(strText, L". ");
    if (nSentence >= 0)
    {
        strText = strText.Mid(nSentence + 2);
    }
    const int nLength = strText.GetLength();
    // Evaluating every candidate would be quadratic on a long line: those
    // that hold a character no expression takes are skipped unevaluated.
    CExpressionEvaluator& evaluator = CExpressionEvaluator::Get();
    const std::vector<bool> possible = evaluator.FindPossibleStarts(strText);
    for (int n = nLength; n >= kShortestExpression; --n)
    {
        const int nStart = nLength - n;
        if ((n < nLength && std::iswalnum(strText[nStart - 1])) || !possible[static_cast<size_t>(nStart)])
        {
            continue;
        }
        int nErrorPosition = 0;
        CString strError;
        const double dValue = evaluator.Evaluate(strText.Mid(nStart), nErrorPosition, strError);
        if (!strError.IsEmpty())
        {
            // A whole expression without a value ends the search: a shorter
            // one ("400" of "10^400") would show a wrong result.
            if (nErrorPosition == 0 && evaluator.HadUndefinedValue())
            {
                return false;
            }
            continue;
        }
        const CString strValue = FormatNumberText(dValue, 0);
        if (strValue == strText)
        {
            return false;
        }
        InsertPlainAtCaret(strValue);
        PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
        return true;
    }
    return false;
}

// One line of plain text at the caret in the format of the character
// before it, as one undo step.
void CFxEdit::InsertPlainAtCaret(const CString& strText)
{
    const int p = m_caret.paragraph;
    CEditorParagraph& paragraph = m_layout.GetParagraph(p);
    const CRichTextLine before(paragraph);
    m_undo.OpenTextStep(LocalText(L"EDITCTL_UNDO_TXT_INSERT"));
    paragraph.CaretsToTextIndices(&m_caret.position, nullptr, nullptr);
    const int nAt = m_caret.position;
    paragraph.InsertText(nAt, strText);
    paragraph.ResetLayout();
    m_undo.AddChange(p, before, paragraph);
    m_caret = EditPosition(p, nAt + strText.GetLength());
    m_anchor = m_caret;
    m_undo.CloseStep();
    // The relayout repaints.
    Relayout(p, p, false, false);
    NotifyModified(true, false);
}
