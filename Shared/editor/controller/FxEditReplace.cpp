#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextLine.h"
#include "Shared/editor/dialogs/FindReplaceDlg.h"

namespace
{
} // namespace

int CFxEdit::ReplaceAll(const CString& strFind, const CString& strReplace, bool bMatchCase, bool bAll,
                        bool bInSelection)
{
    if (strFind.IsEmpty() || m_bReadOnly || m_layout.GetParagraphCount() == 0)
    {
        return 0;
    }
    try
    {
        int nFirst = 0;
        int nFrom = 0;
        int nLast = m_layout.GetParagraphCount() - 1;
        int nEnd = m_layout.GetParagraph(nLast).GetLength();
        bool bCells = false;
        if (bInSelection)
        {
            EditPosition start;
            EditPosition end;
            GetSelectionRange(&start, &end, &bCells, true);
            nFirst = start.paragraph;
            nFrom = m_layout.GetParagraph(nFirst).CaretToTextIndex(start.position);
            nLast = end.paragraph;
            nEnd = m_layout.GetParagraph(nLast).CaretToTextIndex(end.position);
        }
        int nCount = 0;
        for (int i = nFirst; i <= nLast; ++i)
        {
            if (bInSelection && bCells && !IsParagraphInSelectedCells(i, nullptr))
            {
                continue;
            }
            int* pEnd = i == nLast ? &nEnd : nullptr;
            const int nMade = ReplaceInParagraph(i, i == nFirst ? nFrom : 0, pEnd, strFind, strReplace, bMatchCase,
                                                 bAll);
            nCount += nMade;
            if (!bAll && nMade > 0)
            {
                break;
            }
        }
        if (nCount > 0)
        {
            Relayout(nFirst, nLast, true, false);
            RepaintNow();
            NotifyModified(true, false);
            UpdateCaret(false, false);
            StartCaretFlash();
        }
        return nCount;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::ReplaceAll");
        return 0;
    }
}

// Replaces hits starting at or after nFrom (and, with pEnd, ending at or
// before *pEnd, which moves with the replacements), each as one undo step.
int CFxEdit::ReplaceInParagraph(int nParagraph, int nFrom, int* pEnd, const CString& strFind,
                                const CString& strReplace, bool bMatchCase, bool bAll)
{
    const CString strLabel = CFxEdit::LocalText(m_pLanguage, L"EDITCTL_UNDO_REPLACEMENT");
    const int nShift = strReplace.GetLength() - strFind.GetLength();
    int nCount = 0;
    int nPosition = nFrom;
    for (;;)
    {
        CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
        const int nHit = FindSearchHit(paragraph.GetText(), strFind, nPosition, bMatchCase, false);
        if (nHit < 0 || (pEnd != nullptr && nHit + strFind.GetLength() > *pEnd))
        {
            return nCount;
        }
        if (pEnd != nullptr)
        {
            *pEnd += nShift;
        }
        // Without a layout, caret indices are text indices.
        paragraph.ResetLayout();
        m_anchor = EditPosition(nParagraph, nHit);
        m_caret = m_anchor;
        CRichTextLine line(paragraph);
        line.DeleteText(nHit, strFind.GetLength());
        line.InsertText(nHit, strReplace);
        m_undo.OpenStep(strLabel);
        m_undo.AddChange(nParagraph, paragraph, line);
        ReplaceParagraphLine(nParagraph, line);
        m_undo.CloseStep();
        nPosition = nHit + strReplace.GetLength();
        ++nCount;
        if (!bAll)
        {
            return nCount;
        }
    }
}

void CFxEdit::OnReplace()
{
    if (!m_bSearchHighlightAllowed || m_bPassword || m_bReadOnly)
    {
        return;
    }
    try
    {
        const bool bInSelection = m_anchor != m_caret;
        CFindReplaceDlg dialog(m_pLanguage);
        const int nResult = dialog.Execute(this, CFindReplaceDlg::KindReplace, bInSelection, GetFindDefaultText());
        if (nResult != CFindReplaceDlg::ResultReplace && nResult != CFindReplaceDlg::ResultReplaceAll)
        {
            if (m_hWnd != nullptr)
            {
                SetFocus();
            }
            return;
        }
        CString strFind;
        CString strReplace;
        bool bMatchCase = false;
        bool bSelection = false;
        dialog.GetValues(&strFind, &strReplace, &bMatchCase, &bSelection);
        const bool bAll = nResult == CFindReplaceDlg::ResultReplaceAll;
        const int nCount = ReplaceAll(strFind, strReplace, bMatchCase, bAll, bSelection);
        CString strMessage;
        if (bAll)
        {
            strMessage = CFxEdit::LocalText(m_pLanguage, L"EDITCTL_REPLACEMENT_INFO");
            const int nTag = strMessage.Find(L"^N");
            if (nTag >= 0 && strMessage.Find(L"^N", nTag + 1) < 0)
            {
                CString strCount;
                strCount.Format(L"%d", nCount);
                strMessage.Replace(L"^N", strCount);
            }
        }
        else if (nCount == 0)
        {
            strMessage = CFxEdit::LocalText(m_pLanguage, L"EDITCTL_FIND_NOTFOUND");
        }
        if (!strMessage.IsEmpty())
        {
            AppMessageBox(strMessage, MB_ICONINFORMATION, CString(), m_pLanguage);
        }
        if (m_hWnd != nullptr)
        {
            SetFocus();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnReplace");
    }
}
