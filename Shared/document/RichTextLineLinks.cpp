// Link, date and check-box recognition of CRichTextLine (declared with the
// paragraph; kept apart from its editing code).
#include "RichTextLine.h"

#include "Shared/core/FormatUtils.h"
#include "Shared/document/LinkRecognition.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/tree/AlarmInfo.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace
{
bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Day number of today, taken once per process.
int GetTodayDayNumber()
{
    // The whole part of a DATE counts days, so the conversion to int drops the time and the result
    // compares directly with the day number of a parsed date.
    static const int s_nToday = static_cast<int>(static_cast<DATE>(COleDateTime::GetCurrentTime()));
    return s_nToday;
}

// A date may start only at a digit that follows the start of the text, punctuation or white space.
// In "x12" neither digit qualifies: the 1 follows a letter and the 2 follows a digit, so no date
// is taken from the middle of a word or number.
bool CanStartDate(LPCWSTR pszText, int k)
{
    if (!IsAsciiDigit(pszText[k]))
    {
        return false;
    }
    wchar_t chBefore = k > 0 ? pszText[k - 1] : L'\0';
    return chBefore == L'\0' || iswpunct(chBefore) != 0 || iswspace(chBefore) != 0;
}

// The link targets of two blocks, an absent one counting as empty.
bool SameLinkTarget(const CRichTextFormattingBlock& a, const CRichTextFormattingBlock& b)
{
    if (a.HasSameLinkText(b))
    {
        return true;
    }
    const CString* pA = a.GetLink();
    const CString* pB = b.GetLink();
    return (pA == nullptr || pA->IsEmpty()) && (pB == nullptr || pB->IsEmpty());
}

// Builds a one-time alarm for the given day at time 0.0 with no end. It is returned by value;
// InsertAttachment takes it by const reference, so the caller keeps no ownership duties.
CRichTextAttachment MakeDateAlarm(int nDayNumber, int nPosition)
{
    CRichTextAttachment object(AttachmentTypeAlarm);
    object.SetPosition(nPosition);
    CAlarmInfo* pAlarm = object.GetAlarm();
    if (pAlarm != nullptr)
    {
        pAlarm->m_bEnabled = true;
        pAlarm->m_nKind = CAlarmInfo::Once;
        pAlarm->m_dTimeOfDay = 0.0;
        pAlarm->m_nStartDay = nDayNumber;
        pAlarm->m_bHasEnd = false;
        pAlarm->m_nNumber = 0;
    }
    return object;
}
} // namespace

// An automatic link has its flag but needs no target, so only a non-empty target counts as
// explicit. DetectUrls relies on this to leave links set by hand alone.
bool CRichTextLine::HasExplicitLinkAt(int nIndex) const
{
    const int nBlock = FindLinkBlock(nIndex);
    const CString* pLink = nBlock >= 0 ? m_blocks[nBlock]->GetLink() : nullptr;
    return pLink != nullptr && !pLink->IsEmpty();
}

void CRichTextLine::DetectUrls()
{
    bool bChanged = false;
    try
    {
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            // ClearLink stands left of the || so that it runs for each block; the other way round,
            // the first change would stop the clearing. Dropping the old automatic links first
            // lets the scan start afresh after any edit.
            bChanged = m_blocks[i]->ClearLink(true) || bChanged;
        }
        int nLastLink = -1;
        // The scan looks for a digit, dot or slash inside an item and lets IsUrlAt widen nFirst
        // and nLast from there. The first and last units of the text are not tried as triggers.
        int j = 1;
        while (j < GetLength() - 1)
        {
            wchar_t ch = m_strText[j];
            bool bPhone = iswdigit(ch) != 0;
            bool bAddress = (ch == L'.' || ch == L'/' || ch == L'\\') && j > nLastLink;
            int nFirst = j;
            int nLast = j;
            if ((bPhone || bAddress) && IsUrlAt(m_strText, &nFirst, &nLast, bPhone, bAddress))
            {
                if (!HasExplicitLinkAt(nFirst) && !HasExplicitLinkAt(nLast))
                {
                    SetAutoLink(nFirst, nLast);
                    bChanged = true;
                    nLastLink = nLast;
                    // The search resumes beyond the unit that follows the item: a link over 4 to
                    // 14 continues at 16.
                    j = nLast + 2;
                    continue;
                }
                // Under an explicit link: the triggers inside the item would
                // only find it again, each at the cost of its length.
                nLastLink = std::max(nLastLink, nLast);
            }
            ++j;
        }
    }
    catch (...)
    {
    }
    // Clearing old links counts as a change too, so blocks left without attributes are tidied even
    // when no new link was found.
    if (bChanged)
    {
        ResetRuns();
        Optimize();
    }
}

// Index of the last block starting at or before the index, -1 when none.
int CRichTextLine::FindBlockAt(int nIndex) const
{
    CRichTextFormattingBlock* const* pBegin = m_blocks.GetData();
    CRichTextFormattingBlock* const* pEnd = pBegin + m_blocks.GetSize();
    // The binary search needs the blocks sorted by start. With starts 0, 5 and 9, index 7 finds
    // the third block as the first one after it, and the result is 1.
    CRichTextFormattingBlock* const* pAfter = std::upper_bound(
        pBegin, pEnd, nIndex, [](int n, const CRichTextFormattingBlock* pBlock) { return n < pBlock->GetStart(); });
    return static_cast<int>(pAfter - pBegin) - 1;
}

