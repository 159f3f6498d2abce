/*
 * Moves whole contents in and out of the editor, as plain text, numbers or rich documents with
 * selection, scroll position and undo history, and tells the owner window about changes. The
 * replacing calls reset the positions, fill the layout and lay it out before a scroll position is
 * restored or followed. Plain text takes one of two paths: paragraphs are built directly when the
 * layout has none, and InsertIntoParagraphs handles the rest. NotifyModified sets the modified
 * flag, and replacing the content puts it back to 0.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/PrivateMessages.h"
#include "Shared/controls/SScrollBar.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/document/RichTextDocument.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/UISound.h"

#include <algorithm>
#include <cwchar>

namespace
{
const int kSetTextScrollMs = 77;

// Text lines at CR LF, lone CR and lone LF; empty lines kept.
std::vector<CString> SplitLines(const CString& strText)
{
    std::vector<CString> lines;
    const int nLength = strText.GetLength();
    int nStart = 0;
    // The loop runs one step past the end and treats that step as a line break, so the last line
    // needs no code of its own. "a\r\nb" gives "a" and "b", "a\n" gives "a" and an empty line, and
    // an empty text gives one empty line, so the result is never empty.
    for (int i = 0; i <= nLength; ++i)
    {
        const wchar_t ch = i < nLength ? strText[i] : L'\r';
        if (ch != L'\r' && ch != L'\n')
        {
            continue;
        }
        lines.push_back(strText.Mid(nStart, i - nStart));
        if (ch == L'\r' && i + 1 < nLength && strText[i + 1] == L'\n')
        {
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            ++i;
        }
        nStart = i + 1;
    }
    return lines;
}

// True for an empty text as well, so a number field can be emptied.
bool IsAllDigits(const CString& strText)
{
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        if (strText[i] < L'0' || strText[i] > L'9')
        {
            return false;
        }
    }
    return true;
}

// Whether every table names paragraphs that the document has.
bool TablesFit(const CTableManager& tables, int nLines)
{
    for (int i = 0; i < tables.GetTableCount(); ++i)
    {
        const CTableStructure* pTable = tables.GetTable(i);
        if (pTable == nullptr || pTable->GetFirstLine() < 0 ||
            pTable->GetFirstLine() + pTable->GetLineCount() > nLines)
        {
            return false;
        }
    }
    return true;
}

CString BusyText(CLanguage* pLanguage)
{
    if (pLanguage == nullptr)
    {
        return CString();
    }
    return CString(pLanguage->GetString(L"MAIN_WND_STATUS_BUSY")) + L" " +
           pLanguage->GetString(L"MAIN_WND_STATUS_WAIT");
}
} // namespace

// ---- content ----

void CFxEdit::ResetContent()
{
    m_anchor = EditPosition();
    m_caret = EditPosition();
    m_layout.Clear();
    // Takes away the paragraph left after Clear. InsertText builds paragraphs directly only when
    // it finds none, so this state must not last beyond the insertion that follows.
    m_layout.RemoveParagraph(0);
    m_bSearchMarks = false;
    if (m_pFontCache != nullptr)
    {
        m_pFontCache->RemoveAll();
    }
}

void CFxEdit::SetText(const CString& strText, bool bCaretToEnd)
{
    try
    {
        if (m_pScrollBar != nullptr)
        {
            m_pScrollBar->SetPos(0, bCaretToEnd ? kSetTextScrollMs : 0);
        }
        ResetContent();
        InsertText(strText, false, false);
        // The inserted text becomes the starting point of the history, so undo cannot go back to
        // the content it replaced.
        m_undo.Reset();
        Relayout(0, -1, true, false);
        m_nModified = 0;
        if (bCaretToEnd)
        {
            const int nLast = m_layout.GetParagraphCount() - 1;
            m_caret = EditPosition(nLast, m_layout.GetParagraph(nLast).GetLastCaretIndex());
            m_anchor = m_caret;
            ScrollToCaret(false, nullptr);
            UpdateCaret(false, false);
            StartCaretFlash();
        }
        ClosePopups();
        RepaintNow();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SetText");
    }
}

// Paragraphs are joined by CR LF with none after the last, so two paragraphs "a" and "b" give 4
// characters. GetTextLength counts no breaks and gives 2 for the same content.
void CFxEdit::GetText(CString& strOut) const
{
    strOut.Empty();
    for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
    {
        if (i > 0)
        {
            strOut += L"\r\n";
        }
        strOut += m_layout.GetParagraph(i).GetText();
    }
}

// Number mode accepts digits only, so a minus sign would make InsertText reject the whole text.
// The magnitude is shown instead: -5 appears as 5.
void CFxEdit::SetNumber(int nValue)
{
    // The magnitude in unsigned arithmetic: -INT_MIN does not fit an int.
    const unsigned nMagnitude = nValue < 0 ? 0u - static_cast<unsigned>(nValue) : static_cast<unsigned>(nValue);
    CString strText;
    strText.Format(L"%u", nMagnitude);
    SetText(strText, true);
}

// Reading stops at the first character that is not part of a number, and an empty field gives 0. A
// null pOut is accepted and nothing is written.
void CFxEdit::GetNumber(int* pOut) const
{
    CString strText;
    GetText(strText);
    if (pOut != nullptr)
    {
        *pOut = static_cast<int>(std::wcstol(static_cast<LPCWSTR>(strText), nullptr, 10));
    }
}

int CFxEdit::GetTextLength() const
{
    int nLength = 0;
    for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
    {
        nLength += m_layout.GetParagraph(i).GetLength();
    }
    return nLength;
}

// A table counts as content even when all its cells are blank. Between ResetContent and the next
// insertion there is no paragraph, and the result is false.
bool CFxEdit::IsEmpty() const
{
    return m_layout.GetParagraphCount() == 1 && m_layout.GetParagraph(0).GetLength() == 0 &&
           m_layout.GetTables().IsEmpty();
}

void CFxEdit::Clear()
{
    try
    {
        m_layout.Clear();
        m_undo.Reset();
        if (m_pFontCache != nullptr)
        {
            m_pFontCache->RemoveAll();
        }
        m_anchor = EditPosition();
        m_caret = EditPosition();
        m_bSearchMarks = false;
        if (m_pScrollBar != nullptr)
        {
            m_pScrollBar->SetPos(0, 0);
        }
        Relayout(0, -1, true, false);
        UpdateScrollBar();
        UpdateCaret(false, false);
        RepaintNow();
        StartCaretFlash();
        DisarmFormatPainter();
        UpdateFormatState(false);
        m_nModified = 0;
        ClosePopups();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::Clear");
    }
}

bool CFxEdit::LoadDocument(const CRichTextDocument& document, LONGLONG nScroll, int nAnchorParagraph, int nAnchorIndex,
                           int nCaretParagraph, int nCaretIndex, const CUndoStack* pUndo)
{
    bool bLoaded = false;
    try
    {
        CStatusMessageScope busy(0, BusyText(m_pLanguage), CString());
        if (m_pScrollBar != nullptr)
        {
            m_pScrollBar->SetPos(0, 0);
        }
        m_anchor = EditPosition();
        m_caret = EditPosition();
        m_bSearchMarks = false;
        if (m_pFontCache != nullptr)
        {
            m_pFontCache->RemoveAll();
        }
        // The layout builds the paragraphs aside and swaps them in whole.
        bLoaded = TablesFit(document.GetTables(), document.GetLineCount()) && m_layout.LoadDocument(document);
        if (!bLoaded)
        {
            m_layout.Clear();
            m_undo.Reset();
            LogPrintf(L"Error: the note body could not be loaded; the editor is left empty");
        }
        else
        {
            // Without a saved history the editor starts with a fresh one; steps of the previous
            // content must not be applied to the new paragraphs.
            m_undo = pUndo != nullptr ? *pUndo : CUndoStack();
            RestoreSelection(nAnchorParagraph, nAnchorIndex, nCaretParagraph, nCaretIndex);
        }
        Relayout(0, -1, true, false);
        if (bLoaded && m_pScrollBar != nullptr)
        {
            // The maximum is valid only after the Relayout above. A saved position beyond it is
            // ignored and the view stays at the top.
            const INT64 nMax = GetScrollMax();
            if (m_pScrollBar->IsWindowEnabled() && nScroll <= nMax && !IsRectEmpty(&m_viewRect))
            {
                m_pScrollBar->SetPos(nScroll, 0);
            }
            else if (IsRectEmpty(&m_viewRect))
            {
                // With an empty view rectangle there is no size to scroll in yet, so the position
                // is kept for later.
                m_nPendingScroll = nScroll;
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::LoadDocument");
        m_layout.Clear();
        m_undo.Reset();
        m_anchor = EditPosition();
        m_caret = EditPosition();
        bLoaded = false;
    }
    RepaintNow();
    UpdateScrollBar();
    UpdateCaret(false, false);
    StartCaretFlash();
    m_nModified = 0;
    ClosePopups();
    return bLoaded;
}

// Each value is checked by itself: a paragraph out of range becomes 0, then an index outside that
// paragraph becomes 0. With 3 paragraphs, a saved paragraph 5 falls back to the first, and its
// index is kept only if it fits there.
void CFxEdit::RestoreSelection(int nAnchorParagraph, int nAnchorIndex, int nCaretParagraph, int nCaretIndex)
{
    const int nCount = m_layout.GetParagraphCount();
    auto restore = [this, nCount](int nParagraph, int nIndex) {
        EditPosition pos;
        pos.paragraph = (nParagraph >= 0 && nParagraph < nCount) ? nParagraph : 0;
        const int nEnd = m_layout.GetParagraph(pos.paragraph).GetLastCaretIndex();
        pos.position = (nIndex >= 0 && nIndex <= nEnd) ? nIndex : 0;
        return pos;
    };
    m_caret = restore(nCaretParagraph, nCaretIndex);
    m_anchor = restore(nAnchorParagraph, nAnchorIndex);
}

bool CFxEdit::SaveDocument(CRichTextDocument& document, CUndoStack* pUndoOut)
{
    try
    {
        CStatusMessageScope busy(0, BusyText(m_pLanguage), CString());
        // Filled aside and assigned at the end, so the caller's document stays as it was when a
        // line is not taken or an exception comes before that.
        CRichTextDocument local;
        local.GetTables() = m_layout.GetTables();
        const int nCount = m_layout.GetParagraphCount();
        for (int i = 0; i < nCount; ++i)
        {
            const CRichTextLine& line = m_layout.GetParagraph(i);
            local.InsertLine(line);
        }
        if (local.GetLineCount() != nCount)
        {
            return false;
        }
        document = local;
        if (pUndoOut != nullptr)
        {
            *pUndoOut = m_undo;
        }
        return true;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SaveDocument");
        return false;
    }
}

// Each pointer may be null to leave that value out. Positions come out as text indexes, and the
// scroll position is 0 while the scroll bar is missing or disabled.
void CFxEdit::GetViewState(LONGLONG* pScroll, int* pAnchorParagraph, int* pAnchorIndex, int* pCaretParagraph,
                           int* pCaretIndex) const
{
    if (pScroll != nullptr)
    {
        *pScroll = (m_pScrollBar != nullptr && m_pScrollBar->IsWindowEnabled()) ? m_pScrollBar->GetPos() : 0;
    }
    auto textIndex = [this](const EditPosition& pos) {
        return pos.paragraph < m_layout.GetParagraphCount()
                   ? m_layout.GetParagraph(pos.paragraph).CaretToTextIndex(pos.position)
                   : 0;
    };
    for (auto [p, v] : {std::pair<int*, int>{pAnchorParagraph, m_anchor.paragraph},
                        {pAnchorIndex, textIndex(m_anchor)},
                        {pCaretParagraph, m_caret.paragraph},
                        {pCaretIndex, textIndex(m_caret)}})
    {
        if (p != nullptr)
        {
            *p = v;
        }
    }
}

void CFxEdit::SetItemIdentity(const CString& strName, const CRecordId& id)
{
    m_strItemName = strName;
    m_itemId = id;
}

// Number mode takes the input whole or not at all: "12a" is inserted as an empty text, not as
// "12". With paragraphs present the work goes to InsertIntoParagraphs; the rest builds the first
// content. Without bInteractive that part leaves the caret, the modified flag and the owner
// untouched, which SetText relies on.
void CFxEdit::InsertText(const CString& strInput, bool bInteractive, bool bSound)
{
    try
    {
        // Control characters from outside would show as boxes and leave in copies.
        CString strText =
            (m_nMode == FxEditModeNumber && !IsAllDigits(strInput)) ? CString() : RemoveControlCharacters(strInput);
        if (m_layout.GetParagraphCount() != 0)
        {
            InsertIntoParagraphs(strText, bInteractive, bSound);
            return;
        }
        if (!m_bTabsAllowed)
        {
            strText.Replace(L'\t', L' ');
        }
        std::vector<CString> lines = SplitLines(strText);
        if (m_nMode == FxEditModeSingleLine || m_nMode == FxEditModeNumber)
        {
            // Keeps the first line and drops the rest. SplitLines returns at least one line, so
            // this never adds one.
            lines.resize(1);
        }
        for (size_t k = 0; k < lines.size(); ++k)
        {
            CRichTextLine line;
            line.SetPlainText(static_cast<LPCWSTR>(lines[k]), lines[k].GetLength());
            m_layout.InsertParagraph(static_cast<int>(k), line);
            // Table positions are line numbers, so the tables are told of each insertion as it
            // happens to stay in step with the paragraphs.
            m_layout.GetTables().OnLinesInserted(static_cast<int>(k), 1, -1);
        }
        const int nLast = m_layout.GetParagraphCount() - 1;
        const EditPosition end(nLast, m_layout.GetParagraph(nLast).GetLength());
        if (bInteractive)
        {
            m_anchor = end;
            m_caret = end;
        }
        Relayout(0, nLast, true, false);
        if (bInteractive)
        {
            RepaintNow();
            NotifyModified(true, false);
            if (bSound)
            {
                PlayUISound(L"Keyboard", 0, 0);
            }
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::InsertText");
    }
}

// ---- notifications ----

void CFxEdit::NotifyModified(bool bScroll, bool bKeepPendingFormat)
{
    m_nModified = 1;
    m_strSavedParagraph.Empty();
    if (bScroll)
    {
        ScrollToCaret(true, nullptr);
        UpdateCaret(false, bKeepPendingFormat);
    }
    if (CWnd* pTarget = GetNotifyWindow())
    {
        pTarget->PostMessage(UWM_EDITOR_MODIFIED, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
    ClosePopups();
}

void CFxEdit::NotifyStructureChanged()
{
    if (CWnd* pTarget = GetNotifyWindow())
    {
        pTarget->PostMessage(UWM_EDITOR_STRUCTURE, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

// Remembers the caret it reports, so the last announced position can be told from the current one.
void CFxEdit::NotifyCaretMoved()
{
    m_notifiedCaret = m_caret;
    if (CWnd* pTarget = GetNotifyWindow())
    {
        pTarget->PostMessage(UWM_EDITOR_CARET_MOVED, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
}

void CFxEdit::CheckAutoHeight()
{
    // The flag stops the nested call: the message is sent, not posted, so a resize by the owner
    // happens before SendMessage returns.
    if (m_nMode != FxEditModeAutoHeight || m_hWnd == nullptr || m_bInAutoHeight)
    {
        return;
    }
    RECT rect = {};
    GetWindowRect(&rect);
    // An editor without a size is skipped, and so is one that already has the required height,
    // which ends the exchange once the owner has complied.
    if (IsRectEmpty(&rect) || rect.bottom - rect.top == GetRequiredHeight())
    {
        return;
    }
    CWnd* pTarget = GetNotifyWindow();
    if (pTarget == nullptr)
    {
        return;
    }
    // An owner that resizes the editor comes back here; it is asked once.
    m_bInAutoHeight = true;
    pTarget->SendMessage(UWM_EDITOR_AUTOHEIGHT, reinterpret_cast<WPARAM>(m_hWnd), 0);
    m_bInAutoHeight = false;
}
