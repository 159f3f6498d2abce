// Link, date and check-box recognition of CRichTextLine (declared with the
// paragraph; kept apart from its editing code).
#include "RichTextLine.h"

#include "Shared/core/FormatUtils.h"
#include "Shared/document/LinkRecognition.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/framework/COleDateTime.h"
#include "Shared/tree/AlarmInfo.h"

#include <cwctype>

namespace
{
bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Day number of today, taken once per process.
int GetTodayDayNumber()
{
    static const int s_nToday = static_cast<int>(static_cast<DATE>(COleDateTime::GetCurrentTime()));
    return s_nToday;
}

bool CanStartDate(LPCWSTR pszText, int k)
{
    if (!IsAsciiDigit(pszText[k]))
    {
        return false;
    }
    wchar_t chBefore = k > 0 ? pszText[k - 1] : L'\0';
    return chBefore == L'\0' || iswpunct(chBefore) != 0 || iswspace(chBefore) != 0;
}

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

void CRichTextLine::DetectUrls()
{
    bool bChanged = false;
    try
    {
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            bChanged = m_blocks[i]->ClearLink(true) || bChanged;
        }
        int nLastLink = -1;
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
                CString strAtFirst;
                CString strAtLast;
                GetFormatAt(nFirst, nullptr, nullptr, nullptr, nullptr, nullptr, &strAtFirst);
                GetFormatAt(nLast, nullptr, nullptr, nullptr, nullptr, nullptr, &strAtLast);
                if (strAtFirst.IsEmpty() && strAtLast.IsEmpty())
                {
                    SetAutoLink(nFirst, nLast);
                    bChanged = true;
                    nLastLink = nLast;
                    j = nLast + 2;
                    continue;
                }
            }
            ++j;
        }
    }
    catch (...)
    {
    }
    if (bChanged)
    {
        ResetRuns();
        Optimize();
    }
}

CString CRichTextLine::GetLinkAt(int nIndex, CString* pVisibleText, int* pFirst, int* pLast) const
{
    CString strTarget;
    int nFirst = nIndex;
    int nLast = nIndex;
    try
    {
        if (nIndex >= 0 && nIndex < GetLength())
        {
            GetFormatAt(nIndex, nullptr, nullptr, nullptr, nullptr, nullptr, &strTarget);
            auto continuesLink = [this, &strTarget](int i) {
                BYTE nFlag = 0;
                CString strLink;
                GetFormatAt(i, nullptr, nullptr, nullptr, nullptr, &nFlag, &strLink);
                return nFlag != 0 && strLink.Compare(strTarget) == 0;
            };
            while (nFirst > 0 && continuesLink(nFirst - 1))
            {
                --nFirst;
            }
            while (nLast + 1 < GetLength() && continuesLink(nLast + 1))
            {
                ++nLast;
            }
        }
    }
    catch (...)
    {
        nFirst = nLast = nIndex;
    }
    CString strVisible;
    CString strResult;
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
        const CString strTarget = *m_blocks[nBlock]->GetLink();
        auto sameOrNone = [this, &strTarget](int i) {
            const CString* pLink = m_blocks[i]->GetLink();
            return pLink == nullptr || pLink->Compare(strTarget) == 0;
        };
        int b = nBlock;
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
        m_blocks[b]->SetLink(nullptr, &strNone);
        for (int i = b + 1; i <= e; ++i)
        {
            m_blocks[i]->ClearLink(false);
        }
    }
    catch (...)
    {
    }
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
        while (k < GetLength() - 6)
        {
            if (!CanStartDate(m_strText, k))
            {
                ++k;
                continue;
            }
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
            if (nDayNumber < GetTodayDayNumber())
            {
                k = nEnd;
                continue;
            }
            InsertAttachment(k, MakeDateAlarm(nDayNumber, k));
            bInserted = true;
            k = nEnd + 1; // the text grew by the object character
        }
    }
    catch (...)
    {
    }
    return bInserted;
}

namespace
{
// One pass over the text for the first unit of any check-box text, so that
// lines without one skip the searches for every text.
bool MayHoldCheckBoxText(const CString& strText, const CheckBoxText* pTexts, int nCount)
{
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
            InsertAttachment(nPos, checkBox);
            bReplaced = true;
        }
    }
    catch (...)
    {
    }
    return bReplaced;
}
