/*
 * Keeps one paragraph of rich text as characters, embedded objects and formatting blocks, where a
 * block names only the attributes that change from its start index on. Attributes a block lacks
 * carry on from earlier blocks, so GetFormatAt walks the blocks in start order. Edits capture the
 * format behind the changed spot, adjust blocks and objects, put the captured values back with
 * InsertBlockCopy and finish in Optimize, which restores the normal form and resets the runs.
 * Reads count on sorted blocks and objects. The paragraph owns both through raw pointers and
 * deletes them when they are dropped.
 */
#include "RichTextLine.h"

#include "Shared/core/Color.h"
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
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

// Effective attributes captured at one index, kept as a block.
struct CRichTextLine::SavedFormat
{
    CRichTextFormattingBlock block;
};

namespace
{
const LONGLONG kLineMemory = 368;
const LONGLONG kObjectMemory = 80;
const LONGLONG kBlockMemory = 72;

enum FontModification
{
    FontModSize,
    FontModFace,
    FontModGrow,
    FontModShrink
};

// Compares length and raw character data, so case matters and an embedded null character does not
// end the comparison.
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

// The link texts of two blocks, an absent one counting as empty.
bool SameLinkText(const CRichTextFormattingBlock& a, const CRichTextFormattingBlock& b)
{
    if (a.HasSameLinkText(b))
    {
        return true;
    }
    const CString* pA = a.GetLink();
    const CString* pB = b.GetLink();
    return (pA == nullptr || pA->IsEmpty()) && (pB == nullptr || pB->IsEmpty());
}

bool BlockStartLess(const CRichTextFormattingBlock* a, const CRichTextFormattingBlock* b)
{
    return a->GetStart() < b->GetStart();
}

bool ObjectPositionLess(const CRichTextAttachment* a, const CRichTextAttachment* b)
{
    return a->GetPosition() < b->GetPosition();
}

// Fills the attributes that the later block lacks from the earlier one.
void FillMissingAttributes(const CRichTextFormattingBlock& earlier, CRichTextFormattingBlock& later)
{
    // A null getter result means that the block says nothing about the attribute. The later
    // block's own values win; with red at the earlier block and a font at the later one, the later
    // ends up with both.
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
    // The flag decides for the link as a whole. Flag and link text travel together, so a later
    // block that has a flag keeps its own link text even if that is empty.
    if (later.GetLinkFlag() == nullptr && earlier.GetLinkFlag() != nullptr)
    {
        later.CopyLinkPair(earlier);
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
    // The last block that said something about links, null before one.
    const CRichTextFormattingBlock* pLinkBlock = nullptr;
};

// Returns true when the value repeats the one already in effect, which tells the caller to remove
// it. A new value is recorded instead. With red, red, blue in a row, the second red is reported
// and blue becomes the value to compare against.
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

// Works on one block of a walk from first to last, with seen carrying the values in effect so far.
// Because seen starts empty, the first mention of an attribute stays even when it equals the
// default.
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
        // The flag of the remembered block can be dereferenced because only blocks with a flag are
        // stored in pLinkBlock. The pointer stays usable during the walk since this pass strips
        // attributes but deletes no blocks.
        if (seen.pLinkBlock != nullptr && *seen.pLinkBlock->GetLinkFlag() == *pFlag &&
            SameLinkText(*seen.pLinkBlock, block))
        {
            block.ClearLink(false);
            bChanged = true;
        }
        else
        {
            seen.pLinkBlock = &block;
        }
    }
    return bChanged;
}

