/*
 * Finds text in the editor, both in paragraph text and in the alarms embedded in it, and marks the
 * hits. The dialog handlers and the find-again commands feed a search text to FindText, which
 * walks the paragraphs from the selection, wraps round at most once and hands the nearest hit to
 * TakeSearchHit. That either selects the hit or just scrolls to it. After a successful search the
 * callers may run HighlightSearchHits, and m_bSearchMarks remembers that marks may need clearing
 * later.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/controls/StatusMessageScope.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/StringUtils.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/editor/dialogs/FindReplaceDlg.h"
#include "Shared/themes/UISound.h"
#include "Shared/tree/AlarmInfo.h"

namespace
{
const int kSoundIntervalMs = 170;
const int kFindDefaultLimit = 10000;

} // namespace

bool CFxEdit::HasSearchText()
{
    const CPrefsBase* pPrefs = GetPrefs();
    return pPrefs != nullptr && !pPrefs->m_strFindReplDlgFindLine.IsEmpty();
}

// Looks from nStart, in the given direction, for an alarm object whose own content holds the text,
// and returns the index of its placeholder character, or -1. An out-of-range paragraph gives -1,
// and so does a start of -1, since the loop then never runs.
int CFxEdit::FindInAlarms(const CString& strText, int nParagraph, int nStart, bool bMatchCase, bool bBackwards)
{
    if (nParagraph < 0 || nParagraph >= m_layout.GetParagraphCount())
    {
        return -1;
    }
    const CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    const CString& strLine = paragraph.GetText();
    const int nStep = bBackwards ? -1 : 1;
    for (int i = nStart; i >= 0 && i < strLine.GetLength(); i += nStep)
    {
        if (strLine[i] != ObjectCharacter)
        {
            continue;
        }
        const CRichTextAttachment* pObject = paragraph.GetAttachmentAt(i);
        if (pObject != nullptr && pObject->GetType() == AttachmentTypeAlarm && pObject->GetAlarm() != nullptr &&
            pObject->GetAlarm()->FindText(strText, bMatchCase, false))
        {
            return i;
        }
    }
    return -1;
}

// Returns the nearer of the text hit and the alarm hit, or -1 when there is neither. *pObject
// tells the caller which kind won, because an alarm hit covers one character whatever the length
// of the search text.
int CFxEdit::FindInParagraph(const CString& strText, int nParagraph, int nPosition, bool bMatchCase,
                             bool bBackwards, bool* pObject)
{
    const CString& strLine = m_layout.GetParagraph(nParagraph).GetText();
    const int nText = FindSearchHit(strLine, strText, nPosition, bMatchCase, bBackwards);
    const int nAlarm = FindInAlarms(strText, nParagraph, nPosition, bMatchCase, bBackwards);
    *pObject = false;
    if (nAlarm < 0)
    {
        return nText;
    }
    // Nearer depends on direction: with text at 12 and an alarm at 7, a forward search takes 7 and
    // a backward search takes 12.
    const bool bAlarmNearer = nText < 0 || (bBackwards ? nAlarm > nText : nAlarm < nText);
    *pObject = bAlarmNearer;
    return bAlarmNearer ? nAlarm : nText;
}

// Searches one paragraph at a time, so a hit cannot span two paragraphs. Null or empty text, an
// editor without paragraphs and an exception all return false, the same as no hit.
bool CFxEdit::FindText(const CString* pText, bool bMatchCase, bool bBackwards, bool bSelect)
{
    try
    {
        if (pText == nullptr || pText->IsEmpty() || m_layout.GetParagraphCount() == 0)
        {
            return false;
        }
        EditPosition start;
        GetSelectionRange(&start, nullptr, nullptr, true);
        const int nStartParagraph = start.paragraph;
        const int nStartIndex = m_layout.GetParagraph(nStartParagraph).CaretToTextIndex(start.position);
        const int nCount = m_layout.GetParagraphCount();
        int i = nStartParagraph;
        // A selection is passed over; a bare caret is searched from forwards,
        // so a hit right at it counts.
        const bool bEmpty = m_anchor == m_caret;
        // With a hit at index 4 still selected, forward goes on from 5 and backward from 3, so
        // repeating the search does not return the same hit.
        int p = bBackwards ? nStartIndex - 1 : (bEmpty ? nStartIndex : nStartIndex + 1);
        bool bWrapped = false;
        for (;;)
        {
            bool bObject = false;
            const int nHit = FindInParagraph(*pText, i, p, bMatchCase, bBackwards, &bObject);
            if (nHit >= 0)
            {
                if (bWrapped && i == nStartParagraph && nHit >= nStartIndex)
                {
                    return false;
                }
                TakeSearchHit(i, nHit, bObject ? 1 : pText->GetLength(), bSelect);
                return true;
            }
            // Going forward through three paragraphs from paragraph 1, the order is 1, 2, 0, 1.
            // The start paragraph comes up twice because its first pass covered only the part
            // beyond the start index; the next step to 2 ends the search.
            i += bBackwards ? -1 : 1;
            if (i < 0 || i >= nCount)
            {
                if (bWrapped)
                {
                    return false;
                }
                bWrapped = true;
                i = bBackwards ? nCount - 1 : 0;
            }
            else if (bWrapped && (bBackwards ? i < nStartParagraph : i > nStartParagraph))
            {
                return false;
            }
            p = bBackwards ? m_layout.GetParagraph(i).GetLength() - 1 : 0;
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::FindText");
        return false;
    }
}

// Without bSelect the view scrolls to the hit but anchor and caret stay put, so the next FindText
// starts from the same place. nIndex and nLength are text units, not caret positions.
void CFxEdit::TakeSearchHit(int nParagraph, int nIndex, int nLength, bool bSelect)
{
    CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
    if (bSelect)
    {
        // Without a layout, caret indices are text indices; the relayout
        // turns them back.
        paragraph.ResetLayout();
        m_anchor = EditPosition(nParagraph, nIndex);
        m_caret = EditPosition(nParagraph, nIndex + nLength);
        Relayout(nParagraph, nParagraph, false, false);
        ScrollToCaret(false, nullptr);
    }
    else
    {
        const EditPosition hit(nParagraph, paragraph.TextIndexToCaret(nIndex));
        ScrollToCaret(false, &hit);
    }
    RepaintNow();
    UpdateCaret(false, false);
    StartCaretFlash();
}

// Old marks go first, so marks from an earlier search text do not linger. The result tells whether
// anything changed, and it is also true after an exception.
bool CFxEdit::HighlightSearchHits()
{
    if (!m_bSearchHighlightAllowed)
    {
        return false;
    }
    try
    {
        bool bChanged = ClearSearchHits();
        for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
        {
            // HighlightText must stay on the left of the ||. The other way round, the first change
            // would short-circuit the call for the paragraphs that follow.
            bChanged = m_layout.GetParagraph(i).HighlightText() || bChanged;
        }
        if (bChanged)
        {
            m_bSearchMarks = true;
            RepaintNow();
        }
        return bChanged;
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::HighlightSearchHits");
        return true;
    }
}

// The flag spares a walk over the paragraphs when nothing was marked. As above, ClearHighlight
// stands left of the || so that it runs for each paragraph.
bool CFxEdit::ClearSearchHits()
{
    if (!m_bSearchMarks)
    {
        return false;
    }
    bool bRemoved = false;
    for (int i = 0; i < m_layout.GetParagraphCount(); ++i)
    {
        bRemoved = m_layout.GetParagraph(i).ClearHighlight() || bRemoved;
    }
    m_bSearchMarks = false;
    if (bRemoved)
    {
        RepaintNow();
    }
    return bRemoved;
}

// Repeats the search with the text and case setting kept in the preferences, not with those of an
// open dialog. Without a stored text it plays the warning sound and returns before touching the
// focus.
bool CFxEdit::FindAgain(bool bBackwards)
{
    const CPrefsBase* pPrefs = GetPrefs();
    if (!HasSearchText() || pPrefs == nullptr)
    {
        PlayUISound(L"WarnMsg", 0, kSoundIntervalMs);
        return false;
    }
    // The inner block limits the life of the busy message to the search itself; it is gone before
    // the highlighting and the sounds.
    bool bFound = false;
    {
        CStatusMessageScope busy(MainStatusPane, GetBusyStatusText(L"MAIN_WND_STATUS_WAIT"), CString());
        const CString strText = pPrefs->m_strFindReplDlgFindLine;
        bFound = FindText(&strText, pPrefs->m_bFindReplDlgMatchCase, bBackwards, true);
    }
    if (bFound)
    {
        // A forward search keeps marks that are already shown, while a backward one builds them
        // anew.
        if (bBackwards || !m_bSearchMarks)
        {
            HighlightSearchHits();
        }
    }
    else
    {
        PlayUISound(L"InfoMsg", 0, kSoundIntervalMs);
    }
    if (m_hWnd != nullptr)
    {
        SetFocus();
    }
    return bFound;
}

bool CFxEdit::FindNext()
{
    return FindAgain(false);
}

bool CFxEdit::FindPrevious()
{
    return FindAgain(true);
}

// Handles a find request from the dialog while that stays open: the hit is only scrolled to, and
// focus goes back to the dialog. An empty text or a miss removes the marks. The result is 1 in
// each case.
LRESULT CFxEdit::OnFindNextMessage(WPARAM wParam, LPARAM)
{
    try
    {
        // The dialog may have ended before this posted message arrived: it
        // is looked up by its window, never taken as a pointer.
        CWnd* pWnd = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam));
        // FromHandlePermanent gives null for a handle no longer mapped, and dynamic_cast passes
        // null on, so one test covers a closed dialog and a window of another class.
        CFindReplaceDlg* pDialog = dynamic_cast<CFindReplaceDlg*>(pWnd);
        if (pDialog == nullptr || pDialog->GetKind() != CFindReplaceDlg::KindFind)
        {
            return 1;
        }
        CString strText;
        bool bMatchCase = false;
        pDialog->GetValues(&strText, nullptr, &bMatchCase, nullptr);
        if (!strText.IsEmpty() && FindText(&strText, bMatchCase, false, false))
        {
            HighlightSearchHits();
        }
        else
        {
            ClearSearchHits();
        }
        pDialog->SetFocus();
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnFindNextMessage");
    }
    return 1;
}

// Offers the selected text as the search default, cut down to its first line, as a search does not
// cross paragraphs.
CString CFxEdit::GetFindDefaultText()
{
    CString strSelected;
    GetSelectedText(strSelected, kFindDefaultLimit);
    return GetFirstLine(strSelected);
}

// Runs the dialog, then searches with the values it still holds after Execute returns. Here the
// hit becomes the selection, and a miss is reported in a message box. Any result other than
// ResultFind skips the search but still returns the focus to the editor.
void CFxEdit::OnFind()
{
    if (!m_bSearchHighlightAllowed || m_bPassword)
    {
        return;
    }
    try
    {
        CFindReplaceDlg dialog(m_pLanguage);
        const int nResult = dialog.Execute(this, CFindReplaceDlg::KindFind, false, GetFindDefaultText());
        if (nResult == CFindReplaceDlg::ResultFind)
        {
            CString strText;
            bool bMatchCase = false;
            dialog.GetValues(&strText, nullptr, &bMatchCase, nullptr);
            if (FindText(&strText, bMatchCase, false, true))
            {
                HighlightSearchHits();
            }
            else
            {
                AppMessageBox(CFxEdit::LocalText(m_pLanguage, L"EDITCTL_FIND_NOTFOUND"), MB_ICONINFORMATION, CString(),
                              m_pLanguage);
            }
        }
        if (m_hWnd != nullptr)
        {
            SetFocus();
        }
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::OnFind");
    }
}
