// Archive form of CRichTextLine (declared with the paragraph): the text with
// its link trailer, the alignment, the objects and the blocks.
#include "RichTextLine.h"

#include "Shared/core/Logger.h"
#include "Shared/document/RichTextAttachment.h"
#include "Shared/document/RichTextFormattingBlock.h"

#include <algorithm>
#include <climits>
#include <cwchar>

// The 24 units carry no terminating NUL, so every use passes LinkTrailerMarkerLength along with
// the array. BuildStoredText writes the marker between the text and the link entries, and
// FindMarker looks for exactly these units on load. If one of them changed, trailers already
// stored would no longer be found and would stay in the paragraph as visible text.
const wchar_t LinkTrailerMarker[LinkTrailerMarkerLength] = {
    0x1BAC, 0x0051, 0x0055, 0x0049, 0x004C, 0x004C, 0x005F, 0x004C, 0x004E, 0x004B, 0x005F, 0x0054,
    0x0052, 0x0041, 0x0049, 0x004C, 0xFE87, 0xDE77, 0x0977, 0x0B84, 0x1347, 0x31A1, 0x31A4, 0x001B};

namespace
{
const WORD kMaxVersion = 100;
// Smallest archive of an object (common fields) and of a block.
const ULONGLONG kMinObjectBytes = 176;
const ULONGLONG kMinBlockBytes = 7;
// Count entry "[%012d]" and the fixed parts of an entry "[%012d|%012d|...]".
const int kTrailerCountLength = 14;
// A bracket, twelve digits, a bar, twelve digits and a bar make 27 units before the target; the
// closing bracket makes the fixed part 28. An entry with a target of 5 units is therefore 33 units
// long.
const int kTrailerEntryTargetOffset = 27;
const int kTrailerEntryFixedLength = 28;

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
        // Saturating at each digit keeps the product far inside long long, however many digits
        // follow. The field 999999999999 gives 2147483647.
        nValue = std::min<long long>(nValue * 10 + (strText[nPos] - L'0'), INT_MAX);
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
}
} // namespace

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
            // After an exception the paragraph holds what was read up to that point, and the final
            // sort of Load has not run. Emptying the runs keeps them from describing text or
            // blocks that are gone.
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
    // The version is checked before anything is freed, so result 1 leaves the paragraph as it was.
    // Later failures leave it partly loaded.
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
    // A stored 7 becomes LineAlignRight and a stored -1 becomes LineAlignLeft, so the member stays
    // a valid LineAlignment.
    m_nAlignment = std::clamp(nAlignment, static_cast<int>(LineAlignLeft), static_cast<int>(LineAlignRight));
    int nResult = LoadObjects(ar, nVersion);
    if (nResult == 0)
    {
        nResult = LoadBlocks(ar, nVersion);
    }
    if (nResult == 0)
    {
        // The order matters here. Trailer entries name blocks by their stored index, so the links
        // must be applied after the blocks are loaded and before they are sorted. Cutting the
        // trailer also shortens the text, and only then can DropStrayObjects find objects whose
        // position lay inside the trailer.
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
    if (ar.CanHold(nCount, nMinBytes))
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
            // The object is not in the array yet, so it has to be deleted here. Those added before
            // it belong to the paragraph and are freed with it.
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
    // With at least 7 bytes per block, a count of 1000 needs 7000 remaining bytes; a count that
    // cannot fit ends the load with 2 before any block is created.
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
    // Going backwards keeps the indexes still to be visited valid when RemoveAt closes the gap.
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
    // The sequence of text, alignment, objects and blocks must match Load. The trailer goes into a
    // copy, so saving leaves m_strText unchanged, and its indexes hold because the blocks are
    // written below in the same array order.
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
    // The entries are gathered first because their count is written ahead of them. A null link
    // gets no entry, while an empty one is written with length 0 and so returns as an empty
    // target, not as an absent one. Block 2 with the target "http" gives
    // [000000000002|000000000004|http].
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
    // The copy is needed because m_strText is cut right away. The cut comes before the checks, so
    // even a damaged trailer never remains visible in the paragraph.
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
        // Once 27 units are known to be present, both number fields can be read in full. It also
        // bounds the loop: each entry advances by at least 28 units, so an absurd count ends at
        // the end of the text.
        if (nEntry + kTrailerEntryTargetOffset > nLength)
        {
            return;
        }
        const int nBlock = ParseTrailerNumber(strStored, nEntry + 1);
        const int nTargetLength = ParseTrailerNumber(strStored, nEntry + 14);
        // The target length is compared with what is left of the text instead of being added to
        // the offset, because a length saturated at INT_MAX would overflow the sum.
        if (nTargetLength < 0 || nTargetLength > nLength - (nEntry + kTrailerEntryTargetOffset) || nBlock < 0 ||
            nBlock >= m_blocks.GetSize())
        {
            return;
        }
        // The target is taken by its length, not by looking for the closing bracket, so a target
        // may itself contain brackets or bars.
        const CString strTarget = strStored.Mid(nEntry + kTrailerEntryTargetOffset, nTargetLength);
        m_blocks[nBlock]->SetLink(nullptr, &strTarget);
        nEntry += nTargetLength + kTrailerEntryFixedLength;
    }
}

int CRichTextLine::FindMarker(const CString& strText)
{
    const int nLength = strText.GetLength();
    const wchar_t* pText = strText.GetString();
    // The bound leaves room for the whole marker at i, and comparing the first unit avoids a full
    // comparison at nearly every position.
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