// Walks the stretches between block starts, not the characters, so a link
// over many blocks costs its block count plus one copy of its target.
CString CRichTextLine::GetLinkAt(int nIndex, CString* pVisibleText, int* pFirst, int* pLast) const
{
    CString strTarget;
    int nFirst = nIndex;
    int nLast = nIndex;
    try
    {
        if (nIndex >= 0 && nIndex < GetLength())
        {
            // The block whose link pair is in effect from each block's start on.
            std::vector<int> linkBlocks(static_cast<size_t>(m_blocks.GetSize()), -1);
            // Blocks are sparse, so one without a link flag continues the link pair of an earlier
            // block. With pairs on blocks 0 and 2 out of four, the table becomes 0, 0, 2, 2;
            // recording this once spares a walk back through the blocks at each step below.
            int nGoverning = -1;
            for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
            {
                nGoverning = m_blocks[i]->GetLinkFlag() != nullptr ? static_cast<int>(i) : nGoverning;
                linkBlocks[static_cast<size_t>(i)] = nGoverning;
            }
            auto linkBlockAt = [this, &linkBlocks](int nPos) -> const CRichTextFormattingBlock* {
                const int nBlock = FindBlockAt(nPos);
                const int nLink = nBlock >= 0 ? linkBlocks[static_cast<size_t>(nBlock)] : -1;
                return nLink >= 0 ? m_blocks[nLink] : nullptr;
            };
            const CRichTextFormattingBlock* pAt = linkBlockAt(nIndex);
            const CRichTextFormattingBlock noLink;
            const CRichTextFormattingBlock& target = pAt != nullptr ? *pAt : noLink;
            auto continuesLink = [&](int nPos) {
                const CRichTextFormattingBlock* pLink = linkBlockAt(nPos);
                return pLink != nullptr && *pLink->GetLinkFlag() != 0 && SameLinkTarget(target, *pLink);
            };
            // Each step jumps to a block's start on the left and to the unit before the next block
            // on the right. With blocks at 0, 5 and 12 and a link on the middle one alone, index 7
            // widens to 5 through 11.
            while (nFirst > 0 && continuesLink(nFirst - 1))
            {
                const int nBlock = FindBlockAt(nFirst - 1);
                nFirst = nBlock >= 0 ? std::max(m_blocks[nBlock]->GetStart(), 0) : 0;
            }
            while (nLast + 1 < GetLength() && continuesLink(nLast + 1))
            {
                const int nNext = FindBlockAt(nLast + 1) + 1;
                nLast = nNext < m_blocks.GetSize() ? std::min(m_blocks[nNext]->GetStart() - 1, GetLength() - 1)
                                                   : GetLength() - 1;
            }
            if (target.GetLink() != nullptr)
            {
                strTarget = *target.GetLink();
            }
        }
    }
    catch (...)
    {
        nFirst = nLast = nIndex;
    }
    CString strVisible;
    CString strResult;
    // Only a range of two or more units is reported. Otherwise the result and visible text are
    // empty and both ends return to nIndex. A link without a target of its own, such as an
    // automatic one, yields its visible text as the target.
    if (nLast > nFirst)
    {
        strVisible = m_strText.Mid(nFirst, nLast - nFirst + 1);
        strResult = strTarget.IsEmpty() ? strVisible : strTarget;
    }
    else
    {
        nFirst = nLast = nIndex;
    }
    if (pVisibleText != nullptr)
    {
        *pVisibleText = strVisible;
    }
    if (pFirst != nullptr)
    {
        *pFirst = nFirst;
    }
    if (pLast != nullptr)
    {
        *pLast = nLast;
    }
    return strResult;
}

void CRichTextLine::RemoveLinkAt(int nIndex)
{
    try
    {
        // Finds the last block at or before the index that carries a link target; the loop may
        // stop at the first later start because the blocks are sorted.
        int nBlock = -1;
        for (INT_PTR i = 0; i < m_blocks.GetSize() && m_blocks[i]->GetStart() <= nIndex; ++i)
        {
            if (m_blocks[i]->GetLink() != nullptr)
            {
                nBlock = static_cast<int>(i);
            }
        }
        if (nBlock < 0)
        {
            return;
        }
        const CRichTextFormattingBlock& target = *m_blocks[nBlock];
        auto sameOrNone = [this, &target](int i) {
            return m_blocks[i]->GetLink() == nullptr || m_blocks[i]->HasSameLinkText(target);
        };
        int b = nBlock;
        // The link may be spread over several blocks, split by other formatting. Both searches
        // pass over blocks without a target and stop at a different one, but b and e move only to
        // blocks that carry the same target.
        for (int i = nBlock - 1; i >= 0 && sameOrNone(i); --i)
        {
            b = m_blocks[i]->GetLink() != nullptr ? i : b;
        }
        int e = nBlock;
        for (int i = nBlock + 1; i < m_blocks.GetSize() && sameOrNone(i); ++i)
        {
            e = m_blocks[i]->GetLink() != nullptr ? i : e;
        }
        const CString strNone;
        // The first block gets an empty target instead of losing its link, since a block without
        // one would take over whatever link an earlier block set. The following blocks are cleared
        // and continue the empty target: for b = 2 and e = 4, block 2 is emptied and blocks 3 and
        // 4 are cleared.
        m_blocks[b]->SetLink(nullptr, &strNone);
        for (int i = b + 1; i <= e; ++i)
        {
            m_blocks[i]->ClearLink(false);
        }
    }
    catch (...)
    {
    }
    // This stands outside the try block so that a removal broken off halfway still ends with
    // normalized blocks and fresh runs.
    ResetRuns();
    Optimize();
}

