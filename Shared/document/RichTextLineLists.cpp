// Lists, numbering and horizontal lines of CRichTextLine (declared with the
// paragraph; kept apart from its editing code).
#include "RichTextLine.h"

#include "Shared/core/PrefsBase.h"
#include "Shared/document/RichTextAttachment.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace
{
// A numbered item's full stop lies before this index.
const int kNumberingDigitLimit = 9;

// The closing 0 ends the array for wcschr in IsBulletChar, so a new character has to go before it.
const wchar_t kBulletCharacters[] = {0x00B7, 0x2022, 0x25A0, 0x25A1, 0x25AA, 0x25AB, 0x25CA, 0x25CF, 0x25BA, 0x25CD,
                                     0x25CF, 0x25D8, 0x25D9, 0x25E6, 0x2666, L'*',   L'-',   L'+',   0xFFBB, 0xFFAB,
                                     L'>',   L'<',   L'_',   L'^',   L'#',   L'$',   L'&',   0x0040, L'=',   L'|',
                                     L'~',   L'?',   L'!',   L'%',   L';',   L':',   0};

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

int CountLeadingBlanks(const CString& strText)
{
    int i = 0;
    while (i < strText.GetLength() && IsBlank(strText[i]))
    {
        ++i;
    }
    return i;
}
} // namespace

const wchar_t* GetBulletCharacters()
{
    return kBulletCharacters;
}

bool IsBulletChar(wchar_t ch)
{
    const CPrefsBase* pPrefs = GetPrefs();
    // The preferred bullet counts only if the preference is exactly one character; with a longer
    // text the built-in list decides alone.
    if (pPrefs != nullptr && pPrefs->m_strRichTextBulletCharacter.GetLength() == 1 &&
        pPrefs->m_strRichTextBulletCharacter[0] == ch)
    {
        return true;
    }
    // wcschr also finds the terminating 0, so without the first test a NUL character would pass as
    // a bullet.
    return ch != 0 && std::wcschr(kBulletCharacters, ch) != nullptr;
}

// ---------------------------------------------------------------------------
// Lists and numbering

bool CRichTextLine::GetListPrefix(bool bStrict, CString* pPrefix, int* pCheckState) const
{
    // Walks over the leading blanks and lets the first other character decide. For "  - item" the
    // prefix is "  - ", four characters with the blanks on both sides of the bullet. Both outputs
    // are written even when the result is false, so the prefix may then hold a bare indent.
    CString strPrefix;
    int nCheckState = NoCheckState;
    bool bSawBlank = false;
    bool bResult = false;
    const int nLength = GetLength();
    for (int i = 0; i < nLength; ++i)
    {
        const wchar_t ch = m_strText[i];
        if (IsBlank(ch))
        {
            strPrefix.AppendChar(ch);
            bSawBlank = true;
            continue;
        }
        bool bBullet = IsBulletChar(ch);
        // An object character is a bullet only if a check box sits at that position; with another
        // attachment, or none, the state stays NoCheckState and the scan ends without a bullet.
        if (ch == ObjectCharacter)
        {
            const CRichTextAttachment* pObject = GetAttachmentAt(i);
            bBullet = pObject != nullptr && pObject->GetType() == AttachmentTypeCheckBox;
            nCheckState = bBullet ? pObject->GetCheckState() : nCheckState;
        }
        if (bBullet)
        {
            strPrefix.AppendChar(ch);
            for (++i; i < nLength && IsBlank(m_strText[i]); ++i)
            {
                strPrefix.AppendChar(m_strText[i]);
            }
            bResult = true;
        }
        break;
    }
    if (!bResult)
    {
        // Without bStrict an indent alone is enough: "  text" gives true with a prefix of two
        // blanks, whereas strict callers get false.
        bResult = !bStrict && bSawBlank;
    }
    if (pPrefix != nullptr)
    {
        *pPrefix = strPrefix;
    }
    if (pCheckState != nullptr)
    {
        *pCheckState = nCheckState;
    }
    return bResult;
}

// Accepts optional blanks, digits, a full stop and at least one white space character. "12. x"
// stops at index 2, gives the number 12 and the prefix "12. ", whereas "1.5" is refused. The
// outputs stay untouched on failure.
bool CRichTextLine::GetNumberingPrefix(CString* pPrefix, unsigned* pNumber) const
{
    const int nLength = GetLength();
    int i = CountLeadingBlanks(m_strText);
    const int nFirstDigit = i;
    unsigned nNumber = 0;
    // The limit is on the index, blanks included, so at most eight digits can pass and the number
    // cannot overflow an unsigned.
    while (i < nLength && i < kNumberingDigitLimit && m_strText[i] >= L'0' && m_strText[i] <= L'9')
    {
        nNumber = nNumber * 10 + static_cast<unsigned>(m_strText[i] - L'0');
        ++i;
    }
    if (i >= kNumberingDigitLimit || i == nFirstDigit || i + 1 >= nLength || m_strText[i] != L'.' ||
        !std::iswspace(m_strText[i + 1]))
    {
        return false;
    }
    for (++i; i < nLength && std::iswspace(m_strText[i]); ++i)
    {
    }
    if (pPrefix != nullptr)
    {
        *pPrefix = m_strText.Left(i);
    }
    if (pNumber != nullptr)
    {
        *pNumber = nNumber;
    }
    return true;
}

