#include "RichTextLine.h"

#include "Shared/core/Color.h"
#include "Shared/core/Logger.h"
#include "Shared/core/MirroredLayout.h"
#include "Shared/core/PrefsBase.h"
#include "Shared/core/TextSearch.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"
#include "Shared/themes/FontCache.h"
#include "Shared/themes/InstalledFontList.h"
#include "Shared/themes/Skin.h"
#include "Shared/tree/AlarmInfo.h"
#include "Shared/tree/AlarmInfoArray.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <optional>

const wchar_t LinkTrailerMarker[LinkTrailerMarkerLength] = {
    0x1BAC, 0x0051, 0x0055, 0x0049, 0x004C, 0x004C, 0x005F, 0x004C, 0x004E, 0x004B, 0x005F, 0x0054,
    0x0052, 0x0041, 0x0049, 0x004C, 0xFE87, 0xDE77, 0x0977, 0x0B84, 0x1347, 0x31A1, 0x31A4, 0x001B};

// Effective attributes captured at one index, kept as a block.
struct CRichTextLine::SavedFormat
{
    CRichTextFormattingBlock block;
};

namespace
{
const WORD kMaxVersion = 100;
const LONGLONG kLineMemory = 368;
const LONGLONG kObjectMemory = 80;
const LONGLONG kBlockMemory = 72;
// Smallest archive of an object (common fields) and of a block.
const ULONGLONG kMinObjectBytes = 176;
const ULONGLONG kMinBlockBytes = 7;
const int kNumberingDigitLimit = 9;
const int kMaxFontHeight = 300;
// Count entry "[%012d]" and the fixed parts of an entry "[%012d|%012d|...]".
const int kTrailerCountLength = 14;
const int kTrailerEntryTargetOffset = 27;
const int kTrailerEntryFixedLength = 28;

enum FontModification
{
    FontModSize,
    FontModFace,
    FontModGrow,
    FontModShrink
};

const wchar_t kBulletCharacters[] = {0x00B7, 0x2022, 0x25A0, 0x25A1, 0x25AA, 0x25AB, 0x25CA, 0x25CF, 0x25BA, 0x25CD,
                                     0x25CF, 0x25D8, 0x25D9, 0x25E6, 0x2666, L'*',   L'-',   L'+',   0xFFBB, 0xFFAB,
                                     L'>',   L'<',   L'_',   L'^',   L'#',   L'$',   L'&',   0x0040, L'=',   L'|',
                                     L'~',   L'?',   L'!',   L'%',   L';',   L':',   0};

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

bool SameText(const CString& a, const CString& b)
{
    const int nLength = a.GetLength();
    return nLength == b.GetLength() &&
           std::memcmp(a.GetString(), b.GetString(), static_cast<size_t>(nLength) * sizeof(wchar_t)) == 0;
}

CString LinkTextOf(const CRichTextFormattingBlock& block)
{
    const CString* pLink = block.GetLink();
    return pLink != nullptr ? *pLink : CString();
}

bool BlockCarriesLink(const CRichTextFormattingBlock& block)
{
    const BYTE* pFlag = block.GetLinkFlag();
    return pFlag != nullptr && *pFlag != 0;
}

bool BlockStartLess(const CRichTextFormattingBlock* a, const CRichTextFormattingBlock* b)
{
    return a->GetStart() < b->GetStart();
}

bool ObjectPositionLess(const CRichTextAttachment* a, const CRichTextAttachment* b)
{
    return a->GetPosition() < b->GetPosition();
}

// Copies the link pair of a block as it is stored in it (not derived).
void CopyLinkPair(const CRichTextFormattingBlock& from, CRichTextFormattingBlock& to)
{
    const CString* pLink = from.GetLink();
    if (pLink != nullptr)
    {
        to.SetLink(nullptr, pLink);
        return;
    }
    to.SetLink(from.GetLinkFlag(), nullptr);
}

// Fills the attributes that the later block lacks from the earlier one.
void FillMissingAttributes(const CRichTextFormattingBlock& earlier, CRichTextFormattingBlock& later)
{
    if (later.GetFont() == nullptr && earlier.GetFont() != nullptr)
    {
        later.SetFont(earlier.GetFont());
    }
    if (later.GetTextColor() == nullptr && earlier.GetTextColor() != nullptr)
    {
        later.SetTextColor(earlier.GetTextColor());
    }
    if (later.GetBackColor(false) == nullptr && earlier.GetBackColor(false) != nullptr)
    {
        later.SetBackColor(earlier.GetBackColor(false));
    }
    if (later.GetHighlightColor() == nullptr && earlier.GetHighlightColor() != nullptr)
    {
        later.SetHighlightColor(earlier.GetHighlightColor());
    }
    if (later.GetImportTag() == nullptr && earlier.GetImportTag() != nullptr)
    {
        later.SetImportTag(earlier.GetImportTag());
    }
    if (later.GetLinkFlag() == nullptr && earlier.GetLinkFlag() != nullptr)
    {
        CopyLinkPair(earlier, later);
    }
}

// Whether the first block carries anything that needs an explicit font.
bool HasNonDefaultAttribute(const CRichTextFormattingBlock& block)
{
    const COLORREF* pText = block.GetTextColor();
    const COLORREF* pBack = block.GetBackColor(false);
    const COLORREF* pHighlight = block.GetHighlightColor();
    const CString* pLink = block.GetLink();
    const BYTE* pFlag = block.GetLinkFlag();
    return (pText != nullptr && *pText != GetDefaultTextColor()) || (pBack != nullptr && *pBack != DefaultColor) ||
           (pHighlight != nullptr && *pHighlight != DefaultColor) || (pFlag != nullptr && *pFlag != 0) ||
           (pLink != nullptr && !pLink->IsEmpty());
}

// Last value seen of each attribute while a block list is walked.
struct SeenAttributes
{
    std::optional<LOGFONTW> font;
    std::optional<COLORREF> textColor;
    std::optional<COLORREF> backColor;
    std::optional<COLORREF> highlightColor;
    bool bLink = false;
    BYTE nLinkFlag = 0;
    CString strLink;
};

bool DropRedundantColor(std::optional<COLORREF>& seen, const COLORREF* pValue)
{
    if (pValue == nullptr)
    {
        return false;
    }
    if (seen.has_value() && *seen == *pValue)
    {
        return true;
    }
    seen = *pValue;
    return false;
}

bool DropRedundantAttributes(SeenAttributes& seen, CRichTextFormattingBlock& block)
{
    bool bChanged = false;
    const LOGFONTW* pFont = block.GetFont();
    if (pFont != nullptr)
    {
        if (seen.font.has_value() && CompareLogFont(*seen.font, *pFont) == 0)
        {
            block.RemoveFont();
            bChanged = true;
        }
        else
        {
            seen.font = *pFont;
        }
    }
    if (DropRedundantColor(seen.textColor, block.GetTextColor()))
    {
        block.RemoveTextColor();
        bChanged = true;
    }
    if (DropRedundantColor(seen.backColor, block.GetBackColor(false)))
    {
        block.RemoveBackColor();
        bChanged = true;
    }
    if (DropRedundantColor(seen.highlightColor, block.GetHighlightColor()))
    {
        block.RemoveHighlightColor();
        bChanged = true;
    }
    const BYTE* pFlag = block.GetLinkFlag();
    if (pFlag != nullptr)
    {
        CString strLink = LinkTextOf(block);
        if (seen.bLink && seen.nLinkFlag == *pFlag && SameText(seen.strLink, strLink))
        {
            block.ClearLink(false);
            bChanged = true;
        }
        else
        {
            seen.bLink = true;
            seen.nLinkFlag = *pFlag;
            seen.strLink = strLink;
        }
    }
    return bChanged;
}

void ModifyLogFont(LOGFONTW& lf, int nMode, int nValue, LPCWSTR pszFace, const CInstalledFontList* pFonts)
{
    switch (nMode)
    {
    case FontModSize:
        if (std::abs(lf.lfHeight) != std::abs(nValue))
        {
            lf.lfHeight = -std::abs(nValue);
        }
        break;
    case FontModFace:
        if (pFonts != nullptr && pszFace != nullptr)
        {
            pFonts->ApplyToLogFont(lf, pszFace);
        }
        break;
    default:
        lf.lfHeight = StepFontHeight(lf.lfHeight, nMode == FontModGrow);
        break;
    }
}

// Decimal number with an optional sign at nPos, bounded by the text and
// saturated; non-digits end it.
int ParseTrailerNumber(const CString& strText, int nPos)
{
    const int nLength = strText.GetLength();
    bool bNegative = false;
    if (nPos < nLength && (strText[nPos] == L'-' || strText[nPos] == L'+'))
    {
        bNegative = strText[nPos] == L'-';
        ++nPos;
    }
    long long nValue = 0;
    for (; nPos < nLength && strText[nPos] >= L'0' && strText[nPos] <= L'9'; ++nPos)
    {
        nValue = std::min<long long>(nValue * 10 + (strText[nPos] - L'0'), INT_MAX);
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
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

const CPrefsBase* Prefs()
{
    return GetPrefs();
}

// Skin colour, or a stand-in while no skin is loaded.
COLORREF SkinColorOr(int nIndex, COLORREF crFallback)
{
    const CSkin* pSkin = CSkin::GetSkin();
    return pSkin != nullptr ? pSkin->GetColor(nIndex) : crFallback;
}
} // namespace

int GetDefaultAlignment()
{
    return IsMirroredLayout(false) ? LineAlignRight : LineAlignLeft;
}

const wchar_t* GetBulletCharacters()
{
    return kBulletCharacters;
}

bool IsBulletChar(wchar_t ch)
{
    const CPrefsBase* pPrefs = Prefs();
    if (pPrefs != nullptr && pPrefs->m_strRichTextBulletCharacter.GetLength() == 1 &&
        pPrefs->m_strRichTextBulletCharacter[0] == ch)
    {
        return true;
    }
    return ch != 0 && std::wcschr(kBulletCharacters, ch) != nullptr;
}

int StepFontHeight(int nHeight, bool bGrow)
{
    const int m = std::abs(nHeight);
    const int nGrow = bGrow ? 1 : 0;
    int nStep = std::min(m / 9, 10);
    if (m + nGrow <= 12)
    {
        nStep = 1;
    }
    else if (m + 2 * nGrow <= 28)
    {
        nStep = 2;
    }
    int nResult = nHeight;
    if (bGrow)
    {
        if (nHeight == 0)
        {
            nResult = -nStep;
        }
        else if (m < kMaxFontHeight)
        {
            nResult = m + nStep;
        }
    }
    else if (m > 1)
    {
        nResult = m - nStep;
    }
    return nResult >= 1 && nResult <= kMaxFontHeight ? nResult : nHeight;
}

// ---------------------------------------------------------------------------
// Construction and whole-paragraph operations

CRichTextLine::CRichTextLine() : m_nAlignment(GetDefaultAlignment())
{
    SetDefaultBlock();
}

CRichTextLine::CRichTextLine(const CRichTextLine& src) : m_nAlignment(src.m_nAlignment)
{
    CopyFrom(src);
}

CRichTextLine& CRichTextLine::operator=(const CRichTextLine& src)
{
    if (this != &src)
    {
        FreeObjects();
        FreeBlocks();
        CopyFrom(src);
    }
    return *this;
}

CRichTextLine::~CRichTextLine()
{
    FreeObjects();
    FreeBlocks();
}

void CRichTextLine::CopyFrom(const CRichTextLine& src)
{
    m_strText = src.m_strText;
    m_nAlignment = src.m_nAlignment;
    m_objects.SetSize(0, src.m_objects.GetSize());
    for (INT_PTR i = 0; i < src.m_objects.GetSize(); ++i)
    {
        m_objects.Add(new CRichTextAttachment(*src.m_objects[i]));
    }
    m_blocks.SetSize(0, src.m_blocks.GetSize());
    for (INT_PTR i = 0; i < src.m_blocks.GetSize(); ++i)
    {
        m_blocks.Add(new CRichTextFormattingBlock(*src.m_blocks[i]));
    }
    if (!m_blocks.IsEmpty() && m_blocks[0]->GetFont() == nullptr)
    {
        m_blocks[0]->SetFont(GetDefaultFont());
    }
    ResetRuns();
}

void CRichTextLine::FreeObjects()
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        delete m_objects[i];
    }
    m_objects.RemoveAll();
}