// Changes a font in place. Only the face mode uses pszFace and pFonts, and it leaves the font
// alone if either is null; only the size mode uses nValue.
void ModifyLogFont(LOGFONTW& lf, int nMode, int nValue, LPCWSTR pszFace, const CInstalledFontList* pFonts)
{
    switch (nMode)
    {
    case FontModSize:
        // Sizes are compared by magnitude, so a font that already has the size keeps its sign. A
        // height of 16 stays 16 for the value 16, but becomes -20 for the value 20.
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

// Moves a font height one step up or down, with steps that widen as the font gets larger. Up to 12
// the step is 1, up to 28 it is 2, and above that a ninth of the height, at most 10.
int StepFontHeight(int nHeight, bool bGrow)
{
    const int m = std::abs(nHeight);
    // The limits are tested against the height a grow step would reach, so that shrinking takes
    // the same way back. 12 grows by 2 to 14 and 14 shrinks by 2 to 12; 28 grows by 3 to 31 and 31
    // shrinks by 3 to 28.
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
        else if (m < MaxFontHeight)
        {
            nResult = m + nStep;
        }
    }
    else if (m > 1)
    {
        nResult = m - nStep;
    }
    // A step that would leave the range from 1 to MaxFontHeight is dropped altogether rather than
    // cut to the limit, so the old height comes back unchanged.
    return nResult >= 1 && nResult <= MaxFontHeight ? nResult : nHeight;
}

int ClampImportedFontHeight(int nHeight)
{
    // The value is widened before its sign is removed, because the magnitude of the smallest int
    // does not fit in an int.
    const long long nMagnitude = std::llabs(static_cast<long long>(nHeight));
    // The clamped magnitude is returned negated; GDI reads a negative lfHeight as character height
    // rather than cell height.
    return -static_cast<int>(std::clamp<long long>(nMagnitude, MinFontHeight, MaxFontHeight));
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
    // Without this test a self-assignment would free the very objects and blocks that CopyFrom is
    // about to read.
    if (this != &src)
    {
        FreeObjects();
        FreeBlocks();
        CopyFrom(src);
    }
    return *this;
}

// Exchanges the pointer arrays without copying any object or block, so ownership moves along with
// them. The runs have to be swapped too, or they would describe the other paragraph's blocks.
void CRichTextLine::Swap(CRichTextLine& other) noexcept
{
    std::swap(m_strText, other.m_strText);
    std::swap(m_nAlignment, other.m_nAlignment);
    std::swap(m_objects, other.m_objects);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_formatRuns, other.m_formatRuns);
    std::swap(m_fontRuns, other.m_fontRuns);
}

CRichTextLine::~CRichTextLine()
{
    FreeObjects();
    FreeBlocks();
}

// Makes deep copies, so both paragraphs can later delete their own objects and blocks. It frees
// nothing itself: a target that already holds some must have released them first, as operator=
// does.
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
    // The first block of a copy gets an explicit font even where the source left it to the
    // default.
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

// Replaces the blocks with a single one at index 0 that holds the default font. Text and objects
// are not touched.
void CRichTextLine::SetDefaultBlock()
{
    FreeBlocks();
    CRichTextFormattingBlock* pBlock = new CRichTextFormattingBlock();
    pBlock->SetStart(0);
    pBlock->SetFont(GetDefaultFont());
    m_blocks.Add(pBlock);
    ResetRuns();
}

// Compares the stored blocks one by one, not the look they produce. Two paragraphs that display
// alike can therefore differ here while one of them has not been through Optimize.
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

// Adds fixed amounts per paragraph, object and block to the sizes that the objects and blocks
// report, and counts two bytes per character. Ten characters with one block and no object give 368
// + 20 + 72 = 460, plus the block's own size.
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
    // When source and target are the same paragraph nothing happens, so its objects stay.
    if (&dest == this)
    {
        return;
    }
    dest.FreeObjects();
    dest.FreeBlocks();
    dest.m_strText = m_strText;
    // Each placeholder is replaced by one space instead of being removed. The length stays the
    // same, so the block starts copied below still fit the text.
    dest.m_strText.Replace(ObjectCharacter, L' ');
    dest.m_nAlignment = m_nAlignment;
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        dest.m_blocks.Add(new CRichTextFormattingBlock(*m_blocks[i]));
    }
    dest.ResetRuns();
}

// Gives the whole paragraph one uniform format, namely the font, text colour and back colour in
// effect at index 0 of the other. Highlight and link are not taken over; text, objects and
// alignment stay as they are.
void CRichTextLine::TakeFormatOf(const CRichTextLine& other)
{
    COLORREF crText = 0;
    COLORREF crBack = 0;
    const LOGFONTW* pFont = nullptr;
    other.GetFormatAt(0, &crText, &crBack, nullptr, &pFont, nullptr, nullptr);
    // The new block is filled before the old ones are freed, because other may be this same
    // paragraph and pFont then comes from one of its blocks.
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
        // Without bClearAll the old objects and blocks stay and apply to the new text. The closing
        // Optimize then drops blocks that start at or after its end, except one at index 0.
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
        // The flag is only ever set to true here, never to false, so the caller has to initialise
        // it and can collect the result over several paragraphs.
        if (bDetectDates && DetectDateReminders() && pDateAdded != nullptr)
        {
            *pDateAdded = true;
        }
        Optimize();
    }
    catch (...)
    {
        // Exceptions end here and do not reach the caller. What was changed before the exception
        // remains, so the runs have to be reset in this case too.
        ResetRuns();
    }
}

