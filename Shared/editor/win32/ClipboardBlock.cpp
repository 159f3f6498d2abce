/*
 * Global memory blocks are read and built here for clipboard and drop data. CClipboardBlock locks
 * a block in its constructor and unlocks it in its destructor, and its text readers stop at a zero
 * or at the block's end. MakeClipboardBlock copies bytes into a new block, and
 * MakeHtmlClipboardText computes the offsets that the HTML text carries about itself.
 */
#include "Shared/editor/win32/ClipboardBlock.h"

#include <cstring>

namespace
{
// Bytes of the header lines in front of the start comment, and of the
// start comment with its line break.
const int kHtmlHeaderBytes = 105;
const int kHtmlStartCommentBytes = 22;
// Counts the line break in front of the comment too: 2 + 18.
const int kHtmlEndCommentBytes = 20;
} // namespace

CClipboardBlock::CClipboardBlock(HANDLE hData)
    : m_hData(static_cast<HGLOBAL>(hData)), m_pData(nullptr), m_nSize(0)
{
    if (m_hData != nullptr)
    {
        m_pData = static_cast<const BYTE*>(::GlobalLock(m_hData));
        m_nSize = m_pData != nullptr ? ::GlobalSize(m_hData) : 0;
    }
}

CClipboardBlock::~CClipboardBlock()
{
    if (m_pData != nullptr)
    {
        ::GlobalUnlock(m_hData);
    }
}

CStringA CClipboardBlock::GetNarrowText() const
{
    if (m_pData == nullptr)
    {
        return CStringA();
    }
    const void* pZero = std::memchr(m_pData, 0, m_nSize);
    const size_t nLength = pZero != nullptr ? static_cast<const BYTE*>(pZero) - m_pData : m_nSize;
    return CStringA(reinterpret_cast<const char*>(m_pData), static_cast<int>(nLength));
}

CString CClipboardBlock::GetWideText() const
{
    if (m_pData == nullptr)
    {
        return CString();
    }
    // An odd last byte is dropped: 7 bytes give 3 units.
    const size_t nUnits = m_nSize / sizeof(wchar_t);
    size_t nLength = 0;
    wchar_t ch = 0;
    // The block need not be aligned for wchar_t: read unit by unit.
    while (nLength < nUnits && (std::memcpy(&ch, m_pData + nLength * sizeof(wchar_t), sizeof(ch)), ch != 0))
    {
        ++nLength;
    }
    CString strText;
    wchar_t* pBuffer = strText.GetBuffer(static_cast<int>(nLength));
    std::memcpy(pBuffer, m_pData, nLength * sizeof(wchar_t));
    strText.ReleaseBuffer(static_cast<int>(nLength));
    return strText;
}

HGLOBAL MakeClipboardBlock(const void* pData, size_t nSize, size_t nZeroBytes)
{
    if (nSize + nZeroBytes == 0)
    {
        return nullptr;
    }
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize + nZeroBytes);
    if (hBlock == nullptr)
    {
        return nullptr;
    }
    // A moveable block has no fixed address until locked. If locking fails, the block is freed
    // here, since the caller gets no handle to it.
    void* pTarget = ::GlobalLock(hBlock);
    if (pTarget == nullptr)
    {
        ::GlobalFree(hBlock);
        return nullptr;
    }
    if (nSize > 0)
    {
        std::memcpy(pTarget, pData, nSize);
    }
    ::GlobalUnlock(hBlock);
    return hBlock;
}

CStringA MakeHtmlClipboardText(const CStringA& strPage)
{
    const int nPage = strPage.GetLength();
    // The ten-digit fields keep the header at 13 + 22 + 20 + 26 + 24 = 105 bytes whatever the
    // offsets. For a 10-byte page the fragment runs from 127 to 137 and the HTML ends at 157.
    const int nFragmentStart = kHtmlHeaderBytes + kHtmlStartCommentBytes;
    CStringA strText;
    strText.Format("Version:1.0\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n"
                   "<!--StartFragment-->\r\n",
                   kHtmlHeaderBytes, nFragmentStart + nPage + kHtmlEndCommentBytes, nFragmentStart,
                   nFragmentStart + nPage);
    strText += strPage;
    strText += "\r\n<!--EndFragment-->";
    return strText;
}