void CRichTextLine::FreeBlocks()
{
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        delete m_blocks[i];
    }
    m_blocks.RemoveAll();
}

void CRichTextLine::SetDefaultBlock()
{
    FreeBlocks();
    CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
    pBlock->SetStart(0);
    pBlock->SetFont(GetDefaultFont());
    m_blocks.Add(pBlock);
    ResetRuns();
}

bool CRichTextLine::IsEqual(const CRichTextLine& other) const
{
    if (m_nAlignment != other.m_nAlignment || !SameText(m_strText, other.m_strText) ||
        m_objects.GetSize() != other.m_objects.GetSize() || m_blocks.GetSize() != other.m_blocks.GetSize())
    {
        return false;
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        if (!m_objects[i]->IsEqual(*other.m_objects[i]))
        {
            return false;
        }
    }
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        if (!m_blocks[i]->IsEqual(*other.m_blocks[i]))
        {
            return false;
        }
    }
    return true;
}

LONGLONG CRichTextLine::GetMemorySize() const
{
    LONGLONG nSize = kLineMemory + 2LL * m_strText.GetLength();
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        nSize += kObjectMemory + m_objects[i]->GetMemorySize();
    }
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        nSize += kBlockMemory + m_blocks[i]->GetMemorySize();
    }
    return nSize;
}