void CRichTextLine::SetPlainText(LPCWSTR pch, int nCount)
{
    FreeObjects();
    FreeBlocks();
    // Exactly nCount characters are taken, so pch needs no terminator. A null pointer or a count
    // of zero or less gives an empty text. Optimize then supplies the default block, since none is
    // left; the alignment is kept.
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
        // Positions outside the text are pulled to its nearest end, so a too large nPos appends.
        nPos = std::clamp(nPos, 0, GetLength());
        CString strNew = m_strText.Left(nPos);
        strNew.Append(strText);
        strNew.Append(m_strText.GetString() + nPos, GetLength() - nPos);
        m_strText = strNew;
        // Shift gets the position in old coordinates, but the text must already be the new one:
        // its Optimize measures the blocks against the current length and would otherwise drop
        // blocks moved past the old end.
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
    // The count is compared with what remains after nPos, which avoids the overflow that nPos +
    // nCount could run into when a caller passes a huge count to mean "up to the end".
    nCount = std::min(nCount, GetLength() - nPos);
    if (nCount <= 0)
    {
        return;
    }
    try
    {
        m_strText.Delete(nPos, nCount);
        // The first argument is the old index of the first character that survives behind the gap.
        // Deleting 3 characters at 2 calls Shift(5, -3).
        Shift(nPos + nCount, -nCount);
    }
    catch (...)
    {
        ResetRuns();
    }
}

