/*
 * Brings text and rich fragments into the note at the caret, each insertion as one undo step. The
 * byte readers for rich text, RTF and HTML first fill a separate document, so data that can't be
 * read leaves the note as it was; a filled one goes in as a fragment in rich mode and as plain
 * text in the others. Both insertions delete the selection, turn the caret into a text index,
 * split the caret's line there, and record every line change for undo next to the change in the
 * layout. Layout caches are dropped before the new layout is made.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/convert/HtmlImport.h"
#include "Shared/convert/RtfReader.h"
#include "Shared/core/CIntArray.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/document/TableManager.h"
#include "Shared/framework/CArchive.h"
#include "Shared/framework/CMemFile.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace
{
const int kPasteArchiveBuffer = 0x40000;
const int kSelectSoundIntervalMs = 170;

// The text cut at every CR LF, lone CR and lone LF; empty pieces kept.
std::vector<CString> SplitAtLineBreaks(CString strText)
{
    // CR LF has to be replaced first; otherwise "a\r\nb" would be cut twice and give an empty
    // piece in the middle.
    strText.Replace(L"\r\n", L"\r");
    strText.Replace(L'\n', L'\r');
    std::vector<CString> pieces;
    int nStart = 0;
    for (int nBreak = strText.Find(L'\r'); nBreak >= 0; nBreak = strText.Find(L'\r', nStart))
    {
        pieces.push_back(strText.Mid(nStart, nBreak - nStart));
        nStart = nBreak + 1;
    }
    // The rest is added even when empty, so there is always a first piece: an empty text gives one
    // empty piece, "a\r\n" gives "a" and "".
    pieces.push_back(strText.Mid(nStart));
    return pieces;
}

// A copy of the fragment with blanks for tabs; null when it has none.
std::unique_ptr<CRichTextDocument> WithoutTabs(const CRichTextDocument& fragment)
{
    std::unique_ptr<CRichTextDocument> pCopy;
    for (int i = 0; i < fragment.GetLineCount(); ++i)
    {
        if (fragment.GetLine(i)->GetText().Find(L'\t') < 0)
        {
            continue;
        }
        if (!pCopy)
        {
            // Copied at the first tab found, so a fragment without tabs costs no copy.
            pCopy = std::make_unique<CRichTextDocument>(fragment);
        }
        CRichTextLine* pLine = pCopy->GetLine(i);
        CString strText = pLine->GetText();
        strText.Replace(L'\t', L' ');
        pLine->SetText(strText, false);
    }
    return pCopy;
}

} // namespace

// ---- text ----

// InsertText into an editor that has paragraphs: the selection goes, the
// text comes in at the caret, one undo step.
void CFxEdit::InsertIntoParagraphs(const CString& strInput, bool bInteractive, bool bSound)
{
    // The deletion comes before the caret is read, because it can move the caret.
    DeleteSelection(false, false, nullptr, false);
    const int nParagraph = m_caret.paragraph;
    // The caret position becomes a text index in place; splitting and inserting below count in
    // text indices.
    m_layout.GetParagraph(nParagraph).CaretsToTextIndices(&m_caret.position, nullptr, nullptr);
    m_anchor = m_caret;
    const int nCaret = m_caret.position;
    const CRichTextLine oldLine(m_layout.GetParagraph(nParagraph));
    CRichTextLine working(oldLine);
    m_undo.OpenStep(GetStepLabel(L"EDITCTL_UNDO_TXT_INSERT"));
    CString strText(strInput);
    if (!m_bTabsAllowed)
    {
        strText.Replace(L'\t', L' ');
    }
    const std::vector<CString> pieces = SplitAtLineBreaks(strText);
    std::vector<CRichTextLine> newLines;
    EditPosition end(nParagraph, nCaret);
    // The pending format goes to the characters inserted into the caret
    // paragraph, never to the text behind them.
    if (m_nMode == FxEditModeSingleLine)
    {
        for (const CString& strPiece : pieces)
        {
            // A single line editor drops the breaks and runs the pieces together: "a\r\nb" goes in
            // as "ab".
            working.InsertText(end.position, strPiece);
            end.position += strPiece.GetLength();
        }
        if (bInteractive)
        {
            ApplyPendingFormat(working, nParagraph, nCaret, end.position - nCaret, false);
        }
    }
    else
    {
        CRichTextLine tail;
        working.SplitAt(nCaret, tail);
        working.InsertText(nCaret, pieces[0]);
        end.position = nCaret + pieces[0].GetLength();
        if (bInteractive)
        {
            ApplyPendingFormat(working, nParagraph, nCaret, pieces[0].GetLength(), false);
        }
        if (pieces.size() == 1 && tail.GetLength() > 0)
        {
            // The target is also the left part, so the left part is passed as a copy.
            working.Join(CRichTextLine(working), tail);
        }
        for (size_t k = 1; k < pieces.size(); ++k)
        {
            CRichTextLine line;
            // New lines take the format of the text cut off behind the caret, also when that text
            // is empty.
            line.TakeFormatOf(tail);
            line.InsertText(0, pieces[k]);
            if (k + 1 == pieces.size() && tail.GetLength() > 0)
            {
                line.Join(CRichTextLine(line), tail);
            }
            newLines.push_back(line);
        }
        if (!newLines.empty())
        {
            // The caret ends behind the inserted text and before the old tail. Inserting "x\ny"
            // between "ab" and "cd" gives "abx" and "ycd", with the caret in the second paragraph
            // at 1.
            end = EditPosition(nParagraph + static_cast<int>(newLines.size()), pieces.back().GetLength());
        }
    }
    m_undo.AddChange(nParagraph, oldLine, working);
    m_layout.GetParagraph(nParagraph).SetLine(working);
    for (size_t k = 0; k < newLines.size(); ++k)
    {
        const int nAt = nParagraph + 1 + static_cast<int>(k);
        m_layout.InsertParagraph(nAt, newLines[k]);
        // Tables hold line numbers, so they are told of each new line as it goes in.
        m_layout.GetTables().OnLinesInserted(nAt, 1, -1);
        m_undo.AddInsertion(nAt, newLines[k]);
    }
    m_layout.InvalidateCaches();
    const int nLast = nParagraph + static_cast<int>(newLines.size());
    // Without bInteractive the caret stays where the text began, and there is no repaint and no
    // notification.
    if (bInteractive)
    {
        m_anchor = end;
        m_caret = end;
    }
    Relayout(nParagraph, nLast, true, false);
    if (bInteractive)
    {
        RepaintNow();
        NotifyModified(true, false);
        if (bSound)
        {
            PlayUISound(L"Keyboard", 0, 0);
        }
    }
    m_undo.CloseStep();
}

// ---- fragments ----

bool CFxEdit::InsertFragment(const CRichTextDocument& source)
{
    if (source.GetLineCount() == 0 || (source.GetLineCount() == 1 && source.GetLine(0)->GetLength() == 0) ||
        m_layout.GetParagraphCount() == 0)
    {
        // Refused before the selection is deleted, so an empty fragment does not cost the user the
        // selected text.
        return false;
    }
    DeleteSelection(false, false, nullptr, false);
    const int nParagraph = m_caret.paragraph;
    m_layout.GetParagraph(nParagraph).CaretsToTextIndices(&m_caret.position, nullptr, nullptr);
    m_anchor = m_caret;
    const int nCaret = m_caret.position;
    const bool bInTable = m_layout.GetTables().GetTableOfLine(nParagraph) >= 0;
    m_undo.OpenStep(GetStepLabel(L"EDITCTL_UNDO_TXT_INSERT"));

    std::unique_ptr<CRichTextDocument> pCopy = m_bTabsAllowed ? nullptr : WithoutTabs(source);
    const bool bAlarms = source.HasAlarms();
    if (bAlarms)
    {
        if (!pCopy)
        {
            pCopy = std::make_unique<CRichTextDocument>(source);
        }
        CIntArray used;
        // Collected after the deletion, so the numbers of alarms that went with the selection are
        // free again.
        CollectAlarmNumbers(used);
        // Each pasted alarm takes the smallest number from 2 up still free.
        pCopy->RenumberAlarms(used);
    }
    const CRichTextDocument& fragment = pCopy ? *pCopy : source;

    const CRichTextLine oldLine(m_layout.GetParagraph(nParagraph));
    CRichTextLine head(oldLine);
    CRichTextLine tail;
    head.SplitAt(nCaret, tail);
    const int nLines = fragment.GetLineCount();
    CRichTextLine first;
    first.Join(head, *fragment.GetLine(0));
    EditPosition end(nParagraph, nCaret + fragment.GetLine(0)->GetLength());
    if (nLines == 1)
    {
        first.Join(CRichTextLine(first), tail);
        m_undo.AddChange(nParagraph, oldLine, first);
        m_layout.GetParagraph(nParagraph).SetLine(first);
    }
    else
    {
        m_undo.AddChange(nParagraph, oldLine, first);
        m_layout.GetParagraph(nParagraph).SetLine(first);
        CRichTextLine last;
        last.Join(*fragment.GetLine(nLines - 1), tail);
        // The last line goes in first, directly below the caret's paragraph, and the middle lines
        // are then put in above it. With four lines at paragraph 5, the last goes to 6, the middle
        // ones to 6 and 7, and the last ends up at 8.
        m_layout.InsertParagraph(nParagraph + 1, last);
        m_undo.AddInsertion(nParagraph + 1, last);
        m_layout.GetTables().OnLinesInserted(nParagraph, nLines - 1, -1);
        for (int k = 1; k < nLines - 1; ++k)
        {
            m_layout.InsertParagraph(nParagraph + k, *fragment.GetLine(k));
            m_undo.AddInsertion(nParagraph + k, *fragment.GetLine(k));
        }
        end = EditPosition(nParagraph + nLines - 1, fragment.GetLine(nLines - 1)->GetLength());
    }
    if (!bInTable && m_nMode == FxEditModeRich)
    {
        // Runs when all lines are in, since a table is checked against the paragraph count. A
        // fragment pasted into a table cell brings its lines only, not its tables.
        AddFragmentTables(fragment, nParagraph);
    }
    m_layout.InvalidateCaches();
    m_anchor = end;
    m_caret = end;
    if (bAlarms)
    {
        m_undo.MarkStructureChanged();
    }
    m_undo.CloseStep();
    Relayout(nParagraph, end.paragraph, true, false);
    RepaintNow();
    NotifyModified(true, false);
    PlayUISound(L"Select", 0, kSelectSoundIntervalMs);
    if (bAlarms)
    {
        NotifyStructureChanged();
    }
    return true;
}

void CFxEdit::AddFragmentTables(const CRichTextDocument& fragment, int nParagraph)
{
    const CTableManager& tables = fragment.GetTables();
    for (int i = 0; i < tables.GetTableCount(); ++i)
    {
        CTableStructure table(*tables.GetTable(i));
        table.SetFirstLine(table.GetFirstLine() + nParagraph);
        table.RemoveMergedOnlyLines();
        // A table that does not fit is left out; its text stays as ordinary paragraphs.
        if (table.IsValid(m_layout.GetParagraphCount()))
        {
            m_layout.GetTables().AddTable(table);
        }
    }
}

// ---- byte readers ----

bool CFxEdit::InsertDocumentOrText(const CRichTextDocument& document)
{
    if (m_nMode == FxEditModeRich)
    {
        return InsertFragment(document);
    }
    CString strText;
    DocumentToPlainText(document, strText);
    InsertText(strText, true, true);
    // Tells whether the document held any text; InsertText's own outcome is not asked.
    return !strText.IsEmpty();
}

bool CFxEdit::PasteRichTextData(const BYTE* pData, size_t nSize)
{
    // The memory file takes its size as a UINT, so a larger block is refused rather than cut.
    if (pData == nullptr || nSize == 0 || nSize > UINT_MAX)
    {
        return false;
    }
    CRichTextDocument document;
    try
    {
        // The memory file only reads: the bytes are not changed.
        CMemFile file(const_cast<BYTE*>(pData), static_cast<UINT>(nSize));
        CArchive ar(&file, CArchive::load, kPasteArchiveBuffer);
        if (SerializeRichText(document, ar) != 0)
        {
            return false;
        }
    }
    catch (...)
    {
        return false;
    }
    // Stands outside the try block: only reading errors are turned into false here.
    return InsertDocumentOrText(document);
}

bool CFxEdit::PasteRtfData(const BYTE* pData, size_t nSize)
{
    CRichTextDocument document;
    if (pData == nullptr || !ImportRtf(document, pData, nSize, false))
    {
        return false;
    }
    return InsertDocumentOrText(document);
}

bool CFxEdit::PasteHtmlData(const BYTE* pData, size_t nSize)
{
    CRichTextDocument document;
    // The importer takes an int length; capping the size first keeps the cast from overflowing,
    // and longer data is cut.
    const int nLength = static_cast<int>(std::min<size_t>(nSize, INT_MAX - 2));
    const int nWidth = static_cast<int>(m_viewRect.right - m_viewRect.left);
    if (pData == nullptr || nLength == 0 ||
        !ImportHtmlUtf8(document, pData, nLength, CString(), m_nMode == FxEditModeRich, nWidth))
    {
        return false;
    }
    return InsertDocumentOrText(document);
}