void CRichTextLine::CopyWithoutObjects(CRichTextLine& dest) const
{
    if (&dest == this)
    {
        return;
    }
    dest.FreeObjects();
    dest.FreeBlocks();
    dest.m_strText = m_strText;
    dest.m_strText.Replace(ObjectCharacter, L' ');
    dest.m_nAlignment = m_nAlignment;
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        dest.m_blocks.Add(new CRichTextFormattingBlock(*m_blocks[i]));
    }
    dest.ResetRuns();
}

void CRichTextLine::ApplyFormatOf(const CRichTextLine& other)
{
    COLORREF crText = 0;
    COLORREF crBack = 0;
    const LOGFONTW* pFont = nullptr;
    other.GetFormatAt(0, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
    CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
    pBlock->SetStart(0);
    pBlock->SetFont(pFont);
    pBlock->SetTextColor(&crText);
    pBlock->SetBackColor(&crBack);
    FreeBlocks();
    m_blocks.Add(pBlock);
    Optimize();
}

// ---------------------------------------------------------------------------
// Text editing

void CRichTextLine::SetText(const CString& strText, bool bClearAll, bool bDetectDates, bool* pDateAdded,
                            bool bConvertCheckBoxText)
{
    try
    {
        if (bClearAll)
        {
            FreeObjects();
            FreeBlocks();
        }
        m_strText = strText;
        ResetRuns();
        if (bConvertCheckBoxText)
        {
            ConvertCheckBoxText();
        }
        if (bDetectDates && DetectDateReminders() && pDateAdded != nullptr)
        {
            *pDateAdded = true;
        }
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::SetPlainText(LPCWSTR pch, int nCount)
{
    FreeObjects();
    FreeBlocks();
    m_strText = (pch != nullptr && nCount > 0) ? CString(pch, nCount) : CString();
    Optimize();
}

void CRichTextLine::InsertText(int nPos, const CString& strText)
{
    if (strText.IsEmpty())
    {
        return;
    }
    try
    {
        nPos = std::clamp(nPos, 0, GetLength());
        CString strNew = m_strText.Left(nPos);
        strNew.Append(strText);
        strNew.Append(m_strText.GetString() + nPos, GetLength() - nPos);
        m_strText = strNew;
        Shift(nPos, strText.GetLength());
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::DeleteText(int nPos, int nCount)
{
    nPos = std::clamp(nPos, 0, GetLength());
    nCount = std::min(nCount, GetLength() - nPos);
    if (nCount <= 0)
    {
        return;
    }
    try
    {
        m_strText.Delete(nPos, nCount);
        Shift(nPos + nCount, -nCount);
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::Shift(int nPos, int nCount)
{
    SavedFormat format;
    CaptureFormat(std::max(nPos, 0), format);
    const int nNewStart = std::max(nPos + nCount, 0);
    if (nCount < 0)
    {
        for (INT_PTR i = m_objects.GetSize() - 1; i >= 0; --i)
        {
            const int nObjPos = m_objects[i]->GetPosition();
            if (nObjPos >= nPos + nCount && nObjPos <= nPos - 1)
            {
                delete m_objects[i];
                m_objects.RemoveAt(i);
            }
        }
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            const int nStart = m_blocks[i]->GetStart();
            if (nStart > nPos + nCount && nStart <= nPos - 1)
            {
                m_blocks[i]->SetStart(nNewStart);
            }
        }
    }
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        const int nStart = m_blocks[i]->GetStart();
        if (nStart >= nPos && nStart != 0)
        {
            m_blocks[i]->SetStart(std::max(nStart + nCount, 0));
        }
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const int nObjPos = m_objects[i]->GetPosition();
        if (nObjPos >= nPos)
        {
            m_objects[i]->SetPosition(std::max(nObjPos + nCount, 0));
        }
    }
    InsertBlockCopy(nNewStart, format);
    SortObjectsAndBlocks();
    Optimize();
}

// Font, text, back and highlight colour in effect at the index.
void CRichTextLine::CaptureFormat(int nIndex, SavedFormat& format) const
{
    COLORREF crText = 0;
    COLORREF crBack = 0;
    COLORREF crHighlight = 0;
    const LOGFONTW* pFont = nullptr;
    GetFormatAt(nIndex, &crText, &crBack, &crHighlight, &pFont, nullptr, nullptr);
    format.block.SetFont(pFont);
    format.block.SetTextColor(&crText);
    format.block.SetBackColor(&crBack);
    format.block.SetHighlightColor(&crHighlight);
}

// Inserts a copy after every block with a start at or before nStart, so that
// it wins over them in the normal form.
void CRichTextLine::InsertBlockCopy(int nStart, const SavedFormat& format)
{
    CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock(format.block);
    pBlock->SetStart(nStart);
    INT_PTR nAt = m_blocks.GetSize();
    while (nAt > 0 && m_blocks[nAt - 1]->GetStart() > nStart)
    {
        --nAt;
    }
    m_blocks.InsertAt(nAt, pBlock);
}

void CRichTextLine::Join(const CRichTextLine& first, const CRichTextLine& second)
{
    try
    {
        const CRichTextLine firstCopy(first);
        const CRichTextLine secondCopy(second);
        *this = firstCopy;
        const int nLength = firstCopy.GetLength();
        if (firstCopy.m_strText.IsEmpty())
        {
            m_nAlignment = secondCopy.m_nAlignment;
        }
        for (INT_PTR i = m_blocks.GetSize() - 1; i >= 0; --i)
        {
            if (m_blocks[i]->GetStart() >= nLength)
            {
                delete m_blocks[i];
                m_blocks.RemoveAt(i);
            }
        }
        CRichTextFormattingBlock* pSeparator = new CRichTextFormattingBlock();
        const COLORREF crText = GetDefaultTextColor();
        pSeparator->SetStart(nLength);
        pSeparator->SetFont(GetDefaultFont());
        pSeparator->SetTextColor(&crText);
        pSeparator->SetBackColor(&DefaultColor);
        m_blocks.Add(pSeparator);
        m_strText.Append(secondCopy.m_strText);
        for (INT_PTR i = 0; i < secondCopy.m_blocks.GetSize(); ++i)
        {
            CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock(*secondCopy.m_blocks[i]);
            pBlock->SetStart(pBlock->GetStart() + nLength);
            m_blocks.Add(pBlock);
        }
        for (INT_PTR i = 0; i < secondCopy.m_objects.GetSize(); ++i)
        {
            CRichTextAttachment* pObject = new CRichTextAttachment(*secondCopy.m_objects[i]);
            pObject->SetPosition(pObject->GetPosition() + nLength);
            m_objects.Add(pObject);
        }
        SortObjectsAndBlocks();
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::SplitAt(int nPos, CRichTextLine& tail)
{
    if (&tail == this)
    {
        return;
    }
    nPos = std::clamp(nPos, 0, GetLength());
    tail = *this;
    tail.DeleteText(0, nPos);
    DeleteText(nPos, GetLength() - nPos);
}

int CRichTextLine::SetAlignment(int nAlignment)
{
    m_nAlignment = std::clamp(nAlignment, static_cast<int>(LineAlignLeft), static_cast<int>(LineAlignRight));
    return m_nAlignment;
}

// ---------------------------------------------------------------------------
// Attributes of ranges

void CRichTextLine::SetRangeAttributes(int nFrom, int nTo, const RangeAttributes& attrs)
{
    nFrom = std::max(nFrom, 0);
    if (nTo < nFrom)
    {
        return;
    }
    try
    {
        const bool bRestore = nTo + 1 < GetLength();
        CRichTextFormattingBlock restore;
        if (bRestore)
        {
            CaptureRestoreValues(nTo + 1, attrs, restore);
        }
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            CRichTextFormattingBlock& block = *m_blocks[i];
            if (block.GetStart() >= nFrom && block.GetStart() <= nTo)
            {
                ApplyRangeValues(attrs, block, true);
            }
        }
        if (bRestore)
        {
            SavedFormat format;
            format.block = restore;
            InsertBlockCopy(nTo + 1, format);
        }
        SavedFormat newValues;
        ApplyRangeValues(attrs, newValues.block, false);
        InsertBlockCopy(nFrom, newValues);
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

// The values of exactly the attributes being set, as in effect at the index.
void CRichTextLine::CaptureRestoreValues(int nIndex, const RangeAttributes& attrs,
                                         CRichTextFormattingBlock& restore) const
{
    COLORREF crText = 0;
    COLORREF crBack = 0;
    COLORREF crHighlight = 0;
    const LOGFONTW* pFont = nullptr;
    GetFormatAt(nIndex, &crText, &crBack, &crHighlight, &pFont, nullptr, nullptr);
    restore.SetTextColor(attrs.pTextColor != nullptr ? &crText : nullptr);
    restore.SetBackColor(attrs.pBackColor != nullptr ? &crBack : nullptr);
    restore.SetHighlightColor(attrs.pHighlightColor != nullptr ? &crHighlight : nullptr);
    restore.SetFont(attrs.pFont != nullptr ? pFont : nullptr);
    if (!attrs.bSetLink)
    {
        return;
    }
    const int nLinkBlock = FindLinkBlock(nIndex);
    if (nLinkBlock >= 0)
    {
        CopyLinkPair(*m_blocks[nLinkBlock], restore);
    }
    else if (attrs.pLinkTarget == nullptr && attrs.pAutoLinkFlag != nullptr)
    {
        // An automatic link is never stored, so its end need not be either.
        const BYTE nOff = 0;
        restore.SetLink(&nOff, nullptr);
    }
    else
    {
        const CString strNone;
        restore.SetLink(nullptr, &strNone);
    }
}

// Sets (or, with bRemove, removes) the attributes named by attrs on the block;
// the link pair is always overwritten with the new values.
void CRichTextLine::ApplyRangeValues(const RangeAttributes& attrs, CRichTextFormattingBlock& block, bool bRemove)
{
    if (attrs.pTextColor != nullptr)
    {
        block.SetTextColor(bRemove ? nullptr : attrs.pTextColor);
    }
    if (attrs.pBackColor != nullptr)
    {
        block.SetBackColor(bRemove ? nullptr : attrs.pBackColor);
    }
    if (attrs.pHighlightColor != nullptr)
    {
        block.SetHighlightColor(bRemove ? nullptr : attrs.pHighlightColor);
    }
    if (attrs.pFont != nullptr)
    {
        block.SetFont(bRemove ? nullptr : attrs.pFont);
    }
    if (attrs.bSetLink)
    {
        block.SetLink(attrs.pAutoLinkFlag, attrs.pLinkTarget);
    }
}

void CRichTextLine::SetTextColor(int nFrom, int nTo, COLORREF cr)
{
    RangeAttributes attrs;
    attrs.pTextColor = &cr;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetBackColor(int nFrom, int nTo, COLORREF cr)
{
    RangeAttributes attrs;
    attrs.pBackColor = &cr;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetHighlightColor(int nFrom, int nTo, COLORREF cr)
{
    RangeAttributes attrs;
    attrs.pHighlightColor = &cr;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetFont(int nFrom, int nTo, const LOGFONTW* pFont)
{
    if (pFont == nullptr)
    {
        return;
    }
    RangeAttributes attrs;
    attrs.pFont = pFont;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetLink(int nFrom, int nTo, const CString* pTarget)
{
    const CString strEmpty;
    RangeAttributes attrs;
    attrs.bSetLink = true;
    attrs.pLinkTarget = pTarget != nullptr ? pTarget : &strEmpty;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetAutoLink(int nFrom, int nTo)
{
    const BYTE nOn = 1;
    RangeAttributes attrs;
    attrs.bSetLink = true;
    attrs.pAutoLinkFlag = &nOn;
    SetRangeAttributes(nFrom, nTo, attrs);
}

void CRichTextLine::SetFontSize(int nFrom, int nTo, int nSize)
{
    ModifyFonts(nFrom, nTo, FontModSize, nSize, nullptr);
}

void CRichTextLine::SetFontFace(int nFrom, int nTo, LPCWSTR pszFace)
{
    ModifyFonts(nFrom, nTo, FontModFace, 0, pszFace);
}

void CRichTextLine::GrowFont(int nFrom, int nTo)
{
    ModifyFonts(nFrom, nTo, FontModGrow, 0, nullptr);
}

void CRichTextLine::ShrinkFont(int nFrom, int nTo)
{
    ModifyFonts(nFrom, nTo, FontModShrink, 0, nullptr);
}

void CRichTextLine::ModifyFonts(int nFrom, int nTo, int nMode, int nValue, LPCWSTR pszFace)
{
    nFrom = std::max(nFrom, 0);
    if (nTo < nFrom)
    {
        return;
    }
    try
    {
        std::optional<CInstalledFontList> fonts;
        if (nMode == FontModFace)
        {
            fonts.emplace();
            fonts->Enumerate();
        }
        const CInstalledFontList* pFonts = fonts.has_value() ? &*fonts : nullptr;
        SavedFormat atFrom;
        atFrom.block.SetFont(GetFontAt(nFrom));
        const bool bRestore = nTo + 1 < GetLength();
        SavedFormat after;
        if (bRestore)
        {
            after.block.SetFont(GetFontAt(nTo + 1));
        }
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            CRichTextFormattingBlock& block = *m_blocks[i];
            if (block.GetStart() >= nFrom && block.GetStart() <= nTo && block.GetFont() != nullptr)
            {
                LOGFONTW lf = *block.GetFont();
                ModifyLogFont(lf, nMode, nValue, pszFace, pFonts);
                block.SetFont(&lf);
            }
        }
        if (bRestore)
        {
            InsertBlockCopy(nTo + 1, after);
        }
        LOGFONTW lf = *atFrom.block.GetFont();
        ModifyLogFont(lf, nMode, nValue, pszFace, pFonts);
        atFrom.block.SetFont(&lf);
        InsertBlockCopy(nFrom, atFrom);
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::GetFormatAt(int nIndex, COLORREF* pTextColor, COLORREF* pBackColor, COLORREF* pHighlightColor,
                                const LOGFONTW** ppFont, BYTE* pLinkFlag, CString* pLink) const
{
    const COLORREF* pText = nullptr;
    const COLORREF* pBack = nullptr;
    const COLORREF* pHighlight = nullptr;
    const LOGFONTW* pFont = nullptr;
    const CRichTextFormattingBlock* pLinkBlock = nullptr;
    for (INT_PTR i = 0; i < m_blocks.GetSize() && m_blocks[i]->GetStart() <= nIndex; ++i)
    {
        const CRichTextFormattingBlock& block = *m_blocks[i];
        pText = block.GetTextColor() != nullptr ? block.GetTextColor() : pText;
        pBack = block.GetBackColor(false) != nullptr ? block.GetBackColor(false) : pBack;
        pHighlight = block.GetHighlightColor() != nullptr ? block.GetHighlightColor() : pHighlight;
        pFont = block.GetFont() != nullptr ? block.GetFont() : pFont;
        pLinkBlock = block.GetLinkFlag() != nullptr ? &block : pLinkBlock;
    }
    if (pTextColor != nullptr)
    {
        *pTextColor = pText != nullptr ? *pText : GetDefaultTextColor();
    }
    if (pBackColor != nullptr)
    {
        *pBackColor = pBack != nullptr ? *pBack : DefaultColor;
    }
    if (pHighlightColor != nullptr)
    {
        *pHighlightColor = pHighlight != nullptr ? *pHighlight : DefaultColor;
    }
    if (ppFont != nullptr)
    {
        *ppFont = pFont != nullptr ? pFont : GetDefaultFont();
    }
    if (pLinkFlag != nullptr)
    {
        *pLinkFlag = pLinkBlock != nullptr ? *pLinkBlock->GetLinkFlag() : 0;
    }
    if (pLink != nullptr)
    {
        *pLink = pLinkBlock != nullptr ? LinkTextOf(*pLinkBlock) : CString();
    }
}

const LOGFONTW* CRichTextLine::GetFontAt(int nIndex) const
{
    const LOGFONTW* pFont = nullptr;
    GetFormatAt(nIndex, nullptr, nullptr, nullptr, &pFont, nullptr, nullptr);
    return pFont;
}

// Index of the last block at or before the index that says something about
// links, -1 when none.
int CRichTextLine::FindLinkBlock(int nIndex) const
{
    int nFound = -1;
    for (INT_PTR i = 0; i < m_blocks.GetSize() && m_blocks[i]->GetStart() <= nIndex; ++i)
    {
        if (m_blocks[i]->GetLinkFlag() != nullptr)
        {
            nFound = static_cast<int>(i);
        }
    }
    return nFound;
}

bool CRichTextLine::ClearHighlight()
{
    bool bRemoved = false;
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        if (m_blocks[i]->GetHighlightColor() != nullptr)
        {
            m_blocks[i]->RemoveHighlightColor();
            bRemoved = true;
        }
    }
    if (bRemoved)
    {
        Optimize();
    }
    return bRemoved;
}

bool CRichTextLine::HighlightText()
{
    bool bChanged = ClearHighlight();
    const CPrefsBase* pPrefs = Prefs();
    if (pPrefs == nullptr || pPrefs->m_strFindReplDlgFindLine.IsEmpty())
    {
        return bChanged;
    }
    const CString strKey = pPrefs->m_strFindReplDlgFindLine;
    const bool bMatchCase = pPrefs->m_bFindReplDlgMatchCase;
    const COLORREF crHighlight = CColor::Mix(SkinColorOr(SkinColorTextEditorSelection, RGB(0, 120, 215)),
                                             SkinColorOr(SkinColorTextEditorBackground, RGB(255, 255, 255)), 40);
    int nStart = 0;
    for (;;)
    {
        const int nHit = FindText(m_strText, strKey, bMatchCase, false, nStart);
        if (nHit < 0)
        {
            break;
        }
        SetHighlightColor(nHit, nHit + strKey.GetLength() - 1, crHighlight);
        bChanged = true;
        nStart = nHit + strKey.GetLength();
    }
    return bChanged;
}

// ---------------------------------------------------------------------------
// Objects

void CRichTextLine::InsertAttachment(int nPos, const CRichTextAttachment& object)
{
    try
    {
        nPos = std::clamp(nPos, 0, GetLength());
        CRichTextAttachment* pObject = new CRichTextAttachment(object);
        pObject->SetPosition(nPos);
        InsertText(nPos, CString(ObjectCharacter, 1));
        m_objects.Add(pObject);
        SortObjectsAndBlocks();
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

void CRichTextLine::AdoptAttachment(CRichTextAttachment* pObject)
{
    if (pObject != nullptr)
    {
        m_objects.Add(pObject);
        ResetRuns();
    }
}

CRichTextAttachment* CRichTextLine::GetAttachmentAt(int nIndex) const
{
    INT_PTR nLo = 0;
    INT_PTR nHi = m_objects.GetSize() - 1;
    while (nLo <= nHi)
    {
        const INT_PTR nMid = (nLo + nHi) / 2;
        const int nPos = m_objects[nMid]->GetPosition();
        if (nPos == nIndex)
        {
            return m_objects[nMid];
        }
        if (nPos < nIndex)
        {
            nLo = nMid + 1;
        }
        else
        {
            nHi = nMid - 1;
        }
    }
    return nullptr;
}

CRichTextAttachment* CRichTextLine::GetAttachment(int nArrayIndex) const
{
    return nArrayIndex >= 0 && nArrayIndex < m_objects.GetSize() ? m_objects[nArrayIndex] : nullptr;
}

int CRichTextLine::FindObjectInRange(int nFrom, int nTo) const
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const int nPos = m_objects[i]->GetPosition();
        if (nPos >= nFrom && nPos <= nTo)
        {
            return nPos;
        }
    }
    return -1;
}

bool CRichTextLine::HasAttachmentOfType(int nType, int nFrom, int nTo, int* pCount) const
{
    if (nTo == -1)
    {
        nTo = GetLength();
    }
    bool bFound = false;
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const CRichTextAttachment& object = *m_objects[i];
        if (object.GetType() == nType && object.GetPosition() >= nFrom && object.GetPosition() <= nTo)
        {
            bFound = true;
            if (pCount == nullptr)
            {
                break;
            }
            ++*pCount;
        }
    }
    return bFound;
}

void CRichTextLine::CollectAlarmNumbers(CIntArray& numbers) const
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const CAlarmInfo* pAlarm = m_objects[i]->GetAlarm();
        if (m_objects[i]->GetType() == AttachmentTypeAlarm && pAlarm != nullptr)
        {
            numbers.Add(pAlarm->m_nNumber);
        }
    }
}

void CRichTextLine::CollectAlarms(CAlarmInfoArray& alarms) const
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const CAlarmInfo* pAlarm = m_objects[i]->GetAlarm();
        if (m_objects[i]->GetType() == AttachmentTypeAlarm && pAlarm != nullptr)
        {
            alarms.Add(*pAlarm);
        }
    }
}

bool CRichTextLine::AssignAlarmNumbers(CIntArray& numbers)
{
    bool bHasAlarm = false;
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        CAlarmInfo* pAlarm = m_objects[i]->GetAlarm();
        if (m_objects[i]->GetType() == AttachmentTypeAlarm && pAlarm != nullptr)
        {
            pAlarm->AssignUniqueNumber(numbers, true);
            bHasAlarm = true;
        }
    }
    return bHasAlarm;
}

int CRichTextLine::FindAlarmPosition(int nAlarmNumber) const
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const CAlarmInfo* pAlarm = m_objects[i]->GetAlarm();
        if (m_objects[i]->GetType() == AttachmentTypeAlarm && pAlarm != nullptr && pAlarm->m_nNumber == nAlarmNumber)
        {
            return m_objects[i]->GetPosition();
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Blocks and the normal form

CRichTextFormattingBlock* CRichTextLine::GetBlock(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_blocks.GetSize() ? m_blocks[nIndex] : nullptr;
}

void CRichTextLine::AddBlock(CRichTextFormattingBlock* pBlock)
{
    if (pBlock != nullptr)
    {
        m_blocks.Add(pBlock);
        ResetRuns();
    }
}

void CRichTextLine::RemoveAllBlocks()
{
    FreeBlocks();
    ResetRuns();
}

void CRichTextLine::SortObjectsAndBlocks()
{
    std::stable_sort(m_objects.GetData(), m_objects.GetData() + m_objects.GetSize(), ObjectPositionLess);
    std::stable_sort(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize(), BlockStartLess);
}

void CRichTextLine::Optimize()
{
    std::stable_sort(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize(), BlockStartLess);
    for (;;)
    {
        bool bChanged = OptimizePass();
        bChanged = RemoveRedundantAttributes() || bChanged;
        bChanged = NormalizeFirstBlock() || bChanged;
        if (!bChanged)
        {
            break;
        }
    }
    ResetRuns();
}

// Rules 1 to 3 of the normal form: empty blocks, blocks sharing a start and
// blocks beyond the text.
bool CRichTextLine::OptimizePass()
{
    bool bChanged = false;
    const int nLength = GetLength();
    INT_PTR i = 0;
    while (i < m_blocks.GetSize())
    {
        CRichTextFormattingBlock* pBlock = m_blocks[i];
        const bool bBeyond = pBlock->GetStart() >= nLength && pBlock->GetStart() != 0;
        if (pBlock->IsEmpty() || bBeyond)
        {
            delete pBlock;
            m_blocks.RemoveAt(i);
            bChanged = true;
            continue;
        }
        if (i > 0 && m_blocks[i - 1]->GetStart() == pBlock->GetStart())
        {
            FillMissingAttributes(*m_blocks[i - 1], *pBlock);
            delete m_blocks[i - 1];
            m_blocks.RemoveAt(i - 1);
            bChanged = true;
            continue;
        }
        ++i;
    }
    return bChanged;
}

bool CRichTextLine::RemoveRedundantAttributes()
{
    bool bChanged = false;
    SeenAttributes seen;
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        bChanged = DropRedundantAttributes(seen, *m_blocks[i]) || bChanged;
    }
    return bChanged;
}

// Rule 5: a default first block, its font, and no link in an empty paragraph.
bool CRichTextLine::NormalizeFirstBlock()
{
    bool bChanged = EnsureFirstBlockHasFontInternal();
    if (m_strText.IsEmpty() && !m_blocks.IsEmpty())
    {
        bChanged = m_blocks[0]->ClearLink(false) || bChanged;
    }
    return bChanged;
}

void CRichTextLine::EnsureFirstBlockHasFont()
{
    if (EnsureFirstBlockHasFontInternal())
    {
        ResetRuns();
    }
}

bool CRichTextLine::EnsureFirstBlockHasFontInternal()
{
    if (m_blocks.IsEmpty())
    {
        CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
        pBlock->SetStart(0);
        pBlock->SetFont(GetDefaultFont());
        m_blocks.Add(pBlock);
        return true;
    }
    CRichTextFormattingBlock& first = *m_blocks[0];
    if (first.GetFont() == nullptr && HasNonDefaultAttribute(first))
    {
        first.SetFont(GetDefaultFont());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Lists and numbering

bool CRichTextLine::GetListPrefix(bool bStrict, CString* pPrefix, int* pCheckState) const
{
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

bool CRichTextLine::GetNumberingPrefix(CString* pPrefix, unsigned* pNumber) const
{
    const int nLength = GetLength();
    int i = CountLeadingBlanks(m_strText);
    const int nFirstDigit = i;
    unsigned nNumber = 0;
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
            const CPrefsBase* pPrefs = Prefs();
            strPrefix = pPrefs != nullptr ? pPrefs->m_strRichTextBulletCharacter : CString(L"\x2022");
            strPrefix.AppendChar(L' ');
            nAt = CountLeadingBlanks(source.m_strText);
        }
        InsertPrefix(nAt, strPrefix, nCheckState);
        return strPrefix.GetLength();
    }
    catch (...)
    {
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
    SortObjectsAndBlocks();
    const CString strNoLink;
    SetLink(0, nAt + 1, &strNoLink);
}

bool CRichTextLine::IsHorizontalLine() const
{
    const CPrefsBase* pPrefs = Prefs();
    const CString strLine = pPrefs != nullptr ? pPrefs->m_strRichTextHorizontalLineText : CString(L"---");
    if (SameText(m_strText, strLine))
    {
        return true;
    }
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

// ---------------------------------------------------------------------------
// Derived runs

int CRichTextLine::GetRunCount(bool bFontRuns)
{
    if (m_formatRuns.IsEmpty() && m_fontRuns.IsEmpty())
    {
        BuildRuns();
    }
    return static_cast<int>(bFontRuns ? m_fontRuns.GetSize() : m_formatRuns.GetSize());
}

const TextRun* CRichTextLine::GetRun(int nIndex, bool bFontRuns)
{
    const CArray<TextRun, const TextRun&>& runs = bFontRuns ? m_fontRuns : m_formatRuns;
    if (nIndex < 0 || nIndex >= GetRunCount(bFontRuns))
    {
        return nullptr;
    }
    return &runs[nIndex];
}

void CRichTextLine::ResetRuns()
{
    m_formatRuns.RemoveAll();
    m_fontRuns.RemoveAll();
}

void CRichTextLine::BuildRuns()
{
    try
    {
        BuildFormatRuns();
        BuildFontRuns();
    }
    catch (...)
    {
        ResetRuns();
    }
}

// Flags of a run governed by block nBlock (-1: no block governs it).
BYTE CRichTextLine::GetBlockRunFlags(int nBlock) const
{
    BYTE nFlags = 0;
    if (nBlock < 0 || m_blocks[nBlock]->GetStart() <= 0)
    {
        nFlags |= TextRunBaseFormat | TextRunFont;
    }
    if (nBlock < 0)
    {
        return nFlags;
    }
    const CRichTextFormattingBlock& block = *m_blocks[nBlock];
    if (block.GetTextColor() != nullptr || block.GetBackColor(false) != nullptr || block.GetHighlightColor() != nullptr)
    {
        nFlags |= TextRunColor;
    }
    if (block.GetFont() != nullptr)
    {
        nFlags |= TextRunFont;
    }
    if (BlockCarriesLink(block))
    {
        nFlags |= TextRunLink;
    }
    return nFlags;
}

void CRichTextLine::BuildFormatRuns()
{
    const int nLength = GetLength();
    CArray<int, int> starts;
    starts.Add(0);
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        starts.Add(m_blocks[i]->GetStart());
    }
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        starts.Add(m_objects[i]->GetPosition());
        starts.Add(m_objects[i]->GetPosition() + 1);
    }
    int* pBegin = starts.GetData();
    int* pEnd = pBegin + starts.GetSize();
    std::sort(pBegin, pEnd);
    pEnd = std::unique(pBegin, pEnd);
    int nBlock = -1;
    for (int* p = pBegin; p != pEnd; ++p)
    {
        if (*p < 0 || (*p >= nLength && *p != 0))
        {
            continue;
        }
        int nLast = nLength - 1;
        for (int* q = p + 1; q != pEnd; ++q)
        {
            if (*q > *p)
            {
                nLast = std::min(nLast, *q - 1);
                break;
            }
        }
        while (nBlock + 1 < m_blocks.GetSize() && m_blocks[nBlock + 1]->GetStart() <= *p)
        {
            ++nBlock;
        }
        AddFormatRun(*p, std::max(nLast, *p), nBlock);
    }
}

void CRichTextLine::AddFormatRun(int nFirst, int nLast, int nBlock)
{
    TextRun run = {nFirst, nLast, GetBlockRunFlags(nBlock)};
    if (nFirst == nLast && nFirst < GetLength() && m_strText[nFirst] == ObjectCharacter &&
        GetAttachmentAt(nFirst) != nullptr)
    {
        const bool bLink = nBlock >= 0 && BlockCarriesLink(*m_blocks[nBlock]);
        run.flags = static_cast<BYTE>(TextRunObject | (bLink ? TextRunLink : 0));
    }
    m_formatRuns.Add(run);
}

void CRichTextLine::BuildFontRuns()
{
    const int nLength = GetLength();
    const LOGFONTW* pCurrent = GetFontAt(0);
    TextRun run = {0, std::max(nLength - 1, 0), static_cast<BYTE>(TextRunBaseFormat | TextRunFont)};
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        const CRichTextFormattingBlock& block = *m_blocks[i];
        const int nStart = block.GetStart();
        if (block.GetFont() == nullptr || nStart <= run.first || nStart >= nLength ||
            CompareLogFont(*pCurrent, *block.GetFont()) == 0)
        {
            continue;
        }
        run.last = nStart - 1;
        m_fontRuns.Add(run);
        run.first = nStart;
        run.last = nLength - 1;
        run.flags = TextRunFont;
        pCurrent = block.GetFont();
    }
    m_fontRuns.Add(run);
}

// ---------------------------------------------------------------------------
// Archive

int CRichTextLine::Serialize(CArchive& ar, WORD nVersion)
{
    if (ar.IsLoading())
    {
        try
        {
            return Load(ar, nVersion);
        }
        catch (...)
        {
            LogPrintf(L"Error: General exception caught on loading Rich Text Line object");
            ResetRuns();
            return 2;
        }
    }
    try
    {
        return Store(ar, nVersion);
    }
    catch (...)
    {
        LogPrintf(L"Error: General exception caught on saving Rich Text Line object");
        return 2;
    }
}

int CRichTextLine::Load(CArchive& ar, WORD nVersion)
{
    if (nVersion > kMaxVersion)
    {
        LogPrintf(L"Error: Cannot load Rich Text Line object, version number is unsupported - %d", nVersion);
        return 1;
    }
    FreeObjects();
    FreeBlocks();
    ResetRuns();
    int nAlignment = 0;
    ar >> m_strText;
    ar >> nAlignment;
    m_nAlignment = std::clamp(nAlignment, static_cast<int>(LineAlignLeft), static_cast<int>(LineAlignRight));
    int nResult = LoadObjects(ar, nVersion);
    if (nResult == 0)
    {
        nResult = LoadBlocks(ar, nVersion);
    }
    if (nResult == 0)
    {
        ConvertLinkTrailer();
        DropStrayObjects();
    }
    SortObjectsAndBlocks();
    return nResult;
}

// A count that the remaining bytes cannot hold fails the load instead of
// allocating without limit.
bool CRichTextLine::CheckCount(CArchive& ar, int nCount, ULONGLONG nMinBytes)
{
    if (nCount >= 0 && static_cast<ULONGLONG>(nCount) <= ar.GetBytesRemaining() / nMinBytes)
    {
        return true;
    }
    LogPrintf(L"Error: Cannot load Rich Text Line object, object size is too small in storage file/location");
    return false;
}

int CRichTextLine::LoadObjects(CArchive& ar, WORD nVersion)
{
    int nCount = 0;
    ar >> nCount;
    if (!CheckCount(ar, nCount, kMinObjectBytes))
    {
        return 2;
    }
    m_objects.SetSize(0, nCount);
    for (int i = 0; i < nCount; ++i)
    {
        CRichTextAttachment* pObject = new CRichTextAttachment(AttachmentTypeImage);
        const int nResult = pObject->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            delete pObject;
            return nResult;
        }
        m_objects.Add(pObject);
    }
    return 0;
}

int CRichTextLine::LoadBlocks(CArchive& ar, WORD nVersion)
{
    int nCount = 0;
    ar >> nCount;
    if (!CheckCount(ar, nCount, kMinBlockBytes))
    {
        return 2;
    }
    m_blocks.SetSize(0, nCount);
    for (int i = 0; i < nCount; ++i)
    {
        CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
        const int nResult = pBlock->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            delete pBlock;
            return nResult;
        }
        m_blocks.Add(pBlock);
    }
    return 0;
}

// Objects that name no object character of the text (damaged data) would
// break every consumer that indexes the text by object positions.
void CRichTextLine::DropStrayObjects()
{
    for (INT_PTR i = m_objects.GetSize() - 1; i >= 0; --i)
    {
        const int nPos = m_objects[i]->GetPosition();
        if (nPos < 0 || nPos >= GetLength())
        {
            delete m_objects[i];
            m_objects.RemoveAt(i);
        }
    }
}

int CRichTextLine::Store(CArchive& ar, WORD nVersion)
{
    ar << BuildStoredText();
    ar << m_nAlignment;
    ar << static_cast<int>(m_objects.GetSize());
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
    {
        const int nResult = m_objects[i]->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    ar << static_cast<int>(m_blocks.GetSize());
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        const int nResult = m_blocks[i]->Serialize(ar, nVersion);
        if (nResult != 0)
        {
            return nResult;
        }
    }
    return 0;
}

// The text followed by the link trailer when any block carries a link.
CString CRichTextLine::BuildStoredText() const
{
    CString strEntries;
    int nEntries = 0;
    for (INT_PTR j = 0; j < m_blocks.GetSize(); ++j)
    {
        const CString* pLink = m_blocks[j]->GetLink();
        if (pLink == nullptr)
        {
            continue;
        }
        strEntries.AppendFormat(L"[%012d|%012d|", static_cast<int>(j), pLink->GetLength());
        strEntries.Append(*pLink);
        strEntries.AppendChar(L']');
        ++nEntries;
    }
    if (nEntries == 0)
    {
        return m_strText;
    }
    CString strStored(m_strText);
    strStored.Append(LinkTrailerMarker, LinkTrailerMarkerLength);
    strStored.AppendFormat(L"[%012d]", nEntries);
    strStored.Append(strEntries);
    return strStored;
}

// Cuts the trailer off the loaded text and applies its links. Every offset
// is checked against the text, so a damaged trailer only loses links.
void CRichTextLine::ConvertLinkTrailer()
{
    const int nMarker = FindMarker(m_strText);
    if (nMarker < 0)
    {
        return;
    }
    const CString strStored = m_strText;
    const int nLength = strStored.GetLength();
    m_strText.Truncate(nMarker);
    const int nCountAt = nMarker + LinkTrailerMarkerLength;
    if (nCountAt + kTrailerCountLength > nLength || strStored[nCountAt] != L'[' ||
        strStored[nCountAt + kTrailerCountLength - 1] != L']')
    {
        return;
    }
    const int nCount = ParseTrailerNumber(strStored, nCountAt + 1);
    int nEntry = nCountAt + kTrailerCountLength;
    for (int k = 0; k < nCount; ++k)
    {
        if (nEntry + kTrailerEntryTargetOffset > nLength)
        {
            return;
        }
        const int nBlock = ParseTrailerNumber(strStored, nEntry + 1);
        const int nTargetLength = ParseTrailerNumber(strStored, nEntry + 14);
        if (nTargetLength < 0 || nTargetLength > nLength - (nEntry + kTrailerEntryTargetOffset) || nBlock < 0 ||
            nBlock >= m_blocks.GetSize())
        {
            return;
        }
        const CString strTarget = strStored.Mid(nEntry + kTrailerEntryTargetOffset, nTargetLength);
        m_blocks[nBlock]->SetLink(nullptr, &strTarget);
        nEntry += nTargetLength + kTrailerEntryFixedLength;
    }
}

int CRichTextLine::FindMarker(const CString& strText)
{
    const int nLength = strText.GetLength();
    const wchar_t* pText = strText.GetString();
    for (int i = 0; i + LinkTrailerMarkerLength <= nLength; ++i)
    {
        if (pText[i] == LinkTrailerMarker[0] &&
            std::wmemcmp(pText + i, LinkTrailerMarker, LinkTrailerMarkerLength) == 0)
        {
            return i;
        }
    }
    return -1;
}
