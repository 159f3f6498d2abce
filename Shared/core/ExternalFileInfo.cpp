/*
 * Packs an attachment's details into one contiguous block and unpacks such a block again. Encode
 * and Decode share the header layout and the order of the texts, which is listed once in TextAt
 * and once in Decode, so both lists must change together. Decode checks the whole block before it
 * copies a text, and assigns the caller's object last.
 */
#include "ExternalFileInfo.h"

#include <cstring>

namespace
{
// Decode refuses any other number, so a change to the header or to the text order needs a new one.
const DWORD kRecordVersion = 1;
const int kTextCount = 5;

// Fixed part of the flat record; every text's length is in UTF-16 units.
struct RecordHeader
{
    DWORD nRecordSize;
    DWORD nVersion;
    double dtModified;
    LONG nTimeStatus;
    LONG nParagraph;
    LONG nPosition;
    DWORD nTextLengths[kTextCount];
    ULONGLONG nContentSize;
};

const CString* TextAt(const CExternalFileInfo& info, int nIndex)
{
    const CString* texts[kTextCount] = {&info.m_strFilePath, &info.m_strFileName, &info.m_strDataFilePath,
                                        &info.m_strNoteId, &info.m_strDigest};
    return texts[nIndex];
}
} // namespace

bool CExternalFileInfo::Encode(CByteBuffer& record) const
{
    RecordHeader header = {};
    header.nVersion = kRecordVersion;
    header.dtModified = m_dtModified;
    header.nTimeStatus = m_nTimeStatus;
    header.nParagraph = m_nParagraph;
    header.nPosition = m_nPosition;
    header.nContentSize = m_nContentSize;
    // Counts bytes: with the 56-byte header of a 64-bit build, one text of 3 units and four empty
    // ones give 62.
    size_t nSize = sizeof(header);
    for (int i = 0; i < kTextCount; ++i)
    {
        header.nTextLengths[i] = static_cast<DWORD>(TextAt(*this, i)->GetLength());
        nSize += header.nTextLengths[i] * sizeof(wchar_t);
    }
    header.nRecordSize = static_cast<DWORD>(nSize);
    BYTE* pData = record.Resize(nSize);
    if (pData == nullptr)
    {
        return false;
    }
    memcpy(pData, &header, sizeof(header));
    size_t nOffset = sizeof(header);
    for (int i = 0; i < kTextCount; ++i)
    {
        const size_t nBytes = header.nTextLengths[i] * sizeof(wchar_t);
        if (nBytes > 0)
        {
            memcpy(pData + nOffset, TextAt(*this, i)->GetString(), nBytes);
        }
        nOffset += nBytes;
    }
    return true;
}

bool CExternalFileInfo::Decode(const void* pData, size_t nSize, CExternalFileInfo& info)
{
    RecordHeader header;
    if (pData == nullptr || nSize < sizeof(header))
    {
        return false;
    }
    memcpy(&header, pData, sizeof(header));
    if (header.nVersion != kRecordVersion || header.nRecordSize != nSize)
    {
        return false;
    }
    // Each length is checked against what is left, so no sum can overflow.
    size_t nLeft = nSize - sizeof(header);
    for (int i = 0; i < kTextCount; ++i)
    {
        const size_t nBytes = static_cast<size_t>(header.nTextLengths[i]) * sizeof(wchar_t);
        if (nBytes > nLeft)
        {
            return false;
        }
        nLeft -= nBytes;
    }
    // Leftover bytes mean the lengths don't describe this block. Of 62 bytes, 6 follow the header:
    // a single length of 3 uses them up, 2 leaves 2 over and fails here, 4 needs 8 and fails in
    // the loop.
    if (nLeft != 0)
    {
        return false;
    }
    CExternalFileInfo decoded;
    const BYTE* pText = static_cast<const BYTE*>(pData) + sizeof(header);
    CString* texts[kTextCount] = {&decoded.m_strFilePath, &decoded.m_strFileName, &decoded.m_strDataFilePath,
                                  &decoded.m_strNoteId, &decoded.m_strDigest};
    for (int i = 0; i < kTextCount; ++i)
    {
        // Fits an int: the block size equals a 32-bit field, so a text has fewer than 2^31 units.
        const int nLength = static_cast<int>(header.nTextLengths[i]);
        // Copied out: the block need not be aligned for wchar_t.
        wchar_t* pBuffer = texts[i]->GetBuffer(nLength);
        memcpy(pBuffer, pText, static_cast<size_t>(nLength) * sizeof(wchar_t));
        // The length is passed because the record holds no terminators to find the end by.
        texts[i]->ReleaseBuffer(nLength);
        pText += static_cast<size_t>(nLength) * sizeof(wchar_t);
    }
    decoded.m_dtModified = header.dtModified;
    decoded.m_nTimeStatus = header.nTimeStatus;
    decoded.m_nParagraph = header.nParagraph;
    decoded.m_nPosition = header.nPosition;
    decoded.m_nContentSize = header.nContentSize;
    info = decoded;
    return true;
}