// Adapts blocks and objects after the text has changed. Everything from the old index nPos on
// moves by nCount; a negative count also means that the characters just before nPos are gone.
void CRichTextLine::Shift(int nPos, int nCount)
{
    SavedFormat format;
    // The format at nPos must be read while the blocks still have their old starts. It is put back
    // at the new position below, so that the text behind the edit keeps its look.
    CaptureFormat(std::max(nPos, 0), format);
    const int nNewStart = std::max(nPos + nCount, 0);
    if (nCount < 0)
    {
        for (INT_PTR i = m_objects.GetSize() - 1; i >= 0; --i)
        {
            const int nObjPos = m_objects[i]->GetPosition();
            // Objects inside the deleted stretch go with their placeholder characters. For
            // Shift(5, -3) these are positions 2 to 4. The loop runs backwards so that removal
            // does not disturb the indices still to be visited.
            if (nObjPos >= nPos + nCount && nObjPos <= nPos - 1)
            {
                delete m_objects[i];
                m_objects.RemoveAt(i);
            }
        }
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            const int nStart = m_blocks[i]->GetStart();
            // Blocks inside the deleted stretch are gathered at its start rather than deleted, as
            // they may hold attributes that still apply behind it. For Shift(5, -3) the starts 3
            // and 4 become 2, and Optimize merges them in order.
            if (nStart > nPos + nCount && nStart <= nPos - 1)
            {
                m_blocks[i]->SetStart(nNewStart);
            }
        }
    }
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
    {
        const int nStart = m_blocks[i]->GetStart();
        // A block at index 0 stays where it is, so the paragraph keeps its first block. Text
        // inserted at 0 therefore takes on that block's format, while text inserted further in
        // takes on the format of the character before it.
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
    // Inserted behind the gathered blocks, the captured font and colours win over theirs. When the
    // edit was at the end of the text, this block starts at the new end and Optimize drops it
    // again, unless the text is now empty.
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
    // Going on while the start is greater puts the copy behind blocks with an equal start.
    // OptimizePass lets the later of two such blocks win and only fills its gaps from the earlier
    // one. The search needs sorted blocks.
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
        // Both sources are copied first, because either of them may be this paragraph, which is
        // overwritten next.
        const CRichTextLine firstCopy(first);
        const CRichTextLine secondCopy(second);
        *this = firstCopy;
        const int nLength = firstCopy.GetLength();
        // An empty first paragraph has no visible alignment to keep, so the second one decides.
        if (firstCopy.m_strText.IsEmpty())
        {
            m_nAlignment = secondCopy.m_nAlignment;
        }
        for (INT_PTR i = m_blocks.GetSize() - 1; i >= 0; --i)
        {
            // Blocks at the seam would mix with those of the second text. If the first text is
            // empty, this removes even its block at index 0.
            if (m_blocks[i]->GetStart() >= nLength)
            {
                delete m_blocks[i];
                m_blocks.RemoveAt(i);
            }
        }
        // Font, text colour and back colour of the first text would run on wherever the second
        // leaves them to the default, so they are set back at the seam. For "abc" and "de" this
        // block starts at 3, as does the second's first block, which is added later and so wins
        // for what it names.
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

// Both halves start from the full paragraph, and each deletes the part that belongs to the other.
// DeleteText thus takes care of blocks and objects on both sides, and the tail also inherits the
// alignment.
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

// Returns the value actually stored, which differs from the argument when that lies outside the
// range from LineAlignLeft to LineAlignRight.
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
        // Nothing has to be restored when the range reaches the end of the text. Otherwise the
        // values behind it must be captured before the loop below strips the blocks they may come
        // from.
        const bool bRestore = nTo + 1 < GetLength();
        CRichTextFormattingBlock restore;
        if (bRestore)
        {
            CaptureRestoreValues(nTo + 1, attrs, restore);
        }
        // One copy of the new link, shared by every block that gets it.
        CRichTextFormattingBlock linkPair;
        if (attrs.bSetLink)
        {
            linkPair.SetLink(attrs.pAutoLinkFlag, attrs.pLinkTarget);
        }
        for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i)
        {
            CRichTextFormattingBlock& block = *m_blocks[i];
            if (block.GetStart() >= nFrom && block.GetStart() <= nTo)
            {
                ApplyRangeValues(attrs, linkPair, block, true);
            }
        }
        if (bRestore)
        {
            SavedFormat format;
            format.block = restore;
            InsertBlockCopy(nTo + 1, format);
        }
        SavedFormat newValues;
        // Applied to an empty block with bRemove off, this yields a block that holds just the new
        // values. It goes behind others at nFrom, so a block already there keeps its other
        // attributes when the two are merged.
        ApplyRangeValues(attrs, linkPair, newValues.block, false);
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
    // An attribute that is not being set is left out of the restore block, so it simply carries on
    // across the end of the range.
    restore.SetTextColor(attrs.pTextColor != nullptr ? &crText : nullptr);
    restore.SetBackColor(attrs.pBackColor != nullptr ? &crBack : nullptr);
    restore.SetHighlightColor(attrs.pHighlightColor != nullptr ? &crHighlight : nullptr);
    restore.SetFont(attrs.pFont != nullptr ? pFont : nullptr);
    if (!attrs.bSetLink)
    {
        return;
    }
    // The block itself is looked up because GetFormatAt reports flag 0 and an empty text both for
    // a link that was switched off and for a paragraph that never mentions links.
    const int nLinkBlock = FindLinkBlock(nIndex);
    if (nLinkBlock >= 0)
    {
        restore.CopyLinkPair(*m_blocks[nLinkBlock]);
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
// with attrs.bSetLink the link pair is always overwritten with linkPair's.
void CRichTextLine::ApplyRangeValues(const RangeAttributes& attrs, const CRichTextFormattingBlock& linkPair,
                                     CRichTextFormattingBlock& block, bool bRemove)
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
        block.CopyLinkPair(linkPair);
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
    // Without a target an empty link text is set, which SameLinkText treats like no link. The
    // local string has to live until SetRangeAttributes returns, since attrs only points to it.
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

// Changes each font in the range by itself instead of setting one font for all. Growing a range
// with height 10 at its start and 20 further on gives 11 and 22, so differences in size survive.
void CRichTextLine::ModifyFonts(int nFrom, int nTo, int nMode, int nValue, LPCWSTR pszFace)
{
    nFrom = std::max(nFrom, 0);
    if (nTo < nFrom)
    {
        return;
    }
    try
    {
        // The installed fonts are enumerated only to change a face, and once per call rather than
        // once per block.
        std::optional<CInstalledFontList> fonts;
        if (nMode == FontModFace)
        {
            fonts.emplace();
            fonts->Enumerate();
        }
        const CInstalledFontList* pFonts = fonts.has_value() ? &*fonts : nullptr;
        SavedFormat atFrom;
        // The font at nFrom is taken before the loop. Read afterwards, it could come from a block
        // the loop has already changed and would be stepped a second time.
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
            // Blocks without a font are passed over, as they inherit one that is changed
            // elsewhere: in an earlier block of the range or in the one inserted at nFrom.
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

// Reports the format in effect at an index; each output pointer may be null. The loop ends at the
// first block that starts behind the index, so the blocks must be sorted. With red at 0 and a font
// at 4, index 6 gets both, while index 2 gets red and the default font.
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
        // The block is remembered rather than its values, so flag and link text come from the same
        // place.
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

// Falls back to the default font when no block supplies one. The pointer is not a copy made here,
// so use it before the blocks change.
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

// Replaces the highlights in the paragraph with one for each hit of the current search text. The
// result is true if old highlights were removed or a hit was found, even if the paragraph looks
// the same as before.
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
        const int nHit = FindSearchHit(m_strText, strKey, nStart, bMatchCase, false);
        if (nHit < 0)
        {
            break;
        }
        SetHighlightColor(nHit, nHit + strKey.GetLength() - 1, crHighlight);
        bChanged = true;
        // The search goes on behind the hit, so hits do not overlap: "aa" in "aaaa" is marked at 0
        // and 2. An empty key, which would never move forward, was turned away above.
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
        // The object joins the list only after its placeholder is in the text. Added earlier, it
        // would be moved one position too far by the Shift inside InsertText.
        m_objects.Add(pObject);
        SortObjectsAndBlocks();
        Optimize();
    }
    catch (...)
    {
        ResetRuns();
    }
}

// Takes ownership without a copy; FreeObjects will delete the object. Neither the text nor the
// order is touched, so the caller must provide the placeholder character and sort the objects
// before looking them up by position.
void CRichTextLine::AdoptAttachment(CRichTextAttachment* pObject)
{
    if (pObject != nullptr)
    {
        m_objects.Add(pObject);
        ResetRuns();
    }
}

// Binary search by character position, which works only while the objects are sorted. The
// paragraph keeps ownership of the result; null means there is no object at exactly this index.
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

// Takes an index into the object array, not a character position as GetAttachmentAt does.
CRichTextAttachment* CRichTextLine::GetAttachment(int nArrayIndex) const
{
    return nArrayIndex >= 0 && nArrayIndex < m_objects.GetSize() ? m_objects[nArrayIndex] : nullptr;
}

// Both ends belong to the range. The result is a character position, and with sorted objects the
// lowest one in the range.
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

// An nTo of -1 means up to the end of the text. Hits are added to *pCount without resetting it, so
// the caller sets the start value and can count over several paragraphs. Without a counter the
// search stops at the first hit.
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

// Appends to what the array already holds and does not filter duplicates.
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

// The same array is handed to each alarm in turn, so numbers must outlive the whole loop. Returns
// whether the paragraph holds an alarm at all.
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

// Takes ownership and appends without sorting or merging. After a series of calls, Optimize has to
// run before formats are read.
void CRichTextLine::AddBlock(CRichTextFormattingBlock* pBlock)
{
    if (pBlock != nullptr)
    {
        m_blocks.Add(pBlock);
        ResetRuns();
    }
}

// Leaves the paragraph with no block at all, unlike SetDefaultBlock. GetFormatAt answers with the
// defaults until blocks are added or Optimize creates one.
void CRichTextLine::RemoveAllBlocks()
{
    FreeBlocks();
    ResetRuns();
}

void CRichTextLine::SortObjectsAndBlocks()
{
    // The sorts must be stable: among blocks with the same start the later one wins, so a change
    // in their order would change the format.
    std::stable_sort(m_objects.GetData(), m_objects.GetData() + m_objects.GetSize(), ObjectPositionLess);
    std::stable_sort(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize(), BlockStartLess);
}

// Brings the blocks into normal form and repeats until a round changes nothing, because one step
// can create work for another. With red at 0 and again at 3, the first round strips the second
// red, the next deletes the block left empty, and a last one confirms that all is settled.
void CRichTextLine::Optimize()
{
    std::stable_sort(m_blocks.GetData(), m_blocks.GetData() + m_blocks.GetSize(), BlockStartLess);
    for (;;)
    {
        bool bChanged = OptimizePass();
        // The call comes first in the expression, since with bChanged in front a true value would
        // skip it.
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
        // A block at index 0 is spared, so that an empty paragraph keeps its format.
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
            // The later block survives and is completed from the earlier one. Three blocks with
            // the same start collapse in two steps, the last one inheriting what both others had
            // to offer.
            FillMissingAttributes(*m_blocks[i - 1], *pBlock);
            delete m_blocks[i - 1];
            m_blocks.RemoveAt(i - 1);
            bChanged = true;
            // The index is not advanced: with the earlier block gone, the merged one sits at i - 1
            // and i already names the next block to test.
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

// Returns true only if it changed something, which makes Optimize go round again. The next call
// then finds a font and returns false, so the loop can end.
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
    // A first block without a font is left alone as long as its other attributes are absent or at
    // their defaults, because GetFormatAt supplies the default font there anyway.
    if (first.GetFont() == nullptr && HasNonDefaultAttribute(first))
    {
        first.SetFont(GetDefaultFont());
        return true;
    }
    return false;
}