void CRichTextLine::ClearLinks(bool bAutoOnly)
{
    bool bChanged = false;
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        bChanged = m_blocks[i]->ClearLink(bAutoOnly) || bChanged;
    }
    // Runs and blocks are rebuilt only after a real change, which keeps the call cheap for
    // paragraphs without links.
    if (bChanged)
    {
        ResetRuns();
        Optimize();
    }
}

bool CRichTextLine::DetectDateReminders()
{
    bool bInserted = false;
    try
    {
        const int nOrder = GetLocaleDateOrder();
        int k = 0;
        // At least seven units must remain from k on, so a text of 8 units is tried at 0 and 1.
        // The length is read anew each time because every inserted alarm makes the text longer.
        while (k < GetLength() - 6)
        {
            if (!CanStartDate(m_strText, k))
            {
                ++k;
                continue;
            }
            // Starting at k + 1 makes the scan move on even when the parser rejects the text
            // without setting an end.
            int nEnd = k + 1;
            int nYear = 0;
            int nMonth = 0;
            int nDay = 0;
            if (!ParseDateAt(m_strText, GetLength(), k, nOrder, &nEnd, &nYear, &nMonth, &nDay))
            {
                k = nEnd;
                continue;
            }
            int nDayNumber = static_cast<int>(static_cast<DATE>(COleDateTime(nYear, nMonth, nDay, 0, 0, 0)));
            // Only days before today are passed over; a date of today still gets its alarm.
            if (nDayNumber < GetTodayDayNumber())
            {
                k = nEnd;
                continue;
            }
            // The alarm goes directly in front of the date, which moves the date one unit to the
            // right.
            InsertAttachment(k, MakeDateAlarm(nDayNumber, k));
            bInserted = true;
            k = nEnd + 1; // the text grew by the object character
        }
    }
    catch (...)
    {
    }
    // Alarms inserted before an exception stay in the text, and the result still reports them.
    return bInserted;
}

namespace
{
// One pass over the text for the first unit of any check-box text, so that
// lines without one skip the searches for every text.
bool MayHoldCheckBoxText(const CString& strText, const CheckBoxText* pTexts, int nCount)
{
    // A hit only means that a full search is worthwhile. A miss is certain, because no check-box
    // text can occur without its first unit.
    for (int nPos = 0; nPos < strText.GetLength(); ++nPos)
    {
        wchar_t ch = strText.GetString()[nPos];
        for (int i = 0; i < nCount; ++i)
        {
            if (pTexts[i].pszText[0] == ch)
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace

bool CRichTextLine::ConvertCheckBoxText()
{
    bool bReplaced = false;
    try
    {
        int nCount = 0;
        const CheckBoxText* pTexts = GetCheckBoxTexts(&nCount);
        if (!MayHoldCheckBoxText(m_strText, pTexts, nCount))
        {
            return false;
        }
        // Each pass replaces one occurrence and searches again from the start, since the edit has
        // moved the positions behind it. The texts are tried in table order, so all occurrences of
        // an earlier entry are replaced before a later entry gets its turn.
        for (;;)
        {
            int nPos = -1;
            int i = 0;
            for (; i < nCount; ++i)
            {
                nPos = m_strText.Find(pTexts[i].pszText);
                if (nPos >= 0)
                {
                    break;
                }
            }
            if (nPos < 0)
            {
                break;
            }
            // The length is kept to tell whether DeleteText really removed the text; without that
            // test a failed deletion would make this loop endless.
            const int nLength = GetLength();
            const int nTextLength = static_cast<int>(wcslen(pTexts[i].pszText));
            DeleteText(nPos, nTextLength);
            if (GetLength() != nLength - nTextLength)
            {
                break; // the edit failed: stop rather than find the same text again
            }
            CRichTextAttachment checkBox(AttachmentTypeCheckBox);
            checkBox.SetCheckState(pTexts[i].nState);
            checkBox.SetPosition(nPos);
            // The check box takes the place of the deleted text: a text of 3 units at 5 gives way
            // to one object character at 5, and the line becomes 2 units shorter.
            InsertAttachment(nPos, checkBox);
            bReplaced = true;
        }
    }
    catch (...)
    {
    }
    return bReplaced;
}