// Returns by how many characters the line grew, negative after a removal and 0 if nothing was done
// or an exception came up.
int CRichTextLine::ApplyListPrefix(const CRichTextLine* pPrevious, bool bRemove, int nCheckState)
{
    try
    {
        CString strPrefix;
        if (bRemove)
        {
            if (!GetListPrefix(true, &strPrefix, nullptr))
            {
                return 0;
            }
            DeleteText(0, strPrefix.GetLength());
            return -strPrefix.GetLength();
        }
        const CRichTextLine& source = pPrevious != nullptr ? *pPrevious : *this;
        int nAt = 0;
        if (!source.GetListPrefix(true, &strPrefix, nullptr) || strPrefix.IsEmpty())
        {
            const CPrefsBase* pPrefs = GetPrefs();
            // Replaces whatever GetListPrefix left in strPrefix, which may be the source's bare
            // indent; that indent is not copied but sets the insertion point.
            strPrefix = pPrefs != nullptr ? pPrefs->m_strRichTextBulletCharacter : CString(L"\x2022");
            strPrefix.AppendChar(L' ');
            nAt = CountLeadingBlanks(source.m_strText);
        }
        InsertPrefix(nAt, strPrefix, nCheckState);
        return strPrefix.GetLength();
    }
    catch (...)
    {
        // The text may already have changed when the exception came, so the derived runs are
        // dropped and rebuilt on demand.
        ResetRuns();
        return 0;
    }
}

int CRichTextLine::ApplyNumberingPrefix(const CRichTextLine* pPrevious, bool bRemove)
{
    try
    {
        CString strPrefix;
        unsigned nNumber = 0;
        if (bRemove)
        {
            if (!GetNumberingPrefix(&strPrefix, nullptr))
            {
                return 0;
            }
            DeleteText(0, strPrefix.GetLength());
            return -strPrefix.GetLength();
        }
        const CRichTextLine& source = pPrevious != nullptr ? *pPrevious : *this;
        int nAt = 0;
        if (source.GetNumberingPrefix(&strPrefix, &nNumber))
        {
            nAt = CountLeadingBlanks(strPrefix);
            int nDigitsEnd = nAt;
            while (nDigitsEnd < strPrefix.GetLength() && std::iswdigit(strPrefix[nDigitsEnd]))
            {
                ++nDigitsEnd;
            }
            CString strNumber;
            strNumber.Format(L"%u", nNumber + 1);
            // From "  9. " with nAt 2 and nDigitsEnd 3 this makes "  " + "10" + ". ", so the
            // indent and the spacing after the stop survive when the number gains a digit.
            strPrefix = strPrefix.Left(nAt) + strNumber + strPrefix.Mid(nDigitsEnd);
        }
        else
        {
            strPrefix = L"1. ";
        }
        InsertPrefix(nAt, strPrefix, NoCheckState);
        return strPrefix.GetLength();
    }
    catch (...)
    {
        ResetRuns();
        return 0;
    }
}

// Inserts a list or number prefix: object characters in it become new check
// boxes, and the prefix with the character after it gets an explicit empty
// link so that it is never recognised as one.
void CRichTextLine::InsertPrefix(int nAt, const CString& strPrefix, int nCheckState)
{
    // The position was counted in the source paragraph, whose indent may be longer than this whole
    // line.
    nAt = std::clamp(nAt, 0, GetLength());
    InsertText(nAt, strPrefix);
    for (int k = 0; k < strPrefix.GetLength(); ++k)
    {
        if (strPrefix[k] == ObjectCharacter && GetAttachmentAt(nAt + k) == nullptr)
        {
            CRichTextAttachment* pBox = new CRichTextAttachment(AttachmentTypeCheckBox);
            pBox->SetPosition(nAt + k);
            pBox->SetCheckState(nCheckState == NoCheckState ? 0 : nCheckState);
            m_objects.Add(pBox);
        }
    }
    // The new boxes were appended at the end of m_objects, so the list has to be put in order
    // again.
    SortObjectsAndBlocks();
    const CString strNoLink;
    SetLink(0, nAt + 1, &strNoLink);
}

bool CRichTextLine::IsHorizontalLine() const
{
    const CPrefsBase* pPrefs = GetPrefs();
    const CString strLine = pPrefs != nullptr ? pPrefs->m_strRichTextHorizontalLineText : CString(L"---");
    // The preference holds no NUL, so equal lengths and Compare are exact.
    if (m_strText == strLine)
    {
        return true;
    }
    // Three or more hyphens count as a line whatever the preference says: "-----" passes, while
    // "--" passes only if it is the preferred text.
    if (GetLength() < 3)
    {
        return false;
    }
    for (int i = 0; i < GetLength(); ++i)
    {
        if (m_strText[i] != L'-')
        {
            return false;
        }
    }
    return true;
}
