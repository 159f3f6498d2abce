/*
 * Walks the editor's text word by word and lets the user deal with words the dictionary rejects.
 * SpellCheck asks NextSpellWord for a word, then repeats an earlier Correct All, accepts the word,
 * or selects it and opens the dialog. The position (nParagraph, nStart, nEnd) is carried through
 * the loop, with nEnd the index of the word's last character. A replacement can change the
 * paragraph's length, so nEnd is moved by the difference before the search goes on.
 */
#include "Shared/editor/win32/FxEdit.h"

#include "Shared/controls/MsgBoxes.h"
#include "Shared/core/Language.h"
#include "Shared/core/Logger.h"
#include "Shared/core/SortedStrings.h"
#include "Shared/editor/spelling/SpellCheckerDlg.h"
#include "Shared/editor/spelling/SpellCheckerMgr.h"

#include <wctype.h>

#include <algorithm>
#include <memory>

namespace
{
const wchar_t kInvertedExclamation = 0x00A1;
const wchar_t kInvertedQuestion = 0x00BF;

bool IsLatin1(wchar_t ch)
{
    return ch <= 0xFF;
}

// Characters that end a word and may stand before one.
bool IsWordBreak(wchar_t ch)
{
    return (IsLatin1(ch) && (iswpunct(ch) || iswspace(ch))) || ch == L'=' || ch == L'_' ||
           ch == kInvertedExclamation || ch == kInvertedQuestion;
}

// Any character above 0xFF counts as a letter, whatever iswalpha says; of the Latin-1 ones only
// iswalpha's letters do.
bool IsWordLetter(wchar_t ch)
{
    return (iswalpha(ch) && ch != kInvertedExclamation && ch != kInvertedQuestion) || !IsLatin1(ch);
}

bool IsDigitInWord(wchar_t ch)
{
    return IsLatin1(ch) && iswdigit(ch);
}

bool IsInLink(const CRichTextLine& line, int nIndex)
{
    BYTE nLinkFlag = 0;
    CString strLink;
    line.GetFormatAt(nIndex, nullptr, nullptr, nullptr, nullptr, &nLinkFlag, &strLink);
    return nLinkFlag != 0 || !strLink.IsEmpty();
}

// The last index of the word starting at nStart; -1 when it holds a digit.
int FindWordEnd(const CString& strText, int nStart)
{
    const int nLength = strText.GetLength();
    int k = nStart;
    for (;;)
    {
        if (IsDigitInWord(strText[k]))
        {
            return -1;
        }
        const int nNext = k + 1;
        if (nNext >= nLength)
        {
            return k;
        }
        const wchar_t chNext = strText[nNext];
        // An apostrophe between two letters stays in the word: "don't" jumps from index 2 to 4 and
        // ends there, while "dogs'" ends at 3.
        if (chNext == L'\'' && iswalpha(strText[k]) && nNext + 1 < nLength && iswalpha(strText[nNext + 1]))
        {
            k = nNext + 1;
            continue;
        }
        if (IsWordBreak(chNext))
        {
            return k;
        }
        k = nNext;
    }
}
} // namespace

// Finds the next word at or after (nParagraph, nStart) and returns its bounds in the same
// variables; later paragraphs are searched from index 0. False means that no word is left.
bool CFxEdit::NextSpellWord(int& nParagraph, int& nStart, int& nEnd)
{
    for (; nParagraph >= 0 && nParagraph < m_layout.GetParagraphCount(); ++nParagraph, nStart = 0)
    {
        const CEditorParagraph& paragraph = m_layout.GetParagraph(nParagraph);
        const CString& strText = paragraph.GetText();
        for (int i = std::max(0, nStart); i < strText.GetLength(); ++i)
        {
            const bool bStart = IsWordLetter(strText[i]) && (i == 0 || IsWordBreak(strText[i - 1]));
            if (!bStart || IsInLink(paragraph, i))
            {
                continue;
            }
            const int nLast = FindWordEnd(strText, i);
            if (nLast < 0)
            {
                // A word with a digit is skipped whole: in "mp3s" the scan goes on at p, but no
                // later letter there follows a break.
                continue;
            }
            // One-letter words are passed over.
            if (nLast > i)
            {
                nStart = i;
                nEnd = nLast;
                return true;
            }
            i = nLast;
        }
    }
    return false;
}

void CFxEdit::ShowSpellWord(int nParagraph, int nStart, int nEnd)
{
    m_layout.GetParagraph(nParagraph).ResetLayout();
    m_anchor = EditPosition(nParagraph, nStart);
    // nEnd is inclusive but a caret stands between characters: a word at 4 to 6 is selected from 4
    // to 7.
    m_caret = EditPosition(nParagraph, nEnd + 1);
    Relayout(nParagraph, nParagraph, false, false);
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
    StartCaretFlash();
}

// Replaces the selected word; returns the length difference.
int CFxEdit::ReplaceSpellWord(int nParagraph, int nStart, int nEnd, const CString& strWord, const CString& strNew)
{
    ShowSpellWord(nParagraph, nStart, nEnd);
    const int nCount = ReplaceAll(strWord, strNew, false, false, true);
    ScrollToCaret(false, nullptr);
    RepaintNow();
    UpdateCaret(false, false);
    // "alot" replaced by "a lot" returns 1; when nothing was replaced, 0 keeps the caller's nEnd
    // on the old word.
    return nCount > 0 ? strNew.GetLength() - strWord.GetLength() : 0;
}

void CFxEdit::SpellCheck()
{
    if (m_bReadOnly || m_bPassword)
    {
        return;
    }
    try
    {
        CSpellCheckerMgr& manager = GetSpellCheckerMgr();
        CStringArray ignored;
        CStringArray changedFrom;
        CStringArray changedTo;
        int nParagraph = 0;
        int nStart = 0;
        int nEnd = 0;
        while (NextSpellWord(nParagraph, nStart, nEnd))
        {
            const CString strWord = m_layout.GetParagraph(nParagraph).GetText().Mid(nStart, nEnd - nStart + 1);
            // changedFrom and changedTo are parallel: a word changed with Correct All is replaced
            // here at later places without asking, in any letter case.
            const int nChange = FindStringNoCase(changedFrom, strWord);
            if (nChange >= 0)
            {
                nEnd += ReplaceSpellWord(nParagraph, nStart, nEnd, strWord, changedTo[nChange]);
            }
            else if (manager.IsWordCorrect(strWord) == 0 && BinarySearchStrings(ignored, strWord) < 0)
            {
                ShowSpellWord(nParagraph, nStart, nEnd);
                auto pDialog = std::make_unique<CSpellCheckerDlg>(m_pLanguage);
                const int nResult =
                    pDialog->Execute(this, m_layout.GetParagraph(nParagraph).GetText(), nStart, nEnd);
                // Taken before the dialog is destroyed; the dialog is gone before the text below
                // changes.
                const CString strCorrection = pDialog->GetCorrection();
                pDialog.reset();
                switch (nResult)
                {
                case CSpellCheckerDlg::ResultIgnore:
                    break;
                case CSpellCheckerDlg::ResultIgnoreAll:
                    // Inserted in order, as the binary search above needs a sorted list. A plain
                    // Ignore is not remembered, so the same word is asked about again.
                    InsertSortedString(ignored, strWord, true);
                    break;
                case CSpellCheckerDlg::ResultAddToDictionary:
                    manager.AddWordToDictionary(strWord);
                    break;
                case CSpellCheckerDlg::ResultCorrectAll:
                    changedFrom.Add(strWord);
                    changedTo.Add(strCorrection);
                    nEnd += ReplaceSpellWord(nParagraph, nStart, nEnd, strWord, strCorrection);
                    break;
                case CSpellCheckerDlg::ResultCorrect:
                    nEnd += ReplaceSpellWord(nParagraph, nStart, nEnd, strWord, strCorrection);
                    break;
                case CSpellCheckerDlg::ResultLanguageChanged:
                    continue; // the same word again, with the new dictionary
                default:
                    // Closing the dialog ends the whole check without the completion message.
                    return;
                }
            }
            // nEnd already includes the length change: a word at 4 to 6 replaced by four letters
            // gives 7, and the search resumes at 8.
            nStart = nEnd + 1;
        }
        const CString strDone = m_pLanguage != nullptr
                                    ? CString(m_pLanguage->GetString(L"SPELLCHECKDLG_SPELL_COMPLETE_LABEL"))
                                    : CString(L"SPELLCHECKDLG_SPELL_COMPLETE_LABEL");
        AppMessageBox(strDone, MB_ICONINFORMATION, CString(), m_pLanguage);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught in CFxEdit::SpellCheck");
    }
}
